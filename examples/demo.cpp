// The example program of the storage variable library. It walks the road through the library
// once: texts for the module's system variables, a container of variables of every kind,
// lookups, values made from text, checked, kept and formatted, all printed as tables.
//
//   krstv_demo          checks and formats a built-in sample
//   krstv_demo FILE     checks and formats the name=value lines of FILE ('-': standard input)
#include "KRGenConvert.h"
#include "KRGenOsInfo.h"
#include "KRStv.h"
#include "KRStvDemoModule.h"
#include "Txts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#if defined(_WIN32)
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr auto kScopeStation = static_cast<Stv::EScope>(1);
constexpr auto kStrvTypeLog = static_cast<Stv::EStrvType>(1);

// UTF-8 for the terminal and the input file, independent of the global locale. A wchar_t
// holds one code point (a UTF-16 unit where it has 16 bits, a surrogate pair joined); anything
// that is not one is written as U+FFFD.
std::string ToUtf8(const std::wstring& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto cp = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
        if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(text[++i]) - 0xDC00);
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Decodes UTF-8; every byte that does not start a well-formed sequence becomes U+FFFD.
std::wstring FromUtf8(const std::string& bytes) {
    std::wstring out;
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
            out += L'\uFFFD';
        } else if (sizeof(wchar_t) == 2 && cp >= 0x10000) {  // a surrogate pair
            out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
        i += ok ? extra + 1 : 1;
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

std::wstring Quote(const std::wstring& text) {
    return L'"' + text + L'"';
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

// The parts of a definition that checking and formatting look at, in short.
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
        add(L"mask " + Quote(stv->GetFormat()));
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
    for (const Stv::Properties* properties :
         {&temperature, &heater, &mode, &start, &cycle, &batch, &pumps, &note}) {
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

// Reads name=value lines; the value is the rest of the line after the first '=', untrimmed
// (a line end of "\r\n" counts as a line end). Blank lines and lines starting with '#' are
// skipped; any other line without '=' or with an unknown name is reported on standard error
// with its number, and reading goes on.
std::vector<Input> ReadInputs(std::istream& in,
                              const std::map<std::wstring, std::int32_t>& byName) {
    std::vector<Input> inputs;
    std::string bytes;
    for (std::int32_t number = 1; std::getline(in, bytes); ++number) {
        if (!bytes.empty() && bytes.back() == '\r') {
            bytes.pop_back();
        }
        const std::wstring line = FromUtf8(bytes);
        if (line.find_first_not_of(L" \t") == std::wstring::npos || line.front() == L'#') {
            continue;
        }
        const std::size_t eq = line.find(L'=');
        const auto found =
            eq == std::wstring::npos ? byName.end() : byName.find(line.substr(0, eq));
        if (found == byName.end()) {
            const std::wstring why = eq == std::wstring::npos
                                         ? L"no '=' in " + Quote(line)
                                         : L"unknown variable " + Quote(line.substr(0, eq));
            std::cerr << "line " << number << ": cannot read: " << ToUtf8(why) << '\n';
            continue;
        }
        inputs.push_back({number, found->second, line.substr(eq + 1)});
    }
    return inputs;
}

// The road, steps 4 to 7, for every input: make a value, check it, keep it, format it.
void CheckKeepAndFormat(const KRStvStorageVariableContainer& stvs,
                        const std::vector<Input>& inputs) {
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    KRStvValueContainer values;
    KRStvKeyMapping mapping;

    std::vector<Row> rows;
    for (const Input& input : inputs) {
        KRStvStorageVariable* stv = stvs.GetStv(input.hstv);
        const Stv::EValueType type = stv->GetValueType();
        // A value takes any text: one that does not read as the type becomes the canonical
        // text of what the parse left (0, false, the epoch), and that is what a checker would
        // judge. So the raw text is tested first.
        const bool readable = KRStvValueDataUtil::IsType(type, KRStvValueData(input.text));
        const KRStvValue value(type, input.text);
        const bool accepted = readable && checkers->GetChecker(type)->Check(stv, value);

        std::wstring display = L"-";
        if (accepted) {
            const std::int32_t hValue = values.Add(KRStvValueData(value.GetAsString()));
            mapping.Add(input.hstv, input.line, hValue);
            // Shown as it is kept: the payload under the value key, typed by its variable.
            const KRStvValueData kept = values.Get(mapping.Get(input.hstv, input.line));
            display = Quote(formatters->Format(0, stv, KRStvValue(type, kept.m_str)));
        }
        rows.push_back({std::to_wstring(input.line), stv->GetName(), KindName(stv),
                        ValueTypeName(type), Quote(input.text), Quote(value.GetAsString()),
                        accepted   ? L"accepted"
                        : readable ? L"refused: not allowed"
                                   : L"refused: unreadable",
                        display});
    }
    std::cout << "Values\n\n";
    PrintTable({L"line", L"variable", L"kind", L"value type", L"input", L"canonical", L"result",
                L"display"},
               rows);
    std::cout << '\n' << values.GetSize() << " of " << inputs.size() << " values accepted.\n";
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
}

}  // namespace

int main(int argc, char** argv) {
    // The demo shows fixed texts: the default locale is en-US and times are shown in UTC,
    // whatever the environment says.
#if defined(_WIN32)
    _putenv_s("TZ", "UTC");
    _tzset();
    // The tables are UTF-8 with plain line feeds, as on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#else
    setenv("TZ", "UTC", 1);
    tzset();
#endif
    KRGenOsInfo::SetDefaultLocale(0x0409);

    // No argument: the built-in sample; FILE or '-': name=value lines from there.
    if (argc > 2) {
        std::cerr << "usage: krstv_demo [FILE | -]\n";
        return 2;
    }
    std::ifstream file;
    std::istream* in = nullptr;
    if (argc == 2) {
        if (std::string(argv[1]) == "-") {
            in = &std::cin;
        } else {
            file.open(argv[1], std::ios::binary);
            if (!file || std::filesystem::is_directory(argv[1])) {
                std::cerr << "krstv_demo: cannot open " << argv[1] << '\n';
                return 1;
            }
            in = &file;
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
    const std::vector<Input> inputs =
        in != nullptr ? ReadInputs(*in, byName) : BuiltInSample(byName);
    CheckKeepAndFormat(stvs, inputs);
    return 0;
}
