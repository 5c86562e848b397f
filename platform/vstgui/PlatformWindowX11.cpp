// The frame's window on X11, through XCB: a child of the host's window on a
// connection of its own. XCB hands protocol errors over as events instead of
// ending the process, so a host that destroys its window while we still hold
// ours only makes ours go quiet.
#include "platform/vstgui/PlatformWindowX11.h"

#include "platform/vstgui/PlatformWindow.h"
#include "platform/vstgui/View.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace brv::x11 {

namespace {

// A mask of 0 gives 32, and shifting a 32-bit value by that is undefined, so Channel turns a zero
// mask away first. The mask 0xf800 gives 11.
int LowestBit(uint32_t mask)
{
    int shift = 0;
    while (shift < 32 && !(mask & (1u << shift)))
        ++shift;
    return shift;
}

// An 8-bit channel scaled into the mask's bits.
uint32_t Channel(uint8_t c, uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = LowestBit(mask);
    const uint64_t top = mask >> shift;
    // Adding 127 before the division rounds to the nearest step. With the mask 0xf800, top is 31:
    // a channel of 128 becomes (3968 + 127) / 255 = 16 and lands as 0x8000, and 255 becomes 31,
    // the full mask. The product is 64 bits wide because a wide mask times 255 would overflow 32.
    return uint32_t((uint64_t(c) * top + 127) / 255 << shift) & mask;
}

// The two case ranges lie 0x20 apart, which KeysymOf relies on to convert between them. The
// division sign 0xf7 and the multiplication sign 0xd7 sit inside the ranges but have no case; 0xdf
// and 0xff stay out because they have no partner at that distance.
bool IsLatin1Lower(uint32_t s)
{
    return (s >= 'a' && s <= 'z') || (s >= 0xe0 && s <= 0xfe && s != 0xf7);
}

bool IsLatin1Upper(uint32_t s)
{
    return (s >= 'A' && s <= 'Z') || (s >= 0xc0 && s <= 0xde && s != 0xd7);
}

bool IsKeypad(uint32_t s)
{
    return s >= 0xff80 && s <= 0xffbd;
}

// Writes up to four bytes and a terminating zero, so out needs room for five. The code point
// 0x20ac takes the three-byte branch and gives e2 82 ac. Surrogates and values past 0x10ffff are
// not checked here; CodePointOf filters them out beforehand.
size_t EncodeUtf8(uint32_t cp, char* out)
{
    size_t n = 0;
    if (cp < 0x80) {
        out[n++] = char(cp);
    } else if (cp < 0x800) {
        out[n++] = char(0xc0 | (cp >> 6));
        out[n++] = char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out[n++] = char(0xe0 | (cp >> 12));
        out[n++] = char(0x80 | ((cp >> 6) & 0x3f));
        out[n++] = char(0x80 | (cp & 0x3f));
    } else {
        out[n++] = char(0xf0 | (cp >> 18));
        out[n++] = char(0x80 | ((cp >> 12) & 0x3f));
        out[n++] = char(0x80 | ((cp >> 6) & 0x3f));
        out[n++] = char(0x80 | (cp & 0x3f));
    }
    out[n] = 0;
    return n;
}

// The code point a keysym types, or 0.
uint32_t CodePointOf(uint32_t s)
{
    // Latin-1 keysyms are equal to their code points; the gaps left out are the control ranges.
    if ((s >= 0x20 && s <= 0x7e) || (s >= 0xa0 && s <= 0xff))
        return s;
    // Unicode keysyms are the code point plus 0x01000000, so the upper bound stands for 0x10ffff,
    // the last code point.
    if (s >= 0x01000000 && s <= 0x0110ffff) {
        uint32_t cp = s - 0x01000000;
        bool control = cp < 0x20 || (cp >= 0x7f && cp < 0xa0);
        bool surrogate = cp >= 0xd800 && cp <= 0xdfff;
        return control || surrogate ? 0 : cp;
    }
    // These keypad keysyms lie 0xff80 above their ASCII characters: 0xffb5 - 0xff80 = 0x35, the
    // digit 5.
    if (s >= 0xffaa && s <= 0xffb9)   // keypad * + , - . / and digits
        return s - 0xff80;
    if (s == 0xff80)
        return ' ';
    if (s == 0xffbd)
        return '=';
    if (s == 0x20ac)   // the euro sign predates the Unicode keysyms
        return 0x20ac;
    return 0;
}

} // namespace

// PackRow writes whole bytes and RowBytes divides by the pad, so other depths and a pad of 0 must
// be refused here. A bitsPerPixel of 0, which open leaves when the server lists no format for the
// depth, fails too.
bool IsSupported(const PixelFormat& f)
{
    return (f.bitsPerPixel == 16 || f.bitsPerPixel == 24 || f.bitsPerPixel == 32) &&
           (f.scanlinePad == 8 || f.scanlinePad == 16 || f.scanlinePad == 32) && f.redMask &&
           f.greenMask && f.blueMask;
}

// Rounds the row up to the scanline pad. Three pixels of 24 bits with a pad of 32 are 72 bits,
// rounded to 96, or 12 bytes.
size_t RowBytes(const PixelFormat& f, int width)
{
    const size_t bits = size_t(width) * size_t(f.bitsPerPixel);
    const size_t pad = size_t(f.scanlinePad);
    return (bits + pad - 1) / pad * pad / 8;
}

// Fills exactly RowBytes(f, width) bytes of out, which the caller must provide. The fourth byte of
// each source pixel is skipped.
void PackRow(const PixelFormat& f, const uint8_t* rgba, int width, uint8_t* out)
{
    const int bytes = f.bitsPerPixel / 8;
    for (int x = 0; x < width; ++x, rgba += 4) {
        const uint32_t v = Channel(rgba[0], f.redMask) | Channel(rgba[1], f.greenMask) |
                           Channel(rgba[2], f.blueMask);
        for (int b = 0; b < bytes; ++b) {
            // The server's image byte order decides which end of the value goes first: 0x00112233
            // in four bytes is sent as 33 22 11 00, or as 00 11 22 33 when msbFirst is set.
            const int shift = 8 * (f.msbFirst ? bytes - 1 - b : b);
            *out++ = uint8_t(v >> shift);
        }
    }
    // Clears the padding after the last pixel, so that no bytes of an earlier image in the reused
    // buffer go to the server.
    std::memset(out, 0, RowBytes(f, width) - size_t(width) * size_t(bytes));
}

// Picks one keysym from a key's row of the keyboard table. Columns 0 and 1 are the plain and
// shifted symbols, columns 4 and 5 those used with Mod5; a key with nothing in column 4 falls back
// to the first pair. Columns beyond per read as 0, so short rows are fine.
uint32_t KeysymOf(const uint32_t* syms, int per, uint16_t state)
{
    auto at = [&](int i) { return i < per ? syms[i] : 0u; };
    const int group = (state & kStateMod5) && at(4) ? 4 : 0;
    uint32_t lower = at(group), upper = at(group + 1);
    // A key with one keysym: a letter has its two cases, others the same
    // symbol shifted or not.
    if (!upper) {
        upper = lower;
        if (IsLatin1Lower(lower))
            upper = lower - 0x20;
        else if (IsLatin1Upper(lower))
            lower = lower + 0x20;
    }
    const bool shift = (state & kStateShift) != 0;
    // With Mod2 set the keypad's shifted column holds the digits, and Shift swaps back to the
    // other one: a row of 0xff95 and 0xffb7 gives 7, but Home while Shift is down.
    if ((state & kStateMod2) && IsKeypad(upper))
        return shift ? lower : upper;
    const bool letter = lower != upper && IsLatin1Lower(lower);
    // Lock reverses Shift for letters only: Lock alone gives the upper case, Lock with Shift the
    // lower, and a key with 1 and ! ignores Lock.
    return shift != ((state & kStateLock) && letter) ? upper : lower;
}

// Sets key and returns true for a key the frame can use. On false key is left untouched and utf8
// is empty. The buffer needs five bytes, as EncodeUtf8 requires. Named keys are matched first, so
// they pass whatever modifiers are held.
bool TranslateKeysym(uint32_t s, uint16_t state, int32_t* key, char* utf8)
{
    utf8[0] = 0;
    switch (s) {
    case 0xff0d: *key = kKeyReturn; return true;
    case 0xff8d: *key = kKeyEnter; return true;
    case 0xff1b: *key = kKeyEscape; return true;
    case 0xff08: *key = kKeyBackspace; return true;
    // The second keysym in this and the following cases is the keypad's own version of the key,
    // except 0xfe20, which is what Shift with Tab commonly produces.
    case 0xffff: case 0xff9f: *key = kKeyDelete; return true;
    case 0xff51: case 0xff96: *key = kKeyLeft; return true;
    case 0xff53: case 0xff98: *key = kKeyRight; return true;
    case 0xff50: case 0xff95: *key = kKeyHome; return true;
    case 0xff57: case 0xff9c: *key = kKeyEnd; return true;
    case 0xff09: case 0xfe20: *key = kKeyTab; return true;
    default: break;
    }
    const uint32_t cp = CodePointOf(s);
    // A character with Control or Mod1 is a shortcut rather than text and is not reported.
    if (!cp || (state & (kStateControl | kStateMod1)))
        return false;
    *key = kKeyCharacter;
    EncodeUtf8(cp, utf8);
    return true;
}

namespace {

// X11 window ids have 29 bits; anything larger handed as a parent is no
// window (a test's or a confused host's pointer).
constexpr uintptr_t kMaxXid = 0x1fffffff;
// Two presses of a button this close in time (ms) and place are a double click.
constexpr uint32_t kDoubleClickTime = 400;
constexpr int kDoubleClickDistance = 4;

// Error numbers of the core X protocol. Drawing to a window that has gone reports a bad drawable,
// other requests on it a bad window, so handle looks for both.
enum : uint8_t { kBadWindow = 3, kBadDrawable = 9 };

// What the window selects at all times. Structure notification is what brings the destroy event;
// key presses are added by setKeyboardFocus only while the frame wants them.
const uint32_t kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                            XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                            XCB_EVENT_MASK_STRUCTURE_NOTIFY;

int32_t Modifiers(uint16_t state)
{
    int32_t m = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        m |= kShift;
    if (state & XCB_MOD_MASK_CONTROL)
        m |= kControl;
    if (state & XCB_MOD_MASK_1)
        m |= kAlt;
    return m;
}

// Returns 0 for the wheel's buttons and any extra ones. The callers skip those, so the release
// that follows a wheel step never reaches the frame as a mouse up.
int32_t ButtonOf(xcb_button_t detail)
{
    switch (detail) {
    case 1: return kLButton;
    case 2: return kMButton;
    case 3: return kRButton;
    default: return 0;
    }
}

int32_t HeldButtons(uint16_t state)
{
    return (state & XCB_BUTTON_MASK_1 ? kLButton : 0) | (state & XCB_BUTTON_MASK_2 ? kMButton : 0) |
           (state & XCB_BUTTON_MASK_3 ? kRButton : 0) | Modifiers(state);
}

class X11Window : public IPlatformWindow {
public:
    static X11Window* create(xcb_window_t parent, const CRect& size);
    ~X11Window() override;

    void present(const CDrawContext& buffer, const CRect& region) override;
    bool pumpEvents(CFrame& frame) override;
    void setKeyboardFocus(bool wanted) override;
    void* getNativeHandle() const override { return reinterpret_cast<void*>(uintptr_t(window)); }

private:
    X11Window(xcb_connection_t* connection, xcb_window_t parent)
        : connection(connection), parent(parent) {}
    // May fail at any step and leave the object half set up; create then deletes it, and the
    // destructor copes because window is nonzero only once there is something to destroy.
    bool open(const CRect& size);
    void loadKeyboard();
    void handle(const xcb_generic_event_t* event, CFrame& frame, CRect* exposed);
    void buttonPress(const xcb_button_press_event_t& e, CFrame& frame);
    void keyPress(const xcb_key_press_event_t& e, CFrame& frame);

    // Owned by this object and closed in the destructor, even when the window has already gone.
    xcb_connection_t* connection;
    xcb_window_t parent;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    uint8_t depth = 0;
    PixelFormat format;
    size_t maxRequestBytes = 0;
    // Scratch space for present, kept between calls to save allocations.
    std::vector<uint8_t> rows;
    xcb_keycode_t minKeycode = 0;
    int perKeycode = 0;
    // The keyboard table, perKeycode entries for each keycode starting at minKeycode. Empty, with
    // perKeycode 0, when the server gave no mapping; keyPress then ignores keys.
    std::vector<uint32_t> keysyms;
    // Set when the window or the connection is lost and never cleared. From then on nothing more
    // is sent for the window.
    bool gone = false;
    bool focused = false;
    // 0 when the next press cannot complete a double click.
    xcb_button_t lastButton = 0;
    xcb_timestamp_t lastPressTime = 0;
    int lastPressX = 0, lastPressY = 0;
};

X11Window* X11Window::create(xcb_window_t parent, const CRect& size)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object still has to be
    // disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto* w = new X11Window(connection, parent);
    if (!w->open(size)) {
        delete w;
        return nullptr;
    }
    return w;
}

bool X11Window::open(const CRect& size)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, parent), nullptr);
    // No reply means that the id is not a drawable on this server, so there is no parent to open
    // in.
    if (!geometry)
        return false;
    const xcb_window_t root = geometry->root;
    std::free(geometry);

    // The parent's screen, its default visual and that depth's pixel format.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* screen = nullptr;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it))
        if (it.data->root == root)
            screen = it.data;
    if (!screen)
        return false;
    const xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual && d.data->depth == screen->root_depth)
                visual = v.data;
    // Only these visual classes describe a pixel by red, green and blue masks, which Channel
    // depends on.
    if (!visual || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
                    visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR))
        return false;
    depth = screen->root_depth;
    format.bitsPerPixel = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) {
            format.bitsPerPixel = f.data->bits_per_pixel;
            format.scanlinePad = f.data->scanline_pad;
        }
    format.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    format.redMask = visual->red_mask;
    format.greenMask = visual->green_mask;
    format.blueMask = visual->blue_mask;
    if (!IsSupported(format))
        return false;
    // The server states the limit in units of four bytes.
    maxRequestBytes = size_t(xcb_get_maximum_request_length(connection)) * 4;

    // The screen's own visual, which may differ from the parent's: a border
    // pixel and a colormap of it are then required.
    window = xcb_generate_id(connection);
    // The values must stand in the order of their mask bits, lowest first, not in the order they
    // are named in the call. Without a background pixmap the server does not clear exposed areas
    // before they are painted.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, kEventMask, screen->default_colormap};
    xcb_void_cookie_t made = xcb_create_window_checked(
        connection, depth, window, parent, 0, 0, uint16_t(PixelOf(size.getWidth())),
        uint16_t(PixelOf(size.getHeight())), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    // Waits for the server's answer, so a refused window makes open fail here instead of showing
    // up later as an error event. Resetting window keeps the destructor from destroying an id that
    // was never created.
    if (xcb_generic_error_t* error = xcb_request_check(connection, made)) {
        std::free(error);
        window = 0;
        return false;
    }
    gc = xcb_generate_id(connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(connection, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    loadKeyboard();
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return true;
}

X11Window::~X11Window()
{
    // When the window is gone its id is no longer valid, so nothing is freed by hand; closing the
    // connection releases what is left on the server.
    if (!gone && window) {
        xcb_free_gc(connection, gc);
        xcb_destroy_window(connection, window);
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
}

void X11Window::loadKeyboard()
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    minKeycode = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, minKeycode, count), nullptr);
    keysyms.clear();
    // Cleared before the reply is checked, so that a failed reload leaves no row size that
    // disagrees with the emptied table.
    perKeycode = 0;
    if (!map)
        return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int n = xcb_get_keyboard_mapping_keysyms_length(map);
    keysyms.assign(syms, syms + n);
    perKeycode = map->keysyms_per_keycode;
    std::free(map);
}

void X11Window::present(const CDrawContext& buffer, const CRect& region)
{
    if (gone)
        return;
    CRect r = region;
    r.normalize().bound(CRect(0, 0, buffer.getWidth(), buffer.getHeight()));
    const int x0 = PixelOf(r.left), y0 = PixelOf(r.top);
    const int x1 = PixelOf(r.right), y1 = PixelOf(r.bottom);
    if (x1 <= x0 || y1 <= y0)
        return;
    const int width = x1 - x0;
    const size_t stride = RowBytes(format, width);
    // One request must stay under the server's maximum length (its header,
    // with the big-requests length, takes 28 bytes).
    const size_t fit = maxRequestBytes > 32 + stride ? (maxRequestBytes - 32) / stride : 1;
    // At least one row, so the loop advances. With a stride of 4000 and a limit of 262140 bytes,
    // 65 rows fit, and a region of 200 rows goes out as 65, 65, 65 and 5.
    const int band = int(fit < size_t(y1 - y0) ? fit : size_t(y1 - y0));
    rows.resize(stride * size_t(band));
    const uint8_t* pixels = buffer.getPixels();
    for (int y = y0; y < y1; y += band) {
        const int n = y + band <= y1 ? band : y1 - y;
        for (int i = 0; i < n; ++i)
            PackRow(format, pixels + (size_t(y + i) * size_t(buffer.getWidth()) + size_t(x0)) * 4,
                    width, rows.data() + stride * size_t(i));
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, uint16_t(width),
                      uint16_t(n), int16_t(x0), int16_t(y), 0, depth,
                      uint32_t(stride * size_t(n)), rows.data());
    }
    xcb_flush(connection);
}

// Handles what has arrived in order, holding back a motion until the next event of another kind:
// motion, motion, press delivers the second motion and then the press, so the press finds the
// mouse where it belongs. Exposed areas are gathered and painted once at the end.
bool X11Window::pumpEvents(CFrame& frame)
{
    if (gone)
        return false;
    CRect exposed;
    // Of a run of motions only the last is delivered.
    xcb_generic_event_t* motion = nullptr;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_MOTION_NOTIFY) {
            std::free(motion);
            motion = event;
            continue;
        }
        if (motion) {
            handle(motion, frame, &exposed);
            std::free(motion);
            motion = nullptr;
        }
        handle(event, frame, &exposed);
        std::free(event);
    }
    if (motion) {
        handle(motion, frame, &exposed);
        std::free(motion);
    }
    if (xcb_connection_has_error(connection))
        gone = true;
    if (!exposed.isEmpty())
        present(frame.getBackBuffer(), exposed);
    return !gone;
}

void X11Window::handle(const xcb_generic_event_t* event, CFrame& frame, CRect* exposed)
{
    if (gone)
        return;
    // The top bit only marks events sent by another client. Type 0 is an error, which XCB delivers
    // here for requests that were not checked.
    switch (event->response_type & 0x7f) {
    case 0: {
        auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
        // Errors about other resources, such as a parent that vanished while it was given the
        // focus, do not end this window.
        if ((error->error_code == kBadWindow || error->error_code == kBadDrawable) &&
            error->resource_id == window)
            gone = true;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window)
            gone = true;
        break;
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
        CRect r(e->x, e->y, e->x + e->width, e->y + e->height);
        if (exposed->isEmpty())
            *exposed = r;
        else
            exposed->unite(r);
        break;
    }
    case XCB_BUTTON_PRESS:
        buttonPress(*reinterpret_cast<const xcb_button_press_event_t*>(event), frame);
        break;
    case XCB_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<const xcb_button_release_event_t*>(event);
        if (int32_t button = ButtonOf(e->detail)) {
            CPoint where(e->event_x, e->event_y);
            frame.onMouseUp(where, CButtonState(button | Modifiers(e->state)));
        }
        break;
    }
    case XCB_MOTION_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        CPoint where(e->event_x, e->event_y);
        frame.onMouseMoved(where, CButtonState(HeldButtons(e->state)));
        break;
    }
    case XCB_KEY_PRESS:
        keyPress(*reinterpret_cast<const xcb_key_press_event_t*>(event), frame);
        break;
    // Another layout was loaded, so the copied table is stale. Changes to modifiers or pointer
    // buttons do not affect it.
    case XCB_MAPPING_NOTIFY:
        if (reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request ==
            XCB_MAPPING_KEYBOARD)
            loadKeyboard();
        break;
    default:
        break;
    }
}

void X11Window::buttonPress(const xcb_button_press_event_t& e, CFrame& frame)
{
    CPoint where(e.event_x, e.event_y);
    // X reports each wheel notch as a press of button 4 (up) or 5 (down). Returning here also
    // keeps the wheel out of the double-click state.
    if (e.detail == 4 || e.detail == 5) {
        frame.onWheel(where, e.detail == 4 ? 1.f : -1.f, CButtonState(Modifiers(e.state)));
        return;
    }
    int32_t button = ButtonOf(e.detail);
    if (!button)
        return;
    const int dx = std::abs(e.event_x - lastPressX), dy = std::abs(e.event_y - lastPressY);
    // The unsigned difference stays right when the server's 32-bit millisecond clock wraps: a
    // press at 0xffffff00 and one at 0x64 are 0x164, or 356 ms, apart and still count as a double
    // click.
    const bool twice = e.detail == lastButton && uint32_t(e.time - lastPressTime) <= kDoubleClickTime &&
                       dx <= kDoubleClickDistance && dy <= kDoubleClickDistance;
    // A third press starts over rather than making a second double click.
    lastButton = twice ? 0 : e.detail;
    lastPressTime = e.time;
    lastPressX = e.event_x;
    lastPressY = e.event_y;
    frame.onMouseDown(where, CButtonState(button | Modifiers(e.state) | (twice ? kDoubleClick : 0)));
}

void X11Window::keyPress(const xcb_key_press_event_t& e, CFrame& frame)
{
    if (perKeycode <= 0 || e.detail < minKeycode)
        return;
    const size_t row = size_t(e.detail - minKeycode) * size_t(perKeycode);
    // Guards against a keycode beyond the table, which is also the case when the table is empty.
    if (row + size_t(perKeycode) > keysyms.size())
        return;
    int32_t key = 0;
    char text[8];
    if (TranslateKeysym(KeysymOf(&keysyms[row], perKeycode, e.state), e.state, &key, text))
        frame.onKeyDown(key, key == kKeyCharacter ? text : nullptr);
}

void X11Window::setKeyboardFocus(bool wanted)
{
    if (gone || wanted == focused)
        return;
    focused = wanted;
    // Keys pass on to the host's window unless we want them.
    const uint32_t mask = kEventMask | (wanted ? XCB_EVENT_MASK_KEY_PRESS : 0);
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    if (wanted) {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    } else {
        // The user may have moved the focus elsewhere meanwhile. It is given to the parent only if
        // this window still holds it, which takes a round trip to the server to find out.
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        if (focus && focus->focus == window)
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, parent, XCB_CURRENT_TIME);
        std::free(focus);
    }
    xcb_flush(connection);
}

} // namespace

} // namespace brv::x11

IPlatformWindow* CreateNativeWindow(void* parent, const CRect& size)
{
    // The pointer is never followed: its value is the window id itself.
    const uintptr_t id = reinterpret_cast<uintptr_t>(parent);
    if (id == 0 || id > brv::x11::kMaxXid)
        return nullptr;
    CRect r = size;
    r.normalize();
    const int w = PixelOf(r.getWidth()), h = PixelOf(r.getHeight());
    // X coordinates are signed 16-bit numbers. The bound also keeps the conversions in open and
    // present from cutting off a size or position.
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
        return nullptr;
    return brv::x11::X11Window::create(xcb_window_t(id), r);
}
