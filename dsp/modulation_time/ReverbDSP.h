#pragma once
#include "core/BiquadFilter.h"
#include "core/ParRelations.h"
#include "dsp/modulation_time/FilterStages.h"

#include <cstdint>

// Reverb: eleven early reflections per side read from a tapped pre-delay
// line and diffused by short allpasses, then a tail of eight damped combs and
// four allpasses per side, each part behind its own high shelf. "Mode" picks
// one of seven rooms; "Decay" moves spacing, pre-delay and comb feedback
// within the room's ranges; "Color" tilts the shelves; "Mix" crossfades.
class CBRVReverbDSP : public CBRVParRelations {
public:
    static constexpr int kTaps = 11;
    static constexpr int kCombs = 8;       // per side
    static constexpr int kAllpasses = 4;   // per side
    static constexpr int kDiffusers = 4;

    CBRVReverbDSP(double sampleRate, int maxBlockSize);
    ~CBRVReverbDSP() override;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    // Zeroes every line and filter state.
    void Reset() override;

    // Lines sized by the sample rate, replaced together: the pre-delay line,
    // the combs (left eight, right eight), the allpasses (left four, right four).
    enum { kPreDelayLine, kFirstCombLine, kFirstAllpassLine = kFirstCombLine + 2 * kCombs,
           kLineCount = kFirstAllpassLine + 2 * kAllpasses };

    bool processing = false;
    float dryGain = 1;
    int32_t lineSize = 0;       // of the pre-delay line
    int32_t writeIndex = 0;
    float reflectionGain = 0;
    CBiquadFilter inputFilter, leftReflectionShelf, rightReflectionShelf;
    float leftTapGains[kTaps] = {}, rightCrossGains[kTaps] = {}, rightCorrectionGains[kTaps] = {};
    float leftCrossGains[kTaps] = {}, rightTapGains[kTaps] = {}, leftCorrectionGains[kTaps] = {};
    int32_t leftTaps[kTaps] = {}, rightTaps[kTaps] = {};
    int32_t diffuserLength = 0;     // of the present room, within the capacity
    int32_t diffuserCapacity = 0;   // of each diffuser line: the longest room's
    float* diffuserLines[kDiffusers] = {};
    CAllpassStage diffusers[kDiffusers];
    float wet1 = 0, wet2 = 0;   // tail to its own side, to the opposite side
    int32_t preDelayIndex = 0;
    CBiquadFilter leftTailShelf, rightTailShelf;
    float* lines[kLineCount] = {};
    CCombStage leftCombs[kCombs], rightCombs[kCombs];
    CAllpassStage leftAllpasses[kAllpasses], rightAllpasses[kAllpasses];

private:
    void AllocateLines();
    void AllocateDiffusers();

    double lineSizes[kLineCount] = {};
    double diffuserSizes[kDiffusers] = {};
};
