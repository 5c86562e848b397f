// Every plug-in module's editor in a host's X11 window, through the entry
// point only: it draws what the same editor draws offscreen, a click on the
// footswitch reaches the host as one automation, and it closes and reopens.
#include "gui/ControlTags.h"
#include "gui/StompBoxCtrlBaseSet.h"
#include "gui/StompBoxGUIEditor.h"
#include "hosts/vst/OmniPlugIn.h"
#include "tests/hosts/vst/vst_modules.h"
#include "tests/kit/registry.h"
#include "tests/kit/x11_fixture.h"
#include "tools/vsthost/HostedPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vsttest::Module;

// The pedal a module was built with, by its target's base name.
const kit::PedalInfo* PedalOf(const Module& module)
{
    const std::string target = module.target;
    for (const kit::PedalInfo& pedal : kit::RegisteredPedals())
        if (pedal.name + "_vst64" == target)
            return &pedal;
    return nullptr;
}

const kit::PedalInfo* gPedal = nullptr;

// The same pedal's plug-in in this process, its editor open offscreen: what
// the module's window must show.
struct Reference {
    explicit Reference(const kit::PedalInfo& pedal)
        : plugin(&vsthost::HostedPlugin::Callback, false,
                 BRVPedalFactory{pedal.effectId, [](double rate, int block) { return gPedal->create(rate, block); }})
    {
        plugin.getAeffect()->user = &host;
        editor = plugin.getGUIEditor();
        opened = editor->open(nullptr);
        if (opened)
            editor->idle();
    }
    ~Reference() { editor->close(); }
    const CDrawContext& image() { return editor->getFrame()->render(); }
    CRect footswitch() const { return editor->getControlSet()->getControl(brv::kFootswitchTag)->getViewSize(); }

    vsthost::HostState host;
    CBRVOmniPlugIn plugin;
    CBRVStompBoxGUIEditor* editor = nullptr;
    bool opened = false;
};

class EditorWindow : public x11_test::X11Fixture, public ::testing::WithParamInterface<Module> {
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gPedal = PedalOf(GetParam());
        if (!gPedal)
            GTEST_SKIP() << "no panel: not a pedal of the product";
        std::string error;
        plugin = vsthost::HostedPlugin::Load(GetParam().path, &error);
        ASSERT_NE(plugin, nullptr) << error;
    }
    void TearDown() override
    {
        plugin.reset();
        X11Fixture::TearDown();
    }

    bool openInParent()
    {
        return plugin->Dispatch(effEditOpen, 0, 0, host()) == 1;
    }
    // Runs the host's editor idle until done() holds, for at most two seconds.
    bool idleUntil(const std::function<bool()>& done)
    {
        return Eventually([&] {
            plugin->Dispatch(effEditIdle);
            return done();
        });
    }

    std::unique_ptr<vsthost::HostedPlugin> plugin;
};

TEST_P(EditorWindow, DrawsItsPanelTakesAFootswitchClickAndCloses)
{
    ERect* rect = nullptr;
    ASSERT_EQ(plugin->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, x11_test::kWidth);
    EXPECT_EQ(rect->bottom - rect->top, x11_test::kHeight);
    ASSERT_TRUE(openInParent());
    std::vector<xcb_window_t> children;
    ASSERT_TRUE(idleUntil([&] { return (children = childrenOfParent()).size() == 1; }));
    const xcb_window_t child = children[0];

    Reference reference(*gPedal);
    ASSERT_TRUE(reference.opened);
    const CRect whole(0, 0, x11_test::kWidth, x11_test::kHeight);
    ::testing::AssertionResult shows = ::testing::AssertionFailure();
    EXPECT_TRUE(idleUntil([&] { return bool(shows = windowShows(child, reference.image(), whole)); })) << shows.message();

    // One click on the footswitch: the pedal switches off through the host.
    const CRect foot = reference.footswitch();
    sendClick(child, 1, CPoint((foot.left + foot.right) / 2, (foot.top + foot.bottom) / 2));
    EXPECT_TRUE(idleUntil([&] { return plugin->host().automationCount.load() >= 1; }));
    for (int i = 0; i < 10; ++i)
        plugin->Dispatch(effEditIdle);
    ASSERT_EQ(plugin->host().automationCount.load(), 1);
    EXPECT_EQ(plugin->host().automation[0].index, 0);
    EXPECT_EQ(plugin->host().automation[0].value, 1.0f);
    EXPECT_EQ(plugin->GetParameter(0), 1.0f);

    plugin->Dispatch(effEditClose);
    EXPECT_TRUE(Eventually([&] { return childrenOfParent().empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Modules, EditorWindow, ::testing::ValuesIn(vsttest::kModules),
                         [](const auto& info) { return std::string(info.param.target); });

// Opening and closing twenty times leaves no window, connection or crash
// behind; a host that destroys its window first gets no crash either.
class EditorWindowCycles : public EditorWindow {};

TEST_P(EditorWindowCycles, OpenAndCloseTwentyTimesThenLoseTheParent)
{
    const int descriptors = x11_test::OpenDescriptors();
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(openInParent()) << round;
        ASSERT_TRUE(idleUntil([&] { return childrenOfParent().size() == 1; })) << round;
        plugin->Dispatch(effEditClose);
        ASSERT_TRUE(Eventually([&] { return childrenOfParent().empty(); })) << round;
    }
    EXPECT_EQ(x11_test::OpenDescriptors(), descriptors);

    ASSERT_TRUE(openInParent());
    ASSERT_TRUE(idleUntil([&] { return childrenOfParent().size() == 1; }));
    xcb_destroy_window(connection, parent);
    parent = 0;
    sync();
    for (int i = 0; i < 20; ++i)
        plugin->Dispatch(effEditIdle);
    plugin->Dispatch(effEditClose);
    // And it opens again in a new window.
    makeParent();
    ASSERT_TRUE(openInParent());
    EXPECT_TRUE(idleUntil([&] { return childrenOfParent().size() == 1; }));
    plugin->Dispatch(effEditClose);
}

const Module kOneModule[] = {vsttest::kModules[0]};
INSTANTIATE_TEST_SUITE_P(FirstModule, EditorWindowCycles, ::testing::ValuesIn(kOneModule),
                         [](const auto& info) { return std::string(info.param.target); });

} // namespace
