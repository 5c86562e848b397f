/*
 * Expands the panel table twice with different meanings of BRV_PANEL, first to declare each
 * panel's creator and then to list it with its effect id. CreatePedalPanel searches that list.
 */
#include "gui/PanelFactory.h"

#define BRV_PANEL(id, Class)                                                                  \
    CBRVStompBoxCtrlBaseSet* BRVCreatePanel_##Class(CBRVDSPAlgInterface*, CControlListener*,  \
                                                    CBRVStompBoxGUIContainer*, int);
#include "gui/PanelTable.inc"
#undef BRV_PANEL

namespace {

struct PanelEntry {
    int effectId;
    BRVPanelCreator create;
};

// The closing row keeps the array from being empty if the table lists no panels; its null creator
// is skipped in the search.
const PanelEntry kPanels[] = {
#define BRV_PANEL(id, Class) {id, &BRVCreatePanel_##Class},
#include "gui/PanelTable.inc"
#undef BRV_PANEL
    {-1, nullptr},
};

} // namespace

CBRVStompBoxCtrlBaseSet* CreatePedalPanel(int effectId, CBRVDSPAlgInterface* algorithm,
                                          CControlListener* listener,
                                          CBRVStompBoxGUIContainer* container)
{
    for (const PanelEntry& entry : kPanels)
        if (entry.create && entry.effectId == effectId)
            return entry.create(algorithm, listener, container, effectId);
    return nullptr;
}
