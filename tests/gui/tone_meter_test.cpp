// The tuner's flat-side bar: lit from the right, held level falling by the
// decrease step, checked through the lit rectangle and the drawn pixels.
#include "gui/ToneMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const CColor kLit(250, 40, 40, 255);
const CColor kDark(30, 30, 90, 255);

CBitmap* Solid(int width, int height, CColor c)
{
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.red; px[i + 1] = c.green; px[i + 2] = c.blue; px[i + 3] = c.alpha;
    }
    return new CBitmap(width, height, px.data());
}

// The auto tuner's bar: 12 LEDs in 72 x 26 pixels at (10, 5).
class ToneMeterTest : public ::testing::Test {
protected:
    ToneMeterTest() : on(Solid(72, 26, kLit)), off(Solid(72, 26, kDark)) {}
    ~ToneMeterTest() override
    {
        on->forget();
        off->forget();
    }

    // Lit pixels of row 10 after one redraw, counted from the right edge,
    // with every lit pixel to the right of every dark one.
    int litFromRight(CToneMeter& meter)
    {
        CDrawContext image(100, 40);
        meter.draw(&image);
        int lit = 0;
        bool darkSeen = false;
        for (int x = 81; x >= 10; --x) {
            CColor c = image.getPixel(x, 10);
            if (c == kLit) {
                EXPECT_FALSE(darkSeen) << "lit pixel left of a dark one at " << x;
                ++lit;
            } else {
                EXPECT_EQ(c, kDark) << x;
                darkSeen = true;
            }
        }
        return lit;
    }

    CBitmap* on;
    CBitmap* off;
    const CRect size{10, 5, 82, 31};
};

TEST_F(ToneMeterTest, LitWidthFollowsTheRoundedLedCount)
{
    struct Case {
        float value;
        int lit;
    };
    const float below = std::nextafter(1.f / 24, 0.f);
    const Case cases[] = {{0.f, 0}, {below, 0}, {1.f / 24, 6}, {0.5f, 36}, {1.f, 72},
                          {3.f, 72}, {-1.f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        CToneMeter meter(size, on, off, 12);
        meter.setDecreaseStepValue(1.f);
        meter.setValue(c.value);
        EXPECT_EQ(litFromRight(meter), c.lit) << c.value;
        EXPECT_EQ(meter.getOnRect().right, 82);
        EXPECT_EQ(meter.getOnRect().left, 82 - c.lit);
    }
}

TEST_F(ToneMeterTest, HeldLevelFallsOneStepPerRedraw)
{
    CToneMeter meter(size, on, off, 12);
    // A new meter starts from the full level and shows 0.9 first.
    meter.setValue(0.f);
    EXPECT_EQ(litFromRight(meter), 66);   // 11 of 12
    EXPECT_FLOAT_EQ(meter.getOldValue(), 0.9f);
    EXPECT_TRUE(meter.isDirty());   // still falling towards the value
    meter.setDirty(false);          // must not reset the held level
    EXPECT_FLOAT_EQ(meter.getOldValue(), 0.9f);

    float expected = 0.9f;
    for (int redraw = 2; redraw <= 10; ++redraw) {
        expected = float(double(expected) - 0.1);
        int lit = litFromRight(meter);
        int k = int(12.0 * double(meter.getOldValue()) + 0.5);
        EXPECT_EQ(lit, k * 6) << redraw;
        EXPECT_NEAR(meter.getOldValue(), expected, 1e-6) << redraw;
    }
    EXPECT_NEAR(meter.getOldValue(), 0.f, 1e-6);
    EXPECT_EQ(litFromRight(meter), 0);
    // A rise shows at once.
    meter.setValue(0.75f);
    EXPECT_EQ(litFromRight(meter), 54);
}

TEST_F(ToneMeterTest, FewerThanOneLedCountsAsOne)
{
    for (int32_t leds : {0, -5}) {
        CToneMeter meter(size, on, off, leds);
        EXPECT_EQ(meter.getNbLed(), 1);
        meter.setDecreaseStepValue(1.f);
        meter.setValue(0.6f);
        EXPECT_EQ(litFromRight(meter), 72);
        meter.setValue(0.4f);
        EXPECT_EQ(litFromRight(meter), 0);
    }
}

TEST_F(ToneMeterTest, AbsurdHeldLevelOrStepGivesWayToTheValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float held, step;
        int lit;
    };
    // A held level above the range still lights no more than every LED.
    const Case cases[] = {{nan, 0.1f, 36}, {0.9f, nan, 36}, {1e30f, 0.1f, 72}, {inf, 0.1f, 72},
                          {0.9f, -inf, 72}, {0.9f, inf, 36}};
    for (const Case& c : cases) {
        CToneMeter meter(size, on, off, 12);
        meter.setValue(0.5f);
        meter.setOldValue(c.held);
        meter.setDecreaseStepValue(c.step);
        EXPECT_EQ(litFromRight(meter), c.lit) << c.held << " " << c.step;
    }
    CToneMeter meter(size, on, off, 12);
    meter.setOldValue(1e30f);
    litFromRight(meter);
    EXPECT_EQ(litFromRight(meter), 66);   // falling from the top of the range
}

TEST_F(ToneMeterTest, MissingBitmapsDrawOnlyWhatThereIs)
{
    CDrawContext image(100, 40);
    CToneMeter none(size, nullptr, off, 12);
    none.draw(&image);
    EXPECT_EQ(image.getPixel(40, 10), CColor(0, 0, 0, 255));   // untouched

    CToneMeter litOnly(size, on, nullptr, 12);
    litOnly.setDecreaseStepValue(1.f);
    litOnly.setValue(0.5f);
    litOnly.draw(&image);
    EXPECT_EQ(image.getPixel(80, 10), kLit);
    EXPECT_EQ(image.getPixel(20, 10), CColor(0, 0, 0, 255));
}

TEST_F(ToneMeterTest, TypeAndCopiesHoldTheirOwnBitmapReferences)
{
    auto* meter = new CToneMeter(size, on, off, 12);
    EXPECT_TRUE(meter->isTypeOf("CToneMeter"));
    EXPECT_TRUE(meter->isTypeOf("CControl"));
    EXPECT_FALSE(meter->isTypeOf("ctonemeter"));
    EXPECT_FALSE(meter->isTypeOf("CVuMeter"));
    EXPECT_EQ(on->getNbReference(), 2);

    meter->setDecreaseStepValue(1.f);
    meter->setValue(0.5f);
    auto* copy = static_cast<CToneMeter*>(meter->newCopy());
    EXPECT_EQ(on->getNbReference(), 3);
    EXPECT_EQ(off->getNbReference(), 3);
    meter->forget();
    EXPECT_EQ(on->getNbReference(), 2);
    EXPECT_EQ(litFromRight(*copy), 36);
    copy->forget();
    EXPECT_EQ(on->getNbReference(), 1);
}

} // namespace
