/*
 * Checks whether a variable's definition makes sense and gives what it finds as warnings, each
 * tied to a field. CheckProperties runs CheckPropertiesImpl with a sink that turns a field, an
 * entry index, a severity and a message into a problem with a JSON pointer. The rules themselves
 * only call the sink, so another caller can place the same problems differently. They run one
 * after another without stopping at the first hit, so one definition can yield several warnings.
 */
#include "KRStvJsonReaderRules.h"

#include "KRStvJsonReaderSyntax.h"
#include "KRStvStorageVariable.h"
#include "KRStvValueFormatter.h"

#include <cmath>
#include <utility>

namespace Stv::detail {

std::wstring ValueTypeName(std::int32_t type) {
    // The number may match no enumerator, in which case the lookup gives null. Building a
    // std::wstring from null is undefined, hence the empty text below.
    const wchar_t* name = Stv::GetValueTypeName(static_cast<Stv::EValueType>(type));
    return name != nullptr ? name : L"";
}

void CheckPropertiesImpl(const Stv::Properties& p, const PropertiesSink& sink) {
    // Kept as a plain number so that a value without a name can still be printed in the first
    // message.
    const std::int32_t type = p.m_eValueType;
    const bool isDouble = type == Stv::eVtDouble;
    const bool isList = p.m_ePredefType == Stv::ePredefTypeList;
    // A lambda, so the name is built only when a message needs it; a definition without problems
    // pays nothing for it.
    const auto typeName = [type] { return ValueTypeName(type); };
    if (Stv::GetValueTypeName(static_cast<Stv::EValueType>(type)) == nullptr) {
        sink(EField::eValueType, -1, Stv::eJsonWarning,
             L"the value type " + std::to_wstring(type) +
                 L" has no name: no checker or formatter reads its values");
    } else if (type == Stv::eVtInvalid) {
        sink(EField::eValueType, -1, Stv::eJsonWarning,
             L"the value type \"invalid\" makes the definition invalid");
    }
    if (p.m_eScope == Stv::eScopeUndefined) {
        sink(EField::eScope, -1, Stv::eJsonWarning, L"scope 0 makes the definition invalid");
    }
    if (p.m_ePredefType == Stv::ePredefTypeInvalid) {
        sink(EField::ePredefType, -1, Stv::eJsonWarning,
             L"the predefinition type \"invalid\" makes the definition invalid");
    }
    // The strings are the texts of a string variable, the labels of a boolean and what makes a
    // list of numbers apply; nothing else reads them.
    if (!p.m_vecPredefinedString.empty() && type != Stv::eVtString && type != Stv::eVtBool &&
        !(isDouble && isList)) {
        // Entry -1 means the field as a whole. A double gets its own wording because its strings
        // would count with another predefinition type, while for a time, say, no predefinition
        // type would help.
        sink(EField::ePredefinedStrings, -1, Stv::eJsonWarning,
             isDouble
                 ? L"the predefined strings of a double are used only with predefinition "
                   L"type \"list\""
                 : L"the predefined strings are not used by a value of type " + Quoted(typeName()));
    }
    if (!p.m_vecPredefinedDouble.empty() && !(isDouble && isList)) {
        sink(EField::ePredefinedNumbers, -1, Stv::eJsonWarning,
             isDouble
                 ? L"the predefined numbers are used only with predefinition type \"list\""
                 : L"the predefined numbers are not used by a value of type " + Quoted(typeName()));
    }
    if (isDouble && isList) {
        if (p.m_vecPredefinedString.empty()) {
            sink(EField::ePredefinedStrings, -1, Stv::eJsonWarning,
                 L"a list of numbers without labels (predefined strings) accepts every number");
        }
        // One warning for each NaN, with its index as the entry: for 1.5, NaN, 2 the sink gets
        // entry 1. NaN compares unequal even to itself, so no input could match it.
        for (std::size_t i = 0; i < p.m_vecPredefinedDouble.size(); ++i) {
            if (std::isnan(p.m_vecPredefinedDouble[i])) {
                sink(EField::ePredefinedNumbers, static_cast<std::int32_t>(i), Stv::eJsonWarning,
                     L"NaN equals no number and can never be chosen");
            }
        }
    }
    // Exactly two labels pass. None or one gives the first text, three or more the second.
    if (type == Stv::eVtBool && p.m_vecPredefinedString.size() != 2) {
        sink(EField::ePredefinedStrings, -1, Stv::eJsonWarning,
             p.m_vecPredefinedString.size() < 2
                 ? L"a boolean without its two labels (predefined strings) shows as the empty text"
                 : L"a boolean shows only its first two labels (predefined strings)");
    }
    const Stv::Range& range = p.m_range;
    if (!range.IsEmpty()) {
        // NaN is tested before the order of the bounds, since no number is above or below it. If
        // both bounds are NaN, only the lower one is named, in a single warning.
        if (std::isnan(range.m_dMin) || std::isnan(range.m_dMax)) {
            sink(EField::eRange, -1, Stv::eJsonWarning,
                 std::wstring(std::isnan(range.m_dMin) ? L"the lower" : L"the upper") +
                     L" bound is NaN");
        } else if (!range.IsValid()) {
            sink(EField::eRange, -1, Stv::eJsonWarning,
                 L"the lower bound " + Stv::detail::DoubleToWide(range.m_dMin) +
                     L" is above the upper bound " + Stv::detail::DoubleToWide(range.m_dMax));
        }
        // Not an else of the checks above: a range can be both malformed and unused, so a string
        // variable with a NaN bound gets two warnings for this field.
        if (!isDouble || p.m_ePredefType != Stv::ePredefTypeRange) {
            sink(EField::eRange, -1, Stv::eJsonWarning,
                 isDouble ? L"the range is used only with predefinition type \"range\""
                          : L"the range is not used by a value of type " + Quoted(typeName()));
        }
    } else if (isDouble && p.m_ePredefType == Stv::ePredefTypeRange) {
        sink(EField::eRange, -1, Stv::eJsonWarning,
             L"predefinition type \"range\" without a range accepts every number");
    }
    // The number formatter takes precisions 0 to 99; -1 is "not set".
    if (p.m_notation.m_lPrecision < -1 || p.m_notation.m_lPrecision > 99) {
        // Both ends of the interval are allowed, so -2 and 100 are the nearest values that end up
        // here.
        sink(EField::ePrecision, -1, Stv::eJsonWarning,
             L"the precision " + std::to_wstring(p.m_notation.m_lPrecision) +
                 L" is outside -1 (not set) to 99");
    }
    // Splits the two mask checks below: a type outside these two is warned for having a mask at
    // all, a type inside them only for one it cannot read.
    const bool masked = type == Stv::eVtTime || type == Stv::eVtDuration;
    if (!masked && !p.m_notation.m_strFormat.empty()) {
        sink(EField::eMask, -1, Stv::eJsonWarning,
             L"the mask is not used by a value of type " + Quoted(typeName()) +
                 L" (only times and durations have one)");
    }
    if (masked && !p.m_notation.m_strFormat.empty()) {
        // The library keeps such a mask and the formatter writes what it cannot read as it
        // stands, so the definition works, only not as it seems to.
        if (!KRStvValueFormatterContainer::Instance()->IsFormatValid(p.m_eValueType,
                                                                     p.m_notation.m_strFormat)) {
            sink(EField::eMask, -1, Stv::eJsonWarning,
                 L"the mask " + Quoted(p.m_notation.m_strFormat) + L" is not valid for a " +
                     typeName() + L": the formatter writes it as it stands");
        }
    }
}

// An entry of 0 is the first of a list and does get a token; only a negative entry leaves the
// pointer at the field. The field's name goes in unescaped, so it must hold neither "~" nor "/".
std::wstring FieldPointer(EField field, std::int32_t entry) {
    std::wstring pointer = L"/" + Stv::detail::WidenUtf8(Stv::detail::NameOf(field));
    if (entry >= 0) {
        pointer += L"/" + std::to_wstring(entry);
    }
    return pointer;
}

}  // namespace Stv::detail

std::vector<KRStvJsonProblem> KRStvJsonReader::CheckProperties(const Stv::Properties& properties) {
    std::vector<KRStvJsonProblem> problems;
    // The sink captures the local vector by reference, which works because CheckPropertiesImpl
    // calls it only while it runs and keeps no copy. An empty result means that no rule had
    // anything to report.
    Stv::detail::CheckPropertiesImpl(
        properties, [&](Stv::detail::EField field, std::int32_t entry, Stv::EJsonSeverity severity,
                        std::wstring message) {
            KRStvJsonProblem problem;
            problem.m_strPointer = Stv::detail::FieldPointer(field, entry);
            problem.m_eSeverity = severity;
            problem.m_strMessage = std::move(message);
            problems.push_back(std::move(problem));
        });
    return problems;
}
