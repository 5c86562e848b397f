#pragma once
// Loading a plug-in module for the test hosts: a shared object, or a DLL
// opened by its UTF-8 path.
#include <string>

namespace hosttools {

// The module, or null with the reason in *error (when given).
void* OpenModule(const std::string& path, std::string* error);
void* FindSymbol(void* module, const char* name);
void CloseModule(void* module);

} // namespace hosttools
