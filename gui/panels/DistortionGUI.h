#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The distortion's panel: two large knobs with a small one between them.
class CBRVDistortionGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVDistortionGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                      CBRVStompBoxGUIContainer* container, int effectId);
};
