#pragma once
// The expander gate's panel: the common frame's four knobs, an activity LED
// above them, and the ratio written as a proportion.
#include "gui/StompBoxCtrlBaseSet.h"

class CBRVExpanderGateDSP;

class CBRVExpanderGateGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVExpanderGateGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                        CBRVStompBoxGUIContainer* container, int effectId);

    // Lights the LED while the expander attenuates.
    void idleUpdate() override;
    // The ratio line, for a change of "Ratio" only.
    void updateInfoText(int32_t index, float value) override;

private:
    CBRVExpanderGateDSP* expander;   // null unless the algorithm is one
    int32_t ledTag;
    float ledValue;
    bool lastActivity;
};
