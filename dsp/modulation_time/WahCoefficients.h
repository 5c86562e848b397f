#pragma once

// The wah band-pass's coefficients for a sweep that moves every sample:
//   c = float((t - 1) / (t + 1)), t = tan(bandwidthAngle),
//   d = float(-cos(centreAngle) x (1 - c)),
// bit for bit as the library's tan and cos give them, without calling them
// on the usual angles. Sine and cosine come from a table at multiples of
// 1/128 and short series in the remainder, within a few units of the last
// place of a double; a result is taken only when its error bound cannot move
// it to another float, and the library decides the rare remainder (and any
// angle outside the table).
namespace brv {

void WahCoefficients(double bandwidthAngle, double centreAngle, float& c, float& d);

// The same for n frames at centre frequencies f, with the angles
// bandwidthFactor x f and angleFactor x f; two frames at a time.
void WahCoefficients(const double* f, double bandwidthFactor, double angleFactor, float* c, float* d, int n);

} // namespace brv
