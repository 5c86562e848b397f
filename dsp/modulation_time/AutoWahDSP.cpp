#include "dsp/modulation_time/AutoWahDSP.h"
#include "core/RateLimits.h"
#include "core/StereoLanes.h"
#include "dsp/modulation_time/Modulation.h"
#include "dsp/modulation_time/WahCoefficients.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

enum { kSensitivity, kRate, kDepth, kCenter, kMode, kSyncCoeff, kTap };

const struct {
    const char* name;
    std::vector<float> values;  // Sensitivity, Rate, Depth, Center, Mode, Sync coeff, Tap
} kPresets[] = {
    {"Default", {-16, 0.692f, 50, 50, 0, 0, 0}},
    {"Classic", {-50, 0.575f, 100, 40, 1, 0, 0}},
    {"Fast & Deep", {-100, 3.235f, 100, 50, 1, 0, 0}},
    {"Fast & High", {-60, 3.311f, 63, 59, 1, 0, 0}},
    {"Decay wah", {-33.3f, 3.311f, 80, 38, 0, 0, 0}},
};

// Fixed tuning of the circuit.
constexpr int kBandwidthDivisor = 52;   // centre / bandwidth, times 10
constexpr int kDryScale = 0;            // percent
constexpr int kWetScale = 170;          // percent
constexpr int kDepthScale = 24;         // sweep widening per percent of "Depth", in thousandths
constexpr int kEnvelopeTime = 460;
constexpr int kAttackTime = 720;
constexpr int kReleaseTime = 2700;
constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185308;
constexpr float kGateClosed = 1e-7f;
constexpr float kPowerFloor = 1e-7f;

// The bits of |x|: 0 for +0 and -0 only.
inline uint32_t Magnitude(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b & 0x7FFFFFFFu;
}

// Whether a frame of exact 0 finds the channel's states within the silence
// floor of the nudge, which puts them on it and returns 0.
bool AtRest(const CWahFilter& wah, int ch)
{
    return std::fabs(wah.s1[ch] + CWahFilter::kNudge) < CWahFilter::kSilenceFloor &&
           std::fabs(wah.s2[ch] + CWahFilter::kNudge) < CWahFilter::kSilenceFloor;
}

} // namespace

CBRVAutoWahDSP::CBRVAutoWahDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "QH - Auto Wah";
    shortName = "QH";
    fourCharId = FourCC("qhu1");
    parameters[ParamKey(kSensitivity)] = new CParameter(this, "Sensitivity", "dB", -100, 0, 1, -16, kParamLinear);
    parameters[ParamKey(kRate)] = new CParameter(this, "Rate", "Hz", 0.05, 10, 0.05, 0.692, kParamLog);
    parameters[ParamKey(kDepth)] = new CParameter(this, "Depth", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kCenter)] = new CParameter(this, "Center", "%", 1, 100, 1, 50, kParamLinear);
    parameters[ParamKey(kMode)] = new CParameter(this, "Mode", std::vector<std::string>{"A", "B"}, 0, 1, 1, 0, kParamList);
    brv::AddTempoSyncParameters(*this, kSyncCoeff);   // and "Tap"
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    lfo.SetShape(CLFO::kSinusoidal);
    UpdateParameters(true);
}

CBRVAutoWahDSP::~CBRVAutoWahDSP()
{
    Reset();
}

void CBRVAutoWahDSP::Reset()
{
    filter.Reset();
    envelope = 0;
    previousGate = 0;
    gateLevel = 0;
}

void CBRVAutoWahDSP::UpdateParameters(bool full)
{
    const float sensitivity = float(GetParameter(ParamKey(kSensitivity))->GetValue());
    const float rate = float(GetParameter(ParamKey(kRate))->GetValue());
    const float depth = float(GetParameter(ParamKey(kDepth))->GetValue());
    const float center = float(GetParameter(ParamKey(kCenter))->GetValue());
    const float mode = float(GetParameter(ParamKey(kMode))->GetValue());
    const int note = brv::NoteIndex(float(GetParameter(ParamKey(kSyncCoeff))->GetValue()));

    if (full) {
        wetGain = float(kWetScale / 100.0);
        dryGain = float(kDryScale / 100.0);
        bandwidthFactor = float(10.0 / kBandwidthDivisor * kPi / sampleRate);
        angleFactor = float(kTwoPi / sampleRate);
        // At rates of a few tens of hertz the smoothers' steps would pass 1
        // and their recursions diverge: they then follow at once.
        envelopeCoeff = float(brv::StepAtMostWhole(10000.0 / sampleRate / kEnvelopeTime));
        envelopeKeep = float(1.0 - envelopeCoeff);
        attackCoeff = float(brv::StepAtMostWhole(22000.0 / sampleRate / kAttackTime));
        releaseCoeff = float(brv::StepAtMostWhole(22000.0 / sampleRate / kReleaseTime));
        smoothCoeff = attackCoeff;
        smoothKeep = float(1.0 - smoothCoeff);
        // A new sample rate keeps the sweep where it is; only the filter and
        // the envelope start again.
        lfo.SetSampleRateKeepingPhase(float(sampleRate));
        Reset();
        fullUpdateNeeded = false;
    }
    const double amplitude = std::pow(10.0, double(sensitivity) / 20.0);
    threshold = float(amplitude * amplitude);
    modeB = (mode == 1);

    const double e = double(center) / 100.0 * 1.4 - 1.4;
    const double f0 = std::pow(10.0, e) * sampleRate / ((kDepthScale + 10) / 5.0);
    const double k = 1.0 + kDepthScale / 1000.0 * double(depth);
    sweepQuarter = float((f0 * k - f0 / k) * 0.25);
    sweepBase = float(f0 - sweepQuarter);

    brv::SetSweepRate(lfo, note, tempo, rate);
    parametersChanged = false;
}

void CBRVAutoWahDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    MeasurePeaks(in, frames, inPeaks);
    if (modeB)
        Run<true>(in, out, frames);
    else
        Run<false>(in, out, frames);
    EndProcess(out, inPeaks, outPeaks, frames);
}

// A block runs in chunks, each in three passes: the envelope, the gate and
// the sweep, whose chains are short; the filter coefficients of each frame,
// which depend on no other frame and so overlap; and the filter itself. The
// running state is kept in locals, away from the stores to the outputs.
template <bool kModeB>
void CBRVAutoWahDSP::Run(float** in, float** out, int frames)
{
    constexpr int kChunk = 64;
    CWahFilter wah = filter;
    CLFO osc = lfo;
    float env = envelope, gate0 = previousGate, level = gateLevel, coeff = smoothCoeff, keep = smoothKeep;
    const float envKeep = envelopeKeep, envCoeff = envelopeCoeff, thresholdLevel = threshold;
    const double base = sweepBase, quarter = sweepQuarter, bandwidth = bandwidthFactor, angle = angleFactor;
    const double wet = wetGain, dry = dryGain;
    for (int start = 0; start < frames; start += kChunk) {
        const int n = std::min(kChunk, frames - start);
        const float* inL = in[0] + start;
        const float* inR = in[1] + start;
        float* outL = out[0] + start;
        float* outR = out[1] + start;

        double f[kChunk];
        double lowest = HUGE_VAL, highest = -HUGE_VAL;
        uint32_t bits = 0;
        for (int i = 0; i < n; ++i) {
            const float xl = inL[i], xr = inR[i];
            const float power = std::max(kPowerFloor, std::max(xl * xl, xr * xr));
            env = float(double(env) * envKeep + double(power) * envCoeff);

            const float gate = env > thresholdLevel ? 1.0f : kGateClosed;
            if (gate != gate0) {
                coeff = gate > gate0 ? attackCoeff : releaseCoeff;
                keep = 1.0f - coeff;
                gate0 = gate;
            }
            level = float(double(keep) * level + double(gate) * coeff);

            const float m = osc.value * (kModeB ? level : 1.0f - level);
            f[i] = base + (1.0 + double(m)) * quarter;
            lowest = std::min(lowest, f[i]);
            highest = std::max(highest, f[i]);
            bits |= Magnitude(xl) | Magnitude(xr);
            osc.Tick();
        }

        // Digital silence on a filter at rest: every frame returns 0 and
        // leaves the states on the nudge. The output then needs no
        // coefficient, only that 1 + c lies in 0..2, as it does while the
        // bandwidth angle is in 0..1.5.
        if (bits == 0 && AtRest(wah, 0) && AtRest(wah, 1) && bandwidth * lowest >= 0 && bandwidth * highest <= 1.5) {
            wah.s1[0] = wah.s1[1] = wah.s2[0] = wah.s2[1] = -CWahFilter::kNudge;
            const float y = float(0.0 + double(CWahFilter::kNudge) * dry);
            for (int i = 0; i < n; ++i)
                outL[i] = outR[i] = y;
            continue;
        }

        float c[kChunk], d[kChunk];
        brv::WahCoefficients(f, bandwidth, angle, c, d, n);

        // Both channels as the two lanes of one register, each with the
        // operations of CWahFilter::Run: the states and the sum w in float,
        // the products in double.
        const __m128 nudge = _mm_set1_ps(CWahFilter::kNudge), floor = _mm_set1_ps(CWahFilter::kSilenceFloor);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128d wetGain2 = _mm_set1_pd(wet), dryGain2 = _mm_set1_pd(dry), one = _mm_set1_pd(1.0);
        __m128 s1 = _mm_setr_ps(wah.s1[0], wah.s1[1], 0, 0), s2 = _mm_setr_ps(wah.s2[0], wah.s2[1], 0, 0);
        for (int i = 0; i < n; ++i) {
            const __m128d cs = _mm_set1_pd(double(c[i])), ds = _mm_set1_pd(double(d[i]));
            const __m128 x0 = _mm_unpacklo_ps(_mm_load_ss(inL + i), _mm_load_ss(inR + i));
            const __m128 zero = _mm_cmpeq_ps(x0, _mm_setzero_ps());
            const __m128 x = _mm_or_ps(_mm_and_ps(zero, nudge), _mm_andnot_ps(zero, x0));
            __m128 w = _mm_add_ps(s1, x);
            const __m128d wd = _mm_cvtps_pd(w), xd = _mm_cvtps_pd(x);
            __m128 s1n = _mm_cvtpd_ps(_mm_sub_pd(_mm_cvtps_pd(s2), _mm_mul_pd(wd, ds)));
            __m128 s2n = _mm_cvtpd_ps(_mm_sub_pd(_mm_mul_pd(wd, cs), xd));
            const __m128 rest = _mm_and_ps(zero, _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(w, magnitude), floor),
                                                            _mm_cmplt_ps(_mm_and_ps(_mm_add_ps(s2, x), magnitude), floor)));
            // Rare (silence), so tested rather than blended into the chain.
            if (_mm_movemask_ps(rest) & 3) {
                const __m128 rested = _mm_sub_ps(_mm_setzero_ps(), nudge);
                s1n = _mm_or_ps(_mm_and_ps(rest, rested), _mm_andnot_ps(rest, s1n));
                s2n = _mm_or_ps(_mm_and_ps(rest, rested), _mm_andnot_ps(rest, s2n));
                w = _mm_andnot_ps(rest, w);
            }
            s1 = s1n;
            s2 = s2n;
            const __m128d y = _mm_cvtps_pd(w);
            brv::StoreStereo(_mm_add_pd(_mm_mul_pd(_mm_mul_pd(y, _mm_add_pd(cs, one)), wetGain2), _mm_mul_pd(xd, dryGain2)),
                             outL, outR, i);
        }
        float states[4];
        _mm_storeu_ps(states, _mm_movelh_ps(s1, s2));
        wah.s1[0] = states[0];
        wah.s1[1] = states[1];
        wah.s2[0] = states[2];
        wah.s2[1] = states[3];
    }
    lfo = osc;
    filter = wah;
    envelope = env;
    previousGate = gate0;
    gateLevel = level;
    smoothCoeff = coeff;
    smoothKeep = keep;
}
