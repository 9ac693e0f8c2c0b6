/*
 * Turns a stored value into the text a user sees, guided by the variable it belongs to. The
 * container picks a formatter by the variable's value type; the boolean, double, time and duration
 * formatters read the payload text into a native value and hand it to the matching function in
 * Stv::detail, while the null formatter returns the payload as it is. Those detail functions take
 * a value already read, so CheckText of the checker container shares them and both paths show the
 * same text. The container also judges time and duration masks, using the same setters that
 * formatting uses.
 */
#include "KRStvValueFormatter.h"

#include "KRGenConvert.h"
#include "KRGenOsInfo.h"
#include "KRGenStringDefines.h"
#include "KRGenTime.h"
#include "KRGenTimeStringFormatter.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"

#include <boost/logic/tribool.hpp>

#include <string>
#include <vector>

#include "checking/KRStvFormatDetail.h"
#include "values/KRStvValueDetail.h"
#include "values/KRStvValueTypes.h"

namespace {

// The value's text, read in place: a formatter only reads it.
const std::wstring& TextOf(const KRStvValue& value) noexcept {
    return Stv::detail::KRStvValuePayload::Of(value).m_str;
}

// Stands for every case with nothing to show: no variable, an empty payload, text that does not
// read as the type, or a boolean without enough labels. A caller cannot tell these apart from the
// result.
const std::wstring& EmptyText() {
    return KRGenStringDefinesTraits<wchar_t>::ms_strEmpty;
}

}  // namespace

KRStvValueFormatter::~KRStvValueFormatter() = default;

KRStvValueFormatterNull::~KRStvValueFormatterNull() = default;

std::wstring KRStvValueFormatterNull::Format(const KRStvStorageVariable* /*variable*/,
                                             const KRStvValue& value) const {
    // The variable is not looked at, so a null one is fine here, unlike in the other formatters.
    return value.GetAsString();
}

KRStvValueFormatterBoolean::~KRStvValueFormatterBoolean() = default;

std::wstring KRStvValueFormatterBoolean::Format(const KRStvStorageVariable* variable,
                                                const KRStvValue& value) const {
    const std::wstring& text = TextOf(value);
    bool flag = false;
    // The order matters: the null test comes first because the variable is dereferenced below, and
    // the flag is used only once the conversion has succeeded.
    if (variable == nullptr || text.empty() || !Gen::convert<bool>(text, &flag)) {
        return EmptyText();
    }
    return Stv::detail::FormatBoolean(*variable, flag);
}

KRStvValueFormatterDouble::~KRStvValueFormatterDouble() = default;

std::wstring KRStvValueFormatterDouble::Format(const KRStvStorageVariable* variable,
                                               const KRStvValue& value) const {
    const std::wstring& text = TextOf(value);
    double number = 0.0;
    if (variable == nullptr || text.empty() || !Gen::convert<double>(text, &number)) {
        return EmptyText();
    }
    return Stv::detail::FormatDouble(*variable, number);
}

KRStvValueFormatterTime::~KRStvValueFormatterTime() = default;

std::wstring KRStvValueFormatterTime::Format(const KRStvStorageVariable* variable,
                                             const KRStvValue& value) const {
    const std::wstring& text = TextOf(value);
    KRGenTime time(KRGenTime::eInitNull);
    // The time goes on to FormatTime only when the conversion has filled it; the initial null time
    // is never shown.
    if (variable == nullptr || text.empty() || !Gen::convert<KRGenTime>(text, &time)) {
        return EmptyText();
    }
    return Stv::detail::FormatTime(*variable, time);
}

KRStvValueFormatterDuration::~KRStvValueFormatterDuration() = default;

std::wstring KRStvValueFormatterDuration::Format(const KRStvStorageVariable* variable,
                                                 const KRStvValue& value) const {
    const std::wstring& text = TextOf(value);
    KRGenTimeDiff duration;
    if (variable == nullptr || text.empty() || !Gen::convert<KRGenTimeDiff>(text, &duration)) {
        return EmptyText();
    }
    return Stv::detail::FormatDuration(*variable, duration);
}

std::wstring Stv::detail::FormatBoolean(const KRStvStorageVariable& variable, bool flag) {
    const std::vector<std::wstring> labels = variable.GetPredefinedString();
    // Both labels must exist before either is used: index 0 is the text for false, index 1 the
    // text for true. With the labels "Off" and "On", true gives "On"; with "Off" alone, even false
    // gives the empty text. Labels after the second are ignored.
    if (labels.size() < 2) {
        return EmptyText();
    }
    return labels[flag ? 1 : 0];
}

std::wstring Stv::detail::FormatDouble(const KRStvStorageVariable& variable, double number) {
    std::int32_t precision = variable.GetPrecision();
    // A precision of -1 is passed on as 0.
    if (precision == -1) {
        precision = 0;
    }
    // Any other precision goes on unchanged: the number formatter bounds it itself.
    const boost::logic::tribool scientific(variable.IsScientificNotation());
    std::wstring result = KRGenStringFormatter().Format2String(number, precision, scientific);
    const std::wstring& unit = variable.GetValueUnit();
    // Only the g_ValueUnitInvalid marker leaves the number bare. Otherwise separator and unit
    // follow it, so a number shown as 12.5 with the unit "bar" ends in "bar" after the separator.
    if (unit != Stv::g_ValueUnitInvalid) {
        result += KRGenStringDefinesTraits<wchar_t>::ms_strSpace;
        result += unit;
    }
    return result;
}

std::wstring Stv::detail::FormatTime(const KRStvStorageVariable& variable, const KRGenTime& time) {
    const unsigned long locale = KRGenOsInfo::GetDefaultLocale();
    const std::wstring mask = variable.GetFormat();
    // A formatter of this call's own: the mask is set anew on every call anyway, and nothing is
    // shared between threads formatting at once.
    KRGenTimeStringFormatter formatter;
    // The mask must be set before formatting. Whether it was accepted is not reported from here;
    // IsMaskValid makes the same call and returns that answer.
    formatter.SetAbsoluteMask(mask, locale);
    return formatter.Format2String(time, true);
}

std::wstring Stv::detail::FormatDuration(const KRStvStorageVariable& variable,
                                         const KRGenTimeDiff& duration) {
    const unsigned long locale = KRGenOsInfo::GetDefaultLocale();
    const std::wstring mask = variable.GetFormat();
    KRGenTimeStringFormatter formatter;  // per call, as for points in time
    // The lead type and locale must stay the same as in IsMaskValid, or a mask could be judged
    // under other settings than it is used with.
    formatter.SetDurationMask(mask, Gen::eLeadTypeTotal, locale);
    return formatter.Format2String(duration, true);
}

bool Stv::detail::HasMask(EValueType type) noexcept {
    // These kinds must match the cases of the switch in IsFormatValid. A masked kind left out here
    // would make the overload that takes a variable answer true without looking at its mask.
    const EFormatKind kind = FormatKindOf(type);
    return kind == EFormatKind::eTime || kind == EFormatKind::eDuration;
}

bool Stv::detail::IsMaskValid(bool time, const std::wstring& mask) {
    KRGenTimeStringFormatter formatter;
    const unsigned long locale = KRGenOsInfo::GetDefaultLocale();
    // The setter's own result is the verdict; nothing is formatted, and the formatter is dropped
    // afterwards.
    return time ? formatter.SetAbsoluteMask(mask, locale)
                : formatter.SetDurationMask(mask, Gen::eLeadTypeTotal, locale);
}

KRStvValueFormatterContainer::KRStvValueFormatterContainer() = default;

KRStvValueFormatterContainer::~KRStvValueFormatterContainer() = default;

KRStvValueFormatterContainer* KRStvValueFormatterContainer::Instance() {
    // Built on first use; the compiler guards the construction against concurrent first calls.
    static KRStvValueFormatterContainer s_container;
    // The container is a static object that lives until the program ends, so callers must not
    // delete the pointer.
    return &s_container;
}

std::wstring KRStvValueFormatterContainer::Format(std::int32_t /*n*/,
                                                  const KRStvStorageVariable* variable,
                                                  const KRStvValue& value) const {
    // This gives the empty text even for payloads that the null formatter would show without a
    // variable.
    if (variable == nullptr) {
        return EmptyText();
    }
    using Stv::detail::EFormatKind;
    // The type comes from the variable, not from the value: a payload is read as what the variable
    // holds, whatever type the value itself carries. Types that the visitor does not know go to
    // the last lambda and are shown as stored.
    return Stv::detail::VisitValueType(
        variable->GetValueType(),
        [&](auto tag) {
            // The kind is a compile-time constant, so each type compiles just one branch.
            // DisplayAs in the checker makes the same choice and must be kept in step; it stops
            // the build on an unknown kind, whereas here such a kind would fall through to the
            // null formatter.
            constexpr EFormatKind kind = Stv::detail::ValueTypeOf<decltype(tag)>::kFormat;
            if constexpr (kind == EFormatKind::eBoolean) {
                return m_formatterBoolean.Format(variable, value);
            } else if constexpr (kind == EFormatKind::eDouble) {
                return m_formatterDouble.Format(variable, value);
            } else if constexpr (kind == EFormatKind::eTime) {
                return m_formatterTime.Format(variable, value);
            } else if constexpr (kind == EFormatKind::eDuration) {
                return m_formatterDuration.Format(variable, value);
            } else {
                return m_formatterNull.Format(variable, value);
            }
        },
        [&] { return m_formatterNull.Format(variable, value); });
}

bool KRStvValueFormatterContainer::IsFormatValid(const KRStvStorageVariable* variable) const {
    // Without a variable the answer is false, whereas a variable whose type uses no mask gets
    // true.
    if (variable == nullptr) {
        return false;
    }
    const Stv::EValueType type = variable->GetValueType();
    // Only the kinds formatted with a mask ask the variable for it.
    return !Stv::detail::HasMask(type) || IsFormatValid(type, variable->GetFormat());
}

bool KRStvValueFormatterContainer::IsFormatValid(Stv::EValueType type,
                                                 const std::wstring& mask) const {
    // The masks are judged as Format sets them: by a time formatter under the default locale.
    switch (Stv::detail::FormatKindOf(type)) {
        case Stv::detail::EFormatKind::eTime:
            return Stv::detail::IsMaskValid(true, mask);
        case Stv::detail::EFormatKind::eDuration:
            return Stv::detail::IsMaskValid(false, mask);
        default:
            return true;  // no other kind is formatted with a mask
    }
}
