#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The phaser's panel: the common four knobs, note-value menu and tap switch.
class CBRVPhaserGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVPhaserGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                  CBRVStompBoxGUIContainer* container, int effectId);
};
