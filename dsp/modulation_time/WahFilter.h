#pragma once
#include <cmath>

// Resonant band-pass of the wahs, built on a second-order allpass:
//   W = (1 - z^-2) / (1 + D z^-1 - c z^-2),  band-pass = (1 + c) W,
// with c = (t - 1) / (t + 1), t = tan(pi x bandwidth / rate) and
// D = -cos(2 pi f / rate) (1 - c); the peak gain is 2 at the centre f.
// The coefficients may change every sample; the states run on.
struct CWahFilter {
    // One sample of `channel` (0 left, 1 right); returns W. An input of
    // exactly 0 is nudged to 1e-7, which keeps the recursion out of the
    // subnormal range and lies at 0 Hz, where the band-pass has no gain.
    // On that constant the states come to rest at -1e-7 each, but rounding
    // can keep them circling a little way off it; once both are within the
    // silence floor of it they are put on it, so silence ends in exact zeros.
    float Run(int channel, float x, float c, float d)
    {
        if (x == 0.0f) {
            x = kNudge;
            if (std::fabs(s1[channel] + x) < kSilenceFloor && std::fabs(s2[channel] + x) < kSilenceFloor) {
                s1[channel] = s2[channel] = -x;
                return 0.0f;
            }
        }
        const float w = s1[channel] + x;
        s1[channel] = float(double(s2[channel]) - double(w) * d);
        s2[channel] = float(double(w) * c - double(x));
        return w;
    }
    void Reset() { s1[0] = s1[1] = s2[0] = s2[1] = 0; }

    static constexpr float kNudge = 1e-7f;
    static constexpr float kSilenceFloor = 1e-10f;   // -200 dB
    float s1[2] = {0, 0};   // first state word, left and right
    float s2[2] = {0, 0};   // second state word
};
