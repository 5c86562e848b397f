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

} // namespace brv
