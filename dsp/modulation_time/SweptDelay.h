#pragma once
#include "core/ParRelations.h"

#include <cstdint>

// The delay lines of the chorus and flanger pedals: a left and a right line
// of one length with a common write position and a read position a centre
// delay behind it, allocated as one line set (DelayLines.h). A tap reads the
// centre delay plus a swept offset, linearly interpolated.
//
// Per frame the owner reads its taps, writes both lines, then calls Advance.
class CSweptDelayLines {
public:
    CSweptDelayLines() = default;
    ~CSweptDelayLines();
    CSweptDelayLines(const CSweptDelayLines&) = delete;
    CSweptDelayLines& operator=(const CSweptDelayLines&) = delete;

    // Full recomputation only: replaces both lines by cleared lines of
    // `length` samples and brings the write position inside them; lines that
    // already have that length stay, uncleared, and nothing is allocated.
    // When the memory cannot be had (or the length is below 1) the lines in
    // use stay as they are and the result is false.
    bool Allocate(int32_t length);
    bool HasLines() const { return line[0] != nullptr; }
    // Both lines to 0; positions kept.
    void Clear();
    // Read position `delay` samples behind the write position (0 .. length - 1).
    void SetCentreDelay(int32_t delay);
    int32_t CentreDelay() const;
    // `offset` limited to what keeps both interpolation points of a tap
    // inside the line around the centre delay; NaN gives 0.
    float LimitOffset(float offset) const;

    // The line's content of centre delay + d frames ago, d within LimitOffset.
    float Tap(int channel, float d) const
    {
        const float* l = line[channel];
        const int32_t whole = int32_t(d);
        float f = float(double(d) - whole);
        int32_t i = readPos - whole;
        int32_t j;
        if (d >= 0) {
            j = i - 1;
        } else {
            f = -f;
            j = i + 1;
        }
        i = Wrap(i);
        j = Wrap(j);
        return float((1.0 - double(f)) * l[i] + double(f) * l[j]);
    }
    void Write(int channel, float x) { line[channel][writePos] = x; }
    void Advance()
    {
        if (++writePos == length)
            writePos = 0;
        if (++readPos == length)
            readPos = 0;
    }

    float* line[2] = {nullptr, nullptr};
    int32_t length = 0;
    int32_t writePos = 0;
    int32_t readPos = 0;

private:
    int32_t Wrap(int32_t i) const
    {
        if (i >= length)
            return i - length;
        return i < 0 ? i + length : i;
    }
};

// Base of the chorus and flanger pedals, on a voice `Core` that owns the
// `lines`, sizes them with `Resize(sampleRate)`, reads its parameters with
// `Configure(alg, syncPosition)` and runs a block with `Run(in, out, frames,
// split)`. As it stands it is the plain pedal: the voice's parameters, then
// "Sync coeff"; the bass variants add their crossover.
template <class Core>
class TSweptDelayDSP : public CBRVParRelations {
public:
    using CBRVParRelations::CBRVParRelations;

    void Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames) override
    {
        // A closure rather than the function's address, so that the voice's loop inlines it.
        ProcessBlock(in, out, inPeaks, outPeaks, frames, [](int c, float x, float& direct) { return NoSplit(c, x, direct); });
    }
    void UpdateParameters(bool full) override { UpdateVoice(full, Core::kCount); }
    // Clears both lines; positions, sweep phases and gains stay.
    void Reset() override { core.lines.Clear(); }

    Core core;

protected:
    // The voice's part of UpdateParameters, "Sync coeff" at `syncPosition`.
    void UpdateVoice(bool full, int syncPosition)
    {
        if (full) {
            core.Resize(sampleRate);
            Reset();
            fullUpdateNeeded = false;
        }
        core.Configure(*this, syncPosition);
        parametersChanged = false;
    }
    // One block: bypass and pending recomputations, the input passed through
    // while there are no lines, otherwise the voice with `split` (the bass
    // variants' crossover).
    template <class Split>
    void ProcessBlock(float** in, float** out, float* inPeaks, float* outPeaks, int frames, Split split)
    {
        if (BeginProcess(in, out, inPeaks, outPeaks, frames))
            return;
        if (!core.lines.HasLines()) {
            CopyThrough(in, out, inPeaks, outPeaks, frames);
            return;
        }
        MeasurePeaks(in, frames, inPeaks);
        core.Run(in, out, frames, split);
        EndProcess(out, inPeaks, outPeaks, frames);
    }
    // The whole input takes the voice.
    static float NoSplit(int, float x, float&) { return x; }
};
