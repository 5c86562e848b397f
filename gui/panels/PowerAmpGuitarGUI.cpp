/*
 * Lays out two large knobs and a four-position lever, and adds a two-image picture of the
 * amplifier head. The picture stands for the bypass state: the constructor sets it from the
 * algorithm, and afterwards updateInfoText copies it from the LED when the footswitch changes.
 */
#include "gui/panels/PowerAmpGuitarGUI.h"

#include "core/DSPAlgInterface.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

namespace {

enum {
    kVolumePlace = 7,
    kPresencePlace = 8,
    kTypePlace = 31,
    kPicturePlace = 32,
};

} // namespace

CBRVPowerAmpGuitarGUI::CBRVPowerAmpGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                             CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId), pictureTag(0)
{
    removeControl(PanelTag(5));
    addControl(PanelTag(2), MakeLargeKnob(container, listener, PanelTag(2), kVolumePlace));
    addControl(PanelTag(3), MakeLargeKnob(container, listener, PanelTag(3), kPresencePlace));
    addControl(PanelTag(4), MakeLever(container, listener, PanelTag(4), kTypePlace, 405, 4));

    // One past the highest tag in use, taken after the other controls are added so that the
    // picture cannot share a tag with them.
    pictureTag = getMaxTag() + 1;
    CBitmap* head = container->getBitmap(201);
    size = container->placeControl(kPicturePlace, 201, 2);
    CMovieBitmap* picture = new CMovieBitmap(size, listener, pictureTag, 2, FrameHeight(head, 2), head, zeroOffset);
    addControl(pictureTag, picture);
    // Dark while bypassed, lit while on.
    picture->setValue(algorithm && algorithm->IsBypassed() ? 0.f : 1.f);

    initControlsFromParameters();
}

void CBRVPowerAmpGuitarGUI::updateInfoText(int32_t index, float)
{
    if (index != kFootswitchTag)
        return;
    CControl* led = getControl(kLedTag);
    CControl* picture = getControl(pictureTag);
    // Any LED value other than exactly 0 selects the lit image, so the LED's own scale does not
    // matter.
    if (led && picture)
        picture->setValue(led->getValue() == 0.f ? 0.f : 1.f);
}

BRV_PANEL_CREATOR(CBRVPowerAmpGuitarGUI)
