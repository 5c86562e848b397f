/*
 * Wraps the operating-system services in UTF-8 helpers and adds character-code and rounding
 * functions. File and shell calls convert their text strictly first, so ill-formed UTF-8 throws
 * before anything is opened. Shell targets then pass a filter ahead of the opener, while the
 * settings reads hand their UTF-16 names straight on.
 */
#include "core/Utilities.h"

#include "core/os/OSServices.h"

#include <cmath>
#include <limits>

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return text.size() > i;
}

// The targets come from settings a user can edit, so only documents and web
// pages are let through to the opener.
bool IsOpenableTarget(const std::string& target, const UTF16String& wide)
{
    // An opener could read a leading '-' as an option instead of a target.
    if (target.empty() || target[0] == '-')
        return false;
    for (unsigned char c : target)
        if (c < 0x20 || c == 0x7F)
            return false;
    if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://"))
        return true;
    return brv::os::IsAbsolutePath(wide) && brv::os::IsRegularFile(wide);
}

} // namespace

bool ShellOpen(std::string target)
{
    const UTF16String wide = utf8util::UTF8ToUTF16(target);
    return IsOpenableTarget(target, wide) && brv::os::OpenWithDefaultProgram(wide);
}

FILE* OpenFileUTF8(std::string path, std::string mode)
{
    return brv::os::OpenFile(utf8util::UTF8ToUTF16(path), utf8util::UTF8ToUTF16(mode));
}

FILE* TiXmlFOpenUTF8(const char* path, const char* mode)
{
    return path && mode ? OpenFileUTF8(path, mode) : nullptr;
}

bool ReadRegistryStringLocalMachine(UTF16String keyPath, UTF16String valueName, UTF16String* out,
                                    bool use64BitView)
{
    return brv::os::ReadSettingString(brv::os::SettingsStore::kLocalMachine, keyPath, valueName, out,
                                      use64BitView);
}

bool ReadRegistryStringCurrentUser(UTF16String keyPath, UTF16String valueName, UTF16String* out,
                                   bool use64BitView)
{
    return brv::os::ReadSettingString(brv::os::SettingsStore::kCurrentUser, keyPath, valueName, out,
                                      use64BitView);
}

std::string FourCharCodeToString(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((code >> shift) & 0xFF);
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

uint32_t StringToFourCharCode(std::string text)
{
    while (text.size() < 4)
        text += 'x';
    uint32_t code = 0;
    // The uint8_t cast keeps characters above 0x7F from sign-extending into the higher bytes. "ab"
    // is padded to "abxx" and gives 0x78786261.
    for (int i = 0; i < 4; ++i)
        code |= uint32_t(uint8_t(text[size_t(i)])) << (8 * i);
    return code;
}

void RoundValues(std::vector<float>* values, int decimals)
{
    if (!values || decimals < 0)
        return;
    const double scale = std::trunc(float(std::pow(10.0, decimals)));
    const double lowest = double(std::numeric_limits<int32_t>::min());
    const double highest = double(std::numeric_limits<int32_t>::max());
    for (float& v : *values) {
        // With one decimal, 1.25 scales to 12.5 and becomes 1.3, while -1.25 gives floor(-12.0)
        // and becomes -1.2.
        const double scaled = std::floor(double(v) * scale + 0.5);
        // Checked before the cast below, since converting an out-of-range double to int32_t is
        // undefined.
        if (!std::isfinite(scaled) || scaled < lowest || scaled > highest)
            continue;
        v = float(double(int32_t(scaled)) / scale);
    }
}
