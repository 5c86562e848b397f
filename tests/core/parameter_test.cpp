/*
 * Fixes how parameters convert between normalized and real values, how they are shown as text and
 * what their setters store. The curve tests call the conversion functions directly, while the rest
 * build single parameters, mostly without an owner, and read back value, normalized value and
 * text. Converting to normalized limits finite results to the range 0 to 1, whereas the opposite
 * direction and the setters let values run past the range. Several cases feed NaN, infinity or
 * huge numbers, since hosts and rounding must not turn those into an invalid integer conversion.
 */
#include "core/Parameter.h"
#include "core/ParRelations.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row for either direction: x is the normalized input in the first test and the real value in
// the second.
struct CurveCase {
    double x;
    int type;
    double min, max;
    double expected;
};

TEST(ParameterCurves, NormalizedToReal)
{
    // The log curve multiplies the minimum by a power of the ratio: 20 * 1000^0.5 is about 632.46.
    // The quadratic one squares first, 0.5 * 0.5 * 100 = 25, and the linear one gives -60 + 0.25 *
    // 60 = -45.
    const CurveCase cases[] = {
        {1.0, kParamLog, 20, 20000, 20000},
        {0.5, kParamLog, 20, 20000, 632.45553203367588},
        {0.0, kParamLog, 20, 20000, 20},
        {0.5, kParamInteger, 0, 3, 2},     // 1.5 rounds away from zero
        {0.5, kParamInteger, -5, 0, -3},   // -2.5 rounds away from zero
        {0.5, kParamQuadratic, 0, 100, 25},
        {0.25, kParamLinear, -60, 0, -45},
        {1.5, kParamLinear, 0, 10, 15},    // not clamped
        {0.5, kParamList, 0, 8, 4},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(NormalizedToReal(c.x, c.type, c.min, c.max), c.expected, 1e-9)
            << "x=" << c.x << " type=" << c.type;
    // Checked for equality because the table's tolerance would hide a tiny overshoot at the top of
    // the log range.
    EXPECT_EQ(NormalizedToReal(1.0, kParamLog, 20, 20000), 20000.0);
}

TEST(ParameterCurves, RealToNormalized)
{
    // Results outside the range are clamped, so 15 of 10 gives 1. An empty range, 5 to 5, gives 0
    // and avoids a division by zero. Integer values are rounded before scaling: 1.4 becomes 1,
    // then 0.1.
    const CurveCase cases[] = {
        {15, kParamLinear, 0, 10, 1},
        {-3, kParamLinear, 0, 10, 0},
        {7, kParamLinear, 5, 5, 0},
        {1.4, kParamInteger, 0, 10, 0.1},
        {30000, kParamLog, 20, 20000, 1},
        {10, kParamLog, 20, 20000, 0},
        {632.45553203367588, kParamLog, 20, 20000, 0.5},
        {25, kParamQuadratic, 0, 100, 0.5},
        {-30, kParamMinusInf, -60, 0, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RealToNormalized(c.x, c.type, c.min, c.max), c.expected, 1e-12)
            << "real=" << c.x << " type=" << c.type;
    // The square root of a negative number is NaN, and it comes through unclamped instead of
    // turning into 0.
    EXPECT_TRUE(std::isnan(RealToNormalized(-1, kParamQuadratic, 0, 1)));
}

TEST(ParameterCurves, NonFiniteInputsStayInFloatingPoint)
{
    // Rounding has to be done on doubles: converting NaN or an out-of-range value to an integer
    // type is undefined.
    EXPECT_TRUE(std::isnan(NormalizedToReal(kNaN, kParamInteger, 0, 10)));
    // The width of this range, 2e308, is itself beyond the largest double, so the result overflows
    // to infinity.
    EXPECT_TRUE(std::isinf(NormalizedToReal(1e308, kParamInteger, -1e308, 1e308)));
    EXPECT_EQ(RealToNormalized(std::numeric_limits<double>::infinity(), kParamInteger, 0, 10), 1.0);
}

struct TextCase {
    const char* name;
    std::vector<std::string> labels;
    double min, max;
    int type;
    double value;
    const char* both;
    const char* unitOnly;
    const char* plain;
};

TEST(ParameterText, Table)
{
    // Expected texts have the form name, colon, value, blank, label. A list shows its label in
    // place of a number, which leaves two blanks; 0.5 rounds to index 1, and 7 has no label. With
    // two labels the sign picks one and zero gets none. Long numbers are cut at 15 characters.
    const TextCase cases[] = {
        {"Gain", {"dB"}, -12, 12, kParamLinear, 3.14159, "Gain: 3.1 dB", "3.1 dB", "3.1"},
        {"Steps", {"st"}, -5, 5, kParamInteger, -2.5, "Steps: -3 st", "-3 st", "-3"},
        {"Steps", {"st"}, -5, 5, kParamInteger, 0, "Steps: 0 st", "0 st", "0"},
        {"Switch", {"Off", "On"}, 0, 1, kParamList, 0.5, "Switch:  On", " On", "On"},
        {"Switch", {"Off", "On"}, 0, 1, kParamList, 7, "Switch:  ", " ", ""},
        {"Pan", {"L", "R"}, -50, 50, kParamTwoLabels, -10, "Pan: -10.0 L", "-10.0 L", "-10.0"},
        {"Pan", {"L", "R"}, -50, 50, kParamTwoLabels, 0, "Pan: 0.0 ", "0.0 ", "0.0"},
        {"Pan", {"L", "R"}, -50, 50, kParamTwoLabels, 20, "Pan: 20.0 R", "20.0 R", "20.0"},
        {"Level", {"dB"}, -60, 12, kParamMinusInf, -60, "Level: -Inf ", "-Inf ", "-Inf"},
        {"Level", {"dB"}, -60, 12, kParamMinusInf, 6, "Level: 6.0 dB", "6.0 dB", "6.0"},
        {"Cut", {"Hz"}, 20, 200, kParamOffAtMin, 20, "Cut: Off ", "Off ", "Off"},
        {"Cut", {"Hz"}, 20, 200, kParamOffAtMax, 200, "Cut: Off ", "Off ", "Off"},
        {"Cut", {"Hz"}, 20, 200, kParamOffAtMax, 150, "Cut: 150.0 Hz", "150.0 Hz", "150.0"},
        {"Freq", {"Hz"}, 20, 20000, kParamLog, 632.4555, "Freq: 632.5 Hz", "632.5 Hz", "632.5"},
        {"Huge", {"x"}, 0, 1e300, kParamLinear, 1e300, "Huge: 100000000000000 x", "100000000000000 x", "100000000000000"},
    };
    for (const auto& c : cases) {
        CParameter p(nullptr, c.name, c.labels, c.min, c.max, 0.1, c.value, c.type);
        EXPECT_EQ(p.GetValueText(true, true), c.both) << c.name << " " << c.value;
        EXPECT_EQ(p.GetValueText(false, true), c.unitOnly) << c.name << " " << c.value;
        EXPECT_EQ(p.GetValueText(false, false), c.plain) << c.name << " " << c.value;
        // Without the unit the name is dropped as well, so this call gives the bare value.
        EXPECT_EQ(p.GetValueText(true, false), c.plain) << c.name << " " << c.value;
    }
}

TEST(ParameterText, NegativeOrNaNShowsCurrentValue)
{
    // The third argument is a real value to show in place of the stored one, but negative numbers
    // and NaN stand for "none given". That is why -5 shows -40.0, although -5 lies inside this
    // range.
    CParameter p(nullptr, "Threshold Level", "dB", -60, 0, 0.5, -40, kParamLinear);
    EXPECT_EQ(p.GetValueText(true, true, -5), "Threshold Level: -40.0 dB");
    EXPECT_EQ(p.GetValueText(true, true, kNaN), "Threshold Level: -40.0 dB");
    EXPECT_EQ(p.GetValueText(false, false, 12), "12.0");
}

TEST(ParameterText, NonFiniteListAndIntegerValuesAreSafe)
{
    CParameter list(nullptr, "List", std::vector<std::string>{"A", "B"}, 0, 1, 1, 0, kParamList);
    // Written to the field directly, past the setters, to reach states that text output must
    // survive.
    list.value = kNaN;
    EXPECT_EQ(list.GetValueText(false, true), " ");
    list.value = 1e300;
    EXPECT_EQ(list.GetValueText(false, true), " ");
    CParameter integer(nullptr, "Int", "x", 0, 10, 1, 0, kParamInteger);
    integer.value = std::numeric_limits<double>::infinity();
    EXPECT_EQ(integer.GetValueText(false, false), "inf");
    // Too large for a 32-bit int, so the digits can't come from a plain int conversion.
    integer.value = 1e12;
    EXPECT_EQ(integer.GetValueText(false, false), "1000000000000");
}

TEST(ParameterText, ALongTextIsCutAtTheFixedCapacity)
{
    // The name alone exceeds the capacity, so value and unit never fit. Appending to a full text
    // adds nothing and leaves it unchanged.
    const std::string name(200, 'n');
    CParameter p(nullptr, name, "dB", -60, 0, 0.5, -40, kParamLinear);
    const brv::ShortText text = p.ValueText(true, true);
    EXPECT_EQ(text.size(), brv::ShortText::kCapacity);
    EXPECT_EQ(text, name.substr(0, brv::ShortText::kCapacity));
    brv::ShortText more = text;
    more.Append(" (Sync !)");
    EXPECT_EQ(more, text.str());
}

// Hosts may run under a locale whose decimal separator is a comma; display
// texts keep the dot and the digits printf gives in the "C" locale.
TEST(ParameterText, NumbersKeepTheirDotUnderACommaLocale)
{
    const double values[] = {-17.89, 0.25, 0.35, 2.675, -0.04, 999.95, 1e300, 1e-300, 12345678.96};
    auto printed = [](const char* format, double v) {
        // 1e300 prints as more than 300 characters before it is cut to 15, hence the large buffer.
        char text[400];
        std::snprintf(text, sizeof text, format, v);
        return std::string(text).substr(0, 15);
    };
    // The expected texts are made before the locale changes, so they carry the dot.
    std::vector<std::string> linear, integer;
    for (double v : values) {
        linear.push_back(printed("%.1f", v) + " dB");
        // Halves are pushed away from zero and the rest cut off: -17.89 - 0.5 is -18.39, which
        // gives -18. For -0.04 the result is a negative zero, which the int form prints as plain
        // 0.
        const double rounded = std::trunc(v + (v > 0 ? 0.5 : -0.5));
        char whole[16];
        std::snprintf(whole, sizeof whole, "%d", int(rounded));
        integer.push_back((std::fabs(rounded) < 2147483647.0 ? std::string(whole) : printed("%.0f", rounded)) + " st");
    }

    // Copied into a string because the next setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    ASSERT_EQ(printed("%.1f", -17.89), "-17,9");   // the locale is in force
    for (size_t i = 0; i < std::size(values); ++i) {
        CParameter gain(nullptr, "Gain", "dB", -1e300, 1e300, 0.1, values[i], kParamLinear);
        CParameter steps(nullptr, "Steps", "st", -1e300, 1e300, 1, values[i], kParamInteger);
        EXPECT_EQ(gain.GetValueText(false, true), linear[i]) << values[i];
        EXPECT_EQ(steps.GetValueText(false, true), integer[i]) << values[i];
        EXPECT_EQ(gain.ValueText(false, true), linear[i]) << values[i];
    }
    std::setlocale(LC_ALL, previous.c_str());
}

// The smallest concrete owner: the signal hooks are empty, as the setters need nothing from it but
// the flag.
class FlagOwner : public CBRVParRelations {
public:
    FlagOwner() : CBRVParRelations(44100, 512) {}
    void Process(float**, float**, float*, float*, int) override {}
    void UpdateParameters(bool) override {}
    void Reset() override {}
};

TEST(ParameterSetters, StoreUnclampedAndRaiseOwnerFlag)
{
    FlagOwner owner;
    CParameter p(&owner, "Level", "%", 0, 100, 1, 50, kParamLinear);
    EXPECT_FALSE(owner.parametersChanged);   // construction raises nothing
    // SetValue keeps 150 as the real value but limits the normalized one to 1.
    p.SetValue(150);
    EXPECT_TRUE(owner.parametersChanged);
    EXPECT_EQ(p.value, 150);
    EXPECT_EQ(p.normalizedValue, 1);
    EXPECT_EQ(p.GetValue(), 150);

    owner.parametersChanged = false;
    // SetNormalized clamps neither side: 1.2 stays as it is and 1.2 * 100 gives 120. The flag was
    // cleared above so this setter must raise it itself.
    p.SetNormalized(1.2);
    EXPECT_TRUE(owner.parametersChanged);
    EXPECT_DOUBLE_EQ(p.value, 120);
    EXPECT_DOUBLE_EQ(p.normalizedValue, 1.2);
}

TEST(ParameterSetters, MinusInfAtZeroAndListRounding)
{
    CParameter level(nullptr, "Gain", "dB", -60, 12, 0.5, 0, kParamMinusInf);
    // The lower end of this type shows as "-Inf" and not as -60.0.
    level.SetNormalized(0);
    EXPECT_EQ(level.normalizedValue, 0);
    EXPECT_EQ(level.GetValueText(false, true), "-Inf ");

    CParameter list(nullptr, "Mode", std::vector<std::string>{"Off", "On"}, 0, 1, 1, 0, kParamList);
    // The list keeps whole indices, so a position half-way between two entries goes to the upper
    // one.
    list.SetNormalized(0.5);
    EXPECT_EQ(list.GetValue(), 1);
    list.SetNormalized(0.49);
    EXPECT_EQ(list.GetValue(), 0);
}

TEST(ParameterConstruction, DefaultStoredAsPassed)
{
    // A default is neither rounded nor clamped, although the type is integer and the maximum 10;
    // just its normalized form is limited to 1.
    CParameter p(nullptr, "Int", "x", 0, 10, 1, 14.4, kParamInteger);
    EXPECT_EQ(p.value, 14.4);
    EXPECT_EQ(p.defaultValue, 14.4);
    EXPECT_EQ(p.normalizedValue, 1);
    EXPECT_EQ(p.GetDefaultNormalized(), 1);
    EXPECT_EQ(p.GetLabels(), std::vector<std::string>{"x"});
}

} // namespace
