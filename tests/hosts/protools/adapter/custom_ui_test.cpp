// The hooks the process leaves for its custom user interface, seen through a
// recording stand-in for it.
#include "hosts/protools/EffectCustomUI.h"
#include "hosts/protools/EffectGroup.h"
#include "hosts/protools/EffectProcess.h"
#include "platform/protools_host/HostLibrary.h"
#include "tests/core/temp_folder.h"
#include "tests/hosts/protools/pt_host.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using pttest::Host;
using pttest::TypeIndex;

// Checks which editor hooks the process calls when the host changes a control, restores a chunk,
// changes the tempo or renders offline. A recording object takes the editor's place, keeping
// queued changes in order and counting calls. The fixture attaches it to a freshly inserted
// process and detaches it at the end. Tests clear the queue or note its size first, so that only
// the calls caused by the step under test are counted.
class RecordingUI : public IEffectCustomUI {
public:
    RecordingUI() : IEffectCustomUI(nullptr) {}
    bool openWindow(void*) override { return false; }
    bool closeWindow() override { return false; }
    int32_t onControlValue(int, int32_t) override { return 0; }
    void idle() override { ++idles; }
    void redraw(int16_t, int16_t, int16_t, int16_t) override {}
    void getRect(int16_t*, int16_t*, int16_t*, int16_t*) override {}
    void unused7(int32_t, int32_t, int32_t, int32_t) override {}
    void disableDisplayText() override { displayText = false; ++disables; }
    void enableDisplayText() override { displayText = true; }
    void setDisplayText(const std::string& t) override { shown.push_back(t); }
    void unused12() override {}
    void queueParameterChange(int index, float value) override { queued.push_back({index, value}); }
    void setReopenFlag(bool) override {}
    void unused15() override {}
    void onControlNotification(int, int32_t, int32_t) override {}
    void findControlAt(int32_t, int32_t, int32_t* index) override { *index = 0; }
    void refreshControls() override {}
    void showCurrentPreset() override {}
    void setText(const std::string& t) override { text = t; }
    std::string getText() const override { return text; }

    int idles = 0;
    // Counted apart from displayText, since a display silenced and then enabled again ends with
    // the same flag as one never touched.
    int disables = 0;
    bool displayText = true;
    std::vector<std::string> shown;
    std::vector<std::pair<int, float>> queued;
    std::string text;
};

class PtCustomUI : public testing::Test {
protected:
    PtCustomUI()
    {
        group.initialize();
        process = dynamic_cast<CBRVEffectProcess*>(host.Insert(TypeIndex(20, 0)));
        process->GetEffectProcessInterface()->setCustomUI(&ui);
    }
    ~PtCustomUI() override
    {
        // Members are destroyed in reverse order, ui before host, so the process must drop its
        // pointer to ui while both still exist.
        process->GetEffectProcessInterface()->setCustomUI(nullptr);
        // The tempo is set through a free function and outlives the fixture, so tests that change
        // it must not leave it behind.
        HostLibrarySetTempo(120.0, true);
    }

    TempFolder folder;
    TestDocuments documents{folder, folder.File("shared")};
    CBRVEffectGroupSpecific group;
    Host host{&group};
    RecordingUI ui;
    CBRVEffectProcess* process = nullptr;
};

// The key starts at -1, so if the lookup does not set it, the caller's check for an index above 1
// fails.
int SyncIndex(CBRVEffectProcess* p)
{
    int key = -1;
    p->GetCurrentAlgorithm()->GetParameterByName("Sync coeff", &key);
    return key;
}

// Renders one silent block in place. The samples do not matter; rendering is what makes the
// process pick up the host's tempo.
void RenderBlock(CEffectProcess* p)
{
    std::vector<float> a(256, 0.0f), b(256, 0.0f);
    float* io[2] = {a.data(), b.data()};
    p->AsRealTime()->render(io, io, 256);
}

} // namespace

TEST_F(PtCustomUI, HostChangesReachTheEditorQueue)
{
    process->HostSetControl(3, 0);
    ASSERT_FALSE(ui.queued.empty());
    // The host's integer scale is signed, so 0 is its middle and arrives in the editor as 0.5.
    EXPECT_EQ(ui.queued.back(), (std::pair<int, float>{3, 0.5f}));
}

TEST_F(PtCustomUI, RestoreSilencesTheDisplayUntilTheLastControl)
{
    const std::vector<uint8_t> good = process->HostSaveChunk();
    std::vector<uint8_t> bad = good;
    // One flipped bit in the first byte is enough for the chunk to be rejected.
    bad[0] ^= 1;

    // Another chunk id leaves the flag alone; a rejected chunk restores it.
    process->HostRestoreChunk(kControlsChunkId + 1, good);
    EXPECT_EQ(ui.disables, 0);
    process->HostRestoreChunk(kControlsChunkId, bad);
    // The rejected chunk did silence the display once, so the flag being true afterwards means it
    // was enabled again.
    EXPECT_EQ(ui.disables, 1);
    EXPECT_TRUE(ui.displayText);

    size_t before = ui.queued.size();
    process->HostRestoreChunk(kControlsChunkId, good);
    EXPECT_EQ(ui.disables, 2);
    EXPECT_TRUE(ui.displayText);
    // Every control, the footswitch included, went to the editor again.
    EXPECT_EQ(ui.queued.size() - before, size_t(process->CountControls()));
    // The resend starts at control 1, the first entry after those already queued.
    EXPECT_EQ(ui.queued[before].first, 1);
}

TEST_F(PtCustomUI, TempoNoticeOnlyWhileTheNoteValueIsOn)
{
    const int sync = SyncIndex(process);
    ASSERT_GT(sync, 1);
    process->HostSetControl(sync, INT32_MIN);   // "Off"
    // Setting the control queues a change of its own, which would otherwise be taken for a tempo
    // notice.
    ui.queued.clear();
    HostLibrarySetTempo(100.0, true);
    RenderBlock(process);
    EXPECT_TRUE(ui.queued.empty());
    // The algorithm gets the new tempo even when the editor is told nothing.
    EXPECT_EQ(process->GetCurrentAlgorithm()->GetTempo(), 100.0);

    process->HostSetControl(sync, controlFloatToLong(0.5f));
    ui.queued.clear();
    HostLibrarySetTempo(140.0, true);
    RenderBlock(process);
    ASSERT_EQ(ui.queued.size(), 1u);
    EXPECT_EQ(ui.queued[0].first, sync);
    // An unchanged tempo tells nothing.
    RenderBlock(process);
    EXPECT_EQ(ui.queued.size(), 1u);
}

TEST_F(PtCustomUI, OfflinePiecesIdleTheEditor)
{
    CEffectProcess* as = host.Insert(TypeIndex(20, 2));
    IEffectProcess* asUI = dynamic_cast<CBRVEffectProcess*>(as)->GetEffectProcessInterface();
    asUI->setCustomUI(&ui);
    std::vector<float> in(5000, 0.1f), out(5000);
    // The descriptors point into the vectors, so both vectors must stay alive and keep their size
    // until the render is done.
    ChannelDescriptor i0{in.data(), 5000}, o0{out.data(), 5000};
    as->AsOffline()->SetDescriptors(&i0, nullptr, &o0, nullptr);
    as->AsOffline()->renderOffline(nullptr);
    // 5000 samples are rendered in several pieces, and the editor is idled three times along the
    // way.
    EXPECT_EQ(ui.idles, 3);
    // The fixture detaches only its own process, so this second one has to let go of ui here.
    asUI->setCustomUI(nullptr);
}
