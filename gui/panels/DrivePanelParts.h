#pragma once
// The knob row that the drive and preamp panels share. User-interface thread
// only.
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdint>

namespace brv {

// The three-knob row of the drive and preamp panels: the common frame's
// fourth knob goes, the first and third parameters get large knobs at the
// row's ends and the second a small knob between them; then every knob takes
// its parameter's default.
void BuildDriveKnobRow(CBRVStompBoxCtrlBaseSet* set, CControlListener* listener);

} // namespace brv
