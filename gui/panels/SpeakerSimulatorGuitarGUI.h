#pragma once
// The guitar speaker simulator's panel: volume knob and speaker menu.
#include "gui/panels/SpeakerSimulatorPanel.h"

class CBRVSpeakerSimulatorGuitarDSP;

class CBRVSpeakerSimulatorGuitarGUI : public CBRVSpeakerSimulatorPanel {
public:
    CBRVSpeakerSimulatorGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                  CBRVStompBoxGUIContainer* container, int effectId);

protected:
    bool isSampleRateUnsupported() const override;

private:
    // The base's algorithm as the pedal it is; null for any other.
    const CBRVSpeakerSimulatorGuitarDSP* speakerAlgorithm;
};
