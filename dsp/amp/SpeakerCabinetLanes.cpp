#include "dsp/amp/SpeakerCabinetLanes.h"

#include "dsp/amp/SilenceGuard.h"

#include <emmintrin.h>

#include <algorithm>

#if defined(__x86_64__) && !defined(_WIN32)
// The Windows builds' compiler does not realign the stack for 32-byte
// spills, so the wide path is left to the other systems.
#define BRV_CABINET_AVX 1
#include <immintrin.h>
#endif

// The gain products (a section's, the input level's, the volume without a
// horn) and a section's output sum are done in float. The exact double
// product of two floats rounded once to float is the float product; the
// double sum of two floats rounded to float is the float sum, since 53 bits
// are at least twice 24 plus two, where rounding twice cannot differ from
// rounding once. The state updates stay in double.

namespace {

constexpr int kMax = kMaxCabinetSections;

// Per section two values, left first; sections 2p and 2p+1 fill one 16-byte
// (float) or 32-byte (double) slot, for the wide path.
struct alignas(32) LaneBank {
    double b1[2 * kMax], b2[2 * kMax], a1[2 * kMax], a2[2 * kMax];
    float gain[2 * kMax], z1[2 * kMax], z2[2 * kMax];
    // Cell k + 2: the latest output of section k; cell 1 the scaled input.
    float cell[2 * (kMax + 2)];
    // The speaker chain's output, kept until the horn chain's output of the
    // same sample arrives.
    float speakerOut[2 * kMax];
};

constexpr int kRingMask = kMax - 1;

// Two floats at `p` in the low lanes, zeros above.
inline __m128 LoadPair(const float* p)
{
    return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
}
inline void StorePair(float* p, __m128 v) { _mm_store_sd(reinterpret_cast<double*>(p), _mm_castps_pd(v)); }
inline __m128 Pair(float left, float right) { return _mm_setr_ps(left, right, 0, 0); }

class CLaneRun {
public:
    CLaneRun(const CabinetLane& l, const CabinetLane& r, int speaker, int horn, int frames)
        : left(l), right(r), speakerCount(speaker), count(speaker + horn), frames(frames),
          level(Pair(l.level, r.level)), volume(Pair(l.volume, r.volume)),
          wideVolume(_mm_cvtps_pd(volume)), hornGain(_mm_cvtps_pd(Pair(l.hornGain, r.hornGain)))
    {
        for (int k = 0; k < count; ++k) {
            const BiquadSection& sl = l.sections[k];
            const BiquadSection& sr = r.sections[k];
            const int at = 2 * k;
            bank.gain[at] = sl.gain, bank.gain[at + 1] = sr.gain;
            bank.b1[at] = sl.b1, bank.b1[at + 1] = sr.b1;
            bank.b2[at] = sl.b2, bank.b2[at + 1] = sr.b2;
            bank.a1[at] = sl.a1, bank.a1[at + 1] = sr.a1;
            bank.a2[at] = sl.a2, bank.a2[at + 1] = sr.a2;
            bank.z1[at] = l.states[k].z1, bank.z1[at + 1] = r.states[k].z1;
            bank.z2[at] = l.states[k].z2, bank.z2[at + 1] = r.states[k].z2;
        }
    }

    void Run(CabinetLaneWidth width)
    {
#ifdef BRV_CABINET_AVX
        if (hasAvx && width == CabinetLaneWidth::kWidest)
            RunWide();
        else
#endif
            RunNarrow();
        for (int k = 0; k < count; ++k) {
            left.states[k] = {bank.z1[2 * k], bank.z2[2 * k]};
            right.states[k] = {bank.z1[2 * k + 1], bank.z2[2 * k + 1]};
        }
    }

    static const bool hasAvx;

private:
    // float(level * OffsetExactZero(x)) of frame t, in the low lanes.
    __m128 Input(int t) const
    {
        __m128 x = _mm_unpacklo_ps(_mm_load_ss(left.input + t), _mm_load_ss(right.input + t));
        const __m128 zero = _mm_cmpeq_ps(x, _mm_setzero_ps());
        x = _mm_or_ps(_mm_and_ps(zero, _mm_set1_ps(brv::kSilenceOffset)), _mm_andnot_ps(zero, x));
        return _mm_mul_ps(level, x);
    }

    // ProcessSection on the input of section k, one step.
    void Section(int k)
    {
        const int at = 2 * k;
        const __m128 u = _mm_mul_ps(LoadPair(bank.gain + at), LoadPair(bank.cell + at + 2));
        const __m128 y = _mm_add_ps(u, LoadPair(bank.z1 + at));
        StorePair(bank.cell + at + 4, y);
        const __m128d ud = _mm_cvtps_pd(u), yd = _mm_cvtps_pd(y);
        const __m128d s1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(_mm_load_pd(bank.b1 + at), ud),
                                                 _mm_mul_pd(_mm_load_pd(bank.a1 + at), yd)),
                                      _mm_cvtps_pd(LoadPair(bank.z2 + at)));
        const __m128d s2 = _mm_sub_pd(_mm_mul_pd(_mm_load_pd(bank.b2 + at), ud),
                                      _mm_mul_pd(_mm_load_pd(bank.a2 + at), yd));
        StorePair(bank.z1 + at, _mm_cvtpd_ps(s1));
        StorePair(bank.z2 + at, _mm_cvtpd_ps(s2));
    }

    void Store(__m128 v, int n)
    {
        _mm_store_ss(left.output + n, v);
        _mm_store_ss(right.output + n, _mm_shuffle_ps(v, v, 1));
    }

    // The outputs of the samples leaving the speaker and the horn chain.
    void Emit(int t)
    {
        const int n = t - (speakerCount - 1);
        const bool horn = count > speakerCount;
        if (n >= 0 && n < frames) {
            const __m128 y = LoadPair(bank.cell + 2 * speakerCount + 2);
            if (horn)
                StorePair(bank.speakerOut + 2 * (n & kRingMask), y);
            else
                Store(_mm_mul_ps(volume, y), n);
        }
        const int m = t - (count - 1);
        if (horn && m >= 0 && m < frames) {
            const __m128d h = _mm_cvtps_pd(LoadPair(bank.cell + 2 * count + 2));
            const __m128d y = _mm_cvtps_pd(LoadPair(bank.speakerOut + 2 * (m & kRingMask)));
            Store(_mm_cvtpd_ps(_mm_mul_pd(wideVolume, _mm_add_pd(y, _mm_mul_pd(hornGain, h)))), m);
        }
    }

    void RunNarrow()
    {
        for (int t = 0; t < frames + count - 1; ++t) {
            if (t < frames)
                StorePair(bank.cell + 2, Input(t));
            // From the last section down, so that each reads its input before
            // the section before it overwrites it. While the cascade fills
            // or drains, only the sections holding a sample of this block run.
            for (int k = std::min(count - 1, t), lo = std::max(0, t - frames + 1); k >= lo; --k)
                Section(k);
            Emit(t);
        }
    }

#ifdef BRV_CABINET_AVX
    void RunWide();
#endif

    CabinetLane left, right;
    const int speakerCount, count, frames;
    const __m128 level, volume;
    const __m128d wideVolume, hornGain;
    LaneBank bank;
};

#ifdef BRV_CABINET_AVX
bool CpuHasAvx()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

const bool CLaneRun::hasAvx = CpuHasAvx();

// Sections 2p and 2p+1 (`at` = 4p) in one register each: they take
// different samples, so their lanes stay independent.
__attribute__((target("avx"))) inline void WidePair(LaneBank& bank, int at)
{
    // Their inputs are cells 2p+1 and 2p+2.
    const __m128 x = _mm_shuffle_ps(_mm_load_ps(bank.cell + at), _mm_load_ps(bank.cell + at + 4),
                                    _MM_SHUFFLE(1, 0, 3, 2));
    const __m128 u = _mm_mul_ps(_mm_load_ps(bank.gain + at), x);
    const __m128 y = _mm_add_ps(u, _mm_load_ps(bank.z1 + at));
    _mm_store_ps(bank.cell + at + 4, y);
    const __m256d ud = _mm256_cvtps_pd(u), yd = _mm256_cvtps_pd(y);
    const __m256d s1 = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_load_pd(bank.b1 + at), ud),
                                                   _mm256_mul_pd(_mm256_load_pd(bank.a1 + at), yd)),
                                     _mm256_cvtps_pd(_mm_load_ps(bank.z2 + at)));
    const __m256d s2 = _mm256_sub_pd(_mm256_mul_pd(_mm256_load_pd(bank.b2 + at), ud),
                                     _mm256_mul_pd(_mm256_load_pd(bank.a2 + at), yd));
    _mm_store_ps(bank.z1 + at, _mm256_cvtpd_ps(s1));
    _mm_store_ps(bank.z2 + at, _mm256_cvtpd_ps(s2));
}

// RunNarrow's steps with whole pairs of running sections in wide registers;
// a running section whose partner is idle (filling, draining, an odd count)
// runs alone.
__attribute__((target("avx"))) void CLaneRun::RunWide()
{
    for (int t = 0; t < frames + count - 1; ++t) {
        // Stored whole, so that the first pair's load forwards from it.
        if (t < frames)
            _mm_store_ps(bank.cell, _mm_movelh_ps(_mm_setzero_ps(), Input(t)));
        const int lo = std::max(0, t - frames + 1);
        int k = std::min(count - 1, t);
        if (k % 2 == 0)
            Section(k--);
        for (const int pairLo = lo + lo % 2; k > pairLo; k -= 2)
            WidePair(bank, 2 * (k - 1));
        if (lo % 2 != 0)
            Section(lo);
        Emit(t);
    }
}

#else
const bool CLaneRun::hasAvx = false;
#endif

} // namespace

void RunCabinetLanes(const CabinetLane& left, const CabinetLane& right, int speakerSections,
                     int hornSections, int frames, CabinetLaneWidth width)
{
    if (frames <= 0)
        return;
    CLaneRun run(left, right, speakerSections, hornSections, frames);
    run.Run(width);
}
