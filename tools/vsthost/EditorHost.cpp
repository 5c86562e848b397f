// The editor in a host window: on Windows a top-level window of the host's
// own whose handle goes to effEditOpen, with the message loop and editor
// idle a host runs on its user-interface thread.
#include "tools/vsthost/Checks.h"

#include "tools/vsthost/HostedPlugin.h"
#include "tools/vsthost/WavStream.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>

namespace vsthost {

#ifdef _WIN32

namespace {

const wchar_t kHostClass[] = L"BrvVstHostWindow";
// How long the editor may take to show something, on a loaded machine.
constexpr DWORD kPatienceMs = 5000;

// Dispatches the thread's messages and calls the editor idle every 20 ms,
// as hosts do, until done() holds or `ms` have passed; whether it held.
bool PumpUntil(HostedPlugin& p, DWORD ms, const std::function<bool()>& done)
{
    const DWORD start = GetTickCount();
    // Starting 20 ms in the past makes the first pass idle the editor at once.
    DWORD lastIdle = start - 20;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const DWORD now = GetTickCount();
        // Tick counts are unsigned, so the difference stays right when GetTickCount wraps to 0.
        if (now - lastIdle >= 20) {
            p.Dispatch(effEditIdle);
            lastIdle = now;
        }
        // An empty `done` turns the call into a plain wait of `ms`, and the result is then false.
        if (done && done())
            return true;
        // The deadline is tested after done(), so the condition is checked at least once, even
        // with `ms` at 0.
        if (now - start >= ms)
            return false;
        // Sleeps until a message arrives, but 5 ms at most, so that the 20 ms idle and done() stay
        // on time in a quiet queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// How many distinct colours the window shows: a drawn panel has many, a
// window the editor never painted one.
int CountColours(HWND window)
{
    // Copies the client area into a 32-bit bitmap and collects the pixel values in a set. An empty
    // client area or a failed bitmap counts as 0 colours, which callers read as nothing drawn yet.
    RECT r;
    GetClientRect(window, &r);
    const int width = r.right, height = r.bottom;
    if (width <= 0 || height <= 0)
        return 0;
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height stores the rows top down. At 32 bits a pixel the rows carry no padding, so
    // the loop below can walk width * height values in one run.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::set<uint32_t> colours;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        // GDI may batch its calls: the copy has to be finished before the bits are read directly.
        GdiFlush();
        const auto* pixels = static_cast<const uint32_t*>(bits);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            colours.insert(pixels[i] & 0xFFFFFFu);
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, source);
    return int(colours.size());
}

// The host's window, destroyed with its class when the run ends.
class HostWindow {
public:
    HostWindow(int width, int height)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kHostClass;
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));   // the arrow
        registered = RegisterClassW(&wc) != 0;
        RECT r = {0, 0, width, height};
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        // Grows the rectangle by the frame and caption, so that the client area gets the editor's
        // size. Left and top become negative, hence the differences in the window's size below.
        AdjustWindowRect(&r, style, FALSE);
        if (registered)
            hwnd = CreateWindowExW(0, kHostClass, L"vsthost", style | WS_VISIBLE, 40, 40, r.right - r.left,
                                   r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~HostWindow()
    {
        // The window goes first: a class cannot be unregistered while a window of it exists.
        if (hwnd)
            DestroyWindow(hwnd);
        if (registered)
            UnregisterClassW(kHostClass, GetModuleHandleW(nullptr));
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Null when the class or the window could not be created; RunEditor tests it before use.
    HWND hwnd = nullptr;

private:
    bool registered = false;
};

} // namespace

// Each stage waits by pumping messages and fails on its own timeout. Once the editor is open,
// every failure sends effEditClose before returning. `host` is declared after `plugin`, so the
// window is destroyed before the instance is closed and its module unloaded.
bool RunEditor(const std::string& path, const EditorClick& click, std::string* error)
{
    auto plugin = HostedPlugin::Load(path, error);
    if (!plugin)
        return false;
    HostedPlugin& p = *plugin;
    if (!(p.effect()->flags & effFlagsHasEditor))
        return Fail(error, path + " has no editor");
    ERect* rect = nullptr;
    // The plug-in answers with a pointer to a rectangle, so both the result and the pointer are
    // tested before it is read.
    if (p.Dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect)
        return Fail(error, "the editor gives no rectangle");
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0)
        return Fail(error, "the editor's rectangle is empty");

    HostWindow host(width, height);
    if (!host.hwnd)
        return Fail(error, "cannot create the host window (error " + std::to_string(GetLastError()) + ")");
    if (p.Dispatch(effEditOpen, 0, 0, host.hwnd) != 1)
        return Fail(error, "the editor does not open in the host window");
    HWND child = nullptr;
    // The child window may appear only after some messages or idles, so it is polled for. The
    // lambda leaves the handle in `child` for the steps below.
    if (!PumpUntil(p, kPatienceMs, [&] { return (child = GetWindow(host.hwnd, GW_CHILD)) != nullptr; })) {
        p.Dispatch(effEditClose);
        return Fail(error, "the editor opened no child window in the host window");
    }
    RECT client;
    GetClientRect(child, &client);
    std::printf("editor %d x %d opened in a child window of %ld x %ld\n", width, height, long(client.right),
                long(client.bottom));
    // Its timer paints the panel: the window shows the panel's many colours.
    constexpr int kDrawn = 16;
    int colours = 0;
    // The result can be ignored because `colours` keeps the last count: 16 ends the wait early,
    // while 15 at the deadline fails below.
    PumpUntil(p, kPatienceMs, [&] { return (colours = CountColours(child)) >= kDrawn; });
    if (colours < kDrawn) {
        p.Dispatch(effEditClose);
        return Fail(error, "the editor's window shows " + std::to_string(colours) + " colours: nothing drawn");
    }
    std::printf("the window shows %d colours\n", colours);

    if (click.given) {
        // Packs x into the low and y into the high 16 bits, in the child's client coordinates:
        // (10, 20) becomes 0x0014000A.
        const LPARAM at = MAKELPARAM(click.x, click.y);
        // Posted rather than sent, so that the click passes through the message loop as real input
        // does.
        PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, at);
        // Holds the button for 100 ms, so that the editor gets idle calls between press and
        // release.
        PumpUntil(p, 100, nullptr);
        PostMessageW(child, WM_LBUTTONUP, 0, at);
        PumpUntil(p, kPatienceMs, [&] { return p.host().automationCount.load() >= 1; });
        // Later idles must not repeat it.
        PumpUntil(p, 200, nullptr);
        // The count runs from the loading of the instance, so an automation sent before the click
        // counts as well.
        const int seen = p.host().automationCount.load();
        if (seen != 1) {
            p.Dispatch(effEditClose);
            return Fail(error, "a click at (" + std::to_string(click.x) + ", " + std::to_string(click.y) +
                                   ") reached the host as " + std::to_string(seen) + " automations, not one");
        }
        // Exactly one automation was logged, so entry 0 is filled. The parameter is read back for
        // the printout only; a difference from the announced value is no failure.
        const HostState::Automation& a = p.host().automation[0];
        std::printf("click at (%d, %d): automation of parameter %d to %g, which reads %g (%d gesture calls)\n",
                    click.x, click.y, int(a.index), double(a.value), double(p.GetParameter(a.index)),
                    p.host().gestureCount.load());
    }

    p.Dispatch(effEditClose);
    // Keeps the loop running while the window goes, for an editor that needs messages or idles to
    // finish closing.
    PumpUntil(p, kPatienceMs, [&] { return !IsWindow(child); });
    // Looks for the known child and also for any other child left in the host window.
    if (IsWindow(child) || GetWindow(host.hwnd, GW_CHILD))
        return Fail(error, "the editor's window is left after closing");
    std::printf("closed: the editor's window is gone\n");
    return true;
}

#else

bool RunEditor(const std::string&, const EditorClick&, std::string* error)
{
    return Fail(error, "--editor opens the editor in a Win32 host window: a Windows build only");
}

#endif

} // namespace vsthost
