#pragma once
// The noise gate's panel: large threshold and release knobs around a small
// attack knob, the LEARN button, and an LED lit while the gate is closed.
// When a threshold measurement ends, the display, the button and the
// threshold knob show its result.
#include "gui/StompBoxCtrlBaseSet.h"

class CBRVNoiseGateGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVNoiseGateGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                     CBRVStompBoxGUIContainer* container, int effectId);

    void idleUpdate() override;

private:
    int32_t ledTag;
    bool lastLearning;
};
