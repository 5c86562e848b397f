#pragma once
#include "core/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Small platform helpers. None keeps state; all may run on any thread. Text
// is UTF-8; a conversion error (utf8util::utf8_conversion_error) passes to
// the caller.

// Opens an absolute path to an existing regular file, or an http/https
// address, with the desktop's default program. Anything else (a leading '-',
// control characters, other schemes, relative or missing paths) returns false
// without starting anything.
bool ShellOpen(std::string target);

// A stdio handle for a UTF-8 path and a stdio mode ("rb", "w" ...), or null.
FILE* OpenFileUTF8(std::string path, std::string mode);
// The same for C strings (the XML document's save opens its file with it).
FILE* TiXmlFOpenUTF8(const char* path, const char* mode);

// One text value of the machine's or the current user's settings: true and
// *out set when it exists as text, false and *out unchanged otherwise.
bool ReadRegistryStringLocalMachine(UTF16String keyPath, UTF16String valueName, UTF16String* out,
                                    bool use64BitView);
bool ReadRegistryStringCurrentUser(UTF16String keyPath, UTF16String valueName, UTF16String* out,
                                   bool use64BitView);

// The code's bytes from the most significant down, ending before a zero byte.
std::string FourCharCodeToString(uint32_t code);
// The first four characters (padded with 'x') from the least significant byte
// up; so "ab" gives a code that FourCharCodeToString reads as "xxba".
uint32_t StringToFourCharCode(std::string text);

// Rounds each value to `decimals` places (half up, floor(v * 10^d + 0.5) / 10^d).
// Values that are not finite or whose scaled value does not fit 32 bits stay
// as they are; so do all values when decimals is negative.
void RoundValues(std::vector<float>* values, int decimals);
