// The settings stores outside Windows: a registry key path "A\B\C" is the
// settings file A/B/C.conf under the store's root, one "Name=Value" line
// (UTF-8) per value, names and values taken exactly. The per-user root is
// $XDG_CONFIG_HOME (default ~/.config), the machine root /etc/xdg, or
// $BRV_MACHINE_CONFIG_DIR when set.
#include "core/os/OSServices.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace brv::os {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string UserConfigRoot()
{
    const std::string configHome = Environment("XDG_CONFIG_HOME");
    if (!configHome.empty() && configHome[0] == '/')
        return configHome;
    const std::string home = Environment("HOME");
    return home.empty() ? std::string() : home + "/.config";
}

std::string StoreRoot(SettingsStore store)
{
    if (store == SettingsStore::kCurrentUser)
        return UserConfigRoot();
    const std::string machine = Environment("BRV_MACHINE_CONFIG_DIR");
    return machine.empty() ? std::string("/etc/xdg") : machine;
}

// Empty when the key path does not map to a file (empty, "." or ".." parts).
std::string SettingsFile(SettingsStore store, const std::string& keyPath)
{
    std::string root = StoreRoot(store);
    if (root.empty())
        return {};
    std::string path = root;
    size_t start = 0;
    while (true) {
        const size_t end = keyPath.find('\\', start);
        const std::string part = keyPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
            return {};
        path += '/';
        path += part;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return path + ".conf";
}

// The value of the first "name=" line of a settings file.
bool FindValue(const std::string& file, const std::string& name, std::string* value)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        const size_t equals = line.find('=');
        if (equals != std::string::npos && line.compare(0, equals, name) == 0 && equals == name.size()) {
            *value = line.substr(equals + 1);
            return true;
        }
    }
    return false;
}

// The documents entry of the XDG user dirs ("$HOME/..." or an absolute path).
std::string XdgDocumentsDir(const std::string& home)
{
    const std::string root = UserConfigRoot();
    std::string value;
    if (root.empty() || !FindValue(root + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR", &value))
        return {};
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0)
        value = home + value.substr(5);
    return !value.empty() && value[0] == '/' ? value : std::string();
}

} // namespace

bool ReadSettingString(SettingsStore store, const UTF16String& keyPath, const UTF16String& valueName,
                       UTF16String* out, bool)
{
    if (!out)
        return false;
    const std::string file = SettingsFile(store, utf8util::UTF16ToUTF8(keyPath));
    std::string value;
    if (file.empty() || !FindValue(file, utf8util::UTF16ToUTF8(valueName), &value))
        return false;
    // Like a registry text, the value ends at its first zero.
    value = value.substr(0, value.find('\0'));
    try {
        *out = utf8util::UTF8ToUTF16(value);
    } catch (const utf8util::utf8_conversion_error&) {
        return false; // not readable as text
    }
    return true;
}

bool DocumentsFolder(bool perUser, UTF16String* folder)
{
    if (!folder)
        return false;
    if (!perUser)
        return ReadSettingString(SettingsStore::kLocalMachine, kShellFoldersKey, kCommonDocumentsValue, folder,
                                 false);
    // A home that does not exist (system accounts name /nonexistent) holds
    // no documents, and nothing is created in its place.
    const std::string home = Environment("HOME");
    struct stat info;
    if (home.empty() || stat(home.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    std::string documents = XdgDocumentsDir(home);
    if (documents.empty())
        documents = home + "/Documents";
    while (documents.size() > 1 && documents.back() == '/')
        documents.pop_back();
    try {
        *folder = utf8util::UTF8ToUTF16(documents);
    } catch (const utf8util::utf8_conversion_error&) {
        return false;
    }
    return true;
}

} // namespace brv::os
