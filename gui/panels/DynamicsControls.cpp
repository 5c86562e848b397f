/*
 * Helpers without state of their own: the calling panel keeps the last flag and LED value and
 * passes them in by reference.
 */
#include "gui/panels/DynamicsControls.h"

#include "gui/panels/PanelParts.h"

namespace brv {

void FollowActivity(CBRVCtrlSetInterface* set, int32_t ledTag, bool active, bool& lastActivity,
                    float& ledValue)
{
    // lastActivity must start out matching the image the LED shows, or the first change is missed.
    if (active == lastActivity)
        return;
    lastActivity = active;
    ledValue = active ? kActivityLit : kActivityIdle;
    if (CControl* led = set->getControl(ledTag)) {
        led->setValue(ledValue);
        led->invalid();
    }
}

std::string RatioText(const std::string& name, float ratio, bool finite)
{
    std::string text = " " + name + ": ";
    if (!finite)
        return text + "Inf : 1 ";
    return text + FixedText(double(ratio), 2) + " : 1";
}

} // namespace brv
