#pragma once
#include <vector>

// Least-squares linear-phase FIR low-pass: unit gain up to cutoff/2, zero
// above (cutoff as a fraction of the filter's own sample rate).
class CFIRLowPassDesign {
public:
    CFIRLowPassDesign(int length, double cutoff);
    void SetLength(int length);
    void ComputeTaps(double* taps) const;
    void GetTaps(float* taps) const;

    bool odd;
    int length;
    double bandEdges[4];
    double amplitudes[4];
};

// Integer-factor interpolator and decimator on two FIR low-passes, fed in
// pieces of any size (the histories carry over between calls).
class CPolyphaseResampler {
public:
    CPolyphaseResampler(int upFactor, int upLength, int downFactor, int downLength);

    // L outputs per input; returns count * L (0 for count < 1).
    int Upsample(const float* in, int count, float* out);
    // One output per whole group of M inputs; a partial group is dropped.
    int Downsample(const float* in, int count, float* out);
    void ClearHistory();

    int upFactor, downFactor;
    int upLength, downLength;
    int tapsPerPhase;
    // Each history is a ring written twice, at pos and pos + length, so the
    // window newest-first from pos is contiguous and nothing shifts per sample.
    std::vector<float> upHistory;
    std::vector<float> downHistory;
    int upPos = 0, downPos = 0;
    std::vector<float> upTaps;        // designed low-pass times L
    std::vector<float> downTaps;
    CFIRLowPassDesign design;

private:
    // The taps as doubles (exact), the up taps phase by phase, so the loops
    // run over contiguous rows without conversions.
    std::vector<double> upPhaseTaps;
    std::vector<double> downTapsWide;
};
