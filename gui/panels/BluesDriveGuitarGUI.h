#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The guitar blues drive's panel: two large knobs with a small one between them.
class CBRVBluesDriveGuitarGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVBluesDriveGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                            CBRVStompBoxGUIContainer* container, int effectId);
};
