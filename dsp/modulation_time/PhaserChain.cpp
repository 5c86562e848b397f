#include "dsp/modulation_time/PhaserChain.h"

void CPhaserChain::Configure(double sampleRate, float depth, float resonance)
{
    feedback = float(double(resonance) * 0.75 / 100.0);
    const float half = float(sampleRate * 0.5);
    sweepMinimum = float(350.0 / half);
    const float top = float(4520.0 / half);
    sweepSpan = float(top - sweepMinimum) * float(double(depth) / 100.0);
}

void CPhaserChain::Clear()
{
    for (auto& stage : stages)
        stage.Clear();
    feedbackMemory[0] = feedbackMemory[1] = 0;
}
