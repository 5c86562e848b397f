#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The overdrive's panel: two large knobs with a small one between them.
class CBRVOverDriveGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVOverDriveGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                     CBRVStompBoxGUIContainer* container, int effectId);
};
