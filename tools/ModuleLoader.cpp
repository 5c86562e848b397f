/*
 * Opens, searches and closes a dynamic library through LoadLibraryW on Windows and dlopen
 * elsewhere, with the platform's handle passed around as a void*. FindSymbol and CloseModule take
 * the handle OpenModule returned, and addresses found in a module must not be used once it is
 * unloaded.
 */
#include "tools/ModuleLoader.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hosttools {

#ifdef _WIN32
void* OpenModule(const std::string& path, std::string* error)
{
    // Length -1 counts the terminating null too, so a valid path gives at least 1 and 0 means the
    // conversion failed.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
    if (n <= 0) {
        if (error)
            *error = "cannot load " + path + ": the path is not UTF-8";
        return nullptr;
    }
    std::wstring wide(size_t(n), L'\0');
    HMODULE module = nullptr;
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, &wide[0], n) > 0)
        module = LoadLibraryW(wide.c_str());
    if (!module && error)
        *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(module);
}

void* FindSymbol(void* module, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void CloseModule(void* module)
{
    FreeLibrary(static_cast<HMODULE>(module));
}
#else
void* OpenModule(const std::string& path, std::string* error)
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module && error)
        *error = dlerror();
    return module;
}

void* FindSymbol(void* module, const char* name)
{
    return dlsym(module, name);
}

void CloseModule(void* module)
{
    dlclose(module);
}
#endif

} // namespace hosttools
