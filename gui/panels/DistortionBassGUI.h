#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The bass distortion's panel: two large knobs with a small one between them.
class CBRVDistortionBassGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVDistortionBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                          CBRVStompBoxGUIContainer* container, int effectId);
};
