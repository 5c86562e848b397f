#include "dsp/drive_eq_dynamics/ExpanderCurve.h"
#include "core/Numerics.h"
#include "tests/kit/pedal_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

uint32_t Bits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

void ExpectLog10(float x)
{
    ASSERT_EQ(Bits(brv::Log10ToFloat(x)), Bits(float(std::log10(double(x))))) << "log10 of " << x;
}

void ExpectExp10(float p)
{
    ASSERT_EQ(Bits(brv::Exp10ToNormalFloat(p)), Bits(brv::FlushSubnormal(float(std::pow(10.0, double(p))))))
        << "10 to the " << p;
}

// Both floating-point modes, as hosts run either.
void BothModes(const std::function<void()>& body)
{
    body();
    kit::WithFlushToZero(body);
}

TEST(ExpanderCurve, Log10MatchesTheLibrary)
{
    BothModes([] {
        const float inf = std::numeric_limits<float>::infinity();
        // Zeros, subnormals, the ends of the normal range, around 1 (a result
        // near 0) and the edges of the table's steps.
        const float edges[] = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), 1e-40f,
                               std::numeric_limits<float>::min(), std::nextafter(1.0f, 0.0f), 1.0f,
                               std::nextafter(1.0f, 2.0f), 1.0f + 1.0f / 256, 1.0f + 1.0f / 512,
                               std::nextafter(2.0f, 0.0f), 2.0f, 0.5f, 0.1f, std::numeric_limits<float>::max(),
                               inf, -inf, -0.5f, std::nanf("")};
        for (float x : edges)
            ExpectLog10(x);
        // Every float of one octave, which covers every table step whole, and
        // a spread over the whole range.
        for (float x = 0.25f; x < 0.5f; x = std::nextafter(x, 1.0f))
            ExpectLog10(x);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> exponent(-38.0f, 38.0f);
        for (int n = 0; n < 1000000; ++n)
            ExpectLog10(std::pow(10.0f, exponent(random)));
    });
}

TEST(ExpanderCurve, Exp10MatchesTheLibraryAndFlushesBelowTheFloatRange)
{
    BothModes([] {
        const float inf = std::numeric_limits<float>::infinity();
        // The ends of the fast range and the stretch just below it, where the
        // library's result turns subnormal; powers far beyond either end.
        const float edges[] = {-0.0f,  0.0f,   -1e-30f, -38.5f, -38.0f, std::nextafter(-38.0f, 0.0f),
                               -37.95f, -37.9f, std::nextafter(-37.9f, -38.0f), 38.5f, std::nextafter(38.5f, 39.0f),
                               38.53f, 39.0f, -45.0f, -46.0f, -1e4f, -inf, inf, std::nanf("")};
        for (float p : edges)
            ExpectExp10(p);
        std::mt19937 random(9);
        std::uniform_real_distribution<float> power(-47.0f, 39.0f);
        for (int n = 0; n < 2000000; ++n)
            ExpectExp10(power(random));
    });
}

// The block forms pair values in lanes: a lane the pair's series cannot take
// (outside the range, not a normal number) beside one it can, and an odd count.
TEST(ExpanderCurve, BlocksMatchValueByValue)
{
    BothModes([] {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> exponent(-40.0f, 2.0f), power(-40.0f, 40.0f);
        const float special[] = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -1.0f,
                                 std::numeric_limits<float>::infinity(), std::nanf(""), -38.0f, -37.95f, 38.6f};
        for (int n : {1, 2, 7, 64}) {
            const size_t count = static_cast<size_t>(n);
            std::vector<float> x(count), p(count), y(count), z(count);
            for (int round = 0; round < 2000; ++round) {
                for (int i = 0; i < n; ++i) {
                    const bool odd = random() % 5 == 0;
                    x[size_t(i)] = odd ? special[random() % 9] : std::pow(10.0f, exponent(random));
                    p[size_t(i)] = odd ? special[random() % 9] : power(random);
                }
                brv::Log10OfNormals(x.data(), y.data(), n);
                brv::Exp10ToNormalFloats(p.data(), z.data(), n);
                for (size_t i = 0; i < count; ++i) {
                    const bool normal = std::isnormal(x[i]) && x[i] > 0;
                    ASSERT_EQ(Bits(y[i]), normal ? Bits(float(std::log10(double(x[i])))) : 0u) << "log10 of " << x[i];
                    ExpectExp10(p[i]);
                    ASSERT_EQ(Bits(z[i]), Bits(brv::Exp10ToNormalFloat(p[i]))) << "10 to the " << p[i];
                }
            }
        }
    });
}

} // namespace
