/*
 * Models a passive tone network as a fourth-order digital filter. The setters store a changed
 * rate, type or knob position and call UpdateCoefficients, which lets the derived class design the
 * analogue transfer function and then maps it to digital coefficients for the current rate. Mono
 * and stereo processing share FilterLanes, which carries one channel in each half of a register
 * and keeps the history in delayLine between blocks. Volume is applied after the filter and needs
 * no redesign.
 */
#include "dsp/amp/ToneStack.h"
#include "core/StereoLanes.h"
#include "dsp/amp/AnalogPrototype.h"
#include "dsp/amp/BiquadSection.h"
#include "dsp/amp/SilenceGuard.h"

#include <algorithm>
#include <iterator>
#include <cmath>

// Needs a > 0, as a = 0 would divide zero by zero. With a = 10 the middle position gives log10(6)
// / log10(11), about 0.747, so a resistance taken as 1 minus this stands at about a quarter of the
// pot.
double potTaper(float x, float a)
{
    double pos = std::clamp(double(x), 0.0, 1.0);
    double t = std::log10((1.0 - pos) * a + 1.0) / std::log10(double(a) + 1.0);
    return std::clamp(t, 0.0, 1.0);
}

void CToneStack::SetSampleRate(float fs)
{
    // A rejected rate leaves the previous rate and coefficients in force.
    if (!IsDesignableRate(fs) || fs == sampleRate)
        return;
    sampleRate = fs;
    UpdateCoefficients();
}

void CToneStack::SetType(uint32_t type)
{
    if (type > kPassThrough || type == circuitType)
        return;
    // The history was built with the old circuit's coefficients, so the new filter starts from
    // silence. SetControls leaves it alone, so a knob change carries on from the running state.
    std::fill(std::begin(delayLine), std::end(delayLine), 0.0);
    circuitType = type;
    UpdateCoefficients();
}

void CToneStack::SetControls(float b, float m, float t)
{
    if (b == bass && m == mid && t == treble)
        return;
    bass = b;
    mid = m;
    treble = t;
    UpdateCoefficients();
}

void CToneStack::UpdateCoefficients()
{
    ++designCount;
    std::fill(std::begin(digitalB), std::end(digitalB), 0.0);
    std::fill(std::begin(digitalA), std::end(digitalA), 0.0);
    if (circuitType < kPassThrough) {
        // Cleared so that a coefficient the design leaves unset counts as zero. DesignModel must
        // run before the transform, which also reads modelGain.
        std::fill(std::begin(analogB), std::end(analogB), 0.0);
        std::fill(std::begin(analogA), std::end(analogA), 0.0);
        DesignModel();
        BilinearTransform();
    } else {
        // Unity filter: with the other coefficients at zero, w0 equals x and y equals w0.
        digitalB[0] = 1;
        digitalA[0] = 1;
    }
}

void CToneStack::BilinearTransform()
{
    BilinearTransform4(analogB, analogA, 2.0 * double(sampleRate), modelGain, digitalB, digitalA);
}

void CToneStack::ThreeKnobStack(const ComponentSet& s, double Rb, double Rm, double Rt, double l)
{
    const double C1 = s.C1, C2 = s.C2, C3 = s.C3, R4 = s.R4, Rk = s.Rk;
    const double K1 = 1 / C1 + 1 / C3;
    const double K2 = 1 / C2 + 1 / C3;
    const double m = l + Rb;
    const double u = -m;
    const double r = s.Pt + R4;
    const double w = Rm + s.Rw;
    const double S = Rb + Rt + l + Rm + Rk;
    double* B = analogB;
    double* A = analogA;
    // Index k is the power of s: A[3] holds resistances alone, A[0] a division by all three
    // capacitances. The stack is of third order, so slot 4 stays zero in both, and B[0] = 0 means
    // that no direct current passes.
    B[0] = 0;
    B[4] = 0;
    A[4] = 0;
    B[3] = -Rk * (m * R4 * Rt + r * m * Rm);
    const double t = (r * K2 + m * K1) * Rm;
    B[2] = -Rk * (t - (r * u / C2 + u * R4 / C3) + Rt * R4 * K2);
    B[1] = -Rk * (Rm * K1 * K2 - u * K1 / C2 + Rt / (C2 * C3) - Rm / (C3 * C3));
    const double X = Rt * Rt - r * S;
    const double Y = X * w + S * R4 * R4;
    A[3] = (r * w - R4 * R4) * u * u + 2 * m * R4 * Rt * Rm + r * m * Rm * Rm + m * Y;
    // E goes into both A[2] and A[1], as t goes into B[2] and A[2], so a change to either reaches
    // two coefficients.
    const double E = X / C2 - w * K1 * S;
    A[2] = t * Rm - ((2 * u * r / C2 - 2 * R4 * K2 * Rt) * Rm + 2 * R4 * Rt * u / C2) -
           (2 * u * w * Rt + 2 * R4 * u * Rm) / C3 + (r / C2 + w * K1) * u * u + Y * K2 + m * E;
    A[1] = (r * S - Rt * Rt) / (C2 * C2) - (2 * u * Rt / C2 - (2 * Rt * Rm / C2 + 2 * R4 * S / C2)) / C3 +
           u * u * K1 / C2 - 2 * u * K1 * Rm / C2 + Rm * Rm * K1 * K2 + (S * w - Rm * Rm) / (C3 * C3) +
           E * K2 - m * K1 * S / C2;
    A[0] = -S / (C1 * C2 * C3);
}

void CToneStack::Process(const float* in, float* out, int frames)
{
    // The second lane is a copy of this one: it writes the same values.
    CToneStack& self = *this;
    double shadow[5];
    // Both lanes must start from the same state to stay equal. The second lane's final state lands
    // in shadow and is dropped.
    std::copy(std::begin(delayLine), std::end(delayLine), shadow);
    FilterLanes(self, self, in, in, out, out, frames, shadow);
}

void CToneStack::ProcessStereo(CToneStack& left, CToneStack& right, const float* inL, const float* inR,
                               float* outL, float* outR, int frames)
{
    FilterLanes(left, right, inL, inR, outL, outR, frames, right.delayLine);
}

void CToneStack::FilterLanes(CToneStack& left, const CToneStack& right, const float* inL, const float* inR,
                             float* outL, float* outR, int frames, double* rightLine)
{
    // Coefficients and states in named registers: as arrays indexed in a
    // loop they went through the stack on every frame.
    auto pair = [&](const double* l, const double* r, int k) { return _mm_setr_pd(l[k], r[k]); };
    const __m128d a1 = pair(left.digitalA, right.digitalA, 1), a2 = pair(left.digitalA, right.digitalA, 2);
    const __m128d a3 = pair(left.digitalA, right.digitalA, 3), a4 = pair(left.digitalA, right.digitalA, 4);
    const __m128d b0 = pair(left.digitalB, right.digitalB, 0), b1 = pair(left.digitalB, right.digitalB, 1);
    const __m128d b2 = pair(left.digitalB, right.digitalB, 2), b3 = pair(left.digitalB, right.digitalB, 3);
    const __m128d b4 = pair(left.digitalB, right.digitalB, 4);
    __m128d w0 = pair(left.delayLine, rightLine, 0), w1 = pair(left.delayLine, rightLine, 1);
    __m128d w2 = pair(left.delayLine, rightLine, 2), w3 = pair(left.delayLine, rightLine, 3);
    __m128d w4 = pair(left.delayLine, rightLine, 4);
    const __m128d volume = _mm_setr_pd(double(left.volume), double(right.volume));
    for (int n = 0; n < frames; ++n) {
        // Both inputs at n are read before either output at n is written, which is what allows
        // filtering in place.
        const __m128d x = _mm_cvtps_pd(_mm_setr_ps(brv::OffsetExactZero(inL[n]), brv::OffsetExactZero(inR[n]), 0, 0));
        // Shifted from the oldest end; starting with w1 = w0 would spread one value over the whole
        // line.
        w4 = w3;
        w3 = w2;
        w2 = w1;
        w1 = w0;
        // The recursive half yields w0, from which the forward half forms y. digitalA[0] is not
        // read here, so the coefficients must arrive scaled to a leading 1.
        __m128d v = _mm_sub_pd(x, _mm_mul_pd(a1, w1));
        v = _mm_sub_pd(v, _mm_mul_pd(a2, w2));
        v = _mm_sub_pd(v, _mm_mul_pd(a3, w3));
        w0 = _mm_sub_pd(v, _mm_mul_pd(a4, w4));
        __m128d y = _mm_mul_pd(b0, w0);
        y = _mm_add_pd(y, _mm_mul_pd(b1, w1));
        y = _mm_add_pd(y, _mm_mul_pd(b2, w2));
        y = _mm_add_pd(y, _mm_mul_pd(b3, w3));
        y = _mm_add_pd(y, _mm_mul_pd(b4, w4));
        brv::StoreStereo(_mm_mul_pd(brv::RoundToFloat(y), volume), outL, outR, n);
    }
    // The next block begins with the shift, so w0 to w3 are what carries the history over. The low
    // half of each register is the left channel, the high half the right.
    const __m128d w[5] = {w0, w1, w2, w3, w4};
    for (int k = 0; k < 5; ++k) {
        _mm_storel_pd(&left.delayLine[k], w[k]);
        _mm_storeh_pd(&rightLine[k], w[k]);
    }
}
