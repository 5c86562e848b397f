#include "dsp/drive_eq_dynamics/DriveDSP.h"

#include "core/RateLimits.h"

#include <algorithm>
#include <cmath>

// Where the compiler can build a function for the wider registers alone, the
// engine uses them when the processor has them. Not on Windows, where the
// compiler does not align stack slots for those registers.
#if defined(__GNUC__) && !defined(_WIN32) && (defined(__x86_64__) || defined(__i386__))
#define BRV_DRIVE_WIDE 1
#define BRV_DRIVE_WIDE_FN __attribute__((target("avx")))
#include <immintrin.h>
#else
#define BRV_DRIVE_WIDE 0
#endif

namespace {

constexpr float kFeedback = 0.82f;

// Second-order Butterworth low-pass by the bilinear transform, its gain
// K^2 / N applied at the stage's output like the equaliser bands'. At low
// rates the 3-6 kHz corner is held below the rate's limit, where the
// design stays stable.
void DesignTone(DriveEQFilter& stage, double corner, float sampleRate)
{
    const double fs = sampleRate;
    const double K = std::tan(3.14159265 * brv::BelowRateLimit(corner, fs) / fs);
    const double root2 = std::sqrt(2.0) * K;
    const double N = 1.0 + root2 + K * K;
    stage.b1 = 2.0f;
    stage.b2 = 1.0f;
    stage.a1 = float(2.0 * (K * K - 1.0) / N);
    stage.a2 = float((1.0 - root2 + K * K) / N);
    stage.b0 = float(K * K / N);
}

// Both channels' engine as the two lanes of one register, with the same
// operations per channel as one channel's sample-by-sample run.
struct DriveLanes {
    DriveEQLanes preEQ[kDriveEQBandsPerCurve];
    DriveEQLanes tone[3];
    DriveEQLanes cabinet[kDriveEQBandsPerCurve];
    __m128 drive;
    __m128d nearWeight, farWeight, wetGain, dryGain;
    __m128d taps[3]; // the loop's outputs one, two and three samples back, widened
};

// Clip in both lanes; a NaN passes, as it does through Clip.
inline __m128 ClipLanes(__m128 v)
{
    return _mm_max_ps(_mm_set1_ps(-1.0f), _mm_min_ps(_mm_set1_ps(1.0f), v));
}

// The run is skewed: in one step each pre-EQ band b works on frame i - b, the
// loop on frame i - 4 and each cabinet band b on frame i - 5 - b, so that a
// step's sections wait on the previous step only and run side by side. Each
// section still sees its frames in order, so nothing changes but the timing.
constexpr int kLoopStage = kDriveEQBandsPerCurve;
constexpr int kLastStage = kLoopStage + kDriveEQBandsPerCurve;

struct DrivePipe {
    __m128 pre[kDriveEQBandsPerCurve]; // each band's latest output
    __m128 mixed;                      // level or mix, before the cabinet
    __m128 cabinet[kDriveEQBandsPerCurve];
    __m128d t1, t2, t3;                // the loop's latest outputs, newest first
};

// The loop, level and mix at frame j, from the last pre-EQ band's output in
// the two low lanes of `pre`. Delay (1 to 3) picks the nearer tap; the
// farther is the ring slot before it, which for a delay of the whole ring is
// the newest.
template <int Delay, bool ClipFirst>
inline void LoopFrame(DriveLanes& k, DrivePipe& p, __m128 pre, int j, const float* inL,
                      const float* inR)
{
    const __m128d nearTap = Delay == 1 ? p.t1 : (Delay == 2 ? p.t2 : p.t3);
    const __m128d farTap = Delay == 1 ? p.t2 : (Delay == 2 ? p.t3 : p.t1);
    // The sample, then the nearer and the farther tap, added in turn.
    const __m128d fed = _mm_add_pd(_mm_add_pd(_mm_cvtps_pd(ClipFirst ? ClipLanes(pre) : pre),
                                              _mm_mul_pd(k.nearWeight, nearTap)),
                                   _mm_mul_pd(k.farWeight, farTap));
    __m128 v = ClipFirst ? _mm_cvtpd_ps(fed) : ClipLanes(_mm_cvtpd_ps(fed));
    v = k.tone[0].Process(v);
    v = k.tone[1].Process(v);
    v = k.tone[2].Process(v);
    p.t3 = p.t2;
    p.t2 = p.t1;
    p.t1 = _mm_cvtps_pd(_mm_mul_ps(_mm_set1_ps(kFeedback), v));
    // The guitar pedals have no clean part (dryGain 0).
    const __m128 x = brv::LoadStereoFloats(inL, inR, j);
    p.mixed = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(k.wetGain, _mm_cvtps_pd(v)),
                                      _mm_mul_pd(k.dryGain, _mm_cvtps_pd(x))));
}

// One step at frame i of n; Whole when every section has a frame of the block.
// Sections go from the last to the first, each taking its predecessor's
// output of the previous step.
template <int Delay, bool ClipFirst, bool Whole>
inline void Step(DriveLanes& k, DrivePipe& p, int i, int n, const float* inL, const float* inR,
                 float* outL, float* outR)
{
    auto active = [i, n](int stage) { return Whole || (i - stage >= 0 && i - stage < n); };
    if (active(kLastStage))
        p.cabinet[3] = k.cabinet[3].Process(p.cabinet[2]);
    if (active(kLastStage - 1))
        p.cabinet[2] = k.cabinet[2].Process(p.cabinet[1]);
    if (active(kLastStage - 2))
        p.cabinet[1] = k.cabinet[1].Process(p.cabinet[0]);
    if (active(kLastStage - 3))
        p.cabinet[0] = k.cabinet[0].Process(p.mixed);
    if (active(kLastStage))
        brv::StoreStereoFloats(p.cabinet[3], outL, outR, i - kLastStage);

    if (active(kLoopStage))
        LoopFrame<Delay, ClipFirst>(k, p, p.pre[3], i - kLoopStage, inL, inR);

    if (active(3))
        p.pre[3] = k.preEQ[3].Process(p.pre[2]);
    if (active(2))
        p.pre[2] = k.preEQ[2].Process(p.pre[1]);
    if (active(1))
        p.pre[1] = k.preEQ[1].Process(p.pre[0]);
    if (active(0))
        p.pre[0] = k.preEQ[0].Process(_mm_mul_ps(k.drive, brv::LoadStereoFloats(inL, inR, i)));
}

#if BRV_DRIVE_WIDE
// Two adjacent sections of the skewed run, each for both channels, as the four
// lanes of one wider register: the earlier section in the low half. Each lane
// does what DriveEQLanes does for it.
struct DriveEQPairLanes {
    __m256d b1, b2, a1, a2;
    __m256d s2; // floats, widened
    __m128 b0, s1;

    BRV_DRIVE_WIDE_FN void Load(const DriveEQLanes& first, const DriveEQLanes& second)
    {
        b1 = Join(first.b1, second.b1);
        b2 = Join(first.b2, second.b2);
        a1 = Join(first.a1, second.a1);
        a2 = Join(first.a2, second.a2);
        s2 = Join(first.s2, second.s2);
        b0 = _mm_movelh_ps(first.b0, second.b0);
        s1 = _mm_movelh_ps(first.s1, second.s1);
    }

    BRV_DRIVE_WIDE_FN void Store(DriveEQLanes& first, DriveEQLanes& second) const
    {
        // The two-lane form uses only its low lanes.
        first.s1 = s1;
        second.s1 = _mm_movehl_ps(s1, s1);
        first.s2 = _mm256_castpd256_pd128(s2);
        second.s2 = _mm256_extractf128_pd(s2, 1);
    }

    BRV_DRIVE_WIDE_FN __m128 Process(__m128 x)
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128 sum = _mm_add_ps(x, s1);
        const __m128 w = _mm_add_ps(sum, zero);
        const __m256d xd = _mm256_cvtps_pd(x), wd = _mm256_cvtps_pd(w);
        s1 = _mm256_cvtpd_ps(
            _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(b1, xd), s2), _mm256_mul_pd(a1, wd)));
        s2 = _mm256_cvtps_pd(
            _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_mul_pd(b2, xd), _mm256_mul_pd(a2, wd))));
        return _mm_add_ps(_mm_mul_ps(b0, sum), zero);
    }

    BRV_DRIVE_WIDE_FN static __m256d Join(__m128d low, __m128d high)
    {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
    }
};

// The full steps from frame `from` to `to`, the pre-EQ and cabinet bands in
// pairs: a pair's input is its first band's predecessor's output and its own
// first band's, both of the previous step.
template <int Delay, bool ClipFirst>
BRV_DRIVE_WIDE_FN void RunWide(DriveLanes& k, DrivePipe& p, int from, int to, const float* inL,
                               const float* inR, float* outL, float* outR)
{
    DriveEQPairLanes pre01, pre23, cab01, cab23;
    pre01.Load(k.preEQ[0], k.preEQ[1]);
    pre23.Load(k.preEQ[2], k.preEQ[3]);
    cab01.Load(k.cabinet[0], k.cabinet[1]);
    cab23.Load(k.cabinet[2], k.cabinet[3]);
    __m128 o01 = _mm_movelh_ps(p.pre[0], p.pre[1]), o23 = _mm_movelh_ps(p.pre[2], p.pre[3]);
    __m128 c01 = _mm_movelh_ps(p.cabinet[0], p.cabinet[1]);
    __m128 c23 = _mm_movelh_ps(p.cabinet[2], p.cabinet[3]);
    constexpr int kOddEven = _MM_SHUFFLE(1, 0, 3, 2);
    for (int i = from; i < to; ++i) {
        const __m128 c23next = cab23.Process(_mm_shuffle_ps(c01, c23, kOddEven));
        c01 = cab01.Process(_mm_movelh_ps(p.mixed, c01));
        c23 = c23next;
        brv::StoreStereoFloats(_mm_movehl_ps(c23, c23), outL, outR, i - kLastStage);

        LoopFrame<Delay, ClipFirst>(k, p, _mm_movehl_ps(o23, o23), i - kLoopStage, inL, inR);

        const __m128 o23next = pre23.Process(_mm_shuffle_ps(o01, o23, kOddEven));
        const __m128 driven = _mm_mul_ps(k.drive, brv::LoadStereoFloats(inL, inR, i));
        o01 = pre01.Process(_mm_movelh_ps(driven, o01));
        o23 = o23next;
    }
    pre01.Store(k.preEQ[0], k.preEQ[1]);
    pre23.Store(k.preEQ[2], k.preEQ[3]);
    cab01.Store(k.cabinet[0], k.cabinet[1]);
    cab23.Store(k.cabinet[2], k.cabinet[3]);
    p.pre[0] = o01;
    p.pre[1] = _mm_movehl_ps(o01, o01);
    p.pre[2] = o23;
    p.pre[3] = _mm_movehl_ps(o23, o23);
    p.cabinet[0] = c01;
    p.cabinet[1] = _mm_movehl_ps(c01, c01);
    p.cabinet[2] = c23;
    p.cabinet[3] = _mm_movehl_ps(c23, c23);
}
#endif

template <int Delay, bool ClipFirst>
void RunLanes(DriveLanes& lanes, const float* inL, const float* inR, float* outL, float* outR,
              int frames, bool wide)
{
    // A local copy, which the stores to the outputs cannot touch.
    DriveLanes k = lanes;
    DrivePipe p;
    for (__m128& v : p.pre)
        v = _mm_setzero_ps();
    for (__m128& v : p.cabinet)
        v = _mm_setzero_ps();
    p.mixed = _mm_setzero_ps();
    p.t1 = k.taps[0];
    p.t2 = k.taps[1];
    p.t3 = k.taps[2];
    // Filling, running full, draining.
    int i = 0;
    for (; i < std::min(frames, kLastStage); ++i)
        Step<Delay, ClipFirst, false>(k, p, i, frames, inL, inR, outL, outR);
#if BRV_DRIVE_WIDE
    if (wide && i < frames) {
        RunWide<Delay, ClipFirst>(k, p, i, frames, inL, inR, outL, outR);
        i = frames;
    }
#else
    (void)wide;
#endif
    for (; i < frames; ++i)
        Step<Delay, ClipFirst, true>(k, p, i, frames, inL, inR, outL, outR);
    for (; i < frames + kLastStage; ++i)
        Step<Delay, ClipFirst, false>(k, p, i, frames, inL, inR, outL, outR);
    k.taps[0] = p.t1;
    k.taps[1] = p.t2;
    k.taps[2] = p.t3;
    lanes = k;
}

// The sections of both channels share their designs; each keeps its state.
void CopyDesign(const DriveEQFilter& from, DriveEQFilter& to)
{
    to.b0 = from.b0;
    to.b1 = from.b1;
    to.b2 = from.b2;
    to.a1 = from.a1;
    to.a2 = from.a2;
}

bool Still(const DriveEQFilter& f) { return f.s1 == 0 && f.s2 == 0; }

bool AllZero(const float* x, int frames)
{
    for (int i = 0; i < frames; ++i)
        if (x[i] != 0.0f)
            return false;
    return true;
}

} // namespace

double DriveGainLaw::Gain(double percent) const
{
    return std::pow(10.0, (slope * percent + offset) / 200.0);
}

CBRVDriveDSP::CBRVDriveDSP(double sampleRate, int maxBlockSize, const DrivePedalTables& tables)
    : CBRVParRelations(sampleRate, maxBlockSize), voicing(tables.voicing)
{
#if BRV_DRIVE_WIDE
    __builtin_cpu_init();
    wideLanes = __builtin_cpu_supports("avx");
#endif
    DefinePedal(*this, tables.pedal);
    UpdateParameters(true);
}

void CBRVDriveDSP::UpdateParameters(bool full)
{
    const double first = GetParameter(ParamKey(0))->GetValue();
    const double color = GetParameter(ParamKey(1))->GetValue();
    const double drive = GetParameter(ParamKey(2))->GetValue();
    const float fs = float(sampleRate);

    if (full) {
        const DriveEQCurve& cab = kDriveEQCurves[voicing.cabinetCurve];
        const DriveEQCurve& pre = kDriveEQCurves[kDrivePreEQCurve];
        for (int b = 0; b < kDriveEQBandsPerCurve; ++b) {
            designDriveEQBand(cab.bands[b], cabinet[0][b], fs);
            designDriveEQBand(pre.bands[b], preEQ[0][b], fs);
            CopyDesign(cabinet[0][b], cabinet[1][b]);
            CopyDesign(preEQ[0][b], preEQ[1][b]);
        }
    }

    driveGain = float(voicing.drive.Gain(drive));
    if (voicing.mixesCleanSignal) {
        // The first half of "Mix" raises the distorted signal to full level,
        // the second half lowers the clean one.
        wetGain = float(voicing.wetScale * voicing.output.Gain(std::min(first, 50.0)));
        dryGain = float(voicing.dryScale * voicing.output.Gain(std::min(100.0 - first, 50.0)));
    } else {
        wetGain = float(voicing.output.Gain(first));
        dryGain = 0.0f;
    }

    DesignTone(tone[0][0], 3000.0 + 30.0 * color, fs);
    for (auto& channel : tone)
        for (auto& stage : channel)
            CopyDesign(tone[0][0], stage);

    // The loop delay is one sample at 32 kHz, interpolated between the two
    // nearest ring slots, and held within the three-slot ring.
    const double r = std::min(std::max(double(fs) / 32000.0, 1.0), 3.0);
    delaySamples = int(r);
    farWeight = float(r - delaySamples);
    nearWeight = float(1.0 - (r - delaySamples));
    for (int c = 0; c < 2; ++c)
        readPosition[c] = (writePosition[c] - delaySamples + kRingSize) % kRingSize;

    if (full) {
        Reset();
        fullUpdateNeeded = false;
    }
    parametersChanged = false;
}

void CBRVDriveDSP::Reset()
{
    for (int c = 0; c < 2; ++c) {
        writePosition[c] = 0;
        readPosition[c] = (kRingSize - delaySamples) % kRingSize;
        std::fill(std::begin(ring[c]), std::end(ring[c]), 0.0f);
        for (auto& stage : tone[c])
            stage.Reset();
        for (int b = 0; b < kDriveEQBandsPerCurve; ++b) {
            preEQ[c][b].Reset();
            cabinet[c][b].Reset();
        }
    }
}

bool CBRVDriveDSP::FrontAtRest() const
{
    for (int c = 0; c < 2; ++c) {
        for (float v : ring[c])
            if (v != 0)
                return false;
        for (const DriveEQFilter& f : tone[c])
            if (!Still(f))
                return false;
        for (const DriveEQFilter& f : preEQ[c])
            if (!Still(f))
                return false;
    }
    return true;
}

void CBRVDriveDSP::RunCabinetOnSilence(float** outputs, int frames)
{
    bool still = true;
    for (int c = 0; c < 2; ++c)
        for (const DriveEQFilter& f : cabinet[c])
            still = still && Still(f);
    if (still) {
        for (int c = 0; c < 2; ++c)
            std::fill(outputs[c], outputs[c] + frames, 0.0f);
        return;
    }
    DriveEQLanes lanes[kDriveEQBandsPerCurve];
    for (int b = 0; b < kDriveEQBandsPerCurve; ++b)
        lanes[b].Load(cabinet[0][b], cabinet[1][b]);
    // Skewed as the whole engine's run is: band b on frame i - b.
    constexpr int kLast = kDriveEQBandsPerCurve - 1;
    __m128 latest[kDriveEQBandsPerCurve] = {};
    for (int i = 0; i < frames + kLast; ++i) {
        for (int b = kLast; b >= 0; --b)
            if (i - b >= 0 && i - b < frames)
                latest[b] = lanes[b].Process(b == 0 ? _mm_setzero_ps() : latest[b - 1]);
        if (i >= kLast)
            brv::StoreStereoFloats(latest[kLast], outputs[0], outputs[1], i - kLast);
    }
    for (int b = 0; b < kDriveEQBandsPerCurve; ++b)
        lanes[b].Store(cabinet[0][b], cabinet[1][b]);
}

void CBRVDriveDSP::Process(float** inputs, float** outputs, float* inputPeaks, float* outputPeaks,
                           int frames)
{
    if (BeginProcess(inputs, outputs, inputPeaks, outputPeaks, frames))
        return;
    MeasurePeaks(inputs, frames, inputPeaks);
    // Silence into an engine whose loop and pre-EQ are at rest gives the
    // cabinet +0, and leaves each of their states a zero: only a zero's sign
    // could differ, and no output depends on it. A zero peak may also hide a
    // NaN, which has to run through.
    if (inputPeaks[0] == 0 && inputPeaks[1] == 0 && FrontAtRest() && AllZero(inputs[0], frames) &&
        AllZero(inputs[1], frames)) {
        RunCabinetOnSilence(outputs, frames);
        for (int c = 0; c < 2; ++c) {
            readPosition[c] = (readPosition[c] + frames % kRingSize) % kRingSize;
            writePosition[c] = (writePosition[c] + frames % kRingSize) % kRingSize;
        }
        EndProcess(outputs, inputPeaks, outputPeaks, frames);
        return;
    }

    static_assert(sizeof(DriveLanes::tone) / sizeof(DriveEQLanes) == kToneStages &&
                  sizeof(DriveLanes::taps) / sizeof(__m128d) == kRingSize);
    DriveLanes lanes;
    for (int b = 0; b < kDriveEQBandsPerCurve; ++b) {
        lanes.preEQ[b].Load(preEQ[0][b], preEQ[1][b]);
        lanes.cabinet[b].Load(cabinet[0][b], cabinet[1][b]);
    }
    for (int k = 0; k < kToneStages; ++k)
        lanes.tone[k].Load(tone[0][k], tone[1][k]);
    lanes.drive = _mm_set1_ps(driveGain);
    lanes.nearWeight = _mm_set1_pd(double(nearWeight));
    lanes.farWeight = _mm_set1_pd(double(farWeight));
    lanes.wetGain = _mm_set1_pd(double(wetGain));
    lanes.dryGain = _mm_set1_pd(double(dryGain));
    // The ring holds the loop's last three outputs; newest first here.
    for (int k = 0; k < kRingSize; ++k) {
        const int back = k + 1;
        lanes.taps[k] = brv::WidenStereo(ring[0][(writePosition[0] - back + kRingSize) % kRingSize],
                                         ring[1][(writePosition[1] - back + kRingSize) % kRingSize]);
    }

    // The read position trails the write position by the loop delay; a
    // trail of 0 is the whole ring.
    const int delay = (writePosition[0] - readPosition[0] + kRingSize) % kRingSize;
    using Block = void (*)(DriveLanes&, const float*, const float*, float*, float*, int, bool);
    static constexpr Block kBlocks[2][kRingSize] = {
        {RunLanes<3, false>, RunLanes<1, false>, RunLanes<2, false>},
        {RunLanes<3, true>, RunLanes<1, true>, RunLanes<2, true>},
    };
    kBlocks[voicing.clipBeforeFeedback][delay](lanes, inputs[0], inputs[1], outputs[0], outputs[1],
                                               frames, wideLanes);

    for (int b = 0; b < kDriveEQBandsPerCurve; ++b) {
        lanes.preEQ[b].Store(preEQ[0][b], preEQ[1][b]);
        lanes.cabinet[b].Store(cabinet[0][b], cabinet[1][b]);
    }
    for (int k = 0; k < kToneStages; ++k)
        lanes.tone[k].Store(tone[0][k], tone[1][k]);
    for (int c = 0; c < 2; ++c) {
        readPosition[c] = (readPosition[c] + frames % kRingSize) % kRingSize;
        writePosition[c] = (writePosition[c] + frames % kRingSize) % kRingSize;
        for (int k = 0; k < kRingSize; ++k) {
            const __m128 f = _mm_cvtpd_ps(lanes.taps[k]);
            ring[c][(writePosition[c] - (k + 1) + kRingSize) % kRingSize] =
                _mm_cvtss_f32(c == 0 ? f : _mm_shuffle_ps(f, f, 1));
        }
    }
    EndProcess(outputs, inputPeaks, outputPeaks, frames);
}
