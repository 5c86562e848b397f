#pragma once
#include "resources/Resources.h"

#include <vector>

namespace art {

// One rendered atlas: white glyphs with their coverage in alpha.
struct RenderedAtlas {
    int pixelSize;
    bool bold;
    int ascent, descent, lineHeight;
    std::vector<unsigned char> png;
    std::vector<brv::Glyph> glyphs;   // brv::kGlyphCount
};

RenderedAtlas RenderAtlas(int pixelSize, bool bold);

} // namespace art
