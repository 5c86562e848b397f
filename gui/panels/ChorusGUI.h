#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The chorus's panel: the common four knobs, note-value menu and tap switch.
class CBRVChorusGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVChorusGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                  CBRVStompBoxGUIContainer* container, int effectId);
};
