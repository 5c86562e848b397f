#include "core/DSPAlgInterface.h"

#include <cmath>
#include <cstring>

CBRVDSPAlgInterface::CBRVDSPAlgInterface(double sampleRate, int maxBlockSize)
    : fourCharId(FourCC("brv1")),
      maxBlockSize(maxBlockSize),
      sampleRate(sampleRate),
      bypass(false),
      currentPreset(nullptr),
      tempo(120.0),
      parametersChanged(false),
      fullUpdateNeeded(false),
      longName("Brolvane Audio Plug-In"),
      shortName("DSP"),
      tapState(0),
      tapTick(0),
      controlSet(nullptr),
      lastInputPeaks(nullptr),
      lastOutputPeaks(nullptr),
      parameterCursor(parameters.begin()),
      presetCursor(presets.begin())
{
}

CBRVDSPAlgInterface::~CBRVDSPAlgInterface()
{
    for (auto& p : parameters)
        delete p.second;
    for (auto& p : presets)
        delete p.second;
}

CParameter* CBRVDSPAlgInterface::GetParameter(int key) const
{
    auto it = parameters.find(key);
    return it == parameters.end() ? nullptr : it->second;
}

CParameter* CBRVDSPAlgInterface::GetParameterByName(const std::string& name, int* key) const
{
    for (auto& p : parameters) {
        if (p.second->name == name) {
            if (key)
                *key = p.first;
            return p.second;
        }
    }
    return nullptr;
}

void CBRVDSPAlgInterface::RewindCursors()
{
    parameterCursor = parameters.begin();
    presetCursor = presets.begin();
}

CParameter* CBRVDSPAlgInterface::GetNextParameter(int* key)
{
    if (parameterCursor == parameters.end())
        return nullptr;
    if (key)
        *key = parameterCursor->first;
    return (parameterCursor++)->second;
}

CPresetRecord* CBRVDSPAlgInterface::GetNextPreset(int* key)
{
    if (presetCursor == presets.end())
        return nullptr;
    if (key)
        *key = presetCursor->first;
    return (presetCursor++)->second;
}

CPresetRecord* CBRVDSPAlgInterface::FindPreset(const std::string& name) const
{
    for (auto& p : presets)
        if (p.second->name == name)
            return p.second;
    return nullptr;
}

CPresetRecord* CBRVDSPAlgInterface::GetPreset(int key) const
{
    auto it = presets.find(key);
    return it == presets.end() ? nullptr : it->second;
}

namespace {
void LoadRecord(CBRVDSPAlgInterface& alg, CPresetRecord* record)
{
    if (!record || record->values.size() != alg.parameters.size())
        return;
    size_t i = 0;
    for (auto& p : alg.parameters)
        p.second->SetValue(record->values[i++]);
    alg.currentPreset = record;
}
} // namespace

void CBRVDSPAlgInterface::LoadPreset(int key)
{
    LoadRecord(*this, GetPreset(key));
}

void CBRVDSPAlgInterface::LoadPresetByName(const std::string& name)
{
    LoadRecord(*this, FindPreset(name));
}

int CBRVDSPAlgInterface::CountFactoryPresets() const
{
    int n = 0;
    for (auto& p : presets)
        n += p.second->isFactory ? 1 : 0;
    return n;
}

void CBRVDSPAlgInterface::AddPreset(CPresetRecord* record)
{
    int key = presets.empty() ? 0 : presets.rbegin()->first + 1;
    presets[key] = record;
}

float CBRVDSPAlgInterface::Peak(const float* samples, int frames)
{
    float peak = 0;
    for (int i = 0; i < frames; ++i) {
        float a = std::fabs(samples[i]);
        if (a > peak)
            peak = a;
    }
    return peak;
}

void CBRVDSPAlgInterface::MeasurePeaks(float** channels, int frames, float* peaks)
{
    peaks[0] = Peak(channels[0], frames);
    peaks[1] = Peak(channels[1], frames);
}

void CBRVDSPAlgInterface::RunPendingUpdates()
{
    if (fullUpdateNeeded)
        UpdateParameters(true);
    if (parametersChanged)
        UpdateParameters(false);
}

void CBRVDSPAlgInterface::CopyThrough(float** inputs, float** outputs, float* inputPeaks,
                                      float* outputPeaks, int frames)
{
    MeasurePeaks(inputs, frames, inputPeaks);
    for (int c = 0; c < 2; ++c) {
        if (frames > 0 && inputs[c] != outputs[c])
            std::memmove(outputs[c], inputs[c], size_t(frames) * sizeof(float));
        outputPeaks[c] = inputPeaks[c];
    }
    lastInputPeaks = inputPeaks;
    lastOutputPeaks = outputPeaks;
}

bool CBRVDSPAlgInterface::BeginProcess(float** inputs, float** outputs, float* inputPeaks,
                                       float* outputPeaks, int frames, bool recomputeFirst)
{
    inputPeaks[0] = inputPeaks[1] = 0;
    outputPeaks[0] = outputPeaks[1] = 0;
    if (recomputeFirst)
        RunPendingUpdates();
    if (bypass) {
        CopyThrough(inputs, outputs, inputPeaks, outputPeaks, frames);
        return true;
    }
    if (!recomputeFirst)
        RunPendingUpdates();
    return false;
}

void CBRVDSPAlgInterface::EndProcess(float** outputs, float* inputPeaks, float* outputPeaks,
                                     int frames)
{
    MeasurePeaks(outputs, frames, outputPeaks);
    lastInputPeaks = inputPeaks;
    lastOutputPeaks = outputPeaks;
}
