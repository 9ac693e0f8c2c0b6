// Test support: wide texts shown in assertion messages.
#ifndef KRTEST_TEXT_H_
#define KRTEST_TEXT_H_

#include <cstdint>
#include <cstdio>
#include <string>

namespace KRTest {

// The text in double quotes, every character outside printable ASCII as \x{...}; texts longer
// than `maxChars` are cut and end in "...".
inline std::string Show(const std::wstring& text, std::size_t maxChars = 120) {
    std::string out = "\"";
    for (const wchar_t c : text.substr(0, maxChars)) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u >= 0x20 && u < 0x7F) {
            out.push_back(static_cast<char>(u));
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\x{%X}", static_cast<unsigned>(u));
            out += buf;
        }
    }
    out += text.size() > maxChars ? "\"..." : "\"";
    return out;
}

}  // namespace KRTest

#endif  // KRTEST_TEXT_H_
