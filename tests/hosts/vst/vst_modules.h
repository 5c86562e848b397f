#pragma once
// The plug-in modules of this build, as CMake generated them.
#include <cstring>
#include <iterator>
#include <ostream>

namespace vsttest {

struct Module {
    const char* target;   // e.g. "hu_noise_gate_vst64"
    const char* path;
};

inline const Module kModules[] = {
#define BRV_VST_MODULE(target, path) {target, path},
#include "brv_vst_modules.inc"
#undef BRV_VST_MODULE
};

// The module built as `target`, or null when this build has none.
inline const Module* FindModule(const char* target)
{
    for (const Module& m : kModules)
        if (std::strcmp(m.target, target) == 0)
            return &m;
    return nullptr;
}

inline void PrintTo(const Module& m, std::ostream* os)
{
    *os << m.target;
}

} // namespace vsttest
