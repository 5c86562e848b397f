// The frame's window on Windows: a child of the host's window. Windows hands
// its messages to the window procedure from the host's message loop, at any
// moment; input is queued there and handed to the frame by pumpEvents, as on
// X11, so the frame is only entered from its editor's idle. The window's own
// 50 ms timer drives the module's idle timers, and with them the editor's
// idle, because Windows hosts call the editor's idle rarely.
#include "platform/vstgui/PlatformWindow.h"
#include "platform/vstgui/Timer.h"
#include "platform/vstgui/View.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>

#include <cstdint>
#include <mutex>
#include <vector>

// The module this code is linked into: its window class is registered with
// the module's own handle, so that plug-ins in one host never share it.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

const wchar_t kClassName[] = L"BRVFrameWindow";
constexpr UINT_PTR kIdleTimerId = 1;
constexpr UINT kIdleTimerMs = 50;
// Input waiting for the next pump; a stalled editor drops what is beyond.
constexpr size_t kMaxQueued = 512;

HINSTANCE ModuleHandle()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

// The class is registered with the first window and unregistered with the
// last, so that an unloaded module leaves no class behind that points into
// it.
std::mutex gClassMutex;
int gWindowCount = 0;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

bool AcquireClass()
{
    std::lock_guard<std::mutex> lock(gClassMutex);
    if (gWindowCount == 0) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = ModuleHandle();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
    }
    ++gWindowCount;
    return true;
}

void ReleaseClass()
{
    std::lock_guard<std::mutex> lock(gClassMutex);
    if (--gWindowCount == 0)
        UnregisterClassW(kClassName, ModuleHandle());
}

int32_t Modifiers(WPARAM keys)
{
    int32_t m = 0;
    if (keys & MK_SHIFT)
        m |= kShift;
    if (keys & MK_CONTROL)
        m |= kControl;
    // The mouse messages carry no Alt bit.
    if (GetKeyState(VK_MENU) < 0)
        m |= kAlt;
    return m;
}

int32_t HeldButtons(WPARAM keys)
{
    return (keys & MK_LBUTTON ? kLButton : 0) | (keys & MK_MBUTTON ? kMButton : 0) |
           (keys & MK_RBUTTON ? kRButton : 0);
}

// The toolkit's code of a key that is not text, from WM_KEYDOWN; false for
// the others (text arrives through WM_CHAR).
bool TranslateVirtualKey(WPARAM vk, LPARAM flags, int32_t* key)
{
    switch (vk) {
    // The keypad's Enter is Return with the extended-key bit.
    case VK_RETURN: *key = (flags & (1 << 24)) ? kKeyEnter : kKeyReturn; return true;
    case VK_ESCAPE: *key = kKeyEscape; return true;
    case VK_BACK: *key = kKeyBackspace; return true;
    case VK_DELETE: *key = kKeyDelete; return true;
    case VK_LEFT: *key = kKeyLeft; return true;
    case VK_RIGHT: *key = kKeyRight; return true;
    case VK_HOME: *key = kKeyHome; return true;
    case VK_END: *key = kKeyEnd; return true;
    case VK_TAB: *key = kKeyTab; return true;
    default: return false;
    }
}

bool IsControlCharacter(uint32_t c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

class Win32Window : public IPlatformWindow {
public:
    static Win32Window* create(HWND parent, int width, int height);
    ~Win32Window() override;

    void present(const CDrawContext& buffer, const CRect& region) override;
    bool pumpEvents(CFrame& frame) override;
    void setKeyboardFocus(bool wanted) override;
    void* getNativeHandle() const override { return hwnd; }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Messages arrive before CreateWindowExW returns the handle.
    void attached(HWND window) { hwnd = window; }
    // The parent took our window with it.
    void destroyed() { hwnd = nullptr; gone = true; }

private:
    explicit Win32Window(HWND parent) : parent(parent) {}
    void blit(HDC dc, const CDrawContext& buffer, const CRect& region);
    void queue(const CWindowInput& event);
    void mouse(CWindowInput::Kind kind, int32_t button, WPARAM wParam, LPARAM lParam);
    void character(WPARAM unit);

    HWND parent;
    HWND hwnd = nullptr;
    bool gone = false;
    bool focused = false;   // the frame wants the keys
    bool classHeld = false;
    // The buffer last shown (the frame's, which outlives this window), for
    // repainting what Windows asks for.
    const CDrawContext* shown = nullptr;
    std::vector<uint8_t> rows;
    std::vector<CWindowInput> events;
    CRect exposed;
    int32_t held = 0;       // buttons pressed here and not yet released
    int lastX = 0, lastY = 0;
    int wheelRest = 0;      // wheel movement short of a notch
    wchar_t highSurrogate = 0;
};

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* window = static_cast<Win32Window*>(create->lpCreateParams);
        window->attached(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->destroyed();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_TIMER && wParam == kIdleTimerId) {
        // The editor's idle may close the editor and delete this window:
        // nothing of it is touched after the pump.
        CIdleTimer::pump();
        return 0;
    }
    return self->handle(message, wParam, lParam);
}

Win32Window* Win32Window::create(HWND parent, int width, int height)
{
    auto* w = new Win32Window(parent);
    w->classHeld = AcquireClass();
    HWND made = nullptr;
    if (w->classHeld)
        made = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                               width, height, parent, nullptr, ModuleHandle(), w);
    if (!made || !w->hwnd || !SetTimer(w->hwnd, kIdleTimerId, kIdleTimerMs, nullptr)) {
        delete w;
        return nullptr;
    }
    return w;
}

Win32Window::~Win32Window()
{
    if (hwnd) {
        // Messages sent while it goes no longer reach this object.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        KillTimer(hwnd, kIdleTimerId);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        DestroyWindow(hwnd);
    }
    if (classHeld)
        ReleaseClass();
}

void Win32Window::blit(HDC dc, const CDrawContext& buffer, const CRect& region)
{
    CRect r = region;
    r.normalize().bound(CRect(0, 0, buffer.getWidth(), buffer.getHeight()));
    const int x0 = PixelOf(r.left), y0 = PixelOf(r.top);
    const int x1 = PixelOf(r.right), y1 = PixelOf(r.bottom);
    if (x1 <= x0 || y1 <= y0)
        return;
    const int width = x1 - x0, height = y1 - y0;
    // A top-down 32-bit DIB of the region: blue, green, red, unused.
    rows.resize(size_t(width) * size_t(height) * 4);
    const uint8_t* pixels = buffer.getPixels();
    uint8_t* out = rows.data();
    for (int y = y0; y < y1; ++y) {
        const uint8_t* in = pixels + (size_t(y) * size_t(buffer.getWidth()) + size_t(x0)) * 4;
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 0;
        }
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, x0, y0, width, height, 0, 0, width, height, rows.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

void Win32Window::present(const CDrawContext& buffer, const CRect& region)
{
    if (gone)
        return;
    shown = &buffer;
    if (HDC dc = GetDC(hwnd)) {
        blit(dc, buffer, region);
        ReleaseDC(hwnd, dc);
    }
}

void Win32Window::queue(const CWindowInput& event)
{
    // Of a run of motions only the last is delivered.
    if (event.kind == CWindowInput::kMoved && !events.empty() && events.back().kind == CWindowInput::kMoved) {
        events.back() = event;
        return;
    }
    if (events.size() < kMaxQueued)
        events.push_back(event);
}

void Win32Window::mouse(CWindowInput::Kind kind, int32_t button, WPARAM wParam, LPARAM lParam)
{
    CWindowInput e;
    e.kind = kind;
    lastX = GET_X_LPARAM(lParam);
    lastY = GET_Y_LPARAM(lParam);
    e.where = CPoint(lastX, lastY);
    e.buttons = button | Modifiers(wParam);
    switch (kind) {
    case CWindowInput::kDown:
        // A click while an edit has the focus takes the keyboard back from
        // wherever the user had moved it.
        if (focused && GetFocus() != hwnd)
            SetFocus(hwnd);
        // A drag goes on reaching us outside the window.
        if (!held)
            SetCapture(hwnd);
        held |= button & (kLButton | kMButton | kRButton);
        break;
    case CWindowInput::kUp:
        held &= ~button;
        if (!held && GetCapture() == hwnd)
            ReleaseCapture();
        break;
    case CWindowInput::kMoved:
        e.buttons = HeldButtons(wParam) | Modifiers(wParam);
        break;
    default:
        break;
    }
    queue(e);
}

void Win32Window::character(WPARAM unit)
{
    const wchar_t c = wchar_t(unit);
    wchar_t units[2] = {c, 0};
    int count = 1;
    if (c >= 0xd800 && c <= 0xdbff) {
        highSurrogate = c;
        return;
    }
    if (c >= 0xdc00 && c <= 0xdfff) {
        if (!highSurrogate)
            return;
        units[0] = highSurrogate;
        units[1] = c;
        count = 2;
    } else if (IsControlCharacter(c)) {
        // Return, Escape, Backspace and Tab came as keys already; Control
        // with a letter is a shortcut.
        highSurrogate = 0;
        return;
    }
    highSurrogate = 0;
    CWindowInput e;
    e.kind = CWindowInput::kKey;
    e.key = kKeyCharacter;
    char text[8];
    const int n = WideCharToMultiByte(CP_UTF8, 0, units, count, text, int(sizeof(text)) - 1, nullptr, nullptr);
    if (n <= 0)
        return;
    e.text.assign(text, size_t(n));
    queue(e);
}

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (HDC dc = BeginPaint(hwnd, &paint)) {
            const RECT& p = paint.rcPaint;
            CRect r(p.left, p.top, p.right, p.bottom);
            if (shown)
                blit(dc, *shown, r);
            else if (exposed.isEmpty())
                exposed = r;
            else
                exposed.unite(r);
            EndPaint(hwnd, &paint);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        // The blit covers everything.
        return 1;
    case WM_LBUTTONDOWN: mouse(CWindowInput::kDown, kLButton, wParam, lParam); return 0;
    case WM_MBUTTONDOWN: mouse(CWindowInput::kDown, kMButton, wParam, lParam); return 0;
    case WM_RBUTTONDOWN: mouse(CWindowInput::kDown, kRButton, wParam, lParam); return 0;
    case WM_LBUTTONDBLCLK: mouse(CWindowInput::kDown, kLButton | kDoubleClick, wParam, lParam); return 0;
    case WM_MBUTTONDBLCLK: mouse(CWindowInput::kDown, kMButton | kDoubleClick, wParam, lParam); return 0;
    case WM_RBUTTONDBLCLK: mouse(CWindowInput::kDown, kRButton | kDoubleClick, wParam, lParam); return 0;
    case WM_LBUTTONUP: mouse(CWindowInput::kUp, kLButton, wParam, lParam); return 0;
    case WM_MBUTTONUP: mouse(CWindowInput::kUp, kMButton, wParam, lParam); return 0;
    case WM_RBUTTONUP: mouse(CWindowInput::kUp, kRButton, wParam, lParam); return 0;
    case WM_MOUSEMOVE: mouse(CWindowInput::kMoved, 0, wParam, lParam); return 0;
    case WM_CAPTURECHANGED:
        // Capture taken away mid-drag (another window, a dialog): the
        // buttons count as released where the mouse was last seen.
        if (reinterpret_cast<HWND>(lParam) != hwnd) {
            for (int32_t button : {kLButton, kMButton, kRButton}) {
                if (held & button) {
                    CWindowInput e;
                    e.kind = CWindowInput::kUp;
                    e.where = CPoint(lastX, lastY);
                    e.buttons = button;
                    queue(e);
                }
            }
            held = 0;
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // In screen coordinates, and in steps of WHEEL_DELTA per notch
        // (finer on some devices: the rest waits for more).
        POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &at);
        wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = wheelRest / WHEEL_DELTA;
        wheelRest -= notches * WHEEL_DELTA;
        if (notches) {
            CWindowInput e;
            e.kind = CWindowInput::kWheel;
            e.where = CPoint(at.x, at.y);
            e.distance = float(notches);
            e.buttons = Modifiers(GET_KEYSTATE_WPARAM(wParam));
            queue(e);
        }
        return 0;
    }
    case WM_GETDLGCODE:
        // A host's dialog manager would keep arrows, Tab and Return.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
    case WM_KEYDOWN: {
        int32_t key = 0;
        if (focused && TranslateVirtualKey(wParam, lParam, &key)) {
            CWindowInput e;
            e.kind = CWindowInput::kKey;
            e.key = key;
            queue(e);
            return 0;
        }
        break;
    }
    case WM_CHAR:
        if (focused)
            character(wParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Win32Window::pumpEvents(CFrame& frame)
{
    if (gone)
        return false;
    // A handler may open a menu or take the focus, which sends messages
    // that queue more input: that waits for the next pump.
    std::vector<CWindowInput> batch;
    batch.swap(events);
    for (const CWindowInput& e : batch)
        e.deliverTo(frame);
    if (!exposed.isEmpty()) {
        const CRect r = exposed;
        exposed = CRect();
        present(frame.getBackBuffer(), r);
    }
    return !gone;
}

void Win32Window::setKeyboardFocus(bool wanted)
{
    if (gone)
        return;
    if (wanted != focused)
        highSurrogate = 0;
    focused = wanted;
    // Keys pass on to the host's window unless we want them. The user may
    // have given the focus elsewhere since we last took it.
    if (wanted) {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
    } else if (GetFocus() == hwnd) {
        SetFocus(parent);
    }
}

} // namespace

IPlatformWindow* CreateNativeWindow(void* parent, const CRect& size)
{
    HWND host = static_cast<HWND>(parent);
    if (!host || !IsWindow(host))
        return nullptr;
    CRect r = size;
    r.normalize();
    const int w = PixelOf(r.getWidth()), h = PixelOf(r.getHeight());
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
        return nullptr;
    return Win32Window::create(host, w, h);
}
