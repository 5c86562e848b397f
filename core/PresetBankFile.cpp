#include "core/PresetBankFile.h"

#include "core/DSPAlgInterface.h"
#include "core/PresetRecord.h"
#include "core/Utilities.h"
#include "core/os/OSServices.h"

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

constexpr const char* kDocType =
    "!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";
constexpr float kBankVersion = 1.0f;
constexpr const char* kCountKey = "Number of presets";
constexpr const char* kEntryPrefix = "Preset ";

// A relative path would put the bank wherever the host's working folder is.
// Throws the conversion error for a path that is not UTF-8.
bool IsAbsolutePath(const std::string& path)
{
    return brv::os::IsAbsolutePath(utf8util::UTF8ToUTF16(path));
}

std::filesystem::path FsPath(const std::string& utf8)
{
    return std::filesystem::u8path(utf8);
}

bool Exists(const std::string& path)
{
    const UTF16String p = utf8util::UTF8ToUTF16(path);
    return brv::os::IsRegularFile(p) || brv::os::FolderExists(p);
}

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string FormatEntryKey(int number)
{
    char text[32];
    std::snprintf(text, sizeof text, "Preset %03d", number);
    return text;
}

// The entry number of a key text "Preset NNN"; 0 when it does not read so.
// All digits count, so numbers past 999 keep their order.
int EntryNumber(const char* text)
{
    if (!text)
        return 0;
    const std::string s(text);
    const size_t prefix = std::char_traits<char>::length(kEntryPrefix);
    if (s.compare(0, prefix, kEntryPrefix) != 0 || s.size() == prefix || s.size() > prefix + 9)
        return 0;
    int n = 0;
    for (size_t i = prefix; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return 0;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

std::string TextOf(const TiXmlElement* e)
{
    const char* t = e ? e->GetText() : nullptr;
    return t ? t : "";
}

bool IsElement(const TiXmlElement* e, const char* name)
{
    return e && e->ValueStr() == name;
}

TiXmlElement* AddElement(TiXmlNode* parent, const char* name)
{
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

TiXmlElement* AddTextElement(TiXmlNode* parent, const char* name, const std::string& text)
{
    TiXmlElement* e = AddElement(parent, name);
    e->LinkEndChild(new TiXmlText(text));
    return e;
}

void SetText(TiXmlElement* e, const std::string& text)
{
    e->Clear();
    e->LinkEndChild(new TiXmlText(text));
}

void FillValues(TiXmlElement* array, const std::vector<float>& values)
{
    for (float v : values)
        AddTextElement(array, "real", Format("%.20g", double(v)));
}

TiXmlElement* TopDictionary(TiXmlDocument* doc)
{
    TiXmlElement* plist = doc ? doc->FirstChildElement("plist") : nullptr;
    return plist ? plist->FirstChildElement("dict") : nullptr;
}

// The dictionary that belongs to a key is the element right after it; when
// another element stands there, the key has none and one is put in place.
TiXmlElement* DictionaryAfter(TiXmlElement* key)
{
    TiXmlElement* next = key->NextSiblingElement();
    if (IsElement(next, "dict"))
        return next;
    return key->Parent()->InsertAfterChild(key, TiXmlElement("dict"))->ToElement();
}

void BuildEmptyBank(TiXmlDocument* doc, float version)
{
    doc->Clear();
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* docType = new TiXmlUnknown();
    docType->SetValue(kDocType);
    doc->LinkEndChild(docType);
    TiXmlElement* plist = AddElement(doc, "plist");
    plist->SetAttribute("version", Format("%#.1f", version));
    AddElement(plist, "dict");
}

// With replace, the array of the entry whose name is the preset's.
TiXmlElement* FindArrayToReplace(TiXmlElement* pedal, const std::string& name)
{
    for (TiXmlElement* key = pedal->FirstChildElement("key"); key;
         key = key->NextSiblingElement("key")) {
        if (!EntryNumber(key->GetText()))
            continue;
        TiXmlElement* entry = key->NextSiblingElement();
        if (!IsElement(entry, "dict"))
            continue;
        TiXmlElement* nameKey = entry->FirstChildElement("key");
        TiXmlElement* nameValue = nameKey ? nameKey->NextSiblingElement() : nullptr;
        if (!nameValue || TextOf(nameValue) != name)
            continue;
        if (TiXmlElement* array = nameValue->NextSiblingElement("array"))
            return array;
    }
    return nullptr;
}

// Puts the preset into the pedal's dictionary and rewrites its count.
void WritePreset(TiXmlElement* pedal, const CPresetRecord& preset, bool replace)
{
    TiXmlElement* old = replace ? FindArrayToReplace(pedal, preset.name) : nullptr;
    if (old) {
        TiXmlElement array("array");
        FillValues(&array, preset.values);
        old->Parent()->ReplaceChild(old, array);
    } else {
        // One above the highest entry, so an entry number is never reused.
        int highest = 0;
        for (TiXmlElement* key = pedal->FirstChildElement("key"); key;
             key = key->NextSiblingElement("key"))
            highest = std::max(highest, EntryNumber(key->GetText()));
        AddTextElement(pedal, "key", FormatEntryKey(highest + 1));
        TiXmlElement* entry = AddElement(pedal, "dict");
        AddTextElement(entry, "key", "Preset Name");
        AddTextElement(entry, "string", preset.name);
        AddTextElement(entry, "key", "Parameters");
        FillValues(AddElement(entry, "array"), preset.values);
    }

    int entries = 0;
    TiXmlElement* countKey = nullptr;
    for (TiXmlElement* key = pedal->FirstChildElement("key"); key;
         key = key->NextSiblingElement("key")) {
        entries += EntryNumber(key->GetText()) ? 1 : 0;
        if (!countKey && TextOf(key) == kCountKey)
            countKey = key;
    }
    if (!countKey) {
        TiXmlElement fresh("key");
        fresh.LinkEndChild(new TiXmlText(kCountKey));
        TiXmlNode* first = pedal->FirstChild();
        countKey = (first ? pedal->InsertBeforeChild(first, fresh) : pedal->InsertEndChild(fresh))
                       ->ToElement();
    }
    TiXmlElement* count = countKey->NextSiblingElement();
    if (!IsElement(count, "integer"))
        count = pedal->InsertAfterChild(countKey, TiXmlElement("integer"))->ToElement();
    char text[16];
    std::snprintf(text, sizeof text, "%d", entries);
    SetText(count, text);
}

void AddToBank(TiXmlElement* top, const CPresetRecord& preset, uint32_t fourCharId, bool replace)
{
    const std::string section = "Effect " + FourCharCodeToString(fourCharId);
    TiXmlElement* pedal = nullptr;
    for (TiXmlElement* key = top->FirstChildElement("key"); key;
         key = key->NextSiblingElement("key")) {
        if (TextOf(key) == section) {
            pedal = DictionaryAfter(key);
            break;
        }
    }
    if (!pedal) {
        AddTextElement(top, "key", section);
        pedal = AddElement(top, "dict");
    }
    WritePreset(pedal, preset, replace);
}

// Blank runs in preset names must survive the re-read of every save.
void KeepWhiteSpace()
{
    static std::once_flag once;
    std::call_once(once, [] { TiXmlBase::SetCondenseWhiteSpace(false); });
}

enum class BankState { Read, Missing, Unusable, Unreadable };

// Reads the bank file into doc. Unusable: it does not parse or holds no
// property list with a top dictionary. Unreadable: it exists but will not open.
BankState ReadBank(const std::string& path, TiXmlDocument* doc)
{
    KeepWhiteSpace();
    FILE* f = OpenFileUTF8(path, "rb");
    if (!f)
        return Exists(path) ? BankState::Unreadable : BankState::Missing;
    bool loaded = doc->LoadFile(f);
    std::fclose(f);
    return loaded && TopDictionary(doc) ? BankState::Read : BankState::Unusable;
}

bool SyncToDisk(FILE* f)
{
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

// Writes doc to a temporary file beside the bank and renames it over the
// bank, so that a reader never sees a half-written file.
bool WriteAtomically(const TiXmlDocument& doc, const std::string& path)
{
    const std::string temp = path + ".tmp";
    FILE* f = TiXmlFOpenUTF8(temp.c_str(), "w");
    if (!f)
        return false;
    bool ok = doc.SaveFile(f);
    ok = std::fflush(f) == 0 && ok;
    ok = SyncToDisk(f) && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(FsPath(temp), FsPath(path), ec);
        ok = !ec;
    }
    if (!ok)
        std::filesystem::remove(FsPath(temp), ec);
    return ok;
}

// Moves a bank that cannot be used out of the way (never over an earlier
// one), so that the user's presets in it can still be recovered by hand.
bool SetAside(const std::string& path)
{
    for (int i = 1; i < 100; ++i) {
        const std::string aside = path + (i == 1 ? ".bad" : ".bad" + std::to_string(i));
        if (Exists(aside))
            continue;
        std::error_code ec;
        std::filesystem::rename(FsPath(path), FsPath(aside), ec);
        return !ec;
    }
    return false;
}

// Advisory lock on a file beside the bank, held across read-modify-write so
// that instances sharing the bank never drop each other's presets.
class BankLock {
public:
    explicit BankLock(const std::string& bankPath)
    {
        file = OpenFileUTF8(bankPath + ".lock", "a");
        if (!file)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(held = TryLock())) {
            if (std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~BankLock()
    {
        if (file)
            std::fclose(file);  // closing releases the lock
    }
    BankLock(const BankLock&) = delete;
    BankLock& operator=(const BankLock&) = delete;

    bool held = false;

private:
    bool TryLock()
    {
#ifdef _WIN32
        OVERLAPPED at = {};
        HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
        return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
#else
        int result;
        do
            result = flock(fileno(file), LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        return result == 0;
#endif
    }

    FILE* file = nullptr;
};

} // namespace

CPresetBankFile::CPresetBankFile() : document(nullptr) {}

CPresetBankFile::~CPresetBankFile()
{
    delete document;
}

int CPresetBankFile::Open(const std::string& p)
{
    path = p;
    delete document;
    document = new TiXmlDocument();
    try {
        if (!IsAbsolutePath(path))
            return -1;
        BankLock lock(path);
        switch (ReadBank(path, document)) {
        case BankState::Read:
            return 0;
        case BankState::Unreadable:
            return -1;
        case BankState::Unusable:
            // Reported as a failed open, but saves go to a fresh bank.
            if (lock.held && SetAside(path))
                Create(path, kBankVersion);
            return -1;
        case BankState::Missing:
            return lock.held && Create(path, kBankVersion) ? 1 : -1;
        }
    } catch (const utf8util::utf8_conversion_error&) {
        // A path that does not convert to the platform's form: nothing opened.
    }
    return -1;
}

bool CPresetBankFile::Create(const std::string& p, float version)
{
    if (!document)
        document = new TiXmlDocument();
    document->SetValue(p);
    BuildEmptyBank(document, version);
    return WriteAtomically(*document, p);
}

bool CPresetBankFile::SavePreset(CPresetRecord* preset, CBRVDSPAlgInterface* algorithm,
                                 bool replace)
{
    if (!preset || !algorithm)
        return false;
    try {
        if (!IsAbsolutePath(path))
            return false;
        BankLock lock(path);
        if (!lock.held)
            return false;
        // Another instance may have stored presets since this one opened.
        auto fresh = std::make_unique<TiXmlDocument>(path);
        switch (ReadBank(path, fresh.get())) {
        case BankState::Read:
            break;
        case BankState::Unreadable:
            return false;
        case BankState::Unusable:
            if (!SetAside(path))
                return false;
            BuildEmptyBank(fresh.get(), kBankVersion);
            break;
        case BankState::Missing:
            BuildEmptyBank(fresh.get(), kBankVersion);
            break;
        }
        AddToBank(TopDictionary(fresh.get()), *preset, algorithm->fourCharId, replace);
        const bool written = WriteAtomically(*fresh, path);
        delete document;
        document = fresh.release();
        return written;
    } catch (const utf8util::utf8_conversion_error&) {
        return false;
    }
}

std::string GetPresetBankPath(bool perUser)
{
    try {
        UTF16String documents;
        if (!brv::os::DocumentsFolder(perUser, &documents) || !brv::os::IsAbsolutePath(documents))
            return std::string();
        const UTF16String company = documents + brv::os::kPathSeparator + u"Brolvane";
        const UTF16String presets = company + brv::os::kPathSeparator + u"PlugIn Presets";
        const UTF16String folder = presets + brv::os::kPathSeparator;
        if (!brv::os::FolderExists(folder)) {
            brv::os::CreateFolder(company);
            brv::os::CreateFolder(presets);
        }
        return utf8util::UTF16ToUTF8(folder + u"Brolvane Pedals.brvpreset");
    } catch (const utf8util::utf8_conversion_error&) {
        return std::string();
    }
}
