#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The flanger's panel: the common four knobs, note-value menu and tap switch.
class CBRVFlangerGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVFlangerGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                   CBRVStompBoxGUIContainer* container, int effectId);
};
