// The example program of the storage variable library. It walks the road through the library
// once: texts for the module's system variables, a container of variables of every kind,
// lookups, values made from text, checked, kept and formatted, all printed as tables.
//
//   krstv_demo          checks and formats a built-in sample
//   krstv_demo FILE     checks and formats the name=value lines of FILE ('-': standard input)
//
// Exit status: 0 when every line was read (a refused value is a result, not an error), 1 when
// the input cannot be opened, 2 when some lines could not be read (longer than the line limit,
// not UTF-8, out of memory, a read error); each such line is reported on standard error.
#include "KRGenConvert.h"
#include "KRGenOsInfo.h"
#include "KRStv.h"
#include "KRStvDemoModule.h"
#include "Txts.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr auto kScopeStation = static_cast<Stv::EScope>(1);
constexpr auto kStrvTypeLog = static_cast<Stv::EStrvType>(1);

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

std::string ToUtf8(const std::wstring& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        AppendUtf8(&out, NextCodePoint(text, &i));
    }
    return out;
}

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

// A text from the input as it is echoed: in double quotes, with hidden characters and the
// backslash written as escapes (\t, \r, \n, \0, \\, \x1b, \u{202e}), cut after kEchoChars
// characters with a mark that says how many more there were: "The quick brown"…(+38).
std::wstring Echo(const std::wstring& text) {
    std::wstring out = L"\"";
    std::size_t shown = 0;
    std::size_t i = 0;
    for (; i < text.size() && shown < kEchoChars; ++shown) {
        const std::uint32_t cp = NextCodePoint(text, &i);
        wchar_t buf[16];
        if (cp == 0) {
            out += L"\\0";
        } else if (cp == L'\t') {
            out += L"\\t";
        } else if (cp == L'\n') {
            out += L"\\n";
        } else if (cp == L'\r') {
            out += L"\\r";
        } else if (cp == L'\\') {
            out += L"\\\\";
        } else if (!IsHidden(cp)) {
            AppendWide(&out, cp);
        } else {
            std::swprintf(buf, 16, cp < 0x100 ? L"\\x%02x" : L"\\u{%04x}",
                          static_cast<unsigned>(cp));
            out += buf;
        }
    }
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

// The one table printer: columns as wide as their widest cell, two blanks apart.
using Row = std::vector<std::wstring>;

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

std::wstring ValueTypeName(Stv::EValueType type) {
    static const wchar_t* const kNames[] = {L"bool", L"int",      L"double",      L"string",
                                            L"time", L"duration", L"string-free", L"int-or-none"};
    return type >= 0 && type <= 7 ? kNames[type] : L"invalid";
}

// The kind of a variable, told by the visitor of typed views.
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

// The parts of a definition that checking and formatting look at, in short; a format mask
// that the formatter cannot use is marked.
std::wstring Definition(KRStvStorageVariable* stv) {
    std::wstring text;
    auto add = [&text](const std::wstring& part) { text += (text.empty() ? L"" : L"; ") + part; };
    if (stv->GetValueUnit() != Stv::g_ValueUnitInvalid) {
        add(L"unit " + stv->GetValueUnit());
    }
    if (stv->GetPrecision() != -1) {
        add(L"precision " + std::to_wstring(stv->GetPrecision()));
    }
    if (const Stv::Range range = stv->GetRange();
        stv->GetPredefinitionType() == Stv::ePredefTypeRange && !range.IsEmpty()) {
        add(L"range " + Gen::convert2str(range.m_dMin) + L" to " + Gen::convert2str(range.m_dMax));
    }
    std::wstring list;
    for (const std::wstring& entry : stv->GetPredefinedString()) {
        list += (list.empty() ? L"" : L", ") + entry;
    }
    if (!list.empty()) {
        add(stv->GetValueType() == Stv::eVtBool ? L"labels " + list
            : stv->IsOtherValueAllowed()        ? L"suggested " + list
                                                : L"one of " + list);
    }
    if (!stv->GetFormat().empty()) {
        const bool valid = KRStvValueFormatterContainer::Instance()->IsFormatValid(stv);
        add(L"mask " + Echo(stv->GetFormat()) + (valid ? L"" : L" (not valid)"));
    }
    KRStvStorageVariableTypesConstVisitor visitor(true);
    stv->Accept(&visitor);
    if (const KRStvPhysStreamVariable* phys = visitor.m_types.m_pPhysStrv; phys != nullptr) {
        add(phys->GetPhysType() + L" in " + phys->GetPhysUnit());
    }
    return text;
}

// The road, step 2: one system variable per registered kind, then the host's own variables.
// The container owns every variable from AddStv on.
void CreateVariables(KRStvStorageVariableContainer* stvs) {
    for (KRStvSystemVariable* sysv : KRStvStorageVariablesFactory::CreateAllSystemVariables()) {
        stvs->AddStv(sysv);
    }

    Stv::Properties temperature(L"Temperature", L"Water temperature", kScopeStation, Stv::eVtDouble,
                                L"°C", Stv::Notation(1, false), true, false);
    temperature.m_ePredefType = Stv::ePredefTypeRange;
    temperature.m_range = Stv::Range(-40.0, 125.0);

    Stv::Properties heater(L"Heater", L"Heater switch", kScopeStation, Stv::eVtBool, true, false);
    heater.m_vecPredefinedString = {L"off", L"on"};  // the labels of false and true

    Stv::Properties mode(L"Mode", L"Operating mode", kScopeStation, Stv::eVtString, true, false);
    mode.m_ePredefType = Stv::ePredefTypeList;
    mode.m_vecPredefinedString = {L"Auto", L"Manual", L"Service"};

    Stv::Properties start(L"Start", L"Start of the run", kScopeStation, Stv::eVtTime,
                          Stv::g_ValueUnitInvalid, Stv::Notation(L"yyyy-MM-dd HH:mm"), true, true);
    Stv::Properties cycle(L"Cycle", L"Length of a cycle", kScopeStation, Stv::eVtDuration,
                          Stv::g_ValueUnitInvalid, Stv::Notation(L"H:mm"), true, true);
    Stv::Properties batch(L"Batch", L"Batch number, empty for none", kScopeStation,
                          Stv::eVtIntOrNone, true, true);
    Stv::Properties pumps(L"Pumps", L"Pumps running", kScopeStation, Stv::eVtInt, true, true);
    Stv::Properties note(L"Note", L"Free note", kScopeStation, Stv::eVtStringFree, true, true);
    // A mask with a letter that no time field has: the formatter writes it as itself, and the
    // variables table marks the mask.
    Stv::Properties stop(L"Stop", L"End of the run", kScopeStation, Stv::eVtTime,
                         Stv::g_ValueUnitInvalid, Stv::Notation(L"yyyy-QQ-dd HH:mm"), true, true);
    for (const Stv::Properties* properties :
         {&temperature, &heater, &mode, &start, &cycle, &batch, &pumps, &note, &stop}) {
        stvs->AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(*properties));
    }

    // Stream variables always take free text (value type 6), whatever the definition says.
    stvs->AddStv(KRStvStorageVariablesFactory::CreateStreamVariable(
        kStrvTypeLog, Stv::Properties(L"Log", L"Event log stream", kScopeStation,
                                      Stv::eVtStringFree, false, true)));
    stvs->AddStv(KRStvStorageVariablesFactory::CreatePhysStreamVariable(
        L"pressure", L"bar",
        Stv::Properties(L"Pressure", L"Pressure sensor stream", kScopeStation, Stv::eVtStringFree,
                        false, true)));
}

std::wstring JoinHandles(const std::vector<std::int32_t>& handles) {
    std::wstring text;
    for (const std::int32_t h : handles) {
        text += (text.empty() ? L"" : L" ") + std::to_wstring(h);
    }
    return text.empty() ? L"-" : text;
}

// The road, step 3: every variable by handle, the handles by kind and by system kind.
void PrintVariables(const KRStvStorageVariableContainer& stvs) {
    std::vector<Row> rows;
    for (const std::int32_t h : stvs.GetStvHandles()) {
        KRStvStorageVariable* stv = stvs.GetStv(h);
        rows.push_back({std::to_wstring(h), stv->GetName(), KindName(stv),
                        ValueTypeName(stv->GetValueType()), stv->GetDescription(),
                        Definition(stv)});
    }
    std::cout << "Variables\n\n";
    PrintTable({L"handle", L"name", L"kind", L"value type", L"description", L"definition"}, rows);

    std::cout << '\n'
              << ToUtf8(L"By kind: user-defined " + JoinHandles(stvs.GetUdvHandles()) +
                        L"; system " + JoinHandles(stvs.GetSysvHandles()) + L"; stream " +
                        JoinHandles(stvs.GetStrvHandles()) + L" (physical " +
                        JoinHandles(stvs.GetStrvHandles(Stv::eStrvTypePhys)) + L")")
              << '\n';
    std::wstring bySysv;
    for (const Stv::ETypeSysv kind : KRStvStorageVariablesFactory::GetAllIdentifiers()) {
        bySysv += (bySysv.empty() ? L"" : L", ") + std::to_wstring(kind) + L" -> " +
                  std::to_wstring(stvs.GetSysvHandle(kind));
    }
    std::cout << ToUtf8(L"By system kind: " + bySysv) << "\n\n";
}

// One input: the variable it names and its text. The value key under which an accepted value
// is kept is the input's line number.
struct Input {
    std::int32_t line;
    std::int32_t hstv;
    std::wstring text;
};

std::vector<Input> BuiltInSample(const std::map<std::wstring, std::int32_t>& byName) {
    static const wchar_t* const kSample[][2] = {
        {L"Temperature", L"21.5"},
        {L"Temperature", L"-40"},
        {L"Temperature", L"130"},
        {L"Temperature", L"warm"},
        {L"Heater", L"true"},
        {L"Heater", L"0"},
        {L"Heater", L"yes"},
        {L"Mode", L"Manual"},
        {L"Mode", L"manual"},
        {L"Start", L"2026-03-01T08:30:00Z"},
        {L"Start", L"2026-02-30T08:00:00"},
        {L"Cycle", L"1.02:00:00"},
        {L"Cycle", L"90 min"},
        {L"Batch", L"0042"},
        {L"Batch", L""},
        {L"Pumps", L"+3"},
        {L"Pumps", L"2.5"},
        {L"Note", L"  spaces are kept  "},
        {L"Station name", L"Weir 7"},
        {L"Sample interval", L"1.5"},
        {L"Last service", L"2025-11-04T10:00:00+01:00"},
        {L"Log", L"pump 2 started"},
        {L"Pressure", L"1.013"},
    };
    std::vector<Input> inputs;
    for (const auto& [name, text] : kSample) {
        inputs.push_back({static_cast<std::int32_t>(inputs.size() + 1), byName.at(name), text});
    }
    return inputs;
}

// The longest line that is read, in bytes without its line end; a longer line is reported and
// skipped, and never held in memory whole.
constexpr std::size_t kLineLimit = 64 * 1024;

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

// What reading the input gave: the inputs, and how many lines could not be read.
struct ReadResult {
    std::vector<Input> inputs;
    std::int32_t unread = 0;
};

void ReportLine(std::int32_t number, const std::wstring& what) {
    std::cerr << "line " << number << ": " << ToUtf8(what) << '\n';
}

// Reads name=value lines; the value is the rest of the line after the first '=', untrimmed.
// A UTF-8 byte-order mark at the start is skipped. Blank lines and lines starting with '#' are
// skipped quietly; a line without '=' or with an unknown name is reported on standard error
// with its number and skipped. A line that cannot be read (longer than kLineLimit bytes, not
// UTF-8, no memory for it) is reported and counted, and reading goes on with the next line;
// an error of the stream ends the reading.
ReadResult ReadInputs(std::FILE* in, const char* path,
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
            std::cerr << "krstv_demo: cannot read " << path << " at line " << number << ": "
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

// The road, steps 4 to 7, for every input: check the text and make the value, keep it, format
// it. Returns how many inputs could not be checked for want of memory (each one is reported).
std::int32_t CheckKeepAndFormat(const KRStvStorageVariableContainer& stvs,
                                const std::vector<Input>& inputs) {
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    KRStvValueContainer values;
    KRStvKeyMapping mapping;

    std::vector<Row> rows;
    std::size_t accepted = 0;
    std::int32_t failed = 0;
    for (const Input& input : inputs) {
        try {
            KRStvStorageVariable* stv = stvs.GetStv(input.hstv);
            const Stv::EValueType type = stv->GetValueType();
            // One call from the text to the decision: a text that does not read as the type is
            // refused as unreadable before it becomes a value, and then no value is made.
            KRStvValue value;
            const Stv::ECheckResult result = checkers->CheckText(stv, input.text, &value);

            std::wstring canonical = L"-";
            std::wstring display = L"-";
            if (result != Stv::eCheckUnreadable) {
                canonical = Echo(value.GetAsString());
            }
            if (result == Stv::eCheckAccepted) {
                const std::int32_t hValue = values.Add(KRStvValueData(value.GetAsString()));
                mapping.Add(input.hstv, input.line, hValue);
                ++accepted;
                // Shown as it is kept: the payload under the value key, typed by its variable.
                const KRStvValueData kept = values.Get(mapping.Get(input.hstv, input.line));
                display = Echo(formatters->Format(0, stv, KRStvValue(type, kept.m_str)));
            }
            rows.push_back({std::to_wstring(input.line), stv->GetName(), KindName(stv),
                            ValueTypeName(type), Echo(input.text), canonical,
                            result == Stv::eCheckAccepted     ? L"accepted"
                            : result == Stv::eCheckNotAllowed ? L"refused: not allowed"
                            : result == Stv::eCheckUnreadable ? L"refused: unreadable"
                                                              : L"refused: no variable",
                            display});
        } catch (const std::bad_alloc&) {
            std::cerr << "line " << input.line << ": cannot check: out of memory\n";
            ++failed;
        }
    }
    std::cout << "Values\n\n";
    PrintTable({L"line", L"variable", L"kind", L"value type", L"input", L"canonical", L"result",
                L"display"},
               rows);
    std::cout << '\n' << accepted << " of " << inputs.size() << " values accepted.\n";
    if (!values.IsEmpty()) {
        std::cout << "Kept by variable (value key -> value handle):\n";
    }
    for (const std::int32_t h : stvs.GetStvHandles()) {
        std::wstring kept;
        for (const KRStvKeyMappingEntry& entry : mapping.GetEntriesHstv(h)) {
            kept += L" " + std::to_wstring(entry.m_hstvValueKey) + L"->" +
                    std::to_wstring(entry.m_hstvValue);
        }
        if (!kept.empty()) {
            std::cout << ToUtf8(L"  " + stvs.GetStv(h)->GetName() + L":" + kept) << '\n';
        }
    }
    return failed;
}

// The demo shows fixed texts: times in UTC, whatever the environment says.
void UseUtc() {
#if defined(_WIN32)
    _putenv_s("TZ", "UTC");
    _tzset();
#else
    setenv("TZ", "UTC", 1);
    tzset();
#endif
}

int Run(int argc, char** argv) {
    // The default locale is en-US and times are shown in UTC, whatever the environment says.
    UseUtc();
#if defined(_WIN32)
    // The tables are UTF-8 with plain line feeds, as on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    KRGenOsInfo::SetDefaultLocale(0x0409);

    // No argument: the built-in sample; FILE or '-': name=value lines from there.
    if (argc > 2) {
        std::cerr << "usage: krstv_demo [FILE | -]\n";
        return 1;
    }
    std::FILE* file = nullptr;
    const char* path = argc == 2 ? argv[1] : nullptr;
    if (path != nullptr) {
        if (std::string(path) == "-") {
            file = stdin;
#if defined(_WIN32)
            _setmode(_fileno(stdin), _O_BINARY);  // line ends and bytes as they come
#endif
        } else {
            std::error_code ec;
            if (std::filesystem::is_directory(path, ec)) {
                std::cerr << "krstv_demo: cannot open " << path << ": " << std::strerror(EISDIR)
                          << '\n';
                return 1;
            }
            file = std::fopen(path, "rb");
            if (file == nullptr) {
                std::cerr << "krstv_demo: cannot open " << path << ": " << std::strerror(errno)
                          << '\n';
                return 1;
            }
        }
    }

    // Step 1: the module registered its kinds when it was loaded; its texts go into the
    // text-resource library before any of its variables is created.
    for (const auto& [id, text] : DemoModule::GetTexts()) {
        Txts::SetString(id, text);
    }

    KRStvStorageVariableContainer stvs;
    CreateVariables(&stvs);
    PrintVariables(stvs);

    std::map<std::wstring, std::int32_t> byName;
    for (const std::int32_t h : stvs.GetStvHandles()) {
        byName.emplace(stvs.GetStv(h)->GetName(), h);
    }
    ReadResult read;
    if (file != nullptr) {
        read = ReadInputs(file, path, byName);
        if (file != stdin) {
            std::fclose(file);
        }
    } else {
        read.inputs = BuiltInSample(byName);
    }
    read.unread += CheckKeepAndFormat(stvs, read.inputs);
    if (read.unread > 0) {
        std::cerr << "krstv_demo: " << read.unread << (read.unread == 1 ? " line" : " lines")
                  << " could not be read\n";
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "krstv_demo: out of memory\n";
        return 2;
    }
}
