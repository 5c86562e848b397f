// The frame's XCB window on a real X server: a parent window made here on a
// connection of the test's own, the frame's window as its child, pixels
// read back, events sent to it, and the parent taken away early. Skipped
// without a display, unless BRV_REQUIRE_DISPLAY is set (the CI run under
// xvfb-run), where a missing server fails.
#if defined(__linux__)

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

namespace {

template <typename T>
struct Reply {
    T* p;
    explicit Reply(T* p) : p(p) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Open file descriptors of this process (a connection is one).
int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

struct X11Test : ::testing::Test {
    xcb_connection_t* connection = nullptr;
    const xcb_screen_t* screen = nullptr;
    xcb_window_t parent = 0;
    xcb_timestamp_t clock = 1000;

    void SetUp() override
    {
        const bool required = std::getenv("BRV_REQUIRE_DISPLAY") != nullptr;
        const char* display = std::getenv("DISPLAY");
        // A server whose last client left resets, and refuses a moment.
        for (int attempt = 0; display && *display && !connection && attempt < 100; ++attempt) {
            connection = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(connection)) {
                xcb_disconnect(connection);
                connection = nullptr;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (!connection) {
            if (required)
                FAIL() << "no X server answers (DISPLAY=" << (display ? display : "") << ")";
            GTEST_SKIP() << "no X display";
        }
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        makeParent();
    }
    // The host's window: mapped on the root, the panel's size.
    void makeParent()
    {
        parent = xcb_generate_id(connection);
        const uint32_t values[] = {screen->black_pixel};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0, kWidth,
                          kHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection, parent);
        sync();
    }
    void TearDown() override
    {
        if (connection) {
            if (parent)
                xcb_destroy_window(connection, parent);
            xcb_disconnect(connection);
        }
    }

    // Waits until the server has handled everything sent on this connection.
    void sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    void* host() const { return reinterpret_cast<void*>(uintptr_t(parent)); }
    static xcb_window_t WindowOf(CFrame* frame)
    {
        return xcb_window_t(reinterpret_cast<uintptr_t>(frame->getPlatformWindow()->getNativeHandle()));
    }

    // Waits until done() holds, for at most two seconds: the frame's
    // connection and ours reach the server apart, so what one sent shows
    // on the other a little later. The frame, when given, is pumped.
    static bool Eventually(const std::function<bool()>& done, CFrame* frame = nullptr)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (frame)
                frame->pumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static bool PumpUntil(CFrame* frame, const std::function<bool()>& done)
    {
        return Eventually(done, frame);
    }
    ::testing::AssertionResult eventuallyShows(CFrame* frame, const CRect& area, bool pump = false)
    {
        ::testing::AssertionResult last = ::testing::AssertionFailure();
        Eventually([&] { return bool(last = showsTheBuffer(frame, area)); }, pump ? frame : nullptr);
        return last;
    }

    void sendButton(xcb_window_t to, uint8_t type, xcb_button_t button, CPoint at, uint16_t state = 0)
    {
        xcb_button_press_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = type;
        e.detail = button;
        e.time = clock += 50;
        e.root = screen->root;
        e.event = to;
        e.event_x = int16_t(at.x);
        e.event_y = int16_t(at.y);
        e.state = state;
        e.same_screen = 1;
        xcb_send_event(connection, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    }
    void sendClick(xcb_window_t to, xcb_button_t button, CPoint at)
    {
        sendButton(to, XCB_BUTTON_PRESS, button, at);
        sendButton(to, XCB_BUTTON_RELEASE, button, at, button == 1 ? XCB_BUTTON_MASK_1 : 0);
        xcb_flush(connection);
    }
    void sendKey(xcb_window_t to, xcb_keycode_t code, uint16_t state)
    {
        xcb_key_press_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_KEY_PRESS;
        e.detail = code;
        e.time = clock += 50;
        e.root = screen->root;
        e.event = to;
        e.state = state;
        e.same_screen = 1;
        xcb_send_event(connection, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    }
    // The keycode whose first keysym is sym, or 0.
    xcb_keycode_t keycodeOf(uint32_t sym)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
            connection,
            xcb_get_keyboard_mapping(connection, setup->min_keycode,
                                     uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr));
        if (!map)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.p);
        const int per = map->keysyms_per_keycode;
        const int count = xcb_get_keyboard_mapping_keysyms_length(map.p) / (per ? per : 1);
        for (int k = 0; k < count; ++k)
            if (syms[k * per] == sym)
                return xcb_keycode_t(setup->min_keycode + k);
        return 0;
    }

    // The window's pixels in area as the server holds them, decoded here
    // from the server's description of its formats.
    ::testing::AssertionResult showsTheBuffer(CFrame* frame, const CRect& area)
    {
        const xcb_window_t child = WindowOf(frame);
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, child, 0, 0, kWidth, kHeight, ~0u),
            nullptr));
        if (!image)
            return ::testing::AssertionFailure() << "no image of the window";
        const xcb_setup_t* setup = xcb_get_setup(connection);
        int bpp = 0, pad = 0;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == image->depth) {
                bpp = f.data->bits_per_pixel;
                pad = f.data->scanline_pad;
            }
        const xcb_visualtype_t* visual = nullptr;
        for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == image->visual)
                    visual = v.data;
        if (!visual || bpp < 16)
            return ::testing::AssertionFailure() << "unexpected format: " << bpp << " bits";
        const uint8_t* data = xcb_get_image_data(image.p);
        const size_t stride = (size_t(kWidth) * bpp + pad - 1) / pad * pad / 8;
        const bool msb = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        auto channel = [](uint32_t v, uint32_t mask) {
            int shift = __builtin_ctz(mask);
            uint32_t top = mask >> shift;
            return int(((v & mask) >> shift) * 255 / top);
        };
        const CDrawContext& buffer = frame->getBackBuffer();
        for (int y = int(area.top); y < int(area.bottom); ++y)
            for (int x = int(area.left); x < int(area.right); ++x) {
                const uint8_t* p = data + size_t(y) * stride + size_t(x) * size_t(bpp / 8);
                uint32_t v = 0;
                for (int b = 0; b < bpp / 8; ++b)
                    v |= uint32_t(p[b]) << (8 * (msb ? bpp / 8 - 1 - b : b));
                const CColor want = buffer.getPixel(x, y);
                const int r = channel(v, visual->red_mask), g = channel(v, visual->green_mask),
                          b = channel(v, visual->blue_mask);
                // Fewer than 8 bits a channel lose the low bits.
                const int tolerance = visual->bits_per_rgb_value >= 8 ? 0 : 255 >> visual->bits_per_rgb_value;
                if (std::abs(r - want.red) > tolerance || std::abs(g - want.green) > tolerance ||
                    std::abs(b - want.blue) > tolerance)
                    return ::testing::AssertionFailure()
                           << "at " << x << ", " << y << ": " << r << " " << g << " " << b << " for "
                           << int(want.red) << " " << int(want.green) << " " << int(want.blue);
            }
        return ::testing::AssertionSuccess();
    }

    std::vector<xcb_window_t> childrenOfParent()
    {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
        if (!tree)
            return {};
        const xcb_window_t* c = xcb_query_tree_children(tree.p);
        return std::vector<xcb_window_t>(c, c + xcb_query_tree_children_length(tree.p));
    }
};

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
    sync();
    panel.button->setValue(1.f);
    EXPECT_TRUE(panel.frame->idle());
    EXPECT_TRUE(eventuallyShows(panel.frame, kButtonRect));
    EXPECT_FALSE(showsTheBuffer(panel.frame, whole));
    // An expose of the whole window brings the rest back.
    xcb_clear_area(connection, 1, child, 0, 0, 0, 0);
    xcb_flush(connection);
    EXPECT_TRUE(eventuallyShows(panel.frame, whole, true));
    xcb_free_gc(connection, gc);
}

TEST_F(X11Test, ClicksDragsAndTheWheelReachTheControls)
{
    WindowPanel panel(host());
    ASSERT_NE(panel.frame->getPlatformWindow(), nullptr);
    const xcb_window_t child = WindowOf(panel.frame);
    auto& events = panel.recorder.events;

    sendClick(child, 1, Centre(kButtonRect));
    ASSERT_TRUE(PumpUntil(panel.frame, [&] { return events.size() >= 3; }));
    panel.frame->pumpEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"begin 2", "changed 2 1.000000", "end 2"}));
    EXPECT_EQ(panel.button->getValue(), 1.f);

    // A drag 20 pixels up, as separate motions: a tenth of the range.
    panel.recorder.clear();
    const CPoint knob = Centre(kKnobRect);
    sendButton(child, XCB_BUTTON_PRESS, 1, knob);
    for (int dy = 5; dy <= 20; dy += 5) {
        xcb_motion_notify_event_t m;
        std::memset(&m, 0, sizeof m);
        m.response_type = XCB_MOTION_NOTIFY;
        m.time = clock += 10;
        m.root = screen->root;
        m.event = child;
        m.event_x = int16_t(knob.x);
        m.event_y = int16_t(knob.y - dy);
        m.state = XCB_BUTTON_MASK_1;
        m.same_screen = 1;
        xcb_send_event(connection, 0, child, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    }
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
    ASSERT_TRUE(PumpUntil(panel.frame, [&] { return events.size() >= 9; }));
    EXPECT_NEAR(panel.knob->getValue(), 0.61f, 1e-6);
    EXPECT_EQ(events.size(), 9u);

    // Two presses in quick succession are a double click: the knob's default.
    panel.recorder.clear();
    clock += 1000;
    sendClick(child, 1, knob);
    sendClick(child, 1, knob);
    ASSERT_TRUE(PumpUntil(panel.frame, [&] { return panel.knob->getValue() == 0.5f; }));
}

TEST_F(X11Test, TypedKeysReachTheFocusedTextEdit)
{
    const xcb_keycode_t h = keycodeOf('h'), i = keycodeOf('i'), enter = keycodeOf(0xff0d),
                        end = keycodeOf(0xff57), backspace = keycodeOf(0xff08);
    if (!h || !i || !enter || !end || !backspace)
        GTEST_SKIP() << "the server's keymap lacks a key of the test";
    WindowPanel panel(host());
    ASSERT_NE(panel.frame->getPlatformWindow(), nullptr);
    const xcb_window_t child = WindowOf(panel.frame);
    auto focus = [&] {
        Reply<xcb_get_input_focus_reply_t> f(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return f ? f->focus : xcb_window_t(0);
    };

    sendClick(child, 1, Centre(kEditRect));
    ASSERT_TRUE(PumpUntil(panel.frame, [&] { return panel.edit->isEditing(); }));
    EXPECT_TRUE(PumpUntil(panel.frame, [&] { return focus() == child; }));

    panel.recorder.clear();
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
        xcb_destroy_window(connection, parentFirst ? parent : WindowOf(panel.frame));
        if (parentFirst)
            parent = 0;
        sync();
        EXPECT_TRUE(PumpUntil(panel.frame, [&] { return !panel.frame->pumpEvents(); }));
        // Drawing, focus and input after that do nothing, and the frame goes
        // quietly.
        panel.button->setValue(1.f);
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
    sync();
}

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
    const int descriptors = OpenDescriptors();
    for (int n = 0; n < 20; ++n) {
        WindowPanel panel(host());
        ASSERT_NE(panel.frame->getPlatformWindow(), nullptr) << n;
        panel.frame->idle();
        panel.frame->pumpEvents();
        sendClick(WindowOf(panel.frame), 1, Centre(kButtonRect));
        panel.frame->pumpEvents();
    }
    EXPECT_TRUE(Eventually([&] { return childrenOfParent().empty(); }));
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

} // namespace

#endif
