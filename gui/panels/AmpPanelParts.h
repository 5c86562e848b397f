#pragma once
// The tone controls' panels: a row of knobs over their circuit-type switch.
// User-interface thread only.
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdint>

namespace brv {

// Both tone controls: "Volume", "Bass", "Mid" and "Treble" on small knobs
// raised over the circuit-type switch, which has one position per circuit.
void AddToneControls(CBRVStompBoxCtrlBaseSet* set, CControlListener* listener, int32_t switchBitmapId,
                     int32_t positions);

} // namespace brv
