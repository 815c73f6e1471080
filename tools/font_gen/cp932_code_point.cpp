/*
 * Wraps one iconv converter, opened once and reused for each character.
 */
#include "tools/font_gen/cp932_code_point.h"

Cp932Decoder::Cp932Decoder() : converter_(iconv_open("UTF-32LE", "CP932")) {}

Cp932Decoder::~Cp932Decoder() {
    // A failed open leaves no converter to close.
    if (ok()) iconv_close(converter_);
}

bool Cp932Decoder::Decode(const unsigned char* bytes, size_t length, uint32_t& codePoint) {
    char input[2];
    if (!ok() || length == 0 || length > sizeof input) return false;
    for (size_t i = 0; i < length; ++i) input[i] = static_cast<char>(bytes[i]);
    // Puts the converter back into its initial state, so an earlier failed call cannot affect this
    // one.
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    // Room for two code points, so that a code that expands shows as such.
    unsigned char output[8];
    char* in = input;
    size_t inLeft = length;
    char* out = reinterpret_cast<char*>(output);
    size_t outLeft = sizeof output;
    if (iconv(converter_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) return false;
    // All input must be used up and give exactly four bytes, one UTF-32 unit; a code that expands
    // to two gives eight and is refused.
    if (inLeft != 0 || sizeof output - outLeft != 4) return false;
    codePoint = static_cast<uint32_t>(output[0]) | static_cast<uint32_t>(output[1]) << 8 |
                static_cast<uint32_t>(output[2]) << 16 | static_cast<uint32_t>(output[3]) << 24;
    return true;
}
