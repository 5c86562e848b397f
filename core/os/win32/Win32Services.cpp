// The operating-system services on Windows: the Win32 calls themselves.
#include "core/os/OSServices.h"

#include <climits>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

// The pointer casts between char16_t and wchar_t below rely on equal sizes.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");

namespace brv::os {

namespace {

// Borrows the string's buffer, so the pointer holds only while the string lives unchanged.
const wchar_t* Wide(const UTF16String& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

size_t Fail(uint32_t code, uint32_t* error)
{
    if (error)
        *error = code;
    return 0;
}

// The Win32 calls take int lengths.
bool FitsInt(size_t n) { return n <= size_t(INT_MAX); }

// Room for 260 UTF-16 units; a longer value makes the query fail, and the read returns false.
const DWORD kRegistryBufferBytes = 520;

} // namespace

size_t ConvertUTF8ToUTF16(const char* text, size_t length, char16_t* out, size_t capacity, bool strict,
                          uint32_t* error)
{
    // Checked before the narrowing casts, since a larger size would turn into a wrong or negative
    // int.
    if (!FitsInt(length) || !FitsInt(capacity))
        return Fail(kErrorInvalidParameter, error);
    // A capacity of 0 makes the call return the needed length and write nothing. As the input
    // length is explicit, no terminator is added or counted.
    const int n = MultiByteToWideChar(CP_UTF8, strict ? MB_ERR_INVALID_CHARS : 0, text, int(length),
                                      reinterpret_cast<wchar_t*>(out), int(capacity));
    return n > 0 ? size_t(n) : Fail(GetLastError(), error);
}

size_t ConvertUTF16ToUTF8(const char16_t* text, size_t length, char* out, size_t capacity, uint32_t* error)
{
    if (!FitsInt(length) || !FitsInt(capacity))
        return Fail(kErrorInvalidParameter, error);
    // For CP_UTF8 the last two arguments must be null, or the call fails. With no flags set, an
    // unpaired surrogate is replaced and not reported.
    const int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text), int(length), out,
                                      int(capacity), nullptr, nullptr);
    return n > 0 ? size_t(n) : Fail(GetLastError(), error);
}

uint32_t TickCount() { return uint32_t(GetTickCount()); }

bool ReadSettingString(SettingsStore store, const UTF16String& keyPath, const UTF16String& valueName,
                       UTF16String* out, bool use64BitView)
{
    if (!out)
        return false;
    HKEY root = store == SettingsStore::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    // KEY_WOW64_64KEY lets a 32-bit process reach the 64-bit registry view; without it the process
    // gets its default view.
    REGSAM access = KEY_QUERY_VALUE | (use64BitView ? KEY_WOW64_64KEY : 0);
    HKEY key;
    if (RegOpenKeyExW(root, Wide(keyPath), 0, access, &key) != ERROR_SUCCESS)
        return false;
    wchar_t buffer[kRegistryBufferBytes / sizeof(wchar_t)];
    DWORD bytes = kRegistryBufferBytes;
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, Wide(valueName), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    // Closed before the result is looked at, so the failure return below doesn't leak the key.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return false;
    // Registry text need not end in a zero, so the scan is also bounded by the bytes returned.
    // "Doc" stored with its zero is 8 bytes, 4 units, and gives length 3.
    const size_t units = bytes / sizeof(wchar_t);
    size_t length = 0;
    while (length < units && buffer[length] != 0)
        ++length;
    out->assign(reinterpret_cast<const char16_t*>(buffer), length);
    return true;
}

bool DocumentsFolder(bool perUser, UTF16String* folder)
{
    return perUser ? ReadSettingString(SettingsStore::kCurrentUser, kShellFoldersKey, kPersonalDocumentsValue,
                                       folder, false)
                   : ReadSettingString(SettingsStore::kLocalMachine, kShellFoldersKey, kCommonDocumentsValue,
                                       folder, false);
}

bool FolderExists(const UTF16String& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A per-user folder lies in the user's profile, whose permissions it inherits.
bool CreateFolder(const UTF16String& path, bool) { return CreateDirectoryW(Wide(path), nullptr) != 0; }

bool IsRegularFile(const UTF16String& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

// A drive path ("C:\...", "C:/...") or a network path ("\\server\...").
bool IsAbsolutePath(const UTF16String& path)
{
    // The separator is required: "C:notes" depends on the drive's current folder.
    if (path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')) {
        const char16_t drive = path[0];
        return (drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z');
    }
    // The third character must not be '?' or '.', which keeps out the "\\?\" and "\\.\" device
    // forms.
    return path.size() >= 3 && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'?' && path[2] != u'.';
}

FILE* OpenFile(const UTF16String& path, const UTF16String& mode)
{
    FILE* file = nullptr;
    return _wfopen_s(&file, Wide(path), Wide(mode)) == 0 ? file : nullptr;
}

bool OpenWithDefaultProgram(const UTF16String& target)
{
    HINSTANCE result = ShellExecuteW(nullptr, L"open", Wide(target), nullptr, nullptr, SW_SHOWDEFAULT);
    // ShellExecuteW returns no real handle: values above 32 mean success, the rest are error
    // codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace brv::os
