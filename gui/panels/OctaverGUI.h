#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The octaver's panel: a large knob for the clean signal and two small ones
// for the octaves below and above.
class CBRVOctaverGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVOctaverGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                   CBRVStompBoxGUIContainer* container, int effectId);
};
