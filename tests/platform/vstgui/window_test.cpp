// The frame's window behind its interface, on the offscreen window: what
// idle presents, input taking the window's path, the keyboard following the
// focus, and the editor bases pumping before they draw. Runs without a
// display. On Linux also the XCB window's pixel and key translations.
#include "platform/vstgui/EditorBases.h"
#include "platform/vstgui/OffscreenWindow.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include "platform/vstgui/PlatformWindowX11.h"
#endif

using namespace window_test;

namespace {

// Counts the windows alive, to see the frame delete its own.
struct CountedWindow : OffscreenWindow {
    // Goes up in the constructor and down in the virtual destructor, so it also counts a window
    // deleted through its IPlatformWindow pointer. Tests expect zero after their frames are gone,
    // so a frame left behind by one test would upset the counts of the next.
    static int alive;
    CountedWindow(void* parent, const CRect& size) : OffscreenWindow(parent, size) { ++alive; }
    ~CountedWindow() override { --alive; }
    // Has the signature of a PlatformWindowFactory, so it can stand in for the platform's own. The
    // caller owns the result; here that is the frame, which deletes it.
    static IPlatformWindow* create(void* parent, const CRect& size)
    {
        return new CountedWindow(parent, size);
    }
};
int CountedWindow::alive = 0;

// Swaps the window factory for the length of one test. SetUp keeps the factory it replaced and
// TearDown puts it back, even if the test has installed another in between.
struct OffscreenTest : ::testing::Test {
    // Just the address matters: a parent that is not null makes the frame ask for a window.
    int host = 0;   // stands for the host's window
    // This has to run before a test builds its frame, because the frame already has its window
    // when its constructor returns.
    void SetUp() override { previous = SetPlatformWindowFactory(CountedWindow::create); }
    void TearDown() override { SetPlatformWindowFactory(previous); }
    // The cast is unchecked. It holds because the factory installed in SetUp makes CountedWindows,
    // and the frame must have a window, since the result is dereferenced at once.
    static OffscreenWindow& WindowOf(CFrame* frame)
    {
        return *static_cast<OffscreenWindow*>(frame->getPlatformWindow());
    }
    PlatformWindowFactory previous = nullptr;
};

// Every pixel the window shows is the back buffer's.
::testing::AssertionResult ShowsTheBuffer(CFrame* frame)
{
    // Needs a frame with an offscreen window. The loops run over the buffer's size and stop at the
    // first pixel that differs, so a failure names one position and not thousands.
    const CDrawContext& shown = static_cast<OffscreenWindow*>(frame->getPlatformWindow())->getShown();
    const CDrawContext& buffer = frame->getBackBuffer();
    for (int y = 0; y < buffer.getHeight(); ++y)
        for (int x = 0; x < buffer.getWidth(); ++x)
            if (shown.getPixel(x, y) != buffer.getPixel(x, y))
                return ::testing::AssertionFailure() << "differs at " << x << ", " << y;
    return ::testing::AssertionSuccess();
}

// Covers a frame with no parent, one whose window is destroyed before the frame, and one whose
// factory returns null. In each of them idle must still draw into the back buffer and return true.
TEST_F(OffscreenTest, AFrameMakesAWindowOnlyInASystemWindowAndDeletesItWithItself)
{
    {
        WindowPanel offscreen(nullptr);
        EXPECT_EQ(offscreen.frame->getPlatformWindow(), nullptr);
        EXPECT_FALSE(offscreen.frame->pumpEvents());
        EXPECT_TRUE(offscreen.frame->idle());   // draws as before, shows nowhere
        // The factory counts what it makes, so zero shows that it was not even called for a null
        // parent.
        EXPECT_EQ(CountedWindow::alive, 0);

        // The first panel is still alive here, so a count of one belongs to this frame alone.
        WindowPanel shown(&host);
        ASSERT_NE(shown.frame->getPlatformWindow(), nullptr);
        EXPECT_EQ(CountedWindow::alive, 1);
        OffscreenWindow& window = WindowOf(shown.frame);
        EXPECT_EQ(window.getParent(), &host);
        EXPECT_EQ(window.getShown().getWidth(), kWidth);
        EXPECT_EQ(window.getShown().getHeight(), kHeight);
        EXPECT_TRUE(shown.frame->pumpEvents());
        // Queued before the window is destroyed, so that there is input waiting which the pump
        // must drop. With an empty queue the check of the button's value would prove nothing.
        window.queueClick(Centre(kButtonRect).x, Centre(kButtonRect).y);
        window.destroy();   // the host's window went away first
        EXPECT_FALSE(shown.frame->pumpEvents());
        EXPECT_EQ(shown.button->getValue(), 0.f);   // nothing delivered after that
        // This frame has not drawn yet, so its first idle has the whole panel to draw although the
        // window is gone.
        EXPECT_TRUE(shown.frame->idle());
    }
    // Both panels ended with the block above. The frame must delete its window object even after
    // destroy() was called on it.
    EXPECT_EQ(CountedWindow::alive, 0);

    // No window can be made: the frame stays offscreen.
    SetPlatformWindowFactory([](void*, const CRect&) -> IPlatformWindow* { return nullptr; });
    // TearDown still restores the right factory, because the fixture's saved one is not touched by
    // the call above.
    WindowPanel none(&host);
    EXPECT_EQ(none.frame->getPlatformWindow(), nullptr);
    EXPECT_TRUE(none.frame->idle());
}

// The list of presented rectangles is cleared before each step, so that each comparison sees just
// what the next idle or render added.
TEST_F(OffscreenTest, IdlePresentsExactlyTheRegionsItDrew)
{
    WindowPanel panel(&host);
    OffscreenWindow& window = WindowOf(panel.frame);
    // The first idle draws the whole panel. Later steps need this done, or their change would be
    // lost in a full redraw.
    EXPECT_TRUE(panel.frame->idle());
    EXPECT_FALSE(window.presented.empty());
    EXPECT_TRUE(ShowsTheBuffer(panel.frame));

    window.presented.clear();
    EXPECT_FALSE(panel.frame->idle());   // nothing changed, nothing shown
    EXPECT_TRUE(window.presented.empty());

    panel.button->setValue(1.f);
    EXPECT_TRUE(panel.frame->idle());
    // Compared as a whole vector: one rectangle, exactly the button's. A second entry or a larger
    // area fails.
    EXPECT_EQ(window.presented, std::vector<CRect>{kButtonRect});
    // The strip holds two images of 40 x 20, and value 1 selects the second. The point (75, 15)
    // lies 5 pixels inside the button, where StripColour(1) is (40, 185, 7).
    EXPECT_EQ(window.getShown().getPixel(75, 15), toolkit_test::StripColour(1));
    EXPECT_TRUE(ShowsTheBuffer(panel.frame));

    // Two changes far apart: two regions, nothing between them.
    window.presented.clear();
    // The button ends at y 30 and the edit begins at y 100. If the two were merged, the window
    // would be given one rectangle from (10, 10) to (170, 120) and the count of two would fail.
    panel.button->setValue(0.f);
    panel.edit->setText("Drive");
    EXPECT_TRUE(panel.frame->idle());
    EXPECT_EQ(window.presented.size(), 2u);
    // Checks membership only, so the order in which the two regions are presented is left open.
    for (const CRect& r : window.presented)
        EXPECT_TRUE(r == kButtonRect || r == kEditRect) << r.left << "," << r.top;
    EXPECT_TRUE(ShowsTheBuffer(panel.frame));

    window.presented.clear();
    // Unlike idle, render draws although nothing has changed, and presents the frame as one
    // rectangle.
    panel.frame->render();
    EXPECT_EQ(window.presented, std::vector<CRect>{CRect(0, 0, kWidth, kHeight)});
}

// One panel serves the whole test, so values carry over from step to step: the button stays at 1
// after the first click, and the knob goes on from where the drag left it.
TEST_F(OffscreenTest, QueuedMouseReachesTheControlsThroughThePump)
{
    WindowPanel panel(&host);
    OffscreenWindow& window = WindowOf(panel.frame);
    // A reference to the recorder's own vector. Clearing the recorder empties that same vector, so
    // the name stays good throughout.
    auto& events = panel.recorder.events;
    const CPoint knob = Centre(kKnobRect), button = Centre(kButtonRect), slider = Centre(kSliderRect);

    window.queueClick(button.x, button.y);
    EXPECT_TRUE(events.empty());   // only the pump delivers
    EXPECT_TRUE(panel.frame->pumpEvents());
    // The value has six decimals because the recorder formats it with std::to_string.
    EXPECT_EQ(events, (std::vector<std::string>{"begin 2", "changed 2 1.000000", "end 2"}));

    // A drag of 20 pixels up: a tenth of the range.
    panel.recorder.clear();
    // The knob starts at 0.5 and y grows downwards, so going from y to y - 20 turns it up. Twenty
    // pixels give 0.1, hence 200 pixels for the full range.
    window.queueMouseDown(knob.x, knob.y);
    window.queueMouseMoved(knob.x, knob.y - 20);
    window.queueMouseUp(knob.x, knob.y - 20);
    panel.frame->pumpEvents();
    EXPECT_FLOAT_EQ(panel.knob->getValue(), 0.6f);
    // Only the ends of the gesture are checked; how many changes are reported between them is not
    // fixed here.
    EXPECT_EQ(events.front(), "begin 1");
    EXPECT_EQ(events.back(), "end 1");

    // The wheel: a hundredth of the range a notch, a thousandth with Shift,
    // each notch one gesture; none at the end of the range or off the controls.
    struct Case {
        // The control is the one whose value is checked afterwards, which need not lie under the
        // point. The reports are three for a turn that changes a value (begin, changed, end) and
        // none otherwise.
        CPoint at;
        float notches;
        int32_t buttons;
        CControl* control;
        float expected;
        size_t reports;
    };
    // The rows depend on their order. The knob goes 0.6, 0.61, 0.59, 0.591, and the slider 0,
    // 0.03, 0. The turn of -5 from 0.03 is cut off at 0 but still changes the value, so it is
    // reported; the next one finds the slider at 0 and is silent. A turn of several notches queued
    // at once makes one set of three reports.
    const Case cases[] = {
        {knob, 1, 0, panel.knob, 0.61f, 3},
        {knob, -2, 0, panel.knob, 0.59f, 3},
        {knob, 1, kShift, panel.knob, 0.591f, 3},
        {slider, 3, 0, panel.slider, 0.03f, 3},
        {slider, -5, 0, panel.slider, 0.f, 3},
        {slider, -1, 0, panel.slider, 0.f, 0},
        {CPoint(100, 300), 1, 0, panel.knob, 0.591f, 0},
        {button, 1, 0, panel.button, 1.f, 0},
    };
    for (const Case& c : cases) {
        panel.recorder.clear();
        window.queueWheel(c.at.x, c.at.y, c.notches, c.buttons);
        panel.frame->pumpEvents();
        // A tolerance, because steps of a hundredth do not add up exactly in a float.
        EXPECT_NEAR(c.control->getValue(), c.expected, 1e-6) << c.at.x << " " << c.notches;
        // Has to stop the test on a mismatch, since the lines below index the first three events.
        ASSERT_EQ(events.size(), c.reports) << c.at.x << " " << c.notches;
        if (c.reports) {
            const std::string tag = std::to_string(c.control->getTag());
            EXPECT_EQ(events[0], "begin " + tag);
            // 8 is the length of "changed " with its space. Cutting after the tag leaves the value
            // out, which has been compared above with a tolerance.
            EXPECT_EQ(events[1].substr(0, 8 + tag.size()), "changed " + tag);
            EXPECT_EQ(events[2], "end " + tag);
        }
    }
}

// Follows the window's keyboard focus through four ways of losing it: Return, a press elsewhere,
// removal of the edit, and Escape in a menu.
TEST_F(OffscreenTest, TheWindowHasTheKeyboardWhileATextEditOrAMenuIsOpen)
{
    WindowPanel panel(&host);
    OffscreenWindow& window = WindowOf(panel.frame);
    const CPoint edit = Centre(kEditRect);
    EXPECT_FALSE(window.hasKeyboardFocus());

    window.queueClick(edit.x, edit.y);
    panel.frame->pumpEvents();
    EXPECT_TRUE(panel.edit->isEditing());
    EXPECT_TRUE(window.hasKeyboardFocus());

    panel.recorder.clear();
    // End puts the caret behind "Pedal", Backspace takes the l, and the typed text makes "Peda
    // Tön". The ö is two bytes in UTF-8, so the text must pass through whole.
    window.queueKey(kKeyEnd);
    window.queueKey(kKeyBackspace);
    window.queueText(" Tön");
    window.queueKey(kKeyReturn);
    panel.frame->pumpEvents();
    EXPECT_STREQ(panel.edit->getText(), "Peda Tön");
    // One report for the whole edit, made when Return commits it and not for each key. The number
    // is the control's value, which typing leaves at 0.
    EXPECT_EQ(panel.recorder.events, (std::vector<std::string>{"changed 3 0.000000"}));
    EXPECT_FALSE(window.hasKeyboardFocus());

    // A press elsewhere commits and hands the keyboard back.
    window.queueClick(edit.x, edit.y);
    // The keys and the closing click wait in the same queue and are delivered by one pump, so the
    // order of queueing decides that the "!" arrives before the commit.
    window.queueKey(kKeyEnd);
    window.queueText("!");
    window.queueClick(Centre(kButtonRect).x, Centre(kButtonRect).y);
    panel.frame->pumpEvents();
    EXPECT_STREQ(panel.edit->getText(), "Peda Tön!");
    EXPECT_FALSE(window.hasKeyboardFocus());

    // Removing the edit while it edits hands the keyboard back too.
    window.queueClick(edit.x, edit.y);
    panel.frame->pumpEvents();
    EXPECT_TRUE(window.hasKeyboardFocus());
    // Holds a reference of the test's own, so that the edit outlives its removal from the frame;
    // the forget below gives it back.
    panel.edit->remember();
    panel.frame->removeView(panel.edit);
    EXPECT_FALSE(window.hasKeyboardFocus());
    panel.edit->forget();

    // An open menu takes Escape.
    auto* menu = new COptionMenu(CRect(10, 200, 170, 220), &panel.recorder, 9);
    // Entries go in before the click, so the menu has something to open with.
    menu->addEntry("One");
    menu->addEntry("Two");
    panel.frame->addView(menu);
    window.queueClick(50, 210);
    panel.frame->pumpEvents();
    // Makes sure that the menu did open; otherwise the check after Escape would pass without
    // Escape having done anything.
    ASSERT_NE(panel.frame->getPopupView(), nullptr);
    EXPECT_TRUE(window.hasKeyboardFocus());
    window.queueKey(kKeyEscape);
    panel.frame->pumpEvents();
    EXPECT_EQ(panel.frame->getPopupView(), nullptr);
    EXPECT_FALSE(window.hasKeyboardFocus());
}

// Gives the test a way to set the base's frame member, which a real editor would fill in its own
// open.
struct VstEditor : AEffGUIEditor {
    using AEffGUIEditor::AEffGUIEditor;
    void attach(CFrame* f) { frame = f; }
};

// The same for the other editor base, so that one template can drive both.
struct ProToolsEditor : PluginGUIEditor {
    using PluginGUIEditor::PluginGUIEditor;
    void attach(CFrame* f) { frame = f; }
};

// The least effect that can carry an editor: no host callback, and a process call that does
// nothing.
struct NoEffect : AudioEffect {
    NoEffect() : AudioEffect(nullptr, 1, 1) {}
    void processReplacing(float**, float**, int32_t) override {}
};

// The editor's idle hands the window's input over, then shows the result.
template <typename Editor>
void IdlePumpsThenDraws(Editor& editor, void* host)
{
    // Works with either editor through attach, idle and close. The panel holds the recorder that
    // the frame and its controls report to, so it must stay alive until close has released the
    // frame.
    auto* panel = new WindowPanel(host);
    editor.attach(panel->frame);   // the editor releases the frame
    OffscreenWindow& window = OffscreenTest::WindowOf(panel->frame);
    // Draws the panel once and gets the first full presentation out of the way, so that the next
    // idle presents nothing but the click's effect.
    editor.idle();
    window.presented.clear();
    window.queueClick(Centre(kButtonRect).x, Centre(kButtonRect).y);
    editor.idle();
    EXPECT_EQ(panel->button->getValue(), 1.f);
    // This is what pins the order. If idle drew first and pumped afterwards, the button would have
    // its new value but nothing would have been presented yet.
    EXPECT_EQ(window.presented, std::vector<CRect>{kButtonRect});
    EXPECT_EQ(window.getShown().getPixel(75, 15), toolkit_test::StripColour(1));
    editor.close();
    // close has released the frame, so the pointer is cleared to keep the panel's destructor from
    // releasing it a second time.
    panel->frame = nullptr;
    delete panel;
}

// Runs the same steps on both editor bases and checks after each that closing the editor also
// deleted the window.
TEST_F(OffscreenTest, EditorIdlePumpsTheWindowBeforeItDraws)
{
    NoEffect effect;
    auto* vst = new VstEditor(&effect);   // the effect deletes it
    vst->open(&host);
    IdlePumpsThenDraws(*vst, &host);
    EXPECT_EQ(CountedWindow::alive, 0);

    // Stands for the process handle; as with host, an address that is not null will do.
    int process = 0;
    ProToolsEditor pt(&process);
    pt.open(&host);
    IdlePumpsThenDraws(pt, &host);
    EXPECT_EQ(CountedWindow::alive, 0);
}

// A click whose report closes the editor: the frame and its window outlive
// the pump that delivered it, and idle then draws nothing.
TEST_F(OffscreenTest, AClickThatClosesTheEditorEndsItsIdleQuietly)
{
    // Closes the editor from inside the report, that is, while the frame is still handing out the
    // click. It hears two clicks, so close also runs a second time on an editor that is already
    // closed.
    struct Closer : CControlListener {
        AEffGUIEditor* editor = nullptr;
        int heard = 0;
        void valueChanged(CControl*) override
        {
            ++heard;
            editor->close();
        }
    } closer;
    NoEffect effect;
    auto* editor = new VstEditor(&effect);
    closer.editor = editor;
    editor->open(&host);
    auto* frame = new CFrame(CRect(0, 0, kWidth, kHeight), &host, nullptr);
    // Without a bitmap the button still takes clicks. The frame owns it from here on.
    frame->addView(new COnOffButton(kButtonRect, &closer, kButtonTag, nullptr));
    editor->attach(frame);
    // Two clicks, so that one is still waiting when the first closes the editor.
    OffscreenTest::WindowOf(frame).queueClick(Centre(kButtonRect).x, Centre(kButtonRect).y);
    OffscreenTest::WindowOf(frame).queueClick(Centre(kButtonRect).x, Centre(kButtonRect).y);
    editor->idle();
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(closer.heard, 2);   // the pump under way delivers the rest
    // The window may live on while the pump runs, but must be gone by the time idle returns.
    EXPECT_EQ(CountedWindow::alive, 0);
    // With no frame left, another idle from the host must simply return.
    editor->idle();
}

#if defined(__linux__)

namespace x11 = brv::x11;

// Packs the same two pixels in six layouts and compares whole rows, padding included.
TEST(X11Translation, PacksPixelsInTheServersFormat)
{
    // The second pixel is white at half alpha. It comes out as full white in each format, so alpha
    // is dropped and not blended in.
    const uint8_t rgba[] = {0x12, 0x34, 0x56, 0xff, 0xff, 0xff, 0xff, 0x80};
    struct Case {
        x11::PixelFormat format;
        std::vector<uint8_t> bytes;
    };
    // The defaults are 32 bits, least significant byte first, with red in the high colour byte:
    // 0x123456 is stored as 56 34 12 00.
    x11::PixelFormat bgr32;
    x11::PixelFormat bgr32Msb;
    bgr32Msb.msbFirst = true;
    x11::PixelFormat packed24;
    packed24.bitsPerPixel = 24;
    // In order: bits per pixel, the unit in bits that a row is padded to, byte order, then the
    // red, green and blue masks.
    x11::PixelFormat rgb565{16, 32, false, 0xf800, 0x07e0, 0x001f};
    x11::PixelFormat rgb565Msb{16, 16, true, 0xf800, 0x07e0, 0x001f};
    x11::PixelFormat rgb32Swapped{32, 32, false, 0x0000ff, 0x00ff00, 0xff0000};
    // 5 bits of 0x12 round to 2, 6 bits of 0x34 to 13, 5 bits of 0x56 to 10:
    // 0x11aa.
    const Case cases[] = {
        {bgr32, {0x56, 0x34, 0x12, 0, 0xff, 0xff, 0xff, 0}},
        {bgr32Msb, {0, 0x12, 0x34, 0x56, 0, 0xff, 0xff, 0xff}},
        {packed24, {0x56, 0x34, 0x12, 0xff, 0xff, 0xff, 0, 0}},   // padded to 32 bits
        {rgb565, {0xaa, 0x11, 0xff, 0xff}},
        {rgb565Msb, {0x11, 0xaa, 0xff, 0xff}},
        {rgb32Swapped, {0x12, 0x34, 0x56, 0, 0xff, 0xff, 0xff, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(x11::IsSupported(c.format));
        ASSERT_EQ(x11::RowBytes(c.format, 2), c.bytes.size()) << c.format.bitsPerPixel;
        // Filled with a value that no expected row contains, so that a byte PackRow leaves
        // unwritten, padding among them, shows up as a difference.
        std::vector<uint8_t> out(c.bytes.size(), 0xee);
        x11::PackRow(c.format, rgba, 2, out.data());
        EXPECT_EQ(out, c.bytes) << c.format.bitsPerPixel << " bits, msb " << c.format.msbFirst;
    }
    x11::PixelFormat eight{8, 8, false, 0xe0, 0x1c, 0x03};
    EXPECT_FALSE(x11::IsSupported(eight));
    EXPECT_EQ(x11::RowBytes(rgb565, 3), 8u);   // 6 bytes, padded to 8
}

// The lists hold a key's symbols by level: plain, shifted, and for the letter the Mod5 pair at
// places 4 and 5. per says how many entries there are, and a level beyond it must not be read.
TEST(X11Translation, PicksTheKeysymOfTheModifiers)
{
    const uint32_t letter[] = {'a', 'A', 'a', 'A', '@', 0x7d9};
    // The zero means no symbol at that level. Shift must then work out the capital itself: 0xe4
    // becomes 0xc4, 0x20 lower, as Latin-1 has it.
    const uint32_t single[] = {0xe4, 0};   // a key with only a-umlaut
    const uint32_t digit[] = {'1', '!'};
    // Mod2 picks the digit and Shift on top of it goes back to the first symbol, just as Shift
    // undoes Lock for a letter.
    const uint32_t keypad[] = {0xff95, 0xffb7};   // KP_Home, KP_7
    struct Case {
        const uint32_t* syms;
        int per;
        uint16_t state;
        uint32_t keysym;
    };
    const Case cases[] = {
        {letter, 6, 0, 'a'},
        {letter, 6, x11::kStateShift, 'A'},
        {letter, 6, x11::kStateLock, 'A'},
        {letter, 6, x11::kStateLock | x11::kStateShift, 'a'},
        {letter, 6, x11::kStateMod5, '@'},
        {letter, 6, x11::kStateMod5 | x11::kStateShift, 0x7d9},
        {letter, 2, x11::kStateMod5, 'a'},   // no third level: the first
        {single, 2, 0, 0xe4},
        {single, 2, x11::kStateShift, 0xc4},
        {single, 1, x11::kStateLock, 0xc4},
        {digit, 2, x11::kStateLock, '1'},   // Caps Lock leaves digits alone
        {digit, 2, x11::kStateShift, '!'},
        {keypad, 2, 0, 0xff95},
        {keypad, 2, x11::kStateMod2, 0xffb7},
        {keypad, 2, x11::kStateMod2 | x11::kStateShift, 0xff95},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x11::KeysymOf(c.syms, c.per, c.state), c.keysym)
            << std::hex << c.syms[0] << " state " << c.state;
}

// Each keysym gives a character with its UTF-8 text, a named key with empty text, or nothing at
// all.
TEST(X11Translation, TurnsKeysymsIntoTheToolkitsKeysAndUtf8)
{
    struct Case {
        uint32_t keysym;
        uint16_t state;
        bool known;
        int32_t key;
        const char* text;
    };
    // A Unicode keysym is 0x1000000 plus the code point, so 0x101f3b8 is U+1F3B8, four bytes in
    // UTF-8. Control and Mod1 suppress characters, but a named key such as Return passes with
    // Control held.
    const Case cases[] = {
        {'a', 0, true, kKeyCharacter, "a"},
        {' ', 0, true, kKeyCharacter, " "},
        {0xe9, 0, true, kKeyCharacter, "\xc3\xa9"},            // e acute, Latin-1
        {0x10020ac, 0, true, kKeyCharacter, "\xe2\x82\xac"},   // euro, Unicode keysym
        {0x20ac, 0, true, kKeyCharacter, "\xe2\x82\xac"},      // euro, its old keysym
        {0x101f3b8, 0, true, kKeyCharacter, "\xf0\x9f\x8e\xb8"},
        {0xffb7, 0, true, kKeyCharacter, "7"},                 // KP_7
        {0xffae, 0, true, kKeyCharacter, "."},                 // KP_Decimal
        {'@', x11::kStateMod5, true, kKeyCharacter, "@"},      // AltGr types
        {'a', x11::kStateControl, false, 0, ""},               // shortcuts do not
        {'a', x11::kStateMod1, false, 0, ""},
        {0x1000007, 0, false, 0, ""},                          // a control character
        {0x100d800, 0, false, 0, ""},                          // a lone surrogate
        {0xffe1, 0, false, 0, ""},                             // Shift itself
        {0xff0d, 0, true, kKeyReturn, ""},
        {0xff8d, 0, true, kKeyEnter, ""},
        {0xff1b, 0, true, kKeyEscape, ""},
        {0xff08, 0, true, kKeyBackspace, ""},
        {0xffff, 0, true, kKeyDelete, ""},
        {0xff9f, 0, true, kKeyDelete, ""},
        {0xff51, 0, true, kKeyLeft, ""},
        {0xff53, 0, true, kKeyRight, ""},
        {0xff50, 0, true, kKeyHome, ""},
        {0xff57, 0, true, kKeyEnd, ""},
        {0xff09, 0, true, kKeyTab, ""},
        {0xff0d, x11::kStateControl, true, kKeyReturn, ""},
    };
    for (const Case& c : cases) {
        int32_t key = -1;
        // Both outputs start with values that no case expects. The text must therefore be emptied
        // even when the keysym is not known.
        char text[8] = "x";
        EXPECT_EQ(x11::TranslateKeysym(c.keysym, c.state, &key, text), c.known) << std::hex << c.keysym;
        // For an unknown keysym the key is left open, so it is not compared.
        if (c.known) {
            EXPECT_EQ(key, c.key) << std::hex << c.keysym;
        }
        EXPECT_STREQ(text, c.text) << std::hex << c.keysym;
    }
}

#endif

} // namespace
