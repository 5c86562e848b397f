#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The guitar high-gain preamp's panel: two large knobs with a small one between them.
class CBRVHiGainPreampGuitarGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVHiGainPreampGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                              CBRVStompBoxGUIContainer* container, int effectId);
};
