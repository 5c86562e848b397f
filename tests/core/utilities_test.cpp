/*
 * Checks the conversions between four-character codes and text, and the in-place rounding of float
 * vectors. Both groups include degenerate input: zero bytes, short and long strings, non-finite
 * values, unusable decimal counts and a null vector.
 */
#include "core/Utilities.h"

#include "core/FourCC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FourCharCode, ToString)
{
    const struct { uint32_t code; const char* text; } cases[] = {
        {FourCC("qnu1"), "qnu1"},
        {FourCC("zuk1"), "zuk1"},
        {0x716E0031u, "qn"},   // q, n, zero, 1: ends at the zero byte
        {0x00716E31u, ""},     // zero top byte
        {0u, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FourCharCodeToString(c.code), c.text) << std::hex << c.code;
}

// The first character lands in the lowest byte: "ab" gives 0x61 and 0x62 at the bottom, and 'x'
// (0x78) fills the two bytes above. Characters past the fourth are ignored.
TEST(FourCharCode, FromStringPadsWithXFromTheLowByteUp)
{
    const struct { const char* text; uint32_t code; } cases[] = {
        {"abcd", 0x64636261u},
        {"ab", 0x78786261u},
        {"", 0x78787878u},
        {"abcdef", 0x64636261u},
        {"1qnq", FourCC("qnq1")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringToFourCharCode(c.text), c.code) << c.text;
    // The two directions order the bytes differently.
    EXPECT_EQ(FourCharCodeToString(StringToFourCharCode("ab")), "xxba");
    // Four full characters come back reversed, since reading starts at the top byte.
    EXPECT_EQ(FourCharCodeToString(StringToFourCharCode("qnu1")), "1unq");
}

TEST(RoundValues, RoundsHalfUpToTheDecimals)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> values{0.123456f, -3.0f, -0.123456f, 0.00006f, -0.00004f, 2.5f, 1e9f, -inf, inf, nan};
    RoundValues(&values, 4);
    EXPECT_EQ(values[0], 0.1235f);
    EXPECT_EQ(values[1], -3.0f);
    EXPECT_EQ(values[2], -0.1235f);
    EXPECT_EQ(values[3], 0.0001f);
    EXPECT_EQ(values[4], 0.0f);
    EXPECT_EQ(values[5], 2.5f);
    EXPECT_EQ(values[6], 1e9f);  // scaled beyond 32 bits: kept
    EXPECT_EQ(values[7], -inf);
    EXPECT_EQ(values[8], inf);
    EXPECT_TRUE(std::isnan(values[9]));

    // The last value is the largest float below 2^31, so it must survive at scale 1.
    std::vector<float> whole{2.5f, -2.5f, 0.49f, 2147483520.0f};
    RoundValues(&whole, 0);
    EXPECT_EQ(whole, (std::vector<float>{3.0f, -2.0f, 0.0f, 2147483520.0f}));

    // Decimal counts of -1 and 60 must leave the data untouched.
    std::vector<float> unchanged{0.123456f};
    RoundValues(&unchanged, -1);
    RoundValues(&unchanged, 60);
    EXPECT_EQ(unchanged[0], 0.123456f);
    RoundValues(nullptr, 4);
}

} // namespace
