// The loaded bundle in the host's window: every pedal's editor opens in a
// child window of its own and closes with it.
#include "tests/hosts/protools/pt_host.h"

#include "hosts/protools/ControlValues.h"
#include "platform/win32/WindowTable.h"

#include <gtest/gtest.h>

namespace {

using pttest::Host;
using pttest::kExpectedTypes;
using pttest::TypeIndex;

} // namespace

TEST(PtWindow, EveryPedalOpensInTheHostWindowAndCloses)
{
    Host host;
    HWND parent = host.NewHostWindow(200, 340);
    ASSERT_NE(parent, nullptr);
    const int live = BRVWindowTableLiveCount();
    for (const pttest::ExpectedType& t : kExpectedTypes) {
        SCOPED_TRACE(t.effectId);
        CEffectProcess* p = host.Insert(TypeIndex(t.effectId, 0));
        ASSERT_NE(p, nullptr);
        ViewRect r{};
        CCustomView* view = host.OpenView(p, &r);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(r.right, 185);
        EXPECT_EQ(r.bottom, 320);
        p->SetViewOffset(-10, 0);
        ASSERT_EQ(host.Attach(p, parent), kNoErr);
        HWND child = nullptr;
        ASSERT_EQ(BRVWindowTableLiveChildren(parent, &child), 1);
        BRVWindowInfo info{};
        ASSERT_TRUE(BRVWindowTableInfo(child, &info));
        EXPECT_EQ(info.className, L"TemplateLocal");
        EXPECT_EQ(info.x, 7);
        EXPECT_EQ(info.y, 10);
        host.Idle();
        // The footswitch from the host, and the value the editor's side reads.
        EXPECT_EQ(p->HostSetControl(1, controlFloatToLong(1.0f)), kNoErr);
        host.Idle();
        int32_t value = 0;
        EXPECT_EQ(p->GetControlValue(1, &value), kNoErr);
        EXPECT_EQ(value, INT32_MAX);
        EXPECT_EQ(host.Detach(p), kNoErr);
        EXPECT_FALSE(IsWindow(child));
        EXPECT_EQ(BRVWindowTableLiveCount(), live);
        host.Remove(p);
    }
}
