// The core's Windows back end against a prepared system (tools/wine/
// check-backend.sh writes the registry values below first): the product's
// settings in both registry views, the documents folders the shell-folder
// values name, files and folders with non-ASCII names by their UTF-8 and
// UTF-16 paths, and the preset bank written there and read back. Prints
// each failure; exit code 0 when all hold.
#include "core/PresetBankFile.h"
#include "core/PresetRecord.h"
#include "core/TickClock.h"
#include "core/Utilities.h"
#include "core/os/OSServices.h"
#include "tests/core/test_pedal.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <tinyxml.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the check script writes.
const char16_t kProductKey[] = u"Software\\Brolvane\\Brolvane Pedals";
const char16_t kMissingKey[] = u"Software\\Brolvane\\No Such Product";
// The machine's value in the 64-bit view and in the 32-bit one.
const char kHelpPath64[] = "C:\\Manual 64 \xC3\xB6\\Brolvane Pedals.pdf";
const char kHelpPath32[] = "C:\\Manual 32 \xC3\xA4\\Brolvane Pedals.pdf";
// The user's documents, and the shared ones as Wine makes them.
const char kUserDocuments[] = "C:\\brv-home\\Dokumente \xC3\xA4 \xC3\xB6 \xE9\x9F\xB3";
const char kSharedDocuments[] = "C:\\users\\Public\\Documents";
// Values of 259 and 260 units: the longest the 520-byte buffer holds with
// its terminating zero, and one more.
constexpr size_t kLongestFitting = 259;

int failures = 0;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what.c_str());
        ++failures;
    }
}

UTF16String U16(const std::string& utf8) { return utf8util::UTF8ToUTF16(utf8); }
const wchar_t* Wide(const UTF16String& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

void CheckRegistry()
{
    const bool is64 = sizeof(void*) == 8;
    UTF16String v;
    for (bool view : {false, true}) {
        const std::string in = view ? " (64-bit view)" : " (own view)";
        v.clear();
        Check(ReadRegistryStringCurrentUser(kProductKey, u"Installation Type", &v, view) && v == u"Private",
              "user's Installation Type" + in);
        v.clear();
        // A 32-bit program reads the machine's 32-bit view unless it asks
        // for the 64-bit one.
        Check(ReadRegistryStringLocalMachine(kProductKey, u"HelpPath", &v, view) &&
                  v == U16(view || is64 ? kHelpPath64 : kHelpPath32),
              "machine's HelpPath" + in + ": " + utf8util::UTF16ToUTF8(v));
    }
    v = u"untouched";
    Check(!ReadRegistryStringCurrentUser(kProductKey, u"Level", &v, false) && v == u"untouched",
          "a number value is no text");
    Check(!ReadRegistryStringCurrentUser(kProductKey, u"No Such Value", &v, false) && v == u"untouched",
          "missing value");
    Check(!ReadRegistryStringLocalMachine(kMissingKey, u"HelpPath", &v, true) && v == u"untouched",
          "missing key");
    Check(ReadRegistryStringCurrentUser(kProductKey, u"Longest", &v, false) &&
              v == UTF16String(kLongestFitting, u'x'),
          "a value filling the buffer");
    v = u"untouched";
    Check(!ReadRegistryStringCurrentUser(kProductKey, u"Too Long", &v, false) && v == u"untouched",
          "a value longer than the buffer");
}

void CheckDocuments()
{
    UTF16String user, shared;
    Check(brv::os::DocumentsFolder(true, &user) && user == U16(kUserDocuments),
          "user's documents: " + utf8util::UTF16ToUTF8(user));
    Check(brv::os::DocumentsFolder(false, &shared) && shared == U16(kSharedDocuments),
          "shared documents: " + utf8util::UTF16ToUTF8(shared));
    Check(brv::os::FolderExists(user) && brv::os::FolderExists(shared), "documents folders exist");
    Check(!brv::os::IsRegularFile(user), "a folder is no regular file");
    const std::string bank = GetPresetBankPath(true);
    Check(bank == std::string(kUserDocuments) + "\\Brolvane\\PlugIn Presets\\Brolvane Pedals.brvpreset",
          "user's bank path: " + bank);
    Check(brv::os::FolderExists(U16(std::string(kUserDocuments) + "\\Brolvane\\PlugIn Presets")),
          "bank's folders made");
    Check(GetPresetBankPath(false) ==
              std::string(kSharedDocuments) + "\\Brolvane\\PlugIn Presets\\Brolvane Pedals.brvpreset",
          "shared bank path");
}

// The names in a folder, by the system's own listing.
std::vector<UTF16String> List(const UTF16String& folder)
{
    std::vector<UTF16String> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(Wide(folder + u"\\*"), &found);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        const UTF16String name(reinterpret_cast<const char16_t*>(found.cFileName));
        if (name != u"." && name != u"..")
            names.push_back(name);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

std::string ReadAll(FILE* f)
{
    std::string text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, f))
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

void CheckFiles()
{
    const std::string folder = std::string(kUserDocuments) + "\\Presets \xC3\xA4 \xC3\xB6 \xE9\x9F\xB3";
    // A name outside the basic plane too (a surrogate pair in UTF-16).
    const std::string name = "Datei \xE2\x82\xAC \xF0\x9D\x84\x9E.txt";
    const std::string file = folder + "\\" + name;
    Check(brv::os::CreateFolder(U16(folder), true) && brv::os::FolderExists(U16(folder)), "folder made");
    if (FILE* f = OpenFileUTF8(file, "w")) {
        std::fputs("saved \xC3\xA4\n", f);
        std::fclose(f);
    } else {
        Check(false, "file made by its UTF-8 path");
    }
    Check(brv::os::IsRegularFile(U16(file)), "file is a regular file");
    FILE* f = brv::os::OpenFile(U16(file), u"rb");
    Check(f && ReadAll(f) == "saved \xC3\xA4\r\n", "file read back by its UTF-16 path, in text mode");
    const std::vector<UTF16String> names = List(U16(folder));
    Check(names.size() == 1 && names[0] == U16(name), "the folder lists the one file by its name");
    Check(DeleteFileW(Wide(U16(file))) && !brv::os::IsRegularFile(U16(file)) && List(U16(folder)).empty(),
          "file deleted");
    Check(!OpenFileUTF8(file, "rb"), "a deleted file does not open");
    Check(RemoveDirectoryW(Wide(U16(folder))) && !brv::os::FolderExists(U16(folder)), "folder removed");
}

std::string Printed(const TiXmlDocument* document)
{
    TiXmlPrinter printer;
    if (document)
        document->Accept(&printer);
    return printer.Str();
}

// Two presets into a bank at `path`, which must not exist yet, and the file
// read back by a second bank object.
void CheckBank(const std::string& path, const std::string& what)
{
    CTestPedal pedal(44100, 256);
    CPresetRecord first("Clean \xC3\xA4 \xE9\x9F\xB3", {0.25f, 1.5f, 96, 2, 0}, false);
    CPresetRecord second("Loud", {1.75f, 5, 120, 3, 0}, false);
    CPresetBankFile bank;
    Check(bank.Open(path) == 1, what + ": a new bank made");
    Check(bank.SavePreset(&first, &pedal, false) && bank.SavePreset(&second, &pedal, false),
          what + ": presets saved");
    CPresetBankFile reread;
    Check(reread.Open(path) == 0, what + ": the bank read back");
    const std::string written = Printed(bank.document);
    Check(!written.empty() && written == Printed(reread.document), what + ": the same document read back");
    Check(written.find("<string>Clean \xC3\xA4 \xE9\x9F\xB3</string>") != std::string::npos &&
              written.find("<key>Effect tpu1</key>") != std::string::npos,
          what + ": the preset's name and the pedal's section in it");
}

} // namespace

int main()
{
    CheckRegistry();
    CheckDocuments();
    CheckFiles();
    CheckBank(GetPresetBankPath(true), "bank in the user's documents");
    const std::string other = std::string(kUserDocuments) + "\\B\xC3\xA4nke \xE9\x9F\xB3";
    Check(brv::os::CreateFolder(U16(other), true), "second bank's folder made");
    CheckBank(other + "\\Meine \xC3\xA4.brvpreset", "bank under a non-ASCII name");

    const uint32_t start = brv::CurrentTick();
    Sleep(50);
    const uint32_t elapsed = brv::CurrentTick() - start;
    // The system's tick advances in steps of up to 16 ms.
    Check(elapsed >= 30 && elapsed < 1000, "tick clock across a 50 ms sleep: " + std::to_string(elapsed));

    std::printf("%s (%d-bit)\n", failures ? "win_backend: failures" : "win_backend: ok", int(sizeof(void*) * 8));
    return failures ? 1 : 0;
}
