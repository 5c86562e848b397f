#include "gui/StompBoxGUIEditor.h"

#include "core/PlugInInterface.h"
#include "tests/core/test_pedal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A host-side interface whose "host" values are set by the test.
class FakePlugIn : public CBRVPlugInInterface {
public:
    FakePlugIn() : CBRVPlugInInterface(false, false)
    {
        pedal = new CTestPedal(44100, 512);
        RegisterAlgorithm(0, pedal);
        currentAlgorithm = pedal;
    }
    float GetParameter(int index) override
    {
        ++reads;
        auto it = hostValues.find(index);
        return it == hostValues.end() ? 0.0f : it->second;
    }
    void LoadPreset(int) override {}
    void UpdateDisplay() override {}
    void SetParameterAutomated(int, float) override {}

    // Host values that the real values of `preset` give.
    void HostHolds(const std::vector<float>& reals)
    {
        for (size_t i = 0; i < reals.size(); ++i) {
            const CParameter* p = pedal->GetParameter(int(i) + 1);
            hostValues[int(i) + 1] = float(RealToNormalized(reals[i], p->type, p->minimum, p->maximum));
        }
    }

    CTestPedal* pedal;
    std::map<int, float> hostValues;
    int reads = 0;
};

// Records what idle shows and whether a single change may write the display.
class RecordingEditor : public CBRVStompBoxGUIEditorVST {
public:
    explicit RecordingEditor(CBRVPlugInInterface* host) : CBRVStompBoxGUIEditorVST(nullptr, host) {}
    void setParameter(int index, float value) override
    {
        shown.emplace_back(index, value);
        textAllowed.push_back(displayTextEnabled);
    }
    std::vector<std::pair<int, float>> shown;
    std::vector<bool> textAllowed;
};

class EditorTest : public ::testing::Test {
protected:
    FakePlugIn host;
    RecordingEditor editor{&host};
};

TEST_F(EditorTest, FixedSizeAndNoPanelToOpen)
{
    ERect* rect = nullptr;
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->right, 185);
    EXPECT_EQ(rect->bottom, 320);
    EXPECT_FALSE(editor.open(nullptr));
    EXPECT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->right, 185);
}

TEST_F(EditorTest, IdleShowsQueuedChangesInOrderOnce)
{
    EXPECT_TRUE(editor.idleEnabled);
    EXPECT_FALSE(editor.changesPending);
    editor.queueParameterChange(3, 0.25f);
    editor.queueParameterChange(1, 0.5f);
    editor.queueParameterChange(3, 0.75f);
    EXPECT_TRUE(editor.changesPending);
    editor.idle();
    const std::vector<std::pair<int, float>> expected = {{3, 0.25f}, {1, 0.5f}, {3, 0.75f}};
    EXPECT_EQ(editor.shown, expected);
    // A batch writes no single value on the display.
    EXPECT_EQ(editor.textAllowed, std::vector<bool>(3, false));
    EXPECT_FALSE(editor.changesPending);
    editor.idle();
    EXPECT_EQ(editor.shown.size(), 3u);

    editor.queueParameterChange(2, 1.0f);
    editor.idle();
    ASSERT_EQ(editor.shown.size(), 4u);
    EXPECT_TRUE(editor.textAllowed.back());
}

TEST_F(EditorTest, ClearedReadyFlagMakesIdleDoNothing)
{
    editor.queueParameterChange(1, 0.5f);
    editor.setDisplayText("tempo");
    editor.idleEnabled = false;
    editor.idle();
    EXPECT_TRUE(editor.shown.empty());
    EXPECT_EQ(editor.getDisplayText(), "");
    editor.queueParameterChange(2, 0.5f);
    editor.idleEnabled = true;
    editor.idle();
    EXPECT_EQ(editor.shown.size(), 2u);
    EXPECT_EQ(editor.getDisplayText(), "tempo");
}

TEST_F(EditorTest, DisplayTextIsShownByIdleNotByTheCaller)
{
    editor.setDisplayText("Rate 2.0 Hz (Sync !)");
    EXPECT_EQ(editor.getDisplayText(), "");
    editor.idle();
    EXPECT_EQ(editor.getDisplayText(), "Rate 2.0 Hz (Sync !)");
    // Long texts are cut to the notice's capacity, never overrun it.
    editor.setDisplayText(std::string(500, 'x'));
    editor.idle();
    EXPECT_EQ(editor.getDisplayText(), std::string(CBRVStompBoxGUIEditor::kNoticeChars, 'x'));
}

TEST_F(EditorTest, OverflowDropsChangesAndRereadsEveryValueFromTheHost)
{
    const int n = int(CBRVStompBoxGUIEditor::kPendingCapacity) + 10;
    for (int i = 0; i < n; ++i)
        editor.queueParameterChange(1, float(i));
    EXPECT_TRUE(editor.pendingOverflow);
    host.hostValues = {{0, 1.0f}, {1, 0.125f}, {2, 0.5f}};
    editor.idle();
    EXPECT_FALSE(editor.pendingOverflow);
    const size_t queued = CBRVStompBoxGUIEditor::kPendingCapacity;
    // Footswitch plus five parameters of the test pedal.
    ASSERT_EQ(editor.shown.size(), queued + 6);
    for (size_t i = 0; i < queued; ++i)
        EXPECT_EQ(editor.shown[i].second, float(i));
    EXPECT_EQ(editor.shown[queued + 0], std::make_pair(0, 1.0f));
    EXPECT_EQ(editor.shown[queued + 1], std::make_pair(1, 0.125f));
    EXPECT_EQ(editor.shown[queued + 2], std::make_pair(2, 0.5f));
    EXPECT_EQ(editor.shown[queued + 5], std::make_pair(5, 0.0f));
    // After the overflow the queue works as before.
    editor.shown.clear();
    editor.queueParameterChange(4, 0.5f);
    editor.idle();
    EXPECT_EQ(editor.shown, (std::vector<std::pair<int, float>>{{4, 0.5f}}));
}

// Two host threads (audio automation and the host's own parameter view) hand
// changes over while the user-interface thread idles: every change arrives
// whole and in its thread's order, or the editor re-reads after an overflow.
TEST_F(EditorTest, ConcurrentProducersKeepPairsTogetherAndInOrder)
{
    constexpr int kPerThread = 20000;
    std::atomic<int> running{2};
    auto produce = [&](int index) {
        for (int i = 0; i < kPerThread; ++i)
            editor.queueParameterChange(index, float(i + 1));
        --running;
    };
    std::thread a(produce, 1), b(produce, 2);
    while (running > 0)
        editor.idle();
    a.join();
    b.join();
    editor.idle();

    float last[3] = {-1, -1, -1};
    int refreshes = 0;
    for (auto& [index, value] : editor.shown) {
        ASSERT_TRUE(index >= 0 && index <= 5) << index;
        if (index == 0 || index > 2 || value == 0.0f) {
            // A re-read after an overflow (the fake host holds 0 for all).
            refreshes += index == 0;
            continue;
        }
        EXPECT_GT(value, last[index]) << "thread " << index;
        last[index] = value;
    }
    if (refreshes == 0) {
        EXPECT_EQ(last[1], float(kPerThread));
        EXPECT_EQ(last[2], float(kPerThread));
    }
}

TEST_F(EditorTest, ShowCurrentPresetNamesAndChoosesIt)
{
    host.pedal->LoadPreset(1);
    editor.showCurrentPreset();
    EXPECT_EQ(editor.getSelectedPreset(), 1);
    editor.idle();
    EXPECT_EQ(editor.getDisplayText(), "Preset: Loud");
}

TEST_F(EditorTest, SelectMatchingPresetComparesTheHostValuesRealValues)
{
    host.HostHolds({2, 5, 90, 3, 0});   // "Loud"
    editor.selectMatchingPreset(false);
    EXPECT_EQ(editor.getSelectedPreset(), 1);
    editor.idle();
    EXPECT_EQ(editor.getDisplayText(), "");

    host.HostHolds({1, 1, 120, 0, 0});   // "Default"
    editor.selectMatchingPreset(true);
    EXPECT_EQ(editor.getSelectedPreset(), 0);
    editor.idle();
    EXPECT_EQ(editor.getDisplayText(), "Preset: Default");
}

TEST_F(EditorTest, SelectMatchingPresetReadsAShortPresetOnlyAsFarAsItsValues)
{
    // Gain and Rate as in "Short" (two values), the tempo unlike any preset.
    host.HostHolds({1, 1, 100, 0, 0});
    editor.selectMatchingPreset(true);
    EXPECT_EQ(editor.getSelectedPreset(), 2);
    editor.idle();
    EXPECT_EQ(editor.getDisplayText(), "Preset: Short");
}

TEST_F(EditorTest, NoMatchingPresetChangesNothing)
{
    host.pedal->LoadPreset(1);
    editor.showCurrentPreset();
    editor.idle();
    host.HostHolds({1.5f, 1, 100, 0, 0});
    editor.selectMatchingPreset(true);
    editor.idle();
    EXPECT_EQ(editor.getSelectedPreset(), 1);
    EXPECT_EQ(editor.getDisplayText(), "Preset: Loud");
}

TEST(EditorWithoutHost, OperationsDoNothing)
{
    CBRVStompBoxGUIEditorVST editor(nullptr, nullptr);
    editor.showCurrentPreset();
    editor.selectMatchingPreset(true);
    for (size_t i = 0; i <= CBRVStompBoxGUIEditor::kPendingCapacity; ++i)
        editor.queueParameterChange(1, 0.5f);
    editor.idle();
    EXPECT_EQ(editor.getSelectedPreset(), -1);
    EXPECT_EQ(editor.getDisplayText(), "");
}

} // namespace
