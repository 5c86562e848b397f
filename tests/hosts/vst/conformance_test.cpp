// Every built plug-in module, loaded through its entry point as a host loads
// it, against what a VST 2.4 host may expect of it.
#include "tests/core/test_pedal.h"
#include "tests/hosts/vst/allocation_counter.h"
#include "tests/hosts/vst/vst_modules.h"
#include "tests/kit/pedal_kit.h"
#include "tools/vsthost/GuitarPhrase.h"
#include "tools/vsthost/HostedPlugin.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using vsttest::kModules;
using vsttest::Module;

// The algorithm the module is built with, created here for the expected
// identity, parameters and programs.
std::unique_ptr<CBRVDSPAlgInterface> ExpectedAlgorithm(const std::string& target)
{
    // Each target is taken to end in this suffix: "test_pedal_vst64" gives "test_pedal", the name
    // to look up.
    const std::string suffix = "_vst64";
    std::string name = target.substr(0, target.size() - suffix.size());
    // The test pedal is built directly and not looked up among the registered pedals.
    if (name == "test_pedal")
        return std::make_unique<CTestPedal>(44100, 1024);
    for (const kit::PedalInfo& info : kit::RegisteredPedals())
        if (info.name == name)
            return std::unique_ptr<CBRVDSPAlgInterface>(info.create(44100, 1024));
    // SetUp turns this null into a failure that names the target.
    return nullptr;
}

// Defined, exported symbols of an ELF shared object, read from its dynamic
// symbol table.
std::set<std::string> ExportedSymbols(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    // A file that is missing or too short gives an empty set, which the caller's comparison then
    // reports.
    if (data.size() < sizeof(Elf64_Ehdr))
        return names;
    // The bytes are read in place through the system's ELF structures, so the file must be a
    // well-formed 64-bit object in this machine's byte order, with its section headers still
    // present.
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(data.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(data.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        // A symbol table's sh_link is the index of the section with its strings, and each st_name
        // is an offset into that section.
        const char* strings = data.data() + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(data.data() + sections[i].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t s = 0; s < count; ++s) {
            const Elf64_Sym& sym = symbols[s];
            const int bind = ELF64_ST_BIND(sym.st_info);
            // An undefined symbol is an import, and a local one is not visible to other modules.
            // Unique symbols do count: the loader shares them across modules, which is just what
            // must not happen here.
            if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE))
                continue;
            names.insert(strings + sym.st_name);
        }
    }
    return names;
}

using kit::Stereo;

bool AllFinite(const Stereo& s)
{
    return kit::AllFinite(s.left) && kit::AllFinite(s.right);
}

// The larger peak of the two channels, measured from frame `from` so that a caller can skip the
// start.
float Peak(const Stereo& s, size_t from = 0)
{
    return std::max(kit::PeakAbs(s.left, from), kit::PeakAbs(s.right, from));
}

// Runs a mono signal (on both channels) through the plug-in in blocks of
// `block` frames; `beforeBlock` runs before each block with its start frame.
Stereo Render(vsthost::HostedPlugin& p, const std::vector<float>& in, int block, bool inPlace = false,
              const std::function<void(size_t)>& beforeBlock = nullptr)
{
    Stereo out;
    out.left.assign(in.size(), 0.0f);
    out.right.assign(in.size(), 0.0f);
    std::vector<float> inL(static_cast<size_t>(block)), inR(static_cast<size_t>(block));
    for (size_t pos = 0; pos < in.size(); pos += size_t(block)) {
        // The last block holds what remains, so the plug-in sees the true length and nothing is
        // written past the end of the result.
        const int n = int(std::min(in.size() - pos, size_t(block)));
        if (beforeBlock)
            beforeBlock(pos);
        // The plug-in writes straight into the result, at the place of this block.
        float* outs[2] = {out.left.data() + pos, out.right.data() + pos};
        if (inPlace) {
            // The input is first copied into the output, and then the same pointers serve as both,
            // as with a host that processes in place.
            std::copy_n(in.begin() + long(pos), n, outs[0]);
            std::copy_n(in.begin() + long(pos), n, outs[1]);
            p.Process(outs, outs, n);
        } else {
            // Each channel gets its own copy, so the plug-in never sees the caller's constant
            // signal or two inputs at one address.
            std::copy_n(in.begin() + long(pos), n, inL.begin());
            std::copy_n(in.begin() + long(pos), n, inR.begin());
            float* ins[2] = {inL.data(), inR.data()};
            p.Process(ins, outs, n);
        }
    }
    return out;
}

// The framework makes a new fixture for each test and module, so each test starts with a newly
// loaded plug-in and an algorithm to compare it with. Tests that need a second instance in the
// same starting state call Load again.
class Conformance : public ::testing::TestWithParam<Module> {
protected:
    void SetUp() override
    {
        expected = ExpectedAlgorithm(GetParam().target);
        ASSERT_NE(expected, nullptr) << "no algorithm known for " << GetParam().target;
        plugin = Load();
        ASSERT_NE(plugin, nullptr);
    }

    // Uses EXPECT because an ASSERT can only leave a function that returns nothing. The callers
    // therefore have to check for null themselves.
    std::unique_ptr<vsthost::HostedPlugin> Load()
    {
        std::string error;
        auto p = vsthost::HostedPlugin::Load(GetParam().path, &error);
        EXPECT_NE(p, nullptr) << error;
        return p;
    }

    int numParams() const { return plugin->effect()->numParams; }

    std::unique_ptr<CBRVDSPAlgInterface> expected;
    std::unique_ptr<vsthost::HostedPlugin> plugin;
};

TEST_P(Conformance, ExportsOnlyTheEntryPoint)
{
    // Comparing whole sets catches an additional symbol as well as a missing one.
    EXPECT_EQ(ExportedSymbols(GetParam().path), (std::set<std::string>{"VSTPluginMain", "main"}));
}

// Answers 0 to every request, the one for the host's VST version included.
intptr_t SilentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}

TEST_P(Conformance, EntryPointRefusesAHostWithoutVstVersion)
{
    void* module = dlopen(GetParam().path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(module, "VSTPluginMain"));
    auto legacy = reinterpret_cast<VstPluginMainProc>(dlsym(module, "main"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(entry(&SilentHost), nullptr);
    EXPECT_EQ(legacy(&SilentHost), nullptr);
    // A null callback must be refused before anything is asked through it.
    EXPECT_EQ(entry(nullptr), nullptr);
    // Gives back only the reference that the dlopen above took; the loader counts them.
    dlclose(module);
}

TEST_P(Conformance, IdentityMatchesItsAlgorithm)
{
    const AEffect* e = plugin->effect();
    EXPECT_EQ(e->magic, kEffectMagic);
    // The format stores the id as a signed number, so it is cast to compare the same 32 bits.
    EXPECT_EQ(uint32_t(e->uniqueID), expected->fourCharId);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    // The additional parameter is the footswitch at index 0. The algorithm's own parameters follow
    // from 1, and their keys are the host's indices.
    EXPECT_EQ(e->numParams, expected->CountParameters() + 1);
    EXPECT_EQ(e->numPrograms, expected->CountFactoryPresets());
    EXPECT_TRUE(e->flags & effFlagsCanReplacing);
    EXPECT_TRUE(e->flags & effFlagsHasEditor);
    EXPECT_NE(e->processReplacing, nullptr);
    // The algorithm's name may be longer than the format allows; the plug-in must then give
    // exactly its beginning.
    EXPECT_EQ(plugin->EffectName(), expected->longName.substr(0, kVstMaxEffectNameLen));
    EXPECT_EQ(plugin->VendorString(), "Brolvane");
    EXPECT_EQ(plugin->ProductString(), "Brolvane Pedals");
    EXPECT_EQ(plugin->Dispatch(effGetVstVersion), kVstVersion);
}

// The result of a text query into a buffer of exactly the format's size
// (limit characters and the terminator) between guard bytes.
struct GuardedText {
    std::string text;
    bool intact;   // guards untouched and the text terminated within the limit
};

GuardedText QueryGuarded(const vsthost::HostedPlugin& p, int32_t opcode, int32_t index, int limit,
                         intptr_t value = 0)
{
    constexpr size_t kGuard = 32;
    constexpr char kMark = 0x5A;
    // A limit of 8 makes 32 + 9 + 32 = 73 bytes, with the rear guard right behind the place of the
    // terminator.
    std::vector<char> buffer(kGuard + size_t(limit) + 1 + kGuard, kMark);
    char* text = buffer.data() + kGuard;
    // A query that answers nothing then reads as an empty text and not as a row of marks.
    text[0] = 0;
    p.Dispatch(opcode, index, value, text);
    GuardedText out;
    // The search stops after limit + 1 bytes, so text without a terminator gives limit + 1 and
    // fails the test below without a read past the buffer.
    const size_t length = strnlen(text, size_t(limit) + 1);
    out.intact = length <= size_t(limit) &&
                 std::all_of(buffer.begin(), buffer.begin() + long(kGuard), [](char c) { return c == kMark; }) &&
                 std::all_of(buffer.end() - long(kGuard), buffer.end(), [](char c) { return c == kMark; });
    out.text.assign(text, std::min(length, size_t(limit)));
    return out;
}

TEST_P(Conformance, EveryTextFitsTheFormatsBufferExactly)
{
    struct Query {
        int32_t opcode;
        int limit;
        const char* what;
    };
    const Query identity[] = {{effGetEffectName, kVstMaxEffectNameLen, "effect name"},
                              {effGetVendorString, kVstMaxVendorStrLen, "vendor"},
                              {effGetProductString, kVstMaxProductStrLen, "product"}};
    for (const Query& q : identity)
        EXPECT_TRUE(QueryGuarded(*plugin, q.opcode, 0, q.limit).intact) << q.what;

    const int programs = plugin->effect()->numPrograms;
    // Runs one step past each end of the list: an index that names no program must not write
    // outside the buffer either.
    for (int p = -1; p <= programs; ++p) {
        EXPECT_TRUE(QueryGuarded(*plugin, effGetProgramNameIndexed, p, kVstMaxProgNameLen).intact) << "program " << p;
        // Asking for the current program's name needs a program that exists, so the two ends are
        // left out here.
        if (p >= 0 && p < programs) {
            plugin->SetProgram(p);
            EXPECT_TRUE(QueryGuarded(*plugin, effGetProgramName, 0, kVstMaxProgNameLen).intact) << "program " << p;
        }
    }

    const Query perParameter[] = {{effGetParamName, kVstMaxParamStrLen, "name"},
                                  {effGetParamLabel, kVstMaxParamStrLen, "label"},
                                  {effGetParamDisplay, kVstMaxParamStrLen, "display"}};
    std::set<std::string> footswitchTexts;
    for (int i = -1; i <= numParams(); ++i) {
        // The ends, the middle and the steps of the short lists.
        for (float v : {0.0f, 1.0f / 8, 0.25f, 1.0f / 3, 0.5f, 0.75f, 1.0f}) {
            // At the two indices outside the range nothing is set, but the texts are still asked
            // for.
            if (i >= 0 && i < numParams())
                plugin->SetParameter(i, v);
            for (const Query& q : perParameter) {
                const GuardedText got = QueryGuarded(*plugin, q.opcode, i, q.limit);
                EXPECT_TRUE(got.intact) << q.what << " of " << i << " at " << v << ": " << got.text;
                // The footswitch is read at all seven values, so the set below also shows that the
                // values between the ends give no third text.
                if (i == 0 && q.opcode == effGetParamDisplay)
                    footswitchTexts.insert(got.text);
            }
            // The properties record's label, within the record's own field.
            struct {
                char before[32];
                VstParameterProperties properties;
                char after[32];
            } guarded;
            std::memset(&guarded, 0x5A, sizeof guarded);
            // For an index out of range the plug-in may leave the record alone; the empty label
            // then still passes the length check.
            guarded.properties.label[0] = 0;
            plugin->Dispatch(effGetParameterProperties, i, 0, &guarded.properties);
            // A result below the field's size means that the terminator lies inside it.
            EXPECT_LT(strnlen(guarded.properties.label, kVstMaxLabelLen), size_t(kVstMaxLabelLen)) << i;
            EXPECT_TRUE(std::all_of(std::begin(guarded.before), std::end(guarded.before), [](char c) { return c == 0x5A; }));
            EXPECT_TRUE(std::all_of(std::begin(guarded.after), std::end(guarded.after), [](char c) { return c == 0x5A; }));
        }
    }
    // The footswitch's two states still read apart within the limit.
    EXPECT_EQ(footswitchTexts, (std::set<std::string>{"Byp. On", "Byp. Off"}));

    char longName[100];
    // 99 letters and a terminator, well over the limit, so the name has to be cut.
    std::memset(longName, 'z', sizeof longName - 1);
    longName[sizeof longName - 1] = 0;
    plugin->Dispatch(effSetProgramName, 0, 0, longName);
    const GuardedText renamed = QueryGuarded(*plugin, effGetProgramName, 0, kVstMaxProgNameLen);
    EXPECT_TRUE(renamed.intact);
    // The full limit must be used: a name cut one letter too early would fail as well.
    EXPECT_EQ(renamed.text, std::string(kVstMaxProgNameLen, 'z'));
}

TEST_P(Conformance, ParametersTakeTheRangeAndRejectEverythingElse)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> block(64, 0.1f);
    for (int i = 0; i < numParams(); ++i) {
        for (float v : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE("parameter " + std::to_string(i) + " at " + std::to_string(v));
            plugin->SetParameter(i, v);
            const float got = plugin->GetParameter(i);
            // The value read back need not equal the one set, since a parameter with steps may
            // round it, so only the range is checked.
            EXPECT_TRUE(got >= 0.0f && got <= 1.0f) << got;
            EXPECT_TRUE(AllFinite(Render(*plugin, block, 64)));

            // Taken after a block has run, so that any effect of the valid value is already in the
            // snapshot. All parameters are kept because a refused value must not change a
            // neighbour either.
            std::vector<float> before;
            for (int k = 0; k < numParams(); ++k)
                before.push_back(plugin->GetParameter(k));
            // One step outside each end, then the values that comparisons treat oddly: a range
            // check written as "below 0 or above 1" lets a NaN through.
            for (float bad : {-0.5f, 1.5f, nan, inf, -inf}) {
                plugin->SetParameter(i, bad);
                for (int k = 0; k < numParams(); ++k)
                    ASSERT_EQ(plugin->GetParameter(k), before[size_t(k)]) << "after " << bad << " at index " << k;
            }
        }
    }
    // The first index past each end, one far beyond, and the lowest integer, where arithmetic on
    // the index would overflow. Reads give 0, and the properties query answers that it has
    // nothing.
    for (int bad : {-1, numParams(), numParams() + 100, std::numeric_limits<int>::min()}) {
        plugin->SetParameter(bad, 0.5f);
        EXPECT_EQ(plugin->GetParameter(bad), 0.0f);
        VstParameterProperties props;
        EXPECT_EQ(plugin->Dispatch(effGetParameterProperties, bad, 0, &props), 0);
    }
    EXPECT_TRUE(AllFinite(Render(*plugin, block, 64)));
}

TEST_P(Conformance, EveryProgramLoadsItsPresetValues)
{
    std::vector<const CPresetRecord*> factory;
    int key = 0;
    // The algorithm keeps its place in the list of presets itself, so the walk has to be set to
    // the start first.
    expected->RewindCursors();
    while (CPresetRecord* record = expected->GetNextPreset(&key))
        if (record->isFactory)
            factory.push_back(record);
    // The factory presets, in the order in which the walk gives them, are the programs: record n
    // belongs to program n.
    const int count = int(factory.size());
    ASSERT_EQ(count, plugin->effect()->numPrograms);

    // Loads `program` after scrambling the values of another one, so that
    // loading cannot depend on what was set before.
    auto check = [&](vsthost::HostedPlugin& host, int program) {
        const CPresetRecord* record = factory[size_t(program)];
        SCOPED_TRACE(record->name);
        // A module with a single program has no other one to scramble, so there the load is
        // checked from the initial state.
        if (count > 1) {
            // The edits go to the next program, wrapping from the last to the first, so the record
            // under test stays as it was loaded.
            host.SetProgram((program + 1) % count);
            for (int i = 1; i < numParams(); ++i)
                host.SetParameter(i, 0.37f);
            host.SetParameter(0, 1.0f);
        }
        host.SetProgram(program);
        EXPECT_EQ(host.GetProgram(), program);
        EXPECT_EQ(host.ProgramName(), record->name.substr(0, kVstMaxProgNameLen));
        EXPECT_EQ(host.ProgramNameIndexed(program), record->name.substr(0, kVstMaxProgNameLen));
        // The footswitch was set to 1 above, so the 0 here shows that loading a program switches
        // the pedal on again.
        EXPECT_EQ(host.GetParameter(0), 0.0f);
        for (int i = 1; i < numParams(); ++i) {
            const CParameter* p = expected->GetParameter(i);
            ASSERT_NE(p, nullptr);
            // A record does not hold the footswitch, so parameter 1 is its first value. Parameters
            // beyond the end of a short record are expected at their defaults.
            const size_t position = size_t(i - 1);
            const float want = position < record->values.size()
                                   ? float(RealToNormalized(record->values[position], p->type, p->minimum, p->maximum))
                                   : float(p->GetDefaultNormalized());
            // A stored value that lies outside the parameter's range has no normalized value to
            // compare with, so it is passed over.
            if (want >= 0.0f && want <= 1.0f) {
                EXPECT_FLOAT_EQ(host.GetParameter(i), want) << p->name;
            }
        }
    };
    // Each program in a fresh instance: the scrambled program is left behind.
    for (int program = 0; program < count; ++program) {
        auto fresh = Load();
        ASSERT_NE(fresh, nullptr);
        check(*fresh, program);
    }
}

TEST_P(Conformance, SampleRatesAndBlockSizes)
{
    for (float rate : {22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
        for (int block : {1, 64, 4096}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, blocks of " + std::to_string(block));
            // The same instance is set up anew for each of the 18 combinations, so leftovers from
            // an earlier rate or block size would have to be harmless too.
            plugin->Configure(rate, block);
            const std::vector<float> phrase = vsthost::GuitarPhrase(rate, 0.1);
            EXPECT_TRUE(AllFinite(Render(*plugin, phrase, block)));
            // A host may hand over more frames than it announced.
            const std::vector<float> more = vsthost::GuitarPhrase(rate, double(2 * block + 7) / rate);
            // In one call this hands over up to 9 frames after announcing 1, 135 after 64, and
            // 8199 after 4096.
            EXPECT_TRUE(AllFinite(Render(*plugin, more, 2 * block + 7)));
        }
    }
}

TEST_P(Conformance, AutomationOfEveryParameterEvery32Frames)
{
    const std::vector<float> phrase = vsthost::GuitarPhrase(44100, 2.0);
    // A fixed seed makes the run repeatable: a failure comes back with the same values in the same
    // blocks.
    uint32_t seed = 7;
    int turn = 0;
    Stereo out = Render(*plugin, phrase, 32, false, [&](size_t) {
        // The unsigned arithmetic wraps at 32 bits, which this kind of generator relies on.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits over 2 to the 24th give a value from 0 to just under 1, and a float
        // holds each of them exactly.
        float v = float(seed >> 8) / float(1 << 24);
        if (turn % 7 == 0)
            v = (turn / 7) % 2 ? 1.0f : 0.0f;   // the ends of the range, too
        // One parameter changes per block, in index order and round again, while the others keep
        // their latest values.
        plugin->SetParameter(turn % numParams(), v);
        ++turn;
    });
    EXPECT_TRUE(AllFinite(out));
    // Catches a filter that runs away but is still finite when the phrase ends.
    EXPECT_LT(Peak(out), 1e3f);
}

TEST_P(Conformance, SilenceInGivesFiniteOutputThatDecaysToSilence)
{
    const double rate = 44100;
    Stereo quiet = Render(*plugin, std::vector<float>(size_t(rate), 0.0f), 512);
    EXPECT_TRUE(AllFinite(quiet));
    // The first half second is left for whatever settles after creation; from then on silence must
    // give silence.
    EXPECT_LT(Peak(quiet, size_t(rate / 2)), 1e-4f);

    std::vector<float> in = vsthost::GuitarPhrase(rate, 1.0);
    // Fills up with zeros: one second of playing, then ten of silence, of which the last half
    // second is measured.
    in.resize(size_t(rate * 11), 0.0f);
    Stereo out = Render(*plugin, in, 512);
    EXPECT_TRUE(AllFinite(out));
    EXPECT_LT(Peak(out, size_t(rate * 10.5)), 1e-4f) << "still sounding 9.5 s after the input stopped";
}

TEST_P(Conformance, InPlaceBuffersGiveTheSameOutput)
{
    // A second instance in the same starting state; rendering twice with one would add the first
    // run's tail to the second.
    auto twin = Load();
    ASSERT_NE(twin, nullptr);
    const std::vector<float> phrase = vsthost::GuitarPhrase(44100, 1.0);
    Stereo apart = Render(*plugin, phrase, 256, false);
    Stereo inPlace = Render(*twin, phrase, 256, true);
    EXPECT_EQ(apart.left, inPlace.left);
    EXPECT_EQ(apart.right, inPlace.right);
}

// A host that saved a project restores it by sending every value it read
// back, in index order, to a fresh instance: the sound must not change.
TEST_P(Conformance, RestoringTheValuesItReportsChangesNothing)
{
    auto restored = Load();
    ASSERT_NE(restored, nullptr);
    for (int i = 0; i < numParams(); ++i)
        restored->SetParameter(i, plugin->GetParameter(i));
    const std::vector<float> phrase = vsthost::GuitarPhrase(44100, 1.0);
    // The first instance plays the values it was created with. Comparing bit for bit shows any
    // loss on the way through GetParameter and SetParameter that reaches the sound.
    Stereo fresh = Render(*plugin, phrase, 256);
    Stereo again = Render(*restored, phrase, 256);
    EXPECT_EQ(fresh.left, again.left);
    EXPECT_EQ(fresh.right, again.right);
}

TEST_P(Conformance, SwitchedOffThePedalPassesItsInputUnchanged)
{
    // The parameter counts the wrong way round for an on switch: 1 is bypass and 0 is the pedal at
    // work.
    plugin->SetParameter(0, 1.0f);
    ASSERT_EQ(plugin->GetParameter(0), 1.0f);
    EXPECT_EQ(plugin->ParameterDisplay(0), "Byp. On");
    const std::vector<float> phrase = vsthost::GuitarPhrase(44100, 0.5);
    Stereo out = Render(*plugin, phrase, 512);
    // Equal from the first sample, so bypass may add neither gain nor delay, nor a fade at the
    // start.
    EXPECT_EQ(out.left, phrase);
    EXPECT_EQ(out.right, phrase);
}

TEST_P(Conformance, ABlockWithNoChangePendingAllocatesNothing)
{
    const std::vector<float> phrase = vsthost::GuitarPhrase(44100, 0.5);
    alloccount::Start();
    auto another = Load();   // shows that the counter sees the module's allocations
    const long creating = alloccount::Stop();
    // Without this, a counter that missed the module's allocations would let the zero below pass
    // unnoticed.
    EXPECT_GT(creating, 0);

    std::vector<float> inL(512, 0.1f), inR(512, 0.1f), outL(512), outR(512);
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    plugin->Process(ins, outs, 512);   // the full recomputation after creation
    plugin->Process(ins, outs, 512);
    long during = 0;
    // Only whole blocks of 512 run; a shorter rest of the phrase is left out.
    for (size_t pos = 0; pos + 512 <= phrase.size(); pos += 512) {
        std::copy_n(phrase.begin() + long(pos), 512, inL.begin());
        std::copy_n(phrase.begin() + long(pos), 512, inR.begin());
        // The count covers Process alone and not the copying around it.
        alloccount::Start();
        plugin->Process(ins, outs, 512);
        during += alloccount::Stop();
    }
    EXPECT_EQ(during, 0);
}

// A host that hands over more frames than it announced gets the sound of
// blocks of the announced size, and nothing is allocated on its thread.
TEST_P(Conformance, BlocksLongerThanAnnouncedRunAsAnnouncedBlocks)
{
    const std::vector<float> phrase = vsthost::GuitarPhrase(44100, 0.2);
    auto twin = Load();
    ASSERT_NE(twin, nullptr);
    // Both instances announce 256 frames, so the only difference is that the first gets 1000 at
    // once.
    plugin->Configure(44100, 256);
    twin->Configure(44100, 256);
    std::vector<float> inL(phrase.begin(), phrase.begin() + 1000), inR = inL;
    std::vector<float> outL(1000), outR(1000), twinL(1000), twinR(1000);
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    float* twinOuts[2] = {twinL.data(), twinR.data()};
    for (int round = 0; round < 3; ++round) {
        alloccount::Start();
        plugin->Process(ins, outs, 1000);
        const long allocated = alloccount::Stop();
        // The first call after Configure may still set things up, so only the later rounds must
        // allocate nothing.
        if (round > 0) {
            EXPECT_EQ(allocated, 0) << "round " << round;
        }
        // The twin gets the same frames as 256, 256, 256 and 232. Both carry their state from
        // round to round, so a difference at a seam would also show later.
        for (int done = 0; done < 1000; done += 256) {
            float* in[2] = {ins[0] + done, ins[1] + done};
            float* out[2] = {twinOuts[0] + done, twinOuts[1] + done};
            twin->Process(in, out, std::min(256, 1000 - done));
        }
        EXPECT_EQ(outL, twinL) << "round " << round;
        EXPECT_EQ(outR, twinR) << "round " << round;
    }
}

// What a host does on its audio thread: automation of every parameter
// between blocks (with tempo sync on, so that Rate and Tempo return their
// notice), a host tempo that changes every block, and the noise gate sending
// its learned values.
TEST_P(Conformance, AutomationAndAChangingHostTempoAllocateNothing)
{
    // Stays -1 for a pedal without tempo sync, which no index in the loops below can match.
    int syncKey = -1;
    const bool hasSync = expected->GetParameterByName("Sync coeff", &syncKey) != nullptr;
    std::vector<float> inL(256, 0.1f), inR(256, -0.1f), outL(256), outR(256);
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    double tempo = 120;
    auto block = [&] {
        // The first block gets 127.5, the eighth 180, and the next starts again at 60, so two
        // blocks in a row never share a tempo.
        tempo = tempo >= 180 ? 60 : tempo + 7.5;
        plugin->host().tempo = tempo;
        plugin->Process(ins, outs, 256);
    };
    if (hasSync)
        plugin->SetParameter(syncKey, 3.0f / 8);   // "1/4"
    block();   // the full recomputation after creation
    block();

    // Allocations of each parameter's automation, by host index.
    std::vector<long> byParameter(size_t(numParams()), 0);
    // The five rounds give the values 0, 0.25, 0.5, 0.75 and 1.
    for (int round = 0; round <= 4; ++round) {
        for (int i = 0; i < numParams(); ++i) {
            float v = float(round) / 4;
            if (i == 0)
                v = round == 2 ? 1.0f : 0.0f;   // switched off for one round
            else if (i == syncKey)
                v = 0.125f + 0.875f * v;        // never "Off"
            // The change and the block after it are counted together, since the work that a change
            // causes may happen in either.
            alloccount::Start();
            plugin->SetParameter(i, v);
            block();
            byParameter[size_t(i)] += alloccount::Stop();
        }
    }
    // Judged only after all rounds, so that a failure gives the whole sum for a parameter along
    // with its name.
    for (int i = 0; i < numParams(); ++i)
        EXPECT_EQ(byParameter[size_t(i)], 0) << "automating " << plugin->ParameterName(i);
    // Long enough for a level measurement to end and be sent.
    alloccount::Start();
    // 200 blocks are 51200 frames, with the tempo still moving but no parameter being set.
    for (int n = 0; n < 200; ++n)
        block();
    EXPECT_EQ(alloccount::Stop(), 0) << "blocks under a changing host tempo";
}

// With every module's symbols in the global scope, each module still builds
// its own pedal: nothing of one resolves into another.
TEST(ConformanceTogether, ModulesLoadedIntoOneHostNeverClash)
{
    // The handles are kept to the end, so that all modules stay in the global scope while the
    // instances below are made and used.
    std::vector<void*> global;
    for (const Module& m : kModules)
        global.push_back(dlopen(m.path, RTLD_NOW | RTLD_GLOBAL));
    std::vector<std::unique_ptr<vsthost::HostedPlugin>> loaded;
    for (const Module& m : kModules) {
        std::string error;
        loaded.push_back(vsthost::HostedPlugin::Load(m.path, &error));
        ASSERT_NE(loaded.back(), nullptr) << error;
        auto alg = ExpectedAlgorithm(m.target);
        ASSERT_NE(alg, nullptr);
        // The id and the name come from code inside the module, so a module that had picked up
        // another's symbols would show the wrong pedal.
        EXPECT_EQ(uint32_t(loaded.back()->effect()->uniqueID), alg->fourCharId) << m.target;
        EXPECT_EQ(loaded.back()->EffectName(), alg->longName.substr(0, kVstMaxEffectNameLen));
    }
    // Starts only when all instances exist, so each one runs beside all the others.
    for (auto& p : loaded) {
        p->SetParameter(0, 1.0f);
        EXPECT_TRUE(AllFinite(Render(*p, std::vector<float>(256, 0.5f), 64)));
    }
    // Read back in a separate pass, after the last instance has rendered, so that a value
    // disturbed by a later module would show.
    for (size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(loaded[i]->GetParameter(0), 1.0f) << kModules[i].target;
    // The instances must go first: closing a plug-in runs code of its module, which dlclose may
    // unmap.
    loaded.clear();
    for (void* h : global)
        if (h)
            dlclose(h);
}

// Becomes part of the test's name, for which the framework accepts only letters, digits and
// underscores, and no name twice.
std::string ModuleName(const ::testing::TestParamInfo<Module>& info)
{
    return info.param.target;
}

// Runs each test of the fixture once per module, so a module added to kModules is covered without
// further changes here.
INSTANTIATE_TEST_SUITE_P(Modules, Conformance, ::testing::ValuesIn(kModules), ModuleName);

} // namespace
