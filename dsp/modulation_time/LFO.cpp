#include "dsp/modulation_time/LFO.h"

#include <cmath>

CLFO::CLFO()
    : shape(kTriangular), rate(441), sampleRate(44100), value(0), ramp(1), increment(0),
      step(-1), doubleIncrement(0)
{
    UpdateIncrement();
}

void CLFO::UpdateIncrement()
{
    ApplyIncrement(float(4.0 * double(rate) / double(sampleRate)));
}

void CLFO::ApplyIncrement(float fullIncrement)
{
    increment = fullIncrement;
    // The folded shapes run the sine at half the rate so that they repeat at the rate.
    if (shape == kLogarithmic || shape == kExponential)
        increment = float(double(increment) * 0.5);
    step = std::signbit(step) ? -increment : increment;
    doubleIncrement = float(2.0 * double(increment));
}

void CLFO::SetSampleRate(float newRate)
{
    if (!(newRate > 0) || newRate == sampleRate)
        return;
    ResetPhase();
    SetSampleRateKeepingPhase(newRate);
}

void CLFO::SetSampleRateKeepingPhase(float newRate)
{
    if (!(newRate > 0) || newRate == sampleRate)
        return;
    sampleRate = newRate;
    UpdateIncrement();
}

void CLFO::SetFrequency(float newRate)
{
    // Written so that NaN fails the test too.
    if (!(newRate >= 0 && double(newRate) < double(sampleRate) * 0.5) || newRate == rate)
        return;
    rate = newRate;
    UpdateIncrement();
}

void CLFO::SetRateBPM(float cyclesPerMinute)
{
    SetFrequency(float(double(cyclesPerMinute) / 60.0));
}

void CLFO::SetFrequencyExact(double newRate)
{
    if (!(newRate >= 0 && newRate < double(sampleRate) * 0.5))
        return;
    rate = float(newRate);
    ApplyIncrement(float(4.0 * newRate / double(sampleRate)));
}

void CLFO::SetShape(int32_t newShape)
{
    if (newShape == shape)
        return;
    shape = newShape;
    UpdateIncrement();
}

void CLFO::ResetPhase()
{
    value = 0;
    ramp = 1;
    step = -increment;
}

void CLFO::Tick()
{
    float r = float(double(step) + double(ramp));
    value = float(double(doubleIncrement) * double(r) + double(value));
    ramp = r;
    // Each arch is forced back to exactly 0 where the ramp turns.
    if (ramp >= 1) {
        ramp = 1;
        value = 0;
        step = -increment;
    }
    if (ramp <= -1) {
        ramp = -1;
        value = 0;
        step = increment;
    }
}

float CLFO::GetValue() const
{
    switch (shape) {
    case kLogarithmic:
        return float(2.0 * std::fabs(double(value)) - 1.0);
    case kRectangular: {
        float v = float(7.0 * double(value));
        return v > 1 ? 1.0f : (v < -1 ? -1.0f : v);
    }
    case kExponential:
        return float(1.0 - 2.0 * std::fabs(double(value)));
    case kSinusoidal:
        return value;
    default:
        return ramp;
    }
}
