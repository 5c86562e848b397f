/*
 * Models a stereo guitar power amp: each channel is driven, filtered, split into two halves that
 * pass a tube curve each, and recombined as a soft-clipped difference. Setters turn volume,
 * presence and amp type into gains, filter coefficients and a choice of tube table held in each
 * channel. ProcessStereo loads both channels' settings and states into SSE2 lanes, runs the block
 * in chunks and writes the states back. The pedal class owns the two channels, and a full
 * parameter update must have created them before audio runs.
 */
#include "dsp/amp/PowerAmpGuitarDSP.h"
#include "core/StereoLanes.h"
#include "dsp/amp/BiquadSection.h"
#include "dsp/amp/PowerAmpLanes.h"

#include <algorithm>
#include <cmath>

namespace {

// Soft-clipping output curve: odd, slope 3 at 0, +-1.3 at +-1; one eighth of
// an input unit per row.
const CurveRow kOutputRows[16] = {
    {0.086782143f, 0.75385267f, 1.5990119f, -0.36805856f},
    {0.086782143f, 0.75385267f, 1.5990119f, -0.36805856f},
    {-0.32139146f, -0.16453797f, 0.91021895f, -0.5402568f},
    {1.3126009f, 2.8991976f, 2.8250537f, -0.14133291f},
    {1.4511842f, 3.1070726f, 2.9289911f, -0.12401f},
    {8.5120668f, 11.050565f, 5.9078007f, 0.24834122f},
    {-7.7683549f, -1.1597509f, 2.855222f, -0.0060403692f},
    {-4.6756859f, -7.1054274e-15f, 3.0001907f, 0.0f},
    {-4.6756859f, 3.5527137e-15f, 3.0001907f, 0.0f},
    {-7.7683549f, 1.1597509f, 2.855222f, 0.0060403692f},
    {8.5120668f, -11.050565f, 5.9078007f, -0.24834122f},
    {1.4511842f, -3.1070726f, 2.9289911f, 0.12401f},
    {1.3126009f, -2.8991976f, 2.8250537f, 0.14133291f},
    {-0.32139146f, 0.16453797f, 0.91021895f, 0.5402568f},
    {0.086782143f, -0.75385267f, 1.5990119f, 0.36805856f},
    {0.086782143f, -0.75385267f, 1.5990119f, 0.36805856f},
};

// Settings that SetType copies into a channel; typeGain scales the drive in front of the splitter,
// while level and drive shape the output stage.
struct AmpType {
    const CurveRow* tube;
    float typeGain, level, drive;
};
// Indexed by the "Type" parameter, so the order must match its list of names in the constructor
// below.
const AmpType kAmpTypes[4] = {
    {kTubeEL34Rows, 1.0f, 0.6f, 1.3f},   // "EL34 Amp 50 W"
    {kTubeEL34Rows, 1.0f, 1.2f, 0.6f},   // "EL34 Amp 100 W"
    {kTube6L6Rows, 0.92f, 0.8f, 0.9f},   // "6L6 Amp 50 W"
    {kTube6L6Rows, 0.92f, 1.2f, 0.1f},   // "6L6 Amp 100 W"
};

// This is both the largest accepted output drive and the clamp of the output curve, whose last row
// reaches 1.3 at input 1. Changing it alone would put a step at the edge of the table.
constexpr float kMaxDrive = 1.3f;
constexpr float kPresenceFrequency = 4100, kPresenceQ = 1.55f;
constexpr double kSplitterLowA = double(141.77133f), kSplitterLowB = double(-192.22488f);
constexpr double kSplitterHighA = double(-192.0067f), kSplitterHighB = double(141.77165f);

// The clamps are chosen by comparing table pointers, so a table other than kTubeEL34Rows gets the
// 6L6 values. A third tube needs its own case here, in TubeLow and in PaddedTube.
double TubeHigh(const CurveRow* t) { return t == kTubeEL34Rows ? double(0.84343332f) : double(0.89545482f); }
double TubeLow(const CurveRow* t) { return t == kTubeEL34Rows ? double(8.612871e-07f) : double(4.3225289e-05f); }

} // namespace

// The extern declarations in PowerAmpLanes.h give these const objects external linkage. Each one
// copies its rows when it is constructed.
const PaddedCurve<32> kPaddedSplitterA([](int i) -> const CurveRow& { return kPhaseSplitterRows[i].pathA; },
                                       kSplitterLowA, kSplitterHighA);
const PaddedCurve<32> kPaddedSplitterB([](int i) -> const CurveRow& { return kPhaseSplitterRows[i].pathB; },
                                       kSplitterLowB, kSplitterHighB);
const PaddedCurve<64> kPaddedEL34([](int i) -> const CurveRow& { return kTubeEL34Rows[i]; },
                                  TubeLow(kTubeEL34Rows), TubeHigh(kTubeEL34Rows));
const PaddedCurve<64> kPadded6L6([](int i) -> const CurveRow& { return kTube6L6Rows[i]; }, TubeLow(kTube6L6Rows),
                                 TubeHigh(kTube6L6Rows));
const PaddedCurve<16> kPaddedOutput([](int i) -> const CurveRow& { return kOutputRows[i]; }, double(-kMaxDrive),
                                    double(kMaxDrive));

// Maps the output drive to the scale in front of the soft clipper, as a sixth-degree polynomial in
// Horner form. A drive of 1 gives about 0.5076357, the default of clipperScale, so the two
// defaults belong together.
float CPowerAmpChannel::DrivePolynomial(float df)
{
    const double d = df;
    return float((((((1.1704899072647095 * d - 4.312889575958252) * d + 6.1597747802734375) * d -
                    3.736875295639038) * d + 0.9755793213844299) * d + 0.249567911028862) * d +
                 0.0019886582158505917);
}

// Scalar form of the lookup that ProcessStereo does in lanes, so the numbers must agree with
// kOutputIndexing. For v = 0.3, trunc(76.8) is 76, 76 >> 5 is 2, and adding 8 picks row 10, which
// covers 0.25 to 0.375.
double CPowerAmpChannel::OutputCurve(double v)
{
    return EvalCurve(kOutputRows, 16, CurveRowIndex(v, 256, 0, 5, 8, 16), v, double(-kMaxDrive), double(kMaxDrive));
}

CPowerAmpChannel::CPowerAmpChannel()
{
    // The designers get the same rate as the sampleRate field starts with, because DesignFilters
    // limits the corners by that field.
    for (CBiquadFilter* f : {&presenceFilter, &inputHighPass, &pushHighPass, &pullHighPass})
        f->SetSampleRate(48000);
    DesignFilters();
}

// The designers keep a corner as designed, so every rate designs them again
// from the nominal corners.
void CPowerAmpChannel::DesignFilters()
{
    // Presence runs from 0 to 1 and becomes a peak of 0 to 13 dB; 0.5 gives 6.5 dB.
    presenceFilter.DesignPeak(DesignableFrequency(kPresenceFrequency, sampleRate),
                              float(13.0 * double(presence)), kPresenceQ);
    for (CBiquadFilter* f : {&inputHighPass, &pushHighPass, &pullHighPass})
        f->DesignHighPass(DesignableFrequency(20, sampleRate), true);
    CopyCoefficients();
}

void CPowerAmpChannel::CopyCoefficients()
{
    presenceSection.c = presenceFilter.GetCoefficients();
    inputSection.c = inputHighPass.GetCoefficients();
    pushSection.c = pushHighPass.GetCoefficients();
    pullSection.c = pullHighPass.GetCoefficients();
    // The gain sits at the section's input, so scaling b0 scales the whole pull half. It is
    // applied to a fresh copy, so repeated calls do not compound it. The mismatch keeps the two
    // halves from being exact mirrors.
    pullSection.c.b0 = float(double(pullSection.c.b0) * 0.95);
}

void CPowerAmpChannel::SetSampleRate(float fs)
{
    if (!IsDesignableRate(fs) || fs == sampleRate)
        return;
    sampleRate = fs;
    for (CBiquadFilter* f : {&presenceFilter, &inputHighPass, &pushHighPass, &pullHighPass})
        f->SetSampleRate(fs);
    DesignFilters();
}

void CPowerAmpChannel::SetType(uint32_t type)
{
    // Stored before the setters below, because UpdateOutputStage reads it to choose the 6L6
    // factors.
    ampType = type;
    if (type >= 4)
        return;
    tubeCurve = kAmpTypes[type].tube;
    // Only stored here: driveGain takes it up at the next SetVolume, so a type change must be
    // followed by one.
    typeGain = kAmpTypes[type].typeGain;
    SetOutputLevel(kAmpTypes[type].level);
    // The level setter has just computed the output stage with the previous drive; this call
    // computes it again with both new values.
    SetOutputDrive(kAmpTypes[type].drive);
}

void CPowerAmpChannel::UpdateOutputStage()
{
    const float d = outputDrive;
    if (!(d > 0 && d <= kMaxDrive))
        return;
    clipperScale = DrivePolynomial(d);
    // Dividing by the drive offsets a harder push into the clipper. Level 1.2 at drive 0.6 gives a
    // makeup gain of 2.
    makeupGain = float(double(levelSetting) * double(float(1.0 / double(d))));
    // The two 6L6 factors multiply to about 1, so small signals keep their level while the clipper
    // is reached slightly later.
    if (ampType >= 2) {
        clipperScale = float(double(clipperScale) * double(0.9444444f));
        makeupGain = float(double(makeupGain) * double(1.0588236f));
    }
}

void CPowerAmpChannel::SetOutputLevel(float level)
{
    levelSetting = level;
    UpdateOutputStage();
}

void CPowerAmpChannel::SetOutputDrive(float drive)
{
    // The test is false for NaN too, so outputDrive stays in a range where 1 / drive is finite and
    // positive.
    if (!(drive > 0 && drive <= kMaxDrive))
        return;
    outputDrive = drive;
    UpdateOutputStage();
}

void CPowerAmpChannel::SetPresence(float p)
{
    // Kept so that a later rate change can design the same peak again. Only the coefficients are
    // replaced, and the running state carries on.
    presence = p;
    presenceFilter.DesignPeak(DesignableFrequency(kPresenceFrequency, sampleRate), float(13.0 * double(p)), kPresenceQ);
    presenceSection.c = presenceFilter.GetCoefficients();
}

void CPowerAmpChannel::SetVolume(float percent)
{
    // Above 100 % the logarithm's argument reaches 0 and the drive turns
    // infinite or NaN, which would poison every filter state.
    const float v = std::clamp(percent, 0.0f, 100.0f);
    const float headroom = float(101.0 - double(v));
    const float num = float(std::log10(double(headroom)));
    const float den = float(std::log10(101.0));
    // A logarithmic taper: 0 % gives 0, 100 % gives 10 times typeGain. At 50 % the ratio is
    // log(51) / log(101), about 0.852, so the drive is about 1.48 times typeGain.
    driveGain = float(10.0 * double(typeGain) * (1.0 - double(num) / double(den)));
}

void CPowerAmpChannel::Reset()
{
    presenceSection.Reset();
    inputSection.Reset();
    pushSection.Reset();
    pullSection.Reset();
}

namespace {

// One section per channel, both in the lanes of one register, with the
// scalar section's roundings to float. A single product or sum of two floats,
// formed in double and rounded to float, is that operation in float (the
// product is exact in double, and a sum rounded twice through 53 bits rounds
// as once), so those two run in float and skip the conversions.
struct SectionLanes {
    // b0 and s1 stay in float because they only enter single products or sums; the rest take part
    // in longer expressions that are evaluated in double and rounded once.
    __m128 b0, s1;
    __m128d b1, b2, a1, a2, s2;

    SectionLanes(const CPowerAmpChannel::Section& l, const CPowerAmpChannel::Section& r)
        : b0(_mm_setr_ps(l.c.b0, r.c.b0, 0, 0)), s1(_mm_setr_ps(l.s1, r.s1, 0, 0)),
          b1(brv::WidenStereo(l.c.b1, r.c.b1)), b2(brv::WidenStereo(l.c.b2, r.c.b2)),
          a1(brv::WidenStereo(l.c.a1, r.c.a1)), a2(brv::WidenStereo(l.c.a2, r.c.a2)),
          s2(brv::WidenStereo(l.s2, r.s2))
    {
    }
    __m128 Run(__m128 x)
    {
        const __m128 u = _mm_mul_ps(b0, x);
        const __m128 y = _mm_add_ps(u, s1);
        const __m128d ud = _mm_cvtps_pd(u), yd = _mm_cvtps_pd(y);
        // s1 needs the s2 of the previous frame, so it must be updated before s2 is overwritten.
        s1 = _mm_cvtpd_ps(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, ud), _mm_mul_pd(a1, yd)), s2));
        // Rounded on each frame although the lane is double, because the scalar state is a float;
        // Store then loses nothing.
        s2 = brv::RoundToFloat(_mm_sub_pd(_mm_mul_pd(b2, ud), _mm_mul_pd(a2, yd)));
        return y;
    }
    void Store(CPowerAmpChannel::Section& l, CPowerAmpChannel::Section& r) const
    {
        // Lane 0 belongs to the left channel and lane 1 to the right, so the shuffles bring lane 1
        // down for extraction.
        const __m128 f2 = _mm_cvtpd_ps(s2);
        l.s1 = _mm_cvtss_f32(s1);
        r.s1 = _mm_cvtss_f32(_mm_shuffle_ps(s1, s1, 1));
        l.s2 = _mm_cvtss_f32(f2);
        r.s2 = _mm_cvtss_f32(_mm_shuffle_ps(f2, f2, 1));
    }
};

const PaddedCurve<64>& PaddedTube(const CurveRow* t) { return t == kTubeEL34Rows ? kPaddedEL34 : kPadded6L6; }

} // namespace

void CPowerAmpChannel::ProcessStereo(CPowerAmpChannel& left, CPowerAmpChannel& right, const float* inL,
                                     const float* inR, float* outL, float* outR, int frames)
{
    // States and settings are copied into locals for the whole block, so the channels' own states
    // are stale until the Store calls at the end.
    SectionLanes presence(left.presenceSection, right.presenceSection);
    SectionLanes input(left.inputSection, right.inputSection);
    SectionLanes push(left.pushSection, right.pushSection);
    SectionLanes pull(left.pullSection, right.pullSection);
    const __m128 drive = _mm_setr_ps(left.driveGain, right.driveGain, 0, 0);
    const __m128d clipper = brv::WidenStereo(left.clipperScale, right.clipperScale);
    const __m128 makeup = _mm_setr_ps(left.makeupGain, right.makeupGain, 0, 0);
    // Looked up per channel, since left and right may hold different tubes.
    const PaddedCurve<64>& tubeL = PaddedTube(left.tubeCurve);
    const PaddedCurve<64>& tubeR = PaddedTube(right.tubeCurve);
    // A chunk at a time, stage by stage: each loop's chains are then short
    // enough for the processor to overlap its frames, and the sections'
    // states stay in registers. The sections behind the splitter run a chunk
    // later than those in front of it, so that the two recurrences share a
    // loop.
    constexpr int kChunk = 32;
    // One chunk of intermediate values per stage. fAs and fBs carry the splitter's output over to
    // the next pass, while the others are used within the pass that fills them.
    __m128 y1s[kChunk], fAs[kChunk], fBs[kChunk], yAs[kChunk], yBs[kChunk], vs[kChunk];
    auto frontSections = [&](int k, int n) {
        const __m128 g = brv::FlushSubnormals(_mm_mul_ps(brv::LoadStereoFloats(inL, inR, n), drive));
        y1s[k] = input.Run(brv::FlushSubnormals(presence.Run(g)));
    };
    auto splitter = [&](int k) {
        // Both paths read the same row.
        const RowLanes r(y1s[k], kSplitterIndexing);
        const WideRow* a = kPaddedSplitterA.row;
        const WideRow* b = kPaddedSplitterB.row;
        fAs[k] = _mm_cvtpd_ps(EvalRowLanes(a[r.left], a[r.right], r.v));
        fBs[k] = _mm_cvtpd_ps(EvalRowLanes(b[r.left], b[r.right], r.v));
    };
    auto backSections = [&](int k) {
        yAs[k] = push.Run(fAs[k]);
        yBs[k] = pull.Run(fBs[k]);
    };
    auto tubes = [&](int k) {
        // Four input units per row: an input of 10 gives (10 + 56) >> 2 = 16, which is row 17 of
        // the padded table.
        const __m128d tA = brv::RoundToFloat(EvalCurveLanes(tubeL, tubeR, kTubeIndexing, yAs[k]));
        const __m128d tB = brv::RoundToFloat(EvalCurveLanes(tubeL, tubeR, kTubeIndexing, yBs[k]));
        vs[k] = _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(tA, tB), clipper));
    };
    auto outputStage = [&](int k, int n) {
        const __m128 curve = _mm_cvtpd_ps(EvalCurveLanes(kPaddedOutput, kPaddedOutput, kOutputIndexing, vs[k]));
        brv::StoreStereoFloats(_mm_mul_ps(makeup, curve), outL, outR, n);
    };
    int owed = 0;   // frames of the chunk before, past the splitter only
    // Runs one chunk past the end to finish the frames still owed. With 70 frames the passes read
    // 32, 32, 6 and 0 frames and write 0, 32, 32 and 6.
    for (int start = 0; start < frames + kChunk; start += kChunk) {
        const int count = std::max(0, std::min(kChunk, frames - start));
        const int both = std::min(count, owed);
        // Front and back work on different chunks here, the back one reading what the splitter
        // left on the previous pass.
        for (int k = 0; k < both; ++k) {
            frontSections(k, start + k);
            backSections(k);
        }
        // Does work on the first pass only, when no frames are owed yet; later passes never read
        // more frames than they owe.
        for (int k = both; k < count; ++k)
            frontSections(k, start + k);
        // Covers the end of the block, where fewer new frames arrive than are owed.
        for (int k = both; k < owed; ++k)
            backSections(k);
        for (int k = 0; k < owed; ++k)
            tubes(k);
        // Owed frames lie one chunk back. Their input has already been read, so an output may
        // share its input's buffer.
        for (int k = 0; k < owed; ++k)
            outputStage(k, start - kChunk + k);
        // Must come after the back sections, because it overwrites the fAs and fBs they read.
        for (int k = 0; k < count; ++k)
            splitter(k);
        owed = count;
    }
    presence.Store(left.presenceSection, right.presenceSection);
    input.Store(left.inputSection, right.inputSection);
    push.Store(left.pushSection, right.pushSection);
    pull.Store(left.pullSection, right.pullSection);
}

CBRVPowerAmpGuitarDSP::CBRVPowerAmpGuitarDSP(double sampleRate, int maxBlockSize)
    : CBRVParRelations(sampleRate, maxBlockSize)
{
    longName = "JKW - Guitar Power Amp";
    shortName = "JKW";
    fourCharId = FourCC("jkw1");
    parameters[ParamKey(0)] = new CParameter(this, "Volume", "%", 0, 100, 1, 50, kParamLinear);
    parameters[ParamKey(1)] = new CParameter(this, "Presence", "%", 0, 100, 1, 50, kParamLinear);
    // The index range 0 to 3 and the order of the names select the rows of kAmpTypes; the default
    // 2 is the 50 W 6L6.
    parameters[ParamKey(2)] = new CParameter(
        this, "Type", std::vector<std::string>{"EL34 Amp 50 W", "EL34 Amp 100 W", "6L6 Amp 50 W", "6L6 Amp 100 W"},
        0, 3, 1, 2, kParamList);
    // Volume, Presence, Type
    AddPreset(new CPresetRecord("Default", {50, 50, 2}, true));
    AddPreset(new CPresetRecord("Crunch", {60, 30, 0}, true));
    AddPreset(new CPresetRecord("Rock", {60, 50, 1}, true));
    AddPreset(new CPresetRecord("Clean", {50, 100, 2}, true));
    AddPreset(new CPresetRecord("Metal", {40, 75, 3}, true));
    // The preset is loaded before the update, which reads the parameter values and, being full,
    // creates the channels.
    LoadPresetByName("Default");
    UpdateParameters(true);
}

void CBRVPowerAmpGuitarDSP::UpdateParameters(bool full)
{
    const double volume = GetParameter(ParamKey(0))->GetValue();
    const double presence = GetParameter(ParamKey(1))->GetValue();
    const double type = GetParameter(ParamKey(2))->GetValue();
    if (full) {
        Renew(leftChannel);
        Renew(rightChannel);
        // New channels start at 48000, so they need the pedal's rate before their filters fit it.
        leftChannel->SetSampleRate(float(sampleRate));
        rightChannel->SetSampleRate(float(sampleRate));
        Reset();
        fullUpdateNeeded = false;
    }
    volumeSetting = float(volume);
    presenceSetting = float(presence / 100);
    // A list index is a small whole number; anything else selects no type.
    const uint32_t ampType = type >= 0 && type < 4 ? uint32_t(type) : 4;
    CPowerAmpChannel* channels[2] = {leftChannel.get(), rightChannel.get()};
    // The type has to be set before the volume, because SetVolume multiplies by the typeGain that
    // SetType stores.
    for (CPowerAmpChannel* c : channels)
        c->SetType(ampType);
    for (CPowerAmpChannel* c : channels)
        c->SetPresence(presenceSetting);
    for (CPowerAmpChannel* c : channels)
        c->SetVolume(volumeSetting);
    parametersChanged = false;
}

void CBRVPowerAmpGuitarDSP::Reset()
{
    // The pointers are empty until the first full update, so a Reset before that does nothing.
    if (leftChannel)
        leftChannel->Reset();
    if (rightChannel)
        rightChannel->Reset();
}

void CBRVPowerAmpGuitarDSP::Process(float** in, float** out, float* inPeaks, float* outPeaks, int frames)
{
    if (BeginProcess(in, out, inPeaks, outPeaks, frames))
        return;
    // Input peaks are taken first, since processing could overwrite the input where the buffers
    // are shared.
    MeasurePeaks(in, frames, inPeaks);
    CPowerAmpChannel::ProcessStereo(*leftChannel, *rightChannel, in[0], in[1], out[0], out[1], frames);
    EndProcess(out, inPeaks, outPeaks, frames);
}
