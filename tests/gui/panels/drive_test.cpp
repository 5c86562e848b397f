// The drive and preamp panels, the exciter and the octaver, on their real
// algorithms, in the build's tag numbering.
#include "dsp/amp/BluesDriveGuitarDSP.h"
#include "dsp/amp/CleanPreampGuitarDSP.h"
#include "dsp/amp/CrunchPreampGuitarDSP.h"
#include "dsp/amp/HiGainPreampGuitarDSP.h"
#include "dsp/drive_eq_dynamics/DistortionBassDSP.h"
#include "dsp/drive_eq_dynamics/DistortionDSP.h"
#include "dsp/drive_eq_dynamics/ExciterDSP.h"
#include "dsp/drive_eq_dynamics/OctaverDSP.h"
#include "dsp/drive_eq_dynamics/OverDriveBassDSP.h"
#include "dsp/drive_eq_dynamics/OverDriveDSP.h"
#include "dsp/modulation_time/PedalWahDSP.h"
#include "gui/BitmapIds.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/BluesDriveGuitarGUI.h"
#include "gui/panels/CleanPreampGuitarGUI.h"
#include "gui/panels/CrunchPreampGuitarGUI.h"
#include "gui/panels/DistortionBassGUI.h"
#include "gui/panels/DistortionGUI.h"
#include "gui/panels/ExciterGUI.h"
#include "gui/panels/HiGainPreampGuitarGUI.h"
#include "gui/panels/OctaverGUI.h"
#include "gui/panels/OverDriveBassGUI.h"
#include "gui/panels/OverDriveGUI.h"
#include "gui/panels/PedalWahGUI.h"

#include "tests/gui/panels/panel_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

using brv::PanelTag;
using namespace panel_test;

namespace {

// dynamic_cast gives null both for a panel of another class and for a null panel, so either makes
// this false rather than crashing. Each instantiation has the same signature, which lets its
// address sit in DriveCase::isPanel.
template <class T>
bool IsPanel(CBRVStompBoxCtrlBaseSet* panel)
{
    return dynamic_cast<T*>(panel) != nullptr;
}

// The result is typed as the base interface, so Make<Pedal> has one function type whatever the
// pedal. That is what allows a table to hold the makers and a conditional expression to choose
// between two of them.
template <class Pedal>
std::unique_ptr<CBRVDSPAlgInterface> Make()
{
    return std::make_unique<Pedal>(44100, 512);
}

// Stands in for the editor in the tests that call the factory directly and have no interest in
// change notices.
struct IgnoringListener : CControlListener {
    void valueChanged(CControl*) override {}
};

// The common frame's tags that every panel here keeps.
std::set<int32_t> CommonTags(std::initializer_list<int32_t> parameterTags)
{
    // A set ignores order and duplicates, so comparing against it checks exactly which tags exist.
    // A leftover control fails the comparison just as a missing one does.
    std::set<int32_t> tags;
    for (int32_t t : {1, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36})
        tags.insert(PanelTag(t));
    // Callers pass the parameter tags in Pro Tools numbering too; PanelTag translates both groups
    // to the build's own numbering.
    for (int32_t t : parameterTags)
        tags.insert(PanelTag(t));
    return tags;
}

// A panel as the editor makes it: by effect id, over its pedal's bitmaps as
// its VST plug-in loads them.
using Built = PanelFixture;

// One pedal's expectations. The algorithm is held as a maker function, not as an object, so the
// table stays constant and each panel gets a fresh algorithm that it can own.
struct DriveCase {
    const char* name;
    int effectId;
    int32_t backgroundId;
    std::unique_ptr<CBRVDSPAlgInterface> (*make)();
    bool (*isPanel)(CBRVStompBoxCtrlBaseSet*);
    // Defaults of the three parameters, normalised from their ranges.
    double defaults[3];
};

// A default written as a fraction is the distance from the parameter's minimum over the width of
// its range: 150.0 / 950 puts the high-gain preamp's second knob at about 0.158 of its travel.
const DriveCase kDriveCases[] = {
    {"blues drive", 25, 505, Make<CBRVBluesDriveGuitarDSP>, IsPanel<CBRVBluesDriveGuitarGUI>, {0.5, 0.5, 0.5}},
    {"clean preamp", 30, 506, Make<CBRVCleanPreampGuitarDSP>, IsPanel<CBRVCleanPreampGuitarGUI>,
     {0.5, 5.0 / 15, 0.7}},
    {"crunch preamp", 40, 508, Make<CBRVCrunchPreampGuitarDSP>, IsPanel<CBRVCrunchPreampGuitarGUI>,
     {0.5, 8.0 / 15, 0.66}},
    {"distortion", 45, 509, Make<CBRVDistortionDSP>, IsPanel<CBRVDistortionGUI>, {0.69, 0.45, 0.90}},
    {"bass distortion", 50, 510, Make<CBRVDistortionBassDSP>, IsPanel<CBRVDistortionBassGUI>, {0.69, 0.45, 0.90}},
    {"high-gain preamp", 85, 517, Make<CBRVHiGainPreampGuitarDSP>, IsPanel<CBRVHiGainPreampGuitarGUI>,
     {0.75, 150.0 / 950, 0.5}},
    {"overdrive", 110, 522, Make<CBRVOverDriveDSP>, IsPanel<CBRVOverDriveGUI>, {0.74, 0.45, 0.80}},
    {"bass overdrive", 115, 523, Make<CBRVOverDriveBassDSP>, IsPanel<CBRVOverDriveBassGUI>, {0.74, 0.45, 0.80}},
    {"pedal wah", 150, 530, Make<CBRVPedalWahDSP>, IsPanel<CBRVPedalWahGUI>, {49.0 / 99, 42.0 / 90, 100.0 / 240}},
};

// Body and handle are bitmap ids, resolved in the container of the panel under test. The rectangle
// is left, top, right, bottom, so (5, 40, 68, 103) is a knob 63 pixels square.
struct KnobLayout {
    int32_t proToolsTag;
    CRect rect;
    int32_t body, handle;
};

void ExpectKnob(const Built& b, const KnobLayout& k, const char* name)
{
    CControl* control = b.control(k.proToolsTag);
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next knob. It
    // must come before the static_cast below, which does no check of its own.
    ASSERT_TRUE(Is<CKnob>(control)) << name << " tag " << k.proToolsTag;
    EXPECT_EQ(control->getViewSize(), k.rect) << name << " tag " << k.proToolsTag;
    // Pictures are compared by pointer: the knob has to use the container's own bitmap object, and
    // an equal copy would fail.
    EXPECT_EQ(control->getBackground(), b.container.getBitmap(k.body)) << name << " tag " << k.proToolsTag;
    EXPECT_EQ(static_cast<CKnob*>(control)->getHandleBitmap(), b.container.getBitmap(k.handle))
        << name << " tag " << k.proToolsTag;
    EXPECT_EQ(control->getListener(), &b.listener);
}

TEST(DrivePanels, LargeSmallLargeKnobRowOverTheCommonFrame)
{
    // The three knobs share the bottom edge 103, and two pixels separate neighbours: 68 to 70 and
    // 115 to 117. The small knob is 45 pixels square, so its top lies at 58 instead of 40.
    const KnobLayout row[] = {
        {2, CRect(5, 40, 68, 103), 301, 303},
        {3, CRect(70, 58, 115, 103), 300, 302},
        {4, CRect(117, 40, 180, 103), 301, 303},
    };
    for (const DriveCase& c : kDriveCases) {
        Built b(c.effectId, c.make());
        // This ends the whole test, with the remaining pedals unchecked, because the statements
        // after it dereference the panel.
        ASSERT_NE(b.panel, nullptr) << c.name;
        EXPECT_TRUE(c.isPanel(b.panel.get())) << c.name;
        EXPECT_EQ(b.panel->getBackground()->getResourceId(), c.backgroundId) << c.name;
        EXPECT_EQ(Tags(b.panel.get()), CommonTags({2, 3, 4})) << c.name;
        for (const KnobLayout& k : row)
            ExpectKnob(b, k, c.name);
        // Tags 2, 3 and 4 line up with defaults[0] to defaults[2]. The tolerance absorbs the
        // rounding of the double expectations to the control's float.
        for (int i = 0; i < 3; ++i) {
            CControl* knob = b.control(2 + i);
            EXPECT_NEAR(knob->getValue(), c.defaults[i], 1e-6) << c.name << " knob " << i;
            EXPECT_NEAR(knob->getDefaultValue(), c.defaults[i], 1e-6) << c.name << " knob " << i;
        }
        // The common frame's four small knobs are released: only the
        // middle knob and the container still hold the small knob's pictures.
        EXPECT_EQ(b.container.getBitmap(300)->getNbReference(), 2) << c.name;
        EXPECT_EQ(b.container.getBitmap(302)->getNbReference(), 2) << c.name;
        // Three references: the container's own and one for each of the two large knobs.
        EXPECT_EQ(b.container.getBitmap(301)->getNbReference(), 3) << c.name;
    }
}

TEST(DrivePanels, WithoutBitmapsOrAlgorithmKnobsAreEmptyAtTheirPlacesAndUntouched)
{
    // The container and listener are declared before the panel, so they are destroyed after it and
    // the pointers it was given stay valid throughout its life.
    CBRVStompBoxGUIContainer unloaded(45);
    IgnoringListener listener;
    std::unique_ptr<CBRVStompBoxCtrlBaseSet> panel(CreatePedalPanel(45, nullptr, &listener, &unloaded));
    ASSERT_NE(panel, nullptr);
    // A knob takes its size from its picture, so without one the right and bottom edges fall on
    // the left and top. The corners still match the loaded layout.
    const CRect places[] = {CRect(5, 40, 5, 40), CRect(70, 58, 70, 58), CRect(117, 40, 117, 40)};
    for (int i = 0; i < 3; ++i) {
        CControl* knob = panel->getControl(PanelTag(2 + i));
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->getViewSize(), places[i]);
        // With a null algorithm there is no parameter to read, so the value 0 and default 0.5 are
        // those of a control nobody has set.
        EXPECT_EQ(knob->getValue(), 0.f);
        EXPECT_EQ(knob->getDefaultValue(), 0.5f);
    }
    EXPECT_EQ(panel->getControl(PanelTag(5)), nullptr);
}

// GoogleTest builds a new fixture object for each test, so a fader moved in one test does not
// affect the next.
struct ExciterTest : ::testing::Test {
    ExciterTest() : b(55, Make<CBRVExciterDSP>()) {}
    // Gives null when the control is not a slider.
    CSlider* fader(int32_t proToolsTag) const { return dynamic_cast<CSlider*>(b.control(proToolsTag)); }
    Built b;
};

TEST_F(ExciterTest, ControlsHaveTheirKindRectangleAndPictures)
{
    ASSERT_TRUE(IsPanel<CBRVExciterGUI>(b.panel.get()));
    EXPECT_EQ(b.panel->getBackground()->getResourceId(), 511);
    EXPECT_EQ(Tags(b.panel.get()), CommonTags({2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Tags do not run from left to right here: mix, tag 7, is the leftmost knob and drive, tag 2,
    // the rightmost.
    ExpectKnob(b, {7, CRect(4, 58, 49, 103), 300, 302}, "mix");
    ExpectKnob(b, {2, CRect(136, 58, 181, 103), 300, 302}, "drive");

    // Left to right: first to fifth harmonic, touching.
    const int32_t harmonics[] = {3, 4, 5, 8, 9};
    // Each fader is 18 pixels wide and starts where the last one ends; i = 4, tag 9, spans x 119
    // to 137. The tag list skips 6 and 7, which belong to the frequency fader and the mix knob.
    for (int i = 0; i < 5; ++i) {
        CControl* control = b.control(harmonics[i]);
        ASSERT_TRUE(Is<CVerticalSlider>(control)) << harmonics[i];
        EXPECT_EQ(control->getViewSize(), CRect(47 + 18 * i, 37, 65 + 18 * i, 117)) << harmonics[i];
        EXPECT_EQ(control->getBackground(), b.container.getBitmap(450));
    }
    CControl* frequency = b.control(6);
    ASSERT_TRUE(Is<CHorizontalSlider>(frequency));
    EXPECT_EQ(frequency->getViewSize(), CRect(51, 228, 136, 247));
    EXPECT_EQ(frequency->getBackground(), b.container.getBitmap(452));
    CControl* oversampling = b.control(10);
    ASSERT_TRUE(Is<COnOffButton>(oversampling));
    EXPECT_EQ(oversampling->getViewSize(), CRect(13, 259, 66, 274));
    EXPECT_EQ(oversampling->getBackground(), b.container.getBitmap(116));
    // Nothing of the common knob row is left over.
    EXPECT_EQ(b.container.getBitmap(300)->getNbReference(), 3);
}

TEST_F(ExciterTest, ControlsStartAtTheParameterDefaults)
{
    const std::pair<int32_t, double> cases[] = {
        {2, 50.0 / 150}, {3, 0.5}, {4, 0.5}, {5, 0.5}, {6, 0.0}, {7, 0.5}, {8, 0.5}, {9, 0.5}, {10, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(b.control(c.first)->getValue(), c.second, 1e-6) << c.first;
        EXPECT_NEAR(b.control(c.first)->getDefaultValue(), c.second, 1e-6) << c.first;
    }
    // At 500 Hz the frequency fader's cap rests at the left end.
    EXPECT_EQ(fader(6)->getHandleRect().left, 51);
}

TEST_F(ExciterTest, FaderCapsTravelTheirWholeTrack)
{
    // The cap's travel is the track's length less the cap's. A harmonic track of 80 with a cap of
    // 25 leaves 55, so the top runs from 92 up to 37. The frequency track of 85 with a cap of 31
    // leaves 54, so the left edge runs from 51 to 105.
    struct Case {
        int32_t proToolsTag;
        float value;
        CRect cap;
    };
    // Harmonic faders have their minimum at the bottom, the frequency fader
    // at the left; the caps lie centred across their tracks.
    const Case cases[] = {
        {3, 0.f, CRect(47, 92, 65, 117)},   {3, 1.f, CRect(47, 37, 65, 62)},
        {9, 0.f, CRect(119, 92, 137, 117)}, {9, 1.f, CRect(119, 37, 137, 62)},
        {6, 0.f, CRect(51, 228, 82, 246)},  {6, 1.f, CRect(105, 228, 136, 246)},
    };
    for (const Case& c : cases) {
        CSlider* slider = fader(c.proToolsTag);
        ASSERT_NE(slider, nullptr);
        // The handle rectangle follows setValue at once, with no drawing in between.
        slider->setValue(c.value);
        EXPECT_EQ(slider->getHandleRect(), c.cap) << c.proToolsTag << " at " << c.value;
    }
}

TEST(ExciterPanel, WithoutBitmapsTheFadersAreEmptyAndDoNotMove)
{
    CBRVStompBoxGUIContainer unloaded(55);
    IgnoringListener listener;
    // Kept in a local declared before the panel, since the factory receives only a raw pointer and
    // the algorithm has to outlive the panel.
    auto alg = Make<CBRVExciterDSP>();
    std::unique_ptr<CBRVStompBoxCtrlBaseSet> panel(CreatePedalPanel(55, alg.get(), &listener, &unloaded));
    auto* first = dynamic_cast<CSlider*>(panel->getControl(PanelTag(3)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getViewSize(), CRect(47, 37, 47, 37));
    // Both ends of the range are tried: a track of no height must give no travel, so the cap's top
    // stays at 37.
    for (float v : {0.f, 1.f}) {
        first->setValue(v);
        EXPECT_EQ(first->getHandleRect().top, 37);
    }
    // The spacing is a fixed 18 pixels and does not come from the picture's width, so the fifth
    // fader still starts at 119.
    EXPECT_EQ(panel->getControl(PanelTag(9))->getViewSize().left, 47 + 4 * 18);
}

TEST(OctaverPanel, OneLargeAndTwoRaisedSmallKnobs)
{
    Built b(120, Make<CBRVOctaverDSP>());
    ASSERT_TRUE(IsPanel<CBRVOctaverGUI>(b.panel.get()));
    EXPECT_EQ(b.panel->getBackground()->getResourceId(), 524);
    EXPECT_EQ(Tags(b.panel.get()), CommonTags({2, 3, 4}));
    // The small knobs sit one pixel higher than the drive row's small knob, at 57, with wider
    // gaps: 68 to 73 and 118 to 125.
    const KnobLayout knobs[] = {
        {2, CRect(5, 40, 68, 103), 301, 303},
        {3, CRect(73, 57, 118, 102), 300, 302},
        {4, CRect(125, 57, 170, 102), 300, 302},
    };
    for (const KnobLayout& k : knobs) {
        ExpectKnob(b, k, "octaver");
        EXPECT_FLOAT_EQ(b.control(k.proToolsTag)->getValue(), 0.5f) << k.proToolsTag;
        EXPECT_FLOAT_EQ(b.control(k.proToolsTag)->getDefaultValue(), 0.5f) << k.proToolsTag;
    }
}

// ---- Pixel probes on panels rendered as the editor's frame shows them.

struct Rendered : PanelFrame {
    // Uses the panel that the Built object owns, so it is declared after that object and goes away
    // first.
    explicit Rendered(const Built& b) : PanelFrame(b.panel.get()) {}
};

// A point of a knob body that its handle never covers at the minimum.
struct BodyProbe {
    // Coordinates count from the picture's top left corner; ExpectBodyAt adds the knob's place on
    // the panel.
    int32_t bitmapId;
    int x, y;
};
const BodyProbe kSmallBody = {300, 32, 10};
const BodyProbe kLargeBody = {301, 45, 14};

void ExpectBodyAt(const Built& b, const CDrawContext& image, const BodyProbe& probe, int left, int top)
{
    const CColor body = BitmapPixel(b.container.getBitmap(probe.bitmapId), probe.x, probe.y);
    // The probed point must be opaque. Otherwise the background would blend in and the rendered
    // colour could not be compared with the picture's.
    ASSERT_EQ(body.alpha, 255);
    EXPECT_TRUE(Near(image.getPixel(left + probe.x, top + probe.y), body)) << left << ", " << top;
}

TEST(DrivePanelPixels, KnobBodiesShowWhereTheRowPutsThem)
{
    for (int effectId : {45, 150}) {
        Built b(effectId, effectId == 45 ? Make<CBRVDistortionDSP>() : Make<CBRVPedalWahDSP>());
        // The probes hold only for handles at their minimum, so the knobs are turned down before
        // the panel is rendered.
        for (int32_t t : {2, 3, 4})
            b.control(t)->setValue(0.f);
        Rendered r(b);
        const CDrawContext& image = r.frame.render();
        // For the large body the probe (45, 14) lands on panel pixel (50, 54).
        ExpectBodyAt(b, image, kLargeBody, 5, 40);
        ExpectBodyAt(b, image, kSmallBody, 70, 58);
        ExpectBodyAt(b, image, kLargeBody, 117, 40);
        // Right of the large knob, where the common fourth knob stood, the
        // background shows.
        const CColor back = BitmapPixel(b.panel->getBackground(), 180, 80);
        EXPECT_TRUE(Near(image.getPixel(180, 80), back));
    }
}

TEST(ExciterPixels, FaderCapFollowsItsValue)
{
    Built b(55, Make<CBRVExciterDSP>());
    Rendered r(b);
    const CBitmap* track = b.container.getBitmap(450);
    const CBitmap* cap = b.container.getBitmap(451);
    CControl* second = b.control(4);   // x 65 to 83
    const int x = 9, y = 12;           // the cap's centre
    second->setValue(0.f);
    // At 0 the cap's top is 92, so its centre is read at panel pixel (74, 104).
    EXPECT_TRUE(Near(r.frame.render().getPixel(65 + x, 92 + y), BitmapPixel(cap, x, y)));
    second->setValue(1.f);
    // The cap has gone to the top; the track shows where it was.
    const CDrawContext& image = r.frame.render();
    EXPECT_TRUE(Near(image.getPixel(65 + x, 37 + y), BitmapPixel(cap, x, y)));
    // The same panel pixel (74, 104) is now bare track. It lies 104 - 37 = 67 rows into the
    // track's picture, hence 55 + y.
    EXPECT_TRUE(Near(image.getPixel(65 + x, 92 + y), BitmapPixel(track, x, 55 + y)));
}

TEST(OctaverPixels, SmallKnobsShowAtTheirShiftedPlaces)
{
    Built b(120, Make<CBRVOctaverDSP>());
    // As in the drive row, the handles go to their minimum first to keep them off the probed
    // points.
    for (int32_t t : {2, 3, 4})
        b.control(t)->setValue(0.f);
    Rendered r(b);
    const CDrawContext& image = r.frame.render();
    ExpectBodyAt(b, image, kLargeBody, 5, 40);
    // One pixel up and three to the right of the drive row's small knob, the probe reads panel
    // pixel (105, 67).
    ExpectBodyAt(b, image, kSmallBody, 73, 57);
    ExpectBodyAt(b, image, kSmallBody, 125, 57);
}

} // namespace
