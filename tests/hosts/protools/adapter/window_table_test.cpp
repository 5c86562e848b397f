// The in-memory window table that stands in for the Win32 window calls:
// the refusals the system gives, and handles that are never given twice.
#include "platform/win32/WindowTable.h"

#include <gtest/gtest.h>

namespace {

// The table is shared state outside the fixture, so it is reset on both sides of each test and
// neither classes nor windows carry over.
class WindowTable : public testing::Test {
protected:
    WindowTable() { BRVWindowTableReset(); }
    ~WindowTable() override { BRVWindowTableReset(); }

    static WNDCLASSEXW Record(const wchar_t* name)
    {
        // The value initialisation leaves the fields not set below at zero or null, so a refusal
        // comes from what the test itself changes.
        WNDCLASSEXW r{};
        r.cbSize = sizeof r;
        r.lpfnWndProc = DefWindowProcW;
        r.lpszClassName = name;
        return r;
    }
    static HWND Make(const wchar_t* className, HWND parent = nullptr)
    {
        // A parent makes the window a WS_CHILD; without one the style is 0 and the window is
        // top-level.
        return CreateWindowExW(0, className, L"w", parent ? WS_CHILD : 0, 0, 0, 10, 10, parent, nullptr,
                               nullptr, nullptr);
    }
};

} // namespace

TEST_F(WindowTable, RegistrationRefusals)
{
    WNDCLASSEXW r = Record(L"A");
    // The 32-bit record's size on a 64-bit build (and any other wrong size).
    for (UINT size : {48u, UINT(sizeof r) - 1, UINT(sizeof r) + 1, 0u}) {
        r.cbSize = size;
        EXPECT_EQ(RegisterClassExW(&r), 0) << size;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    r.cbSize = sizeof r;
    // The same name registers now, so the refused attempts above left no class behind.
    const ATOM first = RegisterClassExW(&r);
    EXPECT_NE(first, 0);
    EXPECT_EQ(RegisterClassExW(&r), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    // A fresh name rules out the duplicate refusal, leaving the injected error as the cause.
    WNDCLASSEXW b = Record(L"B");
    BRVWindowTableFailNextRegistration(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(RegisterClassExW(&b), 0);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    // Injected once only.
    EXPECT_NE(RegisterClassExW(&b), 0);
}

TEST_F(WindowTable, CreationRefusals)
{
    WNDCLASSEXW r = Record(L"A");
    RegisterClassExW(&r);
    EXPECT_EQ(Make(L"Unknown"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    HWND parent = Make(L"A");
    ASSERT_NE(parent, nullptr);
    // The handle stays non-null but is dead, which is a different case from passing no parent.
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_EQ(Make(L"A", parent), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

    BRVWindowTableFailNextCreation(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Make(L"A"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_NE(Make(L"A"), nullptr);
}

TEST_F(WindowTable, DestroyingAParentDestroysItsChildren)
{
    WNDCLASSEXW r = Record(L"A");
    RegisterClassExW(&r);
    HWND parent = Make(L"A");
    HWND child = Make(L"A", parent);
    // Three levels show that destruction goes all the way down, not just to direct children.
    HWND grandchild = Make(L"A", child);
    EXPECT_EQ(BRVWindowTableLiveCount(), 3);
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_FALSE(DestroyWindow(child));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    RECT rect;
    EXPECT_FALSE(GetClientRect(child, &rect));
}

TEST_F(WindowTable, HandlesAreNeverReusedUnlessSwitchedOn)
{
    WNDCLASSEXW r = Record(L"A");
    RegisterClassExW(&r);
    HWND first = Make(L"A");
    DestroyWindow(first);
    HWND second = Make(L"A");
    // The freed handle must stay dead even after another window has been made.
    EXPECT_NE(second, first);
    EXPECT_FALSE(IsWindow(first));

    // From here a freed value is handed out again: the third window receives the second one's
    // handle.
    BRVWindowTableReuseHandles(true);
    DestroyWindow(second);
    HWND third = Make(L"A");
    EXPECT_EQ(third, second);
    // The stale handle now reaches the new window.
    EXPECT_TRUE(IsWindow(second));
}
