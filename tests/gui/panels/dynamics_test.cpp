// The compressor, expander gate, noise gate and level control panels, built by
// the panel factory on their real algorithms, in the build's tag numbering.
#include "dsp/drive_eq_dynamics/CompressorDSP.h"
#include "dsp/drive_eq_dynamics/ExpanderGateDSP.h"
#include "dsp/drive_eq_dynamics/LevelControlDSP.h"
#include "dsp/drive_eq_dynamics/NoiseGateDSP.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/CompressorGUI.h"
#include "gui/panels/ExpanderGateGUI.h"
#include "gui/panels/LevelControlGUI.h"
#include "gui/panels/NoiseGateGUI.h"

#include "tests/gui/panels/panel_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using brv::PanelTag;
using namespace panel_test;

namespace {

constexpr double kRate = 8000;   // the noise gate measures for one second

enum { kCompressorId = 35, kExpanderId = 60, kLevelId = 100, kNoiseGateId = 105 };

std::unique_ptr<CBRVDSPAlgInterface> MakeAlgorithm(int effectId)
{
    switch (effectId) {
    case kCompressorId:
        return std::make_unique<CBRVCompressorDSP>(kRate, 512);
    case kExpanderId:
        return std::make_unique<CBRVExpanderGateDSP>(kRate, 512);
    case kLevelId:
        return std::make_unique<CBRVLevelControlDSP>(kRate, 512);
    default:
        return std::make_unique<CBRVNoiseGateDSP>(kRate, 512);
    }
}

// One block of constant levels through the algorithm, as a host would run it.
void RunBlock(CBRVDSPAlgInterface& alg, float left, float right, int frames = 512)
{
    std::vector<float> l(size_t(frames), left), r(size_t(frames), right);
    float* channels[2] = {l.data(), r.data()};
    static float inputPeaks[2], outputPeaks[2];
    alg.Process(channels, channels, inputPeaks, outputPeaks, frames);
}

// A pedal's panel as its VST plug-in shows it: its own container, the panel
// from the factory, on the real algorithm.
class DynamicsPanel : public PanelFixture {
public:
    explicit DynamicsPanel(int effectId) : PanelFixture(effectId, MakeAlgorithm(effectId)) {}

    std::string display() const { return static_cast<CTextEdit*>(control(21))->getText(); }
    void setDisplay(const char* text) { static_cast<CTextEdit*>(control(21))->setText(text); }
    void setReal(int32_t proToolsTag, double value) { alg->GetParameter(PanelTag(proToolsTag))->SetValue(value); }
};

// ---- controls: kind, place, pictures and first values

struct ControlCase {
    int effectId;
    int32_t proToolsTag;
    bool (*is)(const CControl*);
    CRect rect;
    int32_t bitmapId;   // the control's background picture
    float value;        // after construction
};

TEST(DynamicsPanels, ControlsHaveTheirKindPlacePictureAndFirstValue)
{
    const float idle = 2.f / 9;
    const ControlCase cases[] = {
        // Compressor: raised attack and release, the auto-gain switch (on by
        // default), the LED in the common LED's column between them.
        {kCompressorId, 2, Is<CKnob>, CRect(4, 58, 49, 103), 300, 54.f / 60},
        {kCompressorId, 3, Is<CKnob>, CRect(48, 41, 93, 86), 300, 0.1f},
        {kCompressorId, 4, Is<CKnob>, CRect(92, 41, 137, 86), 300, 580.f / 3980},
        {kCompressorId, 5, Is<CKnob>, CRect(136, 58, 181, 103), 300, 7.f / 49},
        {kCompressorId, 6, Is<CHorizontalSwitch>, CRect(74, 98, 114, 118), 400, 1.f},
        {kCompressorId, 37, Is<CMovieBitmap>, CRect(85, 42, 100, 57), 200, idle},
        // Expander gate: the common knobs, the LED above them.
        {kExpanderId, 2, Is<CKnob>, CRect(4, 58, 49, 103), 300, 1.f},
        {kExpanderId, 5, Is<CKnob>, CRect(136, 58, 181, 103), 300, 0.f},
        {kExpanderId, 37, Is<CMovieBitmap>, CRect(88, 30, 103, 45), 200, idle},
        // Noise gate: two large knobs around a small one, LEARN in the tap
        // switch's place.
        {kNoiseGateId, 2, Is<CKnob>, CRect(5, 40, 68, 103), 301, 0.5f},
        {kNoiseGateId, 3, Is<CKnob>, CRect(70, 58, 115, 103), 300, 5.f / 200},
        {kNoiseGateId, 4, Is<CKnob>, CRect(117, 40, 180, 103), 301, 184.f / 1999},
        {kNoiseGateId, 5, Is<COnOffButton>, CRect(12, 259, 57, 274), 115, 0.f},
        {kNoiseGateId, 37, Is<CMovieBitmap>, CRect(88, 30, 103, 45), 200, idle},
        // Level control: large gain knob, the pan knobs raised and moved
        // right, the mode switch, four meters at the sides.
        {kLevelId, 2, Is<CKnob>, CRect(5, 40, 68, 103), 301, 60.f / 72},
        {kLevelId, 3, Is<CKnob>, CRect(70, 40, 115, 85), 300, 0.f},
        {kLevelId, 4, Is<CKnob>, CRect(121, 40, 166, 85), 300, 1.f},
        {kLevelId, 5, Is<CHorizontalSwitch>, CRect(101, 98, 141, 118), 400, 0.f},
        {kLevelId, 37, Is<CVuMeter>, CRect(14, 188, 20, 269), 0, 0.f},
        {kLevelId, 38, Is<CVuMeter>, CRect(21, 188, 27, 269), 0, 0.f},
        {kLevelId, 39, Is<CVuMeter>, CRect(158, 188, 164, 269), 0, 0.f},
        {kLevelId, 40, Is<CVuMeter>, CRect(165, 188, 171, 269), 0, 0.f},
    };
    for (const ControlCase& c : cases) {
        DynamicsPanel p(c.effectId);
        CControl* control = p.control(c.proToolsTag);
        ASSERT_NE(control, nullptr) << c.effectId << " tag " << c.proToolsTag;
        EXPECT_TRUE(c.is(control)) << c.effectId << " tag " << c.proToolsTag;
        EXPECT_EQ(control->getTag(), PanelTag(c.proToolsTag)) << c.effectId;
        EXPECT_EQ(control->getViewSize(), c.rect) << c.effectId << " tag " << c.proToolsTag;
        EXPECT_EQ(control->getBackground(), c.bitmapId ? p.container.getBitmap(c.bitmapId) : nullptr)
            << c.effectId << " tag " << c.proToolsTag;
        EXPECT_NEAR(control->getValue(), c.value, 1e-6) << c.effectId << " tag " << c.proToolsTag;
        if (auto* knob = dynamic_cast<CKnob*>(control)) {
            EXPECT_EQ(knob->getHandleBitmap(), p.container.getBitmap(c.bitmapId == 301 ? 303 : 302));
        }
    }
}

TEST(DynamicsPanels, FactoryBuildsEachClassWithItsPrivateTagsAboveTheCommonFrame)
{
    struct Case {
        int effectId;
        bool (*is)(CBRVStompBoxCtrlBaseSet*);
        int32_t maxProToolsTag;
    };
    const Case cases[] = {
        {kCompressorId, [](CBRVStompBoxCtrlBaseSet* s) { return dynamic_cast<CBRVCompressorGUI*>(s) != nullptr; }, 37},
        {kExpanderId, [](CBRVStompBoxCtrlBaseSet* s) { return dynamic_cast<CBRVExpanderGateGUI*>(s) != nullptr; }, 37},
        {kNoiseGateId, [](CBRVStompBoxCtrlBaseSet* s) { return dynamic_cast<CBRVNoiseGateGUI*>(s) != nullptr; }, 37},
        {kLevelId, [](CBRVStompBoxCtrlBaseSet* s) { return dynamic_cast<CBRVLevelControlGUI*>(s) != nullptr; }, 40},
    };
    for (const Case& c : cases) {
        DynamicsPanel p(c.effectId);
        ASSERT_NE(p.panel, nullptr) << c.effectId;
        EXPECT_TRUE(c.is(p.panel.get())) << c.effectId;
        EXPECT_EQ(p.panel->getMaxTag(), PanelTag(c.maxProToolsTag)) << c.effectId;
        // The common frame is all there.
        for (int32_t t : {1, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36})
            EXPECT_NE(p.control(t), nullptr) << c.effectId << " tag " << t;
    }
}

TEST(DynamicsPanels, MetersFallSlowlyAndSwitchesHaveTwoPositions)
{
    DynamicsPanel level(kLevelId);
    for (int32_t t = 37; t <= 40; ++t) {
        auto* meter = static_cast<CVuMeter*>(level.control(t));
        EXPECT_EQ(meter->getNbLed(), 41);
        EXPECT_FLOAT_EQ(meter->getDecreaseStepValue(), 0.3f);
    }
    // Two positions: the right half is "Wide".
    CControl* mode = level.control(5);
    CPoint where(135, 108);
    mode->onMouseDown(where, kLButton);
    EXPECT_EQ(mode->getValue(), 1.f);
    EXPECT_EQ(level.listener.changes.size(), 1u);

    // LEARN toggles.
    DynamicsPanel gate(kNoiseGateId);
    CControl* learn = gate.control(5);
    CPoint onLearn(30, 265);
    learn->onMouseDown(onLearn, kLButton);
    EXPECT_EQ(learn->getValue(), 1.f);
}

// ---- the ratio line

struct RatioCase {
    int effectId;
    double ratio;
    const char* text;
};

TEST(DynamicsPanels, RatioTextFollowsTheStoredRatio)
{
    const RatioCase cases[] = {
        {kCompressorId, 8, " Ratio: 8.00 : 1"},
        {kCompressorId, 1, " Ratio: 1.00 : 1"},
        {kCompressorId, 49, " Ratio: 49.00 : 1"},
        {kCompressorId, 50, " Ratio: Inf : 1 "},
        // The expander's ratio is 1 / (1 - V / 50).
        {kExpanderId, 0, " Ratio: 1.00 : 1"},
        {kExpanderId, 25, " Ratio: 2.00 : 1"},
        {kExpanderId, 40, " Ratio: 5.00 : 1"},
        {kExpanderId, 48, " Ratio: 25.00 : 1"},
        {kExpanderId, 48.5, " Ratio: 33.33 : 1"},
        {kExpanderId, 49, " Ratio: Inf : 1 "},
        {kExpanderId, 50, " Ratio: Inf : 1 "},
    };
    for (const RatioCase& c : cases) {
        DynamicsPanel p(c.effectId);
        p.setReal(5, c.ratio);
        // The argument is not what is shown.
        p.panel->updateInfoText(PanelTag(5), 0.123f);
        EXPECT_EQ(p.display(), c.text) << c.effectId << " ratio " << c.ratio;
    }
}

TEST(DynamicsPanels, OtherParametersLeaveTheEditorsText)
{
    for (int effectId : {kCompressorId, kExpanderId, kNoiseGateId, kLevelId}) {
        DynamicsPanel p(effectId);
        for (int32_t t : {1, 2, 3, 4, 6, 7, 13, 14}) {
            p.setDisplay("Attack Time: 20.0 ms");
            p.panel->updateInfoText(PanelTag(t), 0.5f);
            EXPECT_EQ(p.display(), "Attack Time: 20.0 ms") << effectId << " index " << t;
        }
    }
    // Only the compressor and the expander write the ratio.
    for (int effectId : {kNoiseGateId, kLevelId}) {
        DynamicsPanel p(effectId);
        p.setDisplay("Effect On");
        p.panel->updateInfoText(PanelTag(5), 0.5f);
        EXPECT_EQ(p.display(), "Effect On") << effectId;
    }
}

// ---- activity LEDs

struct ActivityCase {
    int effectId;
    float acting, resting;    // constant input levels that make the pedal act or rest
    double threshold;         // its threshold, dB
};

TEST(DynamicsPanels, ActivityLedChangesOnlyWhenTheFlagChanges)
{
    const float idle = 2.f / 9, lit = 1.f / 3;
    const ActivityCase cases[] = {
        // Above -6 dB the compressor works.
        {kCompressorId, 0.9f, 0.1f, -6},
        // Below -40 dB the expander attenuates.
        {kExpanderId, 0.001f, 0.5f, -40},
    };
    for (const ActivityCase& c : cases) {
        DynamicsPanel p(c.effectId);
        p.setReal(2, c.threshold);
        CControl* led = p.control(37);

        RunBlock(*p.alg, c.resting, c.resting);
        p.panel->idleUpdate();
        EXPECT_EQ(led->getValue(), idle) << c.effectId;

        RunBlock(*p.alg, c.acting, c.acting * 0.5f);
        p.panel->idleUpdate();
        EXPECT_EQ(led->getValue(), lit) << c.effectId;

        // While the flag stays, the LED is left alone.
        led->setValue(0.f);
        RunBlock(*p.alg, c.acting, c.acting);
        p.panel->idleUpdate();
        EXPECT_EQ(led->getValue(), 0.f) << c.effectId;

        RunBlock(*p.alg, c.resting, c.resting);
        RunBlock(*p.alg, c.resting, c.resting);
        p.panel->idleUpdate();
        EXPECT_EQ(led->getValue(), idle) << c.effectId;

        // Switched off, the pedal never acts.
        RunBlock(*p.alg, c.acting, c.acting);
        p.panel->idleUpdate();
        ASSERT_EQ(led->getValue(), lit) << c.effectId;
        p.alg->SetBypassed(true);
        RunBlock(*p.alg, c.acting, c.acting);
        p.panel->idleUpdate();
        EXPECT_EQ(led->getValue(), idle) << c.effectId;
        EXPECT_EQ(p.listener.changes.size(), 0u) << c.effectId;   // the LED reports nothing
    }
}

TEST(DynamicsPanels, NoiseGateLedFollowsTheClosedGateOnEveryIdle)
{
    DynamicsPanel p(kNoiseGateId);
    CControl* led = p.control(37);
    RunBlock(*p.alg, 0, 0);
    p.panel->idleUpdate();
    EXPECT_EQ(led->getValue(), 1.f / 3);   // silence: closed
    led->setValue(0.f);
    p.panel->idleUpdate();
    EXPECT_EQ(led->getValue(), 1.f / 3);   // set again without a change
    RunBlock(*p.alg, 0.5f, 0.5f, 2000);
    p.panel->idleUpdate();
    EXPECT_EQ(led->getValue(), 2.f / 9);   // a loud signal opens it
}

// ---- the noise gate's measurement

TEST(DynamicsPanels, EndOfLearnShowsTheMeasuredThresholdAndReleasesTheButton)
{
    DynamicsPanel p(kNoiseGateId);
    CControl* learn = p.control(5);
    CControl* threshold = p.control(2);
    // The user presses LEARN; the editor passes it on to the algorithm.
    CPoint onLearn(30, 265);
    learn->onMouseDown(onLearn, kLButton);
    p.alg->SetParameter(PanelTag(5), learn->getValue());
    p.panel->idleUpdate();

    // A second of -20 dBFS: while it is measured nothing changes.
    p.setDisplay("Learn: Measuring input level");
    for (int block = 0; block < 7; ++block) {
        RunBlock(*p.alg, 0.1f, 0.05f, 1000);
        p.panel->idleUpdate();
    }
    EXPECT_EQ(p.display(), "Learn: Measuring input level");
    EXPECT_EQ(learn->getValue(), 1.f);
    EXPECT_FLOAT_EQ(threshold->getValue(), 0.5f);

    for (int block = 0; block < 2; ++block)
        RunBlock(*p.alg, 0.1f, 0.05f, 1000);
    ASSERT_FALSE(static_cast<CBRVNoiseGateDSP&>(*p.alg).IsLearning);
    p.panel->idleUpdate();
    EXPECT_EQ(p.display(), "Threshold Level: -20.0 dB");
    EXPECT_EQ(learn->getValue(), 0.f);
    EXPECT_NEAR(threshold->getValue(), 0.8f, 1e-5);   // -20 of -100 to 0

    // Only the end of a measurement writes: later idles leave the display.
    p.setDisplay("Attack: 5.0 ms");
    p.panel->idleUpdate();
    EXPECT_EQ(p.display(), "Attack: 5.0 ms");
}

// ---- level meters

// The meter value in decibels from -60 to 0, worked out apart from the panel.
double ExpectedMeter(double peak)
{
    if (peak <= 0)
        return 0;
    const double v = (20 * std::log10(peak) + 60) / 60;
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

TEST(DynamicsPanels, LevelMetersShowInputAndOutputPeaksInDecibels)
{
    const float peaks[] = {1.0f, 0.5f, 0.1f, 0.01f, 0.001f, 0.0001f, 0.f, 2.0f, 8.0f};
    for (float peak : peaks) {
        DynamicsPanel p(kLevelId);
        p.setReal(2, -20);    // output a tenth of the input
        p.setReal(3, 0);      // left stays left
        p.setReal(4, 100);    // right stays right
        const float right = peak / 2;
        RunBlock(*p.alg, peak, -right);
        p.panel->idleUpdate();
        const double expected[4] = {ExpectedMeter(peak), ExpectedMeter(right), ExpectedMeter(peak * 0.1),
                                    ExpectedMeter(right * 0.1)};
        for (int m = 0; m < 4; ++m) {
            const float value = p.control(37 + m)->getValue();
            EXPECT_FALSE(std::isnan(value));
            EXPECT_NEAR(value, expected[m], 2e-5) << "peak " << peak << " meter " << m;
        }
    }
}

TEST(DynamicsPanels, LevelMetersWaitForTheFirstBlockAndFollowABypassedPedal)
{
    DynamicsPanel p(kLevelId);
    p.panel->idleUpdate();
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(p.control(37 + m)->getValue(), 0.f) << m;

    p.alg->SetBypassed(true);
    p.setReal(2, -60);   // muted, were it on
    RunBlock(*p.alg, 0.1f, 0.1f);
    p.panel->idleUpdate();
    for (int m = 0; m < 4; ++m)
        EXPECT_NEAR(p.control(37 + m)->getValue(), 2.0 / 3, 1e-5) << m;
}

TEST(DynamicsPanels, MeterValueIsEmptyForSilenceAndNeverNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float peak : {0.f, -0.f, -0.5f, nan})
        EXPECT_EQ(CBRVLevelControlGUI::MeterValue(peak), 0.f) << peak;
    CVuMeter meter(CRect(0, 0, 6, 81), nullptr, nullptr, 41);
    meter.setValue(CBRVLevelControlGUI::MeterValue(inf));
    EXPECT_EQ(meter.getValue(), 1.f);
    meter.setValue(CBRVLevelControlGUI::MeterValue(1e-9f));
    EXPECT_EQ(meter.getValue(), 0.f);
}

// ---- pixels

class RenderedPanel : public DynamicsPanel, public PanelFrame {
public:
    explicit RenderedPanel(int effectId) : DynamicsPanel(effectId), PanelFrame(panel.get()) {}
};

TEST(DynamicsPanels, CompressorLedShowsDarkThenLitAmber)
{
    RenderedPanel p(kCompressorId);
    CBitmap* strip = p.container.getBitmap(200);
    // The LED's centre: images 2 and 3 of the 15 x 15 strip.
    const int x = 85 + 7, y = 42 + 7;
    EXPECT_TRUE(Near(p.frame.render().getPixel(x, y), BitmapPixel(strip, 7, 2 * 15 + 7)));
    RunBlock(*p.alg, 0.9f, 0.9f);
    p.panel->idleUpdate();
    const CColor lit = p.frame.render().getPixel(x, y);
    EXPECT_TRUE(Near(lit, BitmapPixel(strip, 7, 3 * 15 + 7)));
    EXPECT_GT(lit.red, 150);   // amber: red and green, little blue
    EXPECT_GT(lit.green, 80);
    EXPECT_LT(lit.blue, lit.green);
}

TEST(DynamicsPanels, LevelMetersLightFromTheBottom)
{
    RenderedPanel p(kLevelId);
    CBitmap* lit = p.container.getBitmap(203);
    CBitmap* dark = p.container.getBitmap(202);
    // Input at -30 dBFS lights the lower half of both input meters; the
    // output is muted.
    p.setReal(2, -60);
    RunBlock(*p.alg, 0.0316f, 0.0316f);
    p.panel->idleUpdate();
    const CDrawContext& shown = p.frame.render();
    for (int left : {14, 21}) {
        EXPECT_TRUE(Near(shown.getPixel(left + 3, 188 + 70), BitmapPixel(lit, 3, 70))) << left;
        EXPECT_TRUE(Near(shown.getPixel(left + 3, 188 + 10), BitmapPixel(dark, 3, 10))) << left;
    }
    for (int left : {158, 165})
        EXPECT_TRUE(Near(shown.getPixel(left + 3, 188 + 70), BitmapPixel(dark, 3, 70))) << left;
    EXPECT_FALSE(Near(BitmapPixel(lit, 3, 70), BitmapPixel(dark, 3, 70), 20));
}

} // namespace
