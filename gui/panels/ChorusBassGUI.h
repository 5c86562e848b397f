#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The bass chorus's panel: the chorus's controls and a three-position
// impact slide.
class CBRVChorusBassGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVChorusBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                      CBRVStompBoxGUIContainer* container, int effectId);
};
