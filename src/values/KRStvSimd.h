// Scanning helpers of the values family: the first differing character of two texts, and
// which characters of a short text are digits or lie within per-position bounds, a block at a
// time. KRSTV_SIMD_SSE2 says whether the SSE2 blocks are used (every x86-64 unless the build
// asks for the scalar paths with KRSTV_NO_SIMD); the scalar paths give the same answers.
#ifndef KRSTV_SIMD_H_
#define KRSTV_SIMD_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) && !defined(KRSTV_NO_SIMD)
#define KRSTV_SIMD_SSE2 1
#include <emmintrin.h>
#endif

namespace Stv::detail {

// The index of the first character in which a[0, n) and b[0, n) differ, n when none does.
// Sixteen bytes are compared at a time where SSE2 is there (every x86-64), eight on other
// little-endian machines; the first differing character comes from the lowest differing bit.
inline std::size_t MismatchIndex(const wchar_t* a, const wchar_t* b, std::size_t n) noexcept {
    std::size_t i = 0;
#if defined(KRSTV_SIMD_SSE2)
    constexpr std::size_t kPerBlock = 16 / sizeof(wchar_t);
    for (; i + kPerBlock <= n; i += kPerBlock) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i same = sizeof(wchar_t) == 4 ? _mm_cmpeq_epi32(x, y) : _mm_cmpeq_epi16(x, y);
        const auto differ = static_cast<unsigned>(~_mm_movemask_epi8(same)) & 0xFFFFu;
        if (differ != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(differ)) / sizeof(wchar_t);
        }
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::size_t kPerWord = sizeof(std::uint64_t) / sizeof(wchar_t);
        for (; i + kPerWord <= n; i += kPerWord) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a + i, sizeof x);
            std::memcpy(&y, b + i, sizeof y);
            if (x != y) {
                return i +
                       static_cast<std::size_t>(std::countr_zero(x ^ y)) / (8 * sizeof(wchar_t));
            }
        }
    }
#endif
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// A character's distance from '0' as an unsigned number: a digit exactly when below ten, for
// 16- and 32-bit wchar_t alike.
inline std::uint32_t DigitOf(wchar_t c) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c)) - U'0';
}

// Whether p[0, n) are all digits.
inline bool AllDigits(const wchar_t* p, std::size_t n) noexcept {
    std::uint32_t bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        bad |= DigitOf(p[i]) > 9 ? 1u : 0u;
    }
    return bad == 0;
}

// Bit i set where p[i] is not a digit, for n <= 32. A block of characters at a time where
// SSE2 is there, the last block overlapping the one before it, so that nothing past p[n - 1]
// is read and no character is looked at one by one.
#if defined(KRSTV_SIMD_SSE2)
inline std::uint32_t NonDigitBlock(const wchar_t* p) noexcept {
    // A digit is below ten after subtracting '0', unsigned; SSE2 compares signed numbers, so
    // both sides have their top bit flipped.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (sizeof(wchar_t) == 4) {
        const __m128i offset = _mm_set1_epi32(static_cast<int>(0x80000000u - U'0'));
        const __m128i limit = _mm_set1_epi32(static_cast<int>(0x80000000u + 10));
        const __m128i digit = _mm_cmplt_epi32(_mm_add_epi32(x, offset), limit);
        return ~static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(digit))) & 0xFu;
    } else {
        const __m128i offset = _mm_set1_epi16(static_cast<short>(0x8000 - u'0'));
        const __m128i limit = _mm_set1_epi16(static_cast<short>(0x8000 + 10));
        const __m128i digit = _mm_cmplt_epi16(_mm_add_epi16(x, offset), limit);
        // One byte per character, then one bit per byte.
        return ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(digit, digit))) &
               0xFFu;
    }
}
#endif

inline std::uint32_t NonDigitMask(const wchar_t* p, std::size_t n) noexcept {
    std::uint32_t mask = 0;
#if defined(KRSTV_SIMD_SSE2)
    constexpr std::size_t kPerBlock = 16 / sizeof(wchar_t);
    if (n >= kPerBlock) {
        std::size_t i = 0;
        for (; i + kPerBlock < n; i += kPerBlock) {
            mask |= NonDigitBlock(p + i) << i;
        }
        return mask | NonDigitBlock(p + n - kPerBlock) << (n - kPerBlock);
    }
#endif
    for (std::size_t i = 0; i < n; ++i) {
        mask |= (DigitOf(p[i]) > 9 ? 1u : 0u) << i;
    }
    return mask;
}

// The bytes of two texts of 1 to 8 characters classified (bit i of a mask for character i of
// the first text, bit 8 + i for character i of the second; bits from a text's length on clear):
// the digits, the digits '0' and the characters equal to `c` and to `d`; and each text as 8
// bytes, a
// digit as its value and anything else, or nothing, as 0. A character outside 0-255 counts as
// byte 0 or 255, so that none looks like an ASCII one. Reads nothing outside the texts.
struct ByteClasses {
    std::uint32_t digits;
    std::uint32_t zeros;
    std::uint32_t equalC;
    std::uint32_t equalD;
    std::uint64_t valuesX;
    std::uint64_t valuesY;
};

inline std::uint64_t ByteOf(wchar_t c) noexcept {
    const auto u = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
    return u < 256 ? u : 255;
}

#if defined(KRSTV_SIMD_SSE2)
// The first min(n, 3) characters of p[0, n), n >= 1, as bytes, without a branch.
inline std::uint64_t FirstBytes3(const wchar_t* p, std::size_t n) noexcept {
    const std::uint64_t second = n > 1 ? ByteOf(p[1]) : 0;
    const std::uint64_t third = n > 2 ? ByteOf(p[2]) : 0;
    return ByteOf(p[0]) | (second << 8) | (third << 16);
}

// A text of 4 to 8 characters as eight 16-bit lanes: its first four characters, then its last
// four shifted down to their places (zeros beyond the text); four zeros of kNone as nothing.
inline __m128i ShortLanes(const wchar_t* p, std::size_t n) noexcept {
    static constexpr wchar_t kNone[4] = {};
    const wchar_t* first = n >= 4 ? p : kNone;
    const wchar_t* last = n >= 4 ? p + n - 4 : kNone;
    __m128i x;
    if constexpr (sizeof(wchar_t) == 4) {
        x = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(last)));
    } else {
        x = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(last)));
    }
    // Lanes 4-7 hold characters n-4 to n-1: 8 - n lanes down, within the upper half.
    const __m128i moved = _mm_srl_epi64(x, _mm_cvtsi32_si128(static_cast<int>(16 * ((8 - n) & 7))));
    return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(moved), _mm_castsi128_pd(x)));
}
#else
// One text of 1 to 8 characters as bytes, character by character.
inline std::uint64_t ShortBytesOf(const wchar_t* p, std::size_t n) noexcept {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        v |= ByteOf(p[i]) << (8 * i);
    }
    return v;
}
#endif

inline ByteClasses ClassifyShortTexts(const wchar_t* a, std::size_t na, const wchar_t* b,
                                      std::size_t nb, unsigned char c, unsigned char d) noexcept {
#if defined(KRSTV_SIMD_SSE2)
    // A text shorter than 4 characters is read as bytes one by one.
    const auto few = [](const wchar_t* p, std::size_t n) -> std::uint64_t {
        return n < 4 ? FirstBytes3(p, n) : 0;
    };
    const __m128i v = _mm_or_si128(
        _mm_packus_epi16(ShortLanes(a, na), ShortLanes(b, nb)),
        _mm_set_epi64x(static_cast<long long>(few(b, nb)), static_cast<long long>(few(a, na))));
    const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(9)), t);
    const __m128i values = _mm_and_si128(t, digit);
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(digit)),
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(t, _mm_setzero_si128()))),
            static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))))),
            static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(d))))),
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(values)),
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(values, values)))};
#else
    const std::uint64_t x = ShortBytesOf(a, na);
    const std::uint64_t y = ShortBytesOf(b, nb);
    ByteClasses m{0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const std::uint64_t byte = ((i < 8 ? x : y) >> (8 * (i % 8))) & 0xFF;
        const bool digit = byte - '0' < 10;
        m.digits |= (digit ? 1u : 0u) << i;
        m.zeros |= (byte == '0' ? 1u : 0u) << i;
        m.equalC |= (byte == c ? 1u : 0u) << i;
        m.equalD |= (byte == d ? 1u : 0u) << i;
        (i < 8 ? m.valuesX : m.valuesY) |= (digit ? byte - '0' : 0) << (8 * (i % 8));
    }
    return m;
#endif
}

#if defined(KRSTV_SIMD_SSE2)
// Characters as bytes, for checks against per-position bounds: a character outside 0-255
// becomes 0 or 255 (saturation), which no bound of an ASCII character lets through.
inline __m128i LoadBlock(const wchar_t* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The bytes of p[0, 16).
inline __m128i PackBytes16(const wchar_t* p) noexcept {
    if constexpr (sizeof(wchar_t) == 4) {
        return _mm_packus_epi16(_mm_packs_epi32(LoadBlock(p), LoadBlock(p + 4)),
                                _mm_packs_epi32(LoadBlock(p + 8), LoadBlock(p + 12)));
    } else {
        return _mm_packus_epi16(LoadBlock(p), LoadBlock(p + 8));
    }
}

// The bytes of a[0, 8) in lanes 0-7 and of b[0, 8) in lanes 8-15.
inline __m128i PackBytes8x2(const wchar_t* a, const wchar_t* b) noexcept {
    if constexpr (sizeof(wchar_t) == 4) {
        return _mm_packus_epi16(_mm_packs_epi32(LoadBlock(a), LoadBlock(a + 4)),
                                _mm_packs_epi32(LoadBlock(b), LoadBlock(b + 4)));
    } else {
        return _mm_packus_epi16(LoadBlock(a), LoadBlock(b));
    }
}

// Inclusive bounds of each of 16 bytes.
struct ByteBounds {
    alignas(16) unsigned char lo[16];
    alignas(16) unsigned char hi[16];
};

inline bool WithinBounds(__m128i v, const ByteBounds& b) noexcept {
    const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(b.lo));
    const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(b.hi));
    const __m128i outside = _mm_or_si128(_mm_subs_epu8(v, hi), _mm_subs_epu8(lo, v));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) == 0xFFFF;
}
#endif

}  // namespace Stv::detail

#endif  // KRSTV_SIMD_H_
