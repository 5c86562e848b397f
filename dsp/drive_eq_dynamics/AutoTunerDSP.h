#pragma once
#include "core/ParRelations.h"
#include "dsp/drive_eq_dynamics/RealFFT.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the tuner panel shows: the note name ("A 4", "C 4#", empty when no
// note was found), the frequency in Hz and the deviation (50 = the
// neighbouring note on that side).
struct TunerReading {
    char note[8];
    float frequency;
    float deviation;
};

// Hands the tuner's reading from the audio thread to the user-interface
// thread as one snapshot. Publish (audio thread) never waits; Read (any other
// thread) retries while a publication is under way.
class CTunerReadingChannel {
public:
    CTunerReadingChannel();
    void Publish(const TunerReading& reading);
    TunerReading Read() const;

private:
    std::atomic<uint32_t> sequence{0};   // odd while a publication is under way
    std::atomic<uint64_t> note{0};       // the note text's bytes
    std::atomic<float> frequency{0};
    std::atomic<float> deviation{0};
};

// Second-order band-pass from the lowest to the highest analysed frequency
// (unity gain at the centre), run over each analysis block in place; its state
// carries from one block to the next.
class CBandPassPrefilter {
public:
    CBandPassPrefilter(int sampleRate, int length, float lowest, float highest);
    void Run(float* block);
    void Reset() { x1 = x2 = y1 = y2 = 0; }

private:
    int length;
    double b0, b2, a1, a2;       // b1 is 0
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Coarse period by autocorrelation (through the FFT, lag-weighted).
class CAutocorrelationPitch {
public:
    CAutocorrelationPitch(int size, int sampleRate);
    // Frequency of the strongest autocorrelation peak; transforms the first
    // `size` samples of block in place.
    float Estimate(float* block);

private:
    int size;
    float sampleRate;
    std::vector<float> lagWeights;   // size/2
    CRealFFT fft;
};

// Exact frequencies of the spectrum's peaks from the phase advance between two
// transforms one sample apart; keeps the peak spacings that agree with the
// coarse estimate.
class CSpectralPitch {
public:
    CSpectralPitch(int length, int sampleRate, float lowest, float highest, float levelWindowDb);
    // block holds size + 1 samples; 0 when nothing agrees with the hint.
    float Estimate(const float* block, float hint);
    // Forgets the peak frequencies kept from earlier blocks.
    void Reset();

private:
    static constexpr int kMaxPeaks = 100;
    // Windowed transform of size samples from `from`: phases (of the
    // negative-exponent transform) and magnitudes in dB of the bins below
    // highestBin.
    void Analyse(const float* from, float* magnitudeDb, float* phase);

    int size, half;
    float sampleRate;
    int lowestBin, highestBin;
    float levelWindowDb;
    float phaseTolerance;
    std::vector<float> window;
    std::vector<float> magnitude1, phase1, magnitude2, phase2;
    std::vector<float> work;
    int peakBins[kMaxPeaks] = {};
    // A peak that fails the phase test keeps the frequency its place held.
    float peakFrequencies[kMaxPeaks] = {};
    CRealFFT fft;
};

// The tuner's analysis: band-pass, coarse and exact detectors, a three-point
// average of the detections, a slow low-pass, then note and deviation.
class CPitchDetector {
public:
    CPitchDetector(int length, int sampleRate);
    int SampleRate() const { return sampleRate; }
    // Back to the state of a new detector (A4 stays).
    void Reset();
    void SetA4(double a4);
    // block: `length` samples; the band-pass filters it in place. Returns the
    // smoothed frequency; the note text and deviation stay in the detector.
    float Analyse(float* block);
    const char (&GetNoteText() const)[8] { return noteText; }
    float GetDeviation() const { return deviation; }

    static constexpr float kLowest = 50;
    static constexpr float kHighest = 2200;

private:
    double NoteFrequency(int index) const;
    int NoteIndex(double y) const;
    void Name(int index);

    int sampleRate;
    int length;
    double f0;                    // C0
    char noteText[8] = {};
    double b0, b1, b2, a1, a2;    // smoothing low-pass
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float smoothed = 0, deviation = 0;
    float history[3] = {0, 0, 0}; // the last three non-zero detections, newest first
    CAutocorrelationPitch coarse;
    CSpectralPitch spectral;
    CBandPassPrefilter prefilter;
    std::vector<float> work;
};

// QN - Auto Tuner: passes the input unchanged and, every 4096 samples,
// names the note of the sum of both channels and how far it lies from it.
class CBRVAutoTunerDSP : public CBRVParRelations {
public:
    CBRVAutoTunerDSP(double sampleRate, int maxBlockSize);
    ~CBRVAutoTunerDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override;

    // Panel readings, from the user-interface thread: one consistent snapshot,
    // or its parts.
    TunerReading GetReading() const { return reading.Read(); }
    std::string GetNoteText() const { return GetReading().note; }
    std::string GetNoteName() const { return GetNoteText(); }
    float GetDetectedFrequency() const { return GetReading().frequency; }
    float GetDeviation() const { return GetReading().deviation; }

    static constexpr int kBlockLength = 4097;   // one more than each analysis takes in

private:
    void Analyse();

    std::vector<float> buffer;
    int fill = 0;
    std::unique_ptr<CPitchDetector> detector;
    CTunerReadingChannel reading;
};
