/*
 * Builds the whole exciter panel in its constructor, as knobs first, then the faders, then the
 * switch. Each control is placed by a layout entry, sized by its bitmap and stored under its
 * parameter's tag. The inherited size rectangle serves as working space and is set anew for each
 * group. Parameter values are loaded only after the last control is in.
 */
#include "gui/panels/ExciterGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

namespace {

enum {
    kMixKnobPlace = 1,
    kDriveKnobPlace = 4,
    kFirstFaderPlace = 41,
    kFrequencyFaderPlace = 42,
    kOversamplingPlace = 43,
};

enum {
    kFaderTrackId = 450,
    kFaderCapId = 451,
    kWideFaderTrackId = 452,
    kWideFaderCapId = 453,
    kOversamplingId = 116,
};

constexpr int32_t kDriveTag = PanelTag(2);
constexpr int32_t kFrequencyTag = PanelTag(6);
constexpr int32_t kMixTag = PanelTag(7);
constexpr int32_t kOversamplingTag = PanelTag(10);
// The harmonic levels from the first to the fifth, left to right.
constexpr int32_t kHarmonicTags[] = {PanelTag(3), PanelTag(4), PanelTag(5), PanelTag(8), PanelTag(9)};
// The faders stand side by side, touching.
constexpr CCoord kFaderPitch = 18;

// A missing bitmap counts as zero wide and high, so the fader travel can still be computed.
CCoord Width(const CBitmap* bitmap) { return bitmap ? bitmap->getWidth() : 0; }
CCoord Height(const CBitmap* bitmap) { return bitmap ? bitmap->getHeight() : 0; }

} // namespace

CBRVExciterGUI::CBRVExciterGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                               CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addControl(kMixTag, MakeSmallKnob(container, listener, kMixTag, kMixKnobPlace));
    addControl(kDriveTag, MakeSmallKnob(container, listener, kDriveTag, kDriveKnobPlace));

    CBitmap* track = container->getBitmap(kFaderTrackId);
    CBitmap* cap = container->getBitmap(kFaderCapId);
    size = container->placeControl(kFirstFaderPlace, kFaderTrackId, 1);
    // The cap's top edge travels from the track's top down to where the cap
    // meets the track's bottom.
    const CCoord top = size.top;
    // With a track top of 50, a track 100 high and a cap 20 high, the cap's top edge runs from 50
    // to 130.
    const CCoord lowest = top + Height(track) - Height(cap);
    // Only the horizontal position changes between faders, so all five share top and lowest. With
    // a pitch of 18 the fifth starts 72 to the right of the first. Tags 3 to 5 take the place of
    // knobs from the common frame.
    for (int32_t tag : kHarmonicTags) {
        addControl(tag, new CVerticalSlider(size, listener, tag, top, lowest, cap, track, zeroOffset, kBottom));
        size.offset(kFaderPitch, 0);
    }

    track = container->getBitmap(kWideFaderTrackId);
    cap = container->getBitmap(kWideFaderCapId);
    size = container->placeControl(kFrequencyFaderPlace, kWideFaderTrackId, 1);
    const CCoord left = size.left;
    // The same rule as for the upright faders, turned sideways: the cap's left edge stops one cap
    // width before the track's right end.
    addControl(kFrequencyTag, new CHorizontalSlider(size, listener, kFrequencyTag, left,
                                                    left + Width(track) - Width(cap), cap, track,
                                                    zeroOffset, kLeft));

    size = container->placeControl(kOversamplingPlace, kOversamplingId, 2);
    addControl(kOversamplingTag, new COnOffButton(size, listener, kOversamplingTag,
                                                  container->getBitmap(kOversamplingId), 0));

    initControlsFromParameters();
}

BRV_PANEL_CREATOR(CBRVExciterGUI)
