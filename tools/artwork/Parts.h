#pragma once
#include "tools/artwork/Canvas.h"

#include <cstdint>
#include <string>

namespace art {

// Draws bitmap `id` (not a background) into a canvas of its whole size; false
// for an id the tool has no drawing of.
bool DrawPart(int32_t id, Canvas& canvas);

// One pedal's panel background.
struct PedalLook {
    int effectId;
    std::string longName;   // "HU - Noise Gate"
};
void DrawBackground(const PedalLook& pedal, Canvas& canvas);

} // namespace art
