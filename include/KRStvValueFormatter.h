/// @file
/// Value formatters: the display text of a value for a storage variable (boolean labels, number
/// precision, notation and unit, time and duration masks), held in a process-wide container.
/// Formatters keep no state between calls (each call sets up its own time formatter), so the
/// container may format on several threads at once. An empty or unreadable value, and a null
/// variable, give "" (the null formatter shows the payload as it is); IsFormatValid tells
/// whether a variable's mask can be used.
#ifndef KRSTV_VALUEFORMATTER_H_
#define KRSTV_VALUEFORMATTER_H_

#include "KRGenStringFormatter.h"
#include "KRStvExport.h"
#include "KRStvFwd.h"

#include <cstdint>
#include <string>

/// Writes a value for display following the variable's definition. Format never changes the
/// value or the variable. Every formatter but the null one reads the payload as its own native
/// type: an empty or unreadable payload, or a null variable, gives the empty text.
class KRSTV_API KRStvValueFormatter {
public:
    /// Formatters hold no state between calls.
    KRStvValueFormatter() = default;
    /// Stateless: a copy formats as the original does.
    ///@{
    KRStvValueFormatter(const KRStvValueFormatter&) = default;
    KRStvValueFormatter& operator=(const KRStvValueFormatter&) = default;
    ///@}
    virtual ~KRStvValueFormatter();

    /// The display text of `value` for `variable`; the type that the value carries is ignored.
    virtual std::wstring Format(const KRStvStorageVariable* variable,
                                const KRStvValue& value) const = 0;
};

/// The payload text unchanged; the variable is not looked at and may be null.
class KRSTV_API KRStvValueFormatterNull : public KRStvValueFormatter {
public:
    /// The formatter that shows the payload as it is.
    KRStvValueFormatterNull() = default;
    /// Stateless: a copy formats as the original does.
    ///@{
    KRStvValueFormatterNull(const KRStvValueFormatterNull&) = default;
    KRStvValueFormatterNull& operator=(const KRStvValueFormatterNull&) = default;
    ///@}
    ~KRStvValueFormatterNull() override;

    std::wstring Format(const KRStvStorageVariable* variable,
                        const KRStvValue& value) const override;
};

/// The label of a boolean: predefined string 1 for true, 0 for false; the empty text when the
/// variable has fewer than two predefined strings.
class KRSTV_API KRStvValueFormatterBoolean : public KRStvValueFormatter {
public:
    /// The formatter of booleans by their labels.
    KRStvValueFormatterBoolean() = default;
    /// Stateless: a copy formats as the original does.
    ///@{
    KRStvValueFormatterBoolean(const KRStvValueFormatterBoolean&) = default;
    KRStvValueFormatterBoolean& operator=(const KRStvValueFormatterBoolean&) = default;
    ///@}
    ~KRStvValueFormatterBoolean() override;

    std::wstring Format(const KRStvStorageVariable* variable,
                        const KRStvValue& value) const override;
};

/// A number with the variable's precision (unset, -1, counts as 0) and notation, then a blank
/// and the unit unless the unit is Stv::g_ValueUnitInvalid. The number formatter is stateless,
/// so sharing it between threads is safe.
class KRSTV_API KRStvValueFormatterDouble : public KRStvValueFormatter {
public:
    /// The formatter of numbers; not copyable.
    KRStvValueFormatterDouble() = default;
    KRStvValueFormatterDouble(const KRStvValueFormatterDouble&) = delete;
    KRStvValueFormatterDouble& operator=(const KRStvValueFormatterDouble&) = delete;
    ~KRStvValueFormatterDouble() override;

    std::wstring Format(const KRStvStorageVariable* variable,
                        const KRStvValue& value) const override;

private:
    KRGenStringFormatter m_formatter;
};

/// A point in time in the local time zone under the variable's format mask and the default
/// locale, both fetched anew on every call. Each call uses a time formatter of its own.
class KRSTV_API KRStvValueFormatterTime : public KRStvValueFormatter {
public:
    /// The formatter of points in time; not copyable.
    KRStvValueFormatterTime() = default;
    KRStvValueFormatterTime(const KRStvValueFormatterTime&) = delete;
    KRStvValueFormatterTime& operator=(const KRStvValueFormatterTime&) = delete;
    ~KRStvValueFormatterTime() override;

    std::wstring Format(const KRStvStorageVariable* variable,
                        const KRStvValue& value) const override;
};

/// A duration, signed, under the variable's format mask with the largest field carrying the
/// whole rest, in the default locale; mask and locale are fetched anew on every call. Each call
/// uses a time formatter of its own.
class KRSTV_API KRStvValueFormatterDuration : public KRStvValueFormatter {
public:
    /// The formatter of durations; not copyable.
    KRStvValueFormatterDuration() = default;
    KRStvValueFormatterDuration(const KRStvValueFormatterDuration&) = delete;
    KRStvValueFormatterDuration& operator=(const KRStvValueFormatterDuration&) = delete;
    ~KRStvValueFormatterDuration() override;

    std::wstring Format(const KRStvStorageVariable* variable,
                        const KRStvValue& value) const override;
};

/// One formatter per formatting kind, held by value. The process-wide container is built on the
/// first call of Instance (exactly once, also when first called from several threads) and lives
/// until the library is unloaded. Not copyable.
class KRSTV_API KRStvValueFormatterContainer {
public:
    /// A container of its own with the five formatters, independent of Instance.
    KRStvValueFormatterContainer();
    KRStvValueFormatterContainer(const KRStvValueFormatterContainer&) = delete;
    KRStvValueFormatterContainer& operator=(const KRStvValueFormatterContainer&) = delete;
    ~KRStvValueFormatterContainer();

    /// The process-wide container; never null.
    static KRStvValueFormatterContainer* Instance();

    /// The display text of `value` for `variable`, by the formatter of the VARIABLE's value
    /// type (GetValueType; the value's own type plays no part): boolean for 0, double for 2, time
    /// for 4, duration for 5, the payload unchanged for every other number. The first argument
    /// is accepted for callers that pass one and has no effect. A null variable gives "".
    std::wstring Format(std::int32_t n, const KRStvStorageVariable* variable,
                        const KRStvValue& value) const;

    /// Whether Format can use the variable's format mask, beside Format: false for a null
    /// variable, and for a time or duration variable whose mask the time formatter refuses (an
    /// unknown unquoted letter, an unterminated quote), which Format would show
    /// with the faults written as themselves. True otherwise: the empty mask stands for the
    /// locale's default, and no other value type uses a mask.
    bool IsFormatValid(const KRStvStorageVariable* variable) const;

    /// Whether Format can use `mask` for a variable of value type `type`, judged as
    /// IsFormatValid of a variable judges its own mask, without a variable: false only for a
    /// time or duration mask that the time formatter refuses; true for every other type.
    bool IsFormatValid(Stv::EValueType type, const std::wstring& mask) const;

private:
    KRStvValueFormatterNull m_formatterNull;
    KRStvValueFormatterBoolean m_formatterBoolean;
    KRStvValueFormatterDouble m_formatterDouble;
    KRStvValueFormatterTime m_formatterTime;
    KRStvValueFormatterDuration m_formatterDuration;
};

#endif  // KRSTV_VALUEFORMATTER_H_
