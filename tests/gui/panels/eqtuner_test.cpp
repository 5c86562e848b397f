// The equaliser panels (eight faders; the parametric's type selector, its
// snapping and display lines) and the auto tuner's panel (lamps, bars, note
// and frequency texts from the real algorithm), in the build's tag numbering.
#include "dsp/drive_eq_dynamics/AutoTunerDSP.h"
#include "dsp/drive_eq_dynamics/GraphicEQBassDSP.h"
#include "dsp/drive_eq_dynamics/GraphicEQGuitarDSP.h"
#include "dsp/drive_eq_dynamics/ParametricEQDSP.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/AutoTunerGUI.h"
#include "gui/panels/GraphicEQBassGUI.h"
#include "gui/panels/GraphicEQGuitarGUI.h"
#include "gui/panels/ParametricEQGUI.h"

#include "tests/gui/panels/panel_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using brv::PanelTag;
using namespace panel_test;

namespace {

// Pixels of `bitmap` from (fromX, fromY), w x h, that are opaque and differ
// from what the panel shows at (left, top) and on: each such pixel is a miss.
// `compared` counts the opaque ones.
int Misses(const CDrawContext& panel, int left, int top, const CBitmap* bitmap, int fromX, int fromY,
           int w, int h, int* compared)
{
    // The count is reset on entry, so one variable can serve several calls, but it then describes
    // the latest call alone. Zero misses means little when nothing was compared, which is why
    // several callers follow the check with a lower bound on `compared`.
    int misses = 0;
    *compared = 0;
    // Two coordinate systems run side by side: the bitmap is read from (fromX, fromY), the panel
    // from (left, top). With left 17, top 58 and fromY 25, bitmap row 25 is held against panel row
    // 58.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const CColor want = OpaquePixel(bitmap, fromX + x, fromY + y);
            // Pixels that are not fully opaque let the panel behind show through, so their final
            // colour cannot be told from the bitmap alone. They count neither as compared nor as a
            // miss.
            if (want.alpha != 255)
                continue;
            ++*compared;
            if (!Near(panel.getPixel(left + x, top + y), want))
                ++misses;
        }
    return misses;
}

// ---- graphic equalisers ----------------------------------------------------

PanelFixture GraphicEQ(int effectId)
{
    // Id 75 selects the bass equaliser; any other id yields the guitar one, built as effect 80.
    // The id given to the fixture and the algorithm type have to agree, since the panel is
    // expected to match both.
    if (effectId == 75)
        return PanelFixture(75, std::make_unique<CBRVGraphicEQBassDSP>(44100, 512));
    return PanelFixture(80, std::make_unique<CBRVGraphicEQGuitarDSP>(44100, 512));
}

TEST(GraphicEQPanels, EightFadersReplaceTheKnobsAndStartAtZeroDb)
{
    // Seven bands stand 18 pixels apart, the width of a fader. The eighth fader would follow at
    // 143 but starts at 148, which leaves a gap of 5 pixels.
    const int32_t fadersLeft[] = {17, 35, 53, 71, 89, 107, 125, 148};
    for (int effectId : {75, 80}) {
        PanelFixture p = GraphicEQ(effectId);
        ASSERT_TRUE(p.panel) << effectId;
        EXPECT_TRUE(effectId == 75 ? dynamic_cast<CBRVGraphicEQBassGUI*>(p.panel.get()) != nullptr
                                   : dynamic_cast<CBRVGraphicEQGuitarGUI*>(p.panel.get()) != nullptr);
        EXPECT_EQ(Tags(p.panel.get()),
                  PanelTags({1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36}));
        // Band 0 is control 2, because number 1 is taken by another control; band 7 is therefore
        // control 9. The same offset is used for the tag check and for the expected positions.
        for (int32_t band = 0; band < 8; ++band) {
            CControl* c = p.control(2 + band);
            auto* fader = dynamic_cast<CVerticalSlider*>(c);
            ASSERT_NE(fader, nullptr) << effectId << " " << band;
            const int32_t left = fadersLeft[band];
            EXPECT_EQ(c->getViewSize(), CRect(left, 33, left + 18, 113)) << band;
            EXPECT_EQ(c->getTag(), PanelTag(2 + band));
            EXPECT_EQ(c->getListener(), &p.listener);
            EXPECT_EQ(c->getBackground(), p.container.getBitmap(450));
            EXPECT_FLOAT_EQ(c->getValue(), 0.5f) << band;
            EXPECT_FLOAT_EQ(c->getDefaultValue(), 0.5f) << band;
            // The handle's top travels from 88 (-18 dB) up to 33 (+18 dB).
            for (float v : {0.f, 0.5f, 1.f}) {
                c->setValue(v);
                const CRect handle = fader->getHandleRect();
                // The track is 80 pixels high and the handle 25, which leaves 55 pixels of travel.
                // At 0.5 the formula gives 60.5, so the tolerance of half a pixel accepts a handle
                // at 60 as well as at 61.
                EXPECT_NEAR(handle.top, 88 - 55 * v, 0.5) << band << " " << v;
                EXPECT_EQ(handle.getHeight(), 25);
                EXPECT_EQ(handle.left, left);
            }
        }
    }
}

TEST(GraphicEQPanels, PressingAFaderAtItsEndsSendsTheFullRange)
{
    PanelFixture p = GraphicEQ(80);
    // Control 5 is the fourth fader. It covers x from 71 to 89, so the presses at x = 80 land in
    // its middle.
    CControl* fader = p.control(5);
    struct Case {
        double y;
        float value;
        double decibels;
    };
    // The fader spans y from 33 to 113. A press at 34 lies just inside the top and one at 112 on
    // the last row, both closer to the end than half a handle, so the value has to be clamped to 1
    // or 0.
    for (const Case& c : {Case{34, 1.f, 18}, Case{112, 0.f, -18}}) {
        // Starting from the middle makes both presses a real change of value, and clearing the
        // list keeps the previous case's notifications from satisfying the check below.
        fader->setValue(0.5f);
        p.listener.changes.clear();
        CPoint where(80, c.y);
        fader->onMouseDown(where, kLButton);
        fader->onMouseUp(where, kLButton);
        ASSERT_FALSE(p.listener.changes.empty()) << c.y;
        EXPECT_EQ(p.listener.changes.back(), fader);
        EXPECT_FLOAT_EQ(fader->getValue(), c.value);
        // The test plays the host's part here: it passes the fader's normalised value to the
        // parameter and reads back decibels. This ties the fader's ends to the parameter's range,
        // 0 to -18 dB and 1 to +18 dB.
        CParameter* gain = p.alg->GetParameter(PanelTag(5));
        gain->SetNormalized(fader->getValue());
        EXPECT_DOUBLE_EQ(gain->GetValue(), c.decibels);
    }
}

TEST(GraphicEQPanels, HandlesAreDrawnOnTheirTracks)
{
    PanelFixture p = GraphicEQ(75);
    // Both values must be set before the render, since the comparisons below read that one image.
    // Control 2 is the fader at x = 17 and control 3 the one at x = 35.
    p.control(2)->setValue(1.f);   // handle at the top
    p.control(3)->setValue(0.f);   // at the bottom
    const CDrawContext& panel = p.render();
    const CBitmap* track = p.container.getBitmap(450);
    const CBitmap* handle = p.container.getBitmap(451);
    int compared = 0;
    EXPECT_EQ(Misses(panel, 17, 33, handle, 0, 0, 18, 25, &compared), 0);
    EXPECT_GT(compared, 100);
    // Below a raised handle the track must show from its own row 25, because the handle hides rows
    // 0 to 24. 33 + 25 = 58 is the first visible row, and 80 - 25 = 55 rows remain.
    EXPECT_EQ(Misses(panel, 17, 58, track, 0, 25, 18, 55, &compared), 0);
    EXPECT_GT(compared, 100);
    EXPECT_EQ(Misses(panel, 35, 88, handle, 0, 0, 18, 25, &compared), 0);
    EXPECT_EQ(Misses(panel, 35, 33, track, 0, 0, 18, 55, &compared), 0);
    // The output fader, its handle in the middle, stands apart from the bands.
    EXPECT_EQ(Misses(panel, 148, 33, track, 0, 0, 18, 27, &compared), 0);
    // Control 8 starts at 125 and is 18 wide, so it ends at 143; control 9 starts at 148.
    EXPECT_EQ(p.control(9)->getViewSize().left - p.control(8)->getViewSize().right, 5);
}

// ---- parametric equaliser --------------------------------------------------

PanelFixture ParametricEQ()
{
    return PanelFixture(130, std::make_unique<CBRVParametricEQDSP>(44100, 512));
}

TEST(ParametricEQPanel, TypeSelectorReplacesTheFourthKnob)
{
    PanelFixture p = ParametricEQ();
    ASSERT_NE(dynamic_cast<CBRVParametricEQGUI*>(p.panel.get()), nullptr);
    EXPECT_EQ(Tags(p.panel.get()), PanelTags({1, 2, 3, 4, 5, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36}));
    // Each knob is 45 pixels square but the spacing is 44, so neighbours share one pixel column:
    // the first ends at 49 and the second starts at 48. The selector at 136 continues the same
    // row.
    const CRect knobs[] = {CRect(4, 58, 49, 103), CRect(48, 58, 93, 103), CRect(92, 58, 137, 103)};
    for (int32_t k = 0; k < 3; ++k) {
        // An animated knob is also a knob by inheritance in VSTGUI, so the second condition is
        // needed to tell the plain knobs from the selector.
        EXPECT_TRUE(Is<CKnob>(p.control(2 + k)) && !Is<CAnimKnob>(p.control(2 + k))) << k;
        EXPECT_EQ(p.control(2 + k)->getViewSize(), knobs[k]);
    }
    CControl* selector = p.control(5);
    ASSERT_TRUE(Is<CAnimKnob>(selector));
    EXPECT_EQ(selector->getViewSize(), CRect(136, 58, 181, 103));
    EXPECT_EQ(selector->getBackground(), p.container.getBitmap(322));
    EXPECT_EQ(selector->getListener(), &p.listener);
    // Defaults: 0 dB, 1000 Hz, Q 1, "High Shelf".
    EXPECT_FLOAT_EQ(p.control(2)->getValue(), 0.5f);
    // Defaults are checked as normalised positions, (value - min) / (max - min). For the frequency
    // that is 975 / 18475, about 0.053; for Q, with a range from 0.1 to 3, it is 0.9 / 2.9, about
    // 0.31.
    EXPECT_FLOAT_EQ(p.control(3)->getValue(), float((1000.0 - 25) / (18500 - 25)));
    EXPECT_FLOAT_EQ(p.control(4)->getValue(), float(0.9 / 2.9));
    EXPECT_FLOAT_EQ(selector->getValue(), 0.2f);
}

TEST(ParametricEQPanel, TypeSelectorSnapsToSixTypes)
{
    PanelFixture p = ParametricEQ();
    CControl* selector = p.control(5);
    struct Case {
        float value, snapped;
    };
    // The lower third and the first fifteenth above it: "Low Shelf"; then one
    // type per fifteenth; the upper third: "Notch".
    const Case cases[] = {{0.f, 0.f},      {0.30f, 0.f},    {0.39f, 0.f},   {0.40f, 0.2f},
                          {0.46f, 0.2f},   {0.47f, 0.4f},   {0.55f, 0.6f},  {0.60f, 0.8f},
                          {0.66f, 0.8f},   {0.67f, 1.f},    {0.70f, 1.f},   {1.f, 1.f}};
    for (const Case& c : cases) {
        selector->setValue(c.value);
        // Setting the value alone does not snap it. The snapping happens in the panel's change
        // handler, which writes the snapped value back into the control it was given.
        p.panel->onControlChanged(selector);
        EXPECT_FLOAT_EQ(selector->getValue(), c.snapped) << c.value;
        // What the host then gets selects the type the selector shows.
        CParameter* type = p.alg->GetParameter(PanelTag(5));
        type->SetNormalized(selector->getValue());
        // Six types spread over 0 to 1 lie 0.2 apart, so 5 * value gives the index. Rounding
        // removes the float residue of values such as 0.6f, which the exact comparison would
        // otherwise reject.
        EXPECT_DOUBLE_EQ(type->GetValue(), std::round(5 * c.snapped)) << c.value;
    }
    // Other controls keep the user's value.
    for (int32_t t : {2, 3, 4}) {
        // 0.37 is a telling value: the selector's rule would turn it into 0, so snapping applied
        // to the wrong control would show up.
        p.control(t)->setValue(0.37f);
        p.panel->onControlChanged(p.control(t));
        EXPECT_FLOAT_EQ(p.control(t)->getValue(), 0.37f) << t;
    }
}

TEST(ParametricEQPanel, SelectorShowsTheFrameOfItsType)
{
    PanelFixture p = ParametricEQ();
    const CBitmap* strip = p.container.getBitmap(322);
    for (int type = 0; type < 6; ++type) {
        // These values are already snapped positions, so the change handler is not needed. The
        // frames are stacked downwards, 45 rows each; type 3 at 0.6 starts at row 135 of the
        // strip.
        p.control(5)->setValue(0.2f * type);
        const CDrawContext& panel = p.render();
        int compared = 0;
        EXPECT_EQ(Misses(panel, 136, 58, strip, 0, 45 * type, 45, 45, &compared), 0) << type;
        EXPECT_GT(compared, 500);
        // Every other frame differs somewhere from the one shown.
        for (int other = 0; other < 6; ++other) {
            if (other == type)
                continue;
            // The check above would also pass if several frames looked alike. Requiring more than
            // 10 differing pixels against the other five proves that the selected frame can be
            // told from them.
            EXPECT_GT(Misses(panel, 136, 58, strip, 0, 45 * other, 45, 45, &compared), 10)
                << type << " " << other;
        }
    }
}

TEST(ParametricEQPanel, DisplaySaysWhatGainAndQMeanForTheType)
{
    PanelFixture p = ParametricEQ();
    auto* display = static_cast<CTextEdit*>(p.control(21));
    struct Case {
        int type;
        // This is the control reported as changed, and it decides which line is written: 2 gives
        // the gain line, 4 the line for Q, whose label depends on the type.
        int32_t proToolsIndex;
        double gain, q;
        const char* text;
    };
    // Types 0 and 1 call Q a slope, 2 and 5 a bandwidth of twice its value, 3 and 4 plain Q. Gain
    // is halved for types 3 and 4, so 6 reads 3.00 and -7.5 reads -3.75.
    const Case cases[] = {
        {2, 2, 6, 1, "Gain: 6.00 dB"},
        {3, 2, 6, 1, "Gain: 3.00 dB"},             // the pass filters apply half
        {4, 2, -7.5, 1, "Gain: -3.75 dB"},
        {5, 2, -12, 1, "Gain: -12.00 dB"},
        {0, 2, 0.1, 1, "Gain: 0.10 dB"},
        {0, 4, 0, 1, " Slope: 1.00"},
        {1, 4, 0, 0.3, " Slope: 0.30"},
        {2, 4, 0, 1, " Bandwidth: 2.00 octaves"},  // twice the Q
        {5, 4, 0, 0.3, " Bandwidth: 0.60 octaves"},
        {3, 4, 0, 2.5, " Q: 2.50"},
        {4, 4, 0, 1, " Q: 1.00"},
        // Frequency, type and footswitch leave the editor's own text.
        {2, 3, 6, 1, "editor's text"},
        {2, 5, 6, 1, "editor's text"},
        {2, 1, 6, 1, "editor's text"},
    };
    for (const Case& c : cases) {
        p.alg->GetParameter(PanelTag(2))->SetValue(c.gain);
        p.alg->GetParameter(PanelTag(4))->SetValue(c.q);
        p.alg->GetParameter(PanelTag(5))->SetValue(c.type);
        // The marker text is put back before every call. It shows whether the panel wrote a line,
        // and keeps the result of an earlier case from passing for this one.
        display->setText("editor's text");
        // The value passed is 0.5 throughout while the expected texts vary, so the figures must
        // come from the parameters set above and not from this argument.
        p.panel->updateInfoText(PanelTag(c.proToolsIndex), 0.5f);
        EXPECT_STREQ(display->getText(), c.text) << c.type << " " << c.proToolsIndex;
    }
}

// ---- auto tuner --------------------------------------------------------------

constexpr double kTwoPi = 6.283185307179586;

struct TunerFixture : PanelFixture {
    TunerFixture() : PanelFixture(10, std::make_unique<CBRVAutoTunerDSP>(44100, 512)) {}
    // The cast is unchecked. It holds because the constructor above hands the base fixture exactly
    // this algorithm type; a change there must be matched here.
    CBRVAutoTunerDSP& tuner() const { return *static_cast<CBRVAutoTunerDSP*>(alg.get()); }
    CBRVAutoTunerGUI& tunerPanel() const { return *static_cast<CBRVAutoTunerGUI*>(panel.get()); }
    const char* text(int32_t proToolsTag) const
    {
        // Valid for text fields alone: the cast is unchecked, so a meter's or button's number must
        // not be passed.
        return static_cast<CTextEdit*>(control(proToolsTag))->getText();
    }
    float value(int32_t proToolsTag) const { return control(proToolsTag)->getValue(); }

    // A sine of `freq` on both channels, long enough for about 100 analyses.
    void play(double freq)
    {
        const int block = 512;
        std::vector<float> left(block), right(block), outL(block), outR(block);
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outL.data(), outR.data()};
        float inPeaks[2], outPeaks[2];
        // 100 * 4096 samples in blocks of 512 make 800 calls, a little over 9 seconds of sound at
        // 44100 Hz.
        for (long n = 0; n < 100L * 4096; n += block) {
            for (int i = 0; i < block; ++i) {
                // The phase comes from the running sample number n + i, not from the position in
                // the block. Restarting it per block would put a jump into the wave every 512
                // samples and disturb the pitch found.
                const double phase = kTwoPi * freq * double(n + i) / 44100;
                left[size_t(i)] = right[size_t(i)] = float(0.4 * std::sin(phase));
            }
            tuner().Process(in, out, inPeaks, outPeaks, block);
        }
    }
};

TEST(AutoTunerPanel, TuningDisplayReplacesTheKnobs)
{
    TunerFixture p;
    ASSERT_NE(dynamic_cast<CBRVAutoTunerGUI*>(p.panel.get()), nullptr);
    // Numbers 2 to 14 are absent, as this panel has no knobs there, while 23 to 34 are the tuner's
    // own displays and buttons.
    EXPECT_EQ(Tags(p.panel.get()), PanelTags({1, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                            30, 31, 32, 33, 34, 35, 36}));
    struct Case {
        int32_t proToolsTag;
        bool (*is)(const CControl*);
        CRect rect;
        int32_t bitmap;   // the background, 0 for none
    };
    // The lower display is one row of three parts: the flat bar from 17 to 89, the centre LED from
    // 89 to 95 and the sharp bar from 94 to 166. The centre LED and the sharp bar share pixel
    // column 94, which matters when they are drawn.
    const Case cases[] = {
        {34, Is<CKickButton>, CRect(13, 259, 66, 274), 110},
        {33, Is<CKickButton>, CRect(119, 259, 172, 274), 109},
        {27, Is<CVuMeter>, CRect(10, 30, 65, 68), 0},
        {28, Is<CVuMeter>, CRect(124, 30, 179, 68), 0},
        {29, Is<CVuMeter>, CRect(69, 30, 113, 68), 0},
        {23, Is<CTextEdit>, CRect(42, 109, 90, 129), 0},
        {24, Is<CTextEdit>, CRect(90, 112, 150, 126), 0},
        {25, Is<CTextEdit>, CRect(18, 103, 43, 113), 0},
        {26, Is<CTextEdit>, CRect(139, 103, 164, 113), 0},
        {30, Is<CToneMeter>, CRect(17, 77, 89, 103), 0},
        {32, Is<CVuMeter>, CRect(89, 77, 95, 103), 0},
        {31, Is<CVuMeter>, CRect(94, 77, 166, 103), 0},
    };
    for (const Case& c : cases) {
        CControl* control = p.control(c.proToolsTag);
        ASSERT_NE(control, nullptr) << c.proToolsTag;
        EXPECT_TRUE(c.is(control)) << c.proToolsTag;
        EXPECT_EQ(control->getViewSize(), c.rect) << c.proToolsTag;
        EXPECT_EQ(control->getBackground(), c.bitmap ? p.container.getBitmap(c.bitmap) : nullptr);
        // The meters report to no one.
        const bool meter = Is<CVuMeter>(control) || Is<CToneMeter>(control);
        EXPECT_EQ(control->getListener(), meter ? nullptr : &p.listener) << c.proToolsTag;
    }
    for (int32_t t : {27, 28, 29, 32}) {
        auto* lamp = static_cast<CVuMeter*>(p.control(t));
        EXPECT_EQ(lamp->getNbLed(), 1) << t;
        // A VSTGUI meter falls by at most this step per draw. A step of 1 covers the whole range,
        // so a lamp goes dark in a single draw instead of fading.
        EXPECT_FLOAT_EQ(lamp->getDecreaseStepValue(), 1.f) << t;
        EXPECT_EQ(lamp->getTransparency(), t != 32) << t;
    }
    EXPECT_EQ(static_cast<CVuMeter*>(p.control(31))->getNbLed(), 12);
    EXPECT_FLOAT_EQ(static_cast<CVuMeter*>(p.control(31))->getDecreaseStepValue(), 1.f);
    EXPECT_EQ(static_cast<CToneMeter*>(p.control(30))->getNbLed(), 12);
    EXPECT_FLOAT_EQ(static_cast<CToneMeter*>(p.control(30))->getDecreaseStepValue(), 1.f);

    struct Text {
        int32_t proToolsTag;
        CFontRef font;
        CHoriTxtAlign align;
        const char* text;
    };
    const Text texts[] = {{23, kNormalFontVeryBig, kCenterText, ""},
                          {24, kNormalFontSmall, kLeftText, ""},
                          {25, kNormalFontVerySmall, kLeftText, "-50 c"},
                          {26, kNormalFontVerySmall, kLeftText, "+50 c"}};
    for (const Text& t : texts) {
        auto* field = static_cast<CTextEdit*>(p.control(t.proToolsTag));
        EXPECT_EQ(field->getFont(), t.font) << t.proToolsTag;
        EXPECT_EQ(field->getHoriAlign(), t.align) << t.proToolsTag;
        EXPECT_STREQ(field->getText(), t.text);
        EXPECT_EQ(field->getStyle(), k3DIn | kShadowText);
        EXPECT_EQ(field->getFontColor(), kWhiteCColor);
        // Alpha 0 makes background and frame fully transparent, so the panel's picture stays
        // visible behind the text.
        EXPECT_EQ(field->getBackColor(), CColor(49, 49, 49, 0));
        EXPECT_EQ(field->getFrameColor(), CColor(49, 49, 49, 0));
        EXPECT_EQ(field->getShadowColor(), kBlackCColor);
        EXPECT_FALSE(field->getMouseEnabled()) << t.proToolsTag;
    }
}

TEST(AutoTunerPanel, LampsAndBarsFollowTheDeviation)
{
    TunerFixture p;
    struct Case {
        float deviation;
        float flatBar, sharpBar;
        bool flat, sharp, inTune;
        int flatLeds;
    };
    // NaN fails every ordered comparison, so it counts as neither flat nor sharp; the table
    // expects it to read as in tune with both bars empty.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A bar's value is |deviation| / 25, capped at 1: -12.5 gives 0.5 and -30 gives 1. Deviations
    // up to and including 1 either way are in tune and leave the bars at 0. The LED count is 12 *
    // bar, rounded: 0.0404 gives 0.48 and no LED, 0.042 gives 0.504 and one.
    const Case cases[] = {
        {0, 0, 0, false, false, true, 0},          {1, 0, 0, false, false, true, 0},
        {-1, 0, 0, false, false, true, 0},         {nan, 0, 0, false, false, true, 0},
        {-1.01f, 0.0404f, 0, true, false, false, 0}, {-1.05f, 0.042f, 0, true, false, false, 1},
        {-12.5f, 0.5f, 0, true, false, false, 6},  {-30, 1, 0, true, false, false, 12},
        {1.01f, 0, 0.0404f, false, true, false, 0}, {12.5f, 0, 0.5f, false, true, false, 0},
        {49, 0, 1, false, true, false, 0},
    };
    for (const Case& c : cases) {
        p.tunerPanel().showReading(TunerReading{"A 4", 440, c.deviation}, false);
        EXPECT_FLOAT_EQ(p.value(30), c.flatBar) << c.deviation;
        EXPECT_FLOAT_EQ(p.value(31), c.sharpBar) << c.deviation;
        EXPECT_EQ(p.value(27), c.flat ? 1.f : 0.f) << c.deviation;
        EXPECT_EQ(p.value(28), c.sharp ? 1.f : 0.f) << c.deviation;
        EXPECT_EQ(p.value(29), c.inTune ? 1.f : 0.f) << c.deviation;
        EXPECT_EQ(p.value(32), c.inTune ? 1.f : 0.f) << c.deviation;
        // Each LED of the flat bar is 6 pixels, lit from the centre outwards.
        auto* flatBar = static_cast<CToneMeter*>(p.control(30));
        // The meter is drawn into an image of its own, and the lit rectangle is read after that
        // draw. Its right edge stays at 89 while the left one moves: six LEDs reach from 89 back
        // to 53.
        CDrawContext image(185, 320);
        flatBar->draw(&image);
        EXPECT_EQ(flatBar->getOnRect().right, 89);
        EXPECT_EQ(flatBar->getOnRect().getWidth(), 6 * c.flatLeds) << c.deviation;
    }
}

TEST(AutoTunerPanel, TextsShowTheNoteAndFrequencyUnlessBypassed)
{
    TunerFixture p;
    struct Case {
        const char* note;
        float frequency;
        const char* frequencyText;
    };
    // Frequencies are rounded to two decimals after a leading space, so 82.4069 becomes 82.41. A
    // frequency of 0 stands for nothing found and gives an empty text, whereas NaN is printed as
    // it is.
    const Case cases[] = {{"E 2", 82.4069f, " 82.41 Hz"},
                          {"A 4", 440, " 440.00 Hz"},
                          {"C 4#", 277.18f, " 277.18 Hz"},
                          {"B 6", 1975.53f, " 1975.53 Hz"},
                          {"", 0, ""},
                          {"A 4", std::numeric_limits<float>::quiet_NaN(), " nan Hz"}};
    for (const Case& c : cases) {
        TunerReading reading{{}, c.frequency, 0};
        // The note is a fixed array inside the reading, so it is copied in with the array's size
        // as the limit; a longer name would be cut off, not overrun it.
        std::snprintf(reading.note, sizeof reading.note, "%s", c.note);
        p.tunerPanel().showReading(reading, false);
        EXPECT_STREQ(p.text(23), c.note);
        EXPECT_STREQ(p.text(24), c.frequencyText) << c.frequency;
    }
    // Bypassed: empty texts, every meter dark.
    p.tunerPanel().showReading(TunerReading{"A 4", 430, -20}, true);
    EXPECT_STREQ(p.text(23), "");
    EXPECT_STREQ(p.text(24), "");
    for (int32_t t : {27, 28, 29, 30, 31, 32})
        EXPECT_EQ(p.value(t), 0.f) << t;
}

// Deviation of f from the nearest equal-tempered note under A4 = 440 Hz, in
// fiftieths of the step to the neighbouring note on that side.
double Deviation(double f)
{
    // This is the distance from A4 in semitones, with a fraction. Rounding it in the next line
    // picks the nearest note.
    const double steps = 12 * std::log2(f / 440);
    const double note = 440 * std::pow(2.0, std::round(steps) / 12);
    const double up = note * std::pow(2.0, 1.0 / 12), down = note / std::pow(2.0, 1.0 / 12);
    // The scale is linear in Hz, not in cents, and the step up is wider than the step down, so
    // each side has its own divisor. For 30 cents above A4, 447.69 Hz, it is 50 * 7.69 / 26.16 =
    // 14.7; for 30 cents below, 50 * -7.56 / 24.69 = -15.3.
    return f >= note ? 50 * (f - note) / (up - note) : 50 * (f - note) / (note - down);
}

TEST(AutoTunerPanel, IdleShowsWhatTheAlgorithmHearsInATone)
{
    TunerFixture p;
    // Fresh: nothing found yet, which reads as in tune.
    p.panel->idleUpdate();
    EXPECT_STREQ(p.text(23), "");
    EXPECT_STREQ(p.text(24), "");
    EXPECT_EQ(p.value(29), 1.f);
    EXPECT_EQ(p.value(32), 1.f);
    EXPECT_EQ(p.value(30), 0.f);
    EXPECT_EQ(p.value(31), 0.f);

    struct Case {
        double cents;   // from A4
        int32_t lamp;   // the one lit
    };
    for (const Case& c : {Case{0, 29}, Case{30, 28}, Case{-30, 27}}) {
        const double f = 440 * std::pow(2.0, c.cents / 1200);
        // The tone has to be played before the idle call, which carries the algorithm's latest
        // result to the controls. The same fixture is kept for all three tones, so each result
        // must also replace the one before.
        p.play(f);
        p.panel->idleUpdate();
        EXPECT_STREQ(p.text(23), "A 4") << c.cents;
        const std::string text = p.text(24);
        // Stops the test on a short text, since size() - 3 below would wrap round to a huge
        // position and make substr throw.
        ASSERT_GT(text.size(), 4u);
        EXPECT_EQ(text.substr(0, 1), " ");
        EXPECT_EQ(text.substr(text.size() - 3), " Hz");
        // The number starts after the leading space. The tolerance is one cent of f, about 0.25 Hz
        // at 440 Hz.
        EXPECT_NEAR(std::atof(text.c_str() + 1), f, f * (std::pow(2.0, 1.0 / 1200) - 1)) << text;
        for (int32_t lamp : {27, 28, 29})
            EXPECT_EQ(p.value(lamp), lamp == c.lamp ? 1.f : 0.f) << c.cents << " " << lamp;
        // A full bar is half a semitone; the detection holds to one cent.
        const double bar = std::fabs(Deviation(f)) / 25;
        // 100 cents are about 50 units of deviation, so an error of one cent is about half a unit,
        // or 0.5 / 25 = 0.02 of the bar. At +30 cents the sharp bar should stand near 14.7 / 25 =
        // 0.59. For 0 cents the flat bar is checked against 0.
        EXPECT_NEAR(p.value(c.cents > 0 ? 31 : 30), c.cents == 0 ? 0 : bar, 0.5 / 25) << c.cents;
        EXPECT_EQ(p.value(c.cents > 0 ? 30 : 31), 0.f) << c.cents;
    }

    // The last tone was 30 cents flat and its result had been on show, so the empty display below
    // has to come from the bypass.
    p.tuner().SetBypassed(true);
    p.panel->idleUpdate();
    EXPECT_STREQ(p.text(23), "");
    EXPECT_STREQ(p.text(24), "");
    for (int32_t t : {27, 28, 29, 30, 31, 32})
        EXPECT_EQ(p.value(t), 0.f) << t;
}

TEST(AutoTunerPanel, DisplayShowsTheReferencePitchAfterAnyChange)
{
    TunerFixture p;
    auto* display = static_cast<CTextEdit*>(p.control(21));
    // The text must not depend on which control changed: 2 is the reference pitch itself, while 14
    // has no control on this panel.
    for (int32_t proToolsIndex : {1, 2, 3, 14}) {
        display->setText("Effect On");
        p.panel->updateInfoText(PanelTag(proToolsIndex), 1.f);
        EXPECT_STREQ(display->getText(), "A4: 440.0 Hz") << proToolsIndex;
    }
    p.alg->GetParameter(PanelTag(2))->SetValue(441);
    // The change is reported for control 1, yet the new pitch of 441 appears, so the line is built
    // from the parameter at the time of the call.
    p.panel->updateInfoText(PanelTag(1), 0.f);
    EXPECT_STREQ(display->getText(), "A4: 441.0 Hz");
}

TEST(AutoTunerPanel, LampsAndBarsAreDrawnFromTheirBitmaps)
{
    TunerFixture p;
    const CBitmap* barOn = p.container.getBitmap(207);
    const CBitmap* barOff = p.container.getBitmap(206);
    int compared = 0;

    // Half a flat bar: its 36 pixels next to the centre show the lit row's
    // left half; the outer half stays dark.
    p.tunerPanel().showReading(TunerReading{"A 4", 430, -12.5f}, false);
    // A pointer is used because the panel is rendered again for each reading below; it must be set
    // anew after every showReading, or the checks would look at an outdated image.
    const CDrawContext* panel = &p.render();
    // A deviation of -12.5 lights six LEDs of 6 pixels, so the lit part begins at 89 - 36 = 53.
    // The lit picture is compared from its column 0, not from column 36.
    EXPECT_EQ(Misses(*panel, 53, 77, barOn, 0, 0, 36, 26, &compared), 0);
    EXPECT_GT(compared, 200);
    EXPECT_EQ(Misses(*panel, 17, 77, barOff, 0, 0, 36, 26, &compared), 0);
    EXPECT_EQ(Misses(*panel, 89, 77, p.container.getBitmap(204), 0, 0, 6, 26, &compared), 0);
    EXPECT_EQ(Misses(*panel, 10, 30, p.container.getBitmap(211), 0, 0, 55, 38, &compared), 0);
    EXPECT_EQ(Misses(*panel, 69, 30, p.container.getBitmap(208), 0, 0, 44, 38, &compared), 0);
    EXPECT_EQ(Misses(*panel, 124, 30, p.container.getBitmap(212), 0, 0, 55, 38, &compared), 0);
    // The sharp bar begins at 94, but that column is covered by the centre LED. The comparison
    // therefore starts at 95 with bitmap column 1 and spans 71 of the 72 columns.
    EXPECT_EQ(Misses(*panel, 95, 77, barOff, 1, 0, 71, 26, &compared), 0);

    // Half a sharp bar, lit from the centre rightwards; the centre LED,
    // drawn over the bar's first pixel, stays dark.
    p.tunerPanel().showReading(TunerReading{"A 4", 450, 12.5f}, false);
    panel = &p.render();
    // The lit half covers 94 to 130. Without the hidden first column 35 remain, and the dark half
    // follows from 130 with bitmap column 36.
    EXPECT_EQ(Misses(*panel, 95, 77, barOn, 1, 0, 35, 26, &compared), 0);
    EXPECT_GT(compared, 200);
    EXPECT_EQ(Misses(*panel, 130, 77, barOff, 36, 0, 36, 26, &compared), 0);
    EXPECT_EQ(Misses(*panel, 17, 77, barOff, 0, 0, 72, 26, &compared), 0);
    EXPECT_EQ(Misses(*panel, 124, 30, p.container.getBitmap(213), 0, 0, 55, 38, &compared), 0);

    // In tune: the centre LED and the middle lamp lit.
    p.tunerPanel().showReading(TunerReading{"A 4", 440, 0}, false);
    // Rendering after a sharp reading also shows that the lamps and the centre LED change state
    // within a single draw.
    panel = &p.render();
    EXPECT_EQ(Misses(*panel, 89, 77, p.container.getBitmap(205), 0, 0, 6, 26, &compared), 0);
    EXPECT_EQ(Misses(*panel, 69, 30, p.container.getBitmap(209), 0, 0, 44, 38, &compared), 0);
    EXPECT_EQ(Misses(*panel, 10, 30, p.container.getBitmap(210), 0, 0, 55, 38, &compared), 0);
}

} // namespace
