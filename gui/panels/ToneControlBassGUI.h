#pragma once
// The bass tone control's panel: four small knobs over a 4-position
// circuit-type switch.
#include "gui/StompBoxCtrlBaseSet.h"

class CBRVToneControlBassGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVToneControlBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                             CBRVStompBoxGUIContainer* container, int effectId);
};
