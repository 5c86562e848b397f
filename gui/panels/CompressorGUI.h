#pragma once
// The compressor's panel: attack and release raised beside the activity LED,
// the auto-gain slide switch, and the ratio written as a proportion.
#include "gui/StompBoxCtrlBaseSet.h"

class CBRVCompressorGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVCompressorGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                      CBRVStompBoxGUIContainer* container, int effectId);

    // Lights the LED while the compressor works above its threshold.
    void idleUpdate() override;
    // The ratio line, for a change of "Ratio" only.
    void updateInfoText(int32_t index, float value) override;

private:
    int32_t ledTag;
    float ledValue;
    bool lastActivity;
};
