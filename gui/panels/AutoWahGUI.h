#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The auto wah's panel: sensitivity and centre knobs in the common row, rate
// and depth raised between them, the mode slide, note-value menu and tap
// switch.
class CBRVAutoWahGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVAutoWahGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                   CBRVStompBoxGUIContainer* container, int effectId);
};
