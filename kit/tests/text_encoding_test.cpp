#include "kit/text_encoding.h"
#include "testing/hex_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The same answers from glibc's iconv and from Windows' code page 932. The
// single bytes 0x80, 0xA0 and 0xFD-0xFF are left out: glibc refuses them,
// Windows maps them to U+0080 and U+F8F0-U+F8F3.
TEST(Cp932ToUtf8, ConvertsAsCodePage932AndMarksWhatIsNotCp932) {
    struct Case {
        const char* what;
        const char* cp932;
        const char* utf8;
    };
    const Case cases[] = {
        {"nothing", "", ""},
        {"ASCII", "Velmora 1P", "Velmora 1P"},
        {"a backslash stays one", "\\", "\\"},
        {"hiragana", "\x82\xa0\x82\xf1", "\xE3\x81\x82\xE3\x82\x93"},
        {"half-width katakana", "\xb1", "\xEF\xBD\xB1"},
        {"the wave dash is the full-width tilde", "\x81\x60", "\xEF\xBD\x9E"},
        {"full-width backslash", "\x81\x5f", "\xEF\xBC\xBC"},
        {"NEC special", "\x87\x40", "\xE2\x91\xA0"},
        {"IBM extension", "\xfa\x40", "\xE2\x85\xB0"},
        {"kanji among ASCII", "Esc\x82\xc5\x8f\x49\x97\xb9",
         "Esc\xE3\x81\xA7\xE7\xB5\x82\xE4\xBA\x86"},
        {"a lead byte at the end", "A\x82", "A\xEF\xBF\xBD"},
        {"a lead byte before a byte that cannot follow it", "\x82\x20x", "\xEF\xBF\xBD x"},
        {"an unassigned pair", "\x85\x40", "\xEF\xBF\xBD@"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(Cp932ToUtf8(c.cp932)), Hex(c.utf8)) << c.what;
    EXPECT_EQ(Cp932ToUtf8(nullptr), "");
}

}  // namespace

#ifndef _WIN32
namespace {

// Standard error in the user's locale, and file names into the log.
TEST(LocaleText, ConvertsIntoTheLocalesCharacterSetAndFileNamesIntoCp932) {
    struct Case {
        const char* what;
        std::string (*convert)(const char*);
        const char* in;
        const char* out;
    };
    // clang-format off
    const Case cases[] = {
        {"UTF-8 locale", [](const char* t) { return Cp932ToCodeset(t, "UTF-8"); },
         "Esc\x82\xc5\x8f\x49\x97\xb9", "Esc\xE3\x81\xA7\xE7\xB5\x82\xE4\xBA\x86"},
        {"EUC-JP locale", [](const char* t) { return Cp932ToCodeset(t, "EUC-JP"); },
         "Esc\x82\xc5\x8f\x49\x97\xb9", "Esc\xA4\xC7\xBD\xAA\xCE\xBB"},
        // One "?" per character, whatever its length: no trail byte may
        // come out as a letter of its own.
        {"C locale", [](const char* t) { return Cp932ToCodeset(t, "ANSI_X3.4-1968"); },
         "Esc\x82\xc5\x8f\x49\x97\xb9!", "Esc??" "?!"},
        {"Latin-1 locale", [](const char* t) { return Cp932ToCodeset(t, "ISO-8859-1"); },
         "\x82\xa0" "A", "?A"},
        {"a UTF-8 name in CP932", Utf8ToCp932, "/tmp/\xE6\x97\xA5\xE6\x9C\xAC",
         "/tmp/\x93\xfa\x96\x7b"},
        {"what CP932 lacks", Utf8ToCp932, "caf\xC3\xA9-\xF0\x9F\x98\x80.png", "caf?-?.png"},
        {"bytes that are not UTF-8", Utf8ToCp932, "a\xFF\xFE" "b", "a??b"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Hex(c.convert(c.in)), Hex(c.out)) << c.what;
}

}  // namespace
#endif
