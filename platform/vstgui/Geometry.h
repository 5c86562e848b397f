#pragma once
// Points, rectangles, colours and the style numbers of our view toolkit.
// Coordinates are panel pixels as doubles, origin at the top-left corner, y
// growing downwards; a rectangle holds its left and top edges and stops before
// its right and bottom ones.
#include <cstdint>

typedef double CCoord;

struct CPoint {
    CCoord x = 0, y = 0;

    CPoint() = default;
    CPoint(CCoord x, CCoord y) : x(x), y(y) {}
    CPoint& offset(CCoord dx, CCoord dy) { x += dx; y += dy; return *this; }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
};

struct CRect {
    CCoord left = 0, top = 0, right = 0, bottom = 0;

    CRect() = default;
    CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    CRect& setWidth(CCoord w) { right = left + w; return *this; }
    CRect& setHeight(CCoord h) { bottom = top + h; return *this; }
    CPoint getTopLeft() const { return CPoint(left, top); }
    CRect& offset(CCoord dx, CCoord dy);
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    // Swaps left and right, top and bottom, where they are the wrong way round.
    CRect& normalize();
    bool isEmpty() const { return !(right > left && bottom > top); }
    bool pointInside(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool rectOverlap(const CRect& o) const
    {
        return o.right > left && o.left < right && o.bottom > top && o.top < bottom;
    }
    // Shrinks to the part that lies in `o` (empty when they do not overlap).
    CRect& bound(const CRect& o);
    // Grows to hold `o` as well.
    CRect& unite(const CRect& o);
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};

inline CRect& CRect::offset(CCoord dx, CCoord dy)
{
    left += dx; right += dx; top += dy; bottom += dy;
    return *this;
}

inline CRect& CRect::normalize()
{
    if (left > right) { CCoord t = left; left = right; right = t; }
    if (top > bottom) { CCoord t = top; top = bottom; bottom = t; }
    return *this;
}

inline CRect& CRect::bound(const CRect& o)
{
    if (left < o.left) left = o.left;
    if (top < o.top) top = o.top;
    if (right > o.right) right = o.right;
    if (bottom > o.bottom) bottom = o.bottom;
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    return *this;
}

inline CRect& CRect::unite(const CRect& o)
{
    if (o.left < left) left = o.left;
    if (o.top < top) top = o.top;
    if (o.right > right) right = o.right;
    if (o.bottom > bottom) bottom = o.bottom;
    return *this;
}

// Red, green, blue and alpha; alpha 255 is opaque.
struct CColor {
    uint8_t red = 0, green = 0, blue = 0, alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : red(r), green(g), blue(b), alpha(a) {}
    bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const CColor& o) const { return !(*this == o); }
};

constexpr CColor kBlackCColor(0, 0, 0, 255);
constexpr CColor kWhiteCColor(255, 255, 255, 255);
constexpr CColor kGreyCColor(127, 127, 127, 255);

// Style bits of the controls.
enum {
    kHorizontal = 1,      // meters and sliders: along x
    kVertical = 2,        // along y
    kShadowText = 4,      // text drawn over a shadow one pixel down and right
    kLeft = 8,            // horizontal slider: minimum at the left
    kBottom = 64,         // vertical slider: minimum at the bottom
    k3DIn = 128,          // text field: framed as sunk into the panel
    kCheckStyle = 1024,   // option menu: a check mark on the current entry
    kNoTextStyle = 2048,  // option menu: the closed menu shows only its picture
};

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };
