// Scanning helpers of the values family, a block of characters at a time: the first differing
// character of two texts, which characters of a short text are digits, and the bytes of short
// texts classified or checked against per-position bounds. Two units give the same answers: the
// portable one, always compiled, and the SSE2 one beside it where the target has SSE2. Scan
// picks the SSE2 unit there unless the build asks for the portable one (KRSTV_NO_SIMD). No
// intrinsic is used outside this header.
#ifndef KRSTV_SIMD_H_
#define KRSTV_SIMD_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Whether the SSE2 unit is built is decided here alone, never by hand.
#if defined(KRSTV_SIMD_SSE2)
#error "KRSTV_SIMD_SSE2 is set by KRStvSimd.h; build with KRSTV_NO_SIMD for the portable unit"
#endif
#if defined(__SSE2__) && !defined(KRSTV_NO_SIMD)
#define KRSTV_SIMD_SSE2 1
#include <emmintrin.h>
#endif

namespace Stv::detail {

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

// A character as a byte: a character outside 0-255 counts as 255, so that none looks like an
// ASCII one.
inline std::uint64_t ByteOf(wchar_t c) noexcept {
    const auto u = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
    return u < 256 ? u : 255;
}

// The bytes of two texts of 1 to 8 characters classified (bit i of a mask for character i of
// the first text, bit 8 + i for character i of the second; bits from a text's length on clear):
// the digits, the digits '0' and the characters equal to `c` and to `d`; and each text as 8
// bytes, a digit as its value and anything else, or nothing, as 0. A character outside 0-255
// is none of these.
struct ByteClasses {
    std::uint32_t digits;
    std::uint32_t zeros;
    std::uint32_t equalC;
    std::uint32_t equalD;
    std::uint64_t valuesX;
    std::uint64_t valuesY;

    bool operator==(const ByteClasses&) const = default;
};

// Inclusive bounds of each of 16 bytes, all of them ASCII characters: a character outside
// 0-255 is within none.
struct ByteBounds {
    alignas(16) unsigned char lo[16];
    alignas(16) unsigned char hi[16];
};

namespace simd {

// The portable unit: characters one by one, or eight bytes at a time in a 64-bit word.
struct Portable {
    // The index of the first character in which a[0, n) and b[0, n) differ, n when none does.
    // Eight bytes at a time on little-endian machines: the first differing character comes
    // from the lowest differing bit.
    static std::size_t MismatchIndex(const wchar_t* a, const wchar_t* b, std::size_t n) noexcept {
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::size_t kPerWord = sizeof(std::uint64_t) / sizeof(wchar_t);
            for (; i + kPerWord <= n; i += kPerWord) {
                std::uint64_t x = 0;
                std::uint64_t y = 0;
                std::memcpy(&x, a + i, sizeof x);
                std::memcpy(&y, b + i, sizeof y);
                if (x != y) {
                    return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) /
                                   (8 * sizeof(wchar_t));
                }
            }
        }
        while (i < n && a[i] == b[i]) {
            ++i;
        }
        return i;
    }

    // Bit i set where p[i] is not a digit, for n <= 32.
    static std::uint32_t NonDigitMask(const wchar_t* p, std::size_t n) noexcept {
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < n; ++i) {
            mask |= (DigitOf(p[i]) > 9 ? 1u : 0u) << i;
        }
        return mask;
    }

    // NonDigitMask of a text of at most 12 characters (an int's).
    static std::uint32_t NonDigitMaskShort(const wchar_t* p, std::size_t n) noexcept {
        return NonDigitMask(p, n);
    }

    // The ByteClasses of a[0, na) and b[0, nb), both of 1 to 8 characters; reads nothing
    // outside the texts.
    static ByteClasses ClassifyShortTexts(const wchar_t* a, std::size_t na, const wchar_t* b,
                                          std::size_t nb, unsigned char c,
                                          unsigned char d) noexcept {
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
    }

    // Sixteen characters as bytes (ByteOf), for checks against per-position bounds.
    class Bytes16 {
    public:
        // The bytes of p[0, 16).
        explicit Bytes16(const wchar_t* p) noexcept {
            for (std::size_t i = 0; i < 16; ++i) {
                m_bytes[i] = static_cast<unsigned char>(ByteOf(p[i]));
            }
        }
        // The bytes of a[0, 8) in lanes 0-7 and of b[0, 8) in lanes 8-15.
        Bytes16(const wchar_t* a, const wchar_t* b) noexcept {
            for (std::size_t i = 0; i < 8; ++i) {
                m_bytes[i] = static_cast<unsigned char>(ByteOf(a[i]));
                m_bytes[8 + i] = static_cast<unsigned char>(ByteOf(b[i]));
            }
        }

        // Whether every byte lies within its bounds.
        bool Within(const ByteBounds& b) const noexcept {
            bool ok = true;
            for (std::size_t i = 0; i < 16; ++i) {
                ok &= m_bytes[i] >= b.lo[i] && m_bytes[i] <= b.hi[i];
            }
            return ok;
        }

        // Whether any byte is a digit from '1' to '9'.
        bool AnyNonZeroDigit() const noexcept {
            bool any = false;
            for (const unsigned char c : m_bytes) {
                any |= c > '0' && c <= '9';
            }
            return any;
        }

    private:
        unsigned char m_bytes[16];
    };

private:
    // One text of 1 to 8 characters as bytes, character by character.
    static std::uint64_t ShortBytesOf(const wchar_t* p, std::size_t n) noexcept {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            v |= ByteOf(p[i]) << (8 * i);
        }
        return v;
    }
};

#if defined(KRSTV_SIMD_SSE2)
// The SSE2 unit (every x86-64): sixteen bytes at a time. Where a block would reach past a
// text's end, it is moved back to overlap the block before it, so that nothing past the text
// is read.
struct Sse2 {
    static std::size_t MismatchIndex(const wchar_t* a, const wchar_t* b, std::size_t n) noexcept {
        std::size_t i = 0;
        constexpr std::size_t kPerBlock = 16 / sizeof(wchar_t);
        for (; i + kPerBlock <= n; i += kPerBlock) {
            const __m128i x = Load(a + i);
            const __m128i y = Load(b + i);
            const __m128i same =
                sizeof(wchar_t) == 4 ? _mm_cmpeq_epi32(x, y) : _mm_cmpeq_epi16(x, y);
            const auto differ = static_cast<unsigned>(~_mm_movemask_epi8(same)) & 0xFFFFu;
            if (differ != 0) {
                return i + static_cast<std::size_t>(std::countr_zero(differ)) / sizeof(wchar_t);
            }
        }
        while (i < n && a[i] == b[i]) {
            ++i;
        }
        return i;
    }

    // The last block overlaps the one before it: no character is looked at one by one.
    static std::uint32_t NonDigitMask(const wchar_t* p, std::size_t n) noexcept {
        std::uint32_t mask = 0;
        constexpr std::size_t kPerBlock = 16 / sizeof(wchar_t);
        if (n >= kPerBlock) {
            std::size_t i = 0;
            for (; i + kPerBlock < n; i += kPerBlock) {
                mask |= NonDigitBlock(p + i) << i;
            }
            return mask | NonDigitBlock(p + n - kPerBlock) << (n - kPerBlock);
        }
        return Portable::NonDigitMask(p, n);
    }

    // With 32-bit wchar_t, three blocks of four cover up to twelve characters whatever the
    // length, without a loop.
    static std::uint32_t NonDigitMaskShort(const wchar_t* p, std::size_t n) noexcept {
        if constexpr (sizeof(wchar_t) == 4) {
            if (n >= 4) {
                const std::size_t middle = n < 8 ? n - 4 : 4;
                return NonDigitBlock(p) | NonDigitBlock(p + middle) << middle |
                       NonDigitBlock(p + n - 4) << (n - 4);
            }
        }
        return NonDigitMask(p, n);
    }

    static ByteClasses ClassifyShortTexts(const wchar_t* a, std::size_t na, const wchar_t* b,
                                          std::size_t nb, unsigned char c,
                                          unsigned char d) noexcept {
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
        return {
            static_cast<std::uint32_t>(_mm_movemask_epi8(digit)),
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(t, _mm_setzero_si128()))),
            static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))))),
            static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(d))))),
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(values)),
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(values, values)))};
    }

    // Characters as bytes by saturation: a character outside 0-255 becomes 0 or 255, which no
    // bound of an ASCII character lets through.
    class Bytes16 {
    public:
        explicit Bytes16(const wchar_t* p) noexcept {
            if constexpr (sizeof(wchar_t) == 4) {
                m_v = _mm_packus_epi16(_mm_packs_epi32(Load(p), Load(p + 4)),
                                       _mm_packs_epi32(Load(p + 8), Load(p + 12)));
            } else {
                m_v = _mm_packus_epi16(Load(p), Load(p + 8));
            }
        }
        Bytes16(const wchar_t* a, const wchar_t* b) noexcept {
            if constexpr (sizeof(wchar_t) == 4) {
                m_v = _mm_packus_epi16(_mm_packs_epi32(Load(a), Load(a + 4)),
                                       _mm_packs_epi32(Load(b), Load(b + 4)));
            } else {
                m_v = _mm_packus_epi16(Load(a), Load(b));
            }
        }

        bool Within(const ByteBounds& b) const noexcept {
            const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(b.lo));
            const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(b.hi));
            const __m128i outside = _mm_or_si128(_mm_subs_epu8(m_v, hi), _mm_subs_epu8(lo, m_v));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) == 0xFFFF;
        }

        bool AnyNonZeroDigit() const noexcept {
            const __m128i nonZero = _mm_and_si128(_mm_cmpgt_epi8(m_v, _mm_set1_epi8('0')),
                                                  _mm_cmplt_epi8(m_v, _mm_set1_epi8(':')));
            return _mm_movemask_epi8(nonZero) != 0;
        }

    private:
        __m128i m_v;
    };

private:
    static __m128i Load(const wchar_t* p) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }

    // Bit i set where p[i] is not a digit, for the characters of one block.
    static std::uint32_t NonDigitBlock(const wchar_t* p) noexcept {
        // A digit is below ten after subtracting '0', unsigned; SSE2 compares signed numbers,
        // so both sides have their top bit flipped.
        const __m128i x = Load(p);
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

    // The first min(n, 3) characters of p[0, n), n >= 1, as bytes, without a branch.
    static std::uint64_t FirstBytes3(const wchar_t* p, std::size_t n) noexcept {
        const std::uint64_t second = n > 1 ? ByteOf(p[1]) : 0;
        const std::uint64_t third = n > 2 ? ByteOf(p[2]) : 0;
        return ByteOf(p[0]) | (second << 8) | (third << 16);
    }

    // A text of 4 to 8 characters as eight 16-bit lanes: its first four characters, then its
    // last four shifted down to their places (zeros beyond the text); four zeros of kNone as
    // nothing.
    static __m128i ShortLanes(const wchar_t* p, std::size_t n) noexcept {
        static constexpr wchar_t kNone[4] = {};
        const wchar_t* first = n >= 4 ? p : kNone;
        const wchar_t* last = n >= 4 ? p + n - 4 : kNone;
        __m128i x;
        if constexpr (sizeof(wchar_t) == 4) {
            x = _mm_packs_epi32(Load(first), Load(last));
        } else {
            x = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(last)));
        }
        // Lanes 4-7 hold characters n-4 to n-1: 8 - n lanes down, within the upper half.
        const __m128i moved =
            _mm_srl_epi64(x, _mm_cvtsi32_si128(static_cast<int>(16 * ((8 - n) & 7))));
        return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(moved), _mm_castsi128_pd(x)));
    }
};

// The unit that the values family scans with.
using Scan = Sse2;
#else
using Scan = Portable;
#endif

}  // namespace simd

// The first differing character of two texts, by the chosen unit (see simd::Portable).
inline std::size_t MismatchIndex(const wchar_t* a, const wchar_t* b, std::size_t n) noexcept {
    return simd::Scan::MismatchIndex(a, b, n);
}

}  // namespace Stv::detail

#endif  // KRSTV_SIMD_H_
