#pragma once
// The guitar tone control's panel: four small knobs over a 5-position
// circuit-type switch.
#include "gui/StompBoxCtrlBaseSet.h"

class CBRVToneControlGuitarGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVToneControlGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                             CBRVStompBoxGUIContainer* container, int effectId);
};
