#pragma once
// Frame of the amp pedals that run one stage object per channel: the stages
// are replaced by every full recomputation (all their states restart from
// zero) and process the left and the right channel over the whole block.
#include "core/ParRelations.h"

#include <memory>

// A fresh T in `slot`: the first time a new one, afterwards a fresh one
// assigned over the old, so that a full recomputation on the audio thread
// (after a rate change, or to forget a bad block) allocates nothing.
template <class T>
void Renew(std::unique_ptr<T>& slot)
{
    if (slot)
        *slot = T();
    else
        slot = std::make_unique<T>();
}

// Stage needs SetSampleRate(float) and Process(const float*, float*, int).
template <class Stage>
class CBRVStagePedal : public CBRVParRelations {
public:
    using CBRVParRelations::CBRVParRelations;

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override
    {
        if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames))
            return;
        RunStages(inputs, outputs, inputPeaks, outputPeaks, frames);
    }
    void Reset() override {}

    std::unique_ptr<Stage> leftStage, rightStage;

protected:
    // New stages at the algorithm's sample rate, then Reset; ends the full
    // recomputation's share of the frame.
    void ReplaceStages()
    {
        Renew(leftStage);
        Renew(rightStage);
        leftStage->SetSampleRate(float(sampleRate));
        rightStage->SetSampleRate(float(sampleRate));
        Reset();
        fullUpdateNeeded = false;
    }

    // Input peaks first: hosts may pass the same buffers for input and output.
    void RunStages(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks, int frames)
    {
        MeasurePeaks(inputs, frames, inputPeaks);
        leftStage->Process(inputs[0], outputs[0], frames);
        rightStage->Process(inputs[1], outputs[1], frames);
        EndProcess(outputs, inputPeaks, outputPeaks, frames);
    }
};
