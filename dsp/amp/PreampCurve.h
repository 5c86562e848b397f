#pragma once
// Pieces the guitar preamps share: their saturating polynomial curves and the
// decibel mapping of their level controls.
#include <cmath>

// A transfer curve through 0, k1 x + k2 x^2 + k3 x^3 + k4 x^4, evaluated in
// double on a float input, held at a constant below lowLimit and above
// highLimit (strict comparisons, so a value at a limit takes the polynomial).
// The lower limits sit at the polynomials' minima; infinite limits give a bare
// polynomial. NaN takes the polynomial and stays NaN.
struct SaturatingCurve {
    double lowLimit, lowValue, highLimit, highValue;
    double k1, k2, k3, k4;

    float operator()(float x) const
    {
        const double v = x;
        if (v < lowLimit)
            return float(lowValue);
        if (v > highLimit)
            return float(highValue);
        return float((((k4 * v + k3) * v + k2) * v + k1) * v);
    }
};

// The cubic form the curves are written in: ((x a - (x b) x) + c) x.
constexpr SaturatingCurve CubicCurve(double lowLimit, double lowValue, double highLimit,
                                     double highValue, double a, double b, double c)
{
    return {lowLimit, lowValue, highLimit, highValue, c, a, -b, 0};
}

// A percentage knob spread linearly over lowDb..highDb ("Output" of the
// guitar preamps: -40 dB at 0 %, +20 dB at 100 %).
inline double PercentToDb(double percent, double lowDb, double highDb)
{
    return percent / 100 * (highDb - lowDb) + lowDb;
}

inline float DbToGain(double db) { return float(std::pow(10.0, db / 20)); }
