#pragma once
#include <cstdint>

// Logarithmic pot law of the tone-stack circuits: 1 at x = 0, 0 at x = 1.
// The position is clamped to [0, 1] first (outside it the logarithm fails).
double potTaper(float x, float a);

// Passive bass/mid/treble tone network: an analogue transfer function of up
// to fourth order whose coefficients follow the knobs, run as a digital
// direct-form II filter after a bilinear transform (c = 2 fs, no prewarp).
// The guitar and bass models differ only in their circuit designs.
class CToneStack {
public:
    virtual ~CToneStack() = default;

    void SetSampleRate(float fs);
    void SetType(uint32_t type);
    void SetControls(float bass, float mid, float treble);
    void SetVolume(float gain) { volume = gain; }
    // Filters one channel; in and out may be the same buffer.
    void Process(const float* in, float* out, int frames);
    // Filters two channels with their own models at once, one per register
    // lane; each channel's in and out may be the same buffer.
    static void ProcessStereo(CToneStack& left, CToneStack& right, const float* inL, const float* inR,
                              float* outL, float* outR, int frames);

    void UpdateCoefficients();
    void BilinearTransform();
    // Becomes a freshly constructed model of its kind, without allocating.
    virtual void Restart() = 0;

    // Resistances and capacitances of one three-knob stack circuit.
    struct ComponentSet {
        double Pm, Pt, R4, Rk, Rw, C1, C2, C3;
    };
    // Analogue coefficients of the three-knob stack for the knob resistances
    // (bass Rb, lower mid Rm, lower treble Rt, upper mid l).
    void ThreeKnobStack(const ComponentSet& set, double Rb, double Rm, double Rt, double l);

    static constexpr uint32_t kPassThrough = 5;

    float sampleRate = 44100;
    float bass = 0.5f, mid = 0.5f, treble = 0.5f;
    float volume = 1.0f;
    uint32_t circuitType = 0;
    double modelGain = 1.0;
    double digitalB[5] = {};
    double digitalA[5] = {};
    double analogB[5] = {};
    double analogA[5] = {};
    double delayLine[5] = {};
    int designCount = 0;   // redesigns since construction

protected:
    // The right lane's state is read from and written to `rightLine`.
    static void FilterLanes(CToneStack& left, const CToneStack& right, const float* inL, const float* inR,
                            float* outL, float* outR, int frames, double* rightLine);
    // Writes modelGain and the analogue coefficients of circuit types 0..4.
    virtual void DesignModel() = 0;
};

class CToneStackGuitar : public CToneStack {
public:
    CToneStackGuitar() { UpdateCoefficients(); }
    void Restart() override { *this = CToneStackGuitar(); }

protected:
    void DesignModel() override;
};

class CToneStackBass : public CToneStack {
public:
    CToneStackBass() { UpdateCoefficients(); }
    void Restart() override { *this = CToneStackBass(); }

protected:
    void DesignModel() override;
};
