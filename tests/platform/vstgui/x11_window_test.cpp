// The frame's XCB window on a real X server: a parent window made here on a
// connection of the test's own, the frame's window as its child, pixels
// read back, events sent to it, and the parent taken away early. Skipped
// without a display, unless BRV_REQUIRE_DISPLAY is set (the CI run under
// xvfb-run), where a missing server fails.
#if defined(__linux__)

#include "tests/kit/x11_fixture.h"
#include "window_fixture.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <thread>

using namespace window_test;
using x11_test::OpenDescriptors;
using x11_test::Reply;

namespace {

// Adds to the kit's fixture what needs a CFrame: finding its window's id and comparing the window
// with the back buffer.
struct X11Test : x11_test::X11Fixture {
    static xcb_window_t WindowOf(CFrame* frame)
    {
        // The handle is a pointer that carries the X window id as a number, so it goes through
        // uintptr_t before being narrowed to the id's 32 bits.
        return xcb_window_t(reinterpret_cast<uintptr_t>(frame->getPlatformWindow()->getNativeHandle()));
    }
    ::testing::AssertionResult showsTheBuffer(CFrame* frame, const CRect& area)
    {
        return windowShows(WindowOf(frame), frame->getBackBuffer(), area);
    }
    ::testing::AssertionResult eventuallyShows(CFrame* frame, const CRect& area, bool pump = false)
    {
        ::testing::AssertionResult last = ::testing::AssertionFailure();
        // The server works in its own time, so the comparison is repeated until it holds. The last
        // result is kept, so that a failure still says what differed. With pump set, the frame is
        // handed over too, for changes it learns of through an event.
        Eventually([&] { return bool(last = showsTheBuffer(frame, area)); }, pump ? frame : nullptr);
        return last;
    }
};

// Looks at the window from the test's own connection, so it sees what the server has and not what
// the frame believes.
TEST_F(X11Test, TheChildWindowShowsTheBackBufferAndItsExposedParts)
{
    WindowPanel panel(host());
    ASSERT_NE(panel.frame->getPlatformWindow(), nullptr);
    const xcb_window_t child = WindowOf(panel.frame);
    EXPECT_EQ(childrenOfParent(), std::vector<xcb_window_t>{child});
    {
        Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, child), nullptr));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->x, 0);
        EXPECT_EQ(g->y, 0);
        EXPECT_EQ(g->width, kWidth);
        EXPECT_EQ(g->height, kHeight);
    }
    // The frame's requests travel on another connection, so the window may not be mapped yet when
    // first asked.
    EXPECT_TRUE(Eventually([&] {
        Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, child), nullptr));
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }));
    const CRect whole(0, 0, kWidth, kHeight);
    EXPECT_TRUE(panel.frame->idle());
    EXPECT_TRUE(eventuallyShows(panel.frame, whole));

    // A change shows only its region: paint the rest over from here, and
    // only the button's rectangle becomes the buffer's again.
    xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, child, XCB_GC_FOREGROUND, &screen->white_pixel);
    const xcb_rectangle_t all{0, 0, kWidth, kHeight};
    xcb_poly_fill_rectangle(connection, child, gc, 1, &all);
    // The server keeps no order between two connections. Without waiting here, the white fill
    // could land after the frame's drawing and cover the button.
    sync();
    panel.button->setValue(1.f);
    EXPECT_TRUE(panel.frame->idle());
    EXPECT_TRUE(eventuallyShows(panel.frame, kButtonRect));
    // The rest must still be white. If idle had sent the whole buffer, this would match.
    EXPECT_FALSE(showsTheBuffer(panel.frame, whole));
    // An expose of the whole window brings the rest back.
    xcb_clear_area(connection, 1, child, 0, 0, 0, 0);
    // Zero width and height in the clear reach to the window's edges, and the 1 asks for an Expose
    // event. The request sits in the connection's buffer until it is flushed.
    xcb_flush(connection);
    // Pumps while waiting, since the frame repaints in answer to the Expose event.
    EXPECT_TRUE(eventuallyShows(panel.frame, whole, true));
    xcb_free_gc(connection, gc);
}

// Events are made by hand and sent to the child window, so the pointer of the server is not
// involved.
TEST_F(X11Test, ClicksDragsAndTheWheelReachTheControls)
{
    WindowPanel panel(host());
    ASSERT_NE(panel.frame->getPlatformWindow(), nullptr);
    const xcb_window_t child = WindowOf(panel.frame);
    auto& events = panel.recorder.events;

    sendClick(child, 1, Centre(kButtonRect));
    ASSERT_TRUE(PumpUntil(panel.frame, [&] { return events.size() >= 3; }));
    // One more pump, so that a surplus report would arrive before the exact comparison.
    panel.frame->pumpEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"begin 2", "changed 2 1.000000", "end 2"}));
    EXPECT_EQ(panel.button->getValue(), 1.f);

    // A drag 20 pixels up, as separate motions: a tenth of the range.
    panel.recorder.clear();
    const CPoint knob = Centre(kKnobRect);
    sendButton(child, XCB_BUTTON_PRESS, 1, knob);
    for (int dy = 5; dy <= 20; dy += 5) {
        xcb_motion_notify_event_t m;
        // Clears the fields not set below, since the struct is sent to the server as raw bytes.
        std::memset(&m, 0, sizeof m);
        m.response_type = XCB_MOTION_NOTIFY;
        // Event times are in milliseconds and come from the fixture's clock, which has to keep
        // moving forward.
        m.time = clock += 10;
        m.root = screen->root;
        m.event = child;
        m.event_x = int16_t(knob.x);
        m.event_y = int16_t(knob.y - dy);
        // Says that button 1 is held during the motion, which makes it a drag.
        m.state = XCB_BUTTON_MASK_1;
        m.same_screen = 1;
        // With an empty event mask the server delivers to the client that created the window,
        // which is the frame's connection.
        xcb_send_event(connection, 0, child, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    }
    // The state of an X button event is the one just before it, so the release still shows button
    // 1 as held.
    sendButton(child, XCB_BUTTON_RELEASE, 1, CPoint(knob.x, knob.y - 20), XCB_BUTTON_MASK_1);
    xcb_flush(connection);
    ASSERT_TRUE(PumpUntil(panel.frame, [&] { return !events.empty() && events.back() == "end 1"; }));
    EXPECT_FLOAT_EQ(panel.knob->getValue(), 0.6f);
    EXPECT_EQ(events.front(), "begin 1");

    // Button 4 is the wheel turned up, 5 down; their releases mean nothing.
    panel.recorder.clear();
    sendClick(child, 4, knob);
    sendClick(child, 4, knob);
    sendClick(child, 5, knob);
    // Three wheel clicks at three reports each make nine. Two up and one down take the knob from
    // 0.6 to 0.61; a release that counted would change both numbers.
    ASSERT_TRUE(PumpUntil(panel.frame, [&] { return events.size() >= 9; }));
    EXPECT_NEAR(panel.knob->getValue(), 0.61f, 1e-6);
    EXPECT_EQ(events.size(), 9u);

    // Two presses in quick succession are a double click: the knob's default.
    panel.recorder.clear();
    // Moves a second on, so that the first press below is not taken together with an earlier one.
    clock += 1000;
    sendClick(child, 1, knob);
    sendClick(child, 1, knob);
    ASSERT_TRUE(PumpUntil(panel.frame, [&] { return panel.knob->getValue() == 0.5f; }));
}

// Needs keycodes from the server's own keymap, since the window translates them back through it. A
// key that is not found comes back as 0 and skips the test.
TEST_F(X11Test, TypedKeysReachTheFocusedTextEdit)
{
    const xcb_keycode_t h = keycodeOf('h'), i = keycodeOf('i'), enter = keycodeOf(0xff0d),
                        end = keycodeOf(0xff57), backspace = keycodeOf(0xff08);
    if (!h || !i || !enter || !end || !backspace)
        GTEST_SKIP() << "the server's keymap lacks a key of the test";
    WindowPanel panel(host());
    ASSERT_NE(panel.frame->getPlatformWindow(), nullptr);
    const xcb_window_t child = WindowOf(panel.frame);
    // Asks the server who has the keyboard. A failed reply gives 0, which is not the child's id.
    auto focus = [&] {
        Reply<xcb_get_input_focus_reply_t> f(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return f ? f->focus : xcb_window_t(0);
    };

    sendClick(child, 1, Centre(kEditRect));
    ASSERT_TRUE(PumpUntil(panel.frame, [&] { return panel.edit->isEditing(); }));
    // The edit opens as soon as the click is pumped, but the focus request still has to reach the
    // server, hence a second wait.
    EXPECT_TRUE(PumpUntil(panel.frame, [&] { return focus() == child; }));

    panel.recorder.clear();
    // End and five Backspaces empty "Pedal". Then Shift+h and i give "Hi", and an h with Control
    // must add nothing.
    sendKey(child, end, 0);
    for (int n = 0; n < 5; ++n)
        sendKey(child, backspace, 0);
    sendKey(child, h, 1);   // Shift
    sendKey(child, i, 0);
    sendKey(child, h, 4);   // Control: a shortcut, not text
    sendKey(child, enter, 0);
    xcb_flush(connection);
    ASSERT_TRUE(PumpUntil(panel.frame, [&] { return !panel.edit->isEditing(); }));
    EXPECT_STREQ(panel.edit->getText(), "Hi");
    EXPECT_EQ(panel.recorder.events, (std::vector<std::string>{"changed 3 0.000000"}));
    EXPECT_TRUE(PumpUntil(panel.frame, [&] { return focus() != child; }));   // handed back
}

// Destroys the window from the test's connection, once through its parent and once directly.
TEST_F(X11Test, AWindowDestroyedUnderTheFrameLeavesItQuiet)
{
    for (bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst ? "the parent destroyed" : "our window destroyed");
        if (!parent)
            makeParent();
        WindowPanel panel(host());
        ASSERT_NE(panel.frame->getPlatformWindow(), nullptr);
        EXPECT_TRUE(panel.frame->idle());
        EXPECT_TRUE(panel.frame->pumpEvents());
        // Destroying a window takes its children with it, so in the first pass the frame's window
        // goes along with the parent.
        xcb_destroy_window(connection, parentFirst ? parent : WindowOf(panel.frame));
        // The id is dead now. Zero marks that, and the check at the top of the loop then makes a
        // new parent for the next pass.
        if (parentFirst)
            parent = 0;
        sync();
        // The frame hears of the loss through an event, so pumpEvents may still return true a few
        // times before it turns false.
        EXPECT_TRUE(PumpUntil(panel.frame, [&] { return !panel.frame->pumpEvents(); }));
        // Drawing, focus and input after that do nothing, and the frame goes
        // quietly.
        panel.button->setValue(1.f);
        // Still true: the button changed and the back buffer is drawn, though there is no window
        // to show it in.
        EXPECT_TRUE(panel.frame->idle());
        panel.frame->render();
        panel.frame->setFocusView(panel.edit);
        panel.frame->setFocusView(nullptr);
        EXPECT_FALSE(panel.frame->pumpEvents());
    }
    // Destroyed, and the frame goes before it hears of it.
    makeParent();
    WindowPanel panel(host());
    ASSERT_NE(panel.frame->getPlatformWindow(), nullptr);
    xcb_destroy_window(connection, parent);
    parent = 0;
    // The panel ends here without having pumped, so its destructor meets a window that the server
    // has already destroyed.
    sync();
}

// Tries an id that names no window and the address of a variable. Both must leave the frame
// offscreen but able to draw.
TEST_F(X11Test, ANonWindowParentMakesNoWindow)
{
    xcb_window_t unused = xcb_generate_id(connection);   // never created
    for (void* p : {reinterpret_cast<void*>(uintptr_t(unused)), static_cast<void*>(&unused)}) {
        WindowPanel panel(p);
        EXPECT_EQ(panel.frame->getPlatformWindow(), nullptr);
        EXPECT_TRUE(panel.frame->idle());
    }
}

TEST_F(X11Test, TwentyFramesInARowLeaveNothingBehind)
{
    // Counted before the first frame, with the fixture's own connection already open, so that it
    // is in both numbers.
    const int descriptors = OpenDescriptors();
    for (int n = 0; n < 20; ++n) {
        WindowPanel panel(host());
        ASSERT_NE(panel.frame->getPlatformWindow(), nullptr) << n;
        panel.frame->idle();
        panel.frame->pumpEvents();
        // The click may still be on its way when the panel is destroyed, so a frame is also closed
        // with input pending.
        sendClick(WindowOf(panel.frame), 1, Centre(kButtonRect));
        panel.frame->pumpEvents();
    }
    // The server removes the windows in its own time, so this is polled. Descriptors belong to
    // this process and can be compared at once.
    EXPECT_TRUE(Eventually([&] { return childrenOfParent().empty(); }));
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

} // namespace

#endif
