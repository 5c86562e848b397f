#pragma once
// The bass graphic equaliser's panel: eight vertical faders.
#include "gui/panels/GraphicEQGUI.h"

class CBRVGraphicEQBassGUI : public CBRVGraphicEQGUI {
public:
    CBRVGraphicEQBassGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                         CBRVStompBoxGUIContainer* container, int effectId)
        : CBRVGraphicEQGUI(algorithm, listener, container, effectId)
    {
    }
};
