#include "dsp/amp/SpeakerCabinetGuitar.h"

#include <cmath>

namespace {

// How a model limits its band, and so which slots its band sections take.
enum GuitarBand {
    kButterworthBand,              // S0 Butterworth HP, S9 Butterworth LP
    kResonantBand,                 // S0 resonant HP, S9 Butterworth LP
    kThirdOrderLowFirstOrderHigh,  // S9 third-order LP; S0 its real pole with a first-order HP
    kThirdOrderBand,               // S0 third-order LP, S18 third-order HP, S19 both real poles
};

struct GuitarModelSpec {
    float level;
    GuitarBand band;
    float highPassHz;
    float damping;   // resonant high-pass only
    float lowPassHz;
    // Peaks fill the slots the band sections leave free, in ascending order;
    // unused entries stay zero.
    PeakSpec peaks[18];
};

const GuitarModelSpec kModels[CSpeakerCabinetGuitar::kModelCount] = {
    // 0 "Combo 8 Near"
    {1, kButterworthBand, 300, 0, 5000,
     {{10, 160, 8}, {-4.1, 405, 4}, {-4, 1000, 2}, {-20, 1650, 50}, {-6, 2400, 8},
      {-20, 3400, 17}, {5, 5000, 10}, {-7, 8400, 9}, {-2.5, 1900, 5}, {-13, 14000, 6},
      {-6, 8400, 16}}},
    // 1 "Combo 8 Far"
    {0.45f, kResonantBand, 270, 0.26, 5000,
     {{-12, 90, 10}, {-10, 400, 4}, {4, 650, 14}, {4, 900, 14}, {-6, 2000, 7},
      {-9, 3600, 7}, {11, 5300, 6}, {10, 10000, 15}, {3, 1200, 25}, {3, 1550, 25},
      {-6, 8400, 16}}},
    // 2 "Combo 10 Near"
    {0.38f, kResonantBand, 60, 0.36, 5200,
     {{6, 450, 1.1}, {-2, 1350, 2}, {2.5, 1850, 8}, {12, 2670, 10}, {-10, 3300, 6},
      {-10, 5000, 15}, {-17, 7600, 18}, {-30, 10500, 27}, {-8, 9000, 6}, {-15, 14000, 14},
      {-3, 2100, 28}, {3, 3400, 21}, {7, 6500, 39}, {7, 10000, 33}, {-9, 16000, 6},
      {-2, 6000, 36}, {2, 700, 16}, {2, 1100, 16}}},
    // 3 "Combo 10 Far"
    {0.35f, kResonantBand, 65, 0.36, 5200,
     {{6, 450, 1.1}, {-3, 1350, 3}, {3, 1850, 6}, {11, 2700, 10}, {-13, 3200, 15},
      {-10, 5000, 17}, {-15, 7600, 14}, {-14, 9400, 12}, {-8, 11000, 8}, {-14, 14000, 6},
      {6, 6500, 26}, {-5, 8500, 4}, {3, 3850, 14}, {-2, 6000, 34}, {-2, 3600, 4},
      {2, 700, 10}, {2, 1380, 11}, {1, 1100, 14}}},
    // 4 "Combo 12V Near"
    {1, kThirdOrderLowFirstOrderHigh, 125, 0, 5100,
     {{-5, 175, 3}, {-5, 580, 4}, {2.5, 1000, 19}, {-9, 1230, 6}, {-10, 1750, 10},
      {-7, 2800, 14}, {-20, 3800, 38}, {-33, 6700, 37}, {-12, 8000, 14}, {-5, 2020, 16},
      {-5, 2400, 22}, {-16, 9500, 6}, {-3, 770, 8}, {-6, 1400, 16}, {-15, 12000, 16},
      {-11, 14000, 16}, {-3, 900, 16}, {-3, 1500, 21}}},
    // 5 "Combo 12V Far"
    {1, kThirdOrderLowFirstOrderHigh, 800, 0, 6000,
     {{5.5, 235, 7}, {3, 440, 6}, {-4.5, 580, 9}, {-9, 950, 8}, {-11, 1450, 10},
      {5, 1800, 34}, {-10, 4000, 28}, {-48, 7100, 69}, {-16, 11300, 14}, {-3, 735, 14},
      {-5, 9180, 12}, {-2, 2000, 17}, {-3.5, 2430, 17}, {-3, 2900, 13}, {3, 4500, 13},
      {-9, 9500, 22}, {-5, 8000, 12}, {10, 100, 1}}},
    // 6 "Cabinet 112V On Axis"
    {0.63f, kThirdOrderBand, 129, 0, 4400,
     {{-7, 640, 23}, {-15, 750, 34}, {5, 850, 14}, {3.5, 1160, 22}, {-6, 1600, 7},
      {-5, 2200, 27}, {-11, 2600, 25}, {-14, 1850, 81}, {-13, 3100, 82}, {-6, 4000, 11},
      {-13, 4900, 34}, {-12, 5300, 39}, {10, 6800, 24}, {-14, 10500, 39}, {-15, 7900, 17},
      {-16, 10800, 39}, {15, 14800, 7}}},
    // 7 "Cabinet 112V Off Axis"
    {0.85f, kThirdOrderBand, 120, 0, 3400,
     {{-7, 650, 23}, {-15, 740, 34}, {9, 765, 29}, {-4.5, 980, 12}, {-13, 1280, 31},
      {-11, 1400, 57}, {-22, 1530, 65}, {-6, 1750, 21}, {-13, 1960, 44}, {-9, 2150, 29},
      {-14, 3000, 12}, {-20, 3800, 24}, {4, 4500, 20}, {-20, 6200, 29}, {-15, 8800, 17},
      {-9, 11000, 21}, {-14, 5000, 34}}},
    // 8 "Cabinet 112V Far"
    {0.55f, kThirdOrderBand, 117, 0, 5600,
     {{-3, 175, 3}, {-2.5, 295, 4}, {-4, 640, 9}, {7.5, 700, 55}, {-11, 745, 70},
      {-6, 825, 45}, {-14, 1070, 27}, {9, 1110, 25}, {-3.5, 1290, 21}, {-13, 1530, 14},
      {5, 1900, 14}, {4.5, 2500, 12}, {-9, 5400, 4}, {-7, 6400, 34}, {-15, 7600, 19},
      {-11, 11700, 17}, {5, 200, 1}}},
    // 9 "Cabinet 412 On Axis"
    {1, kThirdOrderBand, 150, 0, 3800,
     {{3, 150, 4}, {-4.5, 265, 5}, {-8.5, 460, 3.5}, {-18, 652, 43}, {-8.7, 840, 20},
      {-9, 985, 12}, {-7, 1160, 23}, {-10, 1450, 8}, {-3, 1680, 17}, {-9, 2000, 7},
      {5, 2800, 23}, {-15, 3000, 25}, {3, 3400, 25}, {-10, 4200, 10}, {-10, 4900, 18},
      {-30, 6500, 70}, {-19, 12000, 20}}},
    // 10 "Cabinet 412 Off Axis"
    {1, kThirdOrderBand, 150, 0, 3800,
     {{5, 130, 4}, {-4.5, 265, 5}, {-9.5, 460, 3.5}, {-17, 652, 43}, {-5.7, 840, 15},
      {-7, 1000, 12}, {-10.5, 1150, 23}, {-14, 1400, 15}, {-12.5, 1560, 30},
      {-19, 1890, 40}, {-10, 2100, 23}, {-7, 2750, 30}, {-13, 3000, 18}, {-12, 3600, 35},
      {-8, 4200, 13}, {-30, 6000, 30}, {-10, 9000, 6}}},
    // 11 "Cabinet 412 Far"
    {0.9480001f, kThirdOrderBand, 100, 0, 3800,
     {{-31, 79, 70}, {12, 125, 8}, {-4, 275, 5}, {-4.5, 600, 6.5}, {6, 680, 11},
      {-21, 1005, 47}, {-33, 1250, 70}, {-23, 1450, 40}, {-13, 1880, 25}, {-4, 2600, 20},
      {-15, 3050, 35}, {-10, 4200, 33}, {-17, 4800, 30}, {7, 5400, 30}, {-27, 6500, 58},
      {-17, 8500, 35}, {-5, 9500, 8}}},
    // 12 "Cabinet 412V On Axis"
    {0.7f, kThirdOrderBand, 125, 0, 4700,
     {{5, 145, 3}, {-3.5, 450, 6}, {-8, 650, 10}, {-8, 850, 20}, {-14, 1010, 35},
      {-3, 1280, 35}, {-8, 1450, 17}, {-6, 2050, 23}, {-3.5, 1750, 7}, {-14, 3050, 27},
      {-5, 3800, 20}, {-4, 4200, 25}, {-5, 4900, 14}, {-5, 8200, 10}, {-8, 7500, 8},
      {-18, 9000, 40}, {-16, 10500, 60}}},
    // 13 "Cabinet 412V Off Axis"
    {0.67f, kThirdOrderBand, 125, 0, 4700,
     {{5, 145, 3}, {-4.5, 460, 5}, {-8.5, 650, 28}, {-4.5, 870, 20}, {-14, 1030, 35},
      {-6, 1250, 35}, {-14, 1460, 15}, {-10, 1920, 23}, {-22, 2650, 55}, {-11, 3000, 30},
      {-13, 3350, 27}, {-6, 3600, 60}, {-7, 4500, 9}, {-25, 5800, 84}, {-22, 7700, 9},
      {-10, 9300, 13}, {-13, 12000, 15}}},
    // 14 "Cabinet 412V Far"
    {0.5f, kThirdOrderBand, 115, 0, 4700,
     {{-11, 71, 85}, {6, 160, 2.8}, {2.5, 460, 3}, {5.5, 700, 15}, {-21, 1040, 50},
      {-26, 1300, 45}, {-19, 1470, 55}, {-11, 1700, 43}, {-10, 1900, 35}, {-5, 2650, 14},
      {-16, 3100, 27}, {-6, 4700, 7}, {-22, 7700, 39}, {-14, 10500, 39}, {-11, 12200, 23},
      {16, 15500, 25}, {-17, 8900, 34}}},
};

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// A third-order Butterworth low- or high-pass (bilinear, prewarped), split into
// a second-order section carrying the whole gain and a real pole.
struct ThirdOrderSplit {
    BiquadSection section;
    double realPole;
};

ThirdOrderSplit DesignThirdOrderButterworth(float frequency, float sampleRate, bool highPass)
{
    const double w = kTwoPi * frequency;
    const double c = w / std::tan(kPi * frequency / sampleRate);
    const double c2 = c * c, c3 = c2 * c, w2 = w * w, w3 = w2 * w;
    const double a0 = c3 + 2 * w * c2 + 2 * w2 * c + w3;
    const double p1 = (-3 * c3 - 2 * w * c2 + 2 * w2 * c + 3 * w3) / a0;
    const double p2 = (3 * c3 - 2 * w * c2 - 2 * w2 * c + 3 * w3) / a0;
    const double p3 = (-c3 + 2 * w * c2 - 2 * w2 * c + w3) / a0;
    // Cardano: the cubic has one real root; Q > 0 keeps both radicands >= 0.
    const double q = (3 * p2 - p1 * p1) / 9;
    const double r = (9 * p1 * p2 - 27 * p3 - 2 * p1 * p1 * p1) / 54;
    const double s = std::sqrt(q * q * q + r * r);
    const double e = 0.33333333333;
    const double x1 = std::pow(s + r, e) - std::pow(s - r, e) - p1 / 3;
    ThirdOrderSplit split;
    split.section.gain = brv::ToFloat((highPass ? c3 : w3) / a0);
    split.section.b1 = highPass ? -2.0f : 2.0f;
    split.section.b2 = 1.0f;
    split.section.a1 = brv::ToFloat(x1 + p1);
    split.section.a2 = brv::ToFloat(x1 * (x1 + p1) + p2);
    split.realPole = x1;
    return split;
}

// Two first-order factors merged into one section: the zeros at DC and at half
// the sample rate, (1 - z^-2), over (1 + pa z^-1)(1 + pb z^-1).
BiquadSection TwoFirstOrderPoles(double pa, double pb)
{
    BiquadSection s;
    s.b1 = 0.0f;
    s.b2 = -1.0f;
    s.a1 = brv::ToFloat(pa + pb);
    s.a2 = brv::ToFloat(pa * pb);
    return s;
}

} // namespace

CSpeakerCabinetGuitar::CSpeakerCabinetGuitar()
{
    // From flat to model 1. The new cabinet keeps the level model 1 stores, so
    // its loudness does not depend on whether the first sample rate equals the
    // design rate.
    SetModel(1);
}

void CSpeakerCabinetGuitar::DesignFlat() { ResetSections(); }

void CSpeakerCabinetGuitar::DesignModel()
{
    const GuitarModelSpec& m = kModels[model];
    sectionCount = 20;
    ResetSections();
    level = m.level;
    const float fs = sampleRate;
    bool taken[kCapacity] = {};
    auto slotAt = [&](int slot) {
        taken[slot] = true;
        return &sections[slot];
    };
    switch (m.band) {
    case kButterworthBand:
        designButterworthHighPassSection(m.highPassHz, fs, slotAt(0));
        designButterworthLowPassSection(m.lowPassHz, fs, slotAt(9));
        break;
    case kResonantBand:
        designResonantHighPassSection(m.highPassHz, m.damping, fs, slotAt(0));
        designButterworthLowPassSection(m.lowPassHz, fs, slotAt(9));
        break;
    case kThirdOrderLowFirstOrderHigh: {
        const ThirdOrderSplit lp = DesignThirdOrderButterworth(m.lowPassHz, fs, false);
        // First-order high-pass pole; its gain is left out.
        const double wh = kTwoPi * m.highPassHz;
        const double ch = wh / std::tan(kPi * m.highPassHz / fs);
        const double ph = (wh - ch) / (ch + wh);
        *slotAt(9) = lp.section;
        *slotAt(0) = TwoFirstOrderPoles(ph, -lp.realPole);
        break;
    }
    case kThirdOrderBand: {
        const ThirdOrderSplit lp = DesignThirdOrderButterworth(m.lowPassHz, fs, false);
        const ThirdOrderSplit hp = DesignThirdOrderButterworth(m.highPassHz, fs, true);
        *slotAt(0) = lp.section;
        *slotAt(18) = hp.section;
        *slotAt(19) = TwoFirstOrderPoles(-hp.realPole, -lp.realPole);
        break;
    }
    }
    int slot = 0;
    for (const PeakSpec& p : m.peaks) {
        if (p.q == 0)
            break;
        while (taken[slot])
            ++slot;
        designPeakingSection(p.gainDb, p.frequency, p.q, fs, &sections[slot++]);
    }
}

void CSpeakerCabinetGuitar::Process(const float* input, float* output, int frames)
{
    // Both lanes the same channel: they compute the same values.
    ProcessStereo(*this, *this, input, input, output, output, frames);
}

void CSpeakerCabinetGuitar::ProcessStereo(CSpeakerCabinetGuitar& left, CSpeakerCabinetGuitar& right,
                                          const float* leftIn, const float* rightIn, float* leftOut,
                                          float* rightOut, int frames)
{
    RunCabinetLanes(left.Lane(leftIn, leftOut), right.Lane(rightIn, rightOut), kCapacity, 0, frames);
}
