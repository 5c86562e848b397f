/*
 * Passes stereo audio through while collecting the sum of both channels into blocks, and estimates
 * the pitch of each full block on the processing thread. A band-passed copy gives a coarse
 * frequency by autocorrelation; the unfiltered copy gives precise spectral peaks, which count only
 * where they agree with the coarse value. Agreeing results are averaged, smoothed, matched to the
 * nearest note and published through a sequence-counted channel that the panel can read without
 * locks. A full parameter update must come before the first block, because it creates the
 * detector.
 */
#include "dsp/drive_eq_dynamics/AutoTunerDSP.h"

#include "core/RateLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

enum { kA4, kToneFrequency };

const struct {
    const char* name;
    std::vector<float> values;
} kPresets[] = {
    {"Default", {440, 440}},
};

// Serves both as the step between notes and as the tolerance around the coarse estimate in
// CSpectralPitch::Estimate.
const double kSemitone = std::pow(2.0, 1.0 / 12.0);
// The smoothing low-pass's corner is 300/4097 of the analysis block rate
// (about 0.79 Hz at 44100 Hz).
constexpr int kSmoothingCorner = 300;
constexpr float kLevelWindowDb = 45;
// Near half the rate the band-pass design and the bin range break down, so
// the highest analysed frequency stays below the rate's limit.
float HighestFrequency(int sampleRate)
{
    return float(brv::BelowRateLimit(CPitchDetector::kHighest, sampleRate));
}

} // namespace

// ---- reading channel ---------------------------------------------------------

CTunerReadingChannel::CTunerReadingChannel()
{
    Publish(TunerReading{{}, 0, 0});
}

// Works for a single writer only: the counter is read and then stored in separate steps, so two
// overlapping calls could leave it even while the data is still changing.
void CTunerReadingChannel::Publish(const TunerReading& r)
{
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof r.note, "the note text travels in one word");
    std::memcpy(&bits, r.note, sizeof bits);
    const uint32_t s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    // Keeps the odd count ahead of the data: a reader that picks up any new value below then also
    // finds the counter changed and retries.
    std::atomic_thread_fence(std::memory_order_release);
    note.store(bits, std::memory_order_relaxed);
    frequency.store(r.frequency, std::memory_order_relaxed);
    deviation.store(r.deviation, std::memory_order_relaxed);
    // The release order makes the three values visible to a reader that acquires this even count.
    sequence.store(s + 2, std::memory_order_release);
}

TunerReading CTunerReadingChannel::Read() const
{
    TunerReading r;
    for (;;) {
        const uint32_t before = sequence.load(std::memory_order_acquire);
        const uint64_t bits = note.load(std::memory_order_relaxed);
        r.frequency = frequency.load(std::memory_order_relaxed);
        r.deviation = deviation.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // Accepts the copy only if no publication was running or began meanwhile. If the count was
        // 4 before and is 5 or 6 now, the values may be mixed and are read again.
        if ((before & 1) == 0 && sequence.load(std::memory_order_relaxed) == before) {
            std::memcpy(r.note, &bits, sizeof bits);
            r.note[sizeof r.note - 1] = 0;
            return r;
        }
    }
}

// ---- band-pass prefilter -------------------------------------------------------

CBandPassPrefilter::CBandPassPrefilter(int sampleRate, int length, float lowest, float highest)
    : length(length)
{
    // Prewarped to match the substitution below, so the band edges fall exactly on the requested
    // frequencies. With 50 and 2200 Hz at 44100 Hz, w1 is about 0.0142 and w2 about 0.632, which
    // puts the centre near 333 Hz.
    const double w1 = 4 * std::tan(M_PI * lowest / sampleRate);
    const double w2 = 4 * std::tan(M_PI * highest / sampleRate);
    const double bw = w2 - w1;
    const double w0sq = w1 * w2;
    // B s / (s^2 + B s + W0^2) through s = 4 (z - 1) / (z + 1).
    const double g = 1 + bw / 4 + w0sq / 16;
    b0 = (bw / 4) / g;
    b2 = -b0;
    a1 = -2 * (1 - w0sq / 16) / g;
    a2 = (1 - bw / 4 + w0sq / 16) / g;
}

void CBandPassPrefilter::Run(float* block)
{
    for (int i = 0; i < length; ++i) {
        const float x = block[i];
        const float y = float(b0 * x + b2 * x2 - a1 * y1 - a2 * y2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        block[i] = y;
    }
}

// ---- autocorrelation -------------------------------------------------------------

CAutocorrelationPitch::CAutocorrelationPitch(int size, int sampleRate)
    : size(size), sampleRate(float(sampleRate)), lagWeights(size_t(size / 2)), fft(size)
{
    // Built by repeated subtraction in single precision: 1 - lag / (size/2).
    const float decrement = 1.0f / float(size / 2);
    float w = 1;
    lagWeights[0] = 1;
    for (int lag = 1; lag < size / 2; ++lag) {
        w -= decrement;
        lagWeights[size_t(lag)] = w;
    }
}

// Squares the spectrum and transforms it back, which gives the circular autocorrelation. Its
// second half mirrors the first, so only lags below size / 2 are used. The peak search only
// compares values, so the scaling of the transforms does not matter.
float CAutocorrelationPitch::Estimate(float* r)
{
    fft.Transform(r, 1);
    // The power spectrum; the DC and Nyquist pair is squared like the others.
    for (int k = 0; k < size / 2; ++k) {
        const float a = r[2 * k], b = r[2 * k + 1];
        r[2 * k] = float(double(a) * a + double(b) * b);
        r[2 * k + 1] = 0;
    }
    fft.Transform(r, -1);
    const int half = size / 2;
    for (int lag = 1; lag < half; ++lag)
        r[lag] *= lagWeights[size_t(lag)];
    std::fill(r + half, r + size, 0.0f);

    // Without a peak, best stays 1 and the result is the sample rate itself, a hint so high that
    // no peak spacing can agree with it.
    int best = 1;
    bool found = false;
    for (int i = 1; i <= half - 2; ++i) {
        const float rise = r[i] - r[i - 1], next = r[i + 1] - r[i];
        // True where the curve rises into i and falls after it; a flat top does not count. On
        // equal heights the shorter lag wins. A best lag of 100 at 44100 Hz gives 441 Hz and lag
        // 99 gives 445.5 Hz, hence the need for the finer spectral step.
        if (double(rise) * next < 0 && next < 0 && (!found || r[i] > r[best])) {
            best = i;
            found = true;
        }
    }
    return sampleRate / float(best);
}

// ---- spectral peaks ----------------------------------------------------------------

CSpectralPitch::CSpectralPitch(int length, int sampleRate, float lowest, float highest,
                               float levelWindowDb)
    : size(length - 1), half(size / 2), sampleRate(float(sampleRate)),
      levelWindowDb(levelWindowDb), phaseTolerance(1.2f / float(size)), window(size_t(size)),
      magnitude1(size_t(half)), phase1(size_t(half)), magnitude2(size_t(half)),
      phase2(size_t(half)), work(size_t(size)), fft(size)
{
    // At 44100 Hz and a size of 4096 a bin is about 10.77 Hz wide, so 50 Hz rounds to bin 5 and
    // 2200 Hz to bin 204.
    const float binWidth = this->sampleRate / float(size);
    lowestBin = int(std::round(lowest / binWidth));
    highestBin = std::min(int(std::round(highest / binWidth)), half - 1);
    for (int i = 0; i < size; ++i)
        window[size_t(i)] = float(0.5 * (1 - std::cos(2 * M_PI * i / size)));
}

void CSpectralPitch::Analyse(const float* from, float* magnitudeDb, float* phase)
{
    for (int i = 0; i < size; ++i)
        work[size_t(i)] = from[i] * window[size_t(i)];
    fft.Transform(work.data(), 1);
    // The peak search reads no bin from highestBin up.
    for (int k = 0; k < highestBin; ++k) {
        const double a = work[size_t(2 * k)], b = work[size_t(2 * k + 1)];
        // The transform's sines carry the plus sign: negated, these are the
        // phases that advance with time.
        phase[k] = float(-std::atan2(b, a));
        const double root = std::sqrt(a * a + b * b);
        // An empty bin gets -100 dB because log10(0) is minus infinity, and the difference of two
        // such neighbours in the peak test would be NaN.
        magnitudeDb[k] = root == 0 ? -100.0f : float(20 * std::log10(root));
    }
}

void CSpectralPitch::Reset()
{
    std::fill(std::begin(peakBins), std::end(peakBins), 0);
    std::fill(std::begin(peakFrequencies), std::end(peakFrequencies), 0.0f);
}

float CSpectralPitch::Estimate(const float* block, float hint)
{
    Analyse(block, magnitude1.data(), phase1.data());
    // Starts one sample later, which is why the block must hold size + 1 samples.
    Analyse(block + 1, magnitude2.data(), phase2.data());
    const float* m = magnitude1.data();
    // Tests bin i + 1, not i. The loops stop at highestBin - 2 so that i + 2 stays within the bins
    // Analyse has filled.
    auto isPeak = [m](int i) {
        const float rise = m[i + 1] - m[i], next = m[i + 2] - m[i + 1];
        return double(rise) * next < 0 && next < 0;
    };

    // Starting at 0 keeps the reference from falling below 0 dB: if the strongest peak is at -10
    // dB, a 45 dB window still ends at -45 dB, not -55.
    float level = 0;
    for (int i = 0; i < highestBin - 2; ++i)
        if (isPeak(i))
            level = std::max(level, m[i + 1]);
    int stored = 0;
    for (int i = 0; i < highestBin - 2 && stored < kMaxPeaks; ++i)
        if (isPeak(i) && m[i + 1] > level - levelWindowDb)
            peakBins[stored++] = i + 1;
    const int count = std::min(stored, kMaxPeaks - 1);

    for (int i = 0; i < count; ++i) {
        const int b = peakBins[i];
        if (b <= lowestBin)
            continue;
        // A tone at the centre of bin b advances by this angle per sample; the remainder d tells
        // how far off centre it lies. For 440 Hz at 44100 Hz and size 4096, bin 41 (441.43 Hz)
        // expects 0.06289 rad, d is about -0.0002, and the sum comes back to 440 Hz.
        const double expected = 2 * M_PI * b / size;
        double d = std::fmod(double(phase2[size_t(b)]) - phase1[size_t(b)] - expected + M_PI, 2 * M_PI);
        // fmod keeps the sign of its first operand, so negative remainders are lifted by a full
        // turn before pi is taken off again.
        if (d <= 0)
            d += 2 * M_PI;
        d -= M_PI;                                   // into (-pi, pi]
        // With a tolerance of 1.2 / size this accepts offsets under 0.6 of a bin, about 6.5 Hz at
        // 44100 Hz and size 4096.
        if (std::fabs(d) / M_PI < phaseTolerance)
            peakFrequencies[i] = float(sampleRate * (double(b) / size + d / (2 * M_PI)));
    }

    const double low = hint / kSemitone, high = hint * kSemitone;
    // A lone peak, as from a sine, has no spacing to measure, so its own frequency is tested
    // against the hint.
    if (count == 1) {
        const double f = peakFrequencies[0];
        return f > low && f < high ? float(f) : 0.0f;
    }
    // Neighbouring harmonics lie one fundamental apart. Peaks at 440, 880, 1320 and 2200 Hz give
    // spacings of 440, 440 and 880; with a hint near 440 the last is rejected and the mean is 440.
    double sum = 0;
    int agreeing = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const double spacing = float(peakFrequencies[i + 1] - peakFrequencies[i]);
        if (spacing > low && spacing < high) {
            sum += spacing;
            ++agreeing;
        }
    }
    return agreeing ? float(sum / agreeing) : 0.0f;
}

// ---- detector ---------------------------------------------------------------------

CPitchDetector::CPitchDetector(int length, int sampleRate)
    : sampleRate(sampleRate), length(length),
      coarse(length - 1, sampleRate),
      spectral(length, sampleRate, kLowest, HighestFrequency(sampleRate), kLevelWindowDb),
      prefilter(sampleRate, length, kLowest, HighestFrequency(sampleRate)),
      work(size_t(length))
{
    SetA4(440);
    // Second-order Butterworth low-pass run once per analysis block.
    const float blockRate = float(double(sampleRate) / length);
    // The sample rate cancels out here, so the coefficients are the same at every rate. Their gain
    // for a constant input is 1, so a steady pitch passes unchanged.
    const double k = std::tan(M_PI * kSmoothingCorner * blockRate / sampleRate);
    const double d = 1 + std::sqrt(2.0) * k + k * k;
    b0 = k * k / d;
    b1 = 2 * k * k / d;
    b2 = b0;
    a1 = 2 * (k * k - 1) / d;
    a2 = (1 - std::sqrt(2.0) * k + k * k) / d;
}

void CPitchDetector::Reset()
{
    std::fill(std::begin(noteText), std::end(noteText), 0);
    // Both filters are recursive: a NaN left in their state would spoil every later block.
    x1 = x2 = y1 = y2 = 0;
    smoothed = 0;
    deviation = 0;
    std::fill(std::begin(history), std::end(history), 0.0f);
    spectral.Reset();
    prefilter.Reset();
}

void CPitchDetector::SetA4(double a4)
{
    // A4 is 57 semitones above C0 (4 octaves and 9 steps), so 440 Hz gives about 16.35 Hz.
    f0 = double(float(a4)) / std::pow(kSemitone, 57);
}

double CPitchDetector::NoteFrequency(int index) const
{
    return f0 * std::pow(kSemitone, index);
}

// Counts semitone steps down to C0, then takes the nearest in Hz of the notes around that count.
// 450 Hz counts 58 steps, but note 57 is 10 Hz away and note 58 about 16, so 57 is returned. An
// input of 0 gives -1, meaning no note.
int CPitchDetector::NoteIndex(double y) const
{
    // Bounded, so a runaway value cannot hold the audio thread.
    constexpr int kMaxNote = 1000;
    int count = 0;
    for (double v = y; v > f0 && count < kMaxNote; v /= kSemitone)
        ++count;
    auto distance = [&](int index) { return std::min(std::fabs(y - NoteFrequency(index)), 20000.0); };
    int best = distance(count) < distance(count - 1) ? count : count - 1;
    if (distance(count + 1) < distance(best))
        best = count + 1;
    return best;
}

void CPitchDetector::Name(int index)
{
    static const char* const kLetters[12] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
    static const bool kSharp[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
    // Must come before the table lookups, since a negative remainder would index outside them.
    if (index < 0) {
        noteText[0] = 0;
        return;
    }
    char text[24] = {};
    // Index 57 gives letter 9 and octave 4, "A 4"; the sharp sign follows the octave, as in "C
    // 4#".
    std::snprintf(text, sizeof text, "%s%2u%s", kLetters[index % 12], unsigned(index / 12),
                  kSharp[index % 12] ? "#" : "");
    std::memcpy(noteText, text, sizeof noteText - 1);
    noteText[sizeof noteText - 1] = 0;
}

float CPitchDetector::Analyse(float* block)
{
    // Copied first because the band-pass and the autocorrelation both overwrite block, while the
    // spectral step needs the unfiltered samples.
    std::copy(block, block + length, work.begin());
    prefilter.Run(block);
    const float hint = coarse.Estimate(block);
    const float p = spectral.Estimate(work.data(), hint);
    // Without a detection the history stays as it is and the low-pass is fed its own last output
    // instead of 0. Until three detections exist, the newest one is used alone.
    if (p != 0) {
        history[2] = history[1];
        history[1] = history[0];
        history[0] = p;
        smoothed = history[1] != 0 && history[2] != 0
                       ? float((double(p) + history[1] + history[2]) / 3)
                       : p;
    }
    const float x = smoothed;
    const float y = float(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    smoothed = y;

    const int index = NoteIndex(y);
    Name(index);
    // With no note there is nothing to deviate from: 0, not the distance to
    // a note below C0.
    deviation = 0;
    if (index >= 0) {
        const double fn = NoteFrequency(index);
        // Linear in Hz towards the neighbour on that side: with A4 at 440, 445 Hz gives 50 * 5 /
        // 26.16, about 9.6, and 430 Hz gives about -20.2.
        if (y > fn)
            deviation = float(50 * (y - fn) / (NoteFrequency(index + 1) - fn));
        else if (y < fn)
            deviation = float(50 * (y - fn) / (fn - NoteFrequency(index - 1)));
    }
    return y;
}

// ---- pedal -------------------------------------------------------------------------

CBRVAutoTunerDSP::CBRVAutoTunerDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "QN - Auto Tuner";
    shortName = "QN";
    fourCharId = FourCC("qnu1");
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    parameters[ParamKey(kA4)] = new CParameter(this, "A4", "Hz", 340, 500, 1, 440, kParamLinear);
    parameters[ParamKey(kToneFrequency)] =
        new CParameter(this, "Tone Frequency", "Hz", 20, 20000, 1, 440, kParamLinear);
    LoadPresetByName("Default");
    // Creates the detector, which Process relies on without testing for it; the parameters must be
    // in place by then.
    UpdateParameters(true);
}

CBRVAutoTunerDSP::~CBRVAutoTunerDSP() = default;

void CBRVAutoTunerDSP::UpdateParameters(bool full)
{
    const double a4 = GetParameter(ParamKey(kA4))->GetValue();
    if (full) {
        // From the second call on the size is unchanged, so this refills the buffer without
        // allocating.
        buffer.assign(kBlockLength, 0.0f);
        fill = 0;
        reading.Publish(TunerReading{{}, 0, 0});
        // Built anew only for a new rate: a full recomputation after a bad
        // block clears it in place, without allocating on the audio thread.
        if (!detector || detector->SampleRate() != int(sampleRate))
            detector.reset(new CPitchDetector(kBlockLength, int(sampleRate)));
        else
            detector->Reset();
        Reset();
        fullUpdateNeeded = false;
    }
    // Has to follow the block above: a newly built detector starts at 440 Hz whatever the
    // parameter says.
    detector->SetA4(a4);
    parametersChanged = false;
}

void CBRVAutoTunerDSP::Reset()
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
}

void CBRVAutoTunerDSP::Analyse()
{
    const float y = detector->Analyse(buffer.data());
    // Cleared before the early return below, because with a full buffer the loop in Process would
    // take 0 samples and never advance.
    fill = 0;
    // Only a block that held a non-finite sample gives this; the pedal is
    // then reset, and neither the host nor the panel is shown it.
    if (!std::isfinite(y))
        return;
    // The host shows the detection through "Tone Frequency"; kept inside its
    // range so the host never sees a normalised value outside 0 to 1.
    CParameter* tone = GetParameter(ParamKey(kToneFrequency));
    tone->SetValue(std::min(std::max(double(y), tone->minimum), tone->maximum));
    // Carries y as detected, without the clamping applied for the host.
    TunerReading r{{}, y, detector->GetDeviation()};
    static_assert(sizeof r.note == sizeof detector->GetNoteText(), "one note text size");
    std::memcpy(r.note, detector->GetNoteText(), sizeof r.note);
    reading.Publish(r);
}

void CBRVAutoTunerDSP::Process(float** inputs, float** outputs, float* inputPeaks,
                               float* outputPeaks, int frames)
{
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames))
        return;
    MeasurePeaks(inputs, frames, inputPeaks);
    const float* left = inputs[0];
    const float* right = inputs[1];
    const int collect = kBlockLength - 1;
    for (int i = 0; i < frames;) {
        // Stops at the block boundary: with 4000 samples held and 256 frames, 96 complete the
        // block and the other 160 start the next one.
        const int take = std::min(frames - i, collect - fill);
        for (int j = 0; j < take; ++j)
            buffer[size_t(fill + j)] = left[i + j] + right[i + j];
        fill += take;
        i += take;
        if (fill == collect)
            Analyse();
    }
    // Skips channels processed in place; memmove also allows partly overlapping buffers.
    for (int c = 0; c < 2; ++c)
        if (frames > 0 && outputs[c] != inputs[c])
            std::memmove(outputs[c], inputs[c], size_t(frames) * sizeof(float));
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}
