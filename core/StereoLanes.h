#pragma once
// Two channels' recurrences as the two lanes of one SSE2 register (every
// x86-64 processor has it): each lane does the IEEE operations a scalar loop
// does for its channel, in the same order, so both chains run in the time of
// one. Written with intrinsics because the compiler's own pairing of two
// scalar chains has been seen to drop a rounding to float.
#include <emmintrin.h>

namespace brv {

// Left in the low lane, right in the high one, widened to double.
inline __m128d LoadStereo(const float* left, const float* right, int i)
{
    return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(left + i), _mm_load_ss(right + i)));
}

// Rounds both lanes to float and back: the scalar float(d) stored and reread.
inline __m128d RoundToFloat(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

// Rounds both lanes to float and stores them.
inline void StoreStereo(__m128d v, float* left, float* right, int i)
{
    const __m128 f = _mm_cvtpd_ps(v);
    _mm_store_ss(left + i, f);
    _mm_store_ss(right + i, _mm_shuffle_ps(f, f, 1));
}

// Both lanes as floats, widened to double: the scalar double(float) of each.
inline __m128d WidenStereo(float left, float right) { return _mm_cvtps_pd(_mm_setr_ps(left, right, 0, 0)); }

// A lane whose exponent field is zero (zero or subnormal) becomes +0, as
// FlushSubnormal does for one float. In float operations alone, which keep a
// recurrence through it off the passes between the integer and float units:
// the exponent field alone, read as a float, is +0 exactly when it is zero.
inline __m128 FlushSubnormals(__m128 f)
{
    const __m128 exponent = _mm_and_ps(f, _mm_castsi128_ps(_mm_set1_epi32(0x7F800000)));
    return _mm_andnot_ps(_mm_cmpeq_ps(exponent, _mm_setzero_ps()), f);
}

// Left and right as floats in the two low lanes, the others 0.
inline __m128 LoadStereoFloats(const float* left, const float* right, int i)
{
    return _mm_unpacklo_ps(_mm_load_ss(left + i), _mm_load_ss(right + i));
}

// Stores the two low lanes.
inline void StoreStereoFloats(__m128 f, float* left, float* right, int i)
{
    _mm_store_ss(left + i, f);
    _mm_store_ss(right + i, _mm_shuffle_ps(f, f, 1));
}

// Phasers.
// Both lanes rounded to float with FlushSubnormals, widened back to double.
// Branches rather than a mask: in a recurrence through it a mask would
// lengthen every step, while the branches are predicted (zero lanes are rare
// in a signal and all there is in a silent channel), and a lane set to 0 no
// longer waits for its value.
inline __m128d RoundToFloatFlushed(__m128d v)
{
    const __m128 f = _mm_cvtpd_ps(v);
    const __m128i exponent = _mm_and_si128(_mm_castps_si128(f), _mm_set1_epi32(0x7F800000));
    const __m128i zero = _mm_cmpeq_epi32(exponent, _mm_setzero_si128());
    const __m128d wide = _mm_cvtps_pd(f);
    const int zeroLanes = _mm_movemask_ps(_mm_castsi128_ps(zero)) & 3;
    if (zeroLanes == 0)
        return wide;
    if (zeroLanes == 3)
        return _mm_setzero_pd();
    return zeroLanes == 1 ? _mm_unpackhi_pd(_mm_setzero_pd(), wide)   // (0, right)
                          : _mm_move_sd(_mm_setzero_pd(), wide);      // (left, 0)
}

} // namespace brv

