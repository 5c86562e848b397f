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

    // The frames of a block. `split(channel, x, direct)` returns the part of
    // the input x that is flanged and may set `direct` (0 otherwise), the part
    // that passes dry: out = dry x flanged + direct + wet x tap.
    template <class Split>
    void Run(float** in, float** out, int frames, Split split)
    {
        const double wet = wetGain, dry = dryGain, fb = feedback;
        // The sweeps run on local copies, which the stores below cannot touch.
        const float swing = excursion;
        CLFO leftSweep = left, rightSweep = right;
        for (int i = 0; i < frames; ++i) {
            // Both inputs first: a host may pass one buffer for several channels.
            const float x[2] = {in[0][i], in[1][i]};
            const float d[2] = {float(double(swing) * leftSweep.value), float(double(swing) * rightSweep.ramp)};
            leftSweep.Tick();
            rightSweep.Tick();
            // Written out per channel, so that each indexes its own line directly.
            auto voice = [&](int c) {
                const float tap = lines.Tap(c, d[c]);
                float direct = 0;
                const float flanged = split(c, x[c], direct);
                // Flushed so that the comb dies out in silence: 0.88 x the
                // smallest subnormal rounds back to itself.
                lines.Write(c, brv::FlushSubnormal(float(fb * tap + flanged)));
                return float(dry * flanged + double(direct) + wet * tap);
            };
            const float y[2] = {voice(0), voice(1)};
            lines.Advance();
            out[0][i] = y[0];
            out[1][i] = y[1];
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
