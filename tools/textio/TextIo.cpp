/*
 * Turns a stream of name=value lines into checked results and renders them as text. LineReader
 * cuts the stream into byte lines, ReadInputs decodes them and resolves each name to a variable's
 * handle, and Check runs the checkers on one input and gathers the outcome in a Checked.
 * CheckedRow makes a row for PrintTable from it, CheckedJson a JSON object. Echo and Escape share
 * AppendEscaped, so both write the same escapes. Lines are numbered from 1, and the number stays
 * with an input up to its output.
 */
#include "TextIo.h"

#include "KRStv.h"
#include "KRStvUtf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <new>

namespace TextIo {

using Stv::detail::NextCodePoint;

std::string ToUtf8(const std::wstring& text) {
    return Stv::detail::ToUtf8(text);
}

namespace {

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

// Appends text from *i on with its hidden characters and the backslash as escapes, at most
// `limit` characters; *i ends after the last one taken.
void AppendEscaped(std::wstring* out, const std::wstring& text, std::size_t* i, std::size_t limit) {
    // The limit counts code points taken from the text, not characters written: a line feed uses
    // up one, though its escape is two characters long. NextCodePoint moves *i on, which is what
    // ends the loop.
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
            Stv::detail::AppendWide(out, cp);
        } else {
            // Hidden code points reach at most 0xFEFF, so the longest escape has eight characters
            // and fits the buffer with its terminator.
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
    // A text has no more code points than wide characters, so this limit cuts nothing.
    AppendEscaped(&out, text, &i, text.size());
    return out;
}

std::wstring Echo(const std::wstring& text) {
    std::wstring out = L"\"";
    std::size_t i = 0;
    AppendEscaped(&out, text, &i, kEchoChars);
    out += L'"';
    // The rest is counted in code points, as the limit is: a text of 40 shows 32 and ends in (+8).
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
    // A string cannot be built from null, so a type without a name borrows the one of eVtInvalid,
    // which has to exist.
    const wchar_t* name = Stv::GetValueTypeName(type);
    return name != nullptr ? name : Stv::GetValueTypeName(Stv::eVtInvalid);
}

std::wstring KindName(KRStvStorageVariable* stv) {
    // The casts below are unchecked: each relies on GetStvKind having told the variable's class
    // correctly.
    switch (Stv::GetStvKind(*stv)) {
        case Stv::eStvKindSystem:
            return L"system " +
                   std::to_wstring(static_cast<KRStvSystemVariable*>(stv)->GetTypeSysv());
        case Stv::eStvKindPhysStream:
            return L"phys stream";
        case Stv::eStvKindStream:
            return L"stream " +
                   std::to_wstring(static_cast<KRStvStreamVariable*>(stv)->GetStrvType());
        default:
            return L"user-defined";
    }
}

std::string ResultKey(Stv::ECheckResult result) {
    const wchar_t* name = Stv::GetCheckResultName(result);
    return ToUtf8(name != nullptr ? name : Stv::GetCheckResultName(Stv::eCheckNoVariable));
}

std::wstring ResultName(Stv::ECheckResult result) {
    // The tool's name in words: "not-allowed" is "refused: not allowed".
    const std::string key = ResultKey(result);
    // Each char is widened by itself, which is right only while the library's names are ASCII.
    std::wstring words(key.begin(), key.end());
    std::replace(words.begin(), words.end(), L'-', L' ');
    return result == Stv::eCheckAccepted ? words : L"refused: " + words;
}

void PrintTable(const Row& header, const std::vector<Row>& rows) {
    // There is one width per header cell, so a row must not have more cells than the header; a
    // shorter row is fine.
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
                // The widths were measured over these same rows, so the difference cannot go below
                // zero. A cell of 1 character in a column 8 wide gets 8 - 1 + 2 = 9 blanks.
                line.append(widths[c] - row[c].size() + 2, L' ');
            }
        }
        // For a line of blanks alone the search gives npos, and npos + 1 is 0, so the whole line
        // is erased.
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

    // The stream stays the caller's to close. Chunks are read ahead of the line being given, so
    // nothing else should read from it meanwhile.
    explicit LineReader(std::FILE* file) : m_file(file) {}

    // The next line into *line; eTooLong when it held more than kLineLimit bytes (*line is
    // then empty), eEnd at the end of the stream, eError when reading failed (errno says why).
    EStatus Next(std::string* line) {
        line->clear();
        // Tells a last line without '\n' from the end of the stream: "a\nb" gives a, b and then
        // eEnd, while "a\n" gives a and then eEnd.
        bool any = false;
        bool tooLong = false;
        for (;;) {
            if (m_pos == m_len) {
                m_len = std::fread(m_buf, 1, sizeof m_buf, m_file);
                m_pos = 0;
                if (m_len == 0) {
                    // An error takes precedence over a partly gathered line, which is not passed
                    // off as a complete one.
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
                // From here on the bytes of the line are passed over without being stored, up to
                // its '\n', so that the next call starts at the following line.
                tooLong = true;
                line->clear();
            }
            m_pos += n;
            if (end != nullptr) {
                ++m_pos;
                // Looked up in the gathered line and not in the buffer, so a "\r\n" split between
                // two chunks is still recognized.
                if (!line->empty() && line->back() == '\r') {
                    line->pop_back();
                }
                // Of 65537 bytes before the '\n', a final '\r' has just been dropped and leaves
                // 65536, which pass; without it the line is one byte too long.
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

ReadResult ReadInputs(std::FILE* in, const char* program, const std::string& name,
                      const KRStvStorageVariableContainer& stvs) {
    ReadResult result;
    LineReader reader(in);
    std::string bytes;
    std::wstring line;
    // Skipped and unreadable lines are numbered too, so the numbers match those an editor shows.
    for (std::int32_t number = 1;; ++number) {
        const LineReader::EStatus status = reader.Next(&bytes);
        if (status == LineReader::EStatus::eEnd) {
            break;
        }
        if (status == LineReader::EStatus::eError) {
            std::cerr << program << ": cannot read " << name << " at line " << number << ": "
                      << std::strerror(errno) << '\n';
            // The failure counts as one unread line, however much of the stream was left.
            ++result.unread;
            break;
        }
        if (status == LineReader::EStatus::eTooLong) {
            ReportLine(number,
                       L"cannot read: longer than " + std::to_wstring(kLineLimit) + L" bytes");
            ++result.unread;
            continue;
        }
        // Removed before decoding, since the mark would otherwise become part of the first name or
        // hide a leading '#'. A line shorter than three bytes simply compares unequal.
        if (number == 1 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            bytes.erase(0, 3);
        }
        try {
            std::size_t badByte = 0;
            if (!Stv::detail::FromUtf8(bytes, &line, &badByte)) {
                ReportLine(number,
                           L"cannot read: not UTF-8 (byte " + std::to_wstring(badByte) + L")");
                ++result.unread;
                continue;
            }
            // An empty line meets the first condition, so front() is not called on it. The '#' has
            // to be the very first character: after a blank it is part of a name.
            if (line.find_first_not_of(L" \t") == std::wstring::npos || line.front() == L'#') {
                continue;
            }
            // Splits at the first '=' and trims neither side: "a=b=c" gives the name "a" and the
            // text "b=c", while "a =b" looks up "a " with its blank.
            const std::size_t eq = line.find(L'=');
            const std::vector<std::int32_t> found = eq == std::wstring::npos
                                                        ? std::vector<std::int32_t>()
                                                        : stvs.GetHstvsByName(line.substr(0, eq));
            // Such a line could be read, so it is reported without adding to `unread`.
            if (found.empty()) {
                ReportLine(number, eq == std::wstring::npos
                                       ? L"skipped: no '=' in " + Echo(line)
                                       : L"skipped: unknown variable " + Echo(line.substr(0, eq)));
                continue;
            }
            result.inputs.push_back({number, found.front(), line.substr(eq + 1)});
        } catch (const std::bad_alloc&) {
            // Assigning a new string releases the buffer, which clear() would keep. The message is
            // then streamed in pieces, as ReportLine would need memory for its strings.
            line = std::wstring();  // give back what the line took
            std::cerr << "line " << number << ": cannot read: out of memory\n";
            ++result.unread;
        }
    }
    return result;
}

// The input has to come from ReadInputs with the same container: its handle is resolved again
// here, and CheckedRow and CheckedJson use the variable without a test for null.
Checked Check(const KRStvStorageVariableContainer& stvs, const Input& input) {
    Checked c;
    c.input = input;
    c.stv = stvs.GetStv(input.hstv);
    c.result =
        KRStvValueCheckerContainer::Instance()->CheckText(c.stv, input.text, &c.value, &c.display);
    // A refused value that was readable, such as a not-allowed one, has its canonical text as
    // well.
    if (c.result != Stv::eCheckUnreadable) {
        c.canonical = c.value.GetAsString();
    }
    return c;
}

// The order of these eight cells has to match CheckedRow, because PrintTable pairs them by
// position.
Row CheckedHeader() {
    return {L"line",  L"variable",  L"kind",   L"value type",
            L"input", L"canonical", L"result", L"display"};
}

// A not-allowed input shows its canonical text but "-" as display. Echo puts quotes around real
// texts, so an input that is itself a dash differs from the bare dash of a missing one.
Row CheckedRow(const Checked& c) {
    return {std::to_wstring(c.input.line),
            c.stv->GetName(),
            KindName(c.stv),
            ValueTypeName(c.stv->GetValueType()),
            Echo(c.input.text),
            c.result == Stv::eCheckUnreadable ? L"-" : Echo(c.canonical),
            ResultName(c.result),
            c.result == Stv::eCheckAccepted ? Echo(c.display) : L"-"};
}

// The texts go in whole, without Echo's cut. No quotes are added here, so AppendJsonString has to
// write them; the bare null thus differs from a text that reads "null". The line feed after the
// object is left to the caller.
std::string CheckedJson(const Checked& c) {
    using Stv::detail::AppendJsonString;
    std::string line = "{\"line\": " + std::to_string(c.input.line) + ", \"variable\": ";
    AppendJsonString(&line, c.stv->GetName());
    line += ", \"input\": ";
    AppendJsonString(&line, c.input.text);
    line += ", \"canonical\": ";
    if (c.result == Stv::eCheckUnreadable) {
        line += "null";
    } else {
        AppendJsonString(&line, c.canonical);
    }
    line += ", \"result\": ";
    AppendJsonString(&line, std::string_view(ResultKey(c.result)));
    line += ", \"display\": ";
    if (c.result == Stv::eCheckAccepted) {
        AppendJsonString(&line, c.display);
    } else {
        line += "null";
    }
    return line + '}';
}

}  // namespace TextIo
