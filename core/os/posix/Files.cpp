/*
 * Answers file and folder queries through stat, converting UTF-16 paths to UTF-8 just before the
 * system call. Empty paths fail without reaching the system.
 */
#include "core/os/OSServices.h"

#include <sys/stat.h>

namespace brv::os {

namespace {

// stat follows symbolic links, so a link counts as what it points to.
bool Stat(const UTF16String& path, struct stat* info)
{
    return !path.empty() && stat(utf8util::UTF16ToUTF8(path).c_str(), info) == 0;
}

} // namespace

bool FolderExists(const UTF16String& path)
{
    struct stat info;
    return Stat(path, &info) && S_ISDIR(info.st_mode);
}

bool CreateFolder(const UTF16String& path, bool userOnly)
{
    // The process umask still removes bits from this mode. An existing folder makes the call
    // return false.
    return !path.empty() && mkdir(utf8util::UTF16ToUTF8(path).c_str(), userOnly ? 0700 : 0777) == 0;
}

bool IsRegularFile(const UTF16String& path)
{
    struct stat info;
    return Stat(path, &info) && S_ISREG(info.st_mode);
}

bool IsAbsolutePath(const UTF16String& path) { return !path.empty() && path[0] == u'/'; }

FILE* OpenFile(const UTF16String& path, const UTF16String& mode)
{
    if (path.empty() || mode.empty())
        return nullptr;
    return std::fopen(utf8util::UTF16ToUTF8(path).c_str(), utf8util::UTF16ToUTF8(mode).c_str());
}

} // namespace brv::os
