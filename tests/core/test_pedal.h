/*
 * Applies one linear gain to two channels and counts how often full updates, partial updates and
 * resets are requested. Process runs the base class's begin step, measures the input peaks, scales
 * the samples and then runs the end step. UpdateParameters is where the stored "Gain" parameter
 * reaches the gain that the sample loop reads.
 */
#pragma once
#include "core/ParRelations.h"

#include <vector>

// A small pedal for the framework tests: output = input x "Gain" (linear),
// with "Rate", "Tempo", "Sync coeff" and "Tap" for the parameter relations.
class CTestPedal : public CBRVParRelations {
public:
    CTestPedal(double sampleRate, int maxBlockSize, bool recomputeFirst = false)
        : CBRVParRelations(sampleRate, maxBlockSize), recomputeFirst(recomputeFirst)
    {
        longName = "TP - Test Pedal";
        shortName = "TP";
        fourCharId = FourCC("tpu1");
        // Nine names for the list range 0 to 8, so the two must change together.
        const std::vector<std::string> notes = {"Off", "1/1", "1/2", "1/4", "1/4 T",
                                                "1/8", "1/8 T", "1/16", "1/16 T"};
        parameters[ParamKey(0)] = new CParameter(this, "Gain", "x", 0, 2, 0.01, 1, kParamLinear);
        parameters[ParamKey(1)] = new CParameter(this, "Rate", "Hz", 0.1, 10, 0.1, 1, kParamLinear);
        parameters[ParamKey(2)] = new CParameter(this, "Tempo", "bpm", 40, 240, 1, 120, kParamLinear);
        parameters[ParamKey(3)] = new CParameter(this, "Sync coeff", notes, 0, 8, 1, 0, kParamList);
        parameters[ParamKey(4)] = new CParameter(this, "Tap", std::vector<std::string>{"Canceled", "Press On-Off to start"}, 0, 1, 1, 0, kParamList);
        // Values follow the parameter keys: "Loud" below means gain 2, rate 5, tempo 90, sync
        // index 3 ("1/4") and tap 0.
        AddPreset(new CPresetRecord("Default", {1, 1, 120, 0, 0}, true));
        AddPreset(new CPresetRecord("Loud", {2, 5, 90, 3, 0}, true));
        // Holds two values for five parameters, so it exercises a preset shorter than the
        // parameter list.
        AddPreset(new CPresetRecord("Short", {1, 1}, true));
        LoadPresetByName("Default");
    }

    void Process(float** in, float** out, float* inPk, float* outPk, int frames) override
    {
        // A true result ends the block here, skipping the gain loop and EndProcess.
        if (BeginProcess(in, out, inPk, outPk, frames, recomputeFirst))
            return;
        MeasurePeaks(in, frames, inPk);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                out[c][i] = in[c][i] * gain;
        EndProcess(out, inPk, outPk, frames);
    }

    void UpdateParameters(bool full) override
    {
        if (full) {
            ++fullUpdates;
            // A partial update leaves this flag as it was, so a pending full update is not lost.
            fullUpdateNeeded = false;
        } else {
            ++partialUpdates;
        }
        gain = float(GetParameter(ParamKey(0))->GetValue());
        parametersChanged = false;
    }

    void Reset() override { ++resets; }

    bool recomputeFirst;
    float gain = 1;
    int fullUpdates = 0;
    int partialUpdates = 0;
    int resets = 0;
};
