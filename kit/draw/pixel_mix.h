// Pixel arithmetic shared by the picture draws: copying a row with the top
// byte cleared, and blending by each pixel's alpha, exactly as
// (s * alpha + d * (255 - alpha) + 127) / 255 per channel.
#ifndef VELMORA_KIT_DRAW_PIXEL_MIX_H
#define VELMORA_KIT_DRAW_PIXEL_MIX_H

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr uint32_t kRgbMask = 0xFFFFFFu;

// Red and blue side by side in one word; no sum reaches 2^16, where
// (x + 1 + (x >> 8)) >> 8 equals x / 255.
inline uint32_t MixPixel(uint32_t src, uint32_t dst, uint32_t alpha) {
    const uint32_t keep = 255 - alpha;
    uint32_t redBlue = (src & 0xFF00FFu) * alpha + (dst & 0xFF00FFu) * keep + 0x7F007Fu;
    redBlue = (redBlue + 0x10001u + (redBlue >> 8 & 0xFF00FFu)) >> 8 & 0xFF00FFu;
    uint32_t green = (src >> 8 & 0xFFu) * alpha + (dst >> 8 & 0xFFu) * keep + 0x7Fu;
    green = (green + 1 + (green >> 8)) >> 8;
    return redBlue | green << 8;
}

// Four at a time, in a form the compiler makes one vector operation of at
// -O2, where its loop vectoriser leaves such a loop alone.
inline void CopyRgbRow(const uint32_t* src, uint32_t* dst, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t four[4];
        std::memcpy(four, src + i, sizeof four);
        for (uint32_t& pixel : four) pixel &= kRgbMask;
        std::memcpy(dst + i, four, sizeof four);
    }
    for (; i < count; ++i) dst[i] = src[i] & kRgbMask;
}

#if defined(__SSE2__)
// Two pixels' channels in 16-bit lanes: the same sums and division as
// MixPixel, with each pixel's alpha spread over its four lanes.
inline __m128i MixLanes(__m128i src, __m128i dst) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(src, alpha), _mm_mullo_epi16(dst, keep));
    sum = _mm_add_epi16(sum, _mm_set1_epi16(127));
    sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_set1_epi16(1), _mm_srli_epi16(sum, 8)));
    return _mm_srli_epi16(sum, 8);
}
#endif

inline void BlendRow(const uint32_t* src, uint32_t* dst, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgb = _mm_set1_epi32(static_cast<int>(kRgbMask));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i low = MixLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i high = MixLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_and_si128(_mm_packus_epi16(low, high), rgb));
    }
#endif
    for (; i < count; ++i) dst[i] = MixPixel(src[i], dst[i], src[i] >> 24);
}

#endif
