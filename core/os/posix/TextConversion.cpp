// UTF-8/UTF-16 conversion with the conventions of the Windows calls
// (length query with capacity 0, 0 and an error code on failure).
#include "core/os/OSServices.h"

namespace brv::os {

namespace {

const char32_t kReplacement = 0xFFFD;

// Decodes one well-formed UTF-8 sequence at text[i]. Returns the bytes it
// takes, or 0 when the sequence is ill-formed; *valid then holds the length of
// its longest valid start (at least 1), the unit that one U+FFFD replaces.
size_t DecodeOne(const unsigned char* text, size_t length, size_t i, char32_t* cp, size_t* valid)
{
    const unsigned char lead = text[i];
    *valid = 1;
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    size_t count;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    char32_t value = lead & (0x3F >> (count - 1));
    for (size_t k = 1; k < count; ++k) {
        if (i + k >= length)
            return 0;
        const unsigned char b = text[i + k];
        const bool inRange = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!inRange)
            return 0;
        value = (value << 6) | (b & 0x3F);
        *valid = k + 1;
    }
    *cp = value;
    return count;
}

// Stores a unit when there is room; counts it either way. False when a
// caller's buffer is too small.
template <typename Unit>
bool Put(Unit unit, Unit* out, size_t capacity, size_t* n)
{
    if (out) {
        if (*n >= capacity)
            return false;
        out[*n] = unit;
    }
    ++*n;
    return true;
}

size_t Fail(uint32_t code, uint32_t* error)
{
    if (error)
        *error = code;
    return 0;
}

} // namespace

size_t ConvertUTF8ToUTF16(const char* text, size_t length, char16_t* out, size_t capacity, bool strict,
                          uint32_t* error)
{
    if (!text || length == 0)
        return Fail(kErrorInvalidParameter, error);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    char16_t* target = capacity ? out : nullptr;
    size_t n = 0;
    for (size_t i = 0; i < length;) {
        char32_t cp;
        size_t valid;
        const size_t used = DecodeOne(bytes, length, i, &cp, &valid);
        if (used == 0) {
            if (strict)
                return Fail(kErrorNoUnicodeTranslation, error);
            cp = kReplacement;
            i += valid;
        } else {
            i += used;
        }
        bool room;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            room = Put(char16_t(0xD800 + (cp >> 10)), target, capacity, &n) &&
                   Put(char16_t(0xDC00 + (cp & 0x3FF)), target, capacity, &n);
        } else {
            room = Put(char16_t(cp), target, capacity, &n);
        }
        if (!room)
            return Fail(kErrorInsufficientBuffer, error);
    }
    return n;
}

size_t ConvertUTF16ToUTF8(const char16_t* text, size_t length, char* out, size_t capacity, uint32_t* error)
{
    if (!text || length == 0)
        return Fail(kErrorInvalidParameter, error);
    char* target = capacity ? out : nullptr;
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        bool room;
        if (cp < 0x80) {
            room = Put(char(cp), target, capacity, &n);
        } else if (cp < 0x800) {
            room = Put(char(0xC0 | (cp >> 6)), target, capacity, &n) &&
                   Put(char(0x80 | (cp & 0x3F)), target, capacity, &n);
        } else if (cp < 0x10000) {
            room = Put(char(0xE0 | (cp >> 12)), target, capacity, &n) &&
                   Put(char(0x80 | ((cp >> 6) & 0x3F)), target, capacity, &n) &&
                   Put(char(0x80 | (cp & 0x3F)), target, capacity, &n);
        } else {
            room = Put(char(0xF0 | (cp >> 18)), target, capacity, &n) &&
                   Put(char(0x80 | ((cp >> 12) & 0x3F)), target, capacity, &n) &&
                   Put(char(0x80 | ((cp >> 6) & 0x3F)), target, capacity, &n) &&
                   Put(char(0x80 | (cp & 0x3F)), target, capacity, &n);
        }
        if (!room)
            return Fail(kErrorInsufficientBuffer, error);
    }
    return n;
}

} // namespace brv::os
