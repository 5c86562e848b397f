#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The bass flanger's panel: the flanger's controls and a three-position
// impact slide.
class CBRVFlangerBassGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVFlangerBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                       CBRVStompBoxGUIContainer* container, int effectId);
};
