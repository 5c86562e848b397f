// The cabinet, amp and tone panels on their real algorithms, in the build's
// tag numbering (built with footswitch 0 and again with footswitch 1).
#include "dsp/amp/BassPreampDSP.h"
#include "dsp/amp/PowerAmpGuitarDSP.h"
#include "dsp/amp/SpeakerSimulatorBassDSP.h"
#include "dsp/amp/SpeakerSimulatorGuitarDSP.h"
#include "dsp/amp/ToneControlBassDSP.h"
#include "dsp/amp/ToneControlGuitarDSP.h"
#include "gui/BitmapIds.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/BassPreampGUI.h"
#include "gui/panels/PowerAmpGuitarGUI.h"
#include "gui/panels/SpeakerSimulatorBassGUI.h"
#include "gui/panels/SpeakerSimulatorGuitarGUI.h"
#include "gui/panels/ToneControlBassGUI.h"
#include "gui/panels/ToneControlGuitarGUI.h"

#include "tests/gui/panels/panel_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using brv::PanelTag;
using namespace panel_test;

namespace {

// Effect ids of the six pedals under test. They are multiples of 5, which the background check
// below needs when it divides by 5.
enum : int {
    kPowerAmp = 125,
    kBassPreamp = 145,
    kSpeakerBass = 160,
    kSpeakerGuitar = 165,
    kToneBass = 170,
    kToneGuitar = 175,
};

// Makes a fresh algorithm, owned by the caller. An id outside the six gives null, which Bypassed
// would dereference, so a Pedal may only be made for one of them.
std::unique_ptr<CBRVDSPAlgInterface> MakeAlgorithm(int effectId, double sampleRate = 44100)
{
    switch (effectId) {
    case kPowerAmp: return std::make_unique<CBRVPowerAmpGuitarDSP>(sampleRate, 256);
    case kBassPreamp: return std::make_unique<CBRVBassPreampDSP>(sampleRate, 256);
    case kSpeakerBass: return std::make_unique<CBRVSpeakerSimulatorBassDSP>(sampleRate, 256);
    case kSpeakerGuitar: return std::make_unique<CBRVSpeakerSimulatorGuitarDSP>(sampleRate, 256);
    case kToneBass: return std::make_unique<CBRVToneControlBassDSP>(sampleRate, 256);
    case kToneGuitar: return std::make_unique<CBRVToneControlGuitarDSP>(sampleRate, 256);
    }
    return nullptr;
}

// The algorithm, bypassed or not before its panel is made.
std::unique_ptr<CBRVDSPAlgInterface> Bypassed(std::unique_ptr<CBRVDSPAlgInterface> alg, bool bypassed)
{
    alg->SetBypassed(bypassed);
    return alg;
}

// A pedal as its VST plug-in shows it: its algorithm, its own bitmaps and
// the panel the factory makes for its effect id.
struct Pedal : PanelFixture {
    // The bypass state is set inside the argument of the base class, since the body of this
    // constructor runs only after the base, and with it the panel, has been built.
    explicit Pedal(int effectId, double sampleRate = 44100, bool bypassed = false)
        : PanelFixture(effectId, Bypassed(MakeAlgorithm(effectId, sampleRate), bypassed))
    {
    }
    // This cast and the next give null both for a missing control and for one of another class.
    CTextLabel* display() const { return dynamic_cast<CTextLabel*>(panel->getControl(brv::kDisplayTag)); }
    COptionMenu* speakerMenu() const { return dynamic_cast<COptionMenu*>(control(3)); }
    // One block of a ramp through the algorithm, as the host's audio thread
    // runs it; returns whether the output is the input unchanged.
    bool processPassesThrough()
    {
        std::vector<float> left(64), right(64), outLeft(64), outRight(64);
        for (size_t i = 0; i < left.size(); ++i) {
            // The ramp runs from 0 to 0.63 and the right channel is its negative, so swapped
            // channels would not pass for unchanged ones.
            left[i] = 0.01f * float(i);
            right[i] = -left[i];
        }
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        float inPeaks[2], outPeaks[2];
        // More than a probe: the sample rate test also needs this call to make the algorithm take
        // in a rate set before it.
        alg->Process(in, out, inPeaks, outPeaks, 64);
        // Exact comparison of the samples, so even a slight change of gain counts as processing.
        return outLeft == left && outRight == right;
    }
};

// A null panel fails the cast and gives false, as does an id outside the six, so callers need no
// null check of their own first.
bool IsPanelOf(int effectId, const CBRVStompBoxCtrlBaseSet* panel)
{
    switch (effectId) {
    case kPowerAmp: return dynamic_cast<const CBRVPowerAmpGuitarGUI*>(panel) != nullptr;
    case kBassPreamp: return dynamic_cast<const CBRVBassPreampGUI*>(panel) != nullptr;
    case kSpeakerBass: return dynamic_cast<const CBRVSpeakerSimulatorBassGUI*>(panel) != nullptr;
    case kSpeakerGuitar: return dynamic_cast<const CBRVSpeakerSimulatorGuitarGUI*>(panel) != nullptr;
    case kToneBass: return dynamic_cast<const CBRVToneControlBassGUI*>(panel) != nullptr;
    case kToneGuitar: return dynamic_cast<const CBRVToneControlGuitarGUI*>(panel) != nullptr;
    }
    return false;
}

const int kAllSix[] = {kPowerAmp, kBassPreamp, kSpeakerBass, kSpeakerGuitar, kToneBass, kToneGuitar};

// Pixel probes on the rendered panel.

struct Rendered : PanelFrame {
    // Borrows the panel, which the pedal goes on owning, so the pedal has to be declared first and
    // outlive this object.
    explicit Rendered(Pedal& pedal) : PanelFrame(pedal.panel.get()) {}

    // Of the opaque pixels of image `image` of a strip of `frames`, on a grid,
    // the share that the panel shows at `origin`.
    double shareShown(const CBitmap* strip, int frames, int image, CPoint origin)
    {
        // Rendered at each call, so a control value set after this object was made still counts.
        const CDrawContext& shown = frame.render();
        // The images of a strip are stacked from top to bottom. Bitmap 405, 280 high in 4 frames,
        // has images 70 high, and its image 1 starts at row 70.
        const int height = strip->getHeight() / frames;
        int opaque = 0, same = 0;
        for (int y = 1; y < height; y += 3)
            for (int x = 1; x < strip->getWidth(); x += 3) {
                CColor want = BitmapPixel(strip, x, image * height + y);
                // A pixel that is not fully opaque mixes with whatever lies under it, so the strip
                // alone does not tell what colour to expect.
                if (want.alpha != 255)
                    continue;
                ++opaque;
                if (Near(shown.getPixel(int(origin.x) + x, int(origin.y) + y), want))
                    ++same;
            }
        // An image without one opaque sample gives 0 instead of dividing by zero, and so fails a
        // check that it is shown.
        return opaque ? double(same) / opaque : 0;
    }
};

TEST(CabAmpPanels, EachEffectIdGetsItsPanelWithItsOwnSetOfTags)
{
    struct Case {
        int effectId;
        std::set<int32_t> tags;
    };
    // The common frame's own controls, 15 to 22, 35 and 36, stay on every panel.
    const Case cases[] = {
        {kSpeakerGuitar, PanelTags({1, 2, 3, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36})},
        {kSpeakerBass, PanelTags({1, 2, 3, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36})},
        {kToneGuitar, PanelTags({1, 2, 3, 4, 5, 6, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36})},
        {kToneBass, PanelTags({1, 2, 3, 4, 5, 6, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36})},
        {kBassPreamp, PanelTags({1, 2, 3, 4, 5, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36})},
        {kPowerAmp, PanelTags({1, 2, 3, 4, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36, 37})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effectId);
        Pedal pedal(c.effectId);
        ASSERT_NE(pedal.panel, nullptr);
        EXPECT_TRUE(IsPanelOf(c.effectId, pedal.panel.get()));
        // For example, pedal 165 has background 500 + 33 = 533.
        EXPECT_EQ(pedal.panel->getBackground()->getResourceId(), 500 + c.effectId / 5);
        std::set<int32_t> walked;
        // The walk position is kept in the panel, so it is rewound first. Each step then writes
        // the tag of the control it returns into `tag`, and null ends the walk.
        pedal.panel->resetControlCursor();
        int32_t tag = 0;
        while (CControl* control = pedal.panel->getNextControl(tag)) {
            walked.insert(tag);
            EXPECT_EQ(control->getTag(), tag);
            EXPECT_EQ(control->getListener(), &pedal.listener) << tag;
        }
        // Comparing whole sets catches an extra control as well as a missing one. Only the power
        // amplifier has 37, its picture.
        EXPECT_EQ(walked, c.tags);
    }
}

TEST(CabAmpPanels, WithoutAnAlgorithmThePanelsStillBuildAndItsOperationsDoNothing)
{
    for (int effectId : kAllSix) {
        SCOPED_TRACE(effectId);
        CBRVStompBoxGUIContainer container(effectId);
        container.loadBitmaps();
        // Both the algorithm and the listener are null here; only the container is real.
        std::unique_ptr<CBRVStompBoxCtrlBaseSet> panel(
            CreatePedalPanel(effectId, nullptr, nullptr, &container));
        ASSERT_TRUE(IsPanelOf(effectId, panel.get()));
        auto* display = static_cast<CTextLabel*>(panel->getControl(brv::kDisplayTag));
        // A known text makes any write to the display visible at the end.
        display->setText("Effect On");
        // Six is the highest parameter tag on these panels, reached by the tone controls. Panels
        // with fewer return null for the rest, hence the check before onControlChanged, while
        // updateInfoText is called even for tags without a control.
        for (int32_t t = 1; t <= 6; ++t) {
            panel->updateInfoText(PanelTag(t), 0.5f);
            if (CControl* control = panel->getControl(PanelTag(t)))
                panel->onControlChanged(control);
        }
        panel->idleUpdate();
        EXPECT_STREQ(display->getText(), "Effect On");
    }
}

TEST(CabAmpPanels, ControlsHaveTheirKindRectangleAndBitmaps)
{
    struct Case {
        int effectId;
        int32_t proToolsTag;
        // A pointer to one instance of the Is template, so that one table can check controls of
        // different classes.
        bool (*is)(const CControl*);
        CRect rect;
        int32_t background;
        int32_t handle;   // knobs only
    };
    const Case cases[] = {
        {kSpeakerGuitar, 2, Is<CKnob>, CRect(31, 40, 94, 103), 301, 303},
        {kSpeakerGuitar, 3, Is<COptionMenu>, CRect(119, 52, 172, 90), 117, 0},
        {kSpeakerBass, 2, Is<CKnob>, CRect(31, 40, 94, 103), 301, 303},
        {kSpeakerBass, 3, Is<COptionMenu>, CRect(119, 52, 172, 90), 117, 0},
        {kToneGuitar, 2, Is<CKnob>, CRect(4, 40, 49, 85), 300, 302},
        {kToneGuitar, 3, Is<CKnob>, CRect(48, 40, 93, 85), 300, 302},
        {kToneGuitar, 4, Is<CKnob>, CRect(92, 40, 137, 85), 300, 302},
        {kToneGuitar, 5, Is<CKnob>, CRect(136, 40, 181, 85), 300, 302},
        {kToneGuitar, 6, Is<CHorizontalSwitch>, CRect(48, 95, 180, 118), 404, 0},
        {kToneBass, 2, Is<CKnob>, CRect(4, 40, 49, 85), 300, 302},
        {kToneBass, 5, Is<CKnob>, CRect(136, 40, 181, 85), 300, 302},
        {kToneBass, 6, Is<CHorizontalSwitch>, CRect(48, 95, 180, 118), 403, 0},
        {kBassPreamp, 2, Is<CKnob>, CRect(5, 40, 68, 103), 301, 303},
        {kBassPreamp, 3, Is<CVerticalSwitch>, CRect(71, 62, 89, 102), 401, 0},
        {kBassPreamp, 4, Is<CVerticalSwitch>, CRect(100, 62, 118, 102), 401, 0},
        {kBassPreamp, 5, Is<CKnob>, CRect(117, 40, 180, 103), 301, 303},
        {kPowerAmp, 2, Is<CKnob>, CRect(5, 40, 68, 103), 301, 303},
        {kPowerAmp, 3, Is<CKnob>, CRect(66, 40, 129, 103), 301, 303},
        {kPowerAmp, 4, Is<CVerticalSwitch>, CRect(131, 42, 149, 112), 405, 0},
        {kPowerAmp, 37, Is<CMovieBitmap>, CRect(6, 176, 179, 224), 201, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effectId << " tag " << c.proToolsTag);
        Pedal pedal(c.effectId);
        CControl* control = pedal.control(c.proToolsTag);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(c.is(control));
        // The rectangle has the size of one image of the control's bitmap. Bitmap 404 is 132 by
        // 115 in 5 frames, so the switch at (48, 95) is 132 by 23 and ends at (180, 118).
        EXPECT_EQ(control->getViewSize(), c.rect);
        // Compared by pointer: the control has to use the very bitmap the container holds, not
        // another with the same picture.
        EXPECT_EQ(control->getBackground(), pedal.container.getBitmap(c.background));
        // Only knob rows have a handle id other than 0, which is what makes the unchecked cast
        // below valid.
        if (c.handle) {
            EXPECT_EQ(static_cast<CKnob*>(control)->getHandleBitmap(), pedal.container.getBitmap(c.handle));
        }
    }
}

TEST(CabAmpPanels, ControlsStartAtTheirParametersDefaults)
{
    struct Case {
        int effectId;
        int32_t proToolsTag;
        float value;
    };
    // Values are normalised, for the menus too: a menu starts at 0.5 and not at entry number 7. A
    // switch of n positions counts position k as k / (n - 1), so 2/3 is the third of four.
    const Case cases[] = {
        {kSpeakerGuitar, 2, 40.f / 60},   // 0 dB of -40 to 20
        {kSpeakerGuitar, 3, 0.5f},        // cabinet 7 of 0 to 14
        {kSpeakerBass, 3, 0.4f},          // cabinet 2 of 0 to 5
        {kToneGuitar, 2, 40.f / 60},  {kToneGuitar, 3, 0.5f}, {kToneGuitar, 5, 0.5f},
        {kToneGuitar, 6, 1.f},            // "American Higain", the last circuit
        {kToneBass, 6, 1.f},
        {kBassPreamp, 2, 0.5f},       {kBassPreamp, 3, 0.f},  {kBassPreamp, 4, 0.f},
        {kBassPreamp, 5, 0.5f},
        {kPowerAmp, 2, 0.5f},         {kPowerAmp, 3, 0.5f},
        {kPowerAmp, 4, 2.f / 3},          // "6L6 Amp 50 W"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effectId << " tag " << c.proToolsTag);
        Pedal pedal(c.effectId);
        CControl* control = pedal.control(c.proToolsTag);
        ASSERT_NE(control, nullptr);
        EXPECT_FLOAT_EQ(control->getValue(), c.value);
        // The default is a separate property of the control, so a right starting value does not
        // prove it.
        EXPECT_FLOAT_EQ(control->getDefaultValue(), c.value);
    }
}

// Titles in menu order, so a comparison also checks the positions. Those matter because an entry's
// position is the cabinet number the parameter holds.
std::vector<std::string> Titles(const COptionMenu* menu)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        out.push_back(menu->getEntry(i)->getTitle());
    return out;
}

TEST(CabAmpPanels, SpeakerMenusListTheCabinetsEachAfterABlank)
{
    const std::vector<std::string> guitar = {
        " Combo 8 Near", " Combo 8 Far", " Combo 10 Near", " Combo 10 Far", " Combo 12V Near",
        " Combo 12V Far", " Cabinet 112V On Axis", " Cabinet 112V Off Axis", " Cabinet 112V Far",
        " Cabinet 412 On Axis", " Cabinet 412 Off Axis", " Cabinet 412 Far", " Cabinet 412V On Axis",
        " Cabinet 412V Off Axis", " Cabinet 412V Far"};
    const std::vector<std::string> bass = {" 210 On Axis", " 210 On Axis + Horn", " 210 Off Axis",
                                           " 210 Off Axis + Horn", " 210 Far", " 210 Far + Horn"};
    const std::pair<int, std::vector<std::string>> menus[] = {{kSpeakerGuitar, guitar}, {kSpeakerBass, bass}};
    for (const auto& c : menus) {
        SCOPED_TRACE(c.first);
        Pedal pedal(c.first);
        COptionMenu* menu = pedal.speakerMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Titles(menu), c.second);
        EXPECT_EQ(menu->getStyle(), kCheckStyle | kNoTextStyle);
        // Opened, the menu shows its second picture.
        Rendered rendered(pedal);
        // A point inside the menu, which spans (119, 52) to (172, 90).
        CPoint where(140, 70);
        menu->onMouseDown(where, kLButton);
        EXPECT_TRUE(menu->isPopupOpen());
        // The limits 0.97 and 0.9 leave room for a few differing samples but none for both
        // pictures to pass as shown.
        EXPECT_GT(rendered.shareShown(pedal.container.getBitmap(118), 1, 0, CPoint(119, 52)), 0.97);
        EXPECT_LT(rendered.shareShown(pedal.container.getBitmap(117), 1, 0, CPoint(119, 52)), 0.9);
    }
}

TEST(CabAmpPanels, ChosenSpeakerGoesToTheHostAsTheListsNormalisedValue)
{
    struct Case {
        int effectId;
        int32_t entry;
        float sent;
    };
    // The value sent is the entry divided by the last entry number: 7 / 14 = 0.5 for the guitar
    // list and 1 / 5 = 0.2 for the bass list.
    const Case cases[] = {
        {kSpeakerGuitar, 7, 0.5f}, {kSpeakerGuitar, 0, 0.f}, {kSpeakerGuitar, 14, 1.f},
        {kSpeakerBass, 5, 1.f},    {kSpeakerBass, 1, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effectId << " entry " << c.entry);
        Pedal pedal(c.effectId);
        COptionMenu* menu = pedal.speakerMenu();
        menu->choose(c.entry);
        ASSERT_EQ(pedal.listener.changes.size(), 1u);
        // Right after a choice the menu holds the plain entry number, which is out of the
        // normalised range for entries above 1.
        EXPECT_EQ(menu->getValue(), float(c.entry));
        // Converts the menu's value in place from entry number to normalised value. It has to run
        // after the choice and before anything reads the value for the host.
        pedal.panel->onControlChanged(menu);
        EXPECT_EQ(menu->getValue(), c.sent);
        // The sent value names the same cabinet.
        CParameter* speaker = pedal.alg->GetParameter(PanelTag(3));
        speaker->SetNormalized(menu->getValue());
        // The round trip has to end on the exact cabinet: bass entry 1 goes out as 0.2 and comes
        // back as 1.
        EXPECT_EQ(speaker->GetValue(), c.entry);
    }
    // Other controls go to the host as they are.
    Pedal pedal(kSpeakerGuitar);
    CControl* volume = pedal.control(2);
    volume->setValue(0.3f);
    pedal.panel->onControlChanged(volume);
    EXPECT_EQ(volume->getValue(), 0.3f);
}

TEST(CabAmpPanels, SpeakerTypeFromTheHostSelectsAndNamesTheCabinet)
{
    struct Case {
        int effectId;
        float normalized;
        int32_t entry;
        const char* text;
    };
    // The entry is the normalised value times the last entry number: 0.5 * 14 = 7 and 0.6 * 5 = 3.
    const Case cases[] = {
        {kSpeakerGuitar, 0.5f, 7, "Type:  Cabinet 112V Off Axis"},
        {kSpeakerGuitar, 0.f, 0, "Type:  Combo 8 Near"},
        {kSpeakerGuitar, 1.f, 14, "Type:  Cabinet 412V Far"},
        {kSpeakerBass, 0.6f, 3, "Type:  210 Off Axis + Horn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Pedal pedal(c.effectId);
        pedal.display()->setText("Effect On");
        // The parameter is set first because the panel reads the cabinet from it during
        // updateInfoText.
        pedal.alg->SetParameter(PanelTag(3), c.normalized);
        // The value passed along is not what counts: the parameter's is.
        pedal.panel->updateInfoText(PanelTag(3), 0.f);
        EXPECT_EQ(pedal.speakerMenu()->getCurrentIndex(true), c.entry);
        // The two blanks after the colon in the expected texts come from "Type: " and from the
        // blank that starts the menu title.
        EXPECT_EQ("Type: " + std::string(pedal.speakerMenu()->getCurrent()->getTitle()), c.text);
        EXPECT_STREQ(pedal.display()->getText(), c.text);
    }
    // Halfway between two cabinets counts as the upper one.
    Pedal pedal(kSpeakerGuitar);
    // SetValue takes the plain cabinet number, so this reaches a position between entries that no
    // choice in the menu gives.
    pedal.alg->GetParameter(PanelTag(3))->SetValue(8.5);
    pedal.panel->updateInfoText(PanelTag(3), 0.f);
    EXPECT_EQ(pedal.speakerMenu()->getCurrentIndex(true), 9);
    EXPECT_STREQ(pedal.display()->getText(), "Type:  Cabinet 412 On Axis");

    // Any other parameter leaves menu and display alone.
    pedal.display()->setText("Volume 3.0 dB");
    // The parameter moves to 2 without the panel being told. If an update for another tag
    // refreshed the menu, the menu would leave 9 and show it.
    pedal.alg->GetParameter(PanelTag(3))->SetValue(2);
    for (int32_t other : {1, 2, 4})
        pedal.panel->updateInfoText(PanelTag(other), 1.f);
    EXPECT_EQ(pedal.speakerMenu()->getCurrentIndex(true), 9);
    EXPECT_STREQ(pedal.display()->getText(), "Volume 3.0 dB");
}

TEST(CabAmpPanels, TooLowASampleRateIsReportedAtEveryIdleUntilTheRateIsGood)
{
    const char* notice = "Bypassed: wrong sample rate";
    for (int effectId : {kSpeakerGuitar, kSpeakerBass}) {
        SCOPED_TRACE(effectId);
        // Starts at a good rate, so the first idle shows that the notice does not appear without
        // cause.
        Pedal pedal(effectId, 48000);
        pedal.display()->setText("Effect On");
        pedal.panel->idleUpdate();
        EXPECT_STREQ(pedal.display()->getText(), "Effect On");

        // The host moves to 32000 Hz: nothing shows before the audio thread's
        // full recomputation has seen it.
        pedal.alg->SetSampleRate(32000);
        pedal.panel->idleUpdate();
        EXPECT_STREQ(pedal.display()->getText(), "Effect On");
        // This is a step as well as a check: the block makes the algorithm see 32000 Hz, and with
        // too low a rate the input comes out unchanged. Without it the next idle would still find
        // nothing to report.
        EXPECT_TRUE(pedal.processPassesThrough());
        pedal.panel->idleUpdate();
        EXPECT_STREQ(pedal.display()->getText(), notice);

        // Whatever the editor writes, the next idle puts the notice back.
        pedal.display()->setText("Volume 3.0 dB");
        pedal.panel->idleUpdate();
        EXPECT_STREQ(pedal.display()->getText(), notice);

        // A good rate again: the notice stays until another text comes.
        pedal.alg->SetSampleRate(44100);
        // The block again comes before the idle, so that the algorithm has taken in the good rate;
        // sound is processed once more.
        EXPECT_FALSE(pedal.processPassesThrough());
        pedal.panel->idleUpdate();
        EXPECT_STREQ(pedal.display()->getText(), notice);
        // Only now can the test tell that the notice has stopped: the idle after it must leave
        // this text alone.
        pedal.display()->setText("Effect On");
        pedal.panel->idleUpdate();
        EXPECT_STREQ(pedal.display()->getText(), "Effect On");
    }
}

TEST(CabAmpPanels, AmplifierPictureFollowsTheFootswitch)
{
    for (bool bypassed : {false, true}) {
        Pedal pedal(kPowerAmp, 44100, bypassed);
        auto* amp = static_cast<CBRVPowerAmpGuitarGUI*>(pedal.panel.get());
        EXPECT_EQ(amp->getPictureTag(), PanelTag(37));
        // No update has been sent yet, so the picture must take its first value from the
        // algorithm's bypass state: 0 when bypassed, 1 when active.
        EXPECT_EQ(pedal.control(37)->getValue(), bypassed ? 0.f : 1.f);
    }

    Pedal pedal(kPowerAmp);
    CControl* picture = pedal.control(37);
    CControl* led = pedal.control(16);
    // LED value first, expected picture second. Anything above 0 lights the picture fully, so 1/9,
    // 4/9 and 5/9 all give 1, and only 0 darkens it.
    const std::pair<float, float> cases[] = {{0.f, 0.f}, {1.f / 9, 1.f}, {0.f, 0.f}, {4.f / 9, 1.f},
                                             {5.f / 9, 1.f}};
    for (const auto& c : cases) {
        // The LED is set before the update because the picture follows the LED's value, not the
        // 0.5 passed along.
        led->setValue(c.first);
        pedal.panel->updateInfoText(PanelTag(1), 0.5f);
        EXPECT_EQ(picture->getValue(), c.second) << c.first;
    }
    // Only the footswitch moves it; knobs and lever keep their values.
    led->setValue(0.f);
    for (int32_t other : {2, 3, 4, 21})
        pedal.panel->updateInfoText(PanelTag(other), 0.f);
    EXPECT_EQ(picture->getValue(), 1.f);
    EXPECT_EQ(pedal.control(2)->getValue(), 0.5f);
    EXPECT_EQ(pedal.control(4)->getValue(), 2.f / 3);
}

TEST(CabAmpPanels, SwitchPositionsGiveEvenlySpacedValues)
{
    struct Case {
        int effectId;
        int32_t proToolsTag;
        std::vector<float> values;   // left to right, or top to bottom
    };
    const Case cases[] = {
        {kToneGuitar, 6, {0.f, 0.25f, 0.5f, 0.75f, 1.f}},
        {kToneBass, 6, {0.f, 1.f / 3, 2.f / 3, 1.f}},
        {kBassPreamp, 3, {0.f, 1.f}},
        {kBassPreamp, 4, {0.f, 1.f}},
        {kPowerAmp, 4, {0.f, 1.f / 3, 2.f / 3, 1.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effectId << " tag " << c.proToolsTag);
        Pedal pedal(c.effectId);
        CControl* control = pedal.control(c.proToolsTag);
        const CRect r = control->getViewSize();
        // The class of the control decides whether the clicks move from left to right or from top
        // to bottom.
        const bool across = Is<CHorizontalSwitch>(control);
        const int n = int(c.values.size());
        for (int p = 0; p < n; ++p) {
            // Clicks the middle of each of n equal parts. With five positions across 132 pixels, p
            // = 1 lands at 0.3 * 132 = 39.6 from the left edge and must give 1 / 4 = 0.25.
            const double along = (p + 0.5) / n;
            CPoint where(across ? r.left + along * r.getWidth() : r.left + r.getWidth() / 2,
                         across ? r.top + r.getHeight() / 2 : r.top + along * r.getHeight());
            control->onMouseDown(where, kLButton);
            control->onMouseUp(where, kLButton);
            EXPECT_FLOAT_EQ(control->getValue(), c.values[size_t(p)]) << p;
        }
        // One change for each click, and none added by the release. The levers of the bass preamp
        // start at 0, so their first click leaves the value as it was and is still reported.
        EXPECT_EQ(pedal.listener.changes.size(), size_t(n));
    }
}

TEST(CabAmpPanels, PanelsShowTheImageOfEachControlsValue)
{
    struct Case {
        int effectId;
        int32_t proToolsTag;
        float value;
        int32_t bitmap;
        int frames;
        int image;
        CPoint origin;
    };
    // For the strips with several frames, the image is the value times the last image number: 1/3
    // of 3 is image 1 and 0.5 of 4 is image 2. Each origin is the top left corner of the control's
    // rectangle.
    const Case cases[] = {
        {kPowerAmp, 37, 1.f, 201, 2, 1, CPoint(6, 176)},     // lit amplifier head
        {kPowerAmp, 37, 0.f, 201, 2, 0, CPoint(6, 176)},     // dark
        {kPowerAmp, 4, 1.f / 3, 405, 4, 1, CPoint(131, 42)},
        {kToneGuitar, 6, 0.5f, 404, 5, 2, CPoint(48, 95)},
        {kToneBass, 6, 1.f / 3, 403, 4, 1, CPoint(48, 95)},
        {kBassPreamp, 3, 0.f, 401, 2, 0, CPoint(71, 62)},    // "On" at the defaults
        {kBassPreamp, 4, 1.f, 401, 2, 1, CPoint(100, 62)},
        {kSpeakerGuitar, 3, 0.5f, 117, 1, 0, CPoint(119, 52)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effectId << " tag " << c.proToolsTag << " value " << c.value);
        Pedal pedal(c.effectId);
        Rendered rendered(pedal);
        // Set directly on the control, without a click, so only the drawing is under test here.
        pedal.control(c.proToolsTag)->setValue(c.value);
        const CBitmap* strip = pedal.container.getBitmap(c.bitmap);
        ASSERT_NE(strip, nullptr);
        EXPECT_GT(rendered.shareShown(strip, c.frames, c.image, c.origin), 0.97);
        // And not a neighbouring image, where the strip has one that differs.
        for (int other : {c.image - 1, c.image + 1})
            if (other >= 0 && other < c.frames) {
                // Proves that the match above is specific to the image. The speaker menu's bitmap
                // counts as one frame, so it has no neighbour to check.
                EXPECT_LT(rendered.shareShown(strip, c.frames, other, c.origin), 0.9) << other;
            }
    }
}

TEST(CabAmpPanels, LargeAndRaisedKnobsAreDrawnWhereTheyAre)
{
    struct Case {
        int effectId;
        int32_t body;
        CPoint origin;
    };
    // Each origin is the corner of one knob from the rectangle table above; (136, 40) on the
    // guitar tone panel is the knob with tag 5.
    const Case cases[] = {
        {kSpeakerGuitar, 301, CPoint(31, 40)}, {kPowerAmp, 301, CPoint(66, 40)},
        {kBassPreamp, 301, CPoint(117, 40)},   {kToneGuitar, 300, CPoint(136, 40)},
        {kToneBass, 300, CPoint(4, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effectId);
        Pedal pedal(c.effectId);
        Rendered rendered(pedal);
        const CBitmap* body = pedal.container.getBitmap(c.body);
        // Low in the body, away from the handle's arc over the top.
        const int x = body->getWidth() / 2, y = body->getHeight() * 3 / 4;
        const CColor want = BitmapPixel(body, x, y);
        // The probe has to be opaque, or the background would show through and the colours could
        // not be compared.
        ASSERT_EQ(want.alpha, 255);
        EXPECT_TRUE(Near(rendered.frame.render().getPixel(int(c.origin.x) + x, int(c.origin.y) + y), want));
    }
}

} // namespace
