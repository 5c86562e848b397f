#pragma once
// Crossover of the bass pedals ("Impact"): one section per channel splits the
// input in front of the effect; the band below the crossover passes dry and
// undelayed. The pedals differ in design, choices and switch-off point.
#include "core/BiquadFilter.h"
#include "core/StereoLanes.h"

#include <cstddef>
#include <cstdint>

class CBRVDSPAlgInterface;

namespace brv {

// Files the three-way "Impact" list of the bass chorus and bass flanger
// (strongest split first, no split last) at `position`.
void AddImpactParameter(CBRVDSPAlgInterface& alg, int position);

// Fresh sections (states 0) of design `type` at the sample rate truncated to
// whole hertz, on `frequency`; one the design rejects leaves its default,
// brought below the rate's limit where it lies past half the rate.
void RebuildCrossover(CBiquadFilter* sections, int count, double sampleRate, int type, float frequency);

template <size_t N>
void RebuildCrossover(CBiquadFilter (&sections)[N], double sampleRate, int type, float frequency)
{
    RebuildCrossover(sections, int(N), sampleRate, type, frequency);
}

// Every section to `frequency`, states kept; one the design rejects (0, or
// half the sample rate and up) leaves the last design in place.
template <size_t N>
void SetCrossover(CBiquadFilter (&sections)[N], float frequency)
{
    for (CBiquadFilter& s : sections)
        s.SetFrequency(frequency);
}

// The two channels' sections as the two lanes of one register, on copies of
// their coefficients and states: each lane does the operations of its
// section's ProcessSample. Copied in before a block and back after it.
class CStereoSection {
public:
    CStereoSection() = default;
    explicit CStereoSection(const CBiquadFilter (&s)[2]) : CStereoSection(s[0], s[1]) {}
    CStereoSection(const CBiquadFilter& left, const CBiquadFilter& right)
        : g(WidenStereo(left.g, right.g)), a1(WidenStereo(left.a1, right.a1)), a2(WidenStereo(left.a2, right.a2)),
          b1(WidenStereo(left.b1, right.b1)), b2(WidenStereo(left.b2, right.b2)),
          s1(WidenStereo(left.s1, right.s1)), s2(WidenStereo(left.s2, right.s2))
    {
    }
    // The states back into the sections.
    void Store(CBiquadFilter (&s)[2]) const { Store(s[0], s[1]); }
    void Store(CBiquadFilter& left, CBiquadFilter& right) const
    {
        const __m128 f1 = _mm_cvtpd_ps(s1), f2 = _mm_cvtpd_ps(s2);
        left.s1 = _mm_cvtss_f32(f1);
        right.s1 = _mm_cvtss_f32(_mm_shuffle_ps(f1, f1, 1));
        left.s2 = _mm_cvtss_f32(f2);
        right.s2 = _mm_cvtss_f32(_mm_shuffle_ps(f2, f2, 1));
    }
    // One frame: x and the result are floats widened to double.
    __m128d Process(__m128d x)
    {
        const __m128d u = RoundToFloatFlushed(_mm_mul_pd(g, x));
        const __m128d y = RoundToFloatFlushed(_mm_add_pd(s1, u));
        s1 = RoundToFloat(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, u), _mm_mul_pd(a1, y)), s2));
        s2 = RoundToFloat(_mm_sub_pd(_mm_mul_pd(b2, u), _mm_mul_pd(a2, y)));
        return y;
    }

private:
    __m128d g{}, a1{}, a2{}, b1{}, b2{};
    __m128d s1{}, s2{};
};

// Crossover of "Impact" choice `choice` (whole part of its value) from the
// pedal's table; any other choice keeps `current`.
template <size_t N>
float ImpactCrossover(int32_t choice, const float (&table)[N], float current)
{
    return choice >= 0 && size_t(choice) < N ? table[choice] : current;
}

} // namespace brv
