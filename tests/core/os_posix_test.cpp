// The POSIX back end of the operating-system services, on fixture folders.
#include "core/TickClock.h"
#include "core/Utilities.h"
#include "core/os/OSServices.h"
#include "core/os/posix/Launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The readers take registry-style key paths. On this back end each backslash step becomes a folder
// and the last name a ".conf" file, so this key maps to "Software/Brolvane/Brolvane Pedals.conf"
// under either root.
const char16_t* kProductKey = u"Software\\Brolvane\\Brolvane Pedals";

UTF16String U16(const std::string& s) { return utf8util::UTF8ToUTF16(s); }

// A scratch folder with a user and a machine configuration root and a home,
// installed through the environment for the length of a test.
class PosixServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's in place, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/brv_os_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* sub : {"/user", "/machine", "/home"})
            ASSERT_EQ(mkdir((root + sub).c_str(), 0700), 0);
        // These overrides must be in place before a test calls the services, because the expected
        // paths are all built from root.
        Save("XDG_CONFIG_HOME", root + "/user");
        Save("BRV_MACHINE_CONFIG_DIR", root + "/machine");
        Save("HOME", root + "/home");
    }

    void TearDown() override
    {
        // Variables that were unset before have to be removed again; setting them to an empty
        // string would leave them defined for later tests.
        for (const auto& [name, value] : saved) {
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        // The launcher belongs to the process and not to the fixture. Without this reset
        // RecordingLauncher would stay installed, and the missing-opener test would reach it.
        brv::os::posix::SetLauncher(nullptr);
    }

    // Overrides one variable and remembers its former state for TearDown. Use it once per name in
    // a test: the list is replayed from the front, so a second entry for the same name would win
    // and leave the first override behind.
    void Save(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        // The flag beside the old text tells an unset variable from one set to an empty string.
        // The value is copied because setenv may invalidate the pointer getenv returned.
        saved.emplace_back(name, std::make_pair(old ? std::string(old) : std::string(), old != nullptr));
        setenv(name.c_str(), value.c_str(), 1);
    }

    // Writes `text` to root/relative, creating the folders on the way.
    void Write(const std::string& relative, const std::string& text)
    {
        const std::filesystem::path path = std::filesystem::u8path(root + "/" + relative);
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the code under test reads it. Earlier content is replaced, which the user-dirs
        // test uses to rewrite one file.
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string root;
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved;
};

TEST_F(PosixServices, SettingsReadersFindValuesUnderTheKeyPath)
{
    // "Shared=a=b" must split at the first equals sign, and the blank after the second "Private"
    // belongs to the value.
    Write("user/Software/Brolvane/Brolvane Pedals.conf",
          "# product settings\nInstallation Type=Private\nShared=a=b\nTrailing=Private \n");
    // The carriage return before the newline must not end up in HelpPath, while the lone byte FF
    // is not valid UTF-8 and makes Broken count as not found.
    Write("machine/Software/Brolvane/Brolvane Pedals.conf",
          "HelpPath=/opt/brolvane/Hilfe \xC3\xBC/\r\nBroken=\xFF\n");
    struct Case {
        bool machine;
        const char16_t* key;
        const char16_t* value;
        bool found;
        const char* text;
    };
    const Case cases[] = {
        {false, kProductKey, u"Installation Type", true, "Private"},
        {false, kProductKey, u"Shared", true, "a=b"},
        {false, kProductKey, u"Trailing", true, "Private "},
        {true, kProductKey, u"HelpPath", true, "/opt/brolvane/Hilfe \xC3\xBC/"},
        {false, kProductKey, u"HelpPath", false, ""},          // only in the machine store
        {true, kProductKey, u"Installation Type", false, ""},  // only in the user store
        {false, kProductKey, u"installation type", false, ""}, // names are exact
        {false, kProductKey, u"Installation", false, ""},
        {true, kProductKey, u"Broken", false, ""},              // not readable as text
        {false, u"Software\\Brolvane\\Other", u"Installation Type", false, ""},
        {false, u"Software\\Brolvane", u"Installation Type", false, ""},
        {false, u"Software\\..\\Brolvane\\Brolvane Pedals", u"Installation Type", false, ""},
        {false, u"", u"Installation Type", false, ""},
    };
    for (const auto& c : cases) {
        // The marker text shows that a failed lookup leaves the caller's string alone instead of
        // clearing it.
        UTF16String out = u"untouched";
        const bool found = c.machine ? ReadRegistryStringLocalMachine(c.key, c.value, &out, false)
                                     : ReadRegistryStringCurrentUser(c.key, c.value, &out, true);
        EXPECT_EQ(found, c.found) << utf8util::UTF16ToUTF8(c.value);
        EXPECT_EQ(out, c.found ? U16(c.text) : UTF16String(u"untouched")) << utf8util::UTF16ToUTF8(c.value);
    }
}

TEST_F(PosixServices, PerUserDocumentsComeFromTheXdgUserDirs)
{
    UTF16String folder;
    ASSERT_TRUE(brv::os::DocumentsFolder(true, &folder));
    EXPECT_EQ(folder, U16(root + "/home/Documents")); // no user dirs: the fallback

    // Here $HOME has to be expanded from the environment and the closing slash dropped, giving
    // root/home/Dokumente. The desktop line before it must be passed over.
    Write("user/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                 "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n");
    ASSERT_TRUE(brv::os::DocumentsFolder(true, &folder));
    EXPECT_EQ(folder, U16(root + "/home/Dokumente"));

    Write("user/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n");
    ASSERT_TRUE(brv::os::DocumentsFolder(true, &folder));
    EXPECT_EQ(folder, u"/srv/papers");

    // A relative entry is refused and the result goes back to the fallback. It does not keep
    // "/srv/papers" from the call before, so the file is read afresh.
    Write("user/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"relative\"\n");
    ASSERT_TRUE(brv::os::DocumentsFolder(true, &folder));
    EXPECT_EQ(folder, U16(root + "/home/Documents"));
}

TEST_F(PosixServices, SharedDocumentsOnlyWhereAMachineSettingNamesThem)
{
    // Unlike the per-user folder, the shared one has no fallback: without a setting the call fails
    // and the output keeps its text.
    UTF16String folder = u"untouched";
    EXPECT_FALSE(brv::os::DocumentsFolder(false, &folder));
    EXPECT_EQ(folder, u"untouched");
    Write("machine/Software/Microsoft/Windows/CurrentVersion/Explorer/Shell Folders.conf",
          "Common Documents=/srv/shared\n");
    ASSERT_TRUE(brv::os::DocumentsFolder(false, &folder));
    EXPECT_EQ(folder, u"/srv/shared");
}

TEST_F(PosixServices, FoldersAreTestedAndCreatedOneLevelAtATime)
{
    // The two bytes C3 9C form one character, so this also covers converting the UTF-16 path back
    // to UTF-8 for the file system.
    const UTF16String parent = U16(root + "/home/Brolvane \xC3\x9C");
    const UTF16String child = parent + u"/PlugIn Presets";
    EXPECT_FALSE(brv::os::FolderExists(parent));
    EXPECT_FALSE(brv::os::CreateFolder(child, false)); // parent missing
    EXPECT_TRUE(brv::os::CreateFolder(parent, false));
    EXPECT_TRUE(brv::os::CreateFolder(child, false));
    EXPECT_TRUE(brv::os::FolderExists(child));
    EXPECT_FALSE(brv::os::CreateFolder(child, false)); // already there
    // A folder for the user alone, whatever the process's mask allows.
    const UTF16String own = parent + u"/Own";
    // With the mask cleared, the 0700 checked below can come from nothing but CreateFolder. Under
    // a usual mask such as 022, a folder asked for with 0777 would already come out as 0755 and
    // blur the result.
    const mode_t mask = umask(0);
    EXPECT_TRUE(brv::os::CreateFolder(own, true));
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat(utf8util::UTF16ToUTF8(own).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(utf8util::UTF16ToUTF8(child).c_str(), &info), 0);
    // The child was made before the mask was cleared, so it shows the process's own mask at work:
    // 022 gives 0755.
    EXPECT_EQ(info.st_mode & 0777, 0777u & ~mask);
    Write("home/file", "x");
    EXPECT_FALSE(brv::os::FolderExists(U16(root + "/home/file")));
    EXPECT_TRUE(brv::os::IsRegularFile(U16(root + "/home/file")));
    EXPECT_FALSE(brv::os::IsRegularFile(child));
}

TEST_F(PosixServices, FilesOpenByUtf8Path)
{
    const std::string path = root + "/home/Brolvane Pedals \xE2\x82\xAC.brvpreset";
    // A file that is missing yields null, not an exception; contrast the malformed path at the end
    // of this test.
    EXPECT_EQ(OpenFileUTF8(path, "rb"), nullptr);
    FILE* out = TiXmlFOpenUTF8(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("<plist/>", out);
    std::fclose(out);
    FILE* in = OpenFileUTF8(path, "rb");
    ASSERT_NE(in, nullptr);
    // The buffer is zeroed and larger than the eight bytes read, so the text is terminated for the
    // string comparison.
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 8u);
    std::fclose(in);
    EXPECT_STREQ(buffer, "<plist/>");
    EXPECT_EQ(TiXmlFOpenUTF8(nullptr, "rb"), nullptr);
    // The byte FF can't occur in UTF-8, so the path fails in conversion and throws, which callers
    // must handle apart from a null result.
    EXPECT_THROW(OpenFileUTF8(root + "/\xFF", "rb"), utf8util::utf8_conversion_error);
}

std::vector<std::vector<std::string>> launches;
bool launcherResult = true;
bool RecordingLauncher(const std::vector<std::string>& arguments)
{
    launches.push_back(arguments);
    return launcherResult;
}

TEST_F(PosixServices, ShellOpenStartsTheOpenerWithTheTargetAsOneArgument)
{
    // The blanks and the semicolon would split this name if it ever passed through a shell command
    // line.
    Write("home/My Manual; rm -rf.pdf", "%PDF");
    const std::string manual = root + "/home/My Manual; rm -rf.pdf";
    brv::os::posix::SetLauncher(&RecordingLauncher);
    const std::string accepted[] = {manual, "https://www.example.com/tutorials?a=1&b=$(x)", "HTTP://example.com"};
    for (const auto& target : accepted) {
        // Both results are tried because ShellOpen has to hand on the launcher's answer, not
        // report success for having tried.
        for (bool result : {true, false}) {
            launches.clear();
            launcherResult = result;
            EXPECT_EQ(ShellOpen(target), result) << target;
            // This must stop the test on a wrong count, as the next line indexes the first entry.
            ASSERT_EQ(launches.size(), 1u) << target;
            EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", target}));
        }
    }
}

TEST_F(PosixServices, ShellOpenRejectsEverythingElseWithoutStartingAnything)
{
    Write("home/manual.pdf", "%PDF");
    brv::os::posix::SetLauncher(&RecordingLauncher);
    // The launcher would report success, so a false result below has to come from ShellOpen
    // itself.
    launcherResult = true;
    launches.clear();
    const std::string rejected[] = {
        "",
        "manual.pdf",                          // relative
        "home/manual.pdf",
        root + "/home/missing.pdf",            // no such file
        root + "/home",                        // a folder
        "-n " + root + "/home/manual.pdf",     // would read as an option
        "--help",
        root + "/home/manual.pdf\n",           // control characters
        "https://example.com/\x1b[2J",
        "http://example.com/\x7f",
        "file:///etc/passwd",                  // other schemes
        "ftp://example.com/",
        "javascript:alert(1)",
        "http://",                             // an address without a host
        "https:example.com",
    };
    for (const auto& target : rejected)
        EXPECT_FALSE(ShellOpen(target)) << target;
    // C0 AF is an overlong form of the slash and thus invalid UTF-8. It throws instead of
    // returning false, and the check after it shows that nothing was started on that way either.
    EXPECT_THROW(ShellOpen("https://example.com/\xC0\xAF"), utf8util::utf8_conversion_error);
    EXPECT_TRUE(launches.empty());
}

TEST_F(PosixServices, ShellOpenReportsAMissingOpener)
{
    Write("home/manual.pdf", "%PDF");
    // No launcher is installed here, so the built-in one looks for xdg-open along a path that
    // holds just the manual. TearDown puts PATH back.
    Save("PATH", root + "/home"); // no xdg-open there
    EXPECT_FALSE(ShellOpen(root + "/home/manual.pdf"));
}

TEST(PosixClock, TickCountsMillisecondsAndIsTheTapTempoDefault)
{
    const uint32_t start = brv::os::TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Unsigned subtraction gives the right distance even if the counter wraps between the two
    // readings.
    const uint32_t elapsed = brv::os::TickCount() - start;
    EXPECT_GE(elapsed, 29u);
    // The bound is wide because a sleep can overrun on a busy machine, yet it still rules out a
    // finer unit: 30 ms counted in microseconds would be 30000.
    EXPECT_LT(elapsed, 5000u);

    brv::SetTickSource([]() -> uint32_t { return 1234u; });
    EXPECT_EQ(brv::CurrentTick(), 1234u);
    brv::SetTickSource(nullptr);
    const uint32_t before = brv::os::TickCount();
    const uint32_t tick = brv::CurrentTick();
    // One check covers order and closeness: were tick smaller than before, the unsigned difference
    // would wrap to a huge number and fail.
    EXPECT_LE(tick - before, 1000u);
}

} // namespace
