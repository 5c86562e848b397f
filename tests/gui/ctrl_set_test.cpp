// The control-set base and the common frame, in the build's tag numbering
// (built with footswitch 0 and again with footswitch 1).
#include "core/DSPAlgInterface.h"
#include "gui/BitmapIds.h"
#include "gui/ControlTags.h"
#include "gui/StompBoxCtrlBaseSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using brv::PanelTag;

namespace {

// Parameters at the first and third keys only, with known defaults.
class TwoParameterAlg : public CBRVDSPAlgInterface {
public:
    // Fills keys 0 and 2 and leaves key 1 empty, so a test can tell a control that was given a
    // default from one that was passed over. In the 0 to 1 range of the controls the defaults are
    // 2.5 / 10 = 0.25 and (10 + 20) / 40 = 0.75.
    TwoParameterAlg() : CBRVDSPAlgInterface(44100, 64)
    {
        parameters[ParamKey(0)] = new CParameter(this, "Drive", "", 0, 10, 0, 2.5, 0);
        parameters[ParamKey(2)] = new CParameter(this, "Level", "", -20, 20, 0, 10, 0);
    }
    // These overrides only make the class concrete; the tests read its parameter table and process
    // no audio.
    void Process(float**, float**, float*, float*, int) override {}
    void UpdateParameters(bool) override {}
    void Reset() override {}
    brv::ShortText SetParameter(int, float) override { return {}; }
};

// Each instance is a plain function, so a table of cases can hold the expected class as a function
// pointer. The cast also accepts classes derived from T.
template <class T>
bool Is(CControl* control)
{
    return dynamic_cast<T*>(control) != nullptr;
}

struct Recorder : CControlListener {
    std::vector<CControl*> changes;
    void valueChanged(CControl* control) override { changes.push_back(control); }
};

class CtrlSetTest : public ::testing::Test {
protected:
    // Every panel's bitmaps, as in the bundle: the note-value menu and the
    // tap switch are no common bitmaps.
    CtrlSetTest() { container.loadBitmaps(); }

    // The set is handed the addresses of the fixture's listener and container. Tests keep it in a
    // local variable, so it is destroyed before either of them.
    std::unique_ptr<CBRVStompBoxCtrlBaseSet> makeSet(CBRVDSPAlgInterface* alg = nullptr, int effectId = 45)
    {
        return std::make_unique<CBRVStompBoxCtrlBaseSet>(alg, &listener, &container, effectId);
    }

    CBRVStompBoxGUIContainer container;
    Recorder listener;
};

TEST_F(CtrlSetTest, CommonFrameHoldsFifteenControlsWalkedInTagOrder)
{
    auto set = makeSet();
    std::vector<int32_t> expected;
    for (int32_t t : {1, 2, 3, 4, 5, 15, 16, 17, 18, 19, 20, 21, 22, 35, 36})
        expected.push_back(PanelTag(t));
    EXPECT_EQ(set->getMaxTag(), PanelTag(36));

    // Walk twice: the cursor starts afresh each time.
    for (int pass = 0; pass < 2; ++pass) {
        set->resetControlCursor();
        std::vector<int32_t> walked;
        // A tag no control has, so the first value walked must have been written by
        // getNextControl.
        int32_t tag = -100;
        while (CControl* control = set->getNextControl(tag)) {
            walked.push_back(tag);
            EXPECT_EQ(control->getTag(), tag);
            EXPECT_EQ(control->getListener(), &listener);
        }
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(tag, PanelTag(36));   // the end leaves the tag alone
    }
    // Tag 6 is a gap in the numbering below the highest tag and -1 lies before it; both give null.
    EXPECT_EQ(set->getControl(PanelTag(6)), nullptr);
    EXPECT_EQ(set->getControl(-1), nullptr);
}

TEST_F(CtrlSetTest, CommonFrameControlsHaveTheirClassAndRectangle)
{
    auto set = makeSet();
    struct Case {
        // The number before PanelTag shifts it to the build's own numbering, so one table serves
        // both builds.
        int32_t proToolsTag;
        bool (*is)(CControl*);
        CRect rect;
    };
    // Some rectangles overlap on purpose of the layout: menus 17 and 19 share one, and the text
    // fields 21 and 22 start at the same corner. Field 22 ends at 120 instead of 168, which leaves
    // room for the buttons 35 and 36 beside it.
    const Case cases[] = {
        {1, Is<CKickButton>, CRect(12, 278, 173, 316)},  {16, Is<CMovieBitmap>, CRect(85, 259, 100, 274)},
        {21, Is<CTextEdit>, CRect(16, 126, 168, 143)},   {2, Is<CKnob>, CRect(4, 58, 49, 103)},
        {3, Is<CKnob>, CRect(48, 58, 93, 103)},          {4, Is<CKnob>, CRect(92, 58, 137, 103)},
        {5, Is<CKnob>, CRect(136, 58, 181, 103)},        {18, Is<COptionMenu>, CRect(119, 152, 172, 167)},
        {19, Is<COptionMenu>, CRect(66, 152, 119, 167)}, {17, Is<COptionMenu>, CRect(66, 152, 119, 167)},
        {20, Is<COptionMenu>, CRect(13, 152, 40, 167)},  {15, Is<CMovieButton>, CRect(40, 152, 66, 167)},
        {35, Is<CKickButton>, CRect(126, 127, 146, 142)}, {36, Is<CKickButton>, CRect(146, 127, 166, 142)},
        {22, Is<CTextEdit>, CRect(16, 126, 120, 143)},
    };
    for (const Case& c : cases) {
        CControl* control = set->getControl(PanelTag(c.proToolsTag));
        ASSERT_NE(control, nullptr) << c.proToolsTag;
        EXPECT_TRUE(c.is(control)) << c.proToolsTag;
        EXPECT_EQ(control->getViewSize(), c.rect) << c.proToolsTag;
    }
}

// Separators appear as "-", so a comparison covers their position as well as the titles.
std::vector<std::string> Titles(const COptionMenu* menu)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        out.push_back(menu->getEntry(i)->isSeparator() ? "-" : menu->getEntry(i)->getTitle());
    return out;
}

TEST_F(CtrlSetTest, MenusAndTextFieldsAreSetUp)
{
    auto set = makeSet();
    // The cast is unchecked: it relies on these tags holding option menus, which the class table
    // above tests.
    auto menu = [&](int32_t t) { return static_cast<COptionMenu*>(set->getControl(PanelTag(t))); };
    EXPECT_EQ(Titles(menu(19)), (std::vector<std::string>{"Save", "Save As..."}));
    EXPECT_EQ(Titles(menu(20)), (std::vector<std::string>{"Help", "Check For Updates",
                                                          "Brolvane Web Site", "About Plug-In"}));
    // Menus 18 and 17 start without entries, unlike 19 and 20, whose entries are fixed.
    EXPECT_EQ(menu(18)->getNbEntries(), 0);
    EXPECT_EQ(menu(17)->getNbEntries(), 0);
    EXPECT_EQ(menu(18)->getStyle(), kCheckStyle | kNoTextStyle);
    EXPECT_EQ(menu(19)->getStyle(), kNoTextStyle);
    EXPECT_EQ(menu(18)->getBackground(), container.getBitmap(103));
    EXPECT_EQ(menu(17)->getBackground(), nullptr);

    auto* display = static_cast<CTextEdit*>(set->getControl(PanelTag(21)));
    auto* entry = static_cast<CTextEdit*>(set->getControl(PanelTag(22)));
    EXPECT_FALSE(display->getMouseEnabled());
    EXPECT_TRUE(entry->getMouseEnabled());
    EXPECT_EQ(display->getStyle(), k3DIn);
    EXPECT_EQ(entry->getStyle(), k3DIn | kShadowText);
    EXPECT_EQ(display->getBackColor(), CColor(49, 49, 49, 0));
    EXPECT_EQ(entry->getBackColor(), kGreyCColor);
    for (CTextEdit* field : {display, entry}) {
        EXPECT_EQ(field->getFont(), kNormalFontSmall);
        EXPECT_EQ(field->getFontColor(), kWhiteCColor);
        EXPECT_EQ(field->getFrameColor(), CColor(49, 49, 49, 0));
        EXPECT_EQ(field->getShadowColor(), kBlackCColor);
        EXPECT_EQ(field->getHoriAlign(), kLeftText);
        EXPECT_STREQ(field->getText(), "");
    }
}

TEST_F(CtrlSetTest, BackgroundFollowsTheEffectId)
{
    const std::pair<int, int32_t> cases[] = {{5, 501}, {45, 509}, {180, 536}};
    for (const auto& c : cases) {
        auto set = makeSet(nullptr, c.first);
        ASSERT_NE(set->getBackground(), nullptr);
        EXPECT_EQ(set->getBackground()->getResourceId(), c.second);
        EXPECT_EQ(set->getBackground()->getWidth(), brv::kPanelWidth);
        EXPECT_EQ(set->getBackground()->getHeight(), brv::kPanelHeight);
    }
}

TEST_F(CtrlSetTest, AddingUnderATakenTagReleasesTheOldControlAndRemovingIsSafe)
{
    auto set = makeSet();
    CControl* knob = set->getControl(PanelTag(2));
    // The extra reference keeps the knob alive after its replacement, so its count can still be
    // read. It falls from 2 to 1 when the set releases its own.
    knob->remember();   // as a frame showing it would
    CControl* replacement = new CControl(CRect(0, 0, 10, 10));
    set->addControl(PanelTag(2), replacement);
    EXPECT_EQ(set->getControl(PanelTag(2)), replacement);
    EXPECT_EQ(knob->getNbReference(), 1);
    knob->forget();

    set->removeControl(PanelTag(36));
    set->removeControl(PanelTag(36));   // nothing left to remove
    EXPECT_EQ(set->getMaxTag(), PanelTag(35));
    // The loop also passes the gaps in the numbering, so removing a tag that never had a control
    // must do nothing. An empty set then reports -1 as its highest tag.
    for (int32_t t = PanelTag(1); t <= PanelTag(35); ++t)
        set->removeControl(t);
    EXPECT_EQ(set->getMaxTag(), -1);
    int32_t tag = 7;
    set->resetControlCursor();
    EXPECT_EQ(set->getNextControl(tag), nullptr);
    EXPECT_EQ(tag, 7);
}

TEST_F(CtrlSetTest, SyncDivisionMenuValuesMapToNoteValueEntries)
{
    auto set = makeSet();
    // Tag 7 is unused in the common frame, so the menu displaces no other control, and the highest
    // tag remains that of 36.
    const int32_t tag = PanelTag(7);
    set->addSyncDivisionMenu(&listener, tag);
    auto* menu = static_cast<COptionMenu*>(set->getControl(tag));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getViewSize(), CRect(119, 259, 172, 274));
    EXPECT_EQ(menu->getStyle(), kCheckStyle | kNoTextStyle);
    EXPECT_EQ(Titles(menu), (std::vector<std::string>{"Off", "-", "1/1", "1/2", "1/4", "1/4 T",
                                                      "1/8", "1/8 T", "1/16", "1/16 T"}));
    // The index counts the separator: Off is 0, the separator 1, 1/1 is 2, and so 1/8 is 6. The
    // menu's value is this index, which gives (6 - 1) / 8 = 0.625 below.
    menu->choose(6);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_STREQ(menu->getCurrent()->getTitle(), "1/8");
    EXPECT_EQ(menu->getValue(), 6.f);
    // The editor's mapping onto the note-value list: (v - 1) / 8.
    EXPECT_EQ((menu->getValue() - 1) * 0.125, 0.625);

    // A second menu under the same tag replaces the first.
    set->addSyncDivisionMenu(&listener, tag);
    EXPECT_NE(set->getControl(tag), menu);
    EXPECT_EQ(set->getMaxTag(), PanelTag(36));
}

TEST_F(CtrlSetTest, TapButtonIsAnOnOffSwitchUnderTheNoteValueRow)
{
    auto set = makeSet();
    const int32_t tag = PanelTag(8);
    set->addTapButton(&listener, tag);
    CControl* tap = set->getControl(tag);
    ASSERT_NE(tap, nullptr);
    EXPECT_TRUE(Is<COnOffButton>(tap));
    EXPECT_EQ(tap->getViewSize(), CRect(13, 259, 66, 274));
    CPoint where(20, 265);
    tap->onMouseDown(where, kLButton);
    EXPECT_EQ(tap->getValue(), 1.f);
}

TEST_F(CtrlSetTest, ParameterDefaultsGoToTheControlsOfTheirKeys)
{
    TwoParameterAlg alg;
    auto set = makeSet(&alg);
    // Key n belongs to the control with tag n + 2, as tag 1 is the footswitch: key 0 sets tag 2,
    // key 2 sets tag 4, and tag 3 keeps its 0.
    set->initControlsFromParameters();
    CControl* first = set->getControl(PanelTag(2));
    CControl* second = set->getControl(PanelTag(3));
    CControl* third = set->getControl(PanelTag(4));
    EXPECT_FLOAT_EQ(first->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(first->getDefaultValue(), 0.25f);
    EXPECT_FLOAT_EQ(third->getValue(), 0.75f);
    EXPECT_EQ(second->getValue(), 0.f);   // no parameter under its key
    EXPECT_EQ(set->getControl(PanelTag(1))->getValue(), 0.f);

    // Without an algorithm nothing moves.
    auto bare = makeSet();
    bare->initControlsFromParameters();
    EXPECT_EQ(bare->getControl(PanelTag(2))->getValue(), 0.f);
}

// A pedal panel deleted through the base, as the editor does.
struct PanelWithMember : CBRVStompBoxCtrlBaseSet {
    // The flag belongs to the test and must outlive the panel, whose destructor writes to it. The
    // long name gives the derived class a member of its own to destroy.
    PanelWithMember(CBRVStompBoxGUIContainer* c, bool* destroyed)
        : CBRVStompBoxCtrlBaseSet(nullptr, nullptr, c, 45), destroyed(destroyed), name(200, 'x')
    {
    }
    ~PanelWithMember() override { *destroyed = true; }
    bool* destroyed;
    std::string name;
};

TEST_F(CtrlSetTest, APanelDeletedThroughItsBaseRunsItsOwnDestructorAndReleasesControls)
{
    bool destroyed = false;
    CBRVStompBoxCtrlBaseSet* panel = new PanelWithMember(&container, &destroyed);
    CControl* footswitch = panel->getControl(PanelTag(1));
    CBitmap* background = panel->getBackground();
    // Taken before the delete, these references keep both objects alive so that their counts can
    // be read afterwards. A count of 1 shows that the panel gave up its own.
    footswitch->remember();
    background->remember();
    delete panel;
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(footswitch->getNbReference(), 1);
    EXPECT_EQ(background->getNbReference(), 1);
    footswitch->forget();
    background->forget();
}

// Pixel probes on the rendered common frame.
class FrameTest : public CtrlSetTest {
protected:
    // Members are built in the order of their declaration, so the set exists before the frame
    // takes its background and controls.
    FrameTest() : set(makeSet()), frame(CRect(0, 0, brv::kPanelWidth, brv::kPanelHeight), nullptr, nullptr)
    {
        frame.setBackground(set->getBackground());
        AttachControls(set.get(), &frame);
    }
    // Empties the frame while the set still exists; the members are destroyed only after this
    // body, the frame first.
    ~FrameTest() override { frame.removeAll(); }

    std::unique_ptr<CBRVStompBoxCtrlBaseSet> set;
    CFrame frame;
};

// The straight colour of pixel (x, y) of a bitmap.
CColor BitmapPixel(const CBitmap* bitmap, int x, int y)
{
    // Rows follow one another without padding, four bytes to a pixel, with the colours already
    // multiplied by alpha.
    const uint8_t* p = bitmap->getPixels() + (size_t(y) * size_t(bitmap->getWidth()) + size_t(x)) * 4;
    // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
    // division by zero.
    if (p[3] == 0)
        return CColor(0, 0, 0, 0);
    // Undoes the multiplication with rounding: 64 at alpha 128 gives 127.5, rounded to 128.
    auto straight = [&](uint8_t c) { return uint8_t(std::lround(c * 255.0 / p[3])); };
    return CColor(straight(p[0]), straight(p[1]), straight(p[2]), p[3]);
}

// Alpha is left out of the comparison. The tolerance of 2 steps per channel allows for rounding
// when images are blended into the frame.
bool Near(const CColor& a, const CColor& b, int tolerance = 2)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

TEST_F(FrameTest, LedShowsItsDarkAndLitImageForTheFootswitch)
{
    CBitmap* strip = container.getBitmap(200);
    // The LED's centre, in the strip's first two images (15 x 15 each).
    const int x = 7, y = 7;
    CControl* led = set->getControl(PanelTag(16));
    led->setValue(0.f);   // switched off: image 0
    CColor off = frame.render().getPixel(85 + x, 259 + y);
    EXPECT_TRUE(Near(off, BitmapPixel(strip, x, y)));
    // The strip has ten images and the value runs from 0 to 1, so image n is at n / 9. Image 1
    // starts 15 rows down the strip, hence the 15 + y in the comparison.
    led->setValue(1.f / 9);   // switched on: image 1
    CColor on = frame.render().getPixel(85 + x, 259 + y);
    EXPECT_TRUE(Near(on, BitmapPixel(strip, x, 15 + y)));
    EXPECT_GT(on.red, off.red + 40);   // lit red is clearly brighter
}

TEST_F(FrameTest, KnobsSitAtTheirGridPositionsAndTheDisplayShowsText)
{
    CBitmap* body = container.getBitmap(300);
    // Upper right of the body, away from the handle at the minimum.
    const CColor bodyPixel = BitmapPixel(body, 32, 10);
    ASSERT_EQ(bodyPixel.alpha, 255);
    for (int knob = 0; knob < 4; ++knob) {
        // Gives 4, 48, 92 and 136. The images are 45 wide on a grid of 44, so neighbours share one
        // column; the probe at column 32 stays clear of it.
        const int left = 4 + 44 * knob;
        EXPECT_TRUE(Near(frame.render().getPixel(left + 32, 58 + 10), bodyPixel)) << knob;
    }
    // The name entry and its buttons stay out of the frame.
    for (int32_t t : {22, 35, 36})
        EXPECT_FALSE(frame.isChild(set->getControl(PanelTag(t)))) << t;
    // The fifteen controls of the set less the three kept out.
    EXPECT_EQ(frame.getNbViews(), 12);

    const CDrawContext& empty = frame.render();
    // The row is copied before the text is set, to be compared with the same row of the later
    // image.
    std::vector<CColor> before;
    for (int x = 18; x < 100; ++x)
        before.push_back(empty.getPixel(x, 134));
    static_cast<CTextEdit*>(set->getControl(PanelTag(21)))->setText("Effect On");
    // The display shows nothing under the mouse.
    CPoint where(60, 134);
    EXPECT_EQ(frame.onMouseDown(where, kLButton), kMouseEventNotHandled);
    const CDrawContext& shown = frame.render();
    // Two separate signs of text: nearly white pixels anywhere in the field's inner area, and
    // pixels of row 134 that differ from the empty display. The first alone could also be met by a
    // bright background.
    int whiteish = 0, changed = 0;
    for (int x = 18; x < 100; ++x)
        for (int y = 128; y < 142; ++y) {
            CColor c = shown.getPixel(x, y);
            if (c.red > 200 && c.green > 200 && c.blue > 200)
                ++whiteish;
        }
    for (int x = 18; x < 100; ++x)
        if (shown.getPixel(x, 134) != before[size_t(x - 18)])
            ++changed;
    EXPECT_GT(whiteish, 20);
    EXPECT_GT(changed, 5);
}

} // namespace
