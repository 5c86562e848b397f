#pragma once
#include <cstdint>

// A four-character id as a 32-bit constant, first character in the most
// significant byte (what a multi-character literal gives, without its warning).
constexpr uint32_t FourCC(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}
