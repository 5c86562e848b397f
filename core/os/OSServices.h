#pragma once
#include "core/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The operating-system services the framework core calls, with one back end
// per platform (core/os/posix, core/os/win32). Paths, setting names and shell
// targets are UTF-16, as at the Windows boundary. All calls may run on any
// thread.
namespace brv::os {

// Error codes of the text conversions, the Windows values on every platform.
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorNoUnicodeTranslation = 1113;

// UTF-8 to UTF-16. With capacity 0 returns the units the result needs, else
// writes at most `capacity` units and returns their count. 0 is a failure
// with its code in *error. With `strict` invalid input fails (1113);
// without, each invalid sequence becomes U+FFFD.
size_t ConvertUTF8ToUTF16(const char* text, size_t length, char16_t* out, size_t capacity, bool strict,
                          uint32_t* error);
// UTF-16 to UTF-8, same conventions; an unpaired surrogate becomes U+FFFD.
size_t ConvertUTF16ToUTF8(const char16_t* text, size_t length, char* out, size_t capacity, uint32_t* error);

// Milliseconds from a fixed start, 32 bits, wrapping; only differences count.
uint32_t TickCount();

// The two settings stores: the registry hives on Windows; elsewhere settings
// files under the user's and the machine's configuration folders.
enum class SettingsStore { kCurrentUser, kLocalMachine };
// The text value `valueName` under `keyPath` ("Software\Maker\Product"):
// true and *out set when it exists as text, false and *out untouched otherwise.
bool ReadSettingString(SettingsStore store, const UTF16String& keyPath, const UTF16String& valueName,
                       UTF16String* out, bool use64BitView);

// The current user's or the machine's shared documents folder, without a
// trailing separator; false and *folder untouched when there is none.
bool DocumentsFolder(bool perUser, UTF16String* folder);

#ifdef _WIN32
constexpr char16_t kPathSeparator = u'\\';
#else
constexpr char16_t kPathSeparator = u'/';
#endif
bool FolderExists(const UTF16String& path);
// Creates one folder level (the parent must exist). With userOnly, the new
// folder is open to its owner alone where the platform sets that per folder.
bool CreateFolder(const UTF16String& path, bool userOnly);
bool IsRegularFile(const UTF16String& path);
bool IsAbsolutePath(const UTF16String& path);
// A C stdio handle for the path with a stdio mode ("rb", "w" ...), or null.
FILE* OpenFile(const UTF16String& path, const UTF16String& mode);
// Opens a document or web address with the desktop's default program; true
// when the platform reports that it did.
bool OpenWithDefaultProgram(const UTF16String& target);

// Registry key and values that name the documents folders on Windows.
constexpr const char16_t* kShellFoldersKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char16_t* kPersonalDocumentsValue = u"Personal";
constexpr const char16_t* kCommonDocumentsValue = u"Common Documents";

} // namespace brv::os
