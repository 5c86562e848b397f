#pragma once
// What the guitar and bass speaker simulators' panels share: a volume knob
// and the speaker menu, the chosen cabinet on the display, and the notice
// that the host's sample rate leaves the pedal bypassed.
#include "gui/StompBoxCtrlBaseSet.h"

class CBRVSpeakerSimulatorPanel : public CBRVStompBoxCtrlBaseSet {
public:
    static constexpr const char* kWrongSampleRateText = "Bypassed: wrong sample rate";

    CBRVSpeakerSimulatorPanel(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                              CBRVStompBoxGUIContainer* container, int effectId);

    // Puts the notice back on the display while the algorithm reports an
    // unsupported rate, whatever else was written there since.
    void idleUpdate() override;
    // "Speaker Type": selects the cabinet in the menu and names it.
    void updateInfoText(int32_t index, float value) override;
    // The menu reports the chosen entry; the host wants the list's
    // normalised value.
    void onControlChanged(CControl* control) override;

protected:
    // The algorithm's flag, read without synchronisation: a stale read only
    // delays the notice by one idle.
    virtual bool isSampleRateUnsupported() const = 0;
};
