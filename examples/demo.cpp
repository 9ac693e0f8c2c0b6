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

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "TextIo.h"

namespace {

using TextIo::Echo;
using TextIo::Input;
using TextIo::KindName;
using TextIo::PrintTable;
using TextIo::Row;
using TextIo::ToUtf8;
using TextIo::ValueTypeName;

constexpr auto kScopeStation = static_cast<Stv::EScope>(1);
constexpr auto kStrvTypeLog = static_cast<Stv::EStrvType>(1);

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

std::vector<Input> BuiltInSample(const KRStvStorageVariableContainer& stvs) {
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
        inputs.push_back({static_cast<std::int32_t>(inputs.size() + 1),
                          stvs.GetHstvsByName(name).front(), text});
    }
    return inputs;
}

// The road, steps 4 to 7, for every input: check the text, which makes the value and its
// display text in one reading, and keep what was accepted. Returns how many inputs could not be
// checked for want of memory (each one is reported).
std::int32_t CheckKeepAndFormat(const KRStvStorageVariableContainer& stvs,
                                const std::vector<Input>& inputs) {
    KRStvValueContainer values;
    KRStvKeyMapping mapping;

    std::vector<Row> rows;
    std::size_t accepted = 0;
    std::int32_t failed = 0;
    for (const Input& input : inputs) {
        try {
            const TextIo::Checked checked = TextIo::Check(stvs, input);
            if (checked.result == Stv::eCheckAccepted) {
                // Kept under the input's line as its value key.
                const std::int32_t hValue = values.Add(KRStvValueData(checked.canonical));
                mapping.Add(input.hstv, input.line, hValue);
                ++accepted;
            }
            rows.push_back(TextIo::CheckedRow(checked));
        } catch (const std::bad_alloc&) {
            std::cerr << "line " << input.line << ": cannot check: out of memory\n";
            ++failed;
        }
    }
    std::cout << "Values\n\n";
    PrintTable(TextIo::CheckedHeader(), rows);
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

int Run(const std::vector<std::string>& args) {
    // The default locale is en-US and times are shown in UTC, whatever the environment says.
    TextIo::SetUp();
    KRGenOsInfo::SetDefaultLocale(0x0409);

    // No argument: the built-in sample; FILE or '-': name=value lines from there.
    if (args.size() > 2) {
        std::cerr << "usage: krstv_demo [FILE | -]\n";
        return 1;
    }
    const bool fromFile = args.size() == 2;
    const std::string path = fromFile ? args[1] : std::string();
    std::FILE* file = nullptr;
    if (fromFile && (file = TextIo::OpenInput("krstv_demo", path)) == nullptr) {
        return 1;
    }

    // Step 1: the module registered its kinds when it was loaded; its texts go into the
    // text-resource library before any of its variables is created.
    for (const auto& [id, text] : DemoModule::GetTexts()) {
        Txts::SetString(id, text);
    }

    KRStvStorageVariableContainer stvs;
    CreateVariables(&stvs);
    PrintVariables(stvs);

    TextIo::ReadResult read;
    if (file != nullptr) {
        read = TextIo::ReadInputs(file, "krstv_demo", path, stvs);
        TextIo::CloseInput(file);
    } else {
        read.inputs = BuiltInSample(stvs);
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
        return Run(TextIo::Arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        std::cerr << "krstv_demo: out of memory\n";
        return 2;
    }
}
