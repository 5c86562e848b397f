#include "dsp/modulation_time/ReverbDSP.h"
#include "core/StereoLanes.h"
#include "dsp/modulation_time/Crossover.h"
#include "dsp/modulation_time/DelayLines.h"
#include "dsp/modulation_time/Modulation.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum { kMix, kDecay, kColor, kMode };

const std::vector<std::string> kRoomNames = {"Small Room", "Big Room", "Hall", "Long Hall",
                                             "Spring", "Verb", "Tunnel"};

const struct {
    const char* name;
    std::vector<float> values;  // Mix, Decay, Color, Mode
} kPresets[] = {
    {"Default", {42, 61, 0, 0}},       {"On Stage", {42, 61, 0, 0}},
    {"Big room", {50, 83, 0, 1}},      {"Hall", {26, 50, 0, 2}},
    {"Tunnel", {41, 50, 0, 6}},        {"Concert hall", {40, 50, 0, 3}},
    {"Spring verb", {31, 61, -37, 4}}, {"Clean Hi verb", {31, 50, 80, 3}},
    {"No Early", {31, 64, -7, 5}},
};

// One room. Levels in hundredths of a dB, frequencies in Hz, shelf gains in
// tenths of a dB, lengths in samples at 44100 Hz, spacing and damping in
// percent, comb feedback in thousandths; "0"/"100" name the ends of "Decay".
struct Room {
    int16_t reflectionLevel, tailLevel, pattern, spacing0, spacing100, inputHighPass;
    int16_t reflectionShelf, reflectionShelfGain, preDelay0, preDelay100, feedback0, feedback100;
    int16_t damping, tailShelf, tailShelfGain, width;
};
const Room kRooms[] = {
    {-327, -2493, 0, 5, 120, 120, 2195, -71, 0, 4278, 722, 722, 50, 3140, -81, 100},      // Small Room
    {-1061, -1095, 0, 43, 199, 62, 2450, -81, 0, 529, 500, 828, 56, 4000, 0, 100},        // Big Room
    {-366, -1095, 2, 21, 199, 150, 2209, -68, 0, 3087, 760, 980, 15, 5742, -91, 100},     // Hall
    {-1163, -1095, 0, 20, 199, 184, 10984, -50, 0, 2778, 774, 980, 16, 11678, 54, 100},   // Long Hall
    {-2081, -1461, 1, 100, 199, 625, 5297, -120, 0, 1544, 840, 940, 57, 6007, -120, 72},  // Spring
    {-10000, -1095, 2, 199, 199, 161, 2596, -78, 265, 4851, 644, 980, 12, 5014, -76, 90}, // Verb
    {-100, -1095, 2, 115, 199, 62, 1228, -120, 794, 2822, 902, 980, 72, 3678, -91, 100},  // Tunnel
};
constexpr int kRoomCount = int(sizeof kRooms / sizeof kRooms[0]);

// Early reflections: diffuser length (samples at 44100 Hz) and coefficients
// (hundredths); per side eleven tap delays (samples at 44100 Hz at a spacing
// of 100 %) and gains (hundredths).
struct Pattern {
    int16_t diffuserLength, outerCoefficient, innerCoefficient;
    int16_t leftDelays[11], leftGains[11], rightDelays[11], rightGains[11];
};
const Pattern kPatterns[] = {
    {65, 58, 72,
     {1658, 1258, 1587, 2306, 2699, 3354, 3748, 4002, 4395, 5050, 5444},
     {-40, 64, -57, 44, 38, 30, -26, 24, 21, 17, -15},
     {1905, 793, 1658, 2052, 2954, 3100, 3601, 4148, 4650, 4796, 5844},
     {51, 77, 39, 48, 35, -33, 28, 23, 20, -19, 13}},
    {66, 58, 72,
     {1999, 1258, 1587, 2810, 3153, 3770, 4229, 4256, 4757, 4943, 5486},
     {-36, 61, -56, 44, 40, 36, -32, 31, 29, 28, -25},
     {2052, 793, 1999, 2342, 3435, 3604, 3963, 4564, 4692, 5050, 5737},
     {51, 67, 36, 48, 38, -36, 35, 31, 30, -27, 25}},
    {66, 58, 72,
     {1658, 1258, 1587, 2306, 2699, 3354, 3748, 4002, 4395, 5050, 5444},
     {-54, 64, -57, 44, 38, 30, -26, 24, 21, 18, -16},
     {1905, 793, 1658, 2052, 2954, 3100, 3601, 4148, 4650, 4796, 5844},
     {51, 77, 54, 48, 35, -33, 28, 23, 20, -19, 14}},
};

// Tail tuning in samples at 44100 Hz; each right line is 23 longer.
const int16_t kCombLengths[CBRVReverbDSP::kCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const int16_t kAllpassLengths[CBRVReverbDSP::kAllpasses] = {556, 441, 341, 225};
constexpr int kRightSpread = 23;

// Level of the opposite side's reflections (about -11.5 dB).
constexpr double kCrossLevel = 0.2661;

double Db2000(int16_t hundredthsDb) { return std::pow(10.0, hundredthsDb / 2000.0); }

// Samples at 44100 Hz to samples at `rate`, truncated, at least 1.
double Scaled(double samples44k, double rate)
{
    return std::max(1.0, std::trunc(samples44k * rate / 44100.0));
}

// The mid signal of a frame through the input filter in both lanes.
inline float MonoThrough(brv::CStereoSection& filter, float left, float right)
{
    const __m128d m = _mm_set1_pd(double(float((double(left) + right) * 0.5)));
    return _mm_cvtss_f32(_mm_cvtpd_ps(filter.Process(m)));
}

// Frames run through each stage in turn, at most this many at a time.
constexpr int kChunk = 64;

// How far ahead of the next write position a read position that moves with
// it lies, in 0 .. size - 1.
inline int32_t Ahead(int32_t read, int32_t write, int32_t size)
{
    const int32_t d = read - write - 1;
    return d < 0 ? d + size : d;
}

// The position a read `ahead` of the write position is at.
inline int32_t ReadPosition(int32_t write, int32_t ahead, int32_t size)
{
    const int32_t p = write + ahead + 1;
    return p >= size ? p - size : p;
}

// Calls run(done, count, at) for the stretches of `frames` frames between
// the wraps of any of `n` stages' line indices, at[i] pointing to stage i's
// position, and moves the indices on past them. Within one stretch every
// position is read before it is written and none twice, so a stretch may go
// several frames at a time with the same results.
template <int n, typename Stage, typename Run>
inline void ForEachStretch(Stage* const (&stages)[n], int frames, Run run)
{
    for (int done = 0; done < frames;) {
        int count = frames - done;
        for (const Stage* s : stages)
            count = std::min(count, int(s->lineSize - s->index));
        // A line without room still takes its frame, as a single step would.
        count = std::max(count, 1);
        float* at[n];
        for (int i = 0; i < n; ++i)
            at[i] = stages[i]->line + stages[i]->index;
        run(done, count, at);
        for (Stage* s : stages) {
            s->index += count;
            if (s->index >= s->lineSize)
                s->index = 0;
        }
        done += count;
    }
}

// Four frames per lane of an SSE2 register.
namespace sse {
using V = __m128;
constexpr int kWidth = 4;
inline V Load(const float* p) { return _mm_loadu_ps(p); }
inline void Store(float* p, V v) { _mm_storeu_ps(p, v); }
inline V Add(V a, V b) { return _mm_add_ps(a, b); }
inline V Sub(V a, V b) { return _mm_sub_ps(a, b); }
inline V Mul(V a, V b) { return _mm_mul_ps(a, b); }
inline V Set1(float f) { return _mm_set1_ps(f); }
inline V Zero() { return _mm_setzero_ps(); }
inline V Flush(V v) { return brv::FlushSubnormals(v); }
inline float First(V v) { return _mm_cvtss_f32(v); }
#include "dsp/modulation_time/ReverbLanes.inc"
} // namespace sse

// Eight frames per lane of an AVX register, for processors that have them.
#pragma GCC push_options
#pragma GCC target("avx")
namespace avx {
using V = __m256;
constexpr int kWidth = 8;
inline V Load(const float* p) { return _mm256_loadu_ps(p); }
inline void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
inline V Add(V a, V b) { return _mm256_add_ps(a, b); }
inline V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
inline V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
inline V Set1(float f) { return _mm256_set1_ps(f); }
inline V Zero() { return _mm256_setzero_ps(); }
// A lane whose exponent field is zero becomes +0: the field alone, as a
// float, is +0 exactly then.
inline V Flush(V v)
{
    const V exponent = _mm256_and_ps(v, _mm256_castsi256_ps(_mm256_set1_epi32(0x7F800000)));
    return _mm256_andnot_ps(_mm256_cmp_ps(exponent, _mm256_setzero_ps(), _CMP_EQ_OQ), v);
}
inline float First(V v) { return _mm256_cvtss_f32(v); }
#include "dsp/modulation_time/ReverbLanes.inc"
} // namespace avx
#pragma GCC pop_options

// Whether this processor and its system run the AVX kernels.
bool HasWideLanes()
{
#if defined(_WIN32)
    // The Windows compiler does not align the stack slots of the wider
    // registers; the four-frame kernels give the same values there.
    return false;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
#endif
}
const bool kWideLanes = HasWideLanes();

// The sixteen damped combs (left eight, right eight) on local copies of
// their stores:
//   o = line; store = damp1 store + damp2 o; line = feedback store + z
// Over a stretch where no index wraps, the reads, the products and the writes
// run four frames per lane; the store recurrences run one comb per lane of
// four registers, on the frames turned into rows of sixteen combs.
class CombBank {
public:
    static constexpr int kCount = 2 * CBRVReverbDSP::kCombs;

    CombBank(CCombStage* left, CCombStage* right)
    {
        for (int c = 0; c < kCount; ++c) {
            CCombStage& s = c < CBRVReverbDSP::kCombs ? left[c] : right[c - CBRVReverbDSP::kCombs];
            stages[c] = &s;
            store[c] = s.store;
            damp1[c] = s.damp1;
            damp2[c] = _mm_set1_ps(s.damp2);
            feedback[c] = _mm_set1_ps(s.feedback);
        }
    }
    ~CombBank()
    {
        for (int c = 0; c < kCount; ++c)
            stages[c]->store = store[c];
    }

    // Each side's comb outputs summed in comb order, from input z; at most
    // kChunk frames.
    void Run(const float* z, float* tailL, float* tailR, int frames)
    {
        ForEachStretch(stages, frames, [&](int done, int count, float* const* at) {
            const int fours = count & ~3;
            if (fours > 0) {
                Read(at, tailL + done, tailR + done, fours);
                Recur(fours);
                Write(at, z + done, fours);
            }
            for (int j = fours; j < count; ++j)
                RunOne(at, j, z[done + j], tailL[done + j], tailR[done + j]);
        });
    }

private:
    // The outputs summed into the tails, and damp2 o into the rows.
    void Read(float* const* at, float* tailL, float* tailR, int frames)
    {
        for (int c = 0; c < kCount; c += 4) {
            float* const tail = c < CBRVReverbDSP::kCombs ? tailL : tailR;
            const bool first = c == 0 || c == CBRVReverbDSP::kCombs;
            for (int j = 0; j < frames; j += 4) {
                const __m128 o0 = brv::FlushSubnormals(_mm_loadu_ps(at[c] + j));
                const __m128 o1 = brv::FlushSubnormals(_mm_loadu_ps(at[c + 1] + j));
                const __m128 o2 = brv::FlushSubnormals(_mm_loadu_ps(at[c + 2] + j));
                const __m128 o3 = brv::FlushSubnormals(_mm_loadu_ps(at[c + 3] + j));
                const __m128 sum = first ? _mm_setzero_ps() : _mm_loadu_ps(tail + j);
                _mm_storeu_ps(tail + j, _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(sum, o0), o1), o2), o3));
                __m128 p0 = _mm_mul_ps(damp2[c], o0), p1 = _mm_mul_ps(damp2[c + 1], o1);
                __m128 p2 = _mm_mul_ps(damp2[c + 2], o2), p3 = _mm_mul_ps(damp2[c + 3], o3);
                _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
                float* const row = rows + kCount * j + c;
                _mm_store_ps(row, p0);
                _mm_store_ps(row + kCount, p1);
                _mm_store_ps(row + 2 * kCount, p2);
                _mm_store_ps(row + 3 * kCount, p3);
            }
        }
    }

    // Each row's products become the stores after that frame.
    void Recur(int frames)
    {
        __m128 s0 = _mm_load_ps(store), s1 = _mm_load_ps(store + 4);
        __m128 s2 = _mm_load_ps(store + 8), s3 = _mm_load_ps(store + 12);
        const __m128 d0 = _mm_load_ps(damp1), d1 = _mm_load_ps(damp1 + 4);
        const __m128 d2 = _mm_load_ps(damp1 + 8), d3 = _mm_load_ps(damp1 + 12);
        for (int j = 0; j < frames; ++j) {
            float* const row = rows + kCount * j;
            s0 = brv::FlushSubnormals(_mm_add_ps(_mm_mul_ps(d0, s0), _mm_load_ps(row)));
            s1 = brv::FlushSubnormals(_mm_add_ps(_mm_mul_ps(d1, s1), _mm_load_ps(row + 4)));
            s2 = brv::FlushSubnormals(_mm_add_ps(_mm_mul_ps(d2, s2), _mm_load_ps(row + 8)));
            s3 = brv::FlushSubnormals(_mm_add_ps(_mm_mul_ps(d3, s3), _mm_load_ps(row + 12)));
            _mm_store_ps(row, s0);
            _mm_store_ps(row + 4, s1);
            _mm_store_ps(row + 8, s2);
            _mm_store_ps(row + 12, s3);
        }
        _mm_store_ps(store, s0);
        _mm_store_ps(store + 4, s1);
        _mm_store_ps(store + 8, s2);
        _mm_store_ps(store + 12, s3);
    }

    // The lines from the stores in the rows and the input.
    void Write(float* const* at, const float* z, int frames)
    {
        for (int c = 0; c < kCount; c += 4) {
            for (int j = 0; j < frames; j += 4) {
                const float* const row = rows + kCount * j + c;
                __m128 s0 = _mm_load_ps(row), s1 = _mm_load_ps(row + kCount);
                __m128 s2 = _mm_load_ps(row + 2 * kCount), s3 = _mm_load_ps(row + 3 * kCount);
                _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
                const __m128 zj = _mm_loadu_ps(z + j);
                _mm_storeu_ps(at[c] + j, _mm_add_ps(_mm_mul_ps(feedback[c], s0), zj));
                _mm_storeu_ps(at[c + 1] + j, _mm_add_ps(_mm_mul_ps(feedback[c + 1], s1), zj));
                _mm_storeu_ps(at[c + 2] + j, _mm_add_ps(_mm_mul_ps(feedback[c + 2], s2), zj));
                _mm_storeu_ps(at[c + 3] + j, _mm_add_ps(_mm_mul_ps(feedback[c + 3], s3), zj));
            }
        }
    }

    void RunOne(float* const* at, int j, float z, float& tailL, float& tailR)
    {
        tailL = 0;
        tailR = 0;
        for (int c = 0; c < kCount; ++c) {
            const float o = brv::FlushSubnormal(at[c][j]);
            store[c] = brv::FlushSubnormal(damp1[c] * store[c] + _mm_cvtss_f32(damp2[c]) * o);
            at[c][j] = _mm_cvtss_f32(feedback[c]) * store[c] + z;
            (c < CBRVReverbDSP::kCombs ? tailL : tailR) += o;
        }
    }

    CCombStage* stages[kCount];
    alignas(16) float store[kCount];
    alignas(16) float damp1[kCount];
    __m128 damp2[kCount], feedback[kCount];
    alignas(16) float rows[kChunk * kCount];
};

} // namespace

CBRVReverbDSP::CBRVReverbDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "KM - Reverb";
    shortName = "KM";
    fourCharId = FourCC("kmu1");
    parameters[ParamKey(kMix)] = new CParameter(this, "Mix", "%", 0, 100, 1, 42, kParamLinear);
    parameters[ParamKey(kDecay)] = new CParameter(this, "Decay", "%", 0, 100, 1, 61, kParamLinear);
    parameters[ParamKey(kColor)] = new CParameter(this, "Color", "%", -100, 100, 1, 0, kParamLinear);
    parameters[ParamKey(kMode)] = new CParameter(this, "Mode", kRoomNames, 0, 6, 1, 0, kParamList);
    for (const auto& p : kPresets)
        AddPreset(new CPresetRecord(p.name, p.values, true));
    LoadPresetByName("Default");
    UpdateParameters(true);
}

CBRVReverbDSP::~CBRVReverbDSP()
{
    Reset();
    brv::FreeLineSet(lines, kLineCount);
    brv::FreeLineSet(diffuserLines, kDiffusers);
}

void CBRVReverbDSP::Reset()
{
    brv::ZeroLine(lines[kPreDelayLine], 2 * int64_t(lineSize));
    for (int c = 0; c < kCombs; ++c) {
        leftCombs[c].Clear();
        rightCombs[c].Clear();
    }
    for (int a = 0; a < kAllpasses; ++a) {
        leftAllpasses[a].Clear();
        rightAllpasses[a].Clear();
    }
    for (CAllpassStage& d : diffusers)
        d.Clear();
    for (CBiquadFilter* f : {&inputFilter, &leftReflectionShelf, &rightReflectionShelf, &leftTailShelf, &rightTailShelf})
        f->Reset();
    processing = false;
}

// All lines of the new sample rate, or, when they cannot be had, the ones
// already attached.
void CBRVReverbDSP::AllocateLines()
{
    const double rate = sampleRate;
    double sizes[kLineCount];
    // Each sample is kept twice, at i and i + size, so that no tap read wraps.
    sizes[kPreDelayLine] = 2 * (std::trunc(rate * 22050.0 / 44100.0) + 1);
    for (int c = 0; c < kCombs; ++c) {
        sizes[kFirstCombLine + c] = Scaled(kCombLengths[c], rate);
        sizes[kFirstCombLine + kCombs + c] = Scaled(kCombLengths[c] + kRightSpread, rate);
    }
    for (int a = 0; a < kAllpasses; ++a) {
        sizes[kFirstAllpassLine + a] = Scaled(kAllpassLengths[a], rate);
        sizes[kFirstAllpassLine + kAllpasses + a] = Scaled(kAllpassLengths[a] + kRightSpread, rate);
    }
    if (!brv::KeepOrReplaceLineSet(lines, lineSizes, sizes, kLineCount))
        return;
    lineSize = int32_t(sizes[kPreDelayLine] / 2);
    for (int c = 0; c < kCombs; ++c) {
        const int l = kFirstCombLine + c, r = l + kCombs;
        leftCombs[c].SetLine(lines[l], int32_t(sizes[l]));
        rightCombs[c].SetLine(lines[r], int32_t(sizes[r]));
    }
    for (int a = 0; a < kAllpasses; ++a) {
        const int l = kFirstAllpassLine + a, r = l + kAllpasses;
        leftAllpasses[a].SetLine(lines[l], int32_t(sizes[l]));
        rightAllpasses[a].SetLine(lines[r], int32_t(sizes[r]));
        leftAllpasses[a].SetCoefficient(0.5f);
        rightAllpasses[a].SetCoefficient(0.5f);
    }
}

// Diffuser lines for the longest pattern at this rate, so that changing the
// room allocates nothing; when they cannot be had, the ones already attached.
void CBRVReverbDSP::AllocateDiffusers()
{
    int16_t longest = 0;
    for (const Pattern& p : kPatterns)
        longest = std::max(longest, p.diffuserLength);
    const double capacity = Scaled(longest, sampleRate);
    const double sizes[kDiffusers] = {capacity, capacity, capacity, capacity};
    const float* const before = diffuserLines[0];
    if (!brv::KeepOrReplaceLineSet(diffuserLines, diffuserSizes, sizes, kDiffusers))
        return;
    diffuserCapacity = int32_t(capacity);
    if (diffuserLines[0] == before)
        return;
    // New lines come zeroed; a diffuser whose length stays keeps its position.
    for (int d = 0; d < kDiffusers; ++d)
        diffusers[d].line = diffuserLines[d];
    if (diffuserLength > diffuserCapacity) {
        for (int d = 0; d < kDiffusers; ++d)
            diffusers[d].SetLine(diffuserLines[d], diffuserCapacity);
        diffuserLength = diffuserCapacity;
    }
}

void CBRVReverbDSP::UpdateParameters(bool full)
{
    const float mix = float(GetParameter(ParamKey(kMix))->GetValue());
    const float decay = float(GetParameter(ParamKey(kDecay))->GetValue());
    const float color = float(GetParameter(ParamKey(kColor))->GetValue());
    const float mode = float(GetParameter(ParamKey(kMode))->GetValue());
    const double rate = sampleRate;

    if (full) {
        AllocateLines();
        AllocateDiffusers();
        inputFilter.SetType(5);
        for (CBiquadFilter* f : {&leftReflectionShelf, &rightReflectionShelf, &leftTailShelf, &rightTailShelf})
            f->SetType(9);
        for (CBiquadFilter* f : {&inputFilter, &leftReflectionShelf, &rightReflectionShelf, &leftTailShelf, &rightTailShelf}) {
            f->SetSampleRate(float(rate));
            // A room frequency refused at this rate keeps the one from before.
            brv::KeepDesignBelowHalfRate(*f);
        }
        Reset();
        // The taps truncate their distance from the write index, so where it
        // stands moves them by a sample: start where a fresh reverb does.
        writeIndex = 0;
        fullUpdateNeeded = false;
    }
    if (writeIndex >= lineSize)
        writeIndex = 0;

    const Room& room = kRooms[std::clamp(brv::TruncToIndex(double(mode) + 0.5), 0, kRoomCount - 1)];
    const Pattern& pattern = kPatterns[room.pattern];

    // A new room takes a cleared stretch of the diffuser lines. Compared as a
    // double: at an absurd rate the length does not fit 32 bits (and the
    // lines are refused).
    const double length = Scaled(pattern.diffuserLength, rate);
    if (length != double(diffuserLength) && length <= diffuserCapacity) {
        for (int d = 0; d < kDiffusers; ++d)
            diffusers[d].SetLine(diffuserLines[d], int32_t(length));
        diffuserLength = int32_t(length);
    }
    diffusers[0].SetCoefficient(float(pattern.outerCoefficient / 100.0));
    diffusers[3].SetCoefficient(float(pattern.outerCoefficient / 100.0));
    diffusers[1].SetCoefficient(float(pattern.innerCoefficient / 100.0));
    diffusers[2].SetCoefficient(float(pattern.innerCoefficient / 100.0));

    float wet;
    if (mix < 50) {
        dryGain = 1.0f;
        wet = float(double(mix) / 50.0);
    } else {
        dryGain = float(1.0 - (double(mix) - 50.0) / 50.0);
        wet = 1.0f;
    }
    reflectionGain = float(Db2000(room.reflectionLevel) * wet);
    const float tail = float(double(wet) * Db2000(room.tailLevel) * 0.1);
    const double width = room.width / 100.0;
    wet1 = float((width * 0.5 + 0.5) * tail);
    wet2 = float(((1.0 - width) * 0.5) * tail);

    const double d = double(decay) / 100.0;
    const float spacing = float(((room.spacing100 - room.spacing0) * d + room.spacing0) * rate / 44100.0 / 100.0);
    if (lineSize >= 1) {
        for (int k = 0; k < kTaps; ++k) {
            leftTaps[k] = brv::WrapPosition(std::trunc(writeIndex - pattern.leftDelays[k] * double(spacing)) + 1, lineSize);
            rightTaps[k] = brv::WrapPosition(std::trunc(writeIndex - pattern.rightDelays[k] * double(spacing)) + 1, lineSize);
        }
        const double preDelay = ((room.preDelay100 - room.preDelay0) * d + room.preDelay0) * rate / 44100.0;
        preDelayIndex = brv::WrapPosition(writeIndex - preDelay, lineSize);
    }
    for (int k = 0; k < kTaps; ++k) {
        leftTapGains[k] = float(pattern.leftGains[k] / 100.0);
        rightTapGains[k] = float(pattern.rightGains[k] / 100.0);
        rightCrossGains[k] = float(kCrossLevel * rightTapGains[k]);
        leftCrossGains[k] = float((k == 0 ? kCrossLevel : -kCrossLevel) * leftTapGains[k]);
        // Takes the direct part out of the inner diffusers' outputs.
        rightCorrectionGains[k] = k < kTaps - 1 ? float(double(diffusers[1].coefficient) * rightCrossGains[k]) : 0.0f;
        leftCorrectionGains[k] = float(double(diffusers[2].coefficient) * leftCrossGains[k]);
    }

    const float feedback = float(((room.feedback100 - room.feedback0) * d + room.feedback0) / 1000.0);
    const float damping = float(room.damping / 100.0 * 0.4);
    for (int c = 0; c < kCombs; ++c) {
        for (CCombStage* comb : {&leftCombs[c], &rightCombs[c]}) {
            comb->SetFeedback(feedback);
            comb->SetDamping(damping);
        }
    }

    const double tilt = double(color) * 9.0 / 100.0;
    inputFilter.SetFrequency(float(room.inputHighPass));
    for (CBiquadFilter* f : {&leftReflectionShelf, &rightReflectionShelf}) {
        f->SetFrequency(float(room.reflectionShelf));
        f->SetGain(float(room.reflectionShelfGain / 10.0 + tilt));
    }
    for (CBiquadFilter* f : {&leftTailShelf, &rightTailShelf}) {
        f->SetFrequency(float(room.tailShelf));
        f->SetGain(float(room.tailShelfGain / 10.0 + tilt));
    }
    parametersChanged = false;
}

void CBRVReverbDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (!OpenFrame(in, out, inPeaks, outPeaks, frames))
        return;
    RunPendingUpdates();
    if (bypass || !lines[kPreDelayLine] || !diffuserLines[0]) {
        // Switching on again starts from silence.
        if (processing)
            Reset();
        CopyThrough(in, out, inPeaks, outPeaks, frames);
        return;
    }
    processing = true;
    MeasurePeaks(in, frames, inPeaks);

    float* const pre = lines[kPreDelayLine];
    const int32_t size = lineSize;
    // The taps and the tail's read move on with the write position, a fixed
    // distance ahead of it.
    int32_t leftAhead[kTaps], rightAhead[kTaps];
    const int32_t preDelayAhead = Ahead(preDelayIndex, writeIndex, size);
    // A chunk's input is written before its taps are read: no read may lie
    // within a chunk's length ahead, where a later frame's write would land.
    int32_t nearest = preDelayAhead;
    for (int k = 0; k < kTaps; ++k) {
        leftAhead[k] = Ahead(leftTaps[k], writeIndex, size);
        rightAhead[k] = Ahead(rightTaps[k], writeIndex, size);
        nearest = std::min({nearest, leftAhead[k], rightAhead[k]});
    }
    const int longest = int(std::min<int32_t>(kChunk, nearest + 1));
    alignas(16) float x[kChunk];
    alignas(16) float lf[kChunk], ls[kChunk], lc[kChunk], rf[kChunk], rs[kChunk], rc[kChunk];
    sse::TapSet leftSet{leftAhead, {}, {lf, ls, lc}}, rightSet{rightAhead, {}, {rf, rs, rc}};
    avx::TapSet leftWide{leftAhead, {}, {lf, ls, lc}}, rightWide{rightAhead, {}, {rf, rs, rc}};
    const bool wide = kWideLanes;
    if (wide) {
        leftWide.SetGains(leftTapGains, leftCrossGains, leftCorrectionGains);
        rightWide.SetGains(rightCrossGains, rightTapGains, rightCorrectionGains);
    } else {
        leftSet.SetGains(leftTapGains, leftCrossGains, leftCorrectionGains);
        rightSet.SetGains(rightCrossGains, rightTapGains, rightCorrectionGains);
    }
    // The chunk from `done` on, which ends at the latest where the pre-delay
    // line's write index wraps.
    auto chunkAt = [&](int done, int32_t write) { return std::min({longest, int(size - write), frames - done}); };

    // The input filter runs in both lanes of a section, which needs fewer
    // operations than the scalar one.
    brv::CStereoSection input(inputFilter, inputFilter);
    brv::CStereoSection reflection(leftReflectionShelf, rightReflectionShelf);
    brv::CStereoSection tail(leftTailShelf, rightTailShelf);
    CombBank combs(leftCombs, rightCombs);
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    const __m128 vReflection = _mm_set1_ps(reflectionGain), vWet1 = _mm_set1_ps(wet1), vWet2 = _mm_set1_ps(wet2);
    const __m128 vDry = _mm_setr_ps(dryGain, dryGain, 0, 0);

    alignas(16) float d1[kChunk], d2[kChunk], d3[kChunk], d4[kChunk];
    const float* const ins[kDiffusers] = {lf, ls, rf, rs};
    float* const outs[kDiffusers] = {d1, d2, d3, d4};
    alignas(16) float tailL[kChunk], tailR[kChunk];
    alignas(16) float reflL[kChunk], reflR[kChunk], wetL[kChunk], wetR[kChunk];

    // The next chunk's input filter runs in the loop of this chunk's output
    // sections, so that the three recurrences overlap.
    int count = frames > 0 ? chunkAt(0, writeIndex) : 0;
    for (int j = 0; j < count; ++j)
        x[j] = MonoThrough(input, inL[j], inR[j]);
    for (int done = 0; done < frames;) {
        const int32_t w = writeIndex;
        for (int j = 0; j < count; ++j) {
            pre[w + j] = x[j];
            pre[w + j + size] = x[j];
        }
        writeIndex = w + count >= size ? 0 : w + count;

        // Frame j reads the line as it stands after its own write, which the
        // doubled line keeps contiguous up to the wrap.
        const float* const at = pre + w + 1;
        if (wide)
            avx::ReadTaps(at, count, leftWide, rightWide);
        else
            sse::ReadTaps(at, count, leftSet, rightSet);
        // Each side's own reflections through an outer diffuser, the other
        // side's through an inner one with its direct part taken out.
        if (wide)
            avx::Diffuse(diffusers, ins, outs, count);
        else
            sse::Diffuse(diffusers, ins, outs, count);

        combs.Run(at + preDelayAhead, tailL, tailR, count);
        if (wide)
            avx::Allpass(leftAllpasses, rightAllpasses, tailL, tailR, count);
        else
            sse::Allpass(leftAllpasses, rightAllpasses, tailL, tailR, count);

        for (int j = 0; j < count; j += 4) {
            const __m128 v2 = _mm_sub_ps(_mm_load_ps(d2 + j), _mm_load_ps(lc + j));
            const __m128 v3 = _mm_sub_ps(_mm_load_ps(d3 + j), _mm_load_ps(rc + j));
            _mm_store_ps(reflL + j, _mm_mul_ps(vReflection, _mm_add_ps(_mm_load_ps(d1 + j), v3)));
            _mm_store_ps(reflR + j, _mm_mul_ps(vReflection, _mm_add_ps(_mm_load_ps(d4 + j), v2)));
            const __m128 tl = _mm_load_ps(tailL + j), tr = _mm_load_ps(tailR + j);
            _mm_store_ps(wetL + j, _mm_add_ps(_mm_mul_ps(vWet1, tl), _mm_mul_ps(vWet2, tr)));
            _mm_store_ps(wetR + j, _mm_add_ps(_mm_mul_ps(vWet1, tr), _mm_mul_ps(vWet2, tl)));
        }

        const int next = done + count;
        const int nextCount = next < frames ? chunkAt(next, writeIndex) : 0;
        for (int j = 0; j < std::max(count, nextCount); ++j) {
            if (j < count) {
                const __m128 r = _mm_cvtpd_ps(reflection.Process(brv::LoadStereo(reflL, reflR, j)));
                const __m128 t = _mm_cvtpd_ps(tail.Process(brv::LoadStereo(wetL, wetR, j)));
                const __m128 dry = _mm_unpacklo_ps(_mm_load_ss(inL + done + j), _mm_load_ss(inR + done + j));
                const __m128 y = _mm_add_ps(_mm_add_ps(r, t), _mm_mul_ps(vDry, dry));
                _mm_store_ss(outL + done + j, y);
                _mm_store_ss(outR + done + j, _mm_shuffle_ps(y, y, 1));
            }
            if (j < nextCount)
                x[j] = MonoThrough(input, inL[next + j], inR[next + j]);
        }
        done = next;
        count = nextCount;
    }
    CBiquadFilter copy = inputFilter;
    input.Store(inputFilter, copy);
    reflection.Store(leftReflectionShelf, rightReflectionShelf);
    tail.Store(leftTailShelf, rightTailShelf);

    for (int k = 0; k < kTaps; ++k) {
        leftTaps[k] = ReadPosition(writeIndex, leftAhead[k], size);
        rightTaps[k] = ReadPosition(writeIndex, rightAhead[k], size);
    }
    preDelayIndex = ReadPosition(writeIndex, preDelayAhead, size);
    EndProcess(out, inPeaks, outPeaks, frames);
}
