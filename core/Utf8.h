#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

// UTF-16 text as the Windows boundary takes it; a 16-bit type on every
// platform (wchar_t is 32 bits outside Windows).
using UTF16String = std::u16string;

namespace utf8util {

// A failed conversion: the message, the direction and the platform's error
// code at the failure (1113 for invalid UTF-8).
class utf8_conversion_error : public std::runtime_error {
public:
    enum : int32_t { kUTF16ToUTF8 = 0, kUTF8ToUTF16 = 1 };
    utf8_conversion_error(const char* message, int32_t direction, uint32_t errorCode)
        : std::runtime_error(message), conversionDirection(direction), code(errorCode) {}
    int32_t direction() const { return conversionDirection; }
    uint32_t error_code() const { return code; }

private:
    int32_t conversionDirection;
    uint32_t code;
};

// Strict: overlong forms, encoded surrogates, values above U+10FFFF and
// truncated sequences throw. Embedded zero bytes convert like any other.
UTF16String UTF8ToUTF16(const std::string& text);
// Reads up to the terminating zero; a null pointer gives an empty result.
UTF16String UTF8ToUTF16(const char* text);
// Lenient: every ill-formed sequence (encoded surrogates included) becomes
// U+FFFD, so text from anywhere converts without an error.
UTF16String UTF8ToUTF16Replacing(const std::string& text);
// An unpaired surrogate becomes U+FFFD.
std::string UTF16ToUTF8(const UTF16String& text);

} // namespace utf8util
