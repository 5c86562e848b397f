// Every plug-in module loads on a machine that has only the C and C++
// runtimes (and the X11 libraries every desktop has): the libraries a module
// needs are read from its ELF dynamic section and checked against that set.
#include "tests/hosts/vst/vst_modules.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The DT_NEEDED names of a 64-bit ELF file; false with *error set when the
// file is not one or its dynamic section does not read.
bool NeededLibraries(const std::string& path, std::vector<std::string>* names, std::string* error)
{
    const std::string file = ReadFile(path);
    auto fits = [&](uint64_t offset, uint64_t size) { return offset <= file.size() && size <= file.size() - offset; };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
        file[EI_CLASS] != ELFCLASS64) {
        *error = "not a 64-bit ELF file";
        return false;
    }
    std::memcpy(&header, file.data(), sizeof header);
    auto section = [&](uint64_t index, Elf64_Shdr* out) {
        const uint64_t at = header.e_shoff + index * header.e_shentsize;
        if (header.e_shentsize < sizeof *out || index >= header.e_shnum || !fits(at, sizeof *out))
            return false;
        std::memcpy(out, file.data() + at, sizeof *out);
        return true;
    };
    bool found = false;
    Elf64_Shdr dynamic, strings;
    for (uint64_t i = 0; i < header.e_shnum && !found; ++i)
        found = section(i, &dynamic) && dynamic.sh_type == SHT_DYNAMIC;
    if (!found || !section(dynamic.sh_link, &strings) || !fits(dynamic.sh_offset, dynamic.sh_size) ||
        !fits(strings.sh_offset, strings.sh_size)) {
        *error = "no readable dynamic section";
        return false;
    }
    for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        std::memcpy(&entry, file.data() + dynamic.sh_offset + at, sizeof entry);
        if (entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag != DT_NEEDED)
            continue;
        if (entry.d_un.d_val >= strings.sh_size) {
            *error = "a needed name lies outside the string table";
            return false;
        }
        const char* name = file.data() + strings.sh_offset + entry.d_un.d_val;
        names->push_back(std::string(name, strnlen(name, strings.sh_size - entry.d_un.d_val)));
    }
    return true;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The C and C++ runtimes, the dynamic loader and the X11 client libraries.
bool IsSystemRuntime(const std::string& name)
{
    for (const char* exact : {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1"})
        if (name == exact)
            return true;
    for (const char* prefix : {"ld-linux", "libX11.so.", "libXext.so.", "libXrender.so.", "libXrandr.so.",
                               "libXcursor.so.", "libXfixes.so.", "libXi.so.", "libXinerama.so.", "libxcb.so.",
                               "libxcb-"})
        if (StartsWith(name, prefix))
            return true;
    return false;
}

// A sanitizer build gives every binary its runtime: allowed where this test
// program needs it too.
bool IsThisBuildsSanitizer(const std::string& name)
{
    static const std::vector<std::string> own = [] {
        std::vector<std::string> names;
        std::string error;
        NeededLibraries("/proc/self/exe", &names, &error);
        return names;
    }();
    for (const char* prefix : {"libasan.so.", "libubsan.so.", "libtsan.so.", "liblsan.so."})
        if (StartsWith(name, prefix))
            return std::find(own.begin(), own.end(), name) != own.end();
    return false;
}

TEST(ModuleDependencyReader, FindsTheRuntimesOfThisProgram)
{
    std::vector<std::string> own;
    std::string error;
    ASSERT_TRUE(NeededLibraries("/proc/self/exe", &own, &error)) << error;
    EXPECT_NE(std::find(own.begin(), own.end(), "libc.so.6"), own.end());
    EXPECT_NE(std::find(own.begin(), own.end(), "libstdc++.so.6"), own.end());

    std::vector<std::string> none;
    EXPECT_FALSE(NeededLibraries(__FILE__, &none, &error));
    EXPECT_TRUE(none.empty());
}

class ModuleDependencies : public ::testing::TestWithParam<vsttest::Module> {};

TEST_P(ModuleDependencies, NeedsOnlyTheSystemRuntimes)
{
    std::vector<std::string> needs;
    std::string error;
    ASSERT_TRUE(NeededLibraries(GetParam().path, &needs, &error)) << GetParam().path << ": " << error;
    EXPECT_NE(std::find(needs.begin(), needs.end(), "libc.so.6"), needs.end());
    for (const std::string& name : needs)
        EXPECT_TRUE(IsSystemRuntime(name) || IsThisBuildsSanitizer(name)) << GetParam().target << " needs " << name;
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleDependencies, ::testing::ValuesIn(vsttest::kModules),
                         [](const ::testing::TestParamInfo<vsttest::Module>& info) { return std::string(info.param.target); });

} // namespace
