#pragma once
// Every pedal's panel by effect id. Each panel's file defines its creator
// with BRV_PANEL_CREATOR and lists itself in gui/PanelTable.inc.
#include "gui/StompBoxCtrlBaseSet.h"

// A new panel of the pedal with that effect id, built on its algorithm, or
// null for an effect id without a panel. The caller owns it.
CBRVStompBoxCtrlBaseSet* CreatePedalPanel(int effectId, CBRVDSPAlgInterface* algorithm,
                                          CControlListener* listener,
                                          CBRVStompBoxGUIContainer* container);

typedef CBRVStompBoxCtrlBaseSet* (*BRVPanelCreator)(CBRVDSPAlgInterface* algorithm,
                                                    CControlListener* listener,
                                                    CBRVStompBoxGUIContainer* container,
                                                    int effectId);

#define BRV_PANEL_CREATOR(Class)                                                              \
    CBRVStompBoxCtrlBaseSet* BRVCreatePanel_##Class(CBRVDSPAlgInterface* algorithm,           \
                                                    CControlListener* listener,               \
                                                    CBRVStompBoxGUIContainer* container,      \
                                                    int effectId)                             \
    {                                                                                         \
        return new Class(algorithm, listener, container, effectId);                           \
    }
