#include "core/PresetBankFile.h"
#include "tests/core/temp_folder.h"
#include "tests/core/test_pedal.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Golden(const char* name)
{
    return ReadAll(fs::path(__FILE__).parent_path().string() + "/golden/" + name);
}

// The bank as read back by an independent walk over its key/value pairs.
struct Entry {
    std::string key, name;
    std::vector<std::string> reals;
};
struct Section {
    std::string key, count;
    std::vector<Entry> entries;
};

std::string Text(const TiXmlElement* e)
{
    return e && e->GetText() ? e->GetText() : "";
}

std::vector<Section> ReadBank(const std::string& path)
{
    std::vector<Section> sections;
    TiXmlDocument doc;
    EXPECT_TRUE(doc.LoadFile(path.c_str())) << path;
    TiXmlHandle top = TiXmlHandle(&doc).FirstChildElement("plist").FirstChildElement("dict");
    for (TiXmlElement* k = top.FirstChildElement("key").ToElement(); k;
         k = k->NextSiblingElement("key")) {
        Section s{Text(k), "", {}};
        TiXmlElement* pedal = k->NextSiblingElement();
        EXPECT_EQ(Text(pedal->FirstChildElement("key")), "Number of presets");
        s.count = Text(pedal->FirstChildElement("integer"));
        for (TiXmlElement* e = pedal->FirstChildElement("key")->NextSiblingElement("key"); e;
             e = e->NextSiblingElement("key")) {
            TiXmlElement* dict = e->NextSiblingElement("dict");
            Entry entry{Text(e), Text(dict->FirstChildElement("string")), {}};
            for (TiXmlElement* r = dict->FirstChildElement("array")->FirstChildElement("real"); r;
                 r = r->NextSiblingElement("real"))
                entry.reals.push_back(Text(r));
            s.entries.push_back(entry);
        }
        sections.push_back(s);
    }
    return sections;
}

std::vector<std::string> Keys(const Section& s)
{
    std::vector<std::string> keys;
    for (const Entry& e : s.entries)
        keys.push_back(e.key);
    return keys;
}

class PresetBank : public ::testing::Test {
protected:
    TempFolder folder;
    std::string bankPath = folder.File("Brolvane Pedals.brvpreset");
    CTestPedal pedal{44100, 512};

    // A stored preset as the plug-in interface makes it.
    CPresetRecord* Store(const std::string& name, std::vector<float> values)
    {
        auto* record = new CPresetRecord(name, values, false);
        pedal.AddPreset(record);
        return record;
    }
};

TEST_F(PresetBank, OpenCreatesAnEmptyBankThenReadsIt)
{
    CPresetBankFile first;
    EXPECT_EQ(first.Open(bankPath), 1);
    EXPECT_EQ(ReadAll(bankPath), Golden("empty_bank.brvpreset"));
    CPresetBankFile second;
    EXPECT_EQ(second.Open(bankPath), 0);
    EXPECT_EQ(ReadAll(bankPath), Golden("empty_bank.brvpreset"));
}

TEST_F(PresetBank, FirstSaveWritesTheLayoutExactly)
{
    CPresetBankFile bank;
    ASSERT_EQ(bank.Open(bankPath), 1);
    EXPECT_TRUE(bank.SavePreset(Store("Fat & <Warm>", {0.1f, 0.5f, 120, 3, -60}), &pedal, false));
    EXPECT_EQ(ReadAll(bankPath), Golden("first_save.brvpreset"));
    // Nothing is left beside the bank but its lock file.
    EXPECT_FALSE(fs::exists(bankPath + ".tmp"));
}

TEST_F(PresetBank, EntriesAreNumberedOnAndCountedAcrossInstances)
{
    {
        CPresetBankFile bank;
        bank.Open(bankPath);
        ASSERT_TRUE(bank.SavePreset(Store("One", {1, 1, 120, 0, 0}), &pedal, false));
        ASSERT_TRUE(bank.SavePreset(Store("Two", {2, 1, 120, 0, 0}), &pedal, false));
        auto sections = ReadBank(bankPath);
        ASSERT_EQ(sections.size(), 1u);
        EXPECT_EQ(sections[0].count, "2");
        EXPECT_EQ(Keys(sections[0]), (std::vector<std::string>{"Preset 001", "Preset 002"}));
    }
    // A later instance counts what the section holds, not only its own.
    CTestPedal later(44100, 512);
    CPresetBankFile bank;
    ASSERT_EQ(bank.Open(bankPath), 0);
    auto* record = new CPresetRecord("Three", {3, 1, 120, 0, 0}, false);
    later.AddPreset(record);
    ASSERT_TRUE(bank.SavePreset(record, &later, false));
    auto sections = ReadBank(bankPath);
    EXPECT_EQ(sections[0].count, "3");
    EXPECT_EQ(sections[0].entries.back().key, "Preset 003");
    EXPECT_EQ(sections[0].entries.back().name, "Three");
}

TEST_F(PresetBank, NewEntryGoesAboveTheHighestNumberPresent)
{
    struct Case {
        std::vector<std::string> existing;
        std::string next;
    };
    const Case cases[] = {
        {{"Preset 001", "Preset 003"}, "Preset 004"},  // a gap is never refilled
        {{"Preset 007", "Preset 002"}, "Preset 008"},
        {{"Preset 999"}, "Preset 1000"},
        {{"Preset 1000", "Preset 002"}, "Preset 1001"},
    };
    for (const Case& c : cases) {
        std::string file =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\"><dict>"
            "<key>Effect tpu1</key><dict><key>Number of presets</key><integer>9</integer>";
        for (const std::string& key : c.existing)
            file += "<key>" + key + "</key><dict><key>Preset Name</key><string>x</string>"
                    "<key>Parameters</key><array><real>1</real></array></dict>";
        WriteAll(bankPath, file + "</dict></dict></plist>\n");

        CPresetBankFile bank;
        ASSERT_EQ(bank.Open(bankPath), 0);
        ASSERT_TRUE(bank.SavePreset(Store("New", {1, 1, 120, 0, 0}), &pedal, false));
        auto sections = ReadBank(bankPath);
        EXPECT_EQ(sections[0].entries.back().key, c.next);
        EXPECT_EQ(sections[0].count, std::to_string(c.existing.size() + 1));
    }
}

TEST_F(PresetBank, ReplaceChangesOnlyTheEntryOfThatName)
{
    CPresetBankFile bank;
    bank.Open(bankPath);
    CPresetRecord* a = Store("A", {1, 1, 120, 0, 0});
    ASSERT_TRUE(bank.SavePreset(a, &pedal, false));
    ASSERT_TRUE(bank.SavePreset(Store("B", {2, 2, 120, 0, 0}), &pedal, false));

    a->SetValues({0.25f, 9, 60, 8, 1});
    ASSERT_TRUE(bank.SavePreset(a, &pedal, true));
    auto sections = ReadBank(bankPath);
    ASSERT_EQ(sections[0].entries.size(), 2u);
    EXPECT_EQ(sections[0].count, "2");
    EXPECT_EQ(sections[0].entries[0].key, "Preset 001");
    EXPECT_EQ(sections[0].entries[0].name, "A");
    EXPECT_EQ(sections[0].entries[0].reals, (std::vector<std::string>{"0.25", "9", "60", "8", "1"}));
    EXPECT_EQ(sections[0].entries[1].reals, (std::vector<std::string>{"2", "2", "120", "0", "0"}));

    // A name the bank does not hold yet is appended.
    ASSERT_TRUE(bank.SavePreset(Store("C", {3, 3, 120, 0, 0}), &pedal, true));
    sections = ReadBank(bankPath);
    EXPECT_EQ(Keys(sections[0]), (std::vector<std::string>{"Preset 001", "Preset 002", "Preset 003"}));
}

TEST_F(PresetBank, TwoPedalsGetTwoSectionsInFirstSaveOrder)
{
    CTestPedal other(44100, 512);
    other.fourCharId = FourCC("zzk1");
    CPresetBankFile bank;
    bank.Open(bankPath);
    ASSERT_TRUE(bank.SavePreset(Store("A", {1, 1, 120, 0, 0}), &other, false));
    ASSERT_TRUE(bank.SavePreset(Store("B", {1, 1, 120, 0, 0}), &pedal, false));
    ASSERT_TRUE(bank.SavePreset(Store("C", {1, 1, 120, 0, 0}), &other, false));

    auto sections = ReadBank(bankPath);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].key, "Effect zzk1");
    EXPECT_EQ(Keys(sections[0]), (std::vector<std::string>{"Preset 001", "Preset 002"}));
    EXPECT_EQ(sections[1].key, "Effect tpu1");
    EXPECT_EQ(Keys(sections[1]), (std::vector<std::string>{"Preset 001"}));
}

TEST_F(PresetBank, ACorruptBankIsSetAsideByteForByte)
{
    const std::string corrupt = std::string("<plist><dict><key>Effect tpu1</key>") + '\0' + "\xff";
    WriteAll(bankPath, corrupt);
    CPresetBankFile bank;
    EXPECT_EQ(bank.Open(bankPath), -1);
    EXPECT_EQ(ReadAll(bankPath + ".bad"), corrupt);
    EXPECT_EQ(ReadAll(bankPath), Golden("empty_bank.brvpreset"));
    EXPECT_TRUE(bank.SavePreset(Store("A", {1, 1, 120, 0, 0}), &pedal, false));

    // Corrupted again behind the bank's back: set aside beside the first.
    const std::string second = "<?xml version=\"1.0\" ?><notaplist/>\n";
    WriteAll(bankPath, second);
    EXPECT_TRUE(bank.SavePreset(Store("B", {1, 1, 120, 0, 0}), &pedal, false));
    EXPECT_EQ(ReadAll(bankPath + ".bad"), corrupt);
    EXPECT_EQ(ReadAll(bankPath + ".bad2"), second);
    auto sections = ReadBank(bankPath);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(Keys(sections[0]), (std::vector<std::string>{"Preset 001"}));
    EXPECT_EQ(sections[0].entries[0].name, "B");
}

TEST_F(PresetBank, BanksOfTwoInstancesKeepEachOthersPresets)
{
    CTestPedal other(44100, 512);
    CPresetBankFile a, b;
    ASSERT_EQ(a.Open(bankPath), 1);
    ASSERT_EQ(b.Open(bankPath), 0);
    ASSERT_TRUE(a.SavePreset(Store("From A", {1, 1, 120, 0, 0}), &pedal, false));
    auto* fromB = new CPresetRecord("From B", {2, 1, 120, 0, 0}, false);
    other.AddPreset(fromB);
    ASSERT_TRUE(b.SavePreset(fromB, &other, false));
    ASSERT_TRUE(a.SavePreset(Store("A again", {3, 1, 120, 0, 0}), &pedal, false));

    auto sections = ReadBank(bankPath);
    ASSERT_EQ(sections[0].entries.size(), 3u);
    EXPECT_EQ(sections[0].entries[0].name, "From A");
    EXPECT_EQ(sections[0].entries[1].name, "From B");
    EXPECT_EQ(sections[0].entries[2].name, "A again");
    EXPECT_EQ(sections[0].count, "3");
}

TEST_F(PresetBank, ConcurrentSavesLoseNothing)
{
    CPresetBankFile init;
    ASSERT_EQ(init.Open(bankPath), 1);
    constexpr int kSaves = 20;
    auto saver = [this](const std::string& tag, bool* allWritten) {
        CTestPedal own(44100, 512);
        CPresetBankFile bank;
        bank.Open(bankPath);
        for (int i = 0; i < kSaves; ++i) {
            auto* record = new CPresetRecord(tag + std::to_string(i), {1, 1, 120, 0, 0}, false);
            own.AddPreset(record);
            *allWritten = bank.SavePreset(record, &own, false) && *allWritten;
        }
    };
    bool writtenA = true, writtenB = true;
    std::thread a(saver, "a", &writtenA), b(saver, "b", &writtenB);
    a.join();
    b.join();
    EXPECT_TRUE(writtenA && writtenB);
    auto sections = ReadBank(bankPath);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].entries.size(), size_t(2 * kSaves));
    EXPECT_EQ(sections[0].entries.back().key, "Preset 040");
}

TEST_F(PresetBank, BlankRunsInNamesSurviveLaterSaves)
{
    CPresetBankFile a, b;
    a.Open(bankPath);
    b.Open(bankPath);
    ASSERT_TRUE(a.SavePreset(Store("  Two  blanks ", {1, 1, 120, 0, 0}), &pedal, false));
    ASSERT_TRUE(b.SavePreset(Store("Next", {1, 1, 120, 0, 0}), &pedal, false));
    EXPECT_NE(ReadAll(bankPath).find("<string>  Two  blanks </string>"), std::string::npos);
}

TEST_F(PresetBank, AFailedWriteIsReported)
{
    const std::string sub = folder.File("sub");
    fs::create_directory(sub);
    CPresetBankFile bank;
    ASSERT_EQ(bank.Open(sub + "/bank.brvpreset"), 1);
    // The folder becomes unusable after the open (a file in its place stops
    // even a privileged user).
    fs::remove_all(sub);
    WriteAll(sub, "not a folder");
    EXPECT_FALSE(bank.SavePreset(Store("A", {1, 1, 120, 0, 0}), &pedal, false));
    EXPECT_EQ(ReadAll(sub), "not a folder");

    CPresetBankFile missingFolder;
    EXPECT_EQ(missingFolder.Open(folder.File("none/bank.brvpreset")), -1);
    EXPECT_FALSE(fs::exists(folder.File("none")));
}

TEST_F(PresetBank, WithoutAnAbsolutePathNothingIsCreated)
{
    const fs::path before = fs::current_path();
    fs::current_path(folder.path);
    for (const char* path : {"", "relative.brvpreset", "sub/relative.brvpreset"}) {
        CPresetBankFile bank;
        EXPECT_EQ(bank.Open(path), -1) << path;
        EXPECT_FALSE(bank.SavePreset(Store("A", {1, 1, 120, 0, 0}), &pedal, false)) << path;
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(folder.path));
}

TEST_F(PresetBank, PathLiesInTheChosenDocumentsFolder)
{
    const std::string shared = folder.File("shared");
    fs::create_directory(shared);
    TestDocuments documents(folder, shared);
    const std::string tail = "/Brolvane/PlugIn Presets/Brolvane Pedals.brvpreset";

    EXPECT_EQ(GetPresetBankPath(true), documents.perUser + tail);
    EXPECT_TRUE(fs::is_directory(documents.perUser + "/Brolvane/PlugIn Presets"));
    EXPECT_EQ(GetPresetBankPath(false), shared + tail);
    EXPECT_TRUE(fs::is_directory(shared + "/Brolvane/PlugIn Presets"));

    // A second call finds the folders in place.
    EXPECT_EQ(GetPresetBankPath(true), documents.perUser + tail);
    CPresetBankFile bank;
    EXPECT_EQ(bank.Open(GetPresetBankPath(true)), 1);
}

TEST_F(PresetBank, NoPathForAnUnusableDocumentsFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(folder.path);
    {
        TestDocuments documents(folder, "shared");  // relative: no path
        EXPECT_EQ(GetPresetBankPath(false), "");
        documents.Set("HOME", "home");
        EXPECT_EQ(GetPresetBankPath(true), "");
        documents.Unset("HOME");
        EXPECT_EQ(GetPresetBankPath(true), "");
    }
    {
        TestDocuments documents(folder, "");  // no shared folder set
        EXPECT_EQ(GetPresetBankPath(false), "");
        CPresetBankFile bank;
        EXPECT_EQ(bank.Open(GetPresetBankPath(false)), -1);
    }
    fs::current_path(before);
    // Only the fixture's own folders exist; no bank folder anywhere.
    for (const auto& entry : fs::recursive_directory_iterator(folder.path))
        EXPECT_EQ(entry.path().string().find("Brolvane"), std::string::npos) << entry.path();
}

TEST_F(PresetBank, APathThatIsNotUTF8FailsToOpenWithoutThrowing)
{
    CPresetBankFile bank;
    const std::string path = folder.File("bad\xff\xfe.brvpreset");
    EXPECT_EQ(bank.Open(path), -1);
    EXPECT_FALSE(bank.SavePreset(Store("A", {1, 1, 120, 0, 0}), &pedal, false));
    EXPECT_TRUE(fs::is_empty(folder.path));
}

} // namespace
