#include "kit/text_encoding.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace {

bool PlainAscii(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

}  // namespace

#ifdef _WIN32

std::wstring Cp932ToWide(const char* text) {
    std::wstring result;
    if (!text) return result;
    const size_t length = std::strlen(text);
    // A character at a time, so that a byte that is not CP932 becomes
    // U+FFFD and the next one is read afresh, as glibc's iconv does.
    for (size_t at = 0; at < length;) {
        const bool lead = IsCp932LeadByte(static_cast<unsigned char>(text[at]));
        const int take = lead && at + 1 < length ? 2 : 1;
        wchar_t out[2];
        const int made = lead && take == 1 ? 0
                                           : MultiByteToWideChar(932, MB_ERR_INVALID_CHARS,
                                                                 text + at, take, out, 2);
        if (made > 0) {
            result.append(out, static_cast<size_t>(made));
            at += static_cast<size_t>(take);
        } else {
            result += L'\xFFFD';
            ++at;
        }
    }
    return result;
}

std::string Cp932ToUtf8(const char* text) {
    if (!text) return std::string();
    if (PlainAscii(text, std::strlen(text))) return text;
    const std::wstring wide = Cp932ToWide(text);
    const int wideLength = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &result[0], bytes, nullptr,
                            nullptr);
    return result;
}

#else

namespace {

// Text from one iconv encoding to another; a byte sequence that cannot be
// read or written becomes `replacement` and the next byte is read afresh.
std::string Convert(const char* text, size_t length, const char* to, const char* from,
                    const char* replacement) {
    std::string result;
    const bool utf8Source = std::strcmp(from, "UTF-8") == 0;
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        for (size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            result += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return result;
    }
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t status = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<size_t>(out - buffer));
        if (status == static_cast<size_t>(-1) && errno != E2BIG) {
            result += replacement;
            ++in;
            --inLeft;
            // The rest of a UTF-8 character the target cannot hold goes
            // with its first byte.
            while (utf8Source && inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
                ++in;
                --inLeft;
            }
        }
    }
    iconv_close(converter);
    return result;
}

}  // namespace

std::string Cp932ToUtf8(const char* text) {
    if (!text) return std::string();
    const size_t length = std::strlen(text);
    if (PlainAscii(text, length)) return std::string(text, length);
    return Convert(text, length, "UTF-8", "CP932", "\xEF\xBF\xBD");
}

std::string Cp932ToCodeset(const char* text, const char* codeset) {
    if (!text) return std::string();
    const size_t length = std::strlen(text);
    if (PlainAscii(text, length)) return std::string(text, length);
    const std::string utf8 = Cp932ToUtf8(text);
    if (!codeset || std::strcmp(codeset, "UTF-8") == 0) return utf8;
    // By way of UTF-8, where every character is whole, so that one the
    // target lacks is dropped entirely rather than byte by byte.
    return Convert(utf8.data(), utf8.size(), codeset, "UTF-8", "?");
}

std::string Utf8ToCp932(const char* text) {
    if (!text) return std::string();
    const size_t length = std::strlen(text);
    if (PlainAscii(text, length)) return std::string(text, length);
    return Convert(text, length, "CP932", "UTF-8", "?");
}

#endif
