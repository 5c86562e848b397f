/*
 * Renders the glyphs of one font size and weight into a single PNG, with a table telling where
 * each glyph lies. A first pass measures the glyphs and places them in rows from left to right;
 * only then is the image height known, so a second pass draws them at the places recorded.
 * LoadFonts must have run before.
 */
#include "tools/artwork/Glyphs.h"
#include "tools/artwork/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace art {

namespace {

// One or two bytes, enough for code points up to U+07FF. U+00E9 gives 0xC3 from its upper bits and
// 0xA9 from the lower six.
std::string Utf8(int codePoint)
{
    std::string s;
    if (codePoint < 0x80) {
        s += char(codePoint);
    } else {
        s += char(0xC0 | (codePoint >> 6));
        s += char(0x80 | (codePoint & 0x3F));
    }
    return s;
}

// Leaves out 127 to 159, which are control codes. Their table entries stay zero, so a code point's
// index is still its distance from kFirstGlyph.
bool HasGlyph(int codePoint) { return codePoint < 127 || codePoint > 159; }

} // namespace

RenderedAtlas RenderAtlas(int pixelSize, bool bold)
{
    RenderedAtlas atlas;
    atlas.pixelSize = pixelSize;
    atlas.bold = bold;
    atlas.glyphs.assign(brv::kGlyphCount, brv::Glyph{0, 0, 0, 0, 0, 0, 0});

    // Measure with a scratch context carrying the same font settings as the
    // atlas, so that the extents are those of the glyphs drawn.
    Canvas scratch(1, 1);
    UseFont(scratch.cr(), pixelSize, bold);
    // Borrowed from the scratch context, so it is not destroyed here.
    cairo_scaled_font_t* font = cairo_get_scaled_font(scratch.cr());
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(font, &fe);
    atlas.ascent = int(std::lround(fe.ascent));
    atlas.descent = int(std::lround(fe.descent));
    atlas.lineHeight = int(std::lround(fe.height));

    struct Cell {
        unsigned long index;
        int left, top, width, height;
    };
    std::vector<Cell> cells(brv::kGlyphCount, Cell{0, 0, 0, 0, 0});
    const int atlasWidth = pixelSize > 12 ? 384 : 256;
    int x = 0, y = 0, rowHeight = 0;
    for (int i = 0; i < brv::kGlyphCount; ++i) {
        const int codePoint = brv::kFirstGlyph + i;
        if (!HasGlyph(codePoint))
            continue;
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        std::string text = Utf8(codePoint);
        if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.c_str(), int(text.size()), &glyphs, &count,
                                             nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS || count != 1) {
            std::fprintf(stderr, "artwork: no glyph for U+%04X\n", codePoint);
            std::exit(1);
        }
        cairo_text_extents_t te;
        cairo_scaled_font_glyph_extents(font, glyphs, 1, &te);
        Cell& cell = cells[i];
        cell.index = glyphs[0].index;
        cairo_glyph_free(glyphs);
        brv::Glyph& g = atlas.glyphs[i];
        g.advance = uint16_t(std::lround(te.x_advance));
        if (te.width <= 0 || te.height <= 0)
            continue;   // blank: an advance only
        // One pixel of margin for the antialiased edge.
        cell.left = int(std::floor(te.x_bearing)) - 1;
        cell.top = int(std::floor(te.y_bearing)) - 1;
        cell.width = int(std::ceil(te.x_bearing + te.width)) + 1 - cell.left;
        cell.height = int(std::ceil(te.y_bearing + te.height)) + 1 - cell.top;
        // A cell that would cross the right edge starts a new row, below the tallest cell of the
        // current one.
        if (x + cell.width > atlasWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        g.x = uint16_t(x);
        g.y = uint16_t(y);
        g.width = uint16_t(cell.width);
        g.height = uint16_t(cell.height);
        g.bearingX = int16_t(cell.left);
        // The sign turns: top is negative above the baseline, while bearingY counts upwards from
        // it.
        g.bearingY = int16_t(-cell.top);
        x += cell.width;
        rowHeight = std::max(rowHeight, cell.height);
    }

    Canvas image(atlasWidth, y + rowHeight);
    cairo_t* cr = image.cr();
    UseFont(cr, pixelSize, bold);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int i = 0; i < brv::kGlyphCount; ++i) {
        const brv::Glyph& g = atlas.glyphs[i];
        if (g.width == 0)
            continue;
        // Puts the glyph origin where the ink falls inside its cell: with g.x 20 and left -1 the
        // origin is 21.
        cairo_glyph_t glyph = {cells[i].index, double(g.x - cells[i].left), double(g.y - cells[i].top)};
        cairo_show_glyphs(cr, &glyph, 1);
    }
    atlas.png = image.png();
    return atlas;
}

} // namespace art
