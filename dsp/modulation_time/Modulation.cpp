/*
 * Gives the modulation pedals shared list parameters, number conversions and rate control. For a
 * note index of 0, SetSyncedRate and SetSweepRate take the rate in hertz; for others they multiply
 * the host tempo by NoteFactor. A tempo that yields no positive, finite rate leaves the oscillator
 * as it was.
 */
#include "dsp/modulation_time/Modulation.h"
#include "core/BiquadFilter.h"
#include "core/DSPAlgInterface.h"
#include "core/RateLimits.h"
#include "dsp/modulation_time/LFO.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brv {

namespace {
const std::vector<std::string>& TapLabels()
{
    static const std::vector<std::string> labels = {"Canceled", "Press On-Off to start"};
    return labels;
}
} // namespace

const std::vector<std::string>& SyncCoeffLabels()
{
    // The position in this list is the note index; entries 1 to 8 must stay in step with the
    // factors in NoteFactor.
    static const std::vector<std::string> labels = {"Off", "1/1", "1/2", "1/4", "1/4 T",
                                                    "1/8", "1/8 T", "1/16", "1/16 T"};
    return labels;
}

const std::vector<std::string>& WaveShapeLabels()
{
    static const std::vector<std::string> labels = {"Triangular", "Logarithmic", "Rectangular",
                                                    "Exponential", "Sinusoidal"};
    return labels;
}

void AddTempoSyncParameters(CBRVDSPAlgInterface& alg, int syncPosition)
{
    alg.parameters[ParamKey(syncPosition)] =
        new CParameter(&alg, "Sync coeff", SyncCoeffLabels(), 0, 8, 1, 0, kParamList);
    alg.parameters[ParamKey(syncPosition + 1)] = new CParameter(&alg, "Tap", TapLabels(), 0, 1, 1, 0, kParamList);
}

int32_t TruncToIndex(double value)
{
    // Tested before the cast, which is undefined for values outside the 32-bit range; NaN fails
    // the comparison too.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return int32_t(value);
}

int32_t NoteIndex(double syncValue)
{
    // Adding 0.5 rounds a stored list value to the nearest choice: 2.6 becomes 3.1, then 3.
    return TruncToIndex(syncValue + 0.5);
}

double NoteFactor(int32_t noteIndex)
{
    // Cycles per beat, counting a quarter note as the beat: "1/8 T" is index 6, factor 3, so a
    // tempo of 120 gives 360 cycles per minute, or 6 Hz.
    static const double factors[] = {0.25, 0.5, 1, 1.5, 2, 3, 4, 6};
    return noteIndex >= 1 && noteIndex <= 8 ? factors[noteIndex - 1] : 1.0;
}

void SetTempoRate(CLFO& lfo, double cyclesPerMinute)
{
    if (std::isfinite(cyclesPerMinute) && cyclesPerMinute > 0)
        lfo.SetRateBPM(float(cyclesPerMinute));
}

void SetSyncedRate(CLFO& lfo, int32_t noteIndex, double hostTempo, float hz)
{
    if (noteIndex == 0)
        lfo.SetFrequency(hz);
    else
        SetTempoRate(lfo, NoteFactor(noteIndex) * hostTempo);
}

void SetSweepRate(CLFO& lfo, int32_t noteIndex, double hostTempo, float hz)
{
    // A synchronised rate stays exact until the increment is rounded.
    const double rate = noteIndex == 0 ? double(hz) : NoteFactor(noteIndex) * hostTempo / 60.0;
    // A tempo that gives no positive rate keeps the previous one, as in SetTempoRate.
    const bool usable = noteIndex == 0 ? rate >= 0 : rate > 0;
    if (!usable || !std::isfinite(rate))
        return;
    // increment = 4 x rate / sample rate (or half that for the folded shapes).
    const double fastest = double(lfo.sampleRate) * (kMaxSweepIncrement / 4);
    // Lowered to the cap because SetFrequencyExact ignores a rate of half the sample rate or more
    // and would leave the old sweep running.
    lfo.SetFrequencyExact(std::min(rate, fastest));
}

void KeepDesignBelowHalfRate(CBiquadFilter& section)
{
    if (!(double(section.frequency) < 0.5 * double(section.sampleRate)))
        section.SetFrequency(float(BelowRateLimit(section.frequency, section.sampleRate)));
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    int64_t product = int64_t(a) * int64_t(b);
    bool negative = (product < 0) != (c < 0);
    // Magnitudes: |a x b| <= 2^62 and |c| <= 2^31 fit unsigned 64 bits.
    uint64_t p = product < 0 ? uint64_t(0) - uint64_t(product) : uint64_t(product);
    uint64_t d = c < 0 ? uint64_t(0) - uint64_t(int64_t(c)) : uint64_t(c);
    // Half the divisor is added to round to nearest, halves away from zero: 11 x 44100 / 10000 =
    // 48.51 gives 49.
    uint64_t q = (p + d / 2) / d;
    // The negative side reaches one further than the positive. A quotient out of range returns -1,
    // which can also be a regular result.
    if (q > (negative ? 2147483648u : 2147483647u))
        return -1;
    return int32_t(negative ? -int64_t(q) : int64_t(q));
}

} // namespace brv
