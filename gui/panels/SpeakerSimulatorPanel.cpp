/*
 * Lays out a volume knob and a speaker menu and keeps menu, parameter and display line in step. A
 * choice in the menu passes through onControlChanged, which scales the entry number to the host's
 * range. A change of the parameter arrives in updateInfoText, which selects the matching entry and
 * writes its name. Independently of both, idleUpdate writes the sample-rate notice while the
 * derived class asks for it.
 */
#include "gui/panels/SpeakerSimulatorPanel.h"

#include "core/DSPAlgInterface.h"
#include "gui/ControlTags.h"
#include "gui/panels/PanelParts.h"

#include <cstring>
#include <string>

using namespace brv;

namespace {

enum {
    kVolumePlace = 29,
    kSpeakerMenuPlace = 54,
};

constexpr int32_t kVolumeTag = PanelTag(2);
constexpr int32_t kSpeakerTag = PanelTag(3);

} // namespace

CBRVSpeakerSimulatorPanel::CBRVSpeakerSimulatorPanel(CBRVDSPAlgInterface* algorithm,
                                                     CControlListener* listener,
                                                     CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    // The panel's controls use tags 2 and 3 only, so what the common frame placed at 4 and 5 is
    // taken away.
    removeControl(PanelTag(4));
    removeControl(PanelTag(5));
    addControl(kVolumeTag, MakeLargeKnob(container, listener, kVolumeTag, kVolumePlace));

    size = container->placeControl(kSpeakerMenuPlace, 117, 1);
    COptionMenu* menu = new COptionMenu(size, listener, kSpeakerTag, container->getBitmap(117),
                                        container->getBitmap(118), kCheckStyle | kNoTextStyle);
    addControl(kSpeakerTag, menu);
    // The entries are the parameter's own texts, each led by a blank.
    if (const CParameter* speaker = algorithm ? algorithm->GetParameter(kSpeakerTag) : nullptr)
        for (int i = int(speaker->minimum); double(i) <= speaker->maximum; ++i)
            menu->addEntry(speaker->GetValueText(false, true, i).c_str());

    initControlsFromParameters();
}

void CBRVSpeakerSimulatorPanel::idleUpdate()
{
    if (!isSampleRateUnsupported())
        return;
    auto* display = dynamic_cast<CTextLabel*>(getControl(kDisplayTag));
    // Comparing first avoids a repaint on each idle while the notice is already showing.
    if (!display || std::strcmp(display->getText(), kWrongSampleRateText) == 0)
        return;
    display->setText(kWrongSampleRateText);
    display->invalid();
}

void CBRVSpeakerSimulatorPanel::updateInfoText(int32_t index, float)
{
    const CParameter* speaker = ChangedParameter(algorithm, index, kSpeakerTag);
    if (!speaker)
        return;
    // The rounded parameter value is used directly as the entry number, which matches the menu as
    // long as the list starts at 0.
    if (auto* menu = dynamic_cast<COptionMenu*>(getControl(kSpeakerTag)))
        menu->setCurrent(int32_t(speaker->GetValue() + 0.5));
    ShowOnDisplay(this, "Type: " + speaker->GetValueText(false, true));
}

void CBRVSpeakerSimulatorPanel::onControlChanged(CControl* control)
{
    if (!control || control->getTag() != kSpeakerTag || !algorithm)
        return;
    const CParameter* speaker = algorithm->GetParameter(kSpeakerTag);
    // With a maximum of 9, entry 3 becomes 3 / 9, about 0.333. The check also keeps a one-entry
    // list, whose maximum is 0, from dividing by zero.
    if (speaker && speaker->maximum > 0)
        control->setValue(control->getValue() / float(speaker->maximum));
}
