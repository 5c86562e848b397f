// The VST adapter in-process, with the test pedal and a scripted host.
#include "hosts/vst/OmniPlugIn.h"

#include "dsp/drive_eq_dynamics/NoiseGateDSP.h"
#include "gui/ControlTags.h"
#include "gui/StompBoxCtrlBaseSet.h"
#include "gui/StompBoxGUIEditor.h"
#include "tests/core/test_pedal.h"
#include "tools/vsthost/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ordered record of events that LoggingPedal and RecordingEditor append to. Tests compare the
// whole vector, so both the order and any extra entry count. SetUp empties it before each fixture
// test, and tests that build further objects empty it again once those exist.
std::vector<std::string> gLog;

class LoggingPedal : public CTestPedal {
public:
    LoggingPedal(double rate, int block) : CTestPedal(rate, block) {}
    ~LoggingPedal() override { gLog.push_back("algorithm deleted"); }
    void Reset() override { gLog.push_back("reset"); }
};

// Fails in the audio path and in the parameter path, so a test can drive both through the
// plug-in's entry points and see whether an exception escapes.
class ThrowingPedal : public CTestPedal {
public:
    ThrowingPedal(double rate, int block) : CTestPedal(rate, block) {}
    void Process(float**, float**, float*, float*, int) override { throw std::runtime_error("process"); }
    brv::ShortText SetParameter(int, float) override { throw std::runtime_error("set"); }
};

// Copies a program's values into an ordered map, so they compare directly with literal maps and
// failures print in index order.
std::map<int, float> Values(const CBRVOmniPlugIn::Program& program)
{
    return {program.values.begin(), program.values.end()};
}

// The explicit return type gives all these lambdas one signature. Without it each would return its
// own pedal's pointer type, and the one in kNoPedal would return nullptr_t.
const BRVPedalFactory kTestPedal = {0, [](double r, int b) -> CBRVDSPAlgInterface* { return new CTestPedal(r, b); }};
const BRVPedalFactory kLoggingPedal = {0, [](double r, int b) -> CBRVDSPAlgInterface* { return new LoggingPedal(r, b); }};
const BRVPedalFactory kNoPedal = {0, [](double, int) -> CBRVDSPAlgInterface* { return nullptr; }};
const BRVPedalFactory kNoiseGate = {105, [](double r, int b) -> CBRVDSPAlgInterface* { return new CBRVNoiseGateDSP(r, b); }};

// Records the changes the editor shows, and the display-text permission.
class RecordingEditor : public CBRVStompBoxGUIEditorVST {
public:
    RecordingEditor(CBRVOmniPlugIn* p) : CBRVStompBoxGUIEditorVST(p, p) {}
    ~RecordingEditor() override { gLog.push_back("editor deleted"); }
    // Logged on entry, before the base class tears the panel down, so the entry marks when closing
    // starts.
    void close() override
    {
        gLog.push_back("editor closed");
        CBRVStompBoxGUIEditorVST::close();
    }
    // Stores the pair before forwarding it, so shown holds what the editor was handed, in call
    // order and with repeats. Tests compare the full list or its size.
    void setParameter(int index, float value) override
    {
        shown.emplace_back(index, value);
        CBRVStompBoxGUIEditorVST::setParameter(index, value);
    }
    // Without a control set, or when the control under the tag is not a text label, the result is
    // "<closed>", which no expected display text equals.
    std::string displayText() const
    {
        auto* label = getControlSet() ? dynamic_cast<CTextLabel*>(getControlSet()->getControl(brv::kDisplayTag)) : nullptr;
        return label ? label->getText() : "<closed>";
    }
    // Gives -1 when there is no panel or no preset menu, so a missing menu cannot be mistaken for
    // preset 0.
    int selectedPreset() const
    {
        auto* menu = getControlSet() ? dynamic_cast<COptionMenu*>(getControlSet()->getControl(brv::kPresetMenuTag)) : nullptr;
        return menu ? menu->getCurrentIndex(false) : -1;
    }
    std::vector<std::pair<int, float>> shown;

protected:
    // The test pedal has no panel of its own: the common frame serves.
    CBRVStompBoxCtrlBaseSet* createControlSet(int effectId) override
    {
        // The panel is bound to the algorithm that the host interface finds for this effect id,
        // and its controls take the current parameter values before the editor receives it.
        auto* panel = new CBRVStompBoxCtrlBaseSet(hostInterface->FindAlgorithm(effectId), this, getContainer(),
                                                  effectId);
        panel->initControlsFromParameters();
        return panel;
    }
};

// The expected position of a real value, narrowed to float because programs store floats and the
// maps are compared exactly. For example, 90 in the tempo range 40..240 is (90 - 40) / 200 = 0.25.
float Norm(const CParameter* p, double real)
{
    return float(RealToNormalized(real, p->type, p->minimum, p->maximum));
}

class OmniPlugInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        plugin = Make(kTestPedal);
    }

    // The host callback is a plain function and finds its HostState through the effect's user
    // pointer. That pointer is set only after construction, so callbacks made by the constructor
    // run without it. Every plug-in made here shares the fixture's one host.
    std::unique_ptr<CBRVOmniPlugIn> Make(const BRVPedalFactory& pedal)
    {
        auto p = std::make_unique<CBRVOmniPlugIn>(&vsthost::HostedPlugin::Callback, false, pedal);
        p->getAeffect()->user = &host;
        return p;
    }

    // Replaces the plug-in's editor by one that records what it is shown.
    RecordingEditor* Record(CBRVOmniPlugIn& p)
    {
        // The previous editor is deleted before the new one is created. The plug-in then owns the
        // recorder and deletes it when it closes, so tests use the returned pointer but must not
        // delete it or keep it past the plug-in's life.
        delete p.getEditor();
        auto* editor = new RecordingEditor(&p);
        editor->open(nullptr);
        return editor;
    }

    // The unchecked cast holds only because SetUp builds this plug-in with kTestPedal. Plug-ins
    // made from another factory need their own currentAlgorithm, which may be null.
    CTestPedal& pedal() { return *static_cast<CTestPedal*>(plugin->currentAlgorithm); }
    AEffect* record() { return plugin->getAeffect(); }

    // Asks through the dispatcher as a host would. The buffer is filled with 0x7F first, so a text
    // without a terminator, or an answer that writes nothing, comes back with trailing 0x7F
    // characters and fails the comparison; strnlen keeps the read inside the buffer.
    std::string Text(int32_t opcode, int32_t index = 0)
    {
        char text[256];
        std::memset(text, 0x7F, sizeof text);
        record()->dispatcher(record(), opcode, index, 0, text, 0);
        return std::string(text, strnlen(text, sizeof text));
    }

    // Runs one block through the C entry point. Both inputs share one buffer at a constant 0.25.
    // The outputs start at 9, so a block that is skipped cannot pass for silence.
    void Block(CBRVOmniPlugIn& p, int frames = 64)
    {
        in.assign(size_t(frames), 0.25f);
        outL.assign(size_t(frames), 9.0f);
        outR.assign(size_t(frames), 9.0f);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {outL.data(), outR.data()};
        p.getAeffect()->processReplacing(p.getAeffect(), ins, outs, frames);
    }

    // Declared before the plug-in and therefore destroyed after it, so the user pointer stays
    // valid while the plug-in shuts down.
    vsthost::HostState host;
    std::unique_ptr<CBRVOmniPlugIn> plugin;
    std::vector<float> in, outL, outR;
};

TEST_F(OmniPlugInTest, AnnouncesTwoByTwoChannelsParametersProgramsAndItsEditor)
{
    EXPECT_EQ(record()->magic, kEffectMagic);
    EXPECT_EQ(record()->numInputs, 2);
    EXPECT_EQ(record()->numOutputs, 2);
    // Bypass at index 0 plus the pedal's own five parameters, which is why pedal parameters start
    // at index 1.
    EXPECT_EQ(record()->numParams, 6);
    EXPECT_EQ(record()->numPrograms, 3);
    EXPECT_EQ(uint32_t(record()->uniqueID), FourCC("tpu1"));
    EXPECT_TRUE(record()->flags & effFlagsCanReplacing);
    EXPECT_TRUE(record()->flags & effFlagsHasEditor);
    EXPECT_FALSE(record()->flags & effFlagsProgramChunks);
    EXPECT_NE(plugin->getGUIEditor(), nullptr);
    EXPECT_EQ(plugin->getProgram(), 0);
    EXPECT_EQ(plugin->currentEffectId, 0);
    EXPECT_EQ(plugin->FindAlgorithm(0), plugin->currentAlgorithm);
}

TEST_F(OmniPlugInTest, CreatedAlgorithmRecomputesFullyOnItsFirstBlock)
{
    // A new algorithm starts with the full update pending; the first block carries it out once and
    // clears the flag. 44100 and 1024 are the values in force before a host sets any.
    EXPECT_TRUE(pedal().fullUpdateNeeded);
    EXPECT_DOUBLE_EQ(pedal().sampleRate, 44100.0);
    EXPECT_EQ(pedal().maxBlockSize, 1024);
    Block(*plugin);
    EXPECT_EQ(pedal().fullUpdates, 1);
    EXPECT_FALSE(pedal().fullUpdateNeeded);
}

// A host restores a project by sending back the floats it read; the test
// pedal's "Rate" default (1 in 0.1..10) has no exact float position.
TEST_F(OmniPlugInTest, CreatedPedalHoldsTheValuesItReportsToTheHost)
{
    // Starts at 1 because index 0 is the bypass switch. The comparison is exact on purpose:
    // writing back the float just read must leave the real value bit for bit the same.
    for (int i = 1; i < record()->numParams; ++i) {
        const CParameter* p = pedal().GetParameter(i);
        const double real = p->GetValue();
        plugin->setParameter(i, plugin->getParameter(i));
        EXPECT_EQ(p->GetValue(), real) << p->name;
    }
    // 1 in 0.1..10 sits at 0.9 / 9.9 = 1/11, which a float can only approximate. The pedal
    // therefore holds the value of the nearest float position, slightly off 1.
    EXPECT_NEAR(pedal().GetParameter(2)->GetValue(), 1.0, 1e-6);
}

TEST_F(OmniPlugInTest, IdentityAnswers)
{
    EXPECT_EQ(Text(effGetEffectName), "TP - Test Pedal");
    EXPECT_EQ(Text(effGetVendorString), "Brolvane");
    EXPECT_EQ(Text(effGetProductString), "Brolvane Pedals");
    EXPECT_EQ(record()->dispatcher(record(), effGetVendorVersion, 0, 0, nullptr, 0), 105);
    EXPECT_EQ(record()->dispatcher(record(), effGetPlugCategory, 0, 0, nullptr, 0), kPlugCategEffect);
    EXPECT_EQ(record()->dispatcher(record(), effGetVstVersion, 0, 0, nullptr, 0), 2400);
    char cap[] = "receiveVstEvents";
    // In VST 2, 0 from effCanDo means "don't know", while 1 is yes and -1 is no.
    EXPECT_EQ(record()->dispatcher(record(), effCanDo, 0, 0, cap, 0), 0);
    void* chunk = nullptr;
    EXPECT_EQ(record()->dispatcher(record(), effGetChunk, 0, 0, &chunk, 0), 0);
}

TEST_F(OmniPlugInTest, ParameterTexts)
{
    struct Case {
        int index;
        const char* name;
        const char* label;
        const char* display;
    };
    const Case cases[] = {
        {0, "Bypass", "", "Byp. Off"},
        {1, "Gain", "x", "1.0"},
        {2, "Rate", "Hz", "1.0"},
        {3, "Tempo", "bpm", "120.0"},
        {4, "Sync coe", "", "Off"},        // 8 characters of "Sync coeff"; a list has no unit
        {5, "Tap", "", "Canceled"},
        {6, "", "", ""},                    // beyond the parameters: no index
        {-1, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The empty names in the last two rows are not compared. The direct call after the loop
        // covers index 6 instead.
        if (c.index >= 0 && c.index < 6) {
            EXPECT_EQ(Text(effGetParamName, c.index), c.name);
        }
        EXPECT_EQ(Text(effGetParamLabel, c.index), c.label);
        EXPECT_EQ(Text(effGetParamDisplay, c.index), c.display);
    }
    // Asked directly, an index without a descriptor is "n/a".
    char text[16];
    plugin->getParameterName(6, text);
    EXPECT_STREQ(text, "n/a");

    plugin->setParameter(0, 1.0f);
    EXPECT_EQ(plugin->getParameter(0), 1.0f);
    EXPECT_EQ(Text(effGetParamDisplay, 0), "Byp. On");
}

TEST_F(OmniPlugInTest, ParameterProperties)
{
    // flags adds up the VST property bits: 1 switch, 2 integer range, 4 float step, 8 integer
    // step. Bypass is 1 + 2 + 8 = 11, a continuous parameter is 4, and "Tap" has all four, 15. The
    // integer range fields are expected to be filled even in rows whose flags do not announce
    // them.
    struct Case {
        int index;
        int32_t flags, minInteger, maxInteger, stepInteger;
        float stepFloat;
        const char* label;
    };
    // The float step is the step as a fraction of the range. The integer
    // range is announced for switches only: hosts send values in it.
    const Case cases[] = {
        {0, 11, 0, 1, 1, -1, "Bypass"},
        {1, 4, 0, 2, 0, 0.01f / 2, "Gain"},
        {2, 4, 0, 10, 0, float(0.1 / 9.9), "Rate"},
        {3, 4, 40, 240, 1, 1.0f / 200, "Tempo"},   // a range that does not start at 0
        {4, 4, 0, 8, 1, 1.0f / 8, "Sync coeff"},
        {5, 15, 0, 1, 1, 1.0f, "Tap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        VstParameterProperties props;
        // Integers start at 0 and float steps at -1, so a field left alone can be told from one
        // that was written. The bypass row relies on this: its expected float step of -1 means the
        // plug-in did not touch it.
        std::memset(&props, 0, sizeof props);
        props.stepFloat = -1;
        props.smallStepFloat = -1;
        props.largeStepFloat = -1;
        ASSERT_EQ(record()->dispatcher(record(), effGetParameterProperties, c.index, 0, &props, 0), 1);
        EXPECT_EQ(props.flags, c.flags);
        EXPECT_EQ(props.minInteger, c.minInteger);
        EXPECT_EQ(props.maxInteger, c.maxInteger);
        EXPECT_EQ(props.stepInteger, c.stepInteger);
        EXPECT_EQ(props.largeStepInteger, c.stepInteger);
        EXPECT_FLOAT_EQ(props.stepFloat, c.stepFloat);
        EXPECT_FLOAT_EQ(props.smallStepFloat, c.stepFloat);
        EXPECT_FLOAT_EQ(props.largeStepFloat, c.stepFloat);
        EXPECT_STREQ(props.label, c.label);
    }
    VstParameterProperties props;
    // 6 is the first index past the end; the second call has a valid index but no structure to
    // fill.
    EXPECT_FALSE(plugin->getParameterProperties(6, &props));
    EXPECT_FALSE(plugin->getParameterProperties(1, nullptr));
}

TEST_F(OmniPlugInTest, ProgramsComeFromTheFactoryPresets)
{
    const char* names[] = {"Default", "Loud", "Short"};
    for (int i = 0; i < 3; ++i) {
        char text[64] = "untouched";
        ASSERT_TRUE(plugin->getProgramNameIndexed(0, i, text));
        EXPECT_STREQ(text, names[i]);
    }
    // One below and one above the valid range 0..2. A refusal must also leave the caller's buffer
    // as it was.
    for (int bad : {-1, 3}) {
        char text[64] = "untouched";
        EXPECT_FALSE(plugin->getProgramNameIndexed(0, bad, text));
        EXPECT_STREQ(text, "untouched");
    }
    // "Loud" is {2, 5, 90, 3, 0} in real values.
    const CParameter* rate = pedal().GetParameter(2);
    // Gain 2 in 0..2 gives 1, tempo 90 in 40..240 gives 0.25, and sync entry 3 of 0..8 gives
    // 0.375. Index 0 is the bypass, which the preset does not list and which comes out as off.
    const std::map<int, float> loud = {{0, 0.0f}, {1, 1.0f}, {2, Norm(rate, 5)}, {3, 0.25f}, {4, 0.375f}, {5, 0.0f}};
    EXPECT_EQ(Values(plugin->programs.at(1)), loud);
    // "Short" holds two values; the rest stay at their defaults.
    const std::map<int, float> shortValues = {{0, 0.0f}, {1, 0.5f}, {2, Norm(rate, 1)}, {3, 0.4f}, {4, 0.0f}, {5, 0.0f}};
    EXPECT_EQ(Values(plugin->programs.at(2)), shortValues);
}

TEST_F(OmniPlugInTest, SetProgramSwitchesOnAndAppliesEveryValue)
{
    RecordingEditor* editor = Record(*plugin);
    plugin->setParameter(0, 1.0f);   // switched off in program 0
    // The program number travels in the value argument; the index argument is unused for this
    // opcode.
    record()->dispatcher(record(), effSetProgram, 0, 1, nullptr, 0);
    EXPECT_EQ(plugin->getProgram(), 1);
    EXPECT_EQ(Text(effGetProgramName), "Loud");
    for (auto& [index, value] : plugin->programs.at(1).values)
        EXPECT_EQ(plugin->getParameter(index), value) << index;
    EXPECT_FALSE(pedal().bypass);
    EXPECT_DOUBLE_EQ(pedal().GetParameter(3)->GetValue(), 90.0);
    // The host's values match "Loud": the editor names it.
    EXPECT_EQ(editor->selectedPreset(), 1);
    // Queued changes reach the panel on idle, so the display text is read only after this call.
    editor->idle();
    EXPECT_EQ(editor->displayText(), "Preset: Loud");
    // The bypass, the six program values, and the footswitch state that a
    // disarmed "Tap" shows again.
    EXPECT_EQ(editor->shown.size(), 1u + 6u + 1u);
    // Program 0 kept what was set while it was current.
    plugin->setProgram(0);
    EXPECT_EQ(plugin->getParameter(0), 1.0f);
}

TEST_F(OmniPlugInTest, ProgramOutsideTheListChangesNothing)
{
    plugin->setParameter(1, 0.75f);
    // -1 and 3 lie just outside 0..2. 1 << 40 does not fit an int, and its low 32 bits are all
    // zero, so cut down to 32 bits it would look like program 0.
    for (intptr_t bad : {intptr_t(-1), intptr_t(3), intptr_t(1) << 40}) {
        record()->dispatcher(record(), effSetProgram, 0, bad, nullptr, 0);
        EXPECT_EQ(plugin->getProgram(), 0);
        EXPECT_EQ(plugin->getParameter(1), 0.75f);
    }
}

TEST_F(OmniPlugInTest, SetParameterTakesOnlyValuesFromZeroToOneAtValidIndices)
{
    RecordingEditor* editor = Record(*plugin);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares false with both bounds, so a test for "below 0 or above 1" alone would let it
    // through. 1.0000001f rounds to the next float above 1: the upper limit has no tolerance.
    for (float bad : {1.5f, -0.1f, nan, inf, -inf, 1.0000001f}) {
        plugin->setParameter(1, bad);
        EXPECT_EQ(plugin->getParameter(1), 0.5f) << bad;
        EXPECT_EQ(plugin->programs.at(0).values.at(1), 0.5f) << bad;
    }
    for (int bad : {-1, 6, 1000})
        plugin->setParameter(bad, 0.5f);
    // Six entries still, so no bad index has added a value to the program.
    EXPECT_EQ(plugin->programs.at(0).values.size(), 6u);
    EXPECT_FALSE(editor->changesPending);

    // Two changes to one parameter before the editor idles. The last one decides the value, but
    // the editor is shown both, in order.
    plugin->setParameter(1, 0.0f);
    plugin->setParameter(1, 1.0f);
    EXPECT_EQ(plugin->getParameter(1), 1.0f);
    EXPECT_EQ(plugin->programs.at(0).values.at(1), 1.0f);
    EXPECT_DOUBLE_EQ(pedal().GetParameter(1)->GetValue(), 2.0);
    editor->idle();
    EXPECT_EQ(editor->shown, (std::vector<std::pair<int, float>>{{1, 0.0f}, {1, 1.0f}}));
}

TEST_F(OmniPlugInTest, SyncNoticeGoesToTheEditorDisplay)
{
    RecordingEditor* editor = Record(*plugin);
    // 0.625 of the range 0..8 is entry 5. With it on, the following change to "Rate" must carry
    // the sync notice in its text.
    plugin->setParameter(4, 0.625f);   // "Sync coeff" 1/8
    plugin->setParameter(2, 0.0f);     // "Rate" while synchronised
    editor->idle();
    EXPECT_EQ(editor->displayText(), "Rate: 0.1 Hz (Sync !)");
}

TEST_F(OmniPlugInTest, ProgramNamesAreReadAndWrittenWithinTheirLimits)
{
    char noTerminator[kVstMaxProgNameLen];
    std::memset(noTerminator, 'n', sizeof noTerminator);
    // The name fills the array with no terminator, so reading has to stop at kVstMaxProgNameLen.
    // Reading it back also needs room for a terminator after the last character, and Text would
    // reveal a missing one.
    plugin->setProgramName(noTerminator);
    EXPECT_EQ(plugin->programs.at(0).name, std::string(kVstMaxProgNameLen, 'n'));
    EXPECT_EQ(Text(effGetProgramName), std::string(kVstMaxProgNameLen, 'n'));
    char renamed[] = "Mine";
    record()->dispatcher(record(), effSetProgramName, 0, 0, renamed, 0);
    EXPECT_EQ(Text(effGetProgramName), "Mine");
    EXPECT_EQ(plugin->programs.at(1).name, "Loud");
}

TEST_F(OmniPlugInTest, LoadPresetSetsEveryValueQueuesThemAndShowsThePreset)
{
    RecordingEditor* editor = Record(*plugin);
    CBRVPlugInInterface& iface = *plugin;
    iface.LoadPreset(1);
    // Unlike a program change, loading a preset copies its values into the current program:
    // program 0 now equals program 1 but stays selected, and no automation is sent to the host.
    EXPECT_EQ(Values(plugin->programs.at(0)), Values(plugin->programs.at(1)));
    EXPECT_EQ(plugin->getProgram(), 0);
    EXPECT_EQ(host.automationCount.load(), 0);
    editor->idle();
    // The six values and the footswitch state that a disarmed "Tap" shows.
    EXPECT_EQ(editor->shown.size(), 6u + 1u);
    EXPECT_EQ(editor->selectedPreset(), 1);
    EXPECT_EQ(editor->displayText(), "Preset: Loud");
}

TEST_F(OmniPlugInTest, HostInterfaceSlotsReachTheHost)
{
    CBRVPlugInInterface& iface = *plugin;
    // Sets the parameter and reports it to the host exactly once, with the same index and value.
    iface.SetParameterAutomated(1, 0.25f);
    EXPECT_EQ(plugin->getParameter(1), 0.25f);
    ASSERT_EQ(host.automationCount.load(), 1);
    EXPECT_EQ(host.automation[0].index, 1);
    EXPECT_EQ(host.automation[0].value, 0.25f);
    EXPECT_EQ(iface.GetParameter(1), 0.25f);
    iface.UpdateDisplay();
    EXPECT_EQ(host.updateDisplayCount.load(), 1);
}

// ---- tempo ------------------------------------------------------------------

TEST_F(OmniPlugInTest, SteadyHostTempoSetsNoParameter)
{
    RecordingEditor* editor = Record(*plugin);
    // Sync is switched on because a tempo change would then set "Sync coeff" again. Idling and
    // clearing drop this change, so whatever is pending later comes from the blocks.
    plugin->setParameter(4, 0.625f);
    editor->idle();
    editor->shown.clear();
    host.tempo = 120;
    for (int i = 0; i < 3; ++i)
        Block(*plugin);
    EXPECT_GE(host.timeInfoRequests.load(), 3);
    EXPECT_FALSE(editor->changesPending);
    EXPECT_DOUBLE_EQ(pedal().tempo, 120.0);
}

TEST_F(OmniPlugInTest, TempoChangeResetsSyncCoeffWhenItIsOn)
{
    RecordingEditor* editor = Record(*plugin);
    plugin->setParameter(4, 0.625f);   // "1/8"
    // Carries out the full update left from creation. Only then are the editor list and the
    // counter cleared, so what follows is due to the new tempo alone.
    Block(*plugin);
    editor->idle();
    editor->shown.clear();
    pedal().partialUpdates = 0;
    host.tempo = 90;
    Block(*plugin);
    EXPECT_DOUBLE_EQ(pedal().tempo, 90.0);
    EXPECT_EQ(pedal().partialUpdates, 1);   // recomputed in this very block
    editor->idle();
    EXPECT_EQ(editor->shown, (std::vector<std::pair<int, float>>{{4, 0.625f}}));
    EXPECT_EQ(plugin->programs.at(0).values.at(4), 0.625f);
}

TEST_F(OmniPlugInTest, TempoChangeWithSyncOffOnlyMovesTheTempo)
{
    // "Sync coeff" is off by default, so the pedal takes the new tempo without a parameter change
    // for the editor to show.
    RecordingEditor* editor = Record(*plugin);
    host.tempo = 90;
    Block(*plugin);
    EXPECT_DOUBLE_EQ(pedal().tempo, 90.0);
    EXPECT_FALSE(editor->changesPending);
}

TEST_F(OmniPlugInTest, UnusableHostTempoIsIgnored)
{
    struct Case {
        const char* what;
        double tempo;
        bool valid;
        bool given;
    };
    // Each row spoils one condition. The first two offer a usable 90, so accepting it would show
    // as a move away from 120; the others are marked valid but hold a number that is no tempo.
    const Case cases[] = {
        {"not marked valid", 90, false, true},
        {"no time information", 90, true, false},
        {"zero", 0, true, true},
        {"negative", -60, true, true},
        {"NaN", std::nan(""), true, true},
        {"infinite", INFINITY, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.tempo = c.tempo;
        host.tempoValid = c.valid;
        host.giveTimeInfo = c.given;
        Block(*plugin);
        EXPECT_DOUBLE_EQ(pedal().tempo, 120.0);
    }
}

TEST_F(OmniPlugInTest, PedalWithoutSyncCoeffStillFollowsTheHostTempo)
{
    // This pedal is not a CTestPedal, so its tempo is read through currentAlgorithm and not
    // through pedal().
    auto gate = Make(kNoiseGate);
    host.tempo = 135;
    Block(*gate);
    EXPECT_DOUBLE_EQ(gate->currentAlgorithm->tempo, 135.0);
}

// The audio callback clears the editor's ready flag while it asks the host
// for the tempo.
CBRVOmniPlugIn* gProbed = nullptr;
int gProbeClearCount = 0;
// Counts the time requests that arrive while the flag is clear, then passes every call on, so the
// plug-in gets its normal answers. While gProbed is null nothing is counted, which leaves out
// calls made during construction.
intptr_t ProbeCallback(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (opcode == audioMasterGetTime && gProbed && !gProbed->getGUIEditor()->idleEnabled)
        ++gProbeClearCount;
    return vsthost::HostedPlugin::Callback(e, opcode, index, value, ptr, opt);
}

TEST_F(OmniPlugInTest, ReadyFlagIsClearOnlyDuringTheTempoSync)
{
    // Built directly because Make installs the standard callback; the user pointer therefore has
    // to be set here as well.
    CBRVOmniPlugIn p(&ProbeCallback, false, kTestPedal);
    p.getAeffect()->user = &host;
    gProbed = &p;
    gProbeClearCount = 0;
    Block(p);
    gProbed = nullptr;
    EXPECT_EQ(gProbeClearCount, 1);
    EXPECT_TRUE(p.getGUIEditor()->idleEnabled);
}

// ---- rate, block size, suspend ----------------------------------------------

TEST_F(OmniPlugInTest, SampleRateAndBlockSizeMarkAFullRecomputationForTheNextBlock)
{
    // Uses up the full update from creation, so fullUpdates stands at 1 before the rate changes.
    // The new rate only sets the flag; the work waits for the next block, which raises the count
    // to 2.
    Block(*plugin);
    record()->dispatcher(record(), effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_DOUBLE_EQ(pedal().sampleRate, 48000.0);
    EXPECT_TRUE(pedal().fullUpdateNeeded);
    EXPECT_EQ(pedal().fullUpdates, 1);   // nothing recomputed yet
    Block(*plugin);
    EXPECT_EQ(pedal().fullUpdates, 2);

    record()->dispatcher(record(), effSetBlockSize, 0, 256, nullptr, 0);
    EXPECT_EQ(pedal().maxBlockSize, 256);
    EXPECT_EQ(plugin->getBlockSize(), 256);
    EXPECT_TRUE(pedal().fullUpdateNeeded);
}

TEST_F(OmniPlugInTest, UnusableSampleRatesAndBlockSizesAreIgnored)
{
    // Clears the flag left from creation; otherwise the last expectation could not tell whether a
    // refused value had marked a new update.
    Block(*plugin);
    for (float bad : {0.0f, -44100.0f, NAN, INFINITY}) {
        record()->dispatcher(record(), effSetSampleRate, 0, 0, nullptr, bad);
        EXPECT_EQ(plugin->getSampleRate(), 44100.0f) << bad;
    }
    for (intptr_t bad : {intptr_t(0), intptr_t(-64), intptr_t(1) << 40})
        record()->dispatcher(record(), effSetBlockSize, 0, bad, nullptr, 0);
    EXPECT_EQ(plugin->getBlockSize(), 1024);
    EXPECT_DOUBLE_EQ(pedal().sampleRate, 44100.0);
    EXPECT_EQ(pedal().maxBlockSize, 1024);
    EXPECT_FALSE(pedal().fullUpdateNeeded);
}

TEST_F(OmniPlugInTest, SuspendResetsTheAlgorithm)
{
    auto p = Make(kLoggingPedal);
    gLog.clear();
    // Value 0 with effMainsChanged switches the effect off, which suspends it.
    p->getAeffect()->dispatcher(p->getAeffect(), effMainsChanged, 0, 0, nullptr, 0);
    EXPECT_EQ(gLog, std::vector<std::string>{"reset"});
}

TEST_F(OmniPlugInTest, ZeroFramesArePassedOnWithZeroPeaks)
{
    // Leaves peaks above zero, so the zeros after the empty block show that the peaks were written
    // anew and not kept from before.
    Block(*plugin);
    Block(*plugin, 0);
    EXPECT_EQ(plugin->inputPeaks[0], 0.0f);
    EXPECT_EQ(plugin->outputPeaks[1], 0.0f);
    Block(*plugin, 32);
    EXPECT_EQ(plugin->inputPeaks[0], 0.25f);
    EXPECT_EQ(plugin->outputPeaks[0], 0.25f);
    // The algorithm is handed the same input peaks that the plug-in holds.
    EXPECT_EQ(pedal().GetLastPeaks().first, plugin->inputPeaks);
}

// ---- lifecycle and failures -------------------------------------------------

TEST_F(OmniPlugInTest, WithoutAlgorithmTheCallbackWritesSilence)
{
    auto p = Make(kNoPedal);
    EXPECT_EQ(p->currentAlgorithm, nullptr);
    EXPECT_EQ(p->getAeffect()->numPrograms, 0);
    // Block fills the outputs with 9, so the zeros below must have been written by the plug-in.
    Block(*p);
    for (size_t i = 0; i < outL.size(); ++i) {
        EXPECT_EQ(outL[i], 0.0f);
        EXPECT_EQ(outR[i], 0.0f);
    }
    // Without an algorithm, setters do nothing, values read as 0, and a name is empty, not the
    // "n/a" given for an index without a descriptor.
    p->setParameter(1, 0.5f);
    p->setProgram(0);
    EXPECT_EQ(p->getParameter(1), 0.0f);
    char text[64];
    p->getParameterName(1, text);
    EXPECT_STREQ(text, "");
}

TEST(OmniPlugInSettings, PrivateInstallationIsReadFromTheUserSettings)
{
    const std::string root = testing::TempDir() + "/omni_settings";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv. The pointer itself is used
    // later only to tell whether the variable was set, so an unset variable is removed again and
    // not left empty.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    std::filesystem::create_directories(root + "/Software/Brolvane");
    const std::string file = root + "/Software/Brolvane/Brolvane Pedals.conf";
    for (const char* content : {"Installation Type=Private\n", "Installation Type=Shared\n", ""}) {
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // the text is on disk before the settings are read. Of the three contents only the first
        // counts as private; an empty file does not.
        std::ofstream(file) << content;
        EXPECT_EQ(CBRVOmniPlugIn::ReadPrivateInstall(), std::string(content).find("Private") != std::string::npos)
            << content;
    }
    std::filesystem::remove_all(root);
    // With the file and its directories gone, the answer falls back to false.
    EXPECT_FALSE(CBRVOmniPlugIn::ReadPrivateInstall());
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(OmniPlugInTest, DestructionClosesAndDeletesTheEditorBeforeTheAlgorithm)
{
    // A plain pointer, because effClose makes the plug-in delete itself; the unique_ptr from Make
    // would delete it a second time.
    auto* p = new CBRVOmniPlugIn(&vsthost::HostedPlugin::Callback, false, kLoggingPedal);
    Record(*p);
    gLog.clear();
    // The host closes the instance through the dispatcher; it deletes itself.
    p->getAeffect()->dispatcher(p->getAeffect(), effClose, 0, 0, nullptr, 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"editor closed", "editor deleted", "algorithm deleted"}));
}

TEST_F(OmniPlugInTest, NoExceptionReachesTheHost)
{
    // Declared before the plug-in, so it outlives it.
    const BRVPedalFactory throwing = {0, [](double r, int b) -> CBRVDSPAlgInterface* { return new ThrowingPedal(r, b); }};
    auto p = Make(throwing);
    AEffect* e = p->getAeffect();
    // These calls go through the C function pointers, as a host's do. Changing to program 1
    // applies its values and so runs into SetParameter's exception too; the block that throws must
    // still overwrite the 9s with silence.
    EXPECT_NO_THROW(e->setParameter(e, 1, 0.5f));
    EXPECT_NO_THROW(e->dispatcher(e, effSetProgram, 0, 1, nullptr, 0));
    EXPECT_NO_THROW(Block(*p));
    for (float v : outL)
        EXPECT_EQ(v, 0.0f);
}

} // namespace
