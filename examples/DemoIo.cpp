#include "DemoIo.h"

#include "KRStv.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <new>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace DemoIo {

namespace {

// UTF-8 for the terminal and the input file, independent of the global locale. A wchar_t holds
// a code point where it has 32 bits and a UTF-16 code unit where it has 16 (Windows).
void AppendUtf8(std::string* out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
    }
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (cp >> 18));
        *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendWide(std::wstring* out, std::uint32_t cp) {
    if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
        cp -= 0x10000;
        *out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        *out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
        *out += static_cast<wchar_t>(cp);
    }
}

// The code point at text[*i], advancing *i past it; a lone surrogate stands for itself.
std::uint32_t NextCodePoint(const std::wstring& text, std::size_t* i) {
    auto cp = static_cast<std::uint32_t>(text[(*i)++]);
    if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF && *i < text.size()) {
        const auto low = static_cast<std::uint32_t>(text[*i]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++*i;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return cp;
}

}  // namespace

std::string ToUtf8(const std::wstring& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        AppendUtf8(&out, NextCodePoint(text, &i));
    }
    return out;
}

namespace {

// Decodes well-formed UTF-8 into *out. False, with *badByte the 1-based position of the first
// byte that does not start or continue a well-formed sequence, when the bytes are not UTF-8.
bool FromUtf8(const std::string& bytes, std::wstring* out, std::size_t* badByte) {
    out->clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t extra = lead < 0x80           ? 0
                                  : (lead >> 5) == 0x6  ? 1
                                  : (lead >> 4) == 0xE  ? 2
                                  : (lead >> 3) == 0x1E ? 3
                                                        : 4;
        std::uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        bool ok = extra < 4 && i + extra < bytes.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= kMin[extra] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            *badByte = i + 1;
            return false;
        }
        AppendWide(out, cp);
        i += extra + 1;
    }
    return true;
}

// A character that a terminal would act on instead of showing, or that would make an echo
// mislead: the C0 and C1 controls, DEL, the direction marks, embeddings, overrides and
// isolates, the line and paragraph separators, the byte-order mark and lone surrogates.
bool IsHidden(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF ||
           (cp >= 0xD800 && cp <= 0xDFFF);
}

// How much of a name or value an echo shows: longer texts are cut there.
constexpr std::size_t kEchoChars = 32;

}  // namespace

namespace {

// Appends text from *i on with its hidden characters and the backslash as escapes, at most
// `limit` characters; *i ends after the last one taken.
void AppendEscaped(std::wstring* out, const std::wstring& text, std::size_t* i, std::size_t limit) {
    for (std::size_t shown = 0; *i < text.size() && shown < limit; ++shown) {
        const std::uint32_t cp = NextCodePoint(text, i);
        wchar_t buf[16];
        if (cp == 0) {
            *out += L"\\0";
        } else if (cp == L'\t') {
            *out += L"\\t";
        } else if (cp == L'\n') {
            *out += L"\\n";
        } else if (cp == L'\r') {
            *out += L"\\r";
        } else if (cp == L'\\') {
            *out += L"\\\\";
        } else if (!IsHidden(cp)) {
            AppendWide(out, cp);
        } else {
            std::swprintf(buf, 16, cp < 0x100 ? L"\\x%02x" : L"\\u{%04x}",
                          static_cast<unsigned>(cp));
            *out += buf;
        }
    }
}

}  // namespace

std::wstring Escape(const std::wstring& text) {
    std::wstring out;
    std::size_t i = 0;
    AppendEscaped(&out, text, &i, text.size());
    return out;
}

std::wstring Echo(const std::wstring& text) {
    std::wstring out = L"\"";
    std::size_t i = 0;
    AppendEscaped(&out, text, &i, kEchoChars);
    out += L'"';
    if (i < text.size()) {
        std::size_t more = 0;
        while (i < text.size()) {
            NextCodePoint(text, &i);
            ++more;
        }
        out += L"\u2026(+" + std::to_wstring(more) + L")";
    }
    return out;
}

std::wstring ValueTypeName(Stv::EValueType type) {
    static const wchar_t* const kNames[] = {L"bool", L"int",      L"double",      L"string",
                                            L"time", L"duration", L"string-free", L"int-or-none"};
    return type >= 0 && type <= 7 ? kNames[type] : L"invalid";
}

std::wstring KindName(KRStvStorageVariable* stv) {
    KRStvStorageVariableTypesConstVisitor visitor(true);
    stv->Accept(&visitor);
    const KRStvStorageVariableTypesConst& types = visitor.m_types;
    if (types.m_pSysv != nullptr) {
        return L"system " + std::to_wstring(types.m_pSysv->GetTypeSysv());
    }
    if (types.m_pPhysStrv != nullptr) {
        return L"phys stream";
    }
    if (types.m_pStrv != nullptr) {
        return L"stream " + std::to_wstring(types.m_pStrv->GetStrvType());
    }
    return L"user-defined";
}

std::wstring ResultName(Stv::ECheckResult result) {
    return result == Stv::eCheckAccepted     ? L"accepted"
           : result == Stv::eCheckNotAllowed ? L"refused: not allowed"
           : result == Stv::eCheckUnreadable ? L"refused: unreadable"
                                             : L"refused: no variable";
}

void PrintTable(const Row& header, const std::vector<Row>& rows) {
    std::vector<std::size_t> widths(header.size());
    auto measure = [&](const Row& row) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    };
    measure(header);
    std::for_each(rows.begin(), rows.end(), measure);
    auto print = [&](const Row& row) {
        std::wstring line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) {
                line.append(widths[c] - row[c].size() + 2, L' ');
            }
        }
        line.erase(line.find_last_not_of(L' ') + 1);  // an empty last cell leaves no blanks
        std::cout << ToUtf8(line) << '\n';
    };
    print(header);
    Row rule;
    for (const std::size_t w : widths) {
        rule.emplace_back(w, L'-');
    }
    print(rule);
    for (const Row& row : rows) {
        print(row);
    }
}

namespace {

// Splits a byte stream into lines, reading it in chunks. A line ends at '\n' (a '\r' before it
// belongs to the line end) or at the end of the stream.
class LineReader {
public:
    enum class EStatus { eLine, eTooLong, eEnd, eError };

    explicit LineReader(std::FILE* file) : m_file(file) {}

    // The next line into *line; eTooLong when it held more than kLineLimit bytes (*line is
    // then empty), eEnd at the end of the stream, eError when reading failed (errno says why).
    EStatus Next(std::string* line) {
        line->clear();
        bool any = false;
        bool tooLong = false;
        for (;;) {
            if (m_pos == m_len) {
                m_len = std::fread(m_buf, 1, sizeof m_buf, m_file);
                m_pos = 0;
                if (m_len == 0) {
                    if (std::ferror(m_file) != 0) {
                        return EStatus::eError;
                    }
                    if (!any) {
                        return EStatus::eEnd;
                    }
                    return tooLong ? EStatus::eTooLong : EStatus::eLine;
                }
            }
            any = true;
            const char* begin = m_buf + m_pos;
            const auto* end = static_cast<const char*>(std::memchr(begin, '\n', m_len - m_pos));
            const auto n = static_cast<std::size_t>((end != nullptr ? end : m_buf + m_len) - begin);
            // One byte more than the limit may be the '\r' of a "\r\n".
            if (!tooLong && line->size() + n <= kLineLimit + 1) {
                line->append(begin, n);
            } else if (!tooLong) {
                tooLong = true;
                line->clear();
            }
            m_pos += n;
            if (end != nullptr) {
                ++m_pos;
                if (!line->empty() && line->back() == '\r') {
                    line->pop_back();
                }
                if (!tooLong && line->size() > kLineLimit) {
                    tooLong = true;
                    line->clear();
                }
                return tooLong ? EStatus::eTooLong : EStatus::eLine;
            }
        }
    }

private:
    std::FILE* m_file;
    char m_buf[16 * 1024];
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
};

void ReportLine(std::int32_t number, const std::wstring& what) {
    std::cerr << "line " << number << ": " << ToUtf8(what) << '\n';
}

}  // namespace

ReadResult ReadInputs(std::FILE* in, const char* program, const char* path,
                      const std::map<std::wstring, std::int32_t>& byName) {
    ReadResult result;
    LineReader reader(in);
    std::string bytes;
    std::wstring line;
    for (std::int32_t number = 1;; ++number) {
        const LineReader::EStatus status = reader.Next(&bytes);
        if (status == LineReader::EStatus::eEnd) {
            break;
        }
        if (status == LineReader::EStatus::eError) {
            std::cerr << program << ": cannot read " << path << " at line " << number << ": "
                      << std::strerror(errno) << '\n';
            ++result.unread;
            break;
        }
        if (status == LineReader::EStatus::eTooLong) {
            ReportLine(number,
                       L"cannot read: longer than " + std::to_wstring(kLineLimit) + L" bytes");
            ++result.unread;
            continue;
        }
        if (number == 1 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            bytes.erase(0, 3);
        }
        try {
            std::size_t badByte = 0;
            if (!FromUtf8(bytes, &line, &badByte)) {
                ReportLine(number,
                           L"cannot read: not UTF-8 (byte " + std::to_wstring(badByte) + L")");
                ++result.unread;
                continue;
            }
            if (line.find_first_not_of(L" \t") == std::wstring::npos || line.front() == L'#') {
                continue;
            }
            const std::size_t eq = line.find(L'=');
            const auto found =
                eq == std::wstring::npos ? byName.end() : byName.find(line.substr(0, eq));
            if (found == byName.end()) {
                ReportLine(number, eq == std::wstring::npos
                                       ? L"skipped: no '=' in " + Echo(line)
                                       : L"skipped: unknown variable " + Echo(line.substr(0, eq)));
                continue;
            }
            result.inputs.push_back({number, found->second, line.substr(eq + 1)});
        } catch (const std::bad_alloc&) {
            line = std::wstring();  // give back what the line took
            std::cerr << "line " << number << ": cannot read: out of memory\n";
            ++result.unread;
        }
    }
    return result;
}

void SetUp() {
#if defined(_WIN32)
    _putenv_s("TZ", "UTC");
    _tzset();
#else
    setenv("TZ", "UTC", 1);
    tzset();
#endif
    SetUpOutput();
}

void SetUpOutput() {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

std::FILE* OpenInput(const char* program, const char* path) {
    if (std::string(path) == "-") {
#if defined(_WIN32)
        _setmode(_fileno(stdin), _O_BINARY);  // line ends and bytes as they come
#endif
        return stdin;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::cerr << program << ": cannot open " << path << ": " << std::strerror(EISDIR) << '\n';
        return nullptr;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::cerr << program << ": cannot open " << path << ": " << std::strerror(errno) << '\n';
    }
    return file;
}

void CloseInput(std::FILE* file) {
    if (file != stdin) {
        std::fclose(file);
    }
}

}  // namespace DemoIo
