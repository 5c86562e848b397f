#pragma once
#include <string>
#include <vector>

class CBRVDSPAlgInterface;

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
// Setters may run on the user-interface thread: each stores both values before
// it raises the owner's parametersChanged flag.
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
    std::string GetValueText(bool withName, bool withUnit, double value = -1) const;

    CBRVDSPAlgInterface* owner;
    double normalizedValue;
    double defaultValue;
    double defaultNormalized;
    double value;
    double minimum;
    double maximum;
    double step;
    std::vector<std::string> labels;
    std::string name;
    int type;

private:
    void RaiseChanged();
};
