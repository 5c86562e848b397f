#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The pedal wah's panel: two large knobs with a small one between them.
class CBRVPedalWahGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVPedalWahGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                    CBRVStompBoxGUIContainer* container, int effectId);
};
