/*
 * Pins down note-value lookup, index conversion, rounded integer scaling, and how the allpass and
 * comb stages hold and clear their state. The helpers are plain functions checked against fixed
 * results, including junk input, zero divisors and overflow. The stages work on delay memory that
 * the caller supplies, so the tests hand them vectors and then look at both the stage's fields and
 * the vectors' contents. Floats are compared for exact equality.
 */
#include "dsp/modulation_time/FilterStages.h"
#include "dsp/modulation_time/Modulation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

TEST(NoteValues, NoteFactorsByIndex)
{
    // Index: beats per cycle multiplier of the note value.
    const double expected[] = {1, 0.25, 0.5, 1, 1.5, 2, 3, 4, 6, 1};
    // Index 9 lies one past the nine labels counted below and falls back to a factor of 1, as -3
    // does.
    for (int i = 0; i <= 9; ++i)
        EXPECT_EQ(brv::NoteFactor(i), expected[i]) << i;
    EXPECT_EQ(brv::NoteFactor(-3), 1.0);
    EXPECT_EQ(brv::SyncCoeffLabels().size(), 9u);
}

TEST(NoteValues, IndicesOfJunkValuesAreZero)
{
    EXPECT_EQ(brv::NoteIndex(2.0), 2);
    // NoteIndex rounds, so 2.6 becomes 3, while TruncToIndex drops the fraction, so 3.9 becomes 3.
    EXPECT_EQ(brv::NoteIndex(2.6), 3);
    // NaN, infinities and 1e300 have no int value, and casting them directly is undefined in C++.
    EXPECT_EQ(brv::NoteIndex(NAN), 0);
    EXPECT_EQ(brv::NoteIndex(1e300), 0);
    EXPECT_EQ(brv::TruncToIndex(3.9), 3);
    EXPECT_EQ(brv::TruncToIndex(-INFINITY), 0);
}

// Expected values by hand: the exact quotient rounded to the nearest
// integer, halves away from zero.
TEST(MulDiv, RoundsA64BitProduct)
{
    struct Case { int32_t a, b, c, expected; };
    const Case cases[] = {
        {15, 44100, 10000, 66},        // 66.15
        {17, 44100, 10000, 75},        // 74.97
        {5, 1, 2, 3},                  // 2.5
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {5, 1, -2, -3},
        {-5, -1, -2, -3},
        {-5, -1, 2, 3},
        {7, 1, 3, 2},
        {8, 1, 3, 3},
        {0, 12345, 7, 0},
        {100000, 100000, 1000, 10000000},       // product beyond 32 bits
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brv::MulDiv(c.a, c.b, c.c), c.expected) << c.a << " x " << c.b << " / " << c.c;
}

TEST(MulDiv, ZeroDivisorAndOverflowGiveMinusOne)
{
    EXPECT_EQ(brv::MulDiv(1, 1, 0), -1);
    EXPECT_EQ(brv::MulDiv(INT_MAX, 2, 1), -1);
    // The quotient is one more than INT_MAX; negating INT_MIN in the next two lines gives the same
    // value.
    EXPECT_EQ(brv::MulDiv(65536, 65536, 2), -1);    // 2^31
    EXPECT_EQ(brv::MulDiv(INT_MIN, -1, 1), -1);
    EXPECT_EQ(brv::MulDiv(INT_MIN, 1, -1), -1);
}

TEST(FilterStages, NewStagesAreCleared)
{
    CAllpassStage a;
    EXPECT_EQ(a.coefficient, 0.0f);
    EXPECT_EQ(a.state, 0.0f);
    EXPECT_EQ(a.line, nullptr);
    EXPECT_EQ(a.lineSize, 0);
    EXPECT_EQ(a.index, 0);
    CCombStage c;
    EXPECT_EQ(c.store, 0.0f);
    EXPECT_EQ(c.feedback, 0.0f);
    EXPECT_EQ(c.damp1 + c.damp2, 1.0f);
    EXPECT_EQ(c.line, nullptr);
    EXPECT_EQ(c.lineSize, 0);
}

TEST(FilterStages, ClearWithoutALineTouchesNoMemory)
{
    CAllpassStage a;
    a.SetCoefficient(-0.3f);
    a.state = 0.25f;
    // The line is still null with size 0. Clear resets the running state but keeps the
    // coefficient, which is a setting.
    for (int i = 0; i < 3; ++i)
        a.Clear();
    EXPECT_EQ(a.state, 0.0f);
    EXPECT_EQ(a.GetCoefficient(), -0.3f);
}

TEST(FilterStages, SetLineStartsANewLineAtZero)
{
    std::vector<float> first(8, 0.5f), second(5, 0.75f);
    CAllpassStage a;
    a.SetLine(first.data(), 8);
    EXPECT_EQ(first, std::vector<float>(8, 0.0f));
    // Index 6 would lie past the end of the five-sample line set next, so SetLine has to reset it.
    a.index = 6;
    a.state = 0.1f;
    // Filled again so that a write to the old line during the second SetLine would show.
    first.assign(8, 0.5f);
    a.SetLine(second.data(), 5);
    EXPECT_EQ(a.line, second.data());
    EXPECT_EQ(a.lineSize, 5);
    EXPECT_EQ(a.index, 0);
    EXPECT_EQ(a.state, 0.0f);
    EXPECT_EQ(second, std::vector<float>(5, 0.0f));
    EXPECT_EQ(first, std::vector<float>(8, 0.5f));   // the old line is left alone

    CCombStage c;
    c.SetLine(first.data(), 8);
    c.index = 3;
    c.store = 0.2f;
    first.assign(8, 0.5f);
    c.Clear();
    EXPECT_EQ(c.store, 0.0f);
    EXPECT_EQ(first, std::vector<float>(8, 0.0f));
    c.SetLine(second.data(), 5);
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(c.lineSize, 5);
}

TEST(FilterStages, DampingWeightsAddUpToOne)
{
    CCombStage c;
    c.SetDamping(0.2f);
    EXPECT_EQ(c.damp1, 0.2f);
    // 1 - 0.2f rounds to exactly 0.8f in float, so the strict comparison holds.
    EXPECT_EQ(c.damp2, 0.8f);
    c.SetFeedback(0.84f);
    EXPECT_EQ(c.feedback, 0.84f);
}

} // namespace
