/*
 * Converts parameter values between the normalised and real scales and builds their display texts.
 * SetNormalized and SetValue each derive one scale from the other through the type's curve, store
 * both and then raise the owner's flag. ValueText picks number format and label by type and
 * assembles them in a ShortText, which needs no allocation; GetValueText copies that result into a
 * std::string.
 */
#include "core/Parameter.h"
#include "core/DSPAlgInterface.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <system_error>

namespace brv {

ShortText& ShortText::Append(const char* more)
{
    return more ? Append(more, std::strlen(more)) : *this;
}

ShortText& ShortText::Append(const char* more, size_t n)
{
    // length stays within kCapacity, so the subtraction cannot wrap, and the array's extra byte
    // leaves room for the terminator. With 90 characters held, a text of 10 is cut to 5.
    if (n > kCapacity - length)
        n = kCapacity - length;
    std::memcpy(text + length, more, n);
    length += n;
    text[length] = 0;
    return *this;
}

bool operator==(const ShortText& a, const char* b)
{
    return b && std::strcmp(a.text, b) == 0;
}

std::ostream& operator<<(std::ostream& os, const ShortText& text)
{
    return os << text.c_str();
}

} // namespace brv

namespace {

// r + 0.5 or r - 0.5, truncated toward zero, kept in floating point so that
// no out-of-range or non-finite value meets an integer conversion.
double RoundHalfAway(double r)
{
    return r > 0 ? std::trunc(r + 0.5) : std::trunc(r - 0.5);
}

double Clamp(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Number texts hold at most 15 characters. std::to_chars gives the digits
// printf gives for the same precision, but always with a dot: hosts may run
// under a locale whose decimal separator is a comma.
constexpr size_t kNumberChars = 15;

void AppendFixed(brv::ShortText& out, double v, int precision)
{
    // Room for the widest double in fixed notation.
    char digits[400];
    auto result = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision);
    size_t n = result.ec == std::errc() ? size_t(result.ptr - digits) : 0;
    out.Append(digits, n < kNumberChars ? n : kNumberChars);
}

void AppendInteger(brv::ShortText& out, double rounded)
{
    // Converting a double outside int's range is undefined, so larger, infinite and NaN values are
    // printed as floating point without decimals instead.
    if (std::isfinite(rounded) && std::fabs(rounded) < 2147483647.0) {
        char digits[16];
        auto result = std::to_chars(digits, digits + sizeof digits, int(rounded));
        out.Append(digits, size_t(result.ptr - digits));
        return;
    }
    AppendFixed(out, rounded, 0);
}

} // namespace

double NormalizedToReal(double x, int type, double minimum, double maximum)
{
    switch (type) {
    case kParamLog:
        // Returned directly because exp(log(maximum)) may miss maximum by a rounding error. Both
        // ends must be above zero; 20 to 20000 gives about 632 at x = 0.5.
        if (x == 1.0)
            return maximum;
        return std::exp(std::log(minimum) + (std::log(maximum) - std::log(minimum)) * x);
    case kParamQuadratic:
        return minimum + (maximum - minimum) * x * x;
    case kParamInteger:
        return RoundHalfAway(minimum + (maximum - minimum) * x);
    default:
        return minimum + (maximum - minimum) * x;
    }
}

double RealToNormalized(double real, int type, double minimum, double maximum)
{
    if (type == kParamLog) {
        double n = (std::log(real) - std::log(minimum)) / (std::log(maximum) - std::log(minimum));
        return Clamp(n, 0.0, 1.0);
    }
    if (type == kParamQuadratic)
        return std::sqrt((real - minimum) / (maximum - minimum));
    double clamped = Clamp(real, minimum, maximum);
    double range = maximum - minimum;
    if (range == 0)
        return 0;
    // Goes through the real scale and back to land on a whole step: in 1..4, 2.4 becomes 2 and so
    // 0.333 rather than 0.467.
    if (type == kParamInteger)
        return (NormalizedToReal((clamped - minimum) / range, kParamInteger, minimum, maximum) - minimum) / range;
    return (clamped - minimum) / range;
}

CParameter::CParameter(CBRVDSPAlgInterface* owner, const std::string& name, const std::string& unit,
                       double minimum, double maximum, double step, double defaultValue, int type,
                       bool, int, bool)
    : CParameter(owner, name, std::vector<std::string>{unit}, minimum, maximum, step, defaultValue, type)
{
}

// Members are initialised in the order the class declares them: defaultNormalized copies
// normalizedValue, which must therefore stay declared before it. The changed flag is not raised
// here.
CParameter::CParameter(CBRVDSPAlgInterface* owner, const std::string& name,
                       const std::vector<std::string>& labels, double minimum, double maximum,
                       double step, double defaultValue, int type, bool, int, bool)
    : owner(owner),
      normalizedValue(RealToNormalized(defaultValue, type, minimum, maximum)),
      defaultValue(defaultValue),
      defaultNormalized(normalizedValue),
      value(defaultValue),
      minimum(minimum),
      maximum(maximum),
      step(step),
      labels(labels),
      name(name),
      type(type)
{
}

void CParameter::RaiseChanged()
{
    if (owner)
        owner->parametersChanged = true;
}

void CParameter::SetNormalized(double x)
{
    const double real = NormalizedToReal(x, type, minimum, maximum);
    // The normalised value is not snapped: an integer in 1..4 set to 0.5 holds real 3 beside 0.5.
    // For kParamMinusInf, an x too small to move the real value off the minimum is stored as
    // exactly 0.
    normalizedValue = type == kParamMinusInf && real == minimum ? 0.0 : x;
    value = real;
    RaiseChanged();
}

void CParameter::SetValue(double real)
{
    // The real value is stored as given; clamping, where the type has it, affects the normalised
    // one alone.
    value = real;
    normalizedValue = RealToNormalized(real, type, minimum, maximum);
    RaiseChanged();
}

double CParameter::GetValue() const
{
    const double v = value;
    // List values follow the linear curve and may fall between entries: in 0..3, x = 0.5 stores
    // 1.5, read here as index 2.
    return type == kParamList ? std::trunc(v + 0.5) : v;
}

std::string CParameter::GetValueText(bool withName, bool withUnit, double v) const
{
    return ValueText(withName, withUnit, v).str();
}

brv::ShortText CParameter::ValueText(bool withName, bool withUnit, double v) const
{
    // Written as a negated test so that NaN, like a negative v, selects the current value.
    if (!(v >= 0))
        v = value;

    brv::ShortText number;
    if (type == kParamInteger)
        AppendInteger(number, RoundHalfAway(v) + 0.0);
    else
        AppendFixed(number, v, 1);
    const char* label = "";
    const char* first = labels.empty() ? "" : labels[0].c_str();
    switch (type) {
    case kParamLinear:
    case kParamInteger:
    case kParamLog:
    case kParamQuadratic:
        label = first;
        break;
    case kParamTwoLabels: {
        double mid = (minimum + maximum) / 2;
        if (v < mid)
            label = first;
        else if (v > mid && labels.size() > 1)
            label = labels[1].c_str();
        break;
    }
    case kParamList: {
        number = brv::ShortText();
        double i = std::trunc(v + 0.5);
        if (i < 0)
            i = 0;
        // NaN passes the clamp above but fails this test, so it does not reach the size_t
        // conversion. An index past the last label leaves the label empty.
        if (i >= 0 && i < double(labels.size()))
            label = labels[size_t(i)].c_str();
        break;
    }
    case kParamMinusInf:
    case kParamOffAtMin:
        if (!(v > minimum))
            number = type == kParamMinusInf ? "-Inf" : "Off";
        else
            label = first;
        break;
    case kParamOffAtMax:
        if (!(v < maximum))
            number = "Off";
        else
            label = first;
        break;
    default:
        break;
    }

    brv::ShortText text;
    // The space before the label is added even when the label is empty, so "Off" comes out with a
    // trailing space. withName has an effect only together with withUnit.
    if (withName && withUnit)
        return text.Append(name).Append(": ").Append(number.c_str()).Append(" ").Append(label);
    if (withUnit)
        return text.Append(number.c_str()).Append(" ").Append(label);
    return type == kParamList ? text.Append(label) : number;
}
