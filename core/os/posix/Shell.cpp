// Opening with the desktop's default program: xdg-open, started directly
// with the target as its one argument.
#include "core/os/OSServices.h"
#include "core/os/posix/Launcher.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace brv::os {

namespace posix {

namespace {

std::atomic<Launcher> launcher{nullptr};

// Openers that were still running when we stopped waiting; reaped later so
// they leave no zombie behind.
std::mutex pendingMutex;
std::vector<pid_t> pending;

void ReapFinished()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    for (size_t i = 0; i < pending.size();) {
        int status;
        if (waitpid(pending[i], &status, WNOHANG) == 0)
            ++i;
        else
            pending.erase(pending.begin() + long(i));
    }
}

// Waits up to two seconds for the opener's verdict: most openers hand the
// target over and exit at once, some stay with the program they started.
bool Spawn(const std::vector<std::string>& arguments)
{
    ReapFinished();
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    for (int i = 0; i < 200; ++i) {
        int status;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0)
            return true; // reaped elsewhere (SIGCHLD ignored): it was started
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(pendingMutex);
    pending.push_back(pid);
    return true;
}

} // namespace

void SetLauncher(Launcher l) { launcher = l; }

} // namespace posix

bool OpenWithDefaultProgram(const UTF16String& target)
{
    const std::vector<std::string> arguments{"xdg-open", utf8util::UTF16ToUTF8(target)};
    const posix::Launcher custom = posix::launcher.load();
    return custom ? custom(arguments) : posix::Spawn(arguments);
}

} // namespace brv::os
