/*
 * Scales a stereo pair and mixes it through a two-by-two matrix. UpdateParameters turns the four
 * controls into two shares, a mode flag and a linear gain; Process folds these into four weights
 * per block and applies them with SSE2, leaving the last few frames to a scalar loop. No signal
 * state carries over between blocks. The block peaks are copied into separate members, from which
 * GetMeterPeaks serves the meters.
 */
#include "dsp/drive_eq_dynamics/LevelControlDSP.h"
#include "core/PedalTables.h"

#include <cmath>
#include <emmintrin.h>

namespace {

// These positions index kParameters and order the values of each preset, so all three change
// together.
enum { kGain, kLeft, kRight, kStereoMode };

const char* const kModes[] = {"Normal", "Wide", nullptr};

const ParameterSpec kParameters[] = {
    {"Gain", "dB", -60, 12, 0.5, 0, kParamMinusInf},
    {"Left", "%", 0, 100, 1, 0, kParamLinear},
    {"Right", "%", 0, 100, 1, 100, kParamLinear},
    {"Stereo Mode", "", 0, 1, 1, 0, kParamList, kModes},
};

const FactoryPreset kPresets[] = {
    {"Default", {0, 0, 100, 0}},
    {"Gain It", {12, 0, 100, 0}},
    {"Wide Stereo", {0, 0, 100, 1}},
    {"Mono", {0, 50, 50, 0}},
    {"Both to L", {0, 0, 0, 0}},
    {"Both to R", {0, 100, 100, 0}},
};

const PedalTables kTables = {"SJ - Level Control", "SJ", FourCC("sju1"), kParameters, 4, kPresets, 6};

} // namespace

CBRVLevelControlDSP::CBRVLevelControlDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    DefinePedal(*this, kTables);
    UpdateParameters(false);
}

void CBRVLevelControlDSP::UpdateParameters(bool)
{
    const CParameter* gain = GetParameter(ParamKey(kGain));
    const float gainDb = float(gain->GetValue());
    const float left = float(GetParameter(ParamKey(kLeft))->GetValue());
    const float right = float(GetParameter(ParamKey(kRight))->GetValue());
    const float mode = float(GetParameter(ParamKey(kStereoMode))->GetValue());

    // Left counts away from the left output and Right counts towards the right one, so 0 and 100
    // give a = b = 1, plain stereo. At 50 and 50 both shares are 0.5 and both outputs carry the
    // same mono mix.
    a = float(1.0 - left / 100.0);
    b = float(right / 100.0);
    wide = (mode != 0);
    // The bottom of the range is true silence: at -60 dB the power alone would still give 0.001.
    g = gainDb > gain->minimum ? float(std::pow(10.0, double(float(gainDb / 20.0)))) : 0.0f;
    parametersChanged = false;
    fullUpdateNeeded = false;
}

void CBRVLevelControlDSP::Process(float** inputs, float** outputs, float* inputPeaks,
                                  float* outputPeaks, int frames)
{
    // The meters are also refreshed when BeginProcess has already dealt with the block and no
    // mixing follows.
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames)) {
        PublishPeaks(inputPeaks, outputPeaks);
        return;
    }
    MeasurePeaks(inputs, frames, inputPeaks);

    // The products of two floats are exact in double, so the weights below
    // give the same products as multiplying share, gain and sample in turn.
    const double A = a, B = b, G = g;
    // Each name gives input, then output: rl is the right input's weight in the left output. With
    // A = B = G = 1, normal mode gives 1, 0, 0, 1 and wide mode gives 1, -0.5, -0.5, 1. One
    // input's two weights add up to G in normal mode and to G / 2 in wide mode, whatever its
    // share.
    const double ll = (wide ? 1.5 * A - 0.5 : A) * G;
    const double rl = (wide ? 1.0 - 1.5 * B : 1.0 - B) * G;
    const double lr = (wide ? 1.0 - 1.5 * A : 1.0 - A) * G;
    const double rr = (wide ? 1.5 * B - 0.5 : B) * G;
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    // Four frames at a time, each product rounded to float as below; the sum
    // of two floats rounded once in double equals their float sum.
    const __m128d vll = _mm_set1_pd(ll), vrl = _mm_set1_pd(rl), vlr = _mm_set1_pd(lr), vrr = _mm_set1_pd(rr);
    // Widens the lower and upper float pairs to double separately, weights them, then joins the
    // rounded halves in their old order.
    auto weigh = [](__m128d w, __m128 x) {
        return _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(w, _mm_cvtps_pd(x))),
                             _mm_cvtpd_ps(_mm_mul_pd(w, _mm_cvtps_pd(_mm_movehl_ps(x, x)))));
    };
    int i = 0;
    // Weights that are floats (whole shares, as in most settings) make each
    // double product of two floats exact, so one float multiply gives its
    // rounding.
    auto isFloat = [](double w) { return double(float(w)) == w; };
    // With Left at 0 and Right at 100 the weights are G and 0, or G and -G / 2 when wide, so every
    // gain setting takes this quicker path.
    if (isFloat(ll) && isFloat(rl) && isFloat(lr) && isFloat(rr)) {
        const __m128 fll = _mm_set1_ps(float(ll)), frl = _mm_set1_ps(float(rl));
        const __m128 flr = _mm_set1_ps(float(lr)), frr = _mm_set1_ps(float(rr));
        for (; i + 4 <= frames; i += 4) {
            // Both inputs are loaded before either output is stored, so the buffers may be the
            // same ones.
            const __m128 l = _mm_loadu_ps(inL + i), r = _mm_loadu_ps(inR + i);
            _mm_storeu_ps(outL + i, _mm_add_ps(_mm_mul_ps(fll, l), _mm_mul_ps(frl, r)));
            _mm_storeu_ps(outR + i, _mm_add_ps(_mm_mul_ps(flr, l), _mm_mul_ps(frr, r)));
        }
    }
    // Continues from i: after the float loop fewer than four frames remain and this loop does
    // nothing.
    for (; i + 4 <= frames; i += 4) {
        const __m128 l = _mm_loadu_ps(inL + i), r = _mm_loadu_ps(inR + i);
        _mm_storeu_ps(outL + i, _mm_add_ps(weigh(vll, l), weigh(vrl, r)));
        _mm_storeu_ps(outR + i, _mm_add_ps(weigh(vlr, l), weigh(vrr, r)));
    }
    for (; i < frames; ++i) {
        const double l = inL[i], r = inR[i];
        outL[i] = float(double(float(ll * l)) + double(float(rl * r)));
        outR[i] = float(double(float(lr * l)) + double(float(rr * r)));
    }
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
    PublishPeaks(inputPeaks, outputPeaks);
}

void CBRVLevelControlDSP::PublishPeaks(const float* inputPeaks, const float* outputPeaks)
{
    meterPeaks[0] = inputPeaks[0];
    meterPeaks[1] = inputPeaks[1];
    meterPeaks[2] = outputPeaks[0];
    meterPeaks[3] = outputPeaks[1];
    // Publishes the four values stored before it.
    meterPeaksReady = true;
}

bool CBRVLevelControlDSP::GetMeterPeaks(float peaks[4]) const
{
    // Nothing in this class lowers the flag again, so after the first block the latest published
    // peaks stay readable.
    if (!meterPeaksReady)
        return false;
    for (int i = 0; i < 4; ++i)
        peaks[i] = meterPeaks[i];
    return true;
}
