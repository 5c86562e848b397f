#pragma once
// The frame both speaker simulator pedals share: "Volume" and "Speaker Type",
// one cabinet per channel, and the pass-through below 44100 Hz where the
// cabinet designs do not hold.
#include "core/AtomicFlag.h"
#include "core/ParRelations.h"

#include <memory>
#include <string>
#include <vector>

// What tells the two pedals apart besides the cabinet class.
struct SpeakerSimulatorInfo {
    const char* longName;
    const char* shortName;
    uint32_t fourCharId;
    std::vector<std::string> speakerLabels;
    double speakerStep;
    double speakerDefault;
    struct Preset {
        const char* name;
        float volumeDb;
        float speakerType;
    };
    std::vector<Preset> presets;
};

template <class Cabinet>
class CBRVSpeakerSimulatorDSP : public CBRVParRelations {
public:
    static constexpr double kLowestSampleRate = 44100;

    CBRVSpeakerSimulatorDSP(double sampleRate, int maxBlockSize, const SpeakerSimulatorInfo& info);

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override {}

    // Read by the panel on the user-interface thread; changes only in a full
    // recomputation.
    bool IsSampleRateUnsupported() const { return wrongSampleRate; }

    float volumeGain = 1;
    std::unique_ptr<Cabinet> leftCabinet;
    std::unique_ptr<Cabinet> rightCabinet;
    // Set when the sample rate of the last full recomputation was below
    // kLowestSampleRate: the pedal then passes its input through.
    brv::AtomicFlag wrongSampleRate;
};
