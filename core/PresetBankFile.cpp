#include "core/PresetBankFile.h"

#include "core/DSPAlgInterface.h"
#include "core/PresetRecord.h"
#include "core/Utilities.h"
#include "core/os/OSServices.h"

#include <tinyxml.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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
// Far above any bank (thousands of presets take a few MiB, six levels of
// elements): a file past either is damaged and is not handed to the parser,
// whose recursion a deep file would run off the stack.
constexpr size_t kMaxBankBytes = size_t(16) << 20;
constexpr int kMaxBankDepth = 32;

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

// Numbers read the same under every process locale: "%.20g" and "%#.1f" of
// the C locale.
std::string FormatReal(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 20).ptr;
    return std::string(text, end);
}

std::string FormatVersion(float version)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, double(version), std::chars_format::fixed, 1).ptr;
    return std::string(text, end);
}

// Texts as XML 1.0 allows them, so that every property-list reader opens the
// bank: ill-formed UTF-8 (encoded surrogates too) and the noncharacters
// U+FFFE and U+FFFF become U+FFFD; control characters other than tab, line
// feed and carriage return are dropped.
std::string XmlText(const std::string& text)
{
    const UTF16String units = utf8util::UTF8ToUTF16Replacing(text);
    UTF16String kept;
    kept.reserve(units.size());
    for (char16_t u : units) {
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        kept += u == 0xFFFE || u == 0xFFFF ? char16_t(0xFFFD) : u;
    }
    return utf8util::UTF16ToUTF8(kept);
}

// Some builds of the printer copy "&#x" through as the start of a character
// reference (Debian's escapes it); for those a literal one is handed over
// with its ampersand written as a reference itself.
std::string PrintableText(std::string text)
{
    static const bool passesReferences = [] {
        std::string printed;
        TiXmlBase::EncodeString("&#x41;", &printed);
        return printed == "&#x41;";
    }();
    if (!passesReferences)
        return text;
    for (size_t at = text.find("&#x"); at != std::string::npos; at = text.find("&#x", at + 6))
        text.replace(at, 1, "&#x26;");
    return text;
}

// Every text of the tree made valid and printable. CDATA becomes plain text,
// which the printer escapes, and neighbouring texts become one, which the
// printer keeps on the line of its element.
void PrepareTexts(TiXmlNode* node)
{
    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        TiXmlText* text = child->ToText();
        if (!text) {
            PrepareTexts(child);
            continue;
        }
        std::string value = text->ValueStr();
        while (TiXmlNode* next = text->NextSibling()) {
            if (!next->ToText())
                break;
            value += next->ValueStr();
            node->RemoveChild(next);
        }
        text->SetCDATA(false);
        text->SetValue(PrintableText(XmlText(value)));
    }
}

// The deepest element nesting of an XML text as the parser will see it:
// comments, CDATA sections, declarations and quoted attribute values open no
// element, and an element ends at its end tag or its "/>". Counting stops
// once past `limit`.
int ElementDepth(const std::string& text, int limit)
{
    const size_t n = text.size();
    int depth = 0, deepest = 0;
    size_t i = 0;
    auto skipPast = [&](const char* end) {
        const size_t at = text.find(end, i);
        i = at == std::string::npos ? n : at + std::strlen(end);
    };
    while ((i = text.find('<', i)) != std::string::npos) {
        const unsigned char next = i + 1 < n ? (unsigned char)text[i + 1] : 0;
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (next == '/') {
            depth = std::max(0, depth - 1);
            i += 2;
        } else if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_' || next >= 0x80) {
            char quote = 0;
            size_t j = i + 1;
            for (; j < n; ++j) {
                const char c = text[j];
                if (quote)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (j >= n || text[j - 1] != '/')
                deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                break;
            i = j;
        } else {
            ++i;
        }
    }
    return deepest;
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
        AddTextElement(array, "real", FormatReal(double(v)));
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
    plist->SetAttribute("version", FormatVersion(version));
    AddElement(plist, "dict");
}

// The name element of the entry under `key`, or null when the key is no
// entry key or its entry has no name.
TiXmlElement* EntryName(TiXmlElement* key)
{
    if (!EntryNumber(key->GetText()))
        return nullptr;
    TiXmlElement* entry = key->NextSiblingElement();
    if (!IsElement(entry, "dict"))
        return nullptr;
    TiXmlElement* nameKey = entry->FirstChildElement("key");
    return nameKey ? nameKey->NextSiblingElement() : nullptr;
}

// The first entry key after `after` (from the start when null) whose entry
// bears `name`, as the file holds names.
TiXmlElement* FindEntry(TiXmlElement* pedal, const std::string& name, TiXmlElement* after)
{
    for (TiXmlElement* key = after ? after->NextSiblingElement("key") : pedal->FirstChildElement("key");
         key; key = key->NextSiblingElement("key")) {
        const TiXmlElement* nameValue = EntryName(key);
        if (nameValue && TextOf(nameValue) == name)
            return key;
    }
    return nullptr;
}

// With replace, the array of the entry whose name is the preset's.
TiXmlElement* FindArrayToReplace(TiXmlElement* pedal, const std::string& name)
{
    for (TiXmlElement* key = FindEntry(pedal, name, nullptr); key; key = FindEntry(pedal, name, key))
        if (TiXmlElement* array = EntryName(key)->NextSiblingElement("array"))
            return array;
    return nullptr;
}

// "Number of presets" tells how many entries the section holds.
void WriteCount(TiXmlElement* pedal)
{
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
    SetText(count, std::to_string(entries));
}

// Puts the preset into the pedal's dictionary and rewrites its count.
void WritePreset(TiXmlElement* pedal, const CPresetRecord& preset, bool replace)
{
    // Compared and stored as the file holds it.
    const std::string name = XmlText(preset.name);
    TiXmlElement* old = replace ? FindArrayToReplace(pedal, name) : nullptr;
    if (old) {
        TiXmlElement array("array");
        FillValues(&array, preset.values);
        old->Parent()->ReplaceChild(old, array);
    } else {
        // One above the highest entry present, so entries stay in storing order.
        int highest = 0;
        for (TiXmlElement* key = pedal->FirstChildElement("key"); key;
             key = key->NextSiblingElement("key"))
            highest = std::max(highest, EntryNumber(key->GetText()));
        AddTextElement(pedal, "key", FormatEntryKey(highest + 1));
        TiXmlElement* entry = AddElement(pedal, "dict");
        AddTextElement(entry, "key", "Preset Name");
        AddTextElement(entry, "string", name);
        AddTextElement(entry, "key", "Parameters");
        FillValues(AddElement(entry, "array"), preset.values);
    }
    WriteCount(pedal);
}

std::string SectionName(uint32_t fourCharId)
{
    return XmlText("Effect " + FourCharCodeToString(fourCharId));
}

// The key of the pedal's section in the top dictionary, or null.
TiXmlElement* FindSection(TiXmlElement* top, uint32_t fourCharId)
{
    const std::string section = SectionName(fourCharId);
    for (TiXmlElement* key = top->FirstChildElement("key"); key;
         key = key->NextSiblingElement("key"))
        if (TextOf(key) == section)
            return key;
    return nullptr;
}

void AddToBank(TiXmlElement* top, const CPresetRecord& preset, uint32_t fourCharId, bool replace)
{
    TiXmlElement* pedal = nullptr;
    if (TiXmlElement* key = FindSection(top, fourCharId)) {
        pedal = DictionaryAfter(key);
    } else {
        AddTextElement(top, "key", SectionName(fourCharId));
        pedal = AddElement(top, "dict");
    }
    WritePreset(pedal, preset, replace);
}

// Takes the first entry named `name` out of the pedal's section; whether
// there was one. The other entries keep their numbers.
bool RemoveFromBank(TiXmlElement* top, const std::string& name, uint32_t fourCharId)
{
    TiXmlElement* section = FindSection(top, fourCharId);
    TiXmlElement* pedal = section ? section->NextSiblingElement() : nullptr;
    if (!IsElement(pedal, "dict"))
        return false;
    TiXmlElement* key = FindEntry(pedal, XmlText(name), nullptr);
    if (!key)
        return false;
    pedal->RemoveChild(key->NextSiblingElement());
    pedal->RemoveChild(key);
    WriteCount(pedal);
    return true;
}

// Blank runs in preset names must survive the re-read of every save.
void KeepWhiteSpace()
{
    static std::once_flag once;
    std::call_once(once, [] { TiXmlBase::SetCondenseWhiteSpace(false); });
}

enum class BankState { Read, Missing, Unusable, Unreadable };

// The file's bytes, with line ends made line feeds as the parser's own file
// loading makes them; false when it holds more than `limit` bytes or a read
// fails.
bool ReadText(FILE* f, size_t limit, std::string* text)
{
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
        if (text->size() + got > limit)
            return false;
        text->append(block, got);
    }
    if (std::ferror(f))
        return false;
    size_t out = 0;
    for (size_t i = 0; i < text->size(); ++i) {
        const char c = (*text)[i];
        if (c == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n')
            continue;
        (*text)[out++] = c == '\r' ? '\n' : c;
    }
    text->resize(out);
    return true;
}

// Reads the bank file into doc. Unusable: it is far too large or too deeply
// nested, does not parse, or holds no property list with a top dictionary.
// Unreadable: it exists but will not open.
BankState ReadBank(const std::string& path, TiXmlDocument* doc)
{
    KeepWhiteSpace();
    FILE* f = OpenFileUTF8(path, "rb");
    if (!f)
        return Exists(path) ? BankState::Unreadable : BankState::Missing;
    std::string text;
    const bool read = ReadText(f, kMaxBankBytes, &text);
    std::fclose(f);
    if (!read || ElementDepth(text, kMaxBankDepth) > kMaxBankDepth)
        return BankState::Unusable;
    doc->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !doc->Error() && TopDictionary(doc) ? BankState::Read : BankState::Unusable;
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
    TiXmlDocument printable(doc);
    PrepareTexts(&printable);
    const std::string temp = path + ".tmp";
    FILE* f = TiXmlFOpenUTF8(temp.c_str(), "w");
    if (!f)
        return false;
    bool ok = printable.SaveFile(f);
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

// Creates `folder` and the folders above it that are missing, as a desktop
// has the user's folders in place; failures show in the bank's first write.
void CreateFolders(const UTF16String& folder, bool userOnly)
{
    std::vector<UTF16String> missing;
    for (UTF16String at = folder; !at.empty() && !brv::os::FolderExists(at);) {
        missing.push_back(at);
        const size_t cut = at.find_last_of(brv::os::kPathSeparator);
        if (cut == UTF16String::npos || cut == 0)
            break;
        at.erase(cut);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        brv::os::CreateFolder(*it, userOnly);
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

// Edits the bank as the file holds it now, under its lock: another instance
// may have stored presets since this one opened. `edit` changes the top
// dictionary and tells whether it changed anything; only then is the file
// written. A missing bank is edited as an empty one; an unusable one is set
// aside and started afresh when `startAfresh`, else left alone. The re-read
// document takes the place of `document`. Whether the file holds the edit.
template <class Edit>
bool EditBank(const std::string& path, TiXmlDocument*& document, bool startAfresh, Edit edit)
{
    try {
        if (!IsAbsolutePath(path))
            return false;
        BankLock lock(path);
        if (!lock.held)
            return false;
        auto fresh = std::make_unique<TiXmlDocument>(path);
        switch (ReadBank(path, fresh.get())) {
        case BankState::Read:
            break;
        case BankState::Unreadable:
            return false;
        case BankState::Unusable:
            if (!startAfresh || !SetAside(path))
                return false;
            BuildEmptyBank(fresh.get(), kBankVersion);
            break;
        case BankState::Missing:
            BuildEmptyBank(fresh.get(), kBankVersion);
            break;
        }
        const bool written = !edit(TopDictionary(fresh.get())) || WriteAtomically(*fresh, path);
        delete document;
        document = fresh.release();
        return written;
    } catch (const utf8util::utf8_conversion_error&) {
        return false;
    }
}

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
    return EditBank(path, document, true, [&](TiXmlElement* top) {
        AddToBank(top, *preset, algorithm->fourCharId, replace);
        return true;
    });
}

bool CPresetBankFile::DeletePreset(const std::string& name, CBRVDSPAlgInterface* algorithm)
{
    if (!algorithm)
        return false;
    // A bank that does not parse holds nothing this instance can find: it is
    // left for the next save to set aside.
    return EditBank(path, document, false, [&](TiXmlElement* top) {
        return RemoveFromBank(top, name, algorithm->fourCharId);
    });
}

CPresetBankFile* OpenPresetBank(bool perUser)
{
    auto* bank = new CPresetBankFile();
    // The result is not acted on: a bank that failed to open reports its
    // failure on every save.
    bank->Open(GetPresetBankPath(perUser));
    return bank;
}

void ClosePresetBank(CPresetBankFile* bank)
{
    delete bank;
}

bool SaveToPresetBank(CPresetBankFile* bank, CPresetRecord* preset, CBRVDSPAlgInterface* algorithm,
                      bool replace)
{
    return bank && bank->SavePreset(preset, algorithm, replace);
}

bool DeleteFromPresetBank(CPresetBankFile* bank, const std::string& name,
                          CBRVDSPAlgInterface* algorithm)
{
    return bank && bank->DeletePreset(name, algorithm);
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
        if (!brv::os::FolderExists(folder))
            CreateFolders(presets, perUser);
        return utf8util::UTF16ToUTF8(folder + u"Brolvane Pedals.brvpreset");
    } catch (const utf8util::utf8_conversion_error&) {
        return std::string();
    }
}
