#pragma once
#include "core/ParRelations.h"
#include "core/StereoLanes.h"

#include <cstdint>
#include <emmintrin.h>
#include <type_traits>

// The delay lines of the chorus and flanger pedals: a left and a right line
// of one length with a common write position and a read position a centre
// delay behind it, allocated as one line set (DelayLines.h). A tap reads the
// centre delay plus a swept offset, linearly interpolated.
//
// Per frame the owner reads its taps, writes both lines, then calls Advance.
class CSweptDelayLines {
public:
    CSweptDelayLines() = default;
    ~CSweptDelayLines();
    CSweptDelayLines(const CSweptDelayLines&) = delete;
    CSweptDelayLines& operator=(const CSweptDelayLines&) = delete;

    // Full recomputation only: replaces both lines by cleared lines of
    // `length` samples and brings the write position inside them; lines that
    // already have that length stay, uncleared, and nothing is allocated.
    // When the memory cannot be had (or the length is below 1) the lines in
    // use stay as they are and the result is false.
    bool Allocate(int32_t length);
    bool HasLines() const { return line[0] != nullptr; }
    // Both lines to 0; positions kept.
    void Clear();
    // Read position `delay` samples behind the write position (0 .. length - 1).
    void SetCentreDelay(int32_t delay);
    int32_t CentreDelay() const;
    // `offset` limited to what keeps both interpolation points of a tap
    // inside the line around the centre delay; NaN gives 0.
    float LimitOffset(float offset) const;

    // The line's content of centre delay + d frames ago, d within LimitOffset.
    float Tap(int channel, float d) const
    {
        const float* l = line[channel];
        const int32_t whole = int32_t(d);
        float f = float(double(d) - whole);
        int32_t i = readPos - whole;
        int32_t j;
        if (d >= 0) {
            j = i - 1;
        } else {
            f = -f;
            j = i + 1;
        }
        i = Wrap(i);
        j = Wrap(j);
        return float((1.0 - double(f)) * l[i] + double(f) * l[j]);
    }
    // Tap of both lines at once: offsets d (left, right) in the two low lanes;
    // returns each tap widened to double, left in the low lane. The same
    // operations per line as Tap.
    __m128d TapStereo(__m128 d) const
    {
        const __m128i whole = _mm_cvttps_epi32(d);
        __m128 f = _mm_cvtpd_ps(_mm_sub_pd(_mm_cvtps_pd(d), _mm_cvtepi32_pd(whole)));
        // All ones where d >= 0: there the second point is one sample nearer.
        const __m128 ahead = _mm_cmpge_ps(d, _mm_setzero_ps());
        f = _mm_xor_ps(f, _mm_andnot_ps(ahead, _mm_set1_ps(-0.0f)));
        const __m128i mask = _mm_castps_si128(ahead);
        const __m128i i = _mm_sub_epi32(_mm_set1_epi32(readPos), whole);
        const __m128i j = _mm_add_epi32(_mm_add_epi32(i, _mm_set1_epi32(1)), _mm_add_epi32(mask, mask));
        int32_t at[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi32(WrapLanes(i), WrapLanes(j)));
        const __m128d near = _mm_setr_pd(double(line[0][at[0]]), double(line[1][at[2]]));
        const __m128d far = _mm_setr_pd(double(line[0][at[1]]), double(line[1][at[3]]));
        const __m128d fd = _mm_cvtps_pd(f);
        return _mm_cvtps_pd(_mm_cvtpd_ps(
            _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_set1_pd(1.0), fd), near), _mm_mul_pd(fd, far))));
    }
    void Write(int channel, float x) { line[channel][writePos] = x; }
    void Advance()
    {
        if (++writePos == length)
            writePos = 0;
        if (++readPos == length)
            readPos = 0;
    }

    float* line[2] = {nullptr, nullptr};
    int32_t length = 0;
    int32_t writePos = 0;
    int32_t readPos = 0;

private:
    // Wrap on each lane.
    __m128i WrapLanes(__m128i i) const
    {
        const __m128i n = _mm_set1_epi32(length);
        const __m128i over = _mm_cmpgt_epi32(i, _mm_sub_epi32(n, _mm_set1_epi32(1)));
        const __m128i under = _mm_cmplt_epi32(i, _mm_setzero_si128());
        return _mm_add_epi32(_mm_sub_epi32(i, _mm_and_si128(over, n)), _mm_and_si128(under, n));
    }
    int32_t Wrap(int32_t i) const
    {
        if (i >= length)
            return i - length;
        return i < 0 ? i + length : i;
    }
};

// A frame's split of both inputs, widened to double, left in the low lane:
// returns the part that is swept and sets `direct` to the part that passes
// dry (0 unless the split sets it). A split takes either one channel at a
// time, `(channel, x, direct)` with floats, or both lanes at once.
template <class Split>
__m128d SplitStereo(Split& split, float x0, float x1, __m128d& direct)
{
    if constexpr (std::is_invocable_v<Split&, int, float, float&>) {
        float direct0 = 0, direct1 = 0;
        const float swept0 = split(0, x0, direct0);
        const float swept1 = split(1, x1, direct1);
        direct = _mm_setr_pd(double(direct0), double(direct1));
        return _mm_setr_pd(double(swept0), double(swept1));
    } else {
        direct = _mm_setzero_pd();
        return split(brv::WidenStereo(x0, x1), direct);
    }
}

// Base of the chorus and flanger pedals, on a voice `Core` that owns the
// `lines`, sizes them with `Resize(sampleRate)`, reads its parameters with
// `Configure(alg, syncPosition)` and runs a block with `Run(in, out, frames,
// split)`. As it stands it is the plain pedal: the voice's parameters, then
// "Sync coeff"; the bass variants add their crossover.
template <class Core>
class TSweptDelayDSP : public CBRVParRelations {
public:
    using CBRVParRelations::CBRVParRelations;

    void Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames) override
    {
        // A closure rather than the function's address, so that the voice's loop inlines it.
        ProcessBlock(in, out, inPeaks, outPeaks, frames, [](int c, float x, float& direct) { return NoSplit(c, x, direct); });
    }
    void UpdateParameters(bool full) override { UpdateVoice(full, Core::kCount); }
    // Clears both lines; positions, sweep phases and gains stay.
    void Reset() override { core.lines.Clear(); }

    Core core;

protected:
    // The voice's part of UpdateParameters, "Sync coeff" at `syncPosition`.
    void UpdateVoice(bool full, int syncPosition)
    {
        if (full) {
            core.Resize(sampleRate);
            Reset();
            fullUpdateNeeded = false;
        }
        core.Configure(*this, syncPosition);
        parametersChanged = false;
    }
    // One block: bypass and pending recomputations, the input passed through
    // while there are no lines, otherwise the voice with `split` (the bass
    // variants' crossover).
    template <class Split>
    void ProcessBlock(float** in, float** out, float* inPeaks, float* outPeaks, int frames, Split split)
    {
        if (BeginProcess(in, out, inPeaks, outPeaks, frames))
            return;
        if (!core.lines.HasLines()) {
            CopyThrough(in, out, inPeaks, outPeaks, frames);
            return;
        }
        MeasurePeaks(in, frames, inPeaks);
        core.Run(in, out, frames, split);
        EndProcess(out, inPeaks, outPeaks, frames);
    }
    // The whole input takes the voice.
    static float NoSplit(int, float x, float&) { return x; }
};
