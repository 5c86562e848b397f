#pragma once
#include "dsp/modulation_time/LFO.h"
#include "dsp/modulation_time/SweptDelay.h"

// The voice that the chorus and the bass chorus share: per channel a delay
// line read around 6 ms, swept by one parabolic sine whose depth differs per
// channel by "Stereo". No feedback.
struct CChorusCore {
    // Positions of the parameters that both pedals have first.
    enum { kMix, kRate, kDepth, kStereo, kCount };
    // Files "Mix", "Rate", "Depth" and "Stereo" at positions 0 to 3.
    static void AddParameters(CBRVDSPAlgInterface& alg);

    // The sweep starts at 0 and opens on its positive arch (the delay grows).
    CChorusCore();

    // Full recomputation: cleared lines for the sample rate; the sweep keeps
    // its phase. Without memory for them the lines in use and their sizes stay.
    void Resize(double sampleRate);
    // Gains, per-channel excursions, read position and sweep rate from the
    // four parameters and the "Sync coeff" at `syncPosition`.
    void Configure(const CBRVDSPAlgInterface& alg, int syncPosition);

    // The frames of a block. `split(channel, x, low)` returns the part of the
    // input x that is chorused and may set `low` (0 otherwise), the part that
    // passes dry: out = dry x chorused + low + wet x tap.
    template <class Split>
    void Run(float** in, float** out, int frames, Split split)
    {
        const double wet = wetGain, dry = dryGain;
        for (int i = 0; i < frames; ++i) {
            // Both inputs first: a host may pass one buffer for several channels.
            const float x[2] = {in[0][i], in[1][i]};
            const float v = lfo.value;
            lfo.Tick();
            float y[2];
            for (int c = 0; c < 2; ++c) {
                const float tap = lines.Tap(c, float(double(excursion[c]) * v));
                float low = 0;
                const float high = split(c, x[c], low);
                lines.Write(c, high);
                y[c] = float(dry * high + double(low) + wet * tap);
            }
            lines.Advance();
            out[0][i] = y[0];
            out[1][i] = y[1];
        }
    }

    CSweptDelayLines lines;
    CLFO lfo;                 // parabolic sine, read directly
    int32_t range = 0;        // samples of delay change at "Depth" 100 and "Stereo" 0
    int32_t centre = 0;       // samples of delay at the sweep's zero
    float excursion[2] = {0, 0};   // samples at sweep value 1, left and right
    float wetGain = 0;
    float dryGain = 1;
};

// Chorus: each channel mixed with a copy of itself from a delay swept around
// 6 ms by a slow oscillator.
class CBRVChorusDSP : public TSweptDelayDSP<CChorusCore> {
public:
    CBRVChorusDSP(double sampleRate, int maxBlockSize);
};
