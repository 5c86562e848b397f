#pragma once
#include "core/Numerics.h"
#include "core/StereoLanes.h"
#include "dsp/modulation_time/FilterStages.h"
#include "dsp/modulation_time/LFO.h"

// The swept allpass chain of the phasers: per channel six first-order allpass
// stages with one common coefficient, fed back from the last stage to the
// first. The coefficient follows the oscillator's parabolic sine.
struct CPhaserChain {
    static constexpr int kStages = 6;

    // Sweep from 350 Hz up to 350 + 4170 Hz x depth / 100, as fractions of
    // half the sample rate; feedback 0.75 at resonance 100.
    void Configure(double sampleRate, float depth, float resonance);
    // Stage coefficient for the oscillator value v (-1..1); the sweep position
    // is used as the fraction directly, without a tangent.
    float Coefficient(float v) const { return Coefficient(v, sweepSpan, sweepMinimum); }
    static float Coefficient(float v, float span, float minimum)
    {
        const float x = (v + 1.0f) * 0.5f * span + minimum;
        return float((double(x) - 1.0) / (double(x) + 1.0));
    }

    // `frames` frames of both channels, left in the low lane, each frame on
    // the coefficient of `lfo`'s value, which then ticks once. Per frame
    // front(x) takes the two inputs (floats) to the chain's input (floats
    // widened to double), and back(x, input, u) returns the two outputs
    // (floats) from the inputs, the chain's input and its output u. States,
    // feedback memories and oscillator stay in registers through the block.
    //
    // Both run outside the chain's recurrence, on states of their own, so
    // they are placed after a later frame's chain: the processor, serving the
    // oldest operations first, then never makes the chain wait for them.
    template <class Front, class Back>
    void Process(float** in, float** out, int frames, CLFO& lfo, Front&& front, Back&& back)
    {
        if (frames <= 0)
            return;
        const float* inLeft = in[0];
        const float* inRight = in[1];
        float* outLeft = out[0];
        float* outRight = out[1];
        const float span = sweepSpan, minimum = sweepMinimum;
        const __m128d fb = _mm_set1_pd(double(feedback));
        __m128d memory = brv::WidenStereo(feedbackMemory[0], feedbackMemory[1]);
        __m128d s0 = StageStates(0), s1 = StageStates(1), s2 = StageStates(2), s3 = StageStates(3),
                s4 = StageStates(4), s5 = StageStates(5);
        CLFO sweep = lfo;
        float a = 0;
        // Inlined at both calls, so that the states stay in registers.
        auto chain = [&](__m128d input) __attribute__((always_inline)) {
            const __m128d g = _mm_set1_pd(double(a));
            __m128d u = brv::RoundToFloat(_mm_add_pd(_mm_mul_pd(memory, fb), input));
            Stage(g, u, s0);
            Stage(g, u, s1);
            Stage(g, u, s2);
            Stage(g, u, s3);
            Stage(g, u, s4);
            Stage(g, u, s5);
            memory = u;
            return u;
        };
        // Both inputs first: a host may pass one buffer for several channels.
        auto load = [&](int i) { return _mm_unpacklo_ps(_mm_load_ss(inLeft + i), _mm_load_ss(inRight + i)); };
        auto store = [&](int i, __m128 y) {
            _mm_store_ss(outLeft + i, y);
            _mm_store_ss(outRight + i, _mm_shuffle_ps(y, y, 1));
        };
        int i = 0;
        __m128 x = load(0);
        __m128d input = front(x);
        if (Silent()) {
            // A chain of exact zeros fed ±0 stays exact zeros and puts out
            // +0, whatever the coefficient: it waits for its first input.
            while (_mm_movemask_pd(_mm_cmpeq_pd(input, _mm_setzero_pd())) == 3) {
                const float value = sweep.value;
                sweep.Tick();
                store(i, back(x, input, _mm_setzero_pd()));
                if (++i == frames) {
                    lfo = sweep;
                    SetCoefficient(Coefficient(value, span, minimum));
                    return;
                }
                x = load(i);
                input = front(x);
            }
        }
        a = Coefficient(sweep.value, span, minimum);
        sweep.Tick();
        __m128d u = chain(input);
        for (++i; i < frames; ++i) {
            a = Coefficient(sweep.value, span, minimum);
            sweep.Tick();
            const __m128 nextX = load(i);
            const __m128d nextInput = front(nextX);
            const __m128d nextU = chain(nextInput);
            store(i - 1, back(x, input, u));
            x = nextX;
            input = nextInput;
            u = nextU;
        }
        store(frames - 1, back(x, input, u));
        lfo = sweep;
        const __m128d states[kStages] = {s0, s1, s2, s3, s4, s5};
        for (int s = 0; s < kStages; ++s)
            brv::StoreStereo(states[s], &stages[s].state, &stages[kStages + s].state, 0);
        brv::StoreStereo(memory, &feedbackMemory[0], &feedbackMemory[1], 0);
        SetCoefficient(a);
    }
    // The phasers' mix of the chain output u (floats widened to double) with
    // the input x, in float: wet u + dry x.
    static __m128 Mix(__m128d u, __m128 x, __m128 wet, __m128 dry)
    {
        return _mm_add_ps(_mm_mul_ps(wet, _mm_cvtpd_ps(u)), _mm_mul_ps(dry, x));
    }
    // Stage states and feedback memories to 0.
    void Clear();

    float sweepSpan = 0;
    float feedback = 0;
    float sweepMinimum = 0;
    CAllpassStage stages[2 * kStages];   // left's six, then right's
    float feedbackMemory[2] = {0, 0};

private:
    // Every stage state and feedback memory is +0.
    bool Silent() const;
    void SetCoefficient(float a);
    __m128d StageStates(int s) const { return brv::WidenStereo(stages[s].state, stages[kStages + s].state); }
    // One allpass stage of both channels: y = g u + state, flushed;
    // state = u - y g; u becomes y.
    static void Stage(__m128d g, __m128d& u, __m128d& state)
    {
        const __m128d y = brv::RoundToFloatFlushed(_mm_add_pd(_mm_mul_pd(g, u), state));
        state = brv::RoundToFloat(_mm_sub_pd(u, _mm_mul_pd(y, g)));
        u = y;
    }
};
