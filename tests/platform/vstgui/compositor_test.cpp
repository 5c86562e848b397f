// The compositor, bitmaps and text, checked by probing pixels.
#include "platform/vstgui/Bitmap.h"
#include "platform/vstgui/DrawContext.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

using namespace toolkit_test;

namespace {

// Draws into small offscreen images and compares single pixels with values worked out by hand, so
// a change in rounding, edge handling or blending shows up as an exact mismatch. The first tests
// cover the drawing context alone, the next bitmaps and their PNG form, the last text made from a
// font of plain blocks. Contexts live on the stack, while bitmaps and views made with new are
// reference counted and have to be released with forget. Bad input such as NaN, null pointers and
// broken data is expected to draw nothing or to be refused.
const CColor kRed(255, 0, 0, 255);
const CColor kBlue(0, 0, 255, 255);

TEST(Compositor, FilledAndFramedRectanglesStayInsideTheClip)
{
    CDrawContext dc(20, 10);
    // A new context starts out opaque black, which the later checks use as the sign of an
    // untouched pixel.
    EXPECT_EQ(dc.getPixel(0, 0), kBlackCColor);
    // Right and bottom edges are exclusive: this clip covers columns and rows 2 to 7, so 7 is
    // painted and 8 is not.
    dc.setClipRect(CRect(2, 2, 8, 8));
    dc.setFillColor(kRed);
    dc.drawRect(CRect(0, 0, 20, 10), kDrawFilled);
    EXPECT_EQ(dc.getPixel(2, 2), kRed);
    EXPECT_EQ(dc.getPixel(7, 7), kRed);
    EXPECT_EQ(dc.getPixel(8, 7), kBlackCColor);
    EXPECT_EQ(dc.getPixel(1, 2), kBlackCColor);

    // The old clip ends at column 8 and would hide the whole frame drawn next, at columns 10 to
    // 14.
    dc.resetClipRect();
    dc.setFrameColor(kBlue);
    dc.drawRect(CRect(10, 1, 15, 6), kDrawStroked);
    EXPECT_EQ(dc.getPixel(10, 1), kBlue);   // corners and edges inside the rectangle
    EXPECT_EQ(dc.getPixel(14, 5), kBlue);
    EXPECT_EQ(dc.getPixel(12, 1), kBlue);
    EXPECT_EQ(dc.getPixel(12, 3), kBlackCColor);   // the inside is left alone
    EXPECT_EQ(dc.getPixel(15, 3), kBlackCColor);
    EXPECT_EQ(dc.getPixel(-1, 3), CColor(0, 0, 0, 0));   // outside the image
}

TEST(Compositor, BlendsHalfTransparentColourOverWhatIsThere)
{
    CDrawContext dc(4, 4);
    dc.setFillColor(kWhiteCColor);
    dc.drawRect(CRect(0, 0, 4, 4), kDrawFilled);
    dc.setFillColor(CColor(0, 0, 0, 128));
    dc.drawRect(CRect(0, 0, 2, 4), kDrawFilled);
    // 255 x (1 - 128/255) = 127.
    EXPECT_EQ(dc.getPixel(0, 0), CColor(127, 127, 127, 255));
    // Column 3 lies outside the second rectangle, so it keeps the white of the first.
    EXPECT_EQ(dc.getPixel(3, 0), kWhiteCColor);
}

TEST(Compositor, LinesIncludeBothEndsAndSurviveAbsurdCoordinates)
{
    CDrawContext dc(10, 10);
    dc.setFrameColor(kRed);
    dc.drawLine(CPoint(1, 1), CPoint(4, 4));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(dc.getPixel(i, i), kRed);
    EXPECT_EQ(dc.getPixel(5, 5), kBlackCColor);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // No pixel is checked after these two calls; they only have to return. NaN matters because
    // every ordered comparison with it is false, so a simple range test can let it through.
    dc.drawLine(CPoint(nan, 1e300), CPoint(-1e300, std::numeric_limits<double>::infinity()));
    dc.drawRect(CRect(nan, -1e300, 1e300, nan), kDrawFilledAndStroked);

    // Far end points: the part inside the image is drawn.
    CDrawContext wide(10, 10);
    wide.setFrameColor(kBlue);
    // The line is two thousand million pixels long, yet the ten that fall in the image must be
    // found and drawn.
    wide.drawLine(CPoint(-1e9, 7), CPoint(1e9, 7));
    EXPECT_EQ(wide.getPixel(0, 7), kBlue);
    EXPECT_EQ(wide.getPixel(9, 7), kBlue);
    EXPECT_EQ(wide.getPixel(5, 6), kBlackCColor);
    // The size asked for would be 2^40 pixels, so the constructor limits the side to kMaxSide
    // instead of trying to allocate them.
    CDrawContext huge(1 << 20, 1 << 20);   // held to a sane size
    EXPECT_EQ(huge.getWidth(), CDrawContext::kMaxSide);
}

TEST(Bitmap, BlitsOneFrameOfAStripWithItsAlpha)
{
    CBitmap* strip = StripBitmap(3, 2, 4);   // four 3 x 2 frames
    ASSERT_EQ(strip->getWidth(), 3);
    ASSERT_EQ(strip->getHeight(), 8);
    CDrawContext dc(10, 10);
    // The source offset picks the frame: with frames two rows high, row 4 is the top of frame 2.
    strip->draw(&dc, CRect(5, 5, 8, 7), CPoint(0, 2 * 2));
    EXPECT_EQ(dc.getPixel(5, 5), StripColour(2));
    EXPECT_EQ(dc.getPixel(7, 6), StripColour(2));
    EXPECT_EQ(dc.getPixel(8, 6), kBlackCColor);   // 1:1, no stretching into the rest
    EXPECT_EQ(dc.getPixel(5, 7), kBlackCColor);

    // Half the opacity over white: channel = c x a + 255 x (1 - a).
    CDrawContext white(4, 4);
    white.setFillColor(kWhiteCColor);
    white.drawRect(CRect(0, 0, 4, 4), kDrawFilled);
    CBitmap* red = SolidBitmap(2, 2, kRed);
    // Green and blue come to 0 x 0.5 + 255 x 0.5 = 127.5, stored as 127; red is 255 on both sides
    // and stays 255.
    red->draw(&white, CRect(0, 0, 2, 2), CPoint(0, 0), 0.5f);
    EXPECT_EQ(white.getPixel(0, 0), CColor(255, 127, 127, 255));
    red->forget();
    strip->forget();
}

TEST(Bitmap, StraightPixelsArePremultipliedOnTheWayIn)
{
    // The colour is not zero although alpha is. Blending that adds the source colour unmultiplied
    // would leave 200, 100, 50 on the black pixel.
    const uint8_t px[4] = {200, 100, 50, 0};   // fully transparent: draws nothing
    CBitmap* b = new CBitmap(1, 1, px);
    CDrawContext dc(1, 1);
    b->draw(&dc, CRect(0, 0, 1, 1));
    EXPECT_EQ(dc.getPixel(0, 0), kBlackCColor);
    b->forget();
}

TEST(Bitmap, MissingOrUndecodableResourceIsEmptyAndDrawsNothing)
{
    CBitmap missing{CResourceDescription(-12345)};
    EXPECT_EQ(missing.getWidth(), 0);
    EXPECT_EQ(missing.getHeight(), 0);
    EXPECT_FALSE(missing.isLoaded());
    CDrawContext dc(2, 2);
    missing.draw(&dc, CRect(0, 0, 2, 2));
    EXPECT_EQ(dc.getPixel(0, 0), kBlackCColor);

    // The data starts like a PNG signature and then breaks off into other bytes, so the first
    // bytes alone must not be enough to accept it.
    const unsigned char junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    int w = 7, h = 7;
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(DecodePng(junk, sizeof junk, &w, &h, &rgba));
    EXPECT_FALSE(DecodePng(nullptr, 10, &w, &h, &rgba));
    // A failed decode leaves the caller's width as it was.
    EXPECT_EQ(w, 7);
    // With no pixels to copy, the size asked for is dropped too and the bitmap is empty.
    CBitmap fromNothing(4, 4, nullptr);
    EXPECT_EQ(fromNothing.getWidth(), 0);
}

TEST(Bitmap, PngRoundTrip)
{
    // The second pixel is half transparent in straight form. Had it been premultiplied on the way,
    // 40 would come back as about 20, so an exact match shows that the encoder and decoder leave
    // colours alone.
    const uint8_t px[2 * 1 * 4] = {10, 20, 30, 255, 40, 50, 60, 128};
    std::vector<uint8_t> png = EncodePng(2, 1, px);
    ASSERT_FALSE(png.empty());
    int w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), &w, &h, &back));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(back, std::vector<uint8_t>(px, px + 8));
    // A zero width gives an empty result rather than a PNG without pixels.
    EXPECT_TRUE(EncodePng(0, 1, px).empty());
}

TEST(Bitmap, WritesAnImageAsAPngFile)
{
    CDrawContext dc(3, 2);
    dc.setFillColor(CColor(255, 0, 0, 128));
    // Only the left pixel of the top row is painted; its neighbour stays black and serves as the
    // second pixel compared below.
    dc.drawRect(CRect(0, 0, 1, 1), kDrawFilled);
    const std::string path = ::testing::TempDir() + "toolkit_snapshot.png";
    ASSERT_TRUE(WritePngFile(path, dc));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is also the limit on what is read: a file over 4096 bytes would be cut short and
    // fail to decode.
    std::vector<unsigned char> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    // The file is removed before the assertions below, which would otherwise leave it behind when
    // they fail.
    std::remove(path.c_str());
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), &w, &h, &rgba));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // Half red over opaque black: 128 of red, opaque, written straight.
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 8),
              (std::vector<uint8_t>{128, 0, 0, 255, 0, 0, 0, 255}));
    EXPECT_FALSE(WritePngFile(::testing::TempDir() + "no/such/folder/x.png", dc));
}

TEST(Bitmap, SharedBitmapOutlivesTheHolderThatReleasesIt)
{
    CBitmap* shared = SolidBitmap(4, 4, kRed);   // the container's reference
    CView* view = new CView(CRect(0, 0, 4, 4));
    // The view takes a reference of its own, which makes two: one from new and one from here.
    view->setBackground(shared);
    EXPECT_EQ(shared->getNbReference(), 2);
    shared->forget();   // the container lets it go; the view still shows it
    CDrawContext dc(4, 4);
    view->draw(&dc);
    EXPECT_EQ(dc.getPixel(3, 3), kRed);
    view->forget();   // drops the last reference
}

TEST(Text, Utf8IsMappedToLatin1)
{
    struct Case {
        const char* in;
        std::vector<uint8_t> out;
    };
    // Each malformed or unmappable sequence becomes a single '?', however many bytes it has. Some
    // literals are split in two because a hex escape takes in every hex digit that follows:
    // "\xB0C" would be read as one escape.
    const Case cases[] = {
        {"Ab 1", {'A', 'b', ' ', '1'}},
        {"\xC3\xA9", {0xE9}},                 // e acute, two bytes
        {"\xC2\xB0" "C", {0xB0, 'C'}},        // degree sign
        {"\xE2\x82\xAC", {'?'}},              // euro sign: beyond Latin-1
        {"\xF0\x9F\x8E\xB8", {'?'}},          // four-byte code point
        {"\xC0\xAF", {'?'}},                  // overlong '/'
        {"\xFF" "a", {'?', 'a'}},             // stray byte
        {"\xC3", {'?'}},                      // cut short
        {"\t\x7F", {'?', '?'}},               // control characters
        {"\xC2\x85", {'?'}},                  // C1 control
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToLatin1(c.in), c.out) << c.in;
    EXPECT_TRUE(Utf8ToLatin1(nullptr).empty());
}

// First and last column with ink in row y.
std::pair<int, int> InkColumns(const CDrawContext& dc, int y, CColor ink)
{
    // A row without ink returns -1 for both ends. Only pixels of exactly the ink colour count, so
    // blended ones are passed over.
    int first = -1, last = -1;
    for (int x = 0; x < dc.getWidth(); ++x)
        if (dc.getPixel(x, y) == ink) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

TEST(Text, AlignsLeftCentreAndRightInItsRectangle)
{
    BlockAtlas blocks;
    CFontDesc font("Sans", 11, 0, &blocks.atlas);
    // "AB": two 5-pixel blocks 6 apart, 11 pixels of ink, 12 of advance.
    struct Case {
        CHoriTxtAlign align;
        int first, last;
    };
    // Alignment uses the advance of 12, not the 11 pixels of ink. In the rectangle from 10 to 50,
    // centred text starts at 24 and ends at 34; right-aligned text starts at 38 and ends at 48,
    // leaving column 49 blank for the last glyph's spacing.
    const Case cases[] = {{kLeftText, 10, 20}, {kCenterText, 10 + (40 - 12) / 2, 10 + (40 - 12) / 2 + 10},
                          {kRightText, 50 - 12, 50 - 2}};
    for (const Case& c : cases) {
        CDrawContext dc(60, 20);
        dc.setFont(&font);
        dc.setFontColor(kWhiteCColor);
        dc.drawString("AB", CRect(10, 2, 50, 17), c.align);
        // Baseline at top + (15 - (7 + 2)) / 2 + 7 = 12: ink in rows 5 to 11.
        EXPECT_EQ(InkColumns(dc, 8, kWhiteCColor), std::make_pair(c.first, c.last)) << c.align;
        EXPECT_EQ(dc.getPixel(c.first, 4), kBlackCColor);
        EXPECT_EQ(dc.getPixel(c.first, 5), kWhiteCColor);
        EXPECT_EQ(dc.getPixel(c.first, 11), kWhiteCColor);
        EXPECT_EQ(dc.getPixel(c.first, 12), kBlackCColor);
        EXPECT_EQ(dc.getPixel(c.first + 5, 8), kBlackCColor);   // the gap between the glyphs
    }
    CDrawContext dc(60, 20);
    dc.setFont(&font);
    // The measured width is the advance, two glyphs of 6, and so includes the blank column after
    // the last one.
    EXPECT_EQ(dc.getStringWidth("AB"), 12);
    EXPECT_EQ(dc.getStringWidth("\xE2\x82\xAC"), 6);   // one '?'
}

TEST(Text, IsClippedToItsRectangleAndMissingAtlasDrawsNothing)
{
    BlockAtlas blocks;
    CFontDesc font("Sans", 11, 0, &blocks.atlas);
    CDrawContext dc(40, 20);
    dc.setFont(&font);
    // Eight glyphs would take 48 pixels. The third starts at column 12 and is cut after column 13,
    // the last one in the rectangle. No font colour is set, so the check also relies on white
    // being the default.
    dc.drawString("ABCDEFGH", CRect(0, 0, 14, 20), kLeftText);
    EXPECT_EQ(InkColumns(dc, 10, kWhiteCColor), std::make_pair(0, 13));

    CFontDesc none("Sans", 13, 0, nullptr);   // no atlas of that size is embedded
    CDrawContext empty(40, 20);
    empty.setFont(&none);
    empty.drawString("ABC", CRect(0, 0, 40, 20), kLeftText);
    EXPECT_EQ(InkColumns(empty, 10, kWhiteCColor), std::make_pair(-1, -1));
}

} // namespace
