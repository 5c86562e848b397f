#pragma once
#include "core/AtomicFlag.h"
#include "core/ParRelations.h"

#include <atomic>
#include <cstdint>

// Tempo-synchronised delay: echoes every beat of "Tempo" (or of the host tempo
// times a note value), mono with a balance or ping-pong stereo, feedback set
// as a decay time. At the maximum "Decay" it becomes a looper that the
// footswitch steps through bypassing, sampling and playing.
//
// Each channel has two stages of J samples forming one loop of 2J with a tap
// after J, and a long line of 2J tapped at its end: an impulse echoes after
// J, 2J, 3J, 4J, ... with gains 1, 1, g, g, g^2, g^2, ...
class CBRVBPMDelayDSP : public CBRVBPMParRelations {
public:
    CBRVBPMDelayDSP(double sampleRate, int maxBlockSize);
    ~CBRVBPMDelayDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    // Asks the next block to start from zeroed lines.
    void Reset() override;

    // Looper: 0 normal, 1 bypassing, 2 sampling, 3 playing. May run on the
    // user-interface thread: entering sampling only asks the next block to
    // zero the first stages and long lines.
    bool SetLoopMode(float mode) override;
    int GetLoopMode() override { return loopMode.load(std::memory_order_acquire); }

    enum Line { kLeftFirst, kLeftSecond, kLeftLong, kRightFirst, kRightSecond, kRightLong, kLineCount };

    bool processing = false;
    float dryGain = 1;
    float wetGain = 0;
    float leftStageGain = 0, rightStageGain = 0;
    // In mono the long taps take the stage gains of their side.
    float leftLongGain = 0, rightLongGain = 0;
    float feedback = 0;
    float* lines[kLineCount] = {};
    int32_t stageIndex = 0;
    int32_t longIndex = 0;
    int32_t stageLength = 0;    // J
    int32_t longLength = 0;     // 2J
    // Floats in each stage, each long line twice as many: the slowest beat
    // the pedal serves at this rate, so that only a new rate reallocates.
    int32_t capacity = 0;
    int32_t usedLength = 0;     // positions below it may be non-zero (long lines: twice)
    bool stereo = false;

private:
    void SizeLines();
    void SetLength(double beatBpm, bool atMaximum);
    void ClampLength(double length);
    void ZeroLines(bool allSix);

    double lineSizes[kLineCount] = {};

    std::atomic<int32_t> loopMode{0};
    brv::AtomicFlag clearPending;
    brv::AtomicFlag samplingClearPending;
};
