// CP932 to Unicode for one character, by the C library's converter.
#ifndef VELMORA_TOOLS_FONT_GEN_CP932_CODE_POINT_H
#define VELMORA_TOOLS_FONT_GEN_CP932_CODE_POINT_H

#include <iconv.h>

#include <cstddef>
#include <cstdint>

class Cp932Decoder {
public:
    Cp932Decoder();
    ~Cp932Decoder();
    Cp932Decoder(const Cp932Decoder&) = delete;
    Cp932Decoder& operator=(const Cp932Decoder&) = delete;

    bool ok() const { return converter_ != reinterpret_cast<iconv_t>(-1); }
    // False when the bytes are not exactly one CP932 character.
    bool Decode(const unsigned char* bytes, size_t length, uint32_t& codePoint);

private:
    iconv_t converter_;
};

#endif
