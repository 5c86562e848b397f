#pragma once
// The power amp's curves for both channels at once, one channel per lane of
// an SSE2 register, each lane with the double operations of EvalCurve on the
// row CurveRowIndex picks. The rows are widened to double once, and each
// table has a row of its low clamp in front and one of its high clamp after
// it, so a lane off the table needs no branch and no mask.
#include "dsp/amp/CurveTables.h"

#include <emmintrin.h>

#include <cstdint>

struct WideRow {
    double a, b, c, d;
};

// Where a curve's row index comes from: ((trunc(v * scale) + pre) >> shift) +
// offset. `below` and `above` bound the input: every v at or past a bound
// falls off the table on that side, and the bound itself indexes the row
// just off it (-1, or the row count).
struct CurveIndexing {
    double scale;
    int pre, shift, offset;
    double below, above;
};

constexpr CurveIndexing kSplitterIndexing{32, 0, 5, 16, -17, 16};
constexpr CurveIndexing kTubeIndexing{1, 56, 2, 0, -60, 200};
constexpr CurveIndexing kOutputIndexing{256, 0, 5, 8, -1.125, 1};

template <int Rows>
struct alignas(64) PaddedCurve {
    WideRow row[Rows + 2];

    // `rowAt(i)` is the table's row i.
    template <class RowAt>
    PaddedCurve(RowAt rowAt, double low, double high)
    {
        // A clamp row's cubic on a finite input is a zero plus the clamp,
        // which is the clamp exactly (none is zero).
        row[0] = {0, 0, 0, low};
        for (int i = 0; i < Rows; ++i) {
            const CurveRow& r = rowAt(i);
            row[i + 1] = {double(r.a), double(r.b), double(r.c), double(r.d)};
        }
        row[Rows + 1] = {0, 0, 0, high};
    }
};

// Both lanes' rows of a padded curve, for float inputs in the two low lanes.
// The input is clamped to the indexing's bounds, which changes no lane on the
// table and keeps every other one off it on its side; NaN goes to the low
// side, since the maximum returns its second operand for NaN, as
// CurveRowIndex sends NaN to the low clamp.
struct RowLanes {
    uint32_t left, right;
    __m128d v;   // the clamped input, widened for the cubic

    RowLanes(__m128 input, const CurveIndexing& ix)
    {
        const __m128 clamped =
            _mm_min_ps(_mm_max_ps(input, _mm_set1_ps(float(ix.below))), _mm_set1_ps(float(ix.above)));
        v = _mm_cvtps_pd(clamped);
        // The scales are powers of two and the clamped inputs small, so the
        // product in float is the one in double.
        __m128i i = _mm_add_epi32(_mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_set1_ps(float(ix.scale)))),
                                  _mm_set1_epi32(ix.pre));
        // Arithmetic shift: a floor division, as the row layout expects.
        i = _mm_add_epi32(_mm_sra_epi32(i, _mm_cvtsi32_si128(ix.shift)), _mm_set1_epi32(ix.offset + 1));
        // Rows of a padded curve are never negative.
        left = uint32_t(_mm_cvtsi128_si32(i));
        right = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1)));
    }
};

// EvalCurveRow with the left lane's row and the right lane's.
inline __m128d EvalRowLanes(const WideRow& l, const WideRow& r, __m128d v)
{
    const __m128d abL = _mm_loadu_pd(&l.a), abR = _mm_loadu_pd(&r.a);
    const __m128d cdL = _mm_loadu_pd(&l.c), cdR = _mm_loadu_pd(&r.c);
    const __m128d a = _mm_unpacklo_pd(abL, abR), b = _mm_unpackhi_pd(abL, abR);
    const __m128d c = _mm_unpacklo_pd(cdL, cdR), d = _mm_unpackhi_pd(cdL, cdR);
    return _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(a, v), b), v), c), v), d);
}

// EvalCurve(rows, Rows, CurveRowIndex(v, ...), v, low, high) per lane.
template <int Rows>
inline __m128d EvalCurveLanes(const PaddedCurve<Rows>& left, const PaddedCurve<Rows>& right, const CurveIndexing& ix,
                              __m128 v)
{
    const RowLanes r(v, ix);
    return EvalRowLanes(left.row[r.left], right.row[r.right], r.v);
}

// The power amp's tables, padded (PowerAmpGuitarDSP.cpp).
extern const PaddedCurve<32> kPaddedSplitterA, kPaddedSplitterB;
extern const PaddedCurve<64> kPaddedEL34, kPadded6L6;
extern const PaddedCurve<16> kPaddedOutput;
