/*
 * Draws in software into one premultiplied RGBA buffer. Shapes and text reach the buffer through
 * blendPixel, which tests the clip for each pixel, while blit cuts its area to the clip once and
 * blends by itself. Coordinates pass through PixelOf first, so clip and drawing edges are whole
 * numbers and the later int casts are exact. Text goes from UTF-8 to Latin-1 bytes, then to glyph
 * boxes in an atlas whose alpha serves as coverage. Fonts find their atlas and decode its image on
 * first use and keep the result, even a failed one.
 */
#include "platform/vstgui/DrawContext.h"

#include "platform/vstgui/Bitmap.h"
#include "resources/Resources.h"

#include <cmath>

namespace {

// Only size and weight select an atlas; the name plays no part in the lookup.
CFontDesc gNormalFont("Sans", 12);
CFontDesc gNormalFontSmall("Sans", 11);
CFontDesc gNormalFontVerySmall("Sans", 9);
CFontDesc gNormalFontVeryBig("Sans", 18);

const brv::Glyph* GlyphOf(const brv::GlyphAtlas& atlas, uint8_t c)
{
    // The lower bound is tested before the subtraction is used as an index; a byte outside the
    // atlas range gives null, which callers skip without advancing.
    if (!atlas.glyphs || c < brv::kFirstGlyph || c - brv::kFirstGlyph >= brv::kGlyphCount)
        return nullptr;
    return &atlas.glyphs[c - brv::kFirstGlyph];
}

// a * b / 255, rounded, for 8-bit values.
inline int Mul255(int a, int b)
{
    // Exact at the ends: 255 * 255 gives 65153 in t, then (65153 + 254) >> 8 = 255, so full
    // opacity loses nothing.
    int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

} // namespace

const CFontRef kNormalFont = &gNormalFont;
const CFontRef kNormalFontSmall = &gNormalFontSmall;
const CFontRef kNormalFontVerySmall = &gNormalFontVerySmall;
const CFontRef kNormalFontVeryBig = &gNormalFontVeryBig;

CFontDesc::CFontDesc(const char* name, int size, int style, const brv::GlyphAtlas* atlas)
    : name(name), size(size), style(style), atlas(atlas), looked(atlas != nullptr), decoded(false)
{
}

// Fonts are drawn on the user-interface thread only: the lazy members need
// no lock.
const CFontDesc::Coverage& CFontDesc::getCoverage() const
{
    if (decoded)
        return coverage;
    // Set before the attempt, so an image that fails to decode is not tried again on every string.
    decoded = true;
    const brv::GlyphAtlas* a = getAtlas();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (a && a->image.data && DecodePng(a->image.data, a->image.size, &w, &h, &rgba)) {
        coverage.width = w;
        coverage.height = h;
        coverage.alpha.resize(size_t(w) * size_t(h));
        for (size_t i = 0; i < coverage.alpha.size(); ++i)
            coverage.alpha[i] = rgba[i * 4 + 3];
    }
    return coverage;
}

const brv::GlyphAtlas* CFontDesc::getAtlas() const
{
    // A separate flag is needed because null is also a valid answer: it keeps a missing atlas from
    // being searched for again. An atlas given to the constructor sets the flag from the start.
    if (!looked) {
        atlas = brv::FindGlyphAtlas(size, (style & kBoldFace) != 0);
        looked = true;
    }
    return atlas;
}

int PixelOf(CCoord v)
{
    // NaN is the one value unequal to itself. It and the huge values must go before the cast,
    // which is undefined for what an int cannot hold.
    if (!(v == v))
        return 0;
    if (v > 1e6)
        return 1000000;
    if (v < -1e6)
        return -1000000;
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Rectangles that share an
    // edge therefore still meet after rounding.
    return int(std::floor(v + 0.5));
}

int IndexOf(double v, int lo, int hi)
{
    double f = std::floor(v);
    // Written as a negation so that NaN, which fails every comparison, takes this exit too.
    if (!(f >= lo))
        return lo;
    if (f >= hi)
        return hi;
    return int(f);
}

std::vector<uint8_t> Utf8ToLatin1(const char* utf8)
{
    std::vector<uint8_t> out;
    if (!utf8)
        return out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        uint32_t cp;
        int extra;
        unsigned char b = *s;
        // The lead byte tells how many continuation bytes follow. For C3 A9, cp starts at 3 and
        // the next byte makes it 3 * 64 + 41 = 233. A stray continuation byte gives one '?' and is
        // stepped over.
        if (b < 0x80) { cp = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1Fu; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0Fu; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07u; extra = 3; }
        else { out.push_back('?'); ++s; continue; }
        ++s;
        bool bad = false;
        for (int i = 0; i < extra; ++i) {
            // The terminating zero fails this test too, so a cut-off sequence never reads past the
            // end. The offending byte is not consumed: C3 41 gives '?' and then 'A'.
            if ((*s & 0xC0) != 0x80) { bad = true; break; }
            cp = (cp << 6) | (*s & 0x3Fu);
            ++s;
        }
        // Overlong forms would let a multi-byte sequence pass for ASCII.
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (bad || cp < kMin[extra])
            out.push_back('?');
        else if ((cp >= 32 && cp < 127) || (cp >= 160 && cp <= 255))
            out.push_back(uint8_t(cp));
        else
            out.push_back('?');
    }
    return out;
}

CDrawContext::CDrawContext(int w, int h)
    : width(w > 0 ? (w < kMaxSide ? w : kMaxSide) : 0),
      height(h > 0 ? (h < kMaxSide ? h : kMaxSide) : 0),
      pixels(size_t(width) * size_t(height) * 4, 0),
      fillColor(kWhiteCColor), frameColor(kBlackCColor), fontColor(kWhiteCColor),
      font(kNormalFont)
{
    // Only the alpha bytes need setting; the colours are already zero.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    resetClipRect();
}

CColor CDrawContext::getPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return CColor(0, 0, 0, 0);
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    // Nothing can be recovered from zero alpha, and it would divide by zero below. Otherwise the
    // channel is scaled back with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
    if (p[3] == 0)
        return CColor(0, 0, 0, 0);
    auto un = [&](uint8_t v) { return uint8_t((v * 255 + p[3] / 2) / p[3]); };
    return CColor(un(p[0]), un(p[1]), un(p[2]), p[3]);
}

std::vector<uint8_t> CDrawContext::getStraightPixels() const
{
    std::vector<uint8_t> out(pixels.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            CColor c = getPixel(x, y);
            uint8_t* o = &out[(size_t(y) * size_t(width) + size_t(x)) * 4];
            o[0] = c.red; o[1] = c.green; o[2] = c.blue; o[3] = c.alpha;
        }
    return out;
}

void CDrawContext::setClipRect(const CRect& r)
{
    clip = CRect(PixelOf(r.left), PixelOf(r.top), PixelOf(r.right), PixelOf(r.bottom));
    // Must precede bound, which would collapse a rectangle with swapped edges to nothing. A
    // rectangle wholly outside the image ends up empty and lets no pixel through.
    clip.normalize();
    clip.bound(CRect(0, 0, width, height));
}

void CDrawContext::resetClipRect()
{
    clip = CRect(0, 0, width, height);
}

void CDrawContext::setFont(CFontRef f, int, int)
{
    // Null keeps the current font.
    if (f)
        font = f;
}

void CDrawContext::blendPixel(int x, int y, const CColor& c, int coverage)
{
    if (x < int(clip.left) || x >= int(clip.right) || y < int(clip.top) || y >= int(clip.bottom))
        return;
    // Colour alpha and coverage combine into one opacity. White at coverage 128 over opaque black
    // gives a = 128, channels of 128 and alpha 128 + 127 = 255.
    int a = Mul255(c.alpha, coverage);
    if (a == 0)
        return;
    uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    int inv = 255 - a;
    // The colour is straight, so it is multiplied by a here; the stored pixel is already
    // premultiplied. The two terms are at most a and 255 - a, so the sum fits in a byte.
    p[0] = uint8_t(Mul255(c.red, a) + Mul255(p[0], inv));
    p[1] = uint8_t(Mul255(c.green, a) + Mul255(p[1], inv));
    p[2] = uint8_t(Mul255(c.blue, a) + Mul255(p[2], inv));
    p[3] = uint8_t(a + Mul255(p[3], inv));
}

void CDrawContext::fillSpan(int x0, int y0, int x1, int y1, const CColor& c)
{
    // Cutting the span first keeps a huge rectangle from looping over pixels that blendPixel would
    // reject. The end edges are exclusive, and a span left empty runs no loop.
    if (x0 < int(clip.left)) x0 = int(clip.left);
    if (y0 < int(clip.top)) y0 = int(clip.top);
    if (x1 > int(clip.right)) x1 = int(clip.right);
    if (y1 > int(clip.bottom)) y1 = int(clip.bottom);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            blendPixel(x, y, c, 255);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    CRect r(PixelOf(rect.left), PixelOf(rect.top), PixelOf(rect.right), PixelOf(rect.bottom));
    r.normalize();
    int l = int(r.left), t = int(r.top), rr = int(r.right), b = int(r.bottom);
    // The fill goes first so that the frame lies on top of it.
    if (style != kDrawStroked)
        fillSpan(l, t, rr, b, fillColor);
    if (style != kDrawFilled && rr > l && b > t) {
        // The top and bottom rows own the corners and the sides run between them, so a translucent
        // frame colour is blended once per pixel. For a 4 x 3 rectangle the sides cover only row
        // 1. The tests below stop a rectangle one pixel high or wide from drawing the same line
        // twice.
        fillSpan(l, t, rr, t + 1, frameColor);
        if (b - 1 > t)
            fillSpan(l, b - 1, rr, b, frameColor);
        fillSpan(l, t + 1, l + 1, b - 1, frameColor);
        if (rr - 1 > l)
            fillSpan(rr - 1, t + 1, rr, b - 1, frameColor);
    }
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    // The segment is cut to the clip (one pixel wider) first, so that far end
    // points cost nothing and the part inside is drawn.
    double ax = from.x, ay = from.y, bx = to.x, by = to.y;
    if (!(ax == ax && ay == ay && bx == bx && by == by))
        return;
    // t0 and t1 bound the visible part of the segment. Negative p means entering across an edge
    // and raises t0, positive means leaving and lowers t1. From x = -10 to 10 with the clip at 0
    // to 8, t0 = 9 / 20 and t1 = 18 / 20, which cuts the line to -1 and 8.
    double t0 = 0, t1 = 1;
    const double dxs = bx - ax, dys = by - ay;
    const double p[4] = {-dxs, dxs, -dys, dys};
    const double q[4] = {ax - (clip.left - 1), clip.right - ax, ay - (clip.top - 1),
                         clip.bottom - ay};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: either wholly outside, or the edge sets no limit.
        if (p[i] == 0) {
            if (q[i] < 0)
                return;
            continue;
        }
        double r = q[i] / p[i];
        // Infinite end points can give NaN here; such a line is not drawn.
        if (!(r == r))
            return;
        if (p[i] < 0) {
            if (r > t1)
                return;
            if (r > t0)
                t0 = r;
        } else {
            if (r < t0)
                return;
            if (r < t1)
                t1 = r;
        }
    }
    int x0 = PixelOf(ax + t0 * dxs), y0 = PixelOf(ay + t0 * dys);
    int x1 = PixelOf(ax + t1 * dxs), y1 = PixelOf(ay + t1 * dys);
    long dx = std::labs(long(x1) - x0), dy = -std::labs(long(y1) - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Bresenham's error term, with dy held negative. Both tests below use the same e2, so one step
    // may move in x and y together, as a diagonal needs.
    long err = dx + dy;
    for (int steps = 0; steps < 4 * (width + height) + 8; ++steps) {
        blendPixel(x0, y0, frameColor, 255);
        if (x0 == x1 && y0 == y1)
            break;
        long e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void CDrawContext::blit(const uint8_t* src, int srcWidth, int srcHeight, const CRect& dest,
                        const CPoint& offset, float alpha)
{
    // The negated test also turns away a NaN alpha.
    if (!src || srcWidth <= 0 || srcHeight <= 0 || !(alpha > 0.f))
        return;
    int opacity = alpha >= 1.f ? 255 : int(alpha * 255.f + 0.5f);
    CRect d(PixelOf(dest.left), PixelOf(dest.top), PixelOf(dest.right), PixelOf(dest.bottom));
    d.normalize();
    int ox = PixelOf(offset.x), oy = PixelOf(offset.y);
    // Taken from the uncut destination, so clipping hides part of the picture without shifting it.
    int x0 = int(d.left), y0 = int(d.top);
    CRect area = d;
    area.bound(clip);
    for (int y = int(area.top); y < int(area.bottom); ++y) {
        int sy = y - y0 + oy;
        // Rows and columns outside the source leave the target untouched; the picture is not
        // repeated.
        if (sy < 0 || sy >= srcHeight)
            continue;
        for (int x = int(area.left); x < int(area.right); ++x) {
            int sx = x - x0 + ox;
            if (sx < 0 || sx >= srcWidth)
                continue;
            const uint8_t* s = &src[(size_t(sy) * size_t(srcWidth) + size_t(sx)) * 4];
            int a = Mul255(s[3], opacity);
            if (a == 0)
                continue;
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            int inv = 255 - a;
            // The source is already premultiplied, so its colours are scaled by opacity alone, not
            // by a.
            p[0] = uint8_t(Mul255(s[0], opacity) + Mul255(p[0], inv));
            p[1] = uint8_t(Mul255(s[1], opacity) + Mul255(p[1], inv));
            p[2] = uint8_t(Mul255(s[2], opacity) + Mul255(p[2], inv));
            p[3] = uint8_t(a + Mul255(p[3], inv));
        }
    }
}

int CDrawContext::getStringWidth(const char* utf8) const
{
    const brv::GlyphAtlas* atlas = font ? font->getAtlas() : nullptr;
    if (!atlas)
        return 0;
    int w = 0;
    // Sums the same advances that drawString steps by, so alignment agrees with what is drawn.
    for (uint8_t c : Utf8ToLatin1(utf8))
        if (const brv::Glyph* g = GlyphOf(*atlas, c))
            w += g->advance;
    return w;
}

void CDrawContext::drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align, bool)
{
    const brv::GlyphAtlas* atlas = font ? font->getAtlas() : nullptr;
    if (!atlas)
        return;
    const CFontDesc::Coverage& image = font->getCoverage();
    if (image.alpha.empty())
        return;
    CRect r(PixelOf(rect.left), PixelOf(rect.top), PixelOf(rect.right), PixelOf(rect.bottom));
    r.normalize();
    int textWidth = getStringWidth(utf8);
    int x = int(r.left);
    // Text wider than the rectangle gives a negative offset here and is cut at both sides.
    if (align == kCenterText)
        x = int(r.left) + (int(r.getWidth()) - textWidth) / 2;
    else if (align == kRightText)
        x = int(r.right) - textWidth;
    // Accepts a descent of either sign.
    int descent = atlas->descent < 0 ? -atlas->descent : atlas->descent;
    // With height 20, ascent 11 and descent 3, the baseline lies (20 - 14) / 2 + 11 = 14 below the
    // top.
    int baseline =
        int(r.top) + (int(r.getHeight()) - (atlas->ascent + descent)) / 2 + atlas->ascent;

    // The clip is narrowed for this string only and must be put back below; the early returns all
    // come before this point.
    CRect saved = clip;
    CRect inner = r;
    inner.bound(saved);
    clip = inner;
    for (uint8_t c : Utf8ToLatin1(utf8)) {
        const brv::Glyph* g = GlyphOf(*atlas, c);
        if (!g)
            continue;
        // bearingY counts upwards from the baseline to the top row of the glyph.
        int gx = x + g->bearingX, gy = baseline - g->bearingY;
        for (int j = 0; j < g->height; ++j) {
            int ay = g->y + j;
            // Keeps a glyph box that overruns the decoded image from reading past its coverage.
            if (ay >= image.height)
                break;
            for (int i = 0; i < g->width; ++i) {
                int ax = g->x + i;
                if (ax >= image.width)
                    break;
                int cov = image.alpha[size_t(ay) * size_t(image.width) + size_t(ax)];
                if (cov)
                    blendPixel(gx + i, gy + j, fontColor, cov);
            }
        }
        x += g->advance;
    }
    clip = saved;
}
