#pragma once
#include "tools/artwork/Canvas.h"

#include <cstdint>
#include <functional>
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

// The background with the common frame's and the pedal's controls drawn on it
// where the panels place them, for a person to check labels against controls.
void DrawPreview(const PedalLook& pedal, const Canvas& background,
                 const std::function<const Canvas*(int32_t)>& part, Canvas& canvas);

} // namespace art
