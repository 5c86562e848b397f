#pragma once
#include "core/AtomicFlag.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

class CBRVDSPAlgInterface;

namespace brv {

// A text of at most kCapacity characters held in place, for texts built where
// nothing may allocate (the audio thread). What does not fit is cut.
class ShortText {
public:
    static constexpr size_t kCapacity = 95;

    ShortText() = default;
    ShortText(const char* text) { Append(text); }
    ShortText& Append(const char* text);
    ShortText& Append(const char* text, size_t n);
    ShortText& Append(const std::string& text) { return Append(text.data(), text.size()); }

    const char* c_str() const { return text; }
    size_t size() const { return length; }
    bool empty() const { return length == 0; }
    std::string str() const { return std::string(text, length); }
    // For callers off the audio thread, which may allocate.
    operator std::string() const { return str(); }

    friend bool operator==(const ShortText& a, const char* b);
    friend bool operator==(const ShortText& a, const std::string& b) { return a == b.c_str(); }
    friend bool operator!=(const ShortText& a, const char* b) { return !(a == b); }
    friend bool operator!=(const ShortText& a, const std::string& b) { return !(a == b); }

private:
    char text[kCapacity + 1] = {};
    size_t length = 0;
};

std::ostream& operator<<(std::ostream& os, const ShortText& text);

} // namespace brv

// Parameter type codes: the curve between normalised and real values and the
// display format.
enum ParameterType {
    kParamLinear = 0,       // "%.1f" unit
    kParamInteger = 1,      // rounded half away from zero, "%d" unit
    kParamTwoLabels = 2,    // "%.1f", first label below the middle, second above
    kParamList = 3,         // index into the labels
    kParamLog = 4,          // exponential curve
    kParamMinusInf = 5,     // "-Inf" at the minimum
    kParamQuadratic = 6,    // quadratic curve, square root back, not clamped
    kParamOffAtMin = 7,     // "Off" at the minimum
    kParamOffAtMax = 8,     // "Off" at the maximum
};

double NormalizedToReal(double x, int type, double minimum, double maximum);
double RealToNormalized(double real, int type, double minimum, double maximum);

// One parameter of an algorithm, held as a normalised value (0..1, what hosts
// and controls exchange) and as a real value (what the algorithm computes with).
// Setters may run on either thread while the other reads: both values are
// relaxed atomics, and each setter stores them before it raises the owner's
// parametersChanged flag, which publishes them.
class CParameter {
public:
    // The trailing flag, integer and flag are passed as false, 0, true by every
    // parameter definition and read by nothing; they are accepted and dropped.
    CParameter(CBRVDSPAlgInterface* owner, const std::string& name, const std::string& unit,
               double minimum, double maximum, double step, double defaultValue, int type,
               bool = false, int = 0, bool = true);
    CParameter(CBRVDSPAlgInterface* owner, const std::string& name,
               const std::vector<std::string>& labels, double minimum, double maximum,
               double step, double defaultValue, int type, bool = false, int = 0, bool = true);

    void SetNormalized(double x);
    void SetValue(double real);
    double GetValue() const;
    double GetNormalized() const { return normalizedValue; }
    double GetDefaultNormalized() const { return defaultNormalized; }
    std::string GetName() const { return name; }
    std::vector<std::string> GetLabels() const { return labels; }
    // Display text of `value`, or of the current value when `value` is negative.
    // Numbers keep their dot under any locale.
    std::string GetValueText(bool withName, bool withUnit, double value = -1) const;
    // The same text built without allocating, for the audio thread.
    brv::ShortText ValueText(bool withName, bool withUnit, double value = -1) const;

    CBRVDSPAlgInterface* owner;
    brv::RelaxedAtomic<double> normalizedValue;
    double defaultValue;
    double defaultNormalized;
    brv::RelaxedAtomic<double> value;
    double minimum;
    double maximum;
    double step;
    std::vector<std::string> labels;
    std::string name;
    int type;

private:
    void RaiseChanged();
};
