#pragma once

// The expander's curve works in decibels through the library's log10 and
// pow, each result rounded to float. These give the same floats bit for bit:
// short series around table points, within a few units of the last place of
// a double, taken only where that error cannot move the result to another
// float; the library decides the rare remainder and every value outside the
// ranges the tables cover.
namespace brv {

// float(std::log10(double(x))).
float Log10ToFloat(float x);
// FlushSubnormal(float(std::pow(10.0, double(p)))): a power below the float
// range is 0 in either floating-point mode.
float Exp10ToNormalFloat(float p);

// The same for n values, two at a time. Log10OfNormals gives 0 for an x that
// is not a positive normal float, which the caller is to test for.
void Log10OfNormals(const float* x, float* y, int n);
void Exp10ToNormalFloats(const float* p, float* y, int n);

} // namespace brv
