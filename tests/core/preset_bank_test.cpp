/*
 * Drives the preset bank, a property-list XML file that plug-in instances share, through opening,
 * saving, replacing, deleting and locating it. Most tests give CPresetBankFile a path in the
 * fixture's temporary folder, call Open, save records that were first added to a pedal, and then
 * judge the file on disk rather than the object in memory. Three kinds of check back each other
 * up: byte comparison with golden files, a TinyXML walk into Section and Entry values, and
 * Python's plistlib as a stricter reader. Damaged, oversized or foreign files are written straight
 * over the bank path to see what the next Open, save or deletion does with them.
 */
#include "core/PresetBankFile.h"
#include "tests/core/temp_folder.h"
#include "tests/core/test_pedal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte, NUL included, so results can be compared byte for byte. A file
// that cannot be opened reads as an empty string, which a comparison with non-empty expected text
// then reports.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content. The stream is a temporary, so it is flushed and closed at the end
// of the statement and the bytes are in the file before the caller's next step.
void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The folder is derived from __FILE__, so the golden folder has to stay beside this source when
// the tests run. A relative __FILE__ would be resolved against the working directory, which some
// tests change for a while.
std::string Golden(const char* name)
{
    return ReadAll(fs::path(__FILE__).parent_path().string() + "/golden/" + name);
}

// The bank as read back by an independent walk over its key/value pairs.
struct Entry {
    // The key is the numbered one, such as "Preset 001"; the name is the text the user gave, as
    // found in the file.
    std::string key, name;
    // Kept as text, not as floats, so that tests also notice a change in how a number is written.
    std::vector<std::string> reals;
};
struct Section {
    // The number the file states about itself, held apart from entries.size() so that a test can
    // compare the two.
    std::string key, count;
    std::vector<Entry> entries;
};

// Folds a missing element and an element without leading text into "", so that callers compare
// strings without testing for null.
std::string Text(const TiXmlElement* e)
{
    return e && e->GetText() ? e->GetText() : "";
}

// Relies on the bank's layout: each key is directly followed by its dictionary, and a section
// begins with its "Number of presets" pair. A file of another shape must not be passed in, since
// the pointers inside the loops are followed unchecked.
std::vector<Section> ReadBank(const std::string& path)
{
    std::vector<Section> sections;
    TiXmlDocument doc;
    EXPECT_TRUE(doc.LoadFile(path.c_str())) << path;
    // The handle passes null along the chain, so a document without plist or dict gives an empty
    // list instead of a crash.
    TiXmlHandle top = TiXmlHandle(&doc).FirstChildElement("plist").FirstChildElement("dict");
    for (TiXmlElement* k = top.FirstChildElement("key").ToElement(); k;
         k = k->NextSiblingElement("key")) {
        Section s{Text(k), "", {}};
        TiXmlElement* pedal = k->NextSiblingElement();
        EXPECT_EQ(Text(pedal->FirstChildElement("key")), "Number of presets");
        s.count = Text(pedal->FirstChildElement("integer"));
        // Starts at the second key, because the first one is the count and has an integer, not a
        // dictionary, as its value.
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

// Sets the process locale for its lifetime; `active` is false when the
// machine has no such locale.
class ProcessLocale {
public:
    // The name must be copied before the locale is changed: setlocale returns a pointer into
    // storage that a later call may overwrite.
    explicit ProcessLocale(const char* name) : saved(std::setlocale(LC_ALL, nullptr))
    {
        // A null result means the request failed and the locale is unchanged, so the destructor's
        // restore is then harmless.
        active = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    // A copy would restore the saved locale a second time, at the end of its own life, perhaps in
    // the middle of another test.
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

    bool active;

private:
    std::string saved;
};

// The shell command runs on the first call only; the static keeps its answer for the rest of the
// process.
bool HavePython()
{
    static const bool have = std::system("python3 -c 'import plistlib' >/dev/null 2>&1") == 0;
    return have;
}

// The bank as an independent reader sees it: every preset as one line
// "<section>|<entry>|<name as hex bytes>|<reals>", or the reader's complaint.
std::string ReadWithPlistlib(const std::string& path)
{
    // The prefix test on 'Preset ' passes over "Number of presets". Names are printed as hex so
    // that line breaks or bars inside a name cannot be mistaken for the output's own separators,
    // and repr shows each real at full double precision: 120 comes out as 120.0.
    const std::string script =
        "import plistlib,sys\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "for s,p in d.items():\n"
        " for k,e in p.items():\n"
        "  if k.startswith('Preset '):\n"
        "   print(s+'|'+k+'|'+e['Preset Name'].encode('utf-8','surrogatepass').hex()+'|'+"
        "' '.join(repr(v) for v in e['Parameters']))\n";
    const std::string scriptPath = path + ".py";
    WriteAll(scriptPath, script);
    // The quotes keep the blank in the bank's file name from splitting the argument. Standard
    // error joins the output, so a parse failure appears in the text of the failed comparison.
    const std::string command = "python3 '" + scriptPath + "' '" + path + "' 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, got);
        pclose(p);
    }
    return out;
}

// The loop variable is unsigned because a plain char of 0x80 or more may be negative and would
// index before the digits. Byte 0xC3 gives 12 and 3, hence "c3".
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

class PresetBank : public ::testing::Test {
protected:
    // Must stay ahead of bankPath, whose initializer calls it. Members are destroyed in reverse
    // order, so the folder also outlives the pedal and the path.
    TempFolder folder;
    std::string bankPath = folder.File("Brolvane Pedals.brvpreset");
    // Its presets land in the section "Effect tpu1"; tests that need a second section change
    // fourCharId on another pedal.
    CTestPedal pedal{44100, 512};

    // A stored preset as the plug-in interface makes it.
    CPresetRecord* Store(const std::string& name, std::vector<float> values)
    {
        // The record is handed to the pedal before it is saved, and nothing here deletes it. Tests
        // may go on using the returned pointer, for instance to change the values and save again.
        auto* record = new CPresetRecord(name, values, false);
        pedal.AddPreset(record);
        return record;
    }
};

// Shows two of Open's results: 1 when it had to create the bank, 0 when it found a usable one. The
// second comparison proves that opening an existing bank leaves its bytes alone. The third result,
// -1, is covered by the tests of bad paths and damaged files.
TEST_F(PresetBank, OpenCreatesAnEmptyBankThenReadsIt)
{
    CPresetBankFile first;
    EXPECT_EQ(first.Open(bankPath), 1);
    EXPECT_EQ(ReadAll(bankPath), Golden("empty_bank.brvpreset"));
    CPresetBankFile second;
    EXPECT_EQ(second.Open(bankPath), 0);
    EXPECT_EQ(ReadAll(bankPath), Golden("empty_bank.brvpreset"));
}

// The name holds characters that XML must escape, and 0.1f has no exact binary value, so the
// golden file pins down both escaping and number format along with the layout.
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
    // This instance saves one preset of its own, so a count taken from its own work would be 1 and
    // the key "Preset 001". Taking both from the file gives 3 and "Preset 003".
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

// The new number is the highest present plus one, compared as numbers. With 007 before 002 the
// answer is 008, so the last entry does not decide; with 1000 and 002 it is 1001, where comparing
// the keys as text would pick 002. Past 999 the key simply grows a digit.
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
        // The stated count of 9 is wrong on purpose in each case. After the save it must be the
        // true number of entries, so two existing presets give 3, not 10.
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

    // The same record is saved again with the replace flag set. It is matched by name, so the
    // entry keeps its place and its key "Preset 001" while its values change, and B is untouched.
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

// The first section starts as 001 A, 002 Bell, 003 A, 004 C. Deleting "A" takes 001 and leaves the
// later A at 003; the A in the other pedal's section stays too. Remaining entries are not
// renumbered, since the keys 003 and 004 are expected afterwards.
TEST_F(PresetBank, DeleteTakesOutTheFirstEntryOfThatNameOnly)
{
    CTestPedal other(44100, 512);
    other.fourCharId = FourCC("zzk1");
    CPresetBankFile bank;
    bank.Open(bankPath);
    // Names as the file holds them: the bell character is never written.
    for (const char* name : {"A", "Bell\x07", "A", "C"})
        ASSERT_TRUE(bank.SavePreset(Store(name, {1, 1, 120, 0, 0}), &pedal, false));
    ASSERT_TRUE(bank.SavePreset(Store("A", {1, 1, 120, 0, 0}), &other, false));

    EXPECT_TRUE(bank.DeletePreset("A", &pedal));
    // The name is given with its control character although the file holds plain "Bell". The
    // deletion has to clean the name as saving does, or it would find no match and 002 would
    // remain.
    EXPECT_TRUE(bank.DeletePreset("Bell\x07", &pedal));
    auto sections = ReadBank(bankPath);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].count, "2");
    EXPECT_EQ(Keys(sections[0]), (std::vector<std::string>{"Preset 003", "Preset 004"}));
    EXPECT_EQ(sections[0].entries[0].name, "A");
    EXPECT_EQ(sections[1].entries.size(), 1u);

    // The next save still goes above the highest number left.
    ASSERT_TRUE(bank.SavePreset(Store("D", {1, 1, 120, 0, 0}), &pedal, false));
    EXPECT_EQ(ReadBank(bankPath)[0].entries.back().key, "Preset 005");
}

// Success here means that the bank does not hold the preset afterwards, so a missing file, an
// unknown name and a pedal without a section all return true.
TEST_F(PresetBank, DeletingWhatTheFileLacksWritesNothing)
{
    CTestPedal other(44100, 512);
    other.fourCharId = FourCC("zzk1");
    CPresetBankFile bank;
    ASSERT_EQ(bank.Open(bankPath), 1);
    // The file gone: none is created for a deletion.
    fs::remove(bankPath);
    EXPECT_TRUE(bank.DeletePreset("A", &pedal));
    EXPECT_FALSE(fs::exists(bankPath));

    // Saving, unlike deleting, brings the removed file back.
    ASSERT_TRUE(bank.SavePreset(Store("A", {1, 1, 120, 0, 0}), &pedal, false));
    const std::string before = ReadAll(bankPath);
    // Equal bytes alone would not rule out a rewrite with the same content; the unchanged
    // modification time is the further sign that nothing was written.
    const auto written = fs::last_write_time(bankPath);
    EXPECT_TRUE(bank.DeletePreset("B", &pedal));
    EXPECT_TRUE(bank.DeletePreset("A", &other));  // a pedal without a section
    EXPECT_EQ(ReadAll(bankPath), before);
    EXPECT_EQ(fs::last_write_time(bankPath), written);
}

// A deletion has nothing to add, so it reports failure on a damaged bank and neither replaces it
// nor moves it to ".bad", as a save would. An instance whose Open failed on a relative path and a
// null bank also give false.
TEST_F(PresetBank, DeleteLeavesAnUnusableBankAsItIs)
{
    CPresetBankFile bank;
    ASSERT_EQ(bank.Open(bankPath), 1);
    const std::string damaged = "<plist><dict><key>Effect tpu1</key>";
    WriteAll(bankPath, damaged);
    EXPECT_FALSE(bank.DeletePreset("A", &pedal));
    EXPECT_EQ(ReadAll(bankPath), damaged);
    EXPECT_FALSE(fs::exists(bankPath + ".bad"));

    CPresetBankFile nowhere;
    EXPECT_EQ(nowhere.Open("relative.brvpreset"), -1);
    EXPECT_FALSE(nowhere.DeletePreset("A", &pedal));
    EXPECT_FALSE(DeleteFromPresetBank(nullptr, "A", &pedal));
}

TEST_F(PresetBank, TwoPedalsGetTwoSectionsInFirstSaveOrder)
{
    CTestPedal other(44100, 512);
    other.fourCharId = FourCC("zzk1");
    CPresetBankFile bank;
    bank.Open(bankPath);
    ASSERT_TRUE(bank.SavePreset(Store("A", {1, 1, 120, 0, 0}), &other, false));
    ASSERT_TRUE(bank.SavePreset(Store("B", {1, 1, 120, 0, 0}), &pedal, false));
    // Goes back to the section created first, which shows that numbering runs per section: this is
    // 002 there, while the preset saved just before is 001 in its own. The order of the sections
    // does not change.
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
    // The NUL is appended as a char because a string literal converted to std::string would end at
    // it. The comparison below then also proves that the copy is not cut short there.
    const std::string corrupt = std::string("<plist><dict><key>Effect tpu1</key>") + '\0' + "\xff";
    WriteAll(bankPath, corrupt);
    CPresetBankFile bank;
    // -1 reports that the old content was not usable, yet the object is: an empty bank is already
    // in place and the next save succeeds.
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

// Both instances open the bank while it is empty. If either wrote back what it had read at that
// time, its save would drop the other's preset; three entries in saving order show that each save
// starts from the file's present content.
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
    // Creating the bank first means that both threads find an existing file and compete only in
    // saving.
    ASSERT_EQ(init.Open(bankPath), 1);
    constexpr int kSaves = 20;
    // Each thread has its own pedal and bank object, so the file is all that the two savers share.
    auto saver = [this](const std::string& tag, bool* allWritten) {
        CTestPedal own(44100, 512);
        CPresetBankFile bank;
        bank.Open(bankPath);
        for (int i = 0; i < kSaves; ++i) {
            auto* record = new CPresetRecord(tag + std::to_string(i), {1, 1, 120, 0, 0}, false);
            // The save stands on the left of the && that follows, so it still runs after an
            // earlier failure, and a failure once noted is not overwritten by a later success.
            own.AddPreset(record);
            *allWritten = bank.SavePreset(record, &own, false) && *allWritten;
        }
    };
    bool writtenA = true, writtenB = true;
    std::thread a(saver, "a", &writtenA), b(saver, "b", &writtenB);
    a.join();
    b.join();
    // Reading the flags after both joins needs no further synchronization.
    EXPECT_TRUE(writtenA && writtenB);
    auto sections = ReadBank(bankPath);
    ASSERT_EQ(sections.size(), 1u);
    // Two savers of 20 give 40 entries. A save based on outdated content would lose an entry or
    // use a number twice, and the last key would then fall short of 040.
    EXPECT_EQ(sections[0].entries.size(), size_t(2 * kSaves));
    EXPECT_EQ(sections[0].entries.back().key, "Preset 040");
}

// The second instance has to read and rewrite the first one's name, which is where blanks could be
// lost. The raw bytes are searched because TinyXML condenses runs of blanks by default, so a
// parsed name might not show the difference.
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

    // Open creates a bank file but not the folder it belongs in; that is left to
    // GetPresetBankPath.
    CPresetBankFile missingFolder;
    EXPECT_EQ(missingFolder.Open(folder.File("none/bank.brvpreset")), -1);
    EXPECT_FALSE(fs::exists(folder.File("none")));
}

TEST_F(PresetBank, WithoutAnAbsolutePathNothingIsCreated)
{
    const fs::path before = fs::current_path();
    // With the working directory inside the temporary folder, a relative path taken at face value
    // would leave a file where the final check finds it. Checks up to the restore are EXPECTs,
    // which do not end the test early and leave the process in a folder about to be removed.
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

    // The argument chooses between the user's own documents folder (true) and the shared one
    // (false). The call creates the folders on the way but not the bank itself, which is why Open
    // returns 1 at the end.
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
        // The per-user path depends on HOME, and a relative value is refused just as the relative
        // shared folder is. An unset HOME gives the same empty result.
        documents.Set("HOME", "home");
        EXPECT_EQ(GetPresetBankPath(true), "");
        documents.Unset("HOME");
        EXPECT_EQ(GetPresetBankPath(true), "");
    }
    {
        TestDocuments documents(folder, "");  // no shared folder set
        EXPECT_EQ(GetPresetBankPath(false), "");
        CPresetBankFile bank;
        // The empty path can be passed straight to Open, which answers -1, so callers need no test
        // of their own in between.
        EXPECT_EQ(bank.Open(GetPresetBankPath(false)), -1);
    }
    // Must come before the walk ends the test. The walk looks for "Brolvane" in full paths, so the
    // temporary folder's own path must not contain that word.
    fs::current_path(before);
    // Only the fixture's own folders exist; no bank folder anywhere.
    for (const auto& entry : fs::recursive_directory_iterator(folder.path))
        EXPECT_EQ(entry.path().string().find("Brolvane"), std::string::npos) << entry.path();
}

// The two bytes can occur in a Linux file name but never in UTF-8. An exception from Open or
// SavePreset would fail the test, and the empty folder shows that no side file was left either.
TEST_F(PresetBank, APathThatIsNotUTF8FailsToOpenWithoutThrowing)
{
    CPresetBankFile bank;
    const std::string path = folder.File("bad\xff\xfe.brvpreset");
    EXPECT_EQ(bank.Open(path), -1);
    EXPECT_FALSE(bank.SavePreset(Store("A", {1, 1, 120, 0, 0}), &pedal, false));
    EXPECT_TRUE(fs::is_empty(folder.path));
}

// Texts that XML 1.0 does not allow are not written: a reader that holds to
// it (as property-list readers do) would reject the whole bank.
TEST_F(PresetBank, NamesAreStoredAsTextEveryXmlReaderAccepts)
{
    struct Case {
        std::string name, stored;
    };
    // Two rules apply. Control characters that XML forbids are dropped, while each ill-formed
    // byte, and each of U+FFFE and U+FFFF, becomes U+FFFD, the bytes EF BF BD. The overlong C0 AF
    // is therefore replaced twice. The NUL case passes its length, 3 + 1 + 4 = 8, as the literal
    // would otherwise stop at the NUL.
    const Case cases[] = {
        {"Tab\tLine\nReturn\r", "Tab\tLine\nReturn\r"},  // the three allowed controls
        {"Bell\x07 Esc\x1b Unit\x1f!", "Bell Esc Unit!"},
        {std::string("Nul\0Byte", 8), "NulByte"},
        {"Cut \xC3", "Cut \xEF\xBF\xBD"},
        {"Bytes \xFF\xFE end", "Bytes \xEF\xBF\xBD\xEF\xBF\xBD end"},
        {"Overlong \xC0\xAF", "Overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        // An encoded surrogate is three ill-formed bytes, each replaced.
        {"Surrogate \xED\xA0\x80", "Surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"Non \xEF\xBF\xBE \xEF\xBF\xBF", "Non \xEF\xBF\xBD \xEF\xBF\xBD"},
        {"Kept \xC3\xBC \xF0\x9F\x8E\xB8 \xEF\xBF\xBD", "Kept \xC3\xBC \xF0\x9F\x8E\xB8 \xEF\xBF\xBD"},
        // Texts that read like character references stay what they are.
        {"&#x41; &#x1; &#xZ &#x", "&#x41; &#x1; &#xZ &#x"},
    };
    CPresetBankFile bank;
    ASSERT_EQ(bank.Open(bankPath), 1);
    std::string expected;
    int number = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(bank.SavePreset(Store(c.name, {0.1f, 1, 120, 0, -60}), &pedal, false));
        char key[32];
        std::snprintf(key, sizeof key, "Preset %03d", ++number);
        // plistlib reads reals as doubles, so 0.1f shows the float's nearest value,
        // 0.10000000149011612, instead of 0.1.
        expected += std::string("Effect tpu1|") + key + "|" + Hex(c.stored) +
                    "|0.10000000149011612 1.0 120.0 0.0 -60.0\n";
    }
    // A later save re-reads the bank and writes every earlier name again.
    ASSERT_TRUE(bank.SavePreset(Store("Last", {1, 1, 120, 0, 0}), &pedal, false));
    // Number 011 follows from the ten cases above and has to change when a case is added.
    expected += "Effect tpu1|Preset 011|" + Hex("Last") + "|1.0 1.0 120.0 0.0 0.0\n";

    const auto sections = ReadBank(bankPath);
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].entries.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Hex(sections[0].entries[i].name), Hex(cases[i].stored)) << i;

    // Replacing finds the entry by the name as stored.
    ASSERT_TRUE(bank.SavePreset(Store(cases[1].name, {0.5f, 1, 120, 0, -60}), &pedal, true));
    EXPECT_EQ(ReadBank(bankPath)[0].entries[1].reals[0], "0.5");
    EXPECT_EQ(ReadBank(bankPath)[0].entries.size(), std::size(cases) + 1);

    // Skipping returns from the test, so this stands after the checks that need no Python.
    if (!HavePython())
        GTEST_SKIP() << "python3 with plistlib is missing";
    // Puts back the values that the expected text was built with, since the replacement above
    // changed the first one to 0.5.
    ASSERT_TRUE(bank.SavePreset(Store(cases[1].name, {0.1f, 1, 120, 0, -60}), &pedal, true));
    EXPECT_EQ(ReadWithPlistlib(bankPath), expected);
}

// A bank written before names were kept as valid text is mended by the next
// save, which writes every name of the file again.
TEST_F(PresetBank, TheNextSaveMendsNamesOfAnEarlierBank)
{
    // The old name mixes a reference to a forbidden control character, a byte that is not UTF-8
    // and a CDATA part. After the save the first is gone, the second is U+FFFD and the CDATA text
    // is kept.
    WriteAll(bankPath,
             "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\"><dict>"
             "<key>Effect tpu1</key><dict><key>Number of presets</key><integer>1</integer>"
             "<key>Preset 001</key><dict><key>Preset Name</key><string>Old&#x01;\xFF<![CDATA[&<]]></string>"
             "<key>Parameters</key><array><real>1</real></array></dict></dict></dict></plist>\n");
    CPresetBankFile bank;
    ASSERT_EQ(bank.Open(bankPath), 0);
    ASSERT_TRUE(bank.SavePreset(Store("New", {1, 1, 120, 0, 0}), &pedal, false));
    const auto sections = ReadBank(bankPath);
    ASSERT_EQ(sections[0].entries.size(), 2u);
    // Text() returns just the first text node, so this also proves that the plain and CDATA parts
    // were joined into one.
    EXPECT_EQ(sections[0].entries[0].name, "Old\xEF\xBF\xBD&<");
    if (!HavePython())
        GTEST_SKIP() << "python3 with plistlib is missing";
    EXPECT_EQ(ReadWithPlistlib(bankPath), "Effect tpu1|Preset 001|" + Hex("Old\xEF\xBF\xBD&<") +
                                              "|1.0\nEffect tpu1|Preset 002|" + Hex("New") +
                                              "|1.0 1.0 120.0 0.0 0.0\n");
}

// A host's locale (a decimal comma) changes none of the bank's numbers.
TEST_F(PresetBank, NumbersAreWrittenAlikeUnderEveryLocale)
{
    for (const char* name : {"C", "de_DE.UTF-8"}) {
        ProcessLocale locale(name);
        if (!locale.active)
            GTEST_SKIP() << name << " is not installed (tools/setup.sh generates it)";
        // Makes sure that the locale really affects printf-style output. Without a decimal comma
        // here, the comparisons below would pass without testing anything.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        EXPECT_EQ(std::string(probe), std::string(name) == "C" ? "0.5" : "0,5") << name;

        // Each locale starts without a bank, so Open creates one and both runs can be held to the
        // same golden files.
        fs::remove(bankPath);
        CPresetBankFile bank;
        ASSERT_EQ(bank.Open(bankPath), 1) << name;
        EXPECT_EQ(ReadAll(bankPath), Golden("empty_bank.brvpreset")) << name;
        EXPECT_TRUE(bank.SavePreset(Store("Fat & <Warm>", {0.1f, 0.5f, 120, 3, -60}), &pedal, false));
        EXPECT_EQ(ReadAll(bankPath), Golden("first_save.brvpreset")) << name;
        if (HavePython()) {
            EXPECT_EQ(ReadWithPlistlib(bankPath),
                      "Effect tpu1|Preset 001|" + Hex("Fat & <Warm>") +
                          "|0.10000000149011612 0.5 120.0 3.0 -60.0\n")
                << name;
        }
    }
}

// A bank nested or sized far past any real one never reaches the parser
// (whose recursion a deep file runs off the stack): it is set aside like a
// file that does not parse, and a fresh bank takes its place.
TEST_F(PresetBank, FilesFarPastABanksShapeAreSetAside)
{
    const std::string head = "<?xml version=\"1.0\" ?>\n<plist version=\"1.0\"><dict>";
    const std::string tail = "</dict></plist>\n";
    std::string deep = head;
    // 200000 open dictionaries, far beyond what a recursive parser's stack can be expected to
    // hold.
    for (int i = 0; i < 200000; ++i)
        deep += "<dict>";
    deep += tail;
    // Nothing but blanks inside an otherwise well-formed bank, so size is the sole reason to
    // refuse it: the blanks alone come to 16 MiB and one byte.
    const std::string large = head + std::string((size_t(16) << 20) + 1, ' ') + tail;

    const std::string* const files[] = {&deep, &large};
    for (const std::string* bytes : files) {
        // Both entry points are tried: the file is there before Open, or it replaces a good bank
        // between Open and the save. Either way the save succeeds in a fresh bank.
        for (bool atSave : {false, true}) {
            SCOPED_TRACE(std::string(bytes == &deep ? "deep" : "large") + (atSave ? " at save" : " at open"));
            fs::remove(bankPath);
            // A copy left by the previous round would send this one to ".bad2" and the comparison
            // would read the wrong file.
            fs::remove(bankPath + ".bad");
            CPresetBankFile bank;
            if (atSave) {
                ASSERT_EQ(bank.Open(bankPath), 1);
            }
            WriteAll(bankPath, *bytes);
            if (!atSave) {
                EXPECT_EQ(bank.Open(bankPath), -1);
            }
            EXPECT_TRUE(bank.SavePreset(Store("A", {1, 1, 120, 0, 0}), &pedal, false));
            // Compared inside EXPECT_TRUE so that a failure does not print megabytes of content,
            // as EXPECT_EQ would.
            EXPECT_TRUE(ReadAll(bankPath + ".bad") == *bytes);
            const auto sections = ReadBank(bankPath);
            ASSERT_EQ(sections.size(), 1u);
            EXPECT_EQ(Keys(sections[0]), std::vector<std::string>{"Preset 001"});
        }
    }
}

// The depth is counted as the parser nests elements: what opens none does not
// count, so no bank that parses is turned away for markup in its texts.
TEST_F(PresetBank, OnlyElementsCountTowardsTheDepth)
{
    struct Case {
        const char* what;
        // plist and its dictionary already make two levels, so 30 more reach the limit of 32 and
        // 31 exceed it.
        int levels;        // nested elements inside the top dictionary
        std::string inner; // placed at the innermost level
        int open;
    };
    // Each repeat closes what it opens, so the depth stays level. If empty elements counted as
    // open, or the quoted tags were counted (+1, -1, +1), every repeat would add a level and 1000
    // of them would pass the limit by far.
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "<x/><y a=\"<z>\" b='</z><z>'></y>";
    const Case cases[] = {
        {"32 levels in all, the most a bank may have", 30, "", 0},
        {"33 levels", 31, "", -1},
        {"markup in a comment", 1, "<!-- " + std::string(100, '<') + "<a><a><a>" + " -->", 0},
        {"markup in CDATA", 1, "<![CDATA[<a><a><a><a>]]>", 0},
        {"empty elements and quoted markup", 1, many, 0},
    };
    for (const Case& c : cases) {
        std::string file = "<?xml version=\"1.0\" ?>\n<plist version=\"1.0\"><dict>";
        for (int i = 0; i < c.levels; ++i)
            file += "<q>";
        file += c.inner;
        for (int i = 0; i < c.levels; ++i)
            file += "</q>";
        file += "</dict></plist>\n";
        WriteAll(bankPath, file);
        // Clears the copy of an earlier case, so that its presence below depends on this case
        // alone.
        fs::remove(bankPath + ".bad");
        CPresetBankFile bank;
        EXPECT_EQ(bank.Open(bankPath), c.open) << c.what;
        EXPECT_EQ(fs::exists(bankPath + ".bad"), c.open != 0) << c.what;
    }
}

// A desktop has the user's folders in place; a fresh account may not yet.
TEST_F(PresetBank, AMissingDocumentsFolderIsCreated)
{
    const std::string shared = folder.File("srv/shared");
    TestDocuments documents(folder, shared);
    fs::remove_all(folder.File("home/Documents"));
    const std::string tail = "/Brolvane/PlugIn Presets/Brolvane Pedals.brvpreset";
    // The mask can be read only by setting it, so it is set to a passing value and put back at
    // once.
    const mode_t mask = umask(022);
    umask(mask);

    EXPECT_EQ(GetPresetBankPath(true), documents.perUser + tail);
    for (const char* sub : {"home/Documents", "home/Documents/Brolvane", "home/Documents/Brolvane/PlugIn Presets"}) {
        struct stat info;
        ASSERT_EQ(stat(folder.File(sub).c_str(), &info), 0) << sub;
        // Each folder made on the way to the user's bank is open to its owner only, whatever the
        // process's mask would allow.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << sub;
    }
    CPresetBankFile bank;
    EXPECT_EQ(bank.Open(GetPresetBankPath(true)), 1);

    // The user dirs may name a folder below other missing ones.
    documents.Set("XDG_CONFIG_HOME", folder.File("config"));
    fs::create_directories(folder.File("config"));
    // $HOME in this entry stands for the test's home folder, so the bank moves to
    // home/Files/Papers, and Files has to be created as well.
    WriteAll(folder.File("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Files/Papers\"\n");
    EXPECT_EQ(GetPresetBankPath(true), folder.File("home/Files/Papers") + tail);
    EXPECT_TRUE(fs::is_directory(folder.File("home/Files/Papers/Brolvane/PlugIn Presets")));

    // The shared folder is for every user: the process's usual permissions.
    EXPECT_EQ(GetPresetBankPath(false), shared + tail);
    struct stat info;
    ASSERT_EQ(stat(shared.c_str(), &info), 0);
    // With a mask of 022 this expects 0755, in contrast to the 0700 of the user's own folders.
    EXPECT_EQ(info.st_mode & 0777, 0777u & ~mask);

    // No home at all: nothing is made up in its place.
    documents.Set("HOME", folder.File("nonexistent"));
    EXPECT_EQ(GetPresetBankPath(true), "");
    EXPECT_FALSE(fs::exists(folder.File("nonexistent")));
}

} // namespace
