// Support of the fuzz targets: decoding a fuzz input into numbers and wide texts, and the
// check that ends a run with a report. Shared by the libFuzzer build and the replay test, so a
// failure looks the same in both: the failed condition, the input file, then abort().
#ifndef KRFUZZ_SUPPORT_H_
#define KRFUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace KRFuzz {

// The name of the input being replayed (empty under libFuzzer, which names it itself).
inline std::string& CurrentInput() {
    static std::string s_strName;
    return s_strName;
}

// A wide text for a report: ASCII as is, every other character as \x{...}.
inline std::string Escape(const std::wstring& text, std::size_t maxLength = 200) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < maxLength; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\x{%X}", static_cast<unsigned>(c));
            out += buf;
        }
    }
    if (text.size() > maxLength) {
        out += "...(" + std::to_string(text.size()) + " characters)";
    }
    return out;
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail, const char* file,
                              int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    if (!detail.empty()) {
        std::fprintf(stderr, "  %s\n", detail.c_str());
    }
    if (!CurrentInput().empty()) {
        std::fprintf(stderr, "  input: %s\n", CurrentInput().c_str());
    }
    std::fflush(stderr);
    std::abort();
}

// Reads the fuzz input front to back. Past its end every number is 0 and every text empty, so
// a target never has to test for the end.
//
// Characters: a byte below 0x80 is that ASCII character; a byte from 0x80 to 0xEF and the next
// byte give the character ((b - 0x80) << 8 | next), U+0000 to U+6FFF; a byte from 0xF0 to 0xFE
// and the next two give ((b - 0xF0) << 16 | next two), up to U+EFFFF; 0xFF and the next four
// bytes give any 32-bit value, negative wchar_t and numbers above U+10FFFF included.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) noexcept : m_p(data), m_end(data + size) {}

    bool AtEnd() const noexcept { return m_p == m_end; }
    std::size_t Remaining() const noexcept { return static_cast<std::size_t>(m_end - m_p); }

    std::uint8_t Byte() noexcept { return m_p != m_end ? *m_p++ : 0; }
    bool Bool() noexcept { return (Byte() & 1) != 0; }

    // sizeof(T) bytes, little-endian, as the bits of T.
    template <class T>
    T Bits() noexcept {
        static_assert(std::is_trivially_copyable_v<T>);
        // One copy of the bytes that are there; the rest stays 0.
        unsigned char buf[sizeof(T)] = {};
        const std::size_t n = Remaining() < sizeof(T) ? Remaining() : sizeof(T);
        if (n != 0) {
            std::memcpy(buf, m_p, n);
            m_p += n;
        }
        T value;
        std::memcpy(&value, buf, sizeof(T));
        return value;
    }

    // One character in the encoding described above.
    wchar_t Char() noexcept {
        const std::uint32_t b = Byte();
        if (b < 0x80) {
            return static_cast<wchar_t>(b);
        }
        if (b < 0xF0) {
            return static_cast<wchar_t>((b - 0x80) << 8 | Byte());
        }
        if (b < 0xFF) {
            const std::uint32_t hi = Byte();
            return static_cast<wchar_t>((b - 0xF0) << 16 | hi << 8 | Byte());
        }
        return static_cast<wchar_t>(Bits<std::uint32_t>());
    }

    // Characters up to the raw byte `separator` (consumed, not part of the text) or the end.
    std::wstring Text(std::uint8_t separator) {
        std::wstring text;
        while (m_p != m_end && *m_p != separator) {
            text.push_back(Char());
        }
        if (m_p != m_end) {
            ++m_p;
        }
        return text;
    }

    // All characters up to the end.
    std::wstring Rest() {
        std::wstring text;
        while (m_p != m_end) {
            text.push_back(Char());
        }
        return text;
    }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

}  // namespace KRFuzz

// Ends the run when `cond` is false; `detail` (a std::string expression) is evaluated only then.
#define KRFUZZ_CHECK_MSG(cond, detail)                                      \
    do {                                                                    \
        if (!(cond)) {                                                      \
            ::KRFuzz::Fail(#cond, std::string(detail), __FILE__, __LINE__); \
        }                                                                   \
    } while (false)
#define KRFUZZ_CHECK(cond) KRFUZZ_CHECK_MSG(cond, std::string())

#endif  // KRFUZZ_SUPPORT_H_
