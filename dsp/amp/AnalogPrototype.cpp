/*
 * Turns an analog transfer function B(s)/A(s), coefficients in ascending powers of s, into digital
 * filter coefficients by substituting s = c(1 - z^-1)/(1 + z^-1). It finds the order in use, up to
 * 4, applies the closed form for that order, and divides by the denominator's constant term so
 * that a[0] is 1. The gain g scales only the numerator.
 */
#include "dsp/amp/AnalogPrototype.h"

#include <algorithm>

void BilinearTransform4(const double B[5], const double A[5], double c, double g, double b[5], double a[5])
{
    int order = 1;
    // The highest power present in either polynomial sets the order. Too high an order would put a
    // common factor (1 + z^-1) in both results, a cancelling pole and zero at z = -1.
    for (int i = 4; i > 1; --i) {
        if (A[i] != 0 || B[i] != 0) {
            order = i;
            break;
        }
    }
    const double c2 = c * c, c3 = c2 * c, c4 = c3 * c;
    // Coefficients above the order stay 0. B and A are read after this, so the outputs must not
    // overlap them.
    std::fill(b, b + 5, 0.0);
    std::fill(a, a + 5, 0.0);
    switch (order) {
    case 4: {
        // Each dN is the z^-N coefficient of P once multiplied through by (1 + z^-1)^4.
        auto d0 = [&](const double* P) { return P[0] + P[1] * c + P[2] * c2 + P[3] * c3 + P[4] * c4; };
        auto d1 = [&](const double* P) { return 4 * P[0] + 2 * P[1] * c - 2 * P[3] * c3 - 4 * P[4] * c4; };
        auto d2 = [&](const double* P) { return 6 * P[0] - 2 * P[2] * c2 + 6 * P[4] * c4; };
        auto d3 = [&](const double* P) { return 4 * P[0] - 2 * P[1] * c + 2 * P[3] * c3 - 4 * P[4] * c4; };
        auto d4 = [&](const double* P) { return P[0] - P[1] * c + P[2] * c2 - P[3] * c3 + P[4] * c4; };
        const double D = d0(A);
        a[1] = d1(A) / D; a[2] = d2(A) / D; a[3] = d3(A) / D; a[4] = d4(A) / D;
        b[0] = d0(B) / D * g; b[1] = d1(B) / D * g; b[2] = d2(B) / D * g;
        b[3] = d3(B) / D * g; b[4] = d4(B) / D * g;
        break;
    }
    case 3: {
        auto d0 = [&](const double* P) { return P[0] + P[1] * c + P[2] * c2 + P[3] * c3; };
        auto d1 = [&](const double* P) { return 3 * P[0] + P[1] * c - P[2] * c2 - 3 * P[3] * c3; };
        auto d2 = [&](const double* P) { return 3 * P[0] - P[1] * c - P[2] * c2 + 3 * P[3] * c3; };
        auto d3 = [&](const double* P) { return P[0] - P[1] * c + P[2] * c2 - P[3] * c3; };
        const double D = d0(A);
        a[1] = d1(A) / D; a[2] = d2(A) / D; a[3] = d3(A) / D;
        b[0] = d0(B) / D * g; b[1] = d1(B) / D * g; b[2] = d2(B) / D * g; b[3] = d3(B) / D * g;
        break;
    }
    case 2: {
        const double D = A[0] + A[1] * c + A[2] * c2;
        a[1] = (2 * A[0] - 2 * A[2] * c2) / D;
        a[2] = (A[0] - A[1] * c + A[2] * c2) / D;
        b[0] = (B[0] + B[1] * c + B[2] * c2) * g / D;
        b[1] = (2 * B[0] - 2 * B[2] * c2) * g / D;
        b[2] = (B[0] - B[1] * c + B[2] * c2) * g / D;
        break;
    }
    default: {
        // D must not be 0. With A = {1, 1}, B = {1, 0} and c = g = 1, D is 2, a[1] is 0, and b[0]
        // and b[1] are 0.5.
        const double D = A[0] + A[1] * c;
        a[1] = (A[0] - A[1] * c) / D;
        b[0] = (B[0] + B[1] * c) * g / D;
        b[1] = (B[0] - B[1] * c) * g / D;
        break;
    }
    }
    a[0] = 1;
}
