#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using utf8util::utf8_conversion_error;

struct TextCase {
    std::string utf8;
    UTF16String utf16;
};

TEST(Utf8, ConvertsBothWays)
{
    const TextCase cases[] = {
        {"", u""},
        {"Brolvane Pedals", u"Brolvane Pedals"},
        {"\xC3\xA9t\xC3\xA9", {0x00E9, u't', 0x00E9}},           // two-byte forms
        {"\xE2\x82\xAC 5", {0x20AC, u' ', u'5'}},                 // three-byte form
        {"\xEF\xBF\xBF", {0xFFFF}},                               // top of the BMP
        {"a\xF0\x9F\x8E\xB8z", {u'a', 0xD83C, 0xDFB8, u'z'}},     // U+1F3B8 as a pair
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},                   // U+10FFFF
        {std::string("a\0b", 3), UTF16String(u"a\0b", 3)},        // embedded zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8util::UTF8ToUTF16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf8util::UTF16ToUTF8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Utf8, CStringFormStopsAtTheZeroAndAcceptsNull)
{
    EXPECT_EQ(utf8util::UTF8ToUTF16(static_cast<const char*>(nullptr)), UTF16String());
    EXPECT_EQ(utf8util::UTF8ToUTF16(""), UTF16String());
    EXPECT_EQ(utf8util::UTF8ToUTF16("ab\0cd"), UTF16String(u"ab"));
}

TEST(Utf8, InvalidUtf8ThrowsWithDirectionAndCode)
{
    const char* invalid[] = {
        "\xFF",                 // never a UTF-8 byte
        "ok\x80",               // stray continuation byte
        "\xC0\xAF",             // overlong '/'
        "\xE0\x80\xAF",         // overlong, three bytes
        "\xF0\x80\x80\xAF",     // overlong, four bytes
        "\xED\xA0\x80",         // encoded high surrogate
        "\xED\xBF\xBF",         // encoded low surrogate
        "\xF4\x90\x80\x80",     // above U+10FFFF
        "\xF5\x80\x80\x80",     // lead byte beyond the range
        "\xE2\x82",             // truncated at the end
        "\xF0\x9F\x8E",         // truncated four-byte form
        "\xE2\x82z",            // continuation missing in the middle
    };
    for (const char* text : invalid) {
        for (int form = 0; form < 2; ++form) {
            try {
                if (form == 0)
                    utf8util::UTF8ToUTF16(std::string(text));
                else
                    utf8util::UTF8ToUTF16(text);
                ADD_FAILURE() << "no error for " << text;
            } catch (const utf8_conversion_error& e) {
                EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence found in input string.");
                EXPECT_EQ(e.direction(), 1);
                EXPECT_EQ(e.error_code(), 1113u);
                const utf8_conversion_error copy = e;
                EXPECT_STREQ(copy.what(), e.what());
                EXPECT_EQ(copy.error_code(), e.error_code());
            }
        }
    }
}

TEST(Utf8, UnpairedSurrogatesBecomeReplacementCharacters)
{
    const TextCase cases[] = {
        {"\xEF\xBF\xBD", {0xD800}},                          // lone high
        {"a\xEF\xBF\xBD" "b", {u'a', 0xDC00, u'b'}},         // lone low
        {"\xEF\xBF\xBD" "x", {0xD83C, u'x'}},                // high without its low
        {"\xEF\xBF\xBD\xEF\xBF\xBD", {0xDFB8, 0xD83C}},      // pair in the wrong order
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8util::UTF16ToUTF8(c.utf16), c.utf8);
}

TEST(Utf8, LenientFormReplacesEachIllFormedSequence)
{
    const TextCase cases[] = {
        {"", u""},
        {"G\xC3\xBCte \xF0\x9F\x8E\xB8", {u'G', 0xFC, u't', u'e', u' ', 0xD83C, 0xDFB8}},
        {"a\xFF" "b", {u'a', 0xFFFD, u'b'}},
        {"\xC3", {0xFFFD}},                                   // cut short
        {"\xE2\x82", {0xFFFD}},                               // cut short after a valid start
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                       // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},           // encoded surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // above U+10FFFF
        {std::string("\0x", 2), {0, u'x'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8util::UTF8ToUTF16Replacing(c.utf8), c.utf16) << c.utf8;
}

} // namespace
