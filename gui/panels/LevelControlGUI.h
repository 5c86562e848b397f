#pragma once
// The level control's panel: the large gain knob, the two pan knobs, the
// stereo-mode switch, and meters of the input and output peaks on either
// side, spanning -60 to 0 dBFS.
#include "gui/StompBoxCtrlBaseSet.h"

class CBRVLevelControlGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVLevelControlGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                        CBRVStompBoxGUIContainer* container, int effectId);

    // The meters show the peaks of the last processed block.
    void idleUpdate() override;

    // The meter's value for a linear peak: -60 dBFS and below (silence too)
    // empty, 0 dBFS and above full.
    static float MeterValue(float peak);

private:
    // Input left, input right, output left, output right.
    int32_t meterTags[4];
    CVuMeter* meters[4];   // borrowed: the control map owns them
};
