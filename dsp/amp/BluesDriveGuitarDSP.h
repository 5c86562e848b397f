#pragma once
#include "dsp/amp/BiquadSection.h"
#include "dsp/amp/StagePedal.h"

// Bilinear image (s = c (1 - z^-1) / (1 + z^-1)) of a monic quadratic:
// Q (1 + (n1 / Q) z^-1 + (n2 / Q) z^-2).
struct QuadraticImage {
    double Q, n1, n2;
};
// (s - r1)(s - r2) with real roots.
QuadraticImage ImageOfRoots(double r1, double r2, double c);
// s^2 + p1 s + p0, its roots found from the discriminant (a complex pair when
// it is negative).
QuadraticImage ImageOfMonic(double p1, double p0, double c);

// One channel of the blues drive: 70 Hz high-pass, a gain stage whose
// response follows the drive, an inverting soft clipper with exponential
// knees and the colour filter. No subnormal guard.
class CBluesDriveStage {
public:
    CBluesDriveStage();

    // Ignored unless designable (IsDesignableRate) and new; redesigns and keeps the states.
    void SetSampleRate(float fs);
    void SetDrive(float d);
    void SetColor(float c);
    void SetOutputGain(float g) { outputGain = g; }
    void Process(const float* in, float* out, int frames);

    static float Clip(float y);

    BiquadSection highPass, driveFilter, colorFilter;
    SectionState highPassState, driveState, colorState;
    float drive = 0;
    float outputGain = 0;
    float color = 0.5f;
    float sampleRate = 48000;
    float driveScale = 20.0f;

private:
    void DesignFilters();
};

class CBRVBluesDriveGuitarDSP : public CBRVStagePedal<CBluesDriveStage> {
public:
    CBRVBluesDriveGuitarDSP(double sampleRate, int maxBlockSize);

    // Switched off: a copy, and the level ramp holds. Switched on: the ramp
    // advances once per block while it runs.
    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;

    float drive = 0;
    float color = 0;
    float outputGain = 0;
    // "Output" glides to a new setting over rampSteps processed blocks (%).
    float levelStart = 0, levelTarget = 0, levelCurrent = 0;
    int rampStep = 0;
    int rampSteps = 3;
    bool rampPending = false;

private:
    void ApplyLevel(float level);
};
