#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The exciter's panel: mix and drive knobs, five faders for the harmonic
// levels, a horizontal fader for the frequency and the oversampling switch.
class CBRVExciterGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVExciterGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                   CBRVStompBoxGUIContainer* container, int effectId);
};
