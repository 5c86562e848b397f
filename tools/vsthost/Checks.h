#pragma once
// The command-line host's check runs: what a VST 2.4 host may expect of a
// plug-in module, two renders compared, and the editor in a host window.
#include <string>

namespace vsthost {

// Runs the checks against fresh instances of the module at `path`, printing
// one line per failure on standard output. The number of failures, or -1
// with *error set when the module does not load.
int CheckPlugin(const std::string& path, std::string* error);

// Compares two WAV files of the same rate, channels and length: every sample
// finite and the peak difference below `limitDb` dBFS. Prints the peak
// difference; false with *error set when they differ or cannot be read.
bool CompareWavs(const std::string& a, const std::string& b, double limitDb, std::string* error);

// Where a click goes in the editor, in its own pixels.
struct EditorClick {
    bool given = false;
    int x = 0, y = 0;
};

// Opens the module's editor in a host window, idles it, clicks (when given:
// the click must reach the host as exactly one automation), closes it and
// checks its window is gone. Prints what it saw; false with *error set on a
// failure. Needs a window system the host can create windows in.
bool RunEditor(const std::string& path, const EditorClick& click, std::string* error);

} // namespace vsthost
