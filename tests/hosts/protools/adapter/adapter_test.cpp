// The adapter in-process: what only the editor side reaches (knob moves,
// touches, presets), the instance-number set, and a pedal the bundle does
// not know.
#include "hosts/protools/EffectGroup.h"
#include "hosts/protools/EffectProcess.h"
#include "tests/core/temp_folder.h"
#include "tests/hosts/protools/pt_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using pttest::Event;
using pttest::Host;
using pttest::TypeIndex;

// Runs the plug-in process against a simulated host inside the test program and checks what passes
// between them. Tests insert a process through the host, or build one directly, then act from the
// editor side and compare the recorded host events with the algorithm's values. The group is
// initialized before a test body starts, because it hands out the instance numbers and is what
// each host is built on. Where the host's echo is not synchronous, a change reaches the algorithm
// only after the host is pumped.
class PtAdapter : public testing::Test {
protected:
    PtAdapter() { group.initialize(); }

    CBRVEffectProcess* Insert(Host& host, int effectId, int kind = 0)
    {
        // The cast gives null when the host returns another kind of process.
        return dynamic_cast<CBRVEffectProcess*>(host.Insert(TypeIndex(effectId, kind)));
    }

    // Order matters: documents is built from folder, so folder must be constructed first and
    // destroyed last.
    TempFolder folder;
    TestDocuments documents{folder, folder.File("shared")};
    CBRVEffectGroupSpecific group;
};

} // namespace

TEST_F(PtAdapter, InstanceNumbersFromTheRequestedOneUp)
{
    int n = 0;
    EXPECT_EQ(group.acquireInstanceNumber(n), 1);
    n = 0;
    EXPECT_EQ(group.acquireInstanceNumber(n), 2);
    n = 1;
    // 1 and 2 are both taken, so a request for 1 moves up to 3.
    EXPECT_EQ(group.acquireInstanceNumber(n), 3);
    EXPECT_EQ(group.releaseInstanceNumber(2), 1);
    // The result tells whether the number was held: the first release gives 1, this repeat gives
    // 0.
    EXPECT_EQ(group.releaseInstanceNumber(2), 0);
    n = 2;
    // A freed number can be handed out again, even though 3 above it is still held.
    EXPECT_EQ(group.acquireInstanceNumber(n), 2);
}

// A knob moved on the panel reaches the host once as automation and the
// algorithm through the host's echo, which is not sent back.
TEST_F(PtAdapter, KnobMoveIsOneAutomationAndReachesTheAlgorithmThroughTheEcho)
{
    for (bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous);
        Host host(&group);
        host.synchronousEcho = synchronous;
        CBRVEffectProcess* p = Insert(host, 90);
        ASSERT_NE(p, nullptr);
        CParameter* rate = p->GetCurrentAlgorithm()->GetParameter(3);
        const double before = rate->normalizedValue;
        p->SetParameterAutomated(3, 0.7f);
        ASSERT_EQ(host.Count(Event::kAutomate), 1u);
        EXPECT_EQ(host.events[0].value, controlFloatToLong(0.7f));
        if (!synchronous) {
            // Without a synchronous echo the move has so far only been sent to the host, so the
            // algorithm must still hold its old value.
            EXPECT_EQ(rate->normalizedValue, before);
            host.Pump();
        }
        // The expected value takes the same trip through the host's integer scale, so the
        // comparison can be exact.
        EXPECT_EQ(float(rate->normalizedValue), controlLongToFloat(controlFloatToLong(0.7f)));
        EXPECT_EQ(host.Count(Event::kAutomate), 1u);
        EXPECT_FLOAT_EQ(p->GetParameter(3), 0.7f);
    }
}

TEST_F(PtAdapter, TouchesNestAndReleaseNeedsATouch)
{
    Host host(&group);
    CBRVEffectProcess* p = Insert(host, 90);
    IEffectProcess* ui = p->GetEffectProcessInterface();
    // None of these three may reach the host: a release with no touch before it, index 0, and an
    // index one past the last control. Controls count from 1.
    ui->releaseControl(3);
    ui->touchControl(0);
    ui->touchControl(p->CountControls() + 1);
    EXPECT_TRUE(host.events.empty());
    ui->touchControl(3);
    ui->touchControl(3);
    EXPECT_EQ(host.Count(Event::kTouch, 3), 1u);
    ui->releaseControl(3);
    // Two touches are open, so this release only brings the count from 2 to 1. The next one
    // reaches 0 and is reported, and the third finds nothing to release.
    EXPECT_EQ(host.Count(Event::kRelease), 0u);
    ui->releaseControl(3);
    ui->releaseControl(3);
    EXPECT_EQ(host.Count(Event::kRelease, 3), 1u);
    EXPECT_EQ(p->CountTouches(3), 0);
}

TEST_F(PtAdapter, LoadPresetSendsEveryParameterToHostAndAlgorithm)
{
    Host host(&group);
    CBRVEffectProcess* p = Insert(host, 130);
    CBRVDSPAlgInterface* alg = p->GetCurrentAlgorithm();
    // Loading preset 1 needs at least two presets, as they count from 0.
    ASSERT_GT(alg->CountFactoryPresets(), 1);
    p->LoadPreset(1);
    EXPECT_EQ(host.Count(Event::kAutomate), size_t(alg->CountParameters()));
    host.Pump();
    // Pumping delivers the echoes. The count must not grow, or each echo would have been sent out
    // as new automation.
    EXPECT_EQ(host.Count(Event::kAutomate), size_t(alg->CountParameters()));
    for (int k = 2; k <= p->CountControls(); ++k)
        EXPECT_EQ(p->GetControl(k)->GetValue(), controlFloatToLong(float(alg->GetParameter(k)->normalizedValue))) << k;
}

TEST_F(PtAdapter, UnknownEffectIdHasOnlyTheFootswitchAndPassesAudio)
{
    // Built without a host, so the test has to create the controls and close the instance itself.
    CBRVEffectProcessRTAS p(7, false);
    p.buildHostControls();
    ASSERT_EQ(p.CountControls(), 1);
    EXPECT_EQ(p.GetControl(1)->GetId(), FourCC("bypa"));
    std::vector<float> a{0.1f, -0.2f, 0.3f}, b{0.4f, 0.5f, -0.6f}, oa(3), ob(3);
    float* in[2] = {a.data(), b.data()};
    float* out[2] = {oa.data(), ob.data()};
    p.render(in, out, 3);
    EXPECT_EQ(oa, a);
    EXPECT_EQ(ob, b);
    // Input and output are the same buffers here, so the samples must survive in place.
    p.render(in, in, 3);
    EXPECT_EQ(a, (std::vector<float>{0.1f, -0.2f, 0.3f}));
    // Outputs crossed over the inputs: each output still gets its own input.
    float* crossed[2] = {b.data(), a.data()};
    p.render(in, crossed, 3);
    EXPECT_EQ(b, (std::vector<float>{0.1f, -0.2f, 0.3f}));
    EXPECT_EQ(a, (std::vector<float>{0.4f, 0.5f, -0.6f}));
    // After the crossed call a holds 0.4, 0.5, -0.6 and b holds 0.1, -0.2, 0.3. Writing output 0
    // straight into b would destroy input 1 before it is copied to oa.
    float* intoSecond[2] = {b.data(), oa.data()};
    p.render(in, intoSecond, 3);   // in = {a, b}: output 0 is input 1
    EXPECT_EQ(b, (std::vector<float>{0.4f, 0.5f, -0.6f}));
    EXPECT_EQ(oa, (std::vector<float>{0.1f, -0.2f, 0.3f}));
    p.closeInstance();
}

TEST_F(PtAdapter, InstanceNumberReleasedOnceEvenWhenUnregisterFails)
{
    Host host(&group);
    CBRVEffectProcess* p = Insert(host, 35);
    ASSERT_EQ(p->GetInstanceNumber(), 35);
    // Only EXPECT checks follow until the switch is turned off, so a failed check cannot leave it
    // on for later tests.
    HostLibrarySetUnregisterFails(true);
    p->closeInstance();
    // The number is free again; taken by another, a second close leaves it.
    int n = 35;
    EXPECT_EQ(group.acquireInstanceNumber(n), 35);
    p->closeInstance();
    HostLibrarySetUnregisterFails(false);
    // A result of 1 shows that the second close did not give away the number the test had taken.
    EXPECT_EQ(group.releaseInstanceNumber(35), 1);
    host.Remove(p);
}

// Instances of one session share the bank file: each save adds its own
// preset to what the file holds by then.
TEST_F(PtAdapter, TwoInstancesSavingInTurnKeepBothPresets)
{
    Host host(&group);
    CBRVEffectProcess* a = Insert(host, 100);
    CBRVEffectProcess* b = Insert(host, 100, 2);
    ASSERT_TRUE(a->StoreUserPreset("From A", false));
    ASSERT_TRUE(b->StoreUserPreset("From B", false));
    // The first instance saves again after the second one. Writing back only the presets it knew
    // from its own first save would drop "From B".
    ASSERT_TRUE(a->StoreUserPreset("Again A", false));
    std::ifstream in(folder.File("shared/Brolvane/PlugIn Presets/Brolvane Pedals.brvpreset"));
    std::stringstream text;
    text << in.rdbuf();
    for (const char* name : {"From A", "From B", "Again A"})
        EXPECT_NE(text.str().find(name), std::string::npos) << name;
}

// A peak that is not a number counts as a clip and is not held.
TEST_F(PtAdapter, NonFinitePeakIsAClipAndNotHeld)
{
    Host host(&group);
    CBRVEffectProcess* p = Insert(host, 100);
    int32_t values[kMaxMeterChannels], clips[kMaxMeterChannels];
    for (float bad : {std::nanf(""), INFINITY}) {
        p->hostLatestPeaks[0] = bad;
        p->hostLatestPeaks[1] = 0.25f;
        p->HostReadMeters(values, clips);
        EXPECT_EQ(values[0], -1);
        EXPECT_EQ(clips[0], 1);
        EXPECT_EQ(float(p->hostHeldPeaks[0]), 0.0f);
        // Full scale is 2^31, so 0.25 reads as 2147483648 / 4 = 536870912. The bad channel beside
        // it does not disturb this one.
        EXPECT_EQ(values[1], 536870912);
        // No new peak has arrived since the first read, so neither the clip nor the -1 may show
        // again.
        p->HostReadMeters(values, clips);
        EXPECT_EQ(values[0], 0);
        EXPECT_EQ(clips[0], 0);
    }
    // One clip event for NaN and one for infinity; the second reads add none.
    EXPECT_EQ(host.Count(Event::kClip), 2u);
}

TEST_F(PtAdapter, ControlsWithoutAControlReadTheMiddle)
{
    Host host(&group);
    CBRVEffectProcess* p = Insert(host, 100);
    EXPECT_EQ(p->GetParameter(0), 0.5f);
    EXPECT_EQ(p->GetParameter(p->CountControls() + 1), 0.5f);
    // Control 1 exists, so it gives its own value and not the 0.5 used for indexes out of range.
    EXPECT_EQ(p->GetParameter(1), 0.0f);
}

TEST_F(PtAdapter, YieldLetsTheHostWork)
{
    int yields = 0;
    // The lambda captures nothing and reaches the counter through the context pointer.
    group.hostYield = [](void* context) { ++*static_cast<int*>(context); };
    group.hostYieldContext = &yields;
    Host host(&group);
    Insert(host, 100)->GetEffectProcessInterface()->yieldToHost();
    EXPECT_EQ(yields, 1);
}
