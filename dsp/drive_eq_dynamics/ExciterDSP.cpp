/*
 * Adds harmonics to a stereo signal by driving and high-passing it, evaluating a fifth-degree
 * polynomial on it and adding the DC-blocked result to the dry input. UpdateParameters turns
 * parameter positions into the coefficients c0 to c5, the gains and the filter designs, which
 * Process then uses for each frame. Process has one path at the host rate and one at five times
 * it; each has its own filters, so a block advances the history of one path only. A full update
 * has to come before the first block, since it gives the filters their rate and type.
 */
#include "dsp/drive_eq_dynamics/ExciterDSP.h"
#include "core/Numerics.h"
#include "core/RateLimits.h"

#include <algorithm>

namespace {
constexpr int kHighPass1 = 4;   // first-order high-pass
constexpr int kHighPass2 = 5;   // second-order Butterworth high-pass
} // namespace

CBRVExciterDSP::CBRVExciterDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "IJ - Exciter";
    shortName = "IJ";
    fourCharId = FourCC("iju1");
    // Drive, 1st, 2nd, 3rd, Frequency, Exciter Mix, 4nd, 5nd, x5 Oversampling
    AddPreset(new CPresetRecord("Default", {50, 50, 50, 50, 500, 50, 50, 50, 0}, true));
    AddPreset(new CPresetRecord("X Cabinet", {106.6f, 100, 0, 100, 2565, 61.7f, 0, 29, 0}, true));
    AddPreset(new CPresetRecord("Fright Bender", {105.7f, 100, 42, 31, 3056, 26.1f, 18, 100, 0}, true));
    AddPreset(new CPresetRecord("Loudster", {70.3f, 100, 38, 22, 1915, 23.1f, 37, 100, 1}, true));
    AddPreset(new CPresetRecord("Warm Tube", {94.6f, 31, 100, 100, 1516, 50.6f, 50, 50, 1}, true));
    // The key numbers are the positions that UpdateParameters reads and the order of the preset
    // values above. The fourth and fifth harmonics sit at 6 and 7, after the frequency and the
    // mix, so moving an entry means changing all three places.
    parameters[ParamKey(0)] = new CParameter(this, "Drive", "%", 0, 150, 1, 50, kParamLinear);
    parameters[ParamKey(1)] = new CParameter(this, "1st Harmonic", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(2)] = new CParameter(this, "2nd Harmonic", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(3)] = new CParameter(this, "3rd Harmonic", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(4)] = new CParameter(this, "Frequency", "Hz", 500, 10000, 1, 500, kParamLog);
    parameters[ParamKey(5)] = new CParameter(this, "Exciter Mix", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(6)] = new CParameter(this, "4nd Harmonic", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(7)] = new CParameter(this, "5nd Harmonic", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(8)] = new CParameter(this, "x5 Oversampling", std::vector<std::string>{"Off", "On"}, 0, 1,
                                             1, 0, kParamList);
    // The full update comes last because it reads all nine parameters and designs the filters from
    // them.
    LoadPresetByName("Default");
    UpdateParameters(true);
}

CBRVExciterDSP::~CBRVExciterDSP()
{
    Reset();
}

float CBRVExciterDSP::SafeFrequency(float f) const
{
    return float(brv::BelowRateLimit(f, sampleRate));
}

void CBRVExciterDSP::Prepare(CBiquadFilter& f, float rate, int type, float frequency)
{
    // Starting from a fresh filter drops old coefficients and history together, so a full update
    // never mixes two designs.
    f = CBiquadFilter();
    f.SetSampleRate(rate);
    // The frequency goes in before the type, so even the first design never
    // sees the default frequency at a rate too low for it.
    f.SetFrequency(frequency);
    f.SetType(type);
}

void CBRVExciterDSP::UpdateParameters(bool full)
{
    auto norm = [this](int position) { return float(GetParameter(ParamKey(position))->GetNormalized()); };
    drive = norm(0);
    // With all five at 0.5 the coefficients below become c5 = 8, c4 = 4, c3 = -8, c2 = -3, c1 =
    // 1.5 and c0 = 0. At t = 1 they add up to 2.5, the sum of the five amplitudes, because every
    // Chebyshev polynomial is 1 there.
    const double h1 = norm(1), h2 = norm(2), h3 = norm(3), h4 = norm(6), h5 = norm(7);
    mix = norm(5);
    frequency = float(GetParameter(ParamKey(4))->GetValue());
    oversampling = GetParameter(ParamKey(8))->GetValue() != 0;

    // Sum of h_k T_k(t) expanded into powers of t.
    c5 = float(16 * h5);
    c4 = float(8 * h4);
    c3 = float(4 * h3 - 20 * h5);
    c2 = float(2 * h2 - 8 * h4);
    c1 = float(h1 - 3 * h3 + 5 * h5);
    c0 = float(h4 - h2);

    // Only the design uses the limited value; the member keeps the frequency as the parameter
    // gives it.
    const float fc = SafeFrequency(frequency);
    if (full) {
        // The phase filters are designed at the host rate too, although they serve the oversampled
        // path: each one sees a single sample per host frame.
        const float rate = float(sampleRate);
        // Below about 44 Hz even the DC blocker's corner is past the limit.
        const float dc = SafeFrequency(dcFilterFrequency);
        for (CBiquadFilter& f : phaseInputHighPass)
            Prepare(f, rate, kHighPass2, fc);
        for (CBiquadFilter& f : phaseOutputHighPass)
            Prepare(f, rate, kHighPass2, dc);
        for (CBiquadFilter& f : outputHighPass)
            Prepare(f, rate, kHighPass2, dc);
        for (CBiquadFilter& f : inputHighPass)
            Prepare(f, rate, kHighPass1, fc);
        Reset();
        fullUpdateNeeded = false;
    }
    // A partial update retunes the input high-passes alone. The DC blockers depend on the sample
    // rate and dcFilterFrequency, not on a parameter, so they wait for a full update.
    for (CBiquadFilter& f : inputHighPass)
        f.SetFrequency(fc);
    for (CBiquadFilter& f : phaseInputHighPass)
        f.SetFrequency(fc);
    parametersChanged = false;
}

void CBRVExciterDSP::Reset()
{
    for (CBiquadFilter& f : inputHighPass)
        f.Reset();
    for (CBiquadFilter& f : outputHighPass)
        f.Reset();
    for (CBiquadFilter& f : phaseInputHighPass)
        f.Reset();
    for (CBiquadFilter& f : phaseOutputHighPass)
        f.Reset();
    for (CPolyphaseResampler& r : resampler)
        r.ClearHistory();
    std::fill(&oversampled[0][0], &oversampled[0][0] + 2 * kFactor, 0.0f);
    std::fill(&dry[0][0], &dry[0][0] + 2 * kFactor, 0.0f);
    // With both at 0 the next frame sees c0 as a step from 0 and starts a new transient.
    previousC0 = 0;
    previousDc = 0;
}

void CBRVExciterDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    MeasurePeaks(in, frames, inPeaks);

    const double k5 = c5, k4 = c4, k3 = c3, k2 = c2, k1 = c1;
    // A step of 0.5 in c0 gives dc = 0.0005 in its first frame, then 0.000495, shrinking by 1 %
    // per frame.
    const double dcIn = double(0.001f), dcKeep = double(0.99f);
    for (int n = 0; n < frames; ++n) {
        // The constant term follows a step of c0 with a decaying transient
        // only, so a new "2nd" or "4nd" setting leaves no lasting offset.
        const float dc = brv::FlushSubnormal(float(dcIn * c0 - dcIn * previousC0 + dcKeep * previousDc));
        previousC0 = c0;
        previousDc = dc;
        // Both channels are read before either output is written, so the loop also works when the
        // outputs are the input buffers.
        const float x[2] = {in[0][n], in[1][n]};
        float y[2];
        if (!oversampling) {
            for (int ch = 0; ch < 2; ++ch) {
                const float driven = float(double(drive) * x[ch]);
                // Two first-order sections in series per channel: indices 0 and 1 for the left, 2
                // and 3 for the right.
                const double t = inputHighPass[2 * ch + 1].ProcessSample(inputHighPass[2 * ch].ProcessSample(driven));
                const double t2 = t * t;
                const float s = float(k5 * t2 * t2 * t + k4 * t2 * t2 + k3 * t2 * t + k2 * t2 + k1 * t + dc);
                const float wet = outputHighPass[ch].ProcessSample(s);
                y[ch] = float(double(mix) * wet + x[ch]);
            }
        } else {
            for (int ch = 0; ch < 2; ++ch) {
                resampler[ch].Upsample(&x[ch], 1, oversampled[ch]);
                // The dry signal is kept after upsampling, before the drive. It later goes down
                // through the same resampler as the wet signal, so the two stay aligned in time.
                std::copy_n(oversampled[ch], kFactor, dry[ch]);
            }
            // Every phase keeps its own filter history, so the index must give a phase the same
            // filter in each frame.
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < kFactor; ++k)
                    oversampled[ch][k] =
                        phaseInputHighPass[ch * kFactor + k].ProcessSample(float(double(drive) * oversampled[ch][k]));
            for (int k = 0; k < kFactor; ++k) {
                for (int ch = 0; ch < 2; ++ch) {
                    const float t = oversampled[ch][k];
                    // Each power is rounded to float and flushed before the next builds on it, so
                    // a tiny t yields zeros instead of subnormals in the higher powers.
                    const float t2 = brv::FlushSubnormal(float(double(t) * t));
                    const float t3 = brv::FlushSubnormal(float(double(t) * t2));
                    const float t4 = brv::FlushSubnormal(float(double(t) * t3));
                    const float t5 = brv::FlushSubnormal(float(double(t) * t4));
                    oversampled[ch][k] = float(k5 * t5 + k4 * t4 + k3 * t3 + k2 * t2 + k1 * t + dc);
                }
            }
            // These filters are interleaved by channel, unlike the input ones: phase 3 of the
            // right channel uses index 7 here and index 8 there.
            for (int k = 0; k < kFactor; ++k)
                for (int ch = 0; ch < 2; ++ch)
                    oversampled[ch][k] =
                        float(double(mix) * phaseOutputHighPass[2 * k + ch].ProcessSample(oversampled[ch][k]));
            for (int ch = 0; ch < 2; ++ch) {
                for (int k = 0; k < kFactor; ++k)
                    oversampled[ch][k] = float(double(oversampled[ch][k]) + dry[ch][k]);
                resampler[ch].Downsample(oversampled[ch], kFactor, &y[ch]);
            }
        }
        out[0][n] = y[0];
        out[1][n] = y[1];
    }
    EndProcess(out, inPeaks, outPeaks, frames);
}
