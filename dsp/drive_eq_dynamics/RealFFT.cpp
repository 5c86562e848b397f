#include "dsp/drive_eq_dynamics/RealFFT.h"

#include <cmath>
#include <utility>

// The n real samples are taken as n/2 complex points z[m] = x[2m] + i x[2m+1],
// transformed with a radix-4 decimation in frequency (a final radix-2 pass
// when log2(n/2) is odd) followed by a bit reversal, and then split into the
// spectrum of the real sequence with the twiddles e^(2 pi i k / n).

CRealFFT::CRealFFT(int size) : n(size)
{
    const int points = n / 2;
    swaps.reserve(size_t(points));
    // r counts in bit-reversed order alongside i.
    for (int i = 0, r = 0; i < points; ++i) {
        if (r > i) {
            swaps.push_back(2 * i);
            swaps.push_back(2 * r);
        }
        int bit = points >> 1;
        for (; r & bit; bit >>= 1)
            r ^= bit;
        r |= bit;
    }
    trig.resize(size_t(n));
    for (int m = 0; m < n / 2; ++m) {
        const double a = 2.0 * M_PI * m / n;
        trig[size_t(2 * m)] = float(std::cos(a));
        trig[size_t(2 * m + 1)] = float(std::sin(a));
    }
}

CRealFFT::~CRealFFT() = default;

inline void CRealFFT::Twiddle(int m, float& c, float& s) const
{
    const int half = n / 2;
    if (m < half) {
        c = trig[size_t(2 * m)];
        s = trig[size_t(2 * m + 1)];
    } else {
        c = -trig[size_t(2 * (m - half))];
        s = -trig[size_t(2 * (m - half) + 1)];
    }
}

void CRealFFT::BitReverse(float* data) const
{
    const int* s = swaps.data();
    const int* end = s + swaps.size();
    for (; s != end; s += 2) {
        float* a = data + s[0];
        float* b = data + s[1];
        std::swap(a[0], b[0]);
        std::swap(a[1], b[1]);
    }
}

template <int sign>
void CRealFFT::Complex(float* data) const
{
    const int points = n / 2;
    const float* w = trig.data();
    int span = points;
    // Each radix-4 stage is two radix-2 decimation-in-frequency stages fused,
    // so the outputs land where the radix-2 stages put them: in bit-reversed
    // order at the end.
    for (; span >= 4; span /= 4) {
        const int q = span / 4;
        const int stride = 2 * (points / span);   // twiddle index step, in units of 2 pi / n
        for (int j = 0; j < q; ++j) {
            // Angles 2 pi m / n: j and 2j stay below pi, 3j may not.
            const int m1 = j * stride, m2 = 2 * m1;
            const float c1 = w[2 * m1], s1 = sign * w[2 * m1 + 1];
            const float c2 = w[2 * m2], s2 = sign * w[2 * m2 + 1];
            float c3, s3;
            Twiddle(3 * m1, c3, s3);
            s3 *= float(sign);
            for (int b = j; b < points; b += span) {
                float* p0 = data + 2 * b;
                float* p1 = p0 + 2 * q;
                float* p2 = p1 + 2 * q;
                float* p3 = p2 + 2 * q;
                const float a0r = p0[0] + p2[0], a0i = p0[1] + p2[1];
                const float a1r = p0[0] - p2[0], a1i = p0[1] - p2[1];
                const float a2r = p1[0] + p3[0], a2i = p1[1] + p3[1];
                // sign * i * (x1 - x3)
                const float a3r = -sign * (p1[1] - p3[1]);
                const float a3i = sign * (p1[0] - p3[0]);
                p0[0] = a0r + a2r;
                p0[1] = a0i + a2i;
                const float br = a0r - a2r, bi = a0i - a2i;
                p1[0] = br * c2 - bi * s2;
                p1[1] = br * s2 + bi * c2;
                const float cr = a1r + a3r, ci = a1i + a3i;
                p2[0] = cr * c1 - ci * s1;
                p2[1] = cr * s1 + ci * c1;
                const float dr = a1r - a3r, di = a1i - a3i;
                p3[0] = dr * c3 - di * s3;
                p3[1] = dr * s3 + di * c3;
            }
        }
    }
    if (span == 2) {
        for (int b = 0; b < points; b += 2) {
            float* p0 = data + 2 * b;
            const float xr = p0[2], xi = p0[3];
            p0[2] = p0[0] - xr;
            p0[3] = p0[1] - xi;
            p0[0] += xr;
            p0[1] += xi;
        }
    }
    BitReverse(data);
}

void CRealFFT::Transform(float* data, int direction)
{
    const int points = n / 2;
    if (direction >= 0) {
        Complex<1>(data);
        const float r0 = data[0], i0 = data[1];
        data[0] = r0 + i0;
        data[1] = r0 - i0;
        for (int k = 1; k < points / 2; ++k) {
            float* a = data + 2 * k;
            float* b = data + 2 * (points - k);
            const float er = 0.5f * (a[0] + b[0]), ei = 0.5f * (a[1] - b[1]);
            const float orr = 0.5f * (a[1] + b[1]), oi = -0.5f * (a[0] - b[0]);
            const float c = trig[size_t(2 * k)], s = trig[size_t(2 * k + 1)];
            const float wr = c * orr - s * oi, wi = c * oi + s * orr;
            a[0] = er + wr;
            a[1] = ei + wi;
            b[0] = er - wr;
            b[1] = wi - ei;
        }
        // The middle point, k = n/4, is already the spectrum's value there.
    } else {
        const float r0 = data[0], rn = data[1];
        data[0] = 0.5f * (r0 + rn);
        data[1] = 0.5f * (r0 - rn);
        for (int k = 1; k < points / 2; ++k) {
            float* a = data + 2 * k;
            float* b = data + 2 * (points - k);
            const float er = 0.5f * (a[0] + b[0]), ei = 0.5f * (a[1] - b[1]);
            const float dr = 0.5f * (a[0] - b[0]), di = 0.5f * (a[1] + b[1]);
            const float c = trig[size_t(2 * k)], s = trig[size_t(2 * k + 1)];
            const float orr = dr * c + di * s, oi = di * c - dr * s;
            a[0] = er - oi;
            a[1] = ei + orr;
            b[0] = er + oi;
            b[1] = orr - ei;
        }
        Complex<-1>(data);
    }
}
