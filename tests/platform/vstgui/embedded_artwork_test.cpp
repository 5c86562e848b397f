// The toolkit on the embedded artwork: bitmaps decoded from their resource
// ids and text drawn from the glyph atlases. A build without artwork (a
// cross-build) skips these.
#include "platform/vstgui/Controls.h"
#include "resources/Resources.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

using namespace toolkit_test;

namespace {

TEST(EmbeddedArtwork, LedStripShowsDarkAndLitRedAndGreen)
{
    CBitmap* strip = new CBitmap(CResourceDescription(200));
    if (!strip->isLoaded()) {
        strip->forget();
        GTEST_SKIP() << "no embedded artwork";
    }
    EXPECT_EQ(strip->getWidth(), 15);
    EXPECT_EQ(strip->getHeight(), 150);
    Panel p;
    auto* led = new CMovieBitmap(CRect(85, 259, 100, 274), nullptr, 15, 10, 15, strip);
    strip->forget();
    p.frame->addView(led);
    auto centre = [&](float v) {
        led->setValue(v);
        p.frame->idle();
        return p.pixel(92, 266);
    };
    CColor darkRed = centre(0), litRed = centre(1.f / 9);
    CColor darkGreen = centre(4.f / 9), litGreen = centre(5.f / 9);
    EXPECT_GT(litRed.red, darkRed.red);
    EXPECT_GT(litRed.red, litRed.green);
    EXPECT_GT(litGreen.green, darkGreen.green);
    EXPECT_GT(litGreen.green, litGreen.red);
}

TEST(EmbeddedArtwork, TextOfEachSizeStaysInItsRectangle)
{
    for (CFontRef font : {kNormalFontVerySmall, kNormalFontSmall, kNormalFont, kNormalFontVeryBig}) {
        if (!font->getAtlas())
            GTEST_SKIP() << "no glyph atlas of " << font->getSize();
        CDrawContext dc(185, 40);
        dc.setFont(font);
        dc.setFontColor(kWhiteCColor);
        const CRect r(16, 5, 168, 35);
        dc.drawString("Effect On", r, kCenterText);
        int inkLeft = 185, inkRight = -1, inkTop = 40, inkBottom = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 185; ++x)
                if (dc.getPixel(x, y).red > 128) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        ASSERT_GE(inkRight, 0) << font->getSize();
        EXPECT_GE(inkLeft, 16);
        EXPECT_LT(inkRight, 168);
        // Centred: the margins left and right differ by a few pixels at most.
        EXPECT_NEAR(inkLeft - 16, 167 - inkRight, 4) << font->getSize();
        // Taller type for the larger sizes, and about as tall as the size.
        EXPECT_NEAR(inkBottom - inkTop + 1, font->getSize() * 0.75, font->getSize() * 0.3)
            << font->getSize();
        EXPECT_GT(dc.getStringWidth("Effect On"), font->getSize() * 2);
    }
}

} // namespace
