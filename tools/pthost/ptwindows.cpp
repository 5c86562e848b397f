// Opens the bundle's custom user interface of some effect types in a real
// host window, as a host shows a plug-in: the view asked for, the window
// attached, idle calls with the host's messages handled, the footswitch
// changed from the host and drawn in the window, then clicked in the window
// and reaching the host, and the window detached with every window of the
// plug-in gone. Windows only; exit code 0 when every type passes.
#include "hosts/protools/ControlValues.h"
#include "tools/pthost/PtHost.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The editor's size, the same for every pedal.
constexpr int kEditorWidth = 185, kEditorHeight = 320;
constexpr int kHostWidth = 200, kHostHeight = 340;
// Control 1 is "Bypass": its top value switches the pedal off.
constexpr int32_t kBypassed = INT32_MAX, kEngaged = INT32_MIN;
// The footswitch's middle and the LED's square, in the editor's window.
constexpr int kFootswitchX = 12 + 161 / 2, kFootswitchY = 278 + 38 / 2;
constexpr int kLedLeft = 85, kLedTop = 259, kLedSize = 15;

int failures = 0;

void Check(bool ok, const std::string& type, const char* what)
{
    if (!ok) {
        std::printf("FAILED: type %s: %s\n", type.c_str(), what);
        ++failures;
    }
}

// Idle calls as a host makes them, its messages (paint, the editor's
// timer) handled between them.
void Run(pthost::Host& host, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        host.Idle();
        Sleep(10);
    }
}

// What the window shows: its client area read back from the screen, one
// 32-bit word per pixel.
std::vector<uint32_t> Pixels(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<uint32_t> pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0));
    if (pixels.empty())
        return pixels;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(memory, bitmap, 0, UINT(h), pixels.data(), &info, DIB_RGB_COLORS) != h)
        pixels.clear();
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFFu;
    return pixels;
}

size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return SIZE_MAX;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

std::vector<uint32_t> Led(const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> square;
    if (pixels.size() != size_t(kEditorWidth) * kEditorHeight)
        return square;
    for (int y = kLedTop; y < kLedTop + kLedSize; ++y)
        for (int x = kLedLeft; x < kLedLeft + kLedSize; ++x)
            square.push_back(pixels[size_t(y) * kEditorWidth + size_t(x)]);
    return square;
}

size_t Colours(const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> seen;
    for (uint32_t p : pixels) {
        bool known = false;
        for (uint32_t s : seen)
            known = known || s == p;
        if (!known)
            seen.push_back(p);
        if (seen.size() > 16)
            break;
    }
    return seen.size();
}

void CheckType(pthost::Bundle& bundle, size_t index)
{
    const std::string type = std::to_string(index);
    pthost::Host host(bundle.group);
    HWND parent = host.NewHostWindow(kHostWidth, kHostHeight);
    CEffectProcess* p = parent ? host.Insert(index) : nullptr;
    Check(parent != nullptr && p != nullptr, type, "host window and process");
    if (!parent || !p)
        return;
    RECT client{};
    GetClientRect(parent, &client);
    Check(client.right == kHostWidth && client.bottom == kHostHeight, type, "host window's client area");
    ViewRect r{};
    Check(host.OpenView(p, &r) != nullptr, type, "view made");
    Check(r.right - r.left == kEditorWidth && r.bottom - r.top == kEditorHeight, type, "view size");
    Check(host.Attach(p, parent) == kNoErr, type, "attach");
    HWND child = FindWindowExW(parent, nullptr, L"TemplateLocal", nullptr);
    HWND frame = child ? FindWindowExW(child, nullptr, L"BRVFrameWindow", nullptr) : nullptr;
    Check(child && IsWindow(child) && !FindWindowExW(parent, child, L"TemplateLocal", nullptr), type,
          "one child window of the plug-in's class");
    Check(frame && IsWindow(frame), type, "the editor's window inside it");
    if (child && frame) {
        RECT c{};
        GetClientRect(child, &c);
        Check(c.right == kEditorWidth && c.bottom == kEditorHeight, type, "child window's size");
        // Centred in the host's wider window.
        POINT at{0, 0};
        MapWindowPoints(child, parent, &at, 1);
        Check(at.x == (kHostWidth - kEditorWidth) / 2 && at.y == 0, type, "child window's place");

        // The footswitch from the host, engaged, bypassed and engaged
        // again: the window shows each state, the same picture for the
        // same state.
        Check(p->HostSetControl(1, kEngaged) == kNoErr, type, "pedal engaged by the host");
        Run(host, 10);
        const std::vector<uint32_t> engaged = Pixels(frame);
        Check(p->HostSetControl(1, kBypassed) == kNoErr, type, "pedal bypassed by the host");
        Run(host, 10);
        const std::vector<uint32_t> bypassed = Pixels(frame);
        int32_t value = 0;
        Check(p->GetControlValue(1, &value) == kNoErr && value == kBypassed, type, "footswitch value read back");
        p->HostSetControl(1, kEngaged);
        Run(host, 10);
        const std::vector<uint32_t> engagedAgain = Pixels(frame);
        Check(engaged.size() == size_t(kEditorWidth) * kEditorHeight, type, "window read back");
        Check(Colours(bypassed) > 16, type, "the panel drawn");
        const size_t changed = Differences(engaged, bypassed);
        Check(changed > 0 && changed < engaged.size() / 4, type, "footswitch change shown");
        Check(Led(engaged) != Led(bypassed), type, "the LED shows it");
        Check(Differences(engaged, engagedAgain) == 0, type, "same state, same picture");

        // A click on the footswitch, as the system delivers it: the host
        // sees the pedal bypassed, and once its echo is back the LED shows
        // what the host's own change showed.
        const LPARAM footswitch = MAKELPARAM(kFootswitchX, kFootswitchY);
        host.events.clear();
        PostMessageW(frame, WM_LBUTTONDOWN, MK_LBUTTON, footswitch);
        Run(host, 3);
        PostMessageW(frame, WM_LBUTTONUP, 0, footswitch);
        Run(host, 5);
        host.Pump();
        Run(host, 10);
        const size_t automated = host.Count(pthost::Event::kAutomate, 1);
        Check(automated == 1 && host.events.back().kind != pthost::Event::kClip, type,
              "one automation of the footswitch");
        bool sawBypass = false;
        for (const pthost::Event& e : host.events)
            sawBypass = sawBypass || (e.kind == pthost::Event::kAutomate && e.index == 1 && e.value == kBypassed);
        Check(sawBypass, type, "the click bypasses the pedal");
        Check(p->GetControlValue(1, &value) == kNoErr && value == kBypassed, type, "control value after the click");
        const std::vector<uint32_t> clicked = Pixels(frame);
        Check(Led(clicked) == Led(bypassed), type, "the LED after the click");
        std::printf("type %s: %zu pixels changed with the footswitch, %zu after the click\n", type.c_str(),
                    changed, Differences(bypassed, clicked));
    }
    Check(host.Detach(p) == kNoErr, type, "detach");
    Check(!child || !IsWindow(child), type, "child window destroyed");
    Check(!frame || !IsWindow(frame), type, "editor's window destroyed");
    Check(!FindWindowExW(parent, nullptr, nullptr, nullptr), type, "no window left in the host's");
    host.Remove(p);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: ptwindows BUNDLE.dll TYPE-INDEX...\n", stderr);
        return 2;
    }
    pthost::Bundle bundle(argv[1]);
    if (!bundle.group) {
        std::fprintf(stderr, "ptwindows: cannot load %s: %s\n", argv[1], bundle.error.c_str());
        return 3;
    }
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const unsigned long index = std::strtoul(argv[i], &end, 10);
        if (!*argv[i] || *end || index >= bundle.group->CountEffectTypes()) {
            std::fprintf(stderr, "ptwindows: no type %s\n", argv[i]);
            return 2;
        }
        CheckType(bundle, size_t(index));
    }
    std::printf("%s\n", failures ? "ptwindows: failures" : "ptwindows: ok");
    return failures ? 1 : 0;
}
