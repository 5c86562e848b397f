#include "gui/panels/ReverbGUI.h"

#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

using namespace brv;

namespace {
constexpr int32_t kRoomTag = PanelTag(5);
constexpr int32_t kRooms = 7;
} // namespace

CBRVReverbGUI::CBRVReverbGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                             CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    // The strip's images are square.
    CBitmap* strip = container->getBitmap(321);
    addControl(kRoomTag,
               MakeSelector(container, listener, kRoomTag, 4, 321, kRooms, strip ? strip->getWidth() : 0));
    initControlsFromParameters();
}

void CBRVReverbGUI::onControlChanged(CControl* control)
{
    // Without the nudge, six steps of a sixth could truncate to the room below.
    if (control->getTag() == kRoomTag)
        SnapSelector(control, kRooms, 0.001f);
}

BRV_PANEL_CREATOR(CBRVReverbGUI)
