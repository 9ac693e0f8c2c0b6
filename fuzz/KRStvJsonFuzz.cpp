// Fuzz target: the JSON reader on any bytes, as a definitions document and as a values document.
// Input: the document itself.
// Checked: every problem with a position has a line and a column from 1 that lie inside the
// document (the line one of its lines, the column at most one past its end); a read without error
// reports no error; what was read, written and read again is equal field by field (values: the
// same entries), and the second writing gives the same bytes as the first.
#include "KRStvJson.h"
#include "KRStvKeyMapping.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvStorageVariablesFactory.h"
#include "KRStvValueContainer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "KRFuzzSupport.h"

namespace {

// One system kind, so that documents may name it.
const KRStvSystemVariableRegistrar s_kind(KRStvSystemVariableCreator(
    static_cast<Stv::ETypeSysv>(7),
    Stv::Properties(L"sys", L"", static_cast<Stv::EScope>(1), Stv::eVtDouble, true, true), true));

bool SameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameDoubles(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameDouble(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

bool Same(const Stv::Properties& a, const Stv::Properties& b) {
    return a.m_strName == b.m_strName && a.m_strDescription == b.m_strDescription &&
           a.m_eScope == b.m_eScope && a.m_eValueType == b.m_eValueType &&
           a.m_strValueUnit == b.m_strValueUnit && a.m_eValueUpdate == b.m_eValueUpdate &&
           a.m_ePredefType == b.m_ePredefType &&
           a.m_vecPredefinedString == b.m_vecPredefinedString &&
           SameDoubles(a.m_vecPredefinedDouble, b.m_vecPredefinedDouble) &&
           SameDouble(a.m_range.m_dMin, b.m_range.m_dMin) &&
           SameDouble(a.m_range.m_dMax, b.m_range.m_dMax) &&
           a.m_bOtherValueAllowed == b.m_bOtherValueAllowed &&
           a.m_notation.m_lPrecision == b.m_notation.m_lPrecision &&
           a.m_notation.m_bScientific == b.m_notation.m_bScientific &&
           a.m_notation.m_strFormat == b.m_notation.m_strFormat && a.m_bEditable == b.m_bEditable;
}

// The characters of each line of `document`: CR, LF and CRLF each end a line, a byte order
// mark at the start is no character, and a character is a byte that does not continue a UTF-8
// sequence (so that an invalid byte counts as one).
std::vector<std::int32_t> LineLengths(std::string_view document) {
    if (document.substr(0, 3) == "\xEF\xBB\xBF") {
        document.remove_prefix(3);
    }
    std::vector<std::int32_t> lengths(1, 0);
    for (std::size_t i = 0; i < document.size(); ++i) {
        const char c = document[i];
        if (c == '\r' || c == '\n') {
            lengths.push_back(0);
            i += c == '\r' && i + 1 < document.size() && document[i + 1] == '\n' ? 1 : 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++lengths.back();
        }
    }
    return lengths;
}

void CheckProblems(std::string_view document, const std::vector<KRStvJsonProblem>& problems,
                   bool ok) {
    bool error = false;
    const std::vector<std::int32_t> lengths = LineLengths(document);
    for (const KRStvJsonProblem& problem : problems) {
        KRFUZZ_CHECK_MSG(problem.m_lLine == 0 ? problem.m_lColumn == 0
                                              : problem.m_lLine >= 1 && problem.m_lColumn >= 1,
                         KRFuzz::Escape(problem.ToString()));
        // Inside the document: the line is one of its lines, the column at most one past
        // that line's last character.
        KRFUZZ_CHECK_MSG(problem.m_lLine <= static_cast<std::int32_t>(lengths.size()),
                         KRFuzz::Escape(problem.ToString()));
        KRFUZZ_CHECK_MSG(
            problem.m_lLine == 0 || problem.m_lColumn <= lengths[problem.m_lLine - 1] + 1,
            KRFuzz::Escape(problem.ToString()));
        KRFUZZ_CHECK(!problem.m_strMessage.empty());
        error = error || problem.m_eSeverity == Stv::eJsonError;
    }
    KRFUZZ_CHECK(ok == !error);
}

void Definitions(std::string_view document) {
    KRStvStorageVariableContainer first;
    std::vector<KRStvJsonProblem> problems;
    const bool ok = KRStvJsonReader::ReadDefinitions(document, &first, &problems);
    CheckProblems(document, problems, ok);
    if (!ok) {
        KRFUZZ_CHECK(first.GetStvHandles().empty());
        return;
    }
    const std::string written = KRStvJsonWriter::WriteDefinitions(first);
    KRStvStorageVariableContainer second;
    problems.clear();
    KRFUZZ_CHECK_MSG(
        KRStvJsonReader::ReadDefinitions(written, &second, &problems),
        written + (problems.empty() ? std::string() : KRFuzz::Escape(problems[0].ToString())));
    const std::vector<std::int32_t> handles = first.GetStvHandles();
    KRFUZZ_CHECK(second.GetStvHandles() == handles);
    for (const std::int32_t h : handles) {
        KRFUZZ_CHECK_MSG(Same(first.GetStv(h)->GetProperties(), second.GetStv(h)->GetProperties()),
                         written);
    }
    KRFUZZ_CHECK(KRStvJsonWriter::WriteDefinitions(second) == written);
}

void Values(std::string_view document) {
    // Variables of several value types for the documents to name.
    static KRStvStorageVariableContainer* const s_stvs = [] {
        auto* stvs = new KRStvStorageVariableContainer();
        const Stv::EValueType types[] = {Stv::eVtBool,       Stv::eVtInt,      Stv::eVtDouble,
                                         Stv::eVtString,     Stv::eVtTime,     Stv::eVtDuration,
                                         Stv::eVtStringFree, Stv::eVtIntOrNone};
        const wchar_t* const names[] = {L"b", L"i", L"d", L"s", L"t", L"u", L"f", L"n"};
        for (std::size_t i = 0; i < std::size(types); ++i) {
            Stv::Properties p(names[i], L"", static_cast<Stv::EScope>(1), types[i], true, false);
            p.m_vecPredefinedString = {L"a", L"b"};
            stvs->AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
        }
        return stvs;
    }();
    std::vector<KRStvJsonValue> first;
    std::vector<KRStvJsonProblem> problems;
    const bool ok = KRStvJsonReader::ReadValues(document, *s_stvs, &first, &problems);
    CheckProblems(document, problems, ok);
    if (!ok) {
        KRFUZZ_CHECK(first.empty());
        return;
    }
    const std::string written = KRStvJsonWriter::WriteValues(*s_stvs, first);
    std::vector<KRStvJsonValue> second;
    KRFUZZ_CHECK_MSG(KRStvJsonReader::ReadValues(written, *s_stvs, &second, nullptr), written);
    KRFUZZ_CHECK(second.size() == first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        KRFUZZ_CHECK(second[i].m_hstv == first[i].m_hstv && second[i].m_lKey == first[i].m_lKey &&
                     second[i].m_value == first[i].m_value);
    }
    KRFUZZ_CHECK(KRStvJsonWriter::WriteValues(*s_stvs, second) == written);
    // The road's form keeps the same values, or refuses a pair given twice.
    KRStvValueContainer kept;
    KRStvKeyMapping mapping;
    if (KRStvJsonReader::ReadValues(document, *s_stvs, &kept, &mapping, nullptr)) {
        KRFUZZ_CHECK(kept.GetSize() == first.size());
        KRFUZZ_CHECK(KRStvJsonWriter::WriteValues(*s_stvs, kept, mapping) == written);
    } else {
        KRFUZZ_CHECK(kept.IsEmpty() && mapping.GetEntries().empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    Definitions(document);
    Values(document);
    return 0;
}
