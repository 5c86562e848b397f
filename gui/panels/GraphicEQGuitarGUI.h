#pragma once
// The guitar graphic equaliser's panel: eight vertical faders.
#include "gui/panels/GraphicEQGUI.h"

class CBRVGraphicEQGuitarGUI : public CBRVGraphicEQGUI {
public:
    CBRVGraphicEQGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                           CBRVStompBoxGUIContainer* container, int effectId)
        : CBRVGraphicEQGUI(algorithm, listener, container, effectId)
    {
    }
};
