#pragma once
// Test controls of the in-memory window table that stands in for the Win32
// window calls off Windows: what a window was made with, failure injection,
// and handle reuse. One table per process (a shared library), shared by a
// host and every bundle it loads.
#include "platform/win32/Win32Window.h"

#include <string>

#ifndef _WIN32

struct BRVWindowInfo {
    bool alive;
    std::wstring className;
    std::wstring name;
    DWORD style;
    DWORD exStyle;
    int x, y, width, height;
    HWND parent;
    int showCommand;      // the last ShowWindow command, -1 before any
    int invalidations;    // InvalidateRect calls
    bool lastEraseFlag;
    int updates;          // UpdateWindow calls
};

// What the table knows of a window, live or destroyed; false for a handle
// it never gave out.
BRV_WIN32_API bool BRVWindowTableInfo(HWND window, BRVWindowInfo* info);
BRV_WIN32_API int BRVWindowTableLiveCount();
// The live children of parent, and the first of them (null without any).
BRV_WIN32_API int BRVWindowTableLiveChildren(HWND parent, HWND* first);
// The record a class was registered with; false for an unknown class.
BRV_WIN32_API bool BRVWindowTableClass(LPCWSTR className, WNDCLASSEXW* record);
// The next registration, or creation, fails with this error (0: none).
BRV_WIN32_API void BRVWindowTableFailNextRegistration(DWORD error);
BRV_WIN32_API void BRVWindowTableFailNextCreation(DWORD error);
// Handles come from a counter and are never given out twice; with reuse on,
// a destroyed window's handle goes to the next window made, which is how a
// stale handle does its damage on the real system.
BRV_WIN32_API void BRVWindowTableReuseHandles(bool reuse);
// Forgets every window and class and clears the switches.
BRV_WIN32_API void BRVWindowTableReset();

#endif
