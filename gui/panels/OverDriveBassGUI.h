#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The bass overdrive's panel: two large knobs with a small one between them.
class CBRVOverDriveBassGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVOverDriveBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                         CBRVStompBoxGUIContainer* container, int effectId);
};
