#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The guitar crunch preamp's panel: two large knobs with a small one between them.
class CBRVCrunchPreampGuitarGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVCrunchPreampGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                              CBRVStompBoxGUIContainer* container, int effectId);
};
