#pragma once
// The bass preamp's panel: "Gain" and "Output" knobs either side of the
// "Ultra Low" and "Ultra High" levers.
#include "gui/StompBoxCtrlBaseSet.h"

class CBRVBassPreampGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVBassPreampGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                      CBRVStompBoxGUIContainer* container, int effectId);
};
