/*
 * Changes the sample rate by whole factors with linear-phase low-pass filters. CFIRLowPassDesign
 * computes the taps by integrating the ideal response band by band, and the CPolyphaseResampler
 * constructor uses it twice, once per direction. At run time Push adds a sample to a history and
 * Dot weights the window it returns, so consecutive calls continue one stream until ClearHistory.
 */
#include "dsp/drive_eq_dynamics/PolyphaseResampler.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPiSquared = 39.47841760435743;
} // namespace

// The two bands meet at cutoff / 2 with no transition band: a cutoff of 0.25 gives the edges 0,
// 0.125, 0.125, 0.5.
CFIRLowPassDesign::CFIRLowPassDesign(int length, double cutoff)
    : odd(length % 2 == 1), length(length), bandEdges{0, cutoff / 2, cutoff / 2, 0.5}, amplitudes{1, 1, 0, 0}
{
}

void CFIRLowPassDesign::SetLength(int n)
{
    // Both fields must change together, since ComputeTaps picks its tap layout by odd.
    length = n;
    odd = n % 2 == 1;
}

void CFIRLowPassDesign::ComputeTaps(double* taps) const
{
    const int N = length;
    const int H = N / 2;   // ceil((N - 1) / 2)
    std::vector<double> b(size_t(H) + 1, 0.0);
    double b0 = 0;
    // Distance of tap j from the filter's centre: whole samples for an odd length, half samples
    // for an even one. N = 4 uses 0.5 and 1.5; N = 5 uses 1 and 2, with the centre handled through
    // b0.
    auto point = [&](int j) { return odd ? double(j) : j + 0.5; };
    const int first = odd ? 1 : 0;
    const int last = odd ? H : H - 1;
    for (int band = 0; band < 2; ++band) {
        const double F1 = bandEdges[2 * band], F2 = bandEdges[2 * band + 1];
        const double A1 = amplitudes[2 * band], A2 = amplitudes[2 * band + 1];
        const double m = (A2 - A1) / (F2 - F1);
        const double c = A1 - m * F1;
        // The centre tap has k = 0, which the general formula below would divide by. With cutoff
        // 0.25 the pass band adds 0.125 and the tap becomes 0.25.
        if (odd)
            b0 += c * (F2 - F1) + (m / 2) * (F2 * F2 - F1 * F1);
        for (int j = first; j <= last; ++j) {
            const double k = point(j);
            double v = (m / kFourPiSquared) * (std::cos(kTwoPi * k * F2) - std::cos(kTwoPi * k * F1)) / (k * k) +
                       F2 * (m * F2 + c) * std::sin(kTwoPi * k * F2) / (kTwoPi * k * F2);
            // The first band starts at 0, where this term vanishes but its quotient would be 0 /
            // 0.
            if (kTwoPi * k * F1 > 0)
                v -= F1 * (m * F1 + c) * std::sin(kTwoPi * k * F1) / (kTwoPi * k * F1);
            b[size_t(j)] += v;
        }
    }
    if (odd) {
        // taps: a[H]/2 .. a[1]/2, a[0], a[1]/2 .. a[H]/2
        taps[H] = 2 * b0;
        for (int j = 1; j <= H; ++j)
            taps[H - j] = taps[H + j] = 4 * b[size_t(j)] / 2;
    } else {
        // taps: a[H-1]/2 .. a[0]/2, a[0]/2 .. a[H-1]/2
        for (int j = 0; j < H; ++j)
            taps[H - 1 - j] = taps[H + j] = 4 * b[size_t(j)] / 2;
    }
}

void CFIRLowPassDesign::GetTaps(float* taps) const
{
    std::vector<double> d(static_cast<size_t>(length));
    ComputeTaps(d.data());
    for (int i = 0; i < length; ++i)
        taps[i] = float(d[size_t(i)]);
}

CPolyphaseResampler::CPolyphaseResampler(int upFactor, int upLength, int downFactor, int downLength)
    : upFactor(upFactor),
      downFactor(downFactor),
      upLength(upLength),
      downLength(downLength),
      tapsPerPhase(upLength / upFactor),
      upHistory(2 * size_t(tapsPerPhase), 0.0f),
      downHistory(2 * size_t(downLength), 0.0f),
      upTaps(size_t(upLength)),
      downTaps(size_t(downLength)),
      design(upLength, 1.0 / std::max(upFactor, downFactor))
{
    // The order matters: design still has upLength here and is switched to downLength afterwards,
    // with the same cutoff.
    design.GetTaps(upTaps.data());
    design.SetLength(downLength);
    design.GetTaps(downTaps.data());
    // Makes up for the L - 1 zeros that interpolation implies between inputs, which would
    // otherwise lower the level by L.
    for (float& t : upTaps)
        t *= float(upFactor);
    upPhaseTaps.resize(size_t(upFactor) * size_t(tapsPerPhase));
    // Row p takes every L-th tap from p on: with L = 4 and 8 taps, row 1 holds taps 1 and 5.
    for (int p = 0; p < upFactor; ++p)
        for (int k = 0; k < tapsPerPhase; ++k)
            upPhaseTaps[size_t(p * tapsPerPhase + k)] = upTaps[size_t(p + k * upFactor)];
    downTapsWide.assign(downTaps.begin(), downTaps.end());
}

namespace {

// Stores x as the newest entry of a doubled ring of `length` and returns the
// window that starts at it.
inline const float* Push(float* ring, int length, int& pos, float x)
{
    // Moves backwards and wraps: with length 3, position 0 becomes 2, x goes to 2 and 5, and the
    // window is 2..4.
    pos = (pos == 0 ? length : pos) - 1;
    ring[pos] = ring[pos + length] = x;
    return ring + pos;
}

// The products are exact in double; the sum runs in tap order.
inline double Dot(const float* h, const double* taps, int count)
{
    double sum = 0;
    for (int k = 0; k < count; ++k)
        sum += double(h[k]) * taps[k];
    return sum;
}

} // namespace

int CPolyphaseResampler::Upsample(const float* in, int count, float* out)
{
    if (count < 1)
        return 0;
    const int L = upFactor, T = tapsPerPhase;
    const double* taps = upPhaseTaps.data();
    for (int n = 0; n < count; ++n) {
        const float* h = T > 0 ? Push(upHistory.data(), T, upPos, in[n]) : upHistory.data();
        for (int p = 0; p < L; ++p)
            *out++ = float(Dot(h, taps + p * T, T));
    }
    return count * L;
}

int CPolyphaseResampler::Downsample(const float* in, int count, float* out)
{
    const int M = downFactor;
    if (count < M)
        return 0;
    // With M = 4 and 10 samples, two groups are filtered and the last two samples never enter the
    // history.
    const int groups = count / M;
    for (int g = 0; g < groups; ++g) {
        // The group's last sample ends up newest.
        const float* h = downHistory.data();
        // All M samples enter the history, but the filter is evaluated just once, for the output
        // that is kept.
        for (int i = 0; i < M; ++i)
            h = Push(downHistory.data(), downLength, downPos, in[g * M + i]);
        out[g] = float(Dot(h, downTapsWide.data(), downLength));
    }
    return groups;
}

void CPolyphaseResampler::ClearHistory()
{
    std::fill(upHistory.begin(), upHistory.end(), 0.0f);
    std::fill(downHistory.begin(), downHistory.end(), 0.0f);
    upPos = downPos = 0;
}
