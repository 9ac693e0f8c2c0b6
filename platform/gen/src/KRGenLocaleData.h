// Per-locale date data of the time formatter: month and weekday names, the AM/PM marker and
// the default date/time patterns, read once per locale (from ICU on Linux, from the operating
// system on Windows) and kept in a process-wide cache. Records are immutable and live until the
// process ends; lookups may run on any thread.
#ifndef KRGEN_LOCALEDATA_H_
#define KRGEN_LOCALEDATA_H_

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Gen::detail {

// Names are format-context names of the Gregorian calendar as ICU gives them; weekdays start
// with Sunday. The patterns have U+202F and U+00A0 replaced by an ASCII blank. On Windows the
// names are the system's, the narrow ones the first character of the full name, and the
// patterns the short date and the long time (both together a blank apart) in mask letters.
struct LocaleData {
    std::array<std::wstring, 12> arrMonths;          // "January"
    std::array<std::wstring, 12> arrShortMonths;     // "Jan"
    std::array<std::wstring, 12> arrNarrowMonths;    // "J"
    std::array<std::wstring, 7> arrWeekdays;         // "Sunday"
    std::array<std::wstring, 7> arrShortWeekdays;    // "Sun"
    std::array<std::wstring, 7> arrShorterWeekdays;  // "Su"
    std::array<std::wstring, 7> arrNarrowWeekdays;   // "S"
    std::array<std::wstring, 2> arrAmPm;             // "AM", "PM"
    std::wstring strDatePattern;                     // "MMM d, y"
    std::wstring strTimePattern;                     // "h:mm:ss a"
    std::wstring strDateTimePattern;                 // "MMM d, y, h:mm:ss a"
};

// The platform's name of a locale: ICU's ("de_DE@calendar=gregorian") on Linux, the system's
// ("de-DE") on Windows.
#if defined(_WIN32)
using LocaleName = std::wstring;
#else
using LocaleName = std::string;
#endif

// Supplied by each platform's source: the name of an identifier (the en-US name for 0, values
// beyond 32 bits and identifiers the platform does not know), and the record of a name, which
// the cache (KRGenLocaleCache.cpp) asks for once per name.
LocaleName ResolveLocaleName(unsigned long locale);
std::unique_ptr<const LocaleData> BuildLocaleData(const LocaleName& name);

// The record of a Windows-style locale identifier. An identifier that ICU does not know, 0 and
// values beyond 32 bits get the en-US record. The reference stays valid until process end.
const LocaleData& GetLocaleData(unsigned long locale);

// UTF-16 to wide text with one code point per element (on Windows: UTF-16 kept as it is):
// surrogate pairs are joined, a lone surrogate becomes U+FFFD.
std::wstring WideFromUtf16(const char16_t* text, std::size_t length);

#if defined(_WIN32)
// A Windows date or time picture (GetLocaleInfoEx's LOCALE_SSHORTDATE and the like) in the
// formatter's mask letters.
std::wstring MaskFromWindowsPattern(std::wstring_view picture);
#endif

}  // namespace Gen::detail

#endif  // KRGEN_LOCALEDATA_H_
