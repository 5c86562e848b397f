// The modulation and delay panels on their real algorithms, in the build's
// tag numbering (built with footswitch 0 and again with footswitch 1).
#include "gui/BitmapIds.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/StompBoxCtrlBaseSet.h"

#include "dsp/modulation_time/AutoPanDSP.h"
#include "dsp/modulation_time/AutoWahDSP.h"
#include "dsp/modulation_time/BPMDelayDSP.h"
#include "dsp/modulation_time/ChorusBassDSP.h"
#include "dsp/modulation_time/ChorusDSP.h"
#include "dsp/modulation_time/FlangerBassDSP.h"
#include "dsp/modulation_time/FlangerDSP.h"
#include "dsp/modulation_time/PhaserBassDSP.h"
#include "dsp/modulation_time/PhaserDSP.h"
#include "dsp/modulation_time/ReverbDSP.h"
#include "dsp/modulation_time/TremoloDSP.h"

#include "tests/gui/panels/panel_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

using brv::PanelTag;
using namespace panel_test;

namespace {

// Builds eleven modulation and delay pedals, each as a real DSP algorithm with the factory's panel
// on top of it, and checks the panels against hand-written tables. Pedal makes the algorithm
// through MakeAlgorithm and hands it to the fixture; controls are then reached by Pro Tools tag
// through PanelTag, so one set of tables serves both numberings. A change goes to the algorithm
// first and to the panel second, because the panel takes its texts and its LED from the
// algorithm's state. The rendering tests compare the drawn pixels with the bitmap strips.
enum { kAutoPan = 5, kAutoWah = 15, kDelay = 20, kFlanger = 65, kFlangerBass = 70, kChorus = 90,
       kChorusBass = 95, kPhaser = 135, kPhaserBass = 140, kReverb = 155, kTremolo = 180 };

std::unique_ptr<CBRVDSPAlgInterface> MakeAlgorithm(int effectId)
{
    const double rate = 44100;
    const int block = 256;
    switch (effectId) {
    case kAutoPan: return std::make_unique<CBRVAutoPanDSP>(rate, block);
    case kAutoWah: return std::make_unique<CBRVAutoWahDSP>(rate, block);
    case kDelay: return std::make_unique<CBRVBPMDelayDSP>(rate, block);
    case kFlanger: return std::make_unique<CBRVFlangerDSP>(rate, block);
    case kFlangerBass: return std::make_unique<CBRVFlangerBassDSP>(rate, block);
    case kChorus: return std::make_unique<CBRVChorusDSP>(rate, block);
    case kChorusBass: return std::make_unique<CBRVChorusBassDSP>(rate, block);
    case kPhaser: return std::make_unique<CBRVPhaserDSP>(rate, block);
    case kPhaserBass: return std::make_unique<CBRVPhaserBassDSP>(rate, block);
    case kReverb: return std::make_unique<CBRVReverbDSP>(rate, block);
    case kTremolo: return std::make_unique<CBRVTremoloDSP>(rate, block);
    default: return nullptr;
    }
}

// The defaults test walks this list while the layout tests walk kLayouts. Both hold the same
// eleven ids and nothing ties them together, so a new effect needs an entry in each and a case in
// MakeAlgorithm.
const int kAllEffects[] = {kAutoPan, kAutoWah, kDelay, kFlanger, kFlangerBass, kChorus,
                           kChorusBass, kPhaser, kPhaserBass, kReverb, kTremolo};

// One pedal's panel from the panel factory, with the bitmaps its VST plug-in
// loads (or those of another pedal's).
struct Pedal : PanelFixture {
    // The base is built before the member effectId, so MakeAlgorithm has to read the argument, and
    // it does, because the parameter hides the member of the same name.
    explicit Pedal(int effectId, int bitmapsOf = 0)
        : PanelFixture(effectId, MakeAlgorithm(effectId), bitmapsOf), effectId(effectId)
    {
    }
    // The cast is unchecked and rests on tag 21 being the text display. The result is a bare
    // pointer, so text() below copies it into a string.
    const char* displayText() const
    {
        return static_cast<CTextEdit*>(control(21))->getText();
    }

    int effectId;
};

enum Kind { kSmallKnob, kLargeKnob, kSelector, kSlide, kNoteMenu, kTap };

struct Placed {
    int32_t proToolsTag;
    Kind kind;
    CRect rect;
    int32_t bitmap;   // body or strip; 0 for the menu and the tap switch
};

struct PanelLayout {
    int effectId;
    std::vector<Placed> controls;   // tags 2 to 13, all of them
};

// The common frame's small knob at common position p (1 to 4).
Placed Common(int32_t proToolsTag, int p)
{
    // Knobs sit 44 pixels apart but are 45 wide, so neighbours share one pixel column: position 2
    // spans 48 to 93 and position 3 starts at 92. Position 4 ends at 136 + 45 = 181.
    const CCoord left = 4 + 44 * (p - 1);
    return {proToolsTag, kSmallKnob, CRect(left, 58, left + 45, 103), 300};
}

// This and kTapRect stand before kLayouts because its rows copy them, and objects of one source
// file are initialised in the order of their definition.
const CRect kMenuRect(119, 259, 172, 274);
const CRect kTapRect(13, 259, 66, 274);

// In each row the tags run upwards from 2 without a gap, and the tap switch directly follows the
// note menu; the reverb has neither. The auto wah and the delay have their two middle knobs 17
// pixels higher, top 41 in place of 58, above the slide at 98, so Common does not serve for those.
const PanelLayout kLayouts[] = {
    {kAutoPan, {{2, kSelector, CRect(4, 58, 49, 103), 320}, Common(3, 2), Common(4, 3), Common(5, 4),
                {6, kNoteMenu, kMenuRect, 0}, {7, kTap, kTapRect, 0}}},
    {kTremolo, {{2, kLargeKnob, CRect(5, 40, 68, 103), 301}, {3, kSelector, CRect(70, 58, 115, 103), 320},
                {4, kLargeKnob, CRect(117, 40, 180, 103), 301}, {5, kNoteMenu, kMenuRect, 0},
                {6, kTap, kTapRect, 0}}},
    {kChorus, {Common(2, 1), Common(3, 2), Common(4, 3), Common(5, 4), {6, kNoteMenu, kMenuRect, 0},
               {7, kTap, kTapRect, 0}}},
    {kFlanger, {Common(2, 1), Common(3, 2), Common(4, 3), Common(5, 4), {6, kNoteMenu, kMenuRect, 0},
                {7, kTap, kTapRect, 0}}},
    {kPhaser, {Common(2, 1), Common(3, 2), Common(4, 3), Common(5, 4), {6, kNoteMenu, kMenuRect, 0},
               {7, kTap, kTapRect, 0}}},
    {kChorusBass, {Common(2, 1), Common(3, 2), Common(4, 3), Common(5, 4),
                   {6, kSlide, CRect(25, 231, 157, 254), 402}, {7, kNoteMenu, kMenuRect, 0},
                   {8, kTap, kTapRect, 0}}},
    {kFlangerBass, {Common(2, 1), Common(3, 2), Common(4, 3), Common(5, 4),
                    {6, kSlide, CRect(25, 231, 157, 254), 402}, {7, kNoteMenu, kMenuRect, 0},
                    {8, kTap, kTapRect, 0}}},
    {kPhaserBass, {Common(2, 1), Common(3, 2), Common(4, 3), Common(5, 4),
                   {6, kSlide, CRect(25, 231, 157, 254), 403}, {7, kNoteMenu, kMenuRect, 0},
                   {8, kTap, kTapRect, 0}}},
    {kAutoWah, {Common(2, 1), {3, kSmallKnob, CRect(48, 41, 93, 86), 300},
                {4, kSmallKnob, CRect(92, 41, 137, 86), 300}, Common(5, 4),
                {6, kSlide, CRect(74, 98, 114, 118), 400}, {7, kNoteMenu, kMenuRect, 0},
                {8, kTap, kTapRect, 0}}},
    {kDelay, {Common(2, 1), {3, kSmallKnob, CRect(48, 41, 93, 86), 300},
              {4, kSmallKnob, CRect(92, 41, 137, 86), 300}, Common(5, 4),
              {6, kSlide, CRect(74, 98, 114, 118), 400}, {7, kNoteMenu, kMenuRect, 0},
              {8, kTap, kTapRect, 0}}},
    {kReverb, {Common(2, 1), Common(3, 2), Common(4, 3), {5, kSelector, CRect(136, 58, 181, 103), 321}}},
};

bool HasKind(CControl* control, Kind kind)
{
    // typeid compares the exact dynamic class, so a control of a derived class does not pass for
    // its base. On a null pointer the dereference would throw, which is why the caller asserts the
    // control first.
    const std::type_info& type = typeid(*control);
    switch (kind) {
    case kSmallKnob:
    case kLargeKnob: return type == typeid(CKnob);
    case kSelector: return type == typeid(CAnimKnob);
    case kSlide: return type == typeid(CHorizontalSwitch);
    case kNoteMenu: return type == typeid(COptionMenu);
    case kTap: return type == typeid(COnOffButton);
    }
    return false;
}

TEST(ModDelayPanels, EachPanelHasItsControlsOfTheirKindAtTheirPlaces)
{
    const std::set<int32_t> frameTags = {1, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36};
    for (const PanelLayout& layout : kLayouts) {
        SCOPED_TRACE(layout.effectId);
        Pedal pedal(layout.effectId);
        ASSERT_NE(pedal.panel, nullptr);
        EXPECT_EQ(pedal.panel->getBackground()->getResourceId(), brv::BackgroundId(layout.effectId));

        std::set<int32_t> expected;
        for (int32_t t : frameTags)
            expected.insert(PanelTag(t));
        for (const Placed& p : layout.controls)
            expected.insert(PanelTag(p.proToolsTag));
        std::set<int32_t> walked;
        // The panel keeps the cursor between calls, so a walk starts with a reset. getNextControl
        // then writes the next tag into its argument and returns null after the last control.
        pedal.panel->resetControlCursor();
        int32_t tag = 0;
        while (CControl* c = pedal.panel->getNextControl(tag)) {
            walked.insert(tag);
            EXPECT_EQ(c->getTag(), tag);
        }
        EXPECT_EQ(walked, expected);

        for (const Placed& p : layout.controls) {
            SCOPED_TRACE(p.proToolsTag);
            CControl* c = pedal.control(p.proToolsTag);
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(HasKind(c, p.kind)) << typeid(*c).name();
            EXPECT_EQ(c->getViewSize(), p.rect);
            EXPECT_EQ(c->getListener(), &pedal.listener);
            if (p.bitmap) {
                EXPECT_EQ(c->getBackground(), pedal.container.getBitmap(p.bitmap));
            }
            if (p.kind == kSmallKnob || p.kind == kLargeKnob) {
                EXPECT_EQ(static_cast<CKnob*>(c)->getHandleBitmap(),
                          pedal.container.getBitmap(p.kind == kLargeKnob ? 303 : 302));
            }
            // A parameter control's value is its normalised value; the menu's
            // is its position.
            if (p.kind != kNoteMenu) {
                EXPECT_EQ(c->getMin(), 0.f);
                EXPECT_EQ(c->getMax(), 1.f);
            }
        }
    }
}

TEST(ModDelayPanels, MissingBitmapsGiveEmptyControlsAtTheirPlaces)
{
    // The expander gate's bitmaps, the common ones alone: no selector
    // strips, slides or large knobs.
    for (const PanelLayout& layout : kLayouts) {
        SCOPED_TRACE(layout.effectId);
        Pedal pedal(layout.effectId, 60);
        for (const Placed& p : layout.controls) {
            if (p.kind != kSelector && p.kind != kSlide && p.kind != kLargeKnob)
                continue;
            const CRect size = pedal.control(p.proToolsTag)->getViewSize();
            // The place comes from the layout and the width from the bitmap, so only the width
            // collapses when the bitmap is absent.
            EXPECT_EQ(size.getTopLeft(), p.rect.getTopLeft()) << p.proToolsTag;
            // The auto pan decodes its strip itself.
            const bool own = layout.effectId == kAutoPan;
            EXPECT_EQ(size.getWidth(), own ? p.rect.getWidth() : 0) << p.proToolsTag;
        }
        pedal.render();
    }
}

TEST(ModDelayPanels, ParameterControlsStartAtTheirParametersDefaults)
{
    for (int effectId : kAllEffects) {
        SCOPED_TRACE(effectId);
        Pedal pedal(effectId);
        // Counts the tags that had both a parameter and a control. Without it a wrong tag mapping
        // could skip every pair, and the loop would pass with nothing compared.
        int checked = 0;
        for (int32_t t = 2; t <= 13; ++t) {
            CParameter* p = pedal.alg->GetParameter(PanelTag(t));
            CControl* c = pedal.control(t);
            if (!p || !c)
                continue;
            EXPECT_FLOAT_EQ(c->getValue(), float(p->GetDefaultNormalized())) << t;
            EXPECT_FLOAT_EQ(c->getDefaultValue(), float(p->GetDefaultNormalized())) << t;
            ++checked;
        }
        // Four is the reverb's count, tags 2 to 5, the smallest of the eleven.
        EXPECT_GE(checked, 4);
    }
    // Spot checks against the parameter tables: the tremolo's 300 BPM of 10
    // to 700, its depth 21 %, the reverb's mix 42 %, the phaser's "Mix" 50 %.
    EXPECT_FLOAT_EQ(Pedal(kTremolo).control(2)->getValue(), 290.f / 690.f);
    // The temporary pedal lives to the end of the full expression, so the control it owns is still
    // there when getValue reads it.
    EXPECT_FLOAT_EQ(Pedal(kTremolo).control(4)->getValue(), 0.21f);
    EXPECT_FLOAT_EQ(Pedal(kReverb).control(2)->getValue(), 0.42f);
    EXPECT_FLOAT_EQ(Pedal(kPhaser).control(2)->getDefaultValue(), 0.5f);
}

struct SnapCase {
    int effectId;
    int32_t proToolsTag;
    float turnedTo;
    float snapped;
    const char* entry;   // the list entry the snapped value selects; null: not a selector
};

TEST(ModDelayPanels, SelectorsSnapToTheirPositionsAndOtherControlsPassUnchanged)
{
    // The figures fit two rules. With five positions x is 12 times the value and y is x - 4; the
    // whole part of y, held to 0 to 4, is the position k, and k / 4 the result: 0.45 gives 5.4,
    // 1.4, 1 and 0.25. With the reverb's seven, x is 18 times the value, y is x - 6, and the
    // result is (k + 0.001) / 6. The outer thirds of the travel thus rest on the end positions.
    const SnapCase cases[] = {
        {kAutoPan, 2, 0.30f, 0.f, "Triangular"},
        {kAutoPan, 2, 0.45f, 0.25f, "Logarithmic"},    // x 5.4, y 1.4
        {kAutoPan, 2, 0.60f, 0.75f, "Exponential"},    // x 7.2, y 3.2
        {kAutoPan, 2, 0.67f, 1.f, "Sinusoidal"},
        {kAutoPan, 2, 1.f, 1.f, "Sinusoidal"},
        {kAutoPan, 2, 0.f, 0.f, "Triangular"},
        {kAutoPan, 2, 0.5f, 0.5f, "Rectangular"},      // x 6, y 2
        {kAutoPan, 3, 0.45f, 0.45f, nullptr},
        {kTremolo, 3, 0.45f, 0.25f, "Logarithmic"},
        {kTremolo, 3, 0.34f, 0.f, "Triangular"},       // x 4.08: the first step above the third
        {kTremolo, 2, 0.45f, 0.45f, nullptr},          // the tempo knob
        {kTremolo, 4, 0.60f, 0.60f, nullptr},
        {kReverb, 5, 0.5f, 3.001f / 6, "Long Hall"},   // x 9, y 3
        {kReverb, 5, 0.95f, 1.f, "Tunnel"},            // k 11 clamped to 6, 6.001 / 6 to the range
        {kReverb, 5, 0.40f, 1.001f / 6, "Big Room"},   // x 7.2, y 1.2
        {kReverb, 5, 0.2f, 0.001f / 6, "Small Room"},
        {kReverb, 2, 0.5f, 0.5f, nullptr},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effectId << " tag " << c.proToolsTag << " at " << c.turnedTo);
        Pedal pedal(c.effectId);
        CControl* control = pedal.control(c.proToolsTag);
        control->setValue(c.turnedTo);
        // setValue leaves the raw turn in the control; the panel reads it from there and
        // overwrites it with the snapped value. In the other order the old value would be snapped.
        pedal.panel->onControlChanged(control);
        EXPECT_FLOAT_EQ(control->getValue(), c.snapped);
        if (!c.entry)
            continue;
        // What the editor then sends: the algorithm lands on the entry.
        pedal.alg->SetParameter(PanelTag(c.proToolsTag), control->getValue());
        // With both flags false the text is the bare entry, without name or unit. The extra
        // thousandth in the reverb's values helps here: 3.001 / 6 times 6 stays just above 3, so a
        // conversion that cuts off the fraction still lands on entry 3.
        EXPECT_EQ(pedal.alg->GetParameter(PanelTag(c.proToolsTag))->GetValueText(false, false),
                  c.entry);
    }
}

// The BPM delay's display and LED.
class ModDelayBPMDelay : public ::testing::Test {
protected:
    // Stands for what the editor wrote before the panel reacts. A test that finds this text again
    // knows that the panel left the display alone.
    ModDelayBPMDelay() : pedal(kDelay) { display()->setText("editor's text"); }

    CTextEdit* display() { return static_cast<CTextEdit*>(pedal.control(21)); }
    std::string text() { return pedal.displayText(); }
    // The LED strip has ten images, so the value times 9 is the image number: 1 / 9 is lit, 4 / 9
    // is tapping.
    float led() { return pedal.control(16)->getValue(); }
    CParameter* parameter(int32_t proToolsTag) { return pedal.alg->GetParameter(PanelTag(proToolsTag)); }
    // A change as it reaches the plug-in, then the panel's reaction.
    void change(int32_t proToolsTag, float normalized)
    {
        // The algorithm must have the change before the panel is told, since the panel reads the
        // loop mode, the bypass flag and the parameter's value from it.
        pedal.alg->SetParameter(PanelTag(proToolsTag), normalized);
        pedal.panel->updateInfoText(PanelTag(proToolsTag), normalized);
    }
    // Each press sends 1 with no 0 between. In hold it is the arrival of the change that steps the
    // looper, not a difference in value.
    void pressFootswitch() { change(1, 1.f); }
    int loopMode() { return static_cast<CBRVBPMDelayDSP*>(pedal.alg.get())->GetLoopMode(); }

    Pedal pedal;
};

TEST_F(ModDelayBPMDelay, StereoShowsTheBalanceInMonoAndTheWidthInStereo)
{
    struct Case {
        float mode;
        double stereo;
        const char* text;
    };
    // In mono 47 to 53 counts as the centre, both ends included. Beyond it the text gives the
    // share of the nearer side: 46.5 lies left and reads 100 - 46.5 = 53.5, while 54 lies right
    // and is printed as it is. In stereo 0 has a text of its own, and the other values are shown
    // as a width.
    const Case cases[] = {
        {0, 50, "Balance: Center"},          {0, 47, "Balance: Center"},
        {0, 53, "Balance: Center"},          {0, 46, "Balance: 54.0 % Left"},
        {0, 54, "Balance: 54.0 % Right"},    {0, 46.5, "Balance: 53.5 % Left"},
        {0, 0, "Balance: 100.0 % Left"},     {0, 100, "Balance: 100.0 % Right"},
        {1, 0, "Single Delay"},              {1, 30, "Stereo: 30 %"},
        {1, 100, "Stereo: 100 %"},           {1, 1, "Stereo: 1 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.stereo);
        pedal.alg->SetParameter(PanelTag(6), c.mode);
        parameter(5)->SetValue(c.stereo);
        // Put back for each case, or a text left by the case before could pass for this one.
        display()->setText("editor's text");
        pedal.panel->updateInfoText(PanelTag(5), float(parameter(5)->GetNormalized()));
        EXPECT_EQ(text(), c.text);
    }
}

TEST_F(ModDelayBPMDelay, AStoredStereoOutsideItsRangeIsShownAsItIs)
{
    // The factory preset keeps a stereo of -18 in mono.
    pedal.alg->LoadPresetByName("Slow solo");
    ASSERT_EQ(parameter(5)->GetValue(), -18.0);
    // An argument of 0 would read as 100.0 % left. The expected 118.0, which is 100 - (-18), shows
    // that the text comes from the stored value and not from the argument.
    pedal.panel->updateInfoText(PanelTag(5), 0.f);
    EXPECT_EQ(text(), "Balance: 118.0 % Left");
    pedal.alg->SetParameter(PanelTag(6), 1.f);
    parameter(5)->SetValue(-18);
    pedal.panel->updateInfoText(PanelTag(5), 0.f);
    EXPECT_EQ(text(), "Single Delay");
}

TEST_F(ModDelayBPMDelay, OnlyTheFastestTempoAndTheHandledParametersReplaceTheEditorsText)
{
    change(3, 0.99f);
    EXPECT_EQ(text(), "editor's text");
    change(3, 1.f);
    EXPECT_EQ(text(), "Room Effect Mode");
    // Tags 1, 3, 4 and 5 are left out because they can write a text. The value passed is 1, the
    // one that makes tags 3 and 4 write.
    for (int32_t t : {2, 6, 7, 8, 13, 14, 0}) {
        display()->setText("editor's text");
        pedal.panel->updateInfoText(PanelTag(t), 1.f);
        EXPECT_EQ(text(), "editor's text") << t;
    }
}

TEST_F(ModDelayBPMDelay, HoldDarkensTheLedStopsTappingAndTheFootswitchStepsTheLooper)
{
    pedal.alg->SetParameter(PanelTag(8), 1.f);   // tap armed
    pedal.control(8)->setValue(1.f);
    pedal.control(16)->setValue(4.f / 9);
    change(4, 1.f);
    EXPECT_EQ(text(), "Decay: Hold (Bypassing)");
    EXPECT_EQ(led(), 0.f);
    EXPECT_EQ(pedal.control(8)->getValue(), 0.f);
    ASSERT_EQ(loopMode(), 1);

    struct Step {
        int mode;
        const char* text;
        int image;   // of the LED strip
        bool bypassed;
    };
    // One full round of the looper, from mode 1 to 2 to 3 and back to 1. The algorithm is bypassed
    // in mode 1 alone.
    const Step steps[] = {{2, "Hold Mode: Sampling", 3, false},
                          {3, "Hold Mode: Playing", 5, false},
                          {1, "Decay: Hold (Bypassing)", 0, true}};
    for (const Step& s : steps) {
        pressFootswitch();
        EXPECT_EQ(loopMode(), s.mode);
        EXPECT_EQ(text(), s.text);
        EXPECT_EQ(std::lround(led() * 9), s.image) << s.text;
        EXPECT_EQ(pedal.alg->IsBypassed(), s.bypassed) << s.text;
    }
}

TEST_F(ModDelayBPMDelay, TheFootswitchCaseLeavesTheBypassFlagToTheAlgorithm)
{
    change(4, 1.f);
    pressFootswitch();   // sampling, not bypassed
    ASSERT_EQ(loopMode(), 2);
    // The panel runs on the user-interface thread: it only reads the flag.
    pedal.alg->SetBypassed(true);
    // If the panel derived the flag from the loop mode, sampling would clear it here. The true set
    // just before must survive the call.
    pedal.panel->updateInfoText(PanelTag(1), 1.f);
    EXPECT_TRUE(pedal.alg->IsBypassed());
    EXPECT_EQ(text(), "Hold Mode: Sampling");
}

TEST_F(ModDelayBPMDelay, DecayBelowHoldLightsTheLedFromTheBypassFlagUnlessTapping)
{
    change(4, 0.5f);   // which also clears the bypass flag
    EXPECT_FLOAT_EQ(led(), 1.f / 9);
    EXPECT_EQ(text(), "editor's text");
    // The parameter goes first: setting it clears the bypass flag, so in the other order the flag
    // would be lost again.
    pedal.alg->SetParameter(PanelTag(4), 0.4f);
    pedal.alg->SetBypassed(true);
    pedal.panel->updateInfoText(PanelTag(4), 0.4f);
    EXPECT_EQ(led(), 0.f);

    // While tapping the LED tells the tap, not the footswitch.
    pedal.alg->SetParameter(PanelTag(8), 1.f);
    pedal.control(16)->setValue(4.f / 9);
    change(4, 0.3f);
    EXPECT_FLOAT_EQ(led(), 4.f / 9);

    // Out of hold the footswitch is the footswitch again: no looper text.
    pedal.alg->SetParameter(PanelTag(8), 0.f);
    pedal.panel->updateInfoText(PanelTag(1), 0.f);
    EXPECT_EQ(text(), "editor's text");
    EXPECT_EQ(loopMode(), 0);
}

// Rendered panels, probed against the bitmaps they show.
class ModDelayRender : public ::testing::Test {
protected:
    // The image of a strip that the rendered control matches best, over the
    // strip's opaque pixels.
    static int ShownImage(const CDrawContext& shown, const CRect& where, const CBitmap* strip, int images)
    {
        const int w = int(strip->getWidth()), h = int(strip->getHeight()) / images;
        int best = -1;
        long bestDistance = 0;
        for (int image = 0; image < images; ++image) {
            long distance = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Four bytes a pixel, with the images stacked downwards. For images 45 high,
                    // row 2 of image 3 is strip row 3 * 45 + 2 = 137.
                    const uint8_t* p = strip->getPixels() + (size_t(image * h + y) * size_t(w) + size_t(x)) * 4;
                    // A pixel that is not fully opaque is mixed with the background when drawn, so
                    // it cannot be compared with the strip directly.
                    if (p[3] != 255)
                        continue;
                    CColor c = shown.getPixel(int(where.left) + x, int(where.top) + y);
                    distance += std::abs(c.red - p[0]) + std::abs(c.green - p[1]) + std::abs(c.blue - p[2]);
                }
            // A negative best takes the first image whatever its distance. Later ones must be
            // strictly nearer, so a tie stays with the lower image number.
            if (best < 0 || distance < bestDistance) {
                best = image;
                bestDistance = distance;
            }
        }
        return best;
    }
};

TEST_F(ModDelayRender, SnappedSelectorsShowTheirPositionsImage)
{
    struct Case {
        int effectId;
        int32_t tag;
        float turnedTo;
        int32_t strip;
        int images;
        int shown;
    };
    const Case cases[] = {{kTremolo, 3, 0.60f, 320, 5, 3}, {kAutoPan, 2, 0.45f, 320, 5, 1},
                          {kReverb, 5, 0.5f, 321, 7, 3},   {kReverb, 5, 0.95f, 321, 7, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effectId);
        Pedal pedal(c.effectId);
        CControl* selector = pedal.control(c.tag);
        // Before the turn each of these selectors shows image 0. This call also makes the frame,
        // so the second rendering proves that a changed control is drawn again.
        EXPECT_EQ(ShownImage(pedal.render(), selector->getViewSize(), pedal.container.getBitmap(c.strip),
                             c.images), 0);
        selector->setValue(c.turnedTo);
        pedal.panel->onControlChanged(selector);
        EXPECT_EQ(ShownImage(pedal.render(), selector->getViewSize(), pedal.container.getBitmap(c.strip), c.images),
                  c.shown);
    }
}

TEST_F(ModDelayRender, SlidesShowTheirPositionAndTheDelayLedItsLooperColour)
{
    Pedal bass(kPhaserBass);
    CControl* slide = bass.control(6);
    bass.render();
    slide->setValue(2.f / 3);   // third of four positions
    EXPECT_EQ(ShownImage(bass.render(), slide->getViewSize(), bass.container.getBitmap(403), 4), 2);

    Pedal delay(kDelay);
    delay.render();
    // Decay at 1 enters hold in loop mode 1, and the footswitch then steps to mode 2, sampling,
    // whose LED image is 3. The panel is told once, after both changes.
    delay.alg->SetParameter(PanelTag(4), 1.f);
    delay.alg->SetParameter(PanelTag(1), 1.f);
    delay.panel->updateInfoText(PanelTag(1), 1.f);
    const CDrawContext& shown = delay.render();
    EXPECT_EQ(ShownImage(shown, delay.control(16)->getViewSize(), delay.container.getBitmap(200), 10), 3);
    // The mode slide at "Mono".
    EXPECT_EQ(ShownImage(shown, delay.control(6)->getViewSize(), delay.container.getBitmap(400), 2), 0);
}

} // namespace
