/*
 * Exercises the host-independent part of the plug-in: registering algorithms, copying parameter
 * values between instances, and storing and deleting user presets. A test host supplies empty host
 * hooks; tests add a pedal to it, make it current and, where saving matters, attach a bank file.
 * Storing and deleting then act on both the current pedal's preset map and that file. Store and
 * delete results depend on the bank as well, so a store can report failure after the map has
 * already gained its record.
 */
#include "core/PlugInInterface.h"
#include "core/PresetBankFile.h"
#include "tests/core/temp_folder.h"
#include "tests/core/test_pedal.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

// The host slots do nothing: these tests exercise the shared part only.
class CTestHost : public CBRVPlugInInterface {
public:
    CTestHost(bool usePresetBank = false, bool privateInstall = false)
        : CBRVPlugInInterface(usePresetBank, privateInstall)
    {
    }
    float GetParameter(int) override { return 0; }
    void LoadPreset(int) override {}
    void UpdateDisplay() override {}
    void SetParameterAutomated(int, float) override {}

    // Registers a new pedal and makes it current. Registration hands the pedal to the host, which
    // deletes it, so callers may keep the pointer only while the host lives.
    CTestPedal* AddPedal(int effectId)
    {
        auto* pedal = new CTestPedal(44100, 512);
        RegisterAlgorithm(effectId, pedal);
        currentAlgorithm = pedal;
        currentEffectId = effectId;
        return pedal;
    }
    // The bank a Pro Tools instance would open, but in a test folder.
    int UseBankAt(const std::string& path)
    {
        // The pointer is replaced without deleting an earlier bank, so use this once, on a host
        // built without one. The result is Open's: 0 for a file that could be read, -1 for the
        // empty path.
        usePresetBank = true;
        presetBank = new CPresetBankFile();
        return presetBank->Open(path);
    }
};

class CCountedPedal : public CTestPedal {
public:
    // The counter lives outside the pedal so that it can still be read after the deletion, and it
    // must outlive the host.
    explicit CCountedPedal(int* deleted) : CTestPedal(44100, 512), deleted(deleted) {}
    ~CCountedPedal() override { ++*deleted; }
    int* deleted;
};

std::vector<double> RealValues(CBRVDSPAlgInterface& alg)
{
    std::vector<double> v;
    // Goes through the map in key order and reads with GetValue, so lists come out as rounded
    // indices and compare directly with the snapshots.
    for (auto& p : alg.parameters)
        v.push_back(p.second->GetValue());
    return v;
}

TEST(PlugInInterface, FindsRegisteredAlgorithmsAndDeletesThemAtTheEnd)
{
    int deleted = 0;
    {
        // The inner scope ends the host before the last count. By then three pedals must be gone:
        // the one replaced under id 5 and the two still registered.
        CTestHost host;
        EXPECT_EQ(host.GetCurrentAlgorithm(), nullptr);
        auto* a = new CCountedPedal(&deleted);
        auto* b = new CCountedPedal(&deleted);
        host.RegisterAlgorithm(5, a);
        host.RegisterAlgorithm(180, b);
        host.currentAlgorithm = b;
        host.currentEffectId = 180;
        EXPECT_EQ(host.FindAlgorithm(5), a);
        EXPECT_EQ(host.FindAlgorithm(180), b);
        EXPECT_EQ(host.FindAlgorithm(10), nullptr);
        EXPECT_EQ(host.GetCurrentAlgorithm(), b);
        EXPECT_EQ(host.GetCurrentEffectKey(), 180);

        // Filing another algorithm under a used id must not leak the first.
        host.RegisterAlgorithm(5, new CCountedPedal(&deleted));
        EXPECT_EQ(deleted, 1);
        // Registering the same object again must not delete it, or the map would be left with a
        // dangling pointer.
        host.RegisterAlgorithm(5, host.FindAlgorithm(5));
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 3);
}

TEST(PlugInInterface, ReadThenApplyKeepsEveryValueWithListsAsIndices)
{
    CTestHost source;
    CTestPedal* a = source.AddPedal(5);
    a->LoadPresetByName("Loud");
    // A snapshot holds floats. This double is exactly a float's value, so it survives the trip; a
    // plain 0.3 would come back slightly different.
    a->GetParameter(ParamKey(1))->SetValue(double(0.3f));
    a->GetParameter(ParamKey(3))->SetValue(2.6);  // a list holds index 3

    std::vector<float> snapshot = source.ReadParameterValues();
    EXPECT_EQ(snapshot, (std::vector<float>{2, 0.3f, 90, 3, 0}));

    CTestHost target;
    CTestPedal* b = target.AddPedal(5);
    target.ApplyParameterValues(snapshot);
    EXPECT_EQ(RealValues(*b), RealValues(*a));
    EXPECT_EQ(target.ReadParameterValues(), snapshot);

    // The same list back on the source changes nothing.
    source.ApplyParameterValues(snapshot);
    EXPECT_EQ(RealValues(*a), RealValues(*b));
}

TEST(PlugInInterface, ApplyStopsAtTheShorterOfListAndParameters)
{
    struct Case {
        std::vector<float> values;
        std::vector<double> expected;
    };
    // The pedal starts at {1, 1, 120, 0, 0}. A short list leaves the remaining parameters at those
    // values, and surplus entries such as 42 and 43 are ignored.
    const Case cases[] = {
        {{}, {1, 1, 120, 0, 0}},
        {{0.5f, 7}, {0.5, 7, 120, 0, 0}},
        {{2, 5, 90, 3, 0, 42, 43}, {2, 5, 90, 3, 0}},
    };
    for (const Case& c : cases) {
        CTestHost host;
        CTestPedal* pedal = host.AddPedal(5);
        host.ApplyParameterValues(c.values);
        EXPECT_EQ(RealValues(*pedal), c.expected) << c.values.size() << " values";
    }
}

TEST(PlugInInterface, NoCurrentAlgorithmReadsNothingAndStoresNothing)
{
    CTestHost host;
    EXPECT_TRUE(host.ReadParameterValues().empty());
    host.ApplyParameterValues({1, 2});
    EXPECT_FALSE(host.StoreUserPreset("Mine", false));
}

TEST(PlugInInterface, StoreWithoutBankChangesNothing)
{
    CTestHost host;
    CTestPedal* pedal = host.AddPedal(5);
    EXPECT_EQ(host.presetBank, nullptr);
    // Nothing is added to the map either, as the count shows. This differs from a bank whose save
    // fails, where the record stays.
    EXPECT_FALSE(host.StoreUserPreset("Mine", false));
    EXPECT_FALSE(host.StoreUserPreset("Mine", true));
    EXPECT_EQ(pedal->presets.size(), 3u);
}

TEST(PlugInInterface, StoreAppendsAUserRecordAndReportsTheSave)
{
    TempFolder folder;
    CTestHost host;
    CTestPedal* pedal = host.AddPedal(5);
    host.UseBankAt(folder.File("bank.brvpreset"));
    pedal->GetParameter(ParamKey(0))->SetValue(1.5);

    EXPECT_TRUE(host.StoreUserPreset("Mine", false));
    ASSERT_EQ(pedal->presets.size(), 4u);
    // The three factory presets hold numbers 0 to 2, so the first user preset gets 3.
    CPresetRecord* stored = pedal->GetPreset(3);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->name, "Mine");
    EXPECT_FALSE(stored->isFactory);
    EXPECT_EQ(stored->values, (std::vector<float>{1.5f, 1, 120, 0, 0}));
    EXPECT_EQ(pedal->CountFactoryPresets(), 3);
}

TEST(PlugInInterface, StoreWithReplaceUpdatesTheCurrentPresetByName)
{
    TempFolder folder;
    CTestHost host;
    CTestPedal* pedal = host.AddPedal(5);
    host.UseBankAt(folder.File("bank.brvpreset"));
    pedal->LoadPresetByName("Loud");
    pedal->GetParameter(ParamKey(2))->SetValue(100);

    // The current preset keeps its name; the given one is not used.
    EXPECT_TRUE(host.StoreUserPreset("Other", true));
    EXPECT_EQ(pedal->presets.size(), 3u);
    // All five current values are written, not just the changed one: Loud was {2, 5, 90, 3, 0},
    // and only its third entry now differs.
    EXPECT_EQ(pedal->FindPreset("Loud")->values, (std::vector<float>{2, 5, 100, 3, 0}));
    EXPECT_EQ(pedal->FindPreset("Other"), nullptr);

    // Without a current preset a new record takes the given name.
    pedal->currentPreset = nullptr;
    EXPECT_TRUE(host.StoreUserPreset("Other", true));
    ASSERT_NE(pedal->FindPreset("Other"), nullptr);
    EXPECT_FALSE(pedal->FindPreset("Other")->isFactory);
}

TEST(PlugInInterface, OpensTheBankInTheDocumentsFolderItIsAskedFor)
{
    TempFolder folder;
    const std::string shared = folder.File("shared");
    std::filesystem::create_directory(shared);
    TestDocuments documents(folder, shared);
    const std::string bank = "/Brolvane/PlugIn Presets/Brolvane Pedals.brvpreset";
    {
        // The second argument chooses the per-user folder over the shared one. The bank file
        // exists before any preset is stored.
        CTestHost host(true, true);
        host.AddPedal(5);
        EXPECT_TRUE(std::filesystem::exists(documents.perUser + bank));
        EXPECT_FALSE(std::filesystem::exists(shared + bank));
        EXPECT_TRUE(host.StoreUserPreset("Mine", false));
    }
    // The bank object goes with the instance; the file stays.
    EXPECT_TRUE(std::filesystem::exists(documents.perUser + bank));
    CTestHost host(true, false);
    EXPECT_TRUE(std::filesystem::exists(shared + bank));
}

TEST(PlugInInterface, FailedBankSaveIsReportedButTheRecordStays)
{
    CTestHost host;
    CTestPedal* pedal = host.AddPedal(5);
    // The empty path can't be opened, but the bank object is still attached, so the store gets as
    // far as adding the record and fails at the save.
    EXPECT_EQ(host.UseBankAt(""), -1);
    EXPECT_FALSE(host.StoreUserPreset("Mine", false));
    EXPECT_EQ(pedal->presets.size(), 4u);
}

// The preset names of the algorithm by number, read back from the map.
std::vector<std::string> NamesByKey(const CBRVDSPAlgInterface& alg)
{
    std::vector<std::string> names;
    int expectedKey = 0;
    for (auto& entry : alg.presets) {
        // The map is walked in ascending order, so counting along proves that the numbers run from
        // 0 without a gap.
        EXPECT_EQ(entry.first, expectedKey++) << entry.second->name;
        names.push_back(entry.second->name);
    }
    return names;
}

// The names of a pedal's section in the bank file, as a fresh bank object
// reads it.
std::vector<std::string> NamesInBank(const std::string& path, const char* section)
{
    // A separate bank object reads the file from disk, so the result can't come from what the host
    // still holds in memory.
    CPresetBankFile bank;
    EXPECT_EQ(bank.Open(path), 0);
    std::vector<std::string> names;
    // The handle passes a missing element on as null, so a file without these elements gives an
    // empty list and no crash.
    TiXmlHandle top = TiXmlHandle(bank.document).FirstChildElement("plist").FirstChildElement("dict");
    for (TiXmlElement* k = top.FirstChildElement("key").ToElement(); k; k = k->NextSiblingElement("key")) {
        if (k->GetText() != std::string(section))
            continue;
        // In this format a key names the dict that follows it. Inside a pedal's dict, each nested
        // dict is one preset, with its name in the first string element.
        TiXmlElement* pedal = k->NextSiblingElement("dict");
        for (TiXmlElement* e = pedal->FirstChildElement("dict"); e; e = e->NextSiblingElement("dict"))
            names.push_back(e->FirstChildElement("string")->GetText());
    }
    return names;
}

class PlugInInterfaceDelete : public ::testing::Test {
protected:
    void SetUp() override
    {
        pedal = host.AddPedal(5);
        host.UseBankAt(bankPath);
        for (const char* name : {"A", "B", "C"}) {
            // Gives the presets the values 0, 1 and 2, so a test can tell records apart by content
            // as well as by name.
            pedal->GetParameter(ParamKey(0))->SetValue(name[0] - 'A');
            ASSERT_TRUE(host.StoreUserPreset(name, false));
        }
    }

    TempFolder folder;
    // Built from folder, so it must be declared after it. Members are destroyed in reverse order,
    // which also ends the host while its folder is still there.
    std::string bankPath = folder.File("bank.brvpreset");
    CTestHost host;
    CTestPedal* pedal = nullptr;
};

TEST_F(PlugInInterfaceDelete, TheMiddleUserPresetLeavesMapAndFileWithoutAGap)
{
    // Kept to show that the same record moves from number 5 to 4, so pointers to presets behind
    // the deleted one stay valid.
    CPresetRecord* c = pedal->FindPreset("C");
    EXPECT_TRUE(host.DeleteUserPreset("B"));
    EXPECT_EQ(NamesByKey(*pedal), (std::vector<std::string>{"Default", "Loud", "Short", "A", "C"}));
    EXPECT_EQ(pedal->GetPreset(4), c);
    EXPECT_EQ(pedal->GetPreset(4)->values[0], 2.0f);
    EXPECT_EQ(pedal->CountFactoryPresets(), 3);
    EXPECT_EQ(NamesInBank(bankPath, "Effect tpu1"), (std::vector<std::string>{"A", "C"}));

    // The next store takes the number after the last.
    ASSERT_TRUE(host.StoreUserPreset("D", false));
    EXPECT_EQ(NamesByKey(*pedal), (std::vector<std::string>{"Default", "Loud", "Short", "A", "C", "D"}));
}

TEST_F(PlugInInterfaceDelete, FactoryPresetsAreNeverDeleted)
{
    EXPECT_FALSE(host.DeleteUserPreset("Loud"));
    EXPECT_FALSE(host.DeleteUserPreset("Nowhere"));
    EXPECT_EQ(pedal->presets.size(), 6u);

    // A user preset named like a factory one goes; the factory one stays.
    ASSERT_TRUE(host.StoreUserPreset("Loud", false));
    // The search has to skip the factory preset, although it comes first in the map under the same
    // name.
    EXPECT_TRUE(host.DeleteUserPreset("Loud"));
    EXPECT_EQ(NamesByKey(*pedal), (std::vector<std::string>{"Default", "Loud", "Short", "A", "B", "C"}));
    EXPECT_TRUE(pedal->GetPreset(1)->isFactory);
    EXPECT_EQ(NamesInBank(bankPath, "Effect tpu1"), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(PlugInInterfaceDelete, TheCurrentPresetDeletedLeavesNoneCurrent)
{
    pedal->LoadPresetByName("B");
    ASSERT_EQ(pedal->GetCurrentPreset()->name, "B");
    EXPECT_TRUE(host.DeleteUserPreset("B"));
    EXPECT_EQ(pedal->GetCurrentPreset(), nullptr);
    // The settings stay those of the deleted preset; saving them makes a new one.
    EXPECT_EQ(host.ReadParameterValues()[0], 1.0f);
    // Replace is asked for, but no preset is current, so the given name is used for a new record.
    EXPECT_TRUE(host.StoreUserPreset("B again", true));
    EXPECT_EQ(NamesByKey(*pedal).back(), "B again");

    // Another current preset is kept under its new number.
    pedal->LoadPresetByName("C");
    CPresetRecord* c = pedal->GetCurrentPreset();
    // With B gone, C stood at number 4; deleting A as well moves it to 3 while it remains current.
    EXPECT_TRUE(host.DeleteUserPreset("A"));
    EXPECT_EQ(pedal->GetCurrentPreset(), c);
    EXPECT_EQ(pedal->GetPreset(3), c);
}

TEST_F(PlugInInterfaceDelete, OnlyTheFirstOfTwoNamesakesGoes)
{
    // The first A holds 0, so 1.5 shows which of the two is left.
    pedal->GetParameter(ParamKey(0))->SetValue(1.5);
    ASSERT_TRUE(host.StoreUserPreset("A", false));
    EXPECT_TRUE(host.DeleteUserPreset("A"));
    EXPECT_EQ(NamesByKey(*pedal), (std::vector<std::string>{"Default", "Loud", "Short", "B", "C", "A"}));
    EXPECT_EQ(pedal->FindPreset("A")->values[0], 1.5f);
    EXPECT_EQ(NamesInBank(bankPath, "Effect tpu1"), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(PlugInInterfaceDelete, PresetsAnotherInstanceStoredMeanwhileStay)
{
    CTestHost other;
    other.AddPedal(5);
    ASSERT_EQ(other.UseBankAt(bankPath), 0);
    ASSERT_TRUE(other.StoreUserPreset("Theirs", false));

    // This host opened the file before "Theirs" was stored, so writing back its own old copy would
    // lose that preset. Deletion must work on what the file holds now.
    EXPECT_TRUE(host.DeleteUserPreset("A"));
    EXPECT_EQ(NamesInBank(bankPath, "Effect tpu1"), (std::vector<std::string>{"B", "C", "Theirs"}));
    // The other instance deletes its own preset; this one's stay.
    EXPECT_TRUE(other.DeleteUserPreset("Theirs"));
    EXPECT_EQ(NamesInBank(bankPath, "Effect tpu1"), (std::vector<std::string>{"B", "C"}));
}

TEST(PlugInInterface, DeleteWithoutBankOrAlgorithmChangesNothing)
{
    CTestHost none;
    EXPECT_FALSE(none.DeleteUserPreset("A"));

    CTestHost host;
    CTestPedal* pedal = host.AddPedal(5);
    // Added straight to the pedal, so a user preset of that name does exist and the refusal must
    // come from the missing bank. The record has to stay in the map.
    pedal->AddPreset(new CPresetRecord("Mine", {1, 1, 120, 0, 0}, false));
    EXPECT_FALSE(host.DeleteUserPreset("Mine"));
    EXPECT_EQ(pedal->presets.size(), 4u);
}

} // namespace
