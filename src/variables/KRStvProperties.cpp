/*
 * Builds property descriptors and ties two enumerations to their text names. A default-constructed
 * descriptor fails IsValid, while the two constructors with arguments set a predefinition type it
 * accepts, so there the scope and value type passed in decide. Those two differ in where the
 * notation comes from: one derives it from the value type and the default locale, the other takes
 * the caller's.
 */
#include "KRStvProperties.h"

#include "KRGenOsInfo.h"
#include "KRGenTimeStringFormatter.h"
#include "KRStvNameTable.h"

#include <string>
#include <string_view>

#include "values/KRStvValueTypes.h"

namespace Stv {

namespace {

// Read for both directions, number to name and name to number, so changing a row changes both.
constexpr detail::NameEntry kUpdateNames[] = {{L"undefined", eValueUpdateUndefined},
                                              {L"default", eValueUpdateDefault},
                                              {L"system", eValueUpdateSystem},
                                              {L"stream", eValueUpdateStream}};
constexpr detail::NameEntry kPredefTypeNames[] = {{L"invalid", ePredefTypeInvalid},
                                                  {L"none", ePredefTypeNone},
                                                  {L"list", ePredefTypeList},
                                                  {L"range", ePredefTypeRange}};

// The default format of a value type in the locale in force now: only the kinds formatted
// with a mask, times and durations, have one.
std::wstring GetDefaultFormat(EValueType valueType) {
    switch (detail::FormatKindOf(valueType)) {
        case detail::EFormatKind::eTime:
            return KRGenTimeStringFormatter::GetDefaultDateTimeFormat(
                KRGenOsInfo::GetDefaultLocale(), true, true);
        case detail::EFormatKind::eDuration:
            return KRGenTimeStringFormatter::GetDefaultDurationFormat(
                KRGenOsInfo::GetDefaultLocale(), true);
        default:
            return std::wstring();
    }
}

}  // namespace

// Both flags start as true even in this invalid state, so neither shows whether a descriptor has
// been filled in.
Properties::Properties()
    : m_eScope(eScopeUndefined),
      m_eValueType(eVtInvalid),
      m_strValueUnit(g_ValueUnitInvalid),
      m_eValueUpdate(eValueUpdateUndefined),
      m_ePredefType(ePredefTypeInvalid),
      m_bOtherValueAllowed(true),
      m_bEditable(true) {}

// The default format is fetched once, during construction, so the locale must be set before this
// runs. The value unit is not given g_ValueUnitInvalid here.
Properties::Properties(const std::wstring& name, const std::wstring& description, EScope scope,
                       EValueType valueType, bool editable, bool otherValueAllowed)
    : m_strName(name),
      m_strDescription(description),
      m_eScope(scope),
      m_eValueType(valueType),
      m_eValueUpdate(eValueUpdateDefault),
      m_ePredefType(ePredefTypeNone),
      m_bOtherValueAllowed(otherValueAllowed),
      m_notation(GetDefaultFormat(valueType)),
      m_bEditable(editable) {}

// The notation is used as given: even for a time or duration, no locale default replaces it.
Properties::Properties(const std::wstring& name, const std::wstring& description, EScope scope,
                       EValueType valueType, const std::wstring& valueUnit,
                       const Notation& notation, bool editable, bool otherValueAllowed)
    : m_strName(name),
      m_strDescription(description),
      m_eScope(scope),
      m_eValueType(valueType),
      m_strValueUnit(valueUnit),
      m_eValueUpdate(eValueUpdateDefault),
      m_ePredefType(ePredefTypeNone),
      m_bOtherValueAllowed(otherValueAllowed),
      m_notation(notation),
      m_bEditable(editable) {}

// Name, unit, notation and update mode are not checked, so a descriptor with an empty name can
// pass.
bool Properties::IsValid() const noexcept {
    return m_eScope != eScopeUndefined && m_eValueType != eVtInvalid &&
           m_ePredefType != ePredefTypeInvalid;
}

const wchar_t* GetValueUpdateName(EValueUpdate update) noexcept {
    return detail::NameOfNumber(kUpdateNames, update);
}

bool FindValueUpdate(std::wstring_view name, EValueUpdate* update) noexcept {
    return detail::FindNumber(kUpdateNames, name, update);
}

const wchar_t* GetPredefTypeName(EPredefType predefType) noexcept {
    return detail::NameOfNumber(kPredefTypeNames, predefType);
}

// "invalid" has a row too, so a listed name is no proof that IsValid accepts its type.
bool FindPredefType(std::wstring_view name, EPredefType* predefType) noexcept {
    return detail::FindNumber(kPredefTypeNames, name, predefType);
}

}  // namespace Stv
