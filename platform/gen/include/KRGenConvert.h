/// @file
/// Readers and writers of the canonical texts of bool, int, double, KRGenTime and
/// KRGenTimeDiff. Readers accept the whole text or nothing: no blanks are skipped, no
/// character outside ASCII is accepted, and on refusal the output keeps what the caller preset.
/// convert(convert2str(v)) gives back v exactly for every value. Nothing throws but
/// std::bad_alloc; every operation may run on any thread.
#ifndef KRGEN_CONVERT_H_
#define KRGEN_CONVERT_H_

#include "KRGenExport.h"
#include "KRGenTime.h"

#include <string>

/// The general support library: canonical texts of values, and text tests.
namespace Gen {

/// Reads `text` into `*out`. Returns false and leaves `*out` untouched when the text does not
/// match the type's grammar:
/// @code{.unparsed}
///   bool          true, false, 1, 0 (letters in any case)
///   int           [+-]digits, within 32 bits
///   double        [+-]decimal with optional fraction and exponent, inf, infinity, nan (any
///                 case); finite texts that overflow are refused; no hexadecimal
///   KRGenTime     YYYY-MM-DDThh:mm:ss[.f{1,7}][Z|+hh:mm|-hh:mm] ('T' or one blank; no zone
///                 is UTC), years 0001-9999, a real date, hh 00-23, mm and ss 00-59, offsets
///                 up to 23:59; or @[-]ticks (1 to 19 digits, any tick count)
///   KRGenTimeDiff [-][d.]h:mm:ss[.f{1,7}]: after days 1 or 2 hour digits up to 23, without
///                 them any number of hour digits; the total must fit in 64-bit ticks
/// @endcode
/// Texts of any length are read exactly, without heap allocation: a double text longer than
/// 1024 characters is first reduced to its 800 leading significant digits and a sticky digit,
/// which rounds to the same double. A double text whose value rounds to zero (1e-400) reads as
/// the zero of its sign.
///@{
template <class T>
bool convert(const std::wstring& text, T* out);

template <>
KRGEN_API bool convert<bool>(const std::wstring& text, bool* out);
template <>
KRGEN_API bool convert<int>(const std::wstring& text, int* out);
template <>
KRGEN_API bool convert<double>(const std::wstring& text, double* out);
template <>
KRGEN_API bool convert<KRGenTime>(const std::wstring& text, KRGenTime* out);
template <>
KRGEN_API bool convert<KRGenTimeDiff>(const std::wstring& text, KRGenTimeDiff* out);
///@}

/// The canonical text of `value`, which convert reads back as the same value.
/// Canonical texts: "true"/"false"; shortest decimal ("-2147483648"); the shortest text that
/// reads back as the same double ("0.1", "1e+100", "-0", "inf", "-inf", "nan");
/// "YYYY-MM-DDThh:mm:ss[.fffffff]Z" in UTC (fraction only when not zero, trailing zeros
/// dropped) or "@ticks" outside the years 0001-9999; "[-][d.]hh:mm:ss[.fffffff]".
///@{
KRGEN_API std::wstring convert2str(bool value);
KRGEN_API std::wstring convert2str(int value);
KRGEN_API std::wstring convert2str(double value);
KRGEN_API std::wstring convert2str(const KRGenTime& value);
KRGEN_API std::wstring convert2str(const KRGenTimeDiff& value);
///@}

}  // namespace Gen

#endif  // KRGEN_CONVERT_H_
