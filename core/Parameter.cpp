#include "core/Parameter.h"
#include "core/DSPAlgInterface.h"

#include <cmath>
#include <cstdio>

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

// Number texts hold at most 15 characters.
std::string FormatNumber(const char* format, double v)
{
    char text[16];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string FormatInteger(double rounded)
{
    if (std::isfinite(rounded) && std::fabs(rounded) < 2147483647.0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(rounded));
        return text;
    }
    return FormatNumber("%.0f", rounded);
}

} // namespace

double NormalizedToReal(double x, int type, double minimum, double maximum)
{
    switch (type) {
    case kParamLog:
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
    normalizedValue = x;
    value = NormalizedToReal(x, type, minimum, maximum);
    if (type == kParamMinusInf && value == minimum)
        normalizedValue = 0;
    RaiseChanged();
}

void CParameter::SetValue(double real)
{
    value = real;
    normalizedValue = RealToNormalized(real, type, minimum, maximum);
    RaiseChanged();
}

double CParameter::GetValue() const
{
    return type == kParamList ? std::trunc(value + 0.5) : value;
}

std::string CParameter::GetValueText(bool withName, bool withUnit, double v) const
{
    if (!(v >= 0))
        v = value;

    std::string number = type == kParamInteger ? FormatInteger(RoundHalfAway(v) + 0.0)
                                               : FormatNumber("%.1f", v);
    std::string label;
    const std::string first = labels.empty() ? std::string() : labels[0];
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
            label = labels[1];
        break;
    }
    case kParamList: {
        number.clear();
        double i = std::trunc(v + 0.5);
        if (i < 0)
            i = 0;
        if (i >= 0 && i < double(labels.size()))
            label = labels[size_t(i)];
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

    if (withName && withUnit)
        return name + ": " + number + " " + label;
    if (withUnit)
        return number + " " + label;
    return type == kParamList ? label : number;
}
