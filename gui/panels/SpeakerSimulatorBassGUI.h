#pragma once
// The bass speaker simulator's panel: volume knob and speaker menu.
#include "gui/panels/SpeakerSimulatorPanel.h"

class CBRVSpeakerSimulatorBassDSP;

class CBRVSpeakerSimulatorBassGUI : public CBRVSpeakerSimulatorPanel {
public:
    CBRVSpeakerSimulatorBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                CBRVStompBoxGUIContainer* container, int effectId);

protected:
    bool isSampleRateUnsupported() const override;

private:
    // The base's algorithm as the pedal it is; null for any other.
    const CBRVSpeakerSimulatorBassDSP* speakerAlgorithm;
};
