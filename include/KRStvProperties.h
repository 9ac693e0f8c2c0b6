/// @file
/// Definitions of storage variables: the record of one variable's definition, its notation and
/// its numeric range, and the enumerations of a definition. Plain copyable and movable records;
/// constructors accept any values, and validity is asked separately with IsValid.
#ifndef KRSTV_PROPERTIES_H_
#define KRSTV_PROPERTIES_H_

#include "KRStvExport.h"
#include "KRStvFwd.h"
#include "KRStvValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Stv {

/// Scope of a variable. Only 0 has a meaning here; the other values belong to the callers and
/// are stored unchanged.
enum EScope : std::int32_t {
    eScopeUndefined = 0,  ///< no scope: the definition is invalid
};

/// How the value of a variable is updated. Values 1 and 2 are not used by this library.
enum EValueUpdate : std::int32_t {
    eValueUpdateUndefined = 0,  ///< set by the default constructor of Properties
    eValueUpdateDefault = 3,    ///< set by the long constructors of Properties
    eValueUpdateSystem = 4,     ///< imposed on every system variable at construction
    eValueUpdateStream = 5,     ///< imposed on every stream variable at construction
};

/// Which restriction applies to the values of a variable. Value 1 is not used by this library.
enum EPredefType : std::int32_t {
    ePredefTypeInvalid = -1,  ///< the definition is invalid
    ePredefTypeNone = 0,      ///< no restriction
    ePredefTypeList = 2,      ///< values come from the predefined lists
    ePredefTypeRange = 3,     ///< numeric values lie within the range
};

/// The names of the update modes, as documents spell them: "undefined" (0), "default" (3),
/// "system" (4), "stream" (5); and of the predefinition types: "invalid" (-1), "none" (0),
/// "list" (2), "range" (3). A Get gives null for a number without a name; a Find matches
/// exactly (case counts) and, for an unknown name, gives false and leaves *out alone.
///@{
KRSTV_API const wchar_t* GetValueUpdateName(EValueUpdate update) noexcept;
KRSTV_API bool FindValueUpdate(std::wstring_view name, EValueUpdate* update) noexcept;
KRSTV_API const wchar_t* GetPredefTypeName(EPredefType predefType) noexcept;
KRSTV_API bool FindPredefType(std::wstring_view name, EPredefType* predefType) noexcept;
///@}

/// How numbers, times and durations of a variable are written.
struct Notation {
    /// Precision not set, fixed notation, no mask.
    Notation() = default;
    /// The format mask `format` (of times and durations); precision not set, fixed notation.
    explicit Notation(const std::wstring& format) : m_strFormat(format) {}
    /// `precision` decimals (-1: not set) in scientific or fixed notation; no mask.
    Notation(std::int32_t precision, bool scientific)
        : m_lPrecision(precision), m_bScientific(scientific) {}

    std::int32_t m_lPrecision = -1;  ///< decimals of numbers; -1 = not set
    bool m_bScientific = false;      ///< numbers in scientific notation
    std::wstring m_strFormat;        ///< mask for times and durations; empty = none
};

/// A closed interval [m_dMin, m_dMax] of doubles. {0.0, 0.0} means "never set" (IsEmpty).
/// Every comparison follows IEEE rules: -0.0 equals 0.0, and a NaN bound or value is never in
/// range.
struct Range {
    /// The interval [min, max], stored without any test; Range() is the empty range.
    constexpr Range(double min = 0.0, double max = 0.0) noexcept : m_dMin(min), m_dMax(max) {}

    /// True exactly for {0.0, 0.0} (either zero sign): the range was never set. {5.0, 5.0} is
    /// not empty, and the empty range still contains 0.0.
    constexpr bool IsEmpty() const noexcept { return m_dMin == 0.0 && m_dMax == 0.0; }

    /// True when m_dMax >= m_dMin; false for an inverted range and for a NaN bound.
    constexpr bool IsValid() const noexcept { return m_dMax >= m_dMin; }

    /// True when the range is valid and value lies within it, both bounds inclusive.
    constexpr bool IsInRange(double value) const noexcept {
        return m_dMax >= m_dMin && value >= m_dMin && value <= m_dMax;
    }

    double m_dMin;  ///< lower bound, inclusive
    double m_dMax;  ///< upper bound, inclusive
};

/// The complete definition of one storage variable. Copies and moves go field by field; a
/// moved-from record has empty texts and lists.
struct KRSTV_API Properties {
    /// The definition of a variable that is not defined yet: invalid (scope 0, value type -1,
    /// predefinition type -1), no unit, update mode 0, both flags true.
    Properties();

    /// Update mode 3, no restriction (predefinition type 0), no unit, precision -1. The format
    /// is the default date-time format of the current default locale for value type 4, the
    /// default duration format for value type 5, and empty otherwise. Note the order of the
    /// flags: editable first, then other-value-allowed.
    Properties(const std::wstring& name, const std::wstring& description, EScope scope,
               EValueType valueType, bool editable, bool otherValueAllowed);

    /// Like the constructor above, but with the given unit and the notation taken unchanged
    /// (no default format, also for value types 4 and 5).
    Properties(const std::wstring& name, const std::wstring& description, EScope scope,
               EValueType valueType, const std::wstring& valueUnit, const Notation& notation,
               bool editable, bool otherValueAllowed);

    /// True when scope, value type and predefinition type are all set (not 0, -1, -1).
    /// Nothing else is examined.
    bool IsValid() const noexcept;

    std::wstring m_strName;         ///< name of the variable
    std::wstring m_strDescription;  ///< description of the variable
    EScope m_eScope;                ///< scope; 0 makes the definition invalid
    EValueType m_eValueType;        ///< value type of the values; -1 makes it invalid
    std::wstring m_strValueUnit;    ///< empty (g_ValueUnitInvalid) = no unit
    EValueUpdate m_eValueUpdate;    ///< how the value is updated
    /// Which restriction applies: none, the predefined lists or the range; -1 makes the
    /// definition invalid.
    EPredefType m_ePredefType;
    /// Predefined texts: the allowed texts of a string variable, the labels of a boolean (0 for
    /// false, 1 for true), and for a list of numbers what makes the list apply (not empty).
    std::vector<std::wstring> m_vecPredefinedString;
    /// Predefined numbers: the allowed values of a double variable with a list.
    std::vector<double> m_vecPredefinedDouble;
    Range m_range;              ///< allowed numbers, both bounds inclusive; {0, 0}: not set
    bool m_bOtherValueAllowed;  ///< values outside the predefined lists are accepted
    Notation m_notation;        ///< precision, scientific flag and mask of times and durations
    bool m_bEditable;           ///< the variable may be edited
};

}  // namespace Stv

#endif  // KRSTV_PROPERTIES_H_
