#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The guitar clean preamp's panel: two large knobs with a small one between them.
class CBRVCleanPreampGuitarGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVCleanPreampGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                             CBRVStompBoxGUIContainer* container, int effectId);
};
