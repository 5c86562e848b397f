#pragma once
#include "core/Numerics.h"
#include "dsp/modulation_time/LFO.h"
#include "dsp/modulation_time/SweptDelay.h"

// The voice that the flanger and the bass flanger share: per channel a
// delay line swept within a window between 1.1 and 12 ms, with part of the
// tap fed back into the line. The left delay follows a parabolic sine, the
// right one a triangle, at one rate and phase.
struct CFlangerCore {
    // Positions of the parameters that both pedals have first.
    enum { kFxTune, kRate, kDepth, kRegeneration, kCount };
    // Files "Fx Tune", "Rate", "Depth" and "Regeneration" at positions 0 to 3.
    static void AddParameters(CBRVDSPAlgInterface& alg);

    // Both delays start at the window's centre and first lengthen.
    CFlangerCore();

    // Full recomputation: cleared lines and delay limits for the sample rate;
    // the sweeps keep their phase. Without memory for the lines the lines in
    // use and their limits stay.
    void Resize(double sampleRate);
    // Feedback, sweep window ("Fx Tune" places it, "Depth" widens it), read
    // position and sweep rate from the four parameters and the "Sync coeff"
    // at `syncPosition`.
    void Configure(const CBRVDSPAlgInterface& alg, int syncPosition);

    // The frames of a block. `split` (see SplitStereo) returns the part of
    // the input x that is flanged and may set `direct` (0 otherwise), the part
    // that passes dry: out = dry x flanged + direct + wet x tap.
    template <class Split>
    void Run(float** in, float** out, int frames, Split split)
    {
        const double wet = wetGain, dry = dryGain, fb = feedback;
        // The sweeps run on local copies, which the stores below cannot touch.
        const float swing = excursion;
        CLFO leftSweep = left, rightSweep = right;
        const __m128d vwet = _mm_set1_pd(wet), vdry = _mm_set1_pd(dry), vfb = _mm_set1_pd(fb);
        for (int i = 0; i < frames; ++i) {
            // Both inputs first: a host may pass one buffer for several channels.
            const float x0 = in[0][i], x1 = in[1][i];
            const float d0 = float(double(swing) * leftSweep.value), d1 = float(double(swing) * rightSweep.ramp);
            leftSweep.Tick();
            rightSweep.Tick();
            // The two channels as the two lanes.
            const __m128d tap = lines.TapStereo(_mm_setr_ps(d0, d1, 0, 0));
            __m128d direct;
            const __m128d flanged = SplitStereo(split, x0, x1, direct);
            // Flushed so that the comb dies out in silence: 0.88 x the
            // smallest subnormal rounds back to itself.
            const __m128 fed = brv::FlushSubnormals(_mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(vfb, tap), flanged)));
            lines.Write(0, _mm_cvtss_f32(fed));
            lines.Write(1, _mm_cvtss_f32(_mm_shuffle_ps(fed, fed, 1)));
            const __m128 y = _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(_mm_mul_pd(vdry, flanged), direct), _mm_mul_pd(vwet, tap)));
            lines.Advance();
            out[0][i] = _mm_cvtss_f32(y);
            out[1][i] = _mm_cvtss_f32(_mm_shuffle_ps(y, y, 1));
        }
        left = leftSweep;
        right = rightSweep;
    }

    CSweptDelayLines lines;
    CLFO left;                  // parabolic sine (value)
    CLFO right;                 // triangle (ramp)
    int32_t longest = 0;        // samples
    int32_t shortest = 0;
    int32_t sweepTop = 0;       // window, within shortest .. longest
    int32_t sweepBottom = 0;
    float excursion = 0;        // half the window
    float feedback = 0;
    float wetGain = 0;
    float dryGain = 0;
};

// Flanger: each channel mixed with a swept, fed-back copy of itself: moving
// comb-filter notches.
class CBRVFlangerDSP : public TSweptDelayDSP<CFlangerCore> {
public:
    CBRVFlangerDSP(double sampleRate, int maxBlockSize);
};
