#pragma once
// What only the dynamics panels do: follow their activity flag with the LED,
// and show a ratio on the display. User-interface thread only.
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdint>
#include <string>

namespace brv {

// The LED follows the pedal's activity flag, touched only when the flag
// changed since the last call.
void FollowActivity(CBRVCtrlSetInterface* set, int32_t ledTag, bool active, bool& lastActivity,
                    float& ledValue);

// " Ratio: 8.00 : 1" for a finite ratio, " Ratio: Inf : 1 " otherwise. The
// number keeps its dot under any locale.
std::string RatioText(const std::string& name, float ratio, bool finite);

} // namespace brv
