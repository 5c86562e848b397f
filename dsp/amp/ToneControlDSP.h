#pragma once
#include "core/ParRelations.h"
#include "dsp/amp/ToneStack.h"

#include <memory>
#include <string>
#include <vector>

// Shared frame of the guitar and bass tone control pedals: "Volume", "Bass",
// "Mid", "Treble", "Type", one tone-stack model per channel.
class CBRVToneControlDSP : public CBRVParRelations {
public:
    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override {}

    float bassPosition = 0.5f;
    float midPosition = 0.5f;
    float treblePosition = 0.5f;
    float volumeGain = 1.0f;
    std::unique_ptr<CToneStack> leftStack;
    std::unique_ptr<CToneStack> rightStack;

protected:
    struct Preset {
        const char* name;
        std::vector<float> values;
    };
    CBRVToneControlDSP(double sampleRate, int maxBlockSize);
    // Builds the parameters and presets (the first preset is "Default") and
    // the two models.
    void Build(const std::vector<std::string>& typeLabels, const std::vector<Preset>& presetTable);
    virtual CToneStack* NewStack() const = 0;
};
