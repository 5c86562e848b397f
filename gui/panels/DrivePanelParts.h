#pragma once
// Controls that the drive, preamp, exciter and octaver panels build alike.
// User-interface thread only.
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdint>

namespace brv {

// A knob with its top-left corner at a layout entry's position moved by
// `shift`: the small one (body 300, handle 302) or the large one (body 301,
// handle 303), as big as its body bitmap.
CKnob* NewPanelKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                    int32_t tag, int32_t entry, bool large, const CPoint& shift = CPoint(0, 0));

// The three-knob row of the drive and preamp panels: the common frame's
// fourth knob goes, the first and third parameters get large knobs at the
// row's ends and the second a small knob between them; then every knob takes
// its parameter's default.
void BuildDriveKnobRow(CBRVStompBoxCtrlBaseSet* set, CControlListener* listener);

} // namespace brv
