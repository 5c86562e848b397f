#pragma once
// Pieces that the modulation pedals share: the tempo-sync note values, the
// choice lists of their common parameters, the rate hand-over to the
// oscillator, and their filters' designs at a new sample rate.
#include <cstdint>
#include <string>
#include <vector>

class CBiquadFilter;
class CBRVDSPAlgInterface;
class CLFO;

namespace brv {

// "Sync coeff" choices: "Off", then the note values 1/1 .. 1/16 T.
const std::vector<std::string>& SyncCoeffLabels();
// "Wave shape" choices, in the order of CLFO's shapes.
const std::vector<std::string>& WaveShapeLabels();

// Files the "Sync coeff" list (position `syncPosition` of the pedal's table)
// and the "Tap" switch after it, as every tempo-synchronised pedal has them.
void AddTempoSyncParameters(CBRVDSPAlgInterface& alg, int syncPosition);

// Whole part of a real value, 0 for a value that is not finite or lies
// outside the 32-bit range (so stored junk never meets an integer conversion).
int32_t TruncToIndex(double value);
// Note index of a "Sync coeff" value: rounded half up.
int32_t NoteIndex(double syncValue);
// Beats per note-value cycle multiplier: 1..8 give 0.25, 0.5, 1, 1.5, 2, 3,
// 4, 6; every other index 1.
double NoteFactor(int32_t noteIndex);

// Passes a rate that comes from a tempo (the host's, a tapped one or a BPM
// knob) to the oscillator. A tempo that is not finite or not positive (a host
// that reports 0) keeps the previous rate.
void SetTempoRate(CLFO& lfo, double cyclesPerMinute);
// Rate of a pedal with a "Rate" knob in Hz: with a note index other than 0
// the host tempo x the note factor (as SetTempoRate), otherwise the knob (0 Hz
// holds the sweep).
void SetSyncedRate(CLFO& lfo, int32_t noteIndex, double hostTempo, float hz);

// Largest ramp change per sample of a sweep: the oscillator then stays
// within -1..1 and a swept tap within its delay line.
constexpr double kMaxSweepIncrement = 0.5;
// Rate guard of the swept pedals (chorus, flanger, their bass variants and
// the auto wah): SetSyncedRate, but the synchronised rate is not rounded
// before the increment is (SetFrequencyExact), a rate that is not finite or is
// negative (a tapped or stored one) keeps the previous increment, and a faster
// rate is capped at the one whose increment is kMaxSweepIncrement. 0 Hz from
// the knob holds the sweep.
void SetSweepRate(CLFO& lfo, int32_t noteIndex, double hostTempo, float hz);

// For a section whose sample rate has just changed: a design frequency at or
// past half the new rate (kept from a higher rate, or the default), where the
// design folds over, is brought below the rate's limit; the pedal's own
// frequency, refused at such a rate too, would otherwise leave it there. Any
// other design stays as it is.
void KeepDesignBelowHalfRate(CBiquadFilter& section);

// a x b / c with a 64-bit intermediate, rounded to the nearest integer (halves
// away from zero); -1 when c is 0 or the result does not fit 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

} // namespace brv
