#pragma once
// What the guitar and the bass graphic equaliser panels share: the common
// frame with its four knobs replaced by eight vertical faders, seven bands and
// the output gain. User-interface thread only.
#include "gui/StompBoxCtrlBaseSet.h"

class CBRVGraphicEQGUI : public CBRVStompBoxCtrlBaseSet {
protected:
    CBRVGraphicEQGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                     CBRVStompBoxGUIContainer* container, int effectId);
};
