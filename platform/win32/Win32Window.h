#pragma once
// The Win32 window calls of the bundle's custom user interface. A Windows
// build uses the system's own; elsewhere an in-memory window table stands in
// for them (platform/win32/WindowTable.h has its test controls), with the
// same names, types and error codes.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else

#include <cstdint>

#define WINAPI
#define CALLBACK
#define BRV_WIN32_API extern "C" __attribute__((visibility("default")))

struct HWND__;
struct HINSTANCE__;
struct HICON__;
struct HBRUSH__;
struct HMENU__;
typedef HWND__* HWND;
typedef HINSTANCE__* HINSTANCE;
typedef HICON__* HICON;
typedef HICON HCURSOR;
typedef HBRUSH__* HBRUSH;
typedef HMENU__* HMENU;
typedef int32_t BOOL;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef uint32_t DWORD;
typedef uint32_t COLORREF;
typedef uint16_t ATOM;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef void* LPVOID;
typedef const wchar_t* LPCWSTR;
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// The layout of the system's record, so that its size is the system's too.
struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;

constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(uintptr_t(uint16_t(i))))
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define RGB(r, g, b) (COLORREF(uint8_t(r)) | (COLORREF(uint8_t(g)) << 8) | (COLORREF(uint8_t(b)) << 16))

BRV_WIN32_API ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* record);
BRV_WIN32_API BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BRV_WIN32_API HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                                          int x, int y, int width, int height, HWND parent, HMENU menu,
                                          HINSTANCE instance, LPVOID param);
BRV_WIN32_API BOOL WINAPI DestroyWindow(HWND window);
BRV_WIN32_API BOOL WINAPI IsWindow(HWND window);
BRV_WIN32_API BOOL WINAPI GetClientRect(HWND window, RECT* rect);
BRV_WIN32_API BOOL WINAPI ShowWindow(HWND window, int command);
BRV_WIN32_API BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BRV_WIN32_API BOOL WINAPI UpdateWindow(HWND window);
BRV_WIN32_API HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
BRV_WIN32_API HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
BRV_WIN32_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
BRV_WIN32_API LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BRV_WIN32_API DWORD WINAPI GetLastError();

#endif

// The system's application icon and arrow cursor as wide resource names,
// whatever the build's UNICODE setting.
#define BRV_IDI_APPLICATION_W MAKEINTRESOURCEW(32512)
#define BRV_IDC_ARROW_W MAKEINTRESOURCEW(32512)
