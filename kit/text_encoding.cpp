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
                         : MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text + at, take, out, 2);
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
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0,
                                          nullptr, nullptr);
    std::string result(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &result[0], bytes, nullptr,
                            nullptr);
    return result;
}

#else

std::string Cp932ToUtf8(const char* text) {
    std::string result;
    if (!text) return result;
    size_t inLeft = std::strlen(text);
    if (PlainAscii(text, inLeft)) return std::string(text, inLeft);

    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        for (size_t i = 0; i < inLeft; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            result += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return result;
    }
    char* in = const_cast<char*>(text);
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t status = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<size_t>(out - buffer));
        if (status == static_cast<size_t>(-1) && errno != E2BIG) {
            // Not CP932 here: mark it and go on after the byte.
            result += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return result;
}

#endif
