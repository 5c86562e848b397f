#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The bass phaser's panel: the phaser's controls and a four-position impact
// slide.
class CBRVPhaserBassGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVPhaserBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                      CBRVStompBoxGUIContainer* container, int effectId);
};
