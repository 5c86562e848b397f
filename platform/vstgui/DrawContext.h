#pragma once
// The software compositor that every view draws into: an RGBA image with a
// clip rectangle, filled and framed rectangles, lines, bitmap blits and text
// from the embedded glyph atlases. Pixels are stored premultiplied by their
// alpha (8 bits per channel), so that blending over stays one multiply-add
// per channel; getPixel hands them back straight.
#include "platform/vstgui/Geometry.h"

#include <cstdint>
#include <vector>

namespace brv {
struct GlyphAtlas;
}

// A font: size in pixels and weight. The atlas is looked up among the
// embedded ones by size and weight on first use, unless one is given.
class CFontDesc {
public:
    enum { kBoldFace = 1 };

    CFontDesc(const char* name, int size, int style = 0, const brv::GlyphAtlas* atlas = nullptr);
    const char* getName() const { return name; }
    int getSize() const { return size; }
    int getStyle() const { return style; }
    // Null when the build has no atlas of this size and weight.
    const brv::GlyphAtlas* getAtlas() const;

    // The atlas image's coverage (its alpha), decoded on first use; empty
    // when there is no atlas or its image does not decode.
    struct Coverage {
        int width = 0, height = 0;
        std::vector<uint8_t> alpha;
    };
    const Coverage& getCoverage() const;

private:
    const char* name;
    int size;
    int style;
    mutable const brv::GlyphAtlas* atlas;
    mutable bool looked;
    mutable bool decoded;
    mutable Coverage coverage;
};
typedef CFontDesc* CFontRef;

// The toolkit's fonts; static, so views keep them without references.
extern const CFontRef kNormalFont;           // 12
extern const CFontRef kNormalFontSmall;      // 11
extern const CFontRef kNormalFontVerySmall;  // 9
extern const CFontRef kNormalFontVeryBig;    // 18

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };

class CDrawContext {
public:
    // An image of the size (at most kMaxSide a side), opaque black, clipped
    // to itself.
    static constexpr int kMaxSide = 4096;
    CDrawContext(int width, int height);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The pixel at (x, y) with straight (not premultiplied) channels;
    // transparent black outside the image.
    CColor getPixel(int x, int y) const;
    // Premultiplied RGBA rows, width * 4 bytes each.
    const uint8_t* getPixels() const { return pixels.data(); }
    // Straight RGBA rows, for writing the image out.
    std::vector<uint8_t> getStraightPixels() const;

    // Drawing stays inside the clip, which never leaves the image.
    void setClipRect(const CRect& clip);
    const CRect& getClipRect() const { return clip; }
    void resetClipRect();

    void setFillColor(const CColor& c) { fillColor = c; }
    void setFrameColor(const CColor& c) { frameColor = c; }
    void setFontColor(const CColor& c) { fontColor = c; }
    const CColor& getFontColor() const { return fontColor; }
    // size 0 and style -1 keep the font's own (there is one face per size).
    void setFont(CFontRef font, int size = 0, int style = -1);
    CFontRef getFont() const { return font; }

    // Fills with the fill colour and/or frames with a one-pixel line of the
    // frame colour along the inside of the rectangle.
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    // A one-pixel line in the frame colour, both end points included.
    void drawLine(const CPoint& from, const CPoint& to);
    // Blends src (premultiplied RGBA, srcWidth x srcHeight) into dest, reading
    // from `offset` in src; `alpha` (0 to 1) scales its opacity.
    void blit(const uint8_t* src, int srcWidth, int srcHeight, const CRect& dest,
              const CPoint& offset, float alpha);

    // Width in pixels of UTF-8 text in the current font.
    int getStringWidth(const char* utf8) const;
    // Text in the font colour, centred vertically in rect and aligned in it
    // horizontally; it is clipped to rect as well. Code points beyond Latin-1
    // and malformed bytes show as '?'.
    void drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align = kCenterText,
                    bool antialias = true);

private:
    void blendPixel(int x, int y, const CColor& c, int coverage);
    void fillSpan(int x0, int y0, int x1, int y1, const CColor& c);

    int width, height;
    std::vector<uint8_t> pixels;
    CRect clip;
    CColor fillColor, frameColor, fontColor;
    CFontRef font;
};

// Pixel edge of a coordinate: rounded to the nearest integer, NaN as 0 and
// huge values held at +-1e6, so that no conversion overflows.
int PixelOf(CCoord v);
// The whole part of v (rounded down) held to lo..hi; NaN gives lo.
int IndexOf(double v, int lo, int hi);

// Decodes UTF-8 to the Latin-1 code points that the glyph atlases hold, one
// per character; '?' for malformed bytes, control characters and code points
// outside 32 to 126 and 160 to 255.
std::vector<uint8_t> Utf8ToLatin1(const char* utf8);
