/*
 * Checks the row tables behind the bass preamp stages, the phase splitter and the power tubes, and
 * the power amp's output curve. Curves() joins four of the tables with their index rules and known
 * points, and two tests walk that list: an input goes through the index rule to a row, and the
 * row's coefficients give the value. Splitter rows hold two paths each, so they are handled apart
 * from the list. Row edges are found by probing the index rule instead of being written down, so
 * the tests follow the rule.
 */
#include "dsp/amp/BassPreampDSP.h"
#include "dsp/amp/CurveTables.h"
#include "dsp/amp/PowerAmpGuitarDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

struct Point {
    double v, y;
};

// A curve as the program evaluates it: float coefficients, double arithmetic,
// result rounded to float.
struct Curve {
    const char* name;
    const CurveRow* rows;
    int count;
    std::function<int(double)> index;
    double tol;   // the listed values are rounded
    std::vector<Point> listed;
    double Eval(int row, double v) const { return float(EvalCurveRow(rows[row], v)); }
};

const std::vector<double> kBassV = {-16, -6, -4, -2, -1, -0.5, 0, 0.5, 1, 2, 4, 6, 8, 12};
const std::vector<double> kTubeV = {-56, -40, -30, -20, -10, 0, 10, 20, 30, 40, 50, 60, 80, 100, 150, 199};

// y is read by the index of v, so it needs at least as many values as v; a shorter list would be
// read past its end.
std::vector<Point> Zip(const std::vector<double>& v, const std::vector<double>& y)
{
    std::vector<Point> p;
    for (size_t i = 0; i < v.size(); ++i)
        p.push_back({v[i], y[i]});
    return p;
}

std::vector<Curve> Curves()
{
    // Rows are 2^shift / 32 wide: 0.5 for stage 1 and 1 for stage 2. For v = -6 and shift 4, -6 *
    // 32 = -192, the shift gives -12, and adding 32 gives row 20.
    auto bassIndex = [](int shift) { return [shift](double v) { return CurveRowIndex(v, 32, 0, shift, 32, 64); }; };
    // Here 56 is added before the shift, so 64 rows of width 4 run from -56 to 200. For v = -30,
    // (-30 + 56) >> 2 is row 6.
    auto tubeIndex = [](double v) { return CurveRowIndex(v, 1, 56, 2, 0, 64); };
    // The tolerances are half a unit of the last listed digit plus a margin: 5e-4 becomes 6e-4 for
    // three decimals, 5e-5 becomes 6e-5 for four.
    return {
        {"bass stage 1", kBassStage1Rows, 64, bassIndex(4), 6e-4,
         Zip(kBassV, {146.402, 146.052, 123.446, 66.577, 33.960, 17.114, 0, -17.331, -34.836, -70.238,
                      -141.882, -208.325, -222.848, -225.479})},
        {"bass stage 2", kBassStage2Rows, 64, bassIndex(5), 6e-4,
         Zip(kBassV, {82.549, 82.388, 70.202, 37.815, 19.262, 9.703, 0, -9.824, -19.722, -39.685, -80.454,
                      -121.650, -163.148, -241.864})},
        {"EL34", kTubeEL34Rows, 64, tubeIndex, 6e-5,
         Zip(kTubeV, {0.0000, 0.0000, 0.0002, 0.0013, 0.0087, 0.0488, 0.1627, 0.3511, 0.5691, 0.7228, 0.7801,
                      0.8023, 0.8228, 0.8314, 0.8400, 0.8434})},
        {"6L6", kTube6L6Rows, 64, tubeIndex, 6e-5,
         Zip(kTubeV, {0.0000, 0.0006, 0.0028, 0.0128, 0.0498, 0.1336, 0.2665, 0.4378, 0.6249, 0.7790, 0.8435,
                      0.8648, 0.8814, 0.8874, 0.8932, 0.8954})},
    };
}

// Every input where the row index steps from one row to the next, found by
// bisection on the lookup itself.
template <class Index>
std::vector<std::pair<int, double>> Boundaries(Index index, double lo, double hi, int count)
{
    std::vector<std::pair<int, double>> out;
    const double step = (hi - lo) / (count * 64.0);
    for (double v = lo; v < hi; v += step) {
        int a = index(v), b = index(v + step);
        // Entering row 0 from below and leaving the last row are not counted, which leaves count -
        // 1 inner edges. The step must stay narrower than a row, since a jump over a whole row
        // fails b == a + 1.
        if (a >= 0 && b < count && b == a + 1) {
            double x0 = v, x1 = v + step;
            // x0 stays in row a and x1 in row b, so after the halvings x1 is the lowest input
            // found in the upper row.
            for (int k = 0; k < 60; ++k) {
                double m = (x0 + x1) / 2;
                (index(m) == a ? x0 : x1) = m;
            }
            out.push_back({b, x1});
        }
    }
    return out;
}

TEST(CurveTables, ListedValues)
{
    for (const Curve& c : Curves()) {
        for (const Point& p : c.listed) {
            int row = c.index(p.v);
            ASSERT_GE(row, 0) << c.name << " " << p.v;
            ASSERT_LT(row, c.count) << c.name << " " << p.v;
            EXPECT_NEAR(c.Eval(row, p.v), p.y, c.tol) << c.name << " at " << p.v;
        }
    }
    // At +16 the stages are past their tables and take the high clamps.
    EXPECT_EQ(CBassPreampChannel::Stage1(16), double(-226.10023f));
    EXPECT_NEAR(CBassPreampChannel::Stage2(16), -278.738, 6e-4);
}

TEST(CurveTables, ContinuousAtEveryRowBoundary)
{
    for (const Curve& c : Curves()) {
        // The scan has to reach past both ends of a table or the edge count falls short. The
        // listed points give -17 to 32 for stage 1, but stage 2 spans -32 to 32 and its list stops
        // at 12, so its range is set by hand.
        double lo = c.listed.front().v - 1, hi = c.listed.back().v + 20;
        if (c.rows == kBassStage2Rows)
            lo = -33, hi = 33;
        auto bounds = Boundaries(c.index, lo, hi, c.count);
        EXPECT_EQ(int(bounds.size()), c.count - 1) << c.name;
        // Bass values run into the hundreds while tube values stay below 1, hence the coarser bass
        // tolerance.
        const double tol = c.rows == kBassStage1Rows || c.rows == kBassStage2Rows ? 1e-3 : 1e-4;
        for (auto [row, v] : bounds)
            EXPECT_NEAR(c.Eval(row - 1, v), c.Eval(row, v), tol) << c.name << " rows " << row - 1 << "/" << row;
    }
    auto splitterIndex = [](double v) { return CurveRowIndex(v, 32, 0, 5, 16, 32); };
    auto bounds = Boundaries(splitterIndex, -17, 17, 32);
    ASSERT_EQ(bounds.size(), 31u);
    for (auto [row, v] : bounds) {
        const auto& lower = kPhaseSplitterRows[row - 1];
        const auto& upper = kPhaseSplitterRows[row];
        EXPECT_NEAR(float(EvalCurveRow(lower.pathA, v)), float(EvalCurveRow(upper.pathA, v)), 1e-4) << row;
        EXPECT_NEAR(float(EvalCurveRow(lower.pathB, v)), float(EvalCurveRow(upper.pathB, v)), 1e-4) << row;
    }
}

TEST(CurveTables, FixedRowsAndSymmetries)
{
    const CurveRow r20 = kBassStage1Rows[20];
    EXPECT_EQ(r20.a, -2.4958279f);
    EXPECT_EQ(r20.d, -449.13031f);
    EXPECT_EQ(kTube6L6Rows[22].c, -0.028576864f);
    EXPECT_EQ(kPhaseSplitterRows[8].pathA.b, -7.3996224f);
    for (const CurveRow* t : {kBassStage1Rows, kBassStage2Rows, kTubeEL34Rows, kTube6L6Rows}) {
        EXPECT_EQ(t[0].a, t[1].a);
        EXPECT_EQ(t[0].d, t[1].d);
        EXPECT_EQ(t[62].b, t[63].b);
        EXPECT_EQ(t[62].d, t[63].d);
    }
    // With d = 0 in both rows around zero, zero input gives exactly zero.
    for (const CurveRow* t : {kBassStage1Rows, kBassStage2Rows}) {
        EXPECT_EQ(t[31].b, t[32].b);
        EXPECT_EQ(t[31].c, t[32].c);
        EXPECT_EQ(t[31].d, 0.0f);
        EXPECT_EQ(t[32].d, 0.0f);
    }
    // Path B is path A mirrored: row 31 - r holds (-a, b, -c, d) of row r.
    for (int r = 0; r < 32; ++r) {
        // Row 8 covers about -8 to -7 and row 23 about 7 to 8. Negating the odd coefficients a and
        // c therefore makes path B at v equal path A at -v.
        const CurveRow& a = kPhaseSplitterRows[r].pathA;
        const CurveRow& b = kPhaseSplitterRows[31 - r].pathB;
        EXPECT_EQ(b.a, -a.a);
        EXPECT_EQ(b.b, a.b);
        EXPECT_EQ(b.c, -a.c);
        EXPECT_EQ(b.d, a.d);
    }
    const double splitterV[] = {-16, -12, -8, -6, -4, -2, -1, -0.5, 0, 0.5, 1, 2, 4, 6, 8, 12};
    const double splitterY[] = {141.772, 141.771, 141.607, 137.377, 110.612, 60.775, 31.290, 15.878,
                                0.130, -15.888, -32.128, -65.142, -132.282, -180.320, -187.722, -190.894};
    for (size_t i = 0; i < std::size(splitterV); ++i) {
        int r = CurveRowIndex(splitterV[i], 32, 0, 5, 16, 32);
        EXPECT_NEAR(EvalCurveRow(kPhaseSplitterRows[r].pathA, splitterV[i]), splitterY[i], 6e-4) << splitterV[i];
    }
}

TEST(CurveTables, OutputCurve)
{
    const Point listed[] = {{0.1, 0.2953}, {0.25, 0.6709}, {0.5, 0.9931}, {0.75, 1.1799}, {0.9, 1.2598}};
    for (const Point& p : listed) {
        EXPECT_NEAR(CPowerAmpChannel::OutputCurve(p.v), p.y, 6e-5) << p.v;
        EXPECT_NEAR(CPowerAmpChannel::OutputCurve(-p.v), -p.y, 6e-5) << p.v;
    }
    // Just inside the limit the curve must already be close to 1.3, so the clamp adds no visible
    // step.
    EXPECT_NEAR(CPowerAmpChannel::OutputCurve(0.999), 1.3, 1e-3);
    EXPECT_EQ(CPowerAmpChannel::OutputCurve(1.0), double(1.3f));
    EXPECT_EQ(CPowerAmpChannel::OutputCurve(-1.5), double(-1.3f));
}

TEST(CurveTables, RowIndexIsGuarded)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v;
        int row;
    };
    // Converting NaN, an infinity or 1e30 to int is undefined in C++, so they must be caught
    // first; NaN counts as below the table. Truncation goes toward zero: -0.02 * 32 = -0.64
    // becomes 0 and row 32, while -1.28 becomes -1 and row 31.
    const Case cases[] = {{-0.02, 32}, {-0.04, 31}, {16.0, 64}, {-16.5, -1}, {1e30, 64}, {-1e30, -1},
                          {inf, 64},   {-inf, -1},  {nan, -1},  {15.99, 63}, {-16.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CurveRowIndex(c.v, 32, 0, 4, 32, 64), c.row) << c.v;
    EXPECT_EQ(CurveRowIndex(-0.5, 1, 56, 2, 0, 64), 14);   // trunc(-0.5) = 0
    EXPECT_EQ(CurveRowIndex(-1.0, 1, 56, 2, 0, 64), 13);
    EXPECT_EQ(CurveRowIndex(200.0, 1, 56, 2, 0, 64), 64);
    EXPECT_EQ(CurveRowIndex(-57.0, 1, 56, 2, 0, 64), -1);
}

} // namespace
