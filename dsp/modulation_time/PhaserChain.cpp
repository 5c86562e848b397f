/*
 * Sets the chain's feedback and sweep range, clears its memories and tells the header's Process
 * whether the stages may rest during zero input.
 */
#include "dsp/modulation_time/PhaserChain.h"

#include <cstring>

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

bool CPhaserChain::Silent() const
{
    // Bit patterns are combined because a float comparison would take -0 for 0; its sign bit makes
    // the chain count as not silent.
    uint32_t bits = 0;
    for (const auto& stage : stages) {
        uint32_t b;
        std::memcpy(&b, &stage.state, sizeof b);
        bits |= b;
    }
    uint32_t memory[2];
    std::memcpy(memory, feedbackMemory, sizeof memory);
    return (bits | memory[0] | memory[1]) == 0;
}

void CPhaserChain::SetCoefficient(float a)
{
    for (auto& stage : stages)
        stage.SetCoefficient(a);
}
