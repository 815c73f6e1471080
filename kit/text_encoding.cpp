#include "kit/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

std::string Cp932ToUtf8(const char* text) {
    std::string result;
    if (!text) return result;
    size_t inLeft = std::strlen(text);
    bool plainAscii = true;
    for (size_t i = 0; i < inLeft; ++i) plainAscii &= static_cast<unsigned char>(text[i]) < 0x80;
    if (plainAscii) return std::string(text, inLeft);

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
