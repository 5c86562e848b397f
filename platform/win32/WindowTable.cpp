/*
 * Keeps window classes and windows as records in one table, so that code written against the Win32
 * names can run and be inspected without a screen. A class is registered first, windows are then
 * created from it by name, and later calls find a window's record by its handle. Calls that touch
 * the table hold its mutex until they return, while the last error is kept per thread. Destroying
 * a window marks its record dead but leaves it readable. The stored window procedure is not called
 * from here: the calls only change records, counters and switches.
 */
#include "platform/win32/WindowTable.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// The record's lpszClassName points into name of the same entry, so a copied entry would still
// point at the first one's string. Map nodes do not move, which keeps the pointer good until the
// class is erased.
struct ClassEntry {
    WNDCLASSEXW record;
    std::wstring name;
};

struct Table {
    std::mutex mutex;
    std::map<std::wstring, ClassEntry> classes;
    std::map<uintptr_t, BRVWindowInfo> windows;
    // Used as a stack: the handle freed last is the first to be given out again.
    std::vector<uintptr_t> freed;
    // Above every X11 resource id, so that no handle passes for an X window.
    uintptr_t next = 0x40000000;
    ATOM nextAtom = 0xC000;
    // Zero means that no failure is waiting. Another value is the error of one coming failure, and
    // the call that reports it sets this back to zero.
    DWORD failRegistration = 0;
    DWORD failCreation = 0;
    bool reuse = false;
    static constexpr uintptr_t kHandleStep = 4;
};

// Never destroyed: a bundle may give its class back from an exit handler
// after this library's statics have gone.
Table& table()
{
    static Table* t = new Table;
    return *t;
}

thread_local DWORD lastError = 0;

uintptr_t Id(HWND w)
{
    return reinterpret_cast<uintptr_t>(w);
}

// The caller must hold the mutex. Null, unknown and destroyed handles all give null.
BRVWindowInfo* Live(Table& t, HWND w)
{
    auto it = t.windows.find(Id(w));
    return it != t.windows.end() && it->second.alive ? &it->second : nullptr;
}

// Resource names given as a number (MAKEINTRESOURCE) are no strings.
bool IsString(LPCWSTR name)
{
    // Null has the value 0, so this test turns away a missing name as well.
    return reinterpret_cast<uintptr_t>(name) > 0xFFFF;
}

// Returns FALSE so that a caller can record the error and leave in one statement; cast to ATOM it
// is the zero atom.
BOOL Fail(DWORD error)
{
    lastError = error;
    return FALSE;
}

} // namespace

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* record)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Bad arguments are turned away before the injected failure is looked at, so such a call does
    // not use the failure up.
    if (!record || record->cbSize != sizeof(WNDCLASSEXW) || !IsString(record->lpszClassName) ||
        !record->lpfnWndProc)
        return ATOM(Fail(ERROR_INVALID_PARAMETER));
    if (t.failRegistration) {
        const DWORD error = t.failRegistration;
        t.failRegistration = 0;
        return ATOM(Fail(error));
    }
    const std::wstring name = record->lpszClassName;
    if (t.classes.count(name))
        return ATOM(Fail(ERROR_CLASS_ALREADY_EXISTS));
    ClassEntry& entry = t.classes[name];
    entry.record = *record;
    entry.name = name;
    // The caller's string may be gone after this call, so the stored record is pointed at the
    // table's own copy.
    entry.record.lpszClassName = entry.name.c_str();
    return t.nextAtom++;
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!IsString(className) || !t.classes.erase(className))
        return Fail(ERROR_CLASS_DOES_NOT_EXIST);
    return TRUE;
}

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU, HINSTANCE, LPVOID)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!IsString(className) || !t.classes.count(className)) {
        Fail(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // A given parent must be live, and WS_CHILD without a parent fails with the same error.
    if ((parent && !Live(t, parent)) || ((style & WS_CHILD) && !parent)) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Comes after the class and parent checks: a call they reject leaves the failure waiting for
    // the next one.
    if (t.failCreation) {
        Fail(t.failCreation);
        t.failCreation = 0;
        return nullptr;
    }
    uintptr_t id;
    if (t.reuse && !t.freed.empty()) {
        id = t.freed.back();
        t.freed.pop_back();
    } else {
        id = t.next;
        t.next += Table::kHandleStep;
    }
    // With a reused handle this finds the destroyed window's record, and the assignment replaces
    // all of it, counters included.
    BRVWindowInfo& w = t.windows[id];
    w = BRVWindowInfo{true, className, IsString(windowName) ? windowName : L"", style, exStyle, x, y,
                      width, height, parent, -1, 0, false, 0};
    return reinterpret_cast<HWND>(id);
}

BOOL WINAPI DestroyWindow(HWND window)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!Live(t, window))
        return Fail(ERROR_INVALID_WINDOW_HANDLE);
    // Children go with their parent, as on the system.
    std::vector<uintptr_t> doomed{Id(window)};
    // Goes by index because doomed grows during the loop. With A the parent of B and B of C, the
    // list becomes A, B, C, and C's handle is then the first to be reused. Marking a window dead
    // before the scan keeps it from being listed again.
    for (size_t i = 0; i < doomed.size(); ++i) {
        t.windows[doomed[i]].alive = false;
        t.freed.push_back(doomed[i]);
        for (auto& entry : t.windows)
            if (entry.second.alive && Id(entry.second.parent) == doomed[i])
                doomed.push_back(entry.first);
    }
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return Live(t, window) ? TRUE : FALSE;
}

// The size given at creation is the client size, with nothing taken off for a frame: 300 by 200
// gives {0, 0, 300, 200}.
BOOL WINAPI GetClientRect(HWND window, RECT* rect)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const BRVWindowInfo* w = Live(t, window);
    if (!w)
        return Fail(ERROR_INVALID_WINDOW_HANDLE);
    if (!rect)
        return Fail(ERROR_INVALID_PARAMETER);
    *rect = RECT{0, 0, w->width, w->height};
    return TRUE;
}

// The result tells whether the window was visible before the call, not whether the call worked. A
// dead handle gives FALSE and leaves the last error as it was.
BOOL WINAPI ShowWindow(HWND window, int command)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    BRVWindowInfo* w = Live(t, window);
    if (!w)
        return FALSE;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    w->showCommand = command;
    w->style = command == SW_HIDE ? (w->style & ~WS_VISIBLE) : (w->style | WS_VISIBLE);
    return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI InvalidateRect(HWND window, const RECT*, BOOL erase)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    BRVWindowInfo* w = Live(t, window);
    if (!w)
        return Fail(ERROR_INVALID_WINDOW_HANDLE);
    ++w->invalidations;
    w->lastEraseFlag = erase != FALSE;
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    BRVWindowInfo* w = Live(t, window);
    if (!w)
        return Fail(ERROR_INVALID_WINDOW_HANDLE);
    ++w->updates;
    return TRUE;
}

HICON WINAPI LoadIconW(HINSTANCE, LPCWSTR name)
{
    // Application icon 32512 (0x7F00) gives 0x8F00. Icons end at 0x10FFF and cursors start at
    // 0x20000, so the same number never gives one handle for both.
    return reinterpret_cast<HICON>(uintptr_t(0x1000) + (reinterpret_cast<uintptr_t>(name) & 0xFFFF));
}

HCURSOR WINAPI LoadCursorW(HINSTANCE, LPCWSTR name)
{
    return reinterpret_cast<HCURSOR>(uintptr_t(0x20000) + (reinterpret_cast<uintptr_t>(name) & 0xFFFF));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    // Never null: black is 0.
    return reinterpret_cast<HBRUSH>(uintptr_t(0x300000) + color + 1);
}

LRESULT WINAPI DefWindowProcW(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

DWORD WINAPI GetLastError()
{
    return lastError;
}

bool BRVWindowTableInfo(HWND window, BRVWindowInfo* info)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.windows.find(Id(window));
    if (it == t.windows.end() || !info)
        return false;
    *info = it->second;
    return true;
}

int BRVWindowTableLiveCount()
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    int n = 0;
    for (const auto& entry : t.windows)
        n += entry.second.alive ? 1 : 0;
    return n;
}

// Windows without a parent are not counted for a null parent. The map is ordered by handle, so the
// first child is the one with the lowest handle, and n counts on even when first is null.
int BRVWindowTableLiveChildren(HWND parent, HWND* first)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    int n = 0;
    if (first)
        *first = nullptr;
    for (const auto& entry : t.windows)
        if (entry.second.alive && entry.second.parent == parent && parent && n++ == 0 && first)
            *first = reinterpret_cast<HWND>(entry.first);
    return n;
}

// The copied record's lpszClassName still points into the table, so it must not be read after the
// class is unregistered or the table reset.
bool BRVWindowTableClass(LPCWSTR className, WNDCLASSEXW* record)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = IsString(className) ? t.classes.find(className) : t.classes.end();
    if (it == t.classes.end() || !record)
        return false;
    *record = it->second.record;
    return true;
}

void BRVWindowTableFailNextRegistration(DWORD error)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.failRegistration = error;
}

void BRVWindowTableFailNextCreation(DWORD error)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.failCreation = error;
}

void BRVWindowTableReuseHandles(bool reuse)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.reuse = reuse;
}

// The handle and atom counters run on, so a handle from before the reset is not given out again
// after it.
void BRVWindowTableReset()
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.classes.clear();
    t.windows.clear();
    t.freed.clear();
    t.failRegistration = t.failCreation = 0;
    t.reuse = false;
}
