#pragma once
// The host's side of an X server for window tests: a connection of the
// test's own (retried while a server resets), a parent window of the panel's
// size, events sent to a window, and a window's pixels read back and decoded
// from the server's description of its formats. Skips without a display,
// unless BRV_REQUIRE_DISPLAY is set (the CI run under xvfb-run), where a
// missing server fails.
#include "platform/vstgui/DrawContext.h"
#include "platform/vstgui/View.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <thread>
#include <vector>

namespace x11_test {

constexpr int kWidth = 185, kHeight = 320;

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
inline int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// A test's own connection to the X server with a parent window of the
// panel's size, as a host makes it.
struct X11Fixture : ::testing::Test {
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
    ::testing::AssertionResult windowShows(xcb_window_t child, const CDrawContext& buffer, const CRect& area)
    {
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

    std::vector<xcb_window_t> childrenOfParent() { return childrenOf(parent); }
    std::vector<xcb_window_t> childrenOf(xcb_window_t window)
    {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree)
            return {};
        const xcb_window_t* c = xcb_query_tree_children(tree.p);
        return std::vector<xcb_window_t>(c, c + xcb_query_tree_children_length(tree.p));
    }
};


} // namespace x11_test
