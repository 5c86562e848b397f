/*
 * Filters a stereo signal with one second-order section whose coefficients both channels share,
 * while each channel keeps its own two states. UpdateParameters turns the four parameters into
 * frequency, width and gain, and DesignFilter turns those into coefficients. Process then runs
 * FilterChannels on the block, between the input peak measurement and EndProcess. Only a full
 * update or Reset clears the states, so a plain parameter change carries on from the running
 * signal.
 */
#include "dsp/drive_eq_dynamics/ParametricEQDSP.h"

#include "core/PedalTables.h"
#include "core/RateLimits.h"
#include "core/StereoLanes.h"

#include <algorithm>
#include <cmath>

namespace {

enum { kGain, kFrequency, kQ, kType };

// The order must follow FilterType, because the parameter's value is used directly as that enum.
const char* const kFilterTypes[] = {"Low Shelf", "High Shelf", "Peak", "Low pass", "High pass",
                                    "Notch", nullptr};

const ParameterSpec kParameters[] = {
    {"Gain", "dB", -12, 12, 0.1, 0, kParamLinear},
    {"Frequency", "Hz", 25, 18500, 1, 1000, kParamLinear},
    {"Q", "", 0.1, 3, 0.1, 1, kParamLinear},
    {"Filter Type", "", 0, 5, 1, 1, kParamList, kFilterTypes},
};

const FactoryPreset kPresets[] = {
    {"Default", {0, 1000, 1.0f, 1}},
    {"Low Pass", {0, 800, 0.776f, 3}},
};

const PedalTables kTables = {"ZM - Parametric EQ", "ZM", FourCC("zmu1"), kParameters, 4, kPresets, 2};

const double kTwoPi = 6.283185307179586;
// Added to every input sample, so that the state never decays into
// subnormal numbers.
const double kInputOffset = double(1e-20f);

} // namespace

CBRVParametricEQDSP::CBRVParametricEQDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    // The parameters have to exist before UpdateParameters reads their values.
    DefinePedal(*this, kTables);
    UpdateParameters(true);
}

void CBRVParametricEQDSP::UpdateParameters(bool full)
{
    const float gain = float(GetParameter(ParamKey(kGain))->GetValue());
    const float frequency = float(GetParameter(ParamKey(kFrequency))->GetValue());
    const float q = float(GetParameter(ParamKey(kQ))->GetValue());
    const float type = float(GetParameter(ParamKey(kType))->GetValue());
    if (full) {
        Reset();
        fullUpdateNeeded = false;
    }

    // Rounds to the nearest index, so a stored 2.9999 selects 3 (low-pass) and not 2.
    filterType = int(type + 0.5f);
    // The designs divide by sin(w0), which vanishes at half the rate.
    filterFrequency = brv::BelowRateLimit(frequency, sampleRate);
    // "Q" is half the bandwidth in octaves for peak and notch.
    filterWidth = (filterType == kPeak || filterType == kNotch) ? 2.0 * q : double(q);
    const bool pass = filterType == kLowPass || filterType == kHighPass;
    // The pass designs ignore effectiveGain, so it acts only through outputGain: "Gain" 12 becomes
    // 6 dB, a factor of about 2. Shelves and peak have their gain in the coefficients and keep
    // outputGain at 1.
    effectiveGain = pass ? 0.5 * gain : double(gain);
    DesignFilter(filterType);
    outputGain = (pass || filterType == kNotch) ? std::pow(10.0, effectiveGain / 20.0) : 1.0;
    parametersChanged = false;
}

void CBRVParametricEQDSP::DesignFilter(int type)
{
    const double w0 = kTwoPi * filterFrequency / sampleRate;
    const double sn = std::sin(w0), cs = std::cos(w0);
    // A is the square root of the linear gain, hence 40 and not 20: 12 dB gives A = 1.995, and the
    // peak filter reaches A * A = 3.98 at its centre.
    const double A = std::pow(10.0, effectiveGain / 40.0);
    switch (type) {
    case kLowShelf:
    case kHighShelf: {
        const double S = filterWidth;
        // The root needs a positive argument. The worst case of the parameter ranges, 12 dB either
        // way with S = 3, leaves about 0.34; at that slope a gain beyond roughly 16.7 dB would
        // give NaN.
        const double alpha = sn / 2.0 * std::sqrt((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0);
        const double beta = 2.0 * std::sqrt(A) * alpha;
        // The high shelf is the low shelf with cos(w0) and the odd terms negated.
        const double c = type == kLowShelf ? cs : -cs;
        const double sign = type == kLowShelf ? 1.0 : -1.0;
        b0 = A * ((A + 1) - (A - 1) * c + beta);
        b1 = sign * 2 * A * ((A - 1) - (A + 1) * c);
        b2 = A * ((A + 1) - (A - 1) * c - beta);
        a0 = (A + 1) + (A - 1) * c + beta;
        a1 = -sign * 2 * ((A - 1) + (A + 1) * c);
        a2 = (A + 1) + (A - 1) * c - beta;
        break;
    }
    case kPeak: {
        const double alpha = sn * std::sinh(0.34657359027997264 * filterWidth * w0 / sn);
        b0 = 1 + alpha * A;
        b1 = -2 * cs;
        b2 = 1 - alpha * A;
        a0 = 1 + alpha / A;
        a1 = -2 * cs;
        a2 = 1 - alpha / A;
        break;
    }
    case kLowPass:
    case kHighPass: {
        const double alpha = sn / (2.0 * filterWidth);
        // This scaling gives unit gain at DC for the low-pass and at half the sample rate for the
        // high-pass.
        const double edge = type == kLowPass ? (1 - cs) / 2 : (1 + cs) / 2;
        b0 = edge;
        b1 = type == kLowPass ? 2 * edge : -2 * edge;
        b2 = edge;
        a0 = 1 + alpha;
        a1 = -2 * cs;
        a2 = 1 - alpha;
        break;
    }
    case kNotch: {
        const double alpha = sn * std::sinh(0.34657359027997264 * filterWidth * w0 / sn);
        // The zeros lie on the unit circle at w0, so that frequency cancels fully, while DC and
        // half the sample rate pass at unit gain.
        b0 = 1;
        b1 = -2 * cs;
        b2 = 1;
        a0 = 1 + alpha;
        a1 = -2 * cs;
        a2 = 1 - alpha;
        break;
    }
    default:
        break;
    }
    inverseA0 = 1.0 / a0;
}

void CBRVParametricEQDSP::FilterChannels(float** inputs, float** outputs, int frames)
{
    // Both channels at once, one per lane.
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    __m128d s1 = _mm_setr_pd(state1[0], state1[1]), s2 = _mm_setr_pd(state2[0], state2[1]);
    // b0 is normalised here in advance; the other coefficients are multiplied by norm inside the
    // loop.
    const __m128d gain = _mm_set1_pd(inverseA0 * b0), offset = _mm_set1_pd(kInputOffset);
    const __m128d cb1 = _mm_set1_pd(b1), cb2 = _mm_set1_pd(b2), ca1 = _mm_set1_pd(a1),
                  ca2 = _mm_set1_pd(a2), norm = _mm_set1_pd(inverseA0), out = _mm_set1_pd(outputGain);
    for (int i = 0; i < frames; ++i) {
        const __m128d x = _mm_add_pd(brv::LoadStereo(inL, inR, i), offset);
        // The rounded y, not the exact sum, enters the feedback below.
        const __m128d y = brv::RoundToFloat(_mm_add_pd(_mm_mul_pd(gain, x), s1));
        // s1 takes the previous s2, so it must be updated before s2 is.
        s1 = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(cb1, x), _mm_mul_pd(ca1, y)), norm), s2);
        s2 = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(cb2, x), _mm_mul_pd(ca2, y)), norm);
        // The output gain is applied outside the recursion and never reaches the states.
        brv::StoreStereo(_mm_mul_pd(y, out), outL, outR, i);
    }
    _mm_storel_pd(&state1[0], s1);
    _mm_storeh_pd(&state1[1], s1);
    _mm_storel_pd(&state2[0], s2);
    _mm_storeh_pd(&state2[1], s2);
}

void CBRVParametricEQDSP::Reset()
{
    state1[0] = state1[1] = 0;
    state2[0] = state2[1] = 0;
}

void CBRVParametricEQDSP::Process(float** inputs, float** outputs, float* inputPeaks,
                                  float* outputPeaks, int frames)
{
    // A true result means that the block needs no filtering here.
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames))
        return;
    MeasurePeaks(inputs, frames, inputPeaks);
    FilterChannels(inputs, outputs, frames);
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}
