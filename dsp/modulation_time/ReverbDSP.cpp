#include "dsp/modulation_time/ReverbDSP.h"
#include "dsp/modulation_time/DelayLines.h"
#include "dsp/modulation_time/Modulation.h"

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

inline void Advance(int32_t& index, int32_t size)
{
    if (++index >= size)
        index = 0;
}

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

// The eleven taps of one side under three sets of gains, each `ahead[k]`
// entries after `at`.
struct TapSums {
    float first, second, correction;
};
inline TapSums ReadTaps(const float* at, const int32_t* ahead, const float* firstGains,
                        const float* secondGains, const float* correctionGains)
{
    TapSums sums{0, 0, 0};
    for (int k = 0; k < CBRVReverbDSP::kTaps; ++k) {
        const float t = at[ahead[k]];
        sums.first += firstGains[k] * t;
        sums.second += secondGains[k] * t;
        sums.correction += correctionGains[k] * t;
    }
    return sums;
}

inline float Diffuse(CAllpassStage& d, float x)
{
    const float b = brv::FlushSubnormal(d.line[d.index]);
    const float v = d.coefficient * x + b;
    d.line[d.index] = x - d.coefficient * v;
    Advance(d.index, d.lineSize);
    return v;
}

inline float Comb(CCombStage& c, float x)
{
    const float o = brv::FlushSubnormal(c.line[c.index]);
    c.store = brv::FlushSubnormal(c.damp1 * c.store + c.damp2 * o);
    c.line[c.index] = c.feedback * c.store + x;
    Advance(c.index, c.lineSize);
    return o;
}

inline float Allpass(CAllpassStage& a, float x)
{
    const float b = brv::FlushSubnormal(a.line[a.index]);
    a.line[a.index] = b * a.coefficient + x;
    Advance(a.index, a.lineSize);
    return b - x;
}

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
    for (int k = 0; k < kTaps; ++k) {
        leftAhead[k] = Ahead(leftTaps[k], writeIndex, size);
        rightAhead[k] = Ahead(rightTaps[k], writeIndex, size);
    }
    const int32_t preDelayAhead = Ahead(preDelayIndex, writeIndex, size);
    for (int n = 0; n < frames; ++n) {
        const float xL = in[0][n];
        const float xR = in[1][n];
        const float x = inputFilter.ProcessSample(float((double(xL) + xR) * 0.5));
        pre[writeIndex] = x;
        pre[writeIndex + size] = x;
        Advance(writeIndex, size);

        // Each side's own reflections through an outer diffuser, the other
        // side's through an inner one with its direct part taken out.
        const float* const at = pre + writeIndex;
        const TapSums l = ReadTaps(at, leftAhead, leftTapGains, leftCrossGains, leftCorrectionGains);
        const TapSums r = ReadTaps(at, rightAhead, rightCrossGains, rightTapGains, rightCorrectionGains);
        const float d1 = Diffuse(diffusers[0], l.first);
        const float d2 = Diffuse(diffusers[1], l.second) - l.correction;
        const float d3 = Diffuse(diffusers[2], r.first) - r.correction;
        const float d4 = Diffuse(diffusers[3], r.second);

        const float z = at[preDelayAhead];
        float tailL = 0, tailR = 0;
        for (int c = 0; c < kCombs; ++c) {
            tailL += Comb(leftCombs[c], z);
            tailR += Comb(rightCombs[c], z);
        }
        for (int a = 0; a < kAllpasses; ++a) {
            tailL = Allpass(leftAllpasses[a], tailL);
            tailR = Allpass(rightAllpasses[a], tailR);
        }

        out[0][n] = leftReflectionShelf.ProcessSample(reflectionGain * (d1 + d3)) +
                    leftTailShelf.ProcessSample(wet1 * tailL + wet2 * tailR) + dryGain * xL;
        out[1][n] = rightReflectionShelf.ProcessSample(reflectionGain * (d4 + d2)) +
                    rightTailShelf.ProcessSample(wet1 * tailR + wet2 * tailL) + dryGain * xR;
    }
    for (int k = 0; k < kTaps; ++k) {
        leftTaps[k] = ReadPosition(writeIndex, leftAhead[k], size);
        rightTaps[k] = ReadPosition(writeIndex, rightAhead[k], size);
    }
    preDelayIndex = ReadPosition(writeIndex, preDelayAhead, size);
    EndProcess(out, inPeaks, outPeaks, frames);
}
