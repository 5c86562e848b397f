#pragma once
// The artwork embedded in every plug-in: PNG bitmaps by resource id and the
// glyph atlases that text is drawn with. The tables are generated at build
// time (tools/artwork) and linked in as the brv_resources library.
#include <cstddef>
#include <cstdint>

namespace brv {

struct ResourceData {
    const unsigned char* data;   // null when there is no such resource
    size_t size;
};

// The PNG bytes of bitmap `id`; {nullptr, 0} for an id without a bitmap.
ResourceData FindBitmapResource(int32_t id);

// One glyph of an atlas: its cell in the atlas image and its metrics, in
// pixels. The pen advances by `advance` after drawing the glyph with its cell's
// top-left corner at (pen x + bearingX, baseline - bearingY).
struct Glyph {
    uint16_t x, y, width, height;
    int16_t bearingX, bearingY;
    uint16_t advance;
};

// The glyphs of one font size for the code points 32 to 255 (printable ASCII
// and Latin-1; index = code point - 32; 127 to 159 are empty cells). The image
// is a PNG whose alpha channel holds the coverage (white glyphs).
struct GlyphAtlas {
    int pixelSize;
    int ascent, descent, lineHeight;
    ResourceData image;
    const Glyph* glyphs;          // kGlyphCount entries
    bool bold;
};
constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 224;

// The atlas of the sans face at `pixelSize` (9, 11, 12 or 18), regular or bold;
// null for a size or weight the build has no atlas of.
const GlyphAtlas* FindGlyphAtlas(int pixelSize, bool bold = false);

} // namespace brv
