#pragma once

// Bilinear transform (s = c (1 - z^-1) / (1 + z^-1), no prewarping) of an
// analogue transfer function of up to fourth order,
//   H(s) = (B0 + B1 s + ... + B4 s^4) / (A0 + A1 s + ... + A4 s^4),
// into digital b[0..4], a[0..4] with a[0] = 1 and the numerator times `gain`.
// The order is the highest power of s present in either polynomial, so no
// term of either is ever dropped.
void BilinearTransform4(const double B[5], const double A[5], double c, double gain, double b[5],
                        double a[5]);
