#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// A private folder for one test, removed with its contents afterwards, so
// that test executables running side by side never share files.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brv_test_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// Points the platform's documents folders into a test folder for the life of
// the object: the per-user one is <folder>/home/Documents; the shared one is
// what `shared` names (the machine setting is left out when it is empty).
class TestDocuments {
public:
    TestDocuments(const TempFolder& folder, const std::string& shared)
        : perUser(folder.File("home/Documents"))
    {
        std::filesystem::create_directories(perUser);
        const std::string machine = folder.File("machine");
        const std::string key = machine + "/Software/Microsoft/Windows/CurrentVersion/Explorer";
        std::filesystem::create_directories(key);
        if (!shared.empty())
            std::ofstream(key + "/Shell Folders.conf") << "Common Documents=" << shared << "\n";
        Set("HOME", folder.File("home"));
        Set("XDG_CONFIG_HOME", folder.File("config"));
        Set("BRV_MACHINE_CONFIG_DIR", machine);
    }
    ~TestDocuments()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            const auto& [name, old] = *it;
            if (old.second)
                setenv(name.c_str(), old.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    TestDocuments(const TestDocuments&) = delete;
    TestDocuments& operator=(const TestDocuments&) = delete;

    void Set(const std::string& name, const std::string& value)
    {
        const char* old = getenv(name.c_str());
        saved.push_back({name, {old ? old : "", old != nullptr}});
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name)
    {
        const char* old = getenv(name.c_str());
        saved.push_back({name, {old ? old : "", old != nullptr}});
        unsetenv(name.c_str());
    }

    std::string perUser;

private:
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved;
};
