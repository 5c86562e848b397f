/*
 * Turns rate, sample rate and shape into the increments that Tick adds to the ramp and the sine.
 * An accepted change ends in ApplyIncrement, which keeps the ramp's direction. Only SetSampleRate
 * and ResetPhase restart the cycle, so the other setters can act in mid-sweep.
 */
#include "dsp/modulation_time/LFO.h"

#include <cmath>

CLFO::CLFO()
    : shape(kTriangular), rate(441), sampleRate(44100), value(0), ramp(1), increment(0),
      step(-1), doubleIncrement(0)
{
    // The initial step of -1 supplies just the direction; this makes it about -4 x 441 / 44100 =
    // -0.04. The ramp travels 4 units per cycle, so a cycle takes about 100 ticks.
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
    // The factor 2 lets each arch peak near 1: the ramp averages 1/2 between 1 and 0.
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
