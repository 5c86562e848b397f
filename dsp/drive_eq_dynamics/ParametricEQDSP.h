#pragma once
#include "core/ParRelations.h"

// ZM - Parametric EQ: one second-order section per channel, run in double
// precision, of a selectable type (low shelf, high shelf, peak, low-pass,
// high-pass, notch) with gain, frequency and width.
class CBRVParametricEQDSP : public CBRVParRelations {
public:
    CBRVParametricEQDSP(double sampleRate, int maxBlockSize);

    void Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                 int frames) override;
    void UpdateParameters(bool full) override;
    void Reset() override;

    enum FilterType { kLowShelf, kHighShelf, kPeak, kLowPass, kHighPass, kNotch };

private:
    // Designs the section from filterFrequency, filterWidth and effectiveGain;
    // a type outside 0..5 leaves the coefficients as they are.
    void DesignFilter(int type);
    void FilterChannels(float** inputs, float** outputs, int frames);

    double a0 = 1, a1 = 0, a2 = 0;
    double b0 = 1, b1 = 0, b2 = 0;
    double inverseA0 = 1;
    double effectiveGain = 0;  // dB; half the "Gain" for low-pass and high-pass
    double outputGain = 1;     // low-pass, high-pass and notch carry their gain here
    double state1[2] = {0, 0};
    double state2[2] = {0, 0};
    int filterType = kHighShelf;
    double filterWidth = 1;    // shelf slope, Q, or bandwidth in octaves
    double filterFrequency = 1000;
};
