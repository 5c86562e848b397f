#pragma once
#include <string>
#include <vector>

namespace brv::os::posix {

// Starts a program with its arguments (arguments[0] is the program) and
// tells whether it succeeded. Tests install their own; nullptr restores the
// one that spawns the program directly, never through a shell.
using Launcher = bool (*)(const std::vector<std::string>& arguments);
void SetLauncher(Launcher launcher);

} // namespace brv::os::posix
