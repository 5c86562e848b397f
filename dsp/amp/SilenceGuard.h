#pragma once
// Input guard of the amp models (cabinets, preamps, tone stacks): a sample of
// exactly 0, of either sign, enters as a tiny constant, so that silence keeps
// the recursive filters out of the subnormal range. NaN passes unchanged.

namespace brv {

constexpr float kSilenceOffset = 1e-8f;

inline float OffsetExactZero(float x) { return x == 0.0f ? kSilenceOffset : x; }

} // namespace brv
