/*
 * Converts between UTF-8 and UTF-16 in two passes over the operating-system layer: the first asks
 * for the length, the second fills a string of that size. The UTF-8 entry points share one helper
 * and differ in strictness and in how they find the input length. A failure in either pass becomes
 * an exception carrying the direction and the platform's code.
 */
#include "core/Utf8.h"

#include "core/os/OSServices.h"

#include <cstring>

namespace utf8util {

namespace {

UTF16String ToUTF16(const char* text, size_t length, bool strict)
{
    // The conversion services report empty input as an error, so it is answered here without a
    // call.
    if (length == 0)
        return {};
    uint32_t error = 0;
    const size_t needed = brv::os::ConvertUTF8ToUTF16(text, length, nullptr, 0, strict, &error);
    if (needed == 0)
        throw utf8_conversion_error(error == brv::os::kErrorNoUnicodeTranslation
                                        ? "Invalid UTF-8 sequence found in input string."
                                        : "Can't get length of UTF-16 string (MultiByteToWideChar failed).",
                                    utf8_conversion_error::kUTF8ToUTF16, error);
    UTF16String result(needed, u'\0');
    // In strict mode the length pass has already rejected ill-formed input, so the lenient flag
    // here yields the same units.
    const size_t written = brv::os::ConvertUTF8ToUTF16(text, length, &result[0], needed, false, &error);
    if (written == 0)
        throw utf8_conversion_error("Can't convert string from UTF-8 to UTF-16 (MultiByteToWideChar failed).",
                                    utf8_conversion_error::kUTF8ToUTF16, error);
    result.resize(written);
    return result;
}

} // namespace

UTF16String UTF8ToUTF16(const std::string& text) { return ToUTF16(text.data(), text.size(), true); }

UTF16String UTF8ToUTF16(const char* text) { return text ? ToUTF16(text, std::strlen(text), true) : UTF16String(); }

UTF16String UTF8ToUTF16Replacing(const std::string& text) { return ToUTF16(text.data(), text.size(), false); }

std::string UTF16ToUTF8(const UTF16String& text)
{
    if (text.empty())
        return {};
    uint32_t error = 0;
    // The size can't be told from text.size(): one unit takes 1 to 3 bytes, a surrogate pair 4.
    const size_t needed = brv::os::ConvertUTF16ToUTF8(text.data(), text.size(), nullptr, 0, &error);
    if (needed == 0)
        throw utf8_conversion_error("Can't get length of UTF-8 string (WideCharToMultiByte failed).",
                                    utf8_conversion_error::kUTF16ToUTF8, error);
    std::string result(needed, '\0');
    const size_t written = brv::os::ConvertUTF16ToUTF8(text.data(), text.size(), &result[0], needed, &error);
    if (written == 0)
        throw utf8_conversion_error("Can't convert string from UTF-16 to UTF-8 (WideCharToMultiByte failed).",
                                    utf8_conversion_error::kUTF16ToUTF8, error);
    result.resize(written);
    return result;
}

} // namespace utf8util
