// CP932 (Shift_JIS) text as the game stores it.
#ifndef VELMORA_KIT_TEXT_ENCODING_H
#define VELMORA_KIT_TEXT_ENCODING_H

#include <string>

// 0x81-0x9F and 0xE0-0xFC start a two-byte character.
inline bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// For the window system and the file system. A byte sequence that is not
// CP932 becomes U+FFFD, so the result is always valid UTF-8.
std::string Cp932ToUtf8(const char* text);

#ifndef _WIN32
// For standard error: the text in an iconv character set (the locale's);
// what it cannot hold becomes "?".
std::string Cp932ToCodeset(const char* text, const char* codeset);
// For the log: a UTF-8 file name in CP932; what CP932 cannot hold becomes "?".
std::string Utf8ToCp932(const char* text);
#endif

#ifdef _WIN32
// The same for the wide-character calls of Windows.
std::wstring Cp932ToWide(const char* text);
#endif

#endif
