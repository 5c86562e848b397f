#pragma once
#include "core/ParRelations.h"
#include "dsp/drive_eq_dynamics/RealFFT.h"

#include <memory>
#include <vector>

// Phase-vocoder pitch shifter: short-time analysis with 6-fold overlap, the
// frequency of each bin from its phase advance, bins moved by the pitch
// ratio, resynthesis with summed phases and overlap-add. The output lags the
// input by frame size minus hop.
class CPitchShifter {
public:
    CPitchShifter(int sampleRate, int blockCapacity, int oversampling, float semitones);
    void Reset();
    void Process(const float* in, float* out, int frames);

    int BlockCapacity() const { return blockCapacity; }
    int SampleRate() const { return sampleRate; }
    // Frame size used at a sample rate.
    static int FrameSize(int sampleRate);

private:
    void ProcessFrame();

    static constexpr int kTableSize = 4096;

    int sampleRate;
    int frameSize;
    int blockCapacity;
    int oversampling;
    float ratio;
    int step, latency;
    float binHz;             // frequency per bin
    float expectedAdvance;   // phase advance per hop of a tone at a bin's centre, per bin
    CRealFFT fft;
    std::vector<float> inFifo, outFifo, work, lastPhase, sumPhase, accumulator;
    std::vector<float> analysisFreq, analysisMag, synthesisFreq, synthesisMag, window;
    int position = 0;
    // sin and cos over [0, 4 pi), atan over [0, 8 pi]
    std::vector<float> sinTable, cosTable, atanTable;
};

// IZ - Octaver: the dry signal plus the mono sum of both inputs shifted one
// octave down and one octave up, each at its own level.
class CBRVOctaverDSP : public CBRVParRelations {
public:
    CBRVOctaverDSP(double sampleRate, int maxBlockSize);
    ~CBRVOctaverDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    // May come from any thread: the shifters are cleared at the next block.
    void Reset() override { resetRequested = true; }

private:
    std::unique_ptr<CPitchShifter> lower, upper;
    float cleanGain = 0, upperGain = 0, lowerGain = 0;
    std::vector<float> lowerVoice, upperVoice, mono;
    brv::AtomicFlag resetRequested;
};
