// The saturating curves of the clean, crunch and high-gain preamps against
// their written polynomials, limits and clamp values.
#include "dsp/amp/CleanPreampGuitarDSP.h"
#include "dsp/amp/CrunchPreampGuitarDSP.h"
#include "dsp/amp/HiGainPreampGuitarDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace {

struct CurveCase {
    const char* name;
    const SaturatingCurve& curve;
    // The polynomial in the nested form it is written in.
    std::function<double(double)> written;
    double low, lowValue, high, highValue;
};

const float kInf = std::numeric_limits<float>::infinity();

// Float neighbours of a double limit: the largest float below it and the
// smallest float at or above it.
float FloatBelow(double limit)
{
    float f = float(limit);
    while (double(f) >= limit)
        f = std::nextafter(f, -kInf);
    return f;
}

float FloatAbove(double limit)
{
    float f = float(limit);
    while (double(f) <= limit)
        f = std::nextafter(f, kInf);
    return f;
}

bool WithinUlp(float got, double want)
{
    const float w = float(want);
    return got == w || got == std::nextafter(w, kInf) || got == std::nextafter(w, -kInf);
}

uint32_t Bits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

const CurveCase kCases[] = {
    {"clean f1", CCleanPreampStage::kFirstCurve,
     [](double y) { return ((y * 0.01403408101 - (y * 0.003701060478) * y) + 0.2819329931) * y; },
     -3.931192, -0.66659313, 3.5, 1.0},
    {"clean f2", CCleanPreampStage::kSecondCurve,
     [](double v) { return ((v * 0.02230833481 - (v * 0.00268454653) * v) + 0.1555719892) * v; },
     -2.425192775, -0.2077921, 5.0, 1.0},
    {"crunch T1", CCrunchPreampStage::kFirstCurve,
     [](double x) { return ((x * 0.0234331 - (x * 0.0034624) * x) + 0.2274823) * x; },
     -2.939192752, -0.37826452, 3.75, 0.99999911},
    {"crunch T2", CCrunchPreampStage::kSecondCurve,
     [](double x) { return ((x * 0.0372926 - (x * 0.0037454) * x) + 0.179489) * x; },
     -1.876194887, -0.18074624, 3.75, 0.99999958},
    {"crunch T3", CCrunchPreampStage::kThirdCurve,
     [](double x) {
         return ((((x * 0.0007424) * x) * x + (x * 0.0003329) * x) + x * 0.0041427 + 0.1964888) * x;
     },
     -3.92348276, -0.5513311, 3.85, 0.99999458},
    {"higain C1", CHiGainPreampStage::kFirstCurve,
     [](double x) {
         return ((x * double(0.0171963f) - (x * double(0.003449f)) * x) + double(0.2506818f)) * x;
     },
     double(-3.5331914f), double(-0.5189148f), double(3.75f), double(0.9999989f)},
    {"higain C2", CHiGainPreampStage::kSecondCurve,
     [](double x) {
         return ((x * double(0.0014458f) * x) * x) * x + ((x * double(0.0001475f)) * x) * x +
                (x * double(0.0031404f)) * x + x * double(0.1629542f);
     },
     double(-2.9487593f), double(-0.34767684f), double(3.85f), double(0.9999912f)},
};

TEST(PreampCurves, PolynomialBetweenTheLimits)
{
    for (const CurveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i <= 64; ++i) {
            const float x = float(c.low + (c.high - c.low) * i / 64.0);
            if (double(x) < c.low || double(x) > c.high)
                continue;
            EXPECT_PRED2(WithinUlp, c.curve(x), c.written(x)) << x;
        }
        EXPECT_EQ(c.curve(0.0f), 0.0f);
    }
}

// Strict limits: the float just past each limit takes the constant, the one
// at or inside it the polynomial; far and infinite inputs clamp, NaN stays NaN.
TEST(PreampCurves, ClampsAtStrictLimits)
{
    for (const CurveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve(FloatBelow(c.low)), float(c.lowValue));
        EXPECT_EQ(c.curve(FloatAbove(c.high)), float(c.highValue));
        const float lowIn = std::nextafter(FloatBelow(c.low), kInf);
        const float highIn = std::nextafter(FloatAbove(c.high), -kInf);
        EXPECT_PRED2(WithinUlp, c.curve(lowIn), c.written(lowIn));
        EXPECT_PRED2(WithinUlp, c.curve(highIn), c.written(highIn));
        for (float far : {-1e30f, -kInf})
            EXPECT_EQ(c.curve(far), float(c.lowValue));
        for (float far : {1e30f, kInf})
            EXPECT_EQ(c.curve(far), float(c.highValue));
        EXPECT_TRUE(std::isnan(c.curve(std::numeric_limits<float>::quiet_NaN())));
    }
}

// The lower limits sit at the polynomials' minima (value met, slope zero);
// the upper ones meet the constant with a bend but without a step.
TEST(PreampCurves, LimitsJoinThePolynomial)
{
    for (const CurveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.written(c.low), c.lowValue, 2e-6);
        const double h = 1e-4;
        EXPECT_NEAR((c.written(c.low + h) - c.written(c.low - h)) / (2 * h), 0.0, 2e-4);
        EXPECT_NEAR(c.written(c.high), c.highValue, 2e-5);
    }
}

TEST(PreampCurves, NamedValues)
{
    // Small-signal gains of the clean curves.
    EXPECT_NEAR(CCleanPreampStage::kFirstCurve(1e-4f) / 1e-4f, 0.2819, 1e-4);
    EXPECT_NEAR(CCleanPreampStage::kSecondCurve(1e-4f) / 1e-4f, 0.1556, 1e-4);

    // The crunch's upper clamps lie just below 1.0.
    EXPECT_EQ(Bits(CCrunchPreampStage::kFirstCurve(4.0f)), 0x3F7FFFF1u);
    EXPECT_EQ(Bits(CCrunchPreampStage::kSecondCurve(4.0f)), 0x3F7FFFF9u);
    EXPECT_EQ(Bits(CCrunchPreampStage::kThirdCurve(4.0f)), 0x3F7FFFA5u);
    // Second curve at its lower clamp, times the third stage's -18.
    const float low = CCrunchPreampStage::kSecondCurve(-100.0f);
    EXPECT_EQ(low, -0.18074624f);
    EXPECT_NEAR(CCrunchPreampStage::kThirdCurve(float(-18.0 * low)), 0.77775419f, 1e-7);
    EXPECT_EQ(CCrunchPreampStage::kThirdCurve(float(-18.0 * CCrunchPreampStage::kSecondCurve(100.0f))),
              -0.5513311f);

    // High gain: 3.75 itself is inside C1, the next float above clamps.
    EXPECT_NEAR(CHiGainPreampStage::kFirstCurve(3.75f), 0.9999989, 1e-6);
    EXPECT_EQ(CHiGainPreampStage::kFirstCurve(std::nextafter(3.75f, kInf)), 0.9999989f);
    // The input curve has no limits.
    const auto c0 = [](double x) {
        return ((x * double(0.13882418f) - (x * double(0.0077849273f)) * x) + double(0.86896074f)) * x;
    };
    for (float x : {-100.0f, -4.0f, 1e-8f, 0.5f, 4.0f, 100.0f})
        EXPECT_PRED2(WithinUlp, CHiGainPreampStage::kInputCurve(x), c0(x)) << x;
}

} // namespace
