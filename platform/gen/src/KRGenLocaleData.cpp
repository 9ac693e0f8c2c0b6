/*
 * Turns a numeric locale identifier into an ICU locale name and reads that locale's month and
 * weekday names, AM/PM markers and default patterns into one record. The cache first calls
 * ResolveLocaleName and passes the name to BuildLocaleData, which opens ICU date formatters and
 * copies their texts out as wide strings. Failures do not reach the caller as errors: an unknown
 * locale falls back to US English, and a text that cannot be read stays empty. No mutable state is
 * shared between calls, so the cache can run them outside its lock.
 */
#include "KRGenLocaleData.h"

#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Gen::detail {

namespace {

// Used both for identifiers without a name and for names ICU cannot open a formatter for.
constexpr char kFallbackLocale[] = "en_US";

}  // namespace

// The ICU locale name of an identifier with the Gregorian calendar forced (the formatter
// computes Gregorian fields, so names of another calendar would not fit them).
LocaleName ResolveLocaleName(unsigned long locale) {
    char name[ULOC_FULLNAME_CAPACITY] = {};
    bool bKnown = false;
    // The range test comes before the cast, which would drop high bits: 0x100000407 would
    // otherwise pass for 0x407, German.
    if (locale != 0 && locale <= UINT32_MAX) {
        UErrorCode err = U_ZERO_ERROR;
        const std::int32_t len =
            uloc_getLocaleForLCID(static_cast<std::uint32_t>(locale), name, sizeof(name), &err);
        bKnown = U_SUCCESS(err) && err != U_STRING_NOT_TERMINATED_WARNING && len > 0;
    }
    if (!bKnown) {
        // Copies the terminating zero too, so whatever a failed lookup left in `name` is cut off.
        std::copy(std::begin(kFallbackLocale), std::end(kFallbackLocale), name);
    }
    UErrorCode err = U_ZERO_ERROR;
    // Needs a complete name in the buffer, which it edits in place, so it has to follow the
    // fallback above.
    uloc_setKeywordValue("calendar", "gregorian", name, sizeof(name), &err);
    if (U_FAILURE(err) || err == U_STRING_NOT_TERMINATED_WARNING) {
        return std::string(kFallbackLocale) + "@calendar=gregorian";
    }
    return name;
}

namespace {

// The patterns show plain blanks where CLDR puts U+202F NARROW NO-BREAK SPACE (before "a" in
// en-US since CLDR 42) or U+00A0 NO-BREAK SPACE: callers compare, store and edit these masks as
// ordinary text.
std::wstring NormalisedPattern(std::wstring pattern) {
    // Replaces one character by one, so the length stays the same. Symbol does not pass through
    // here, so names keep such blanks.
    for (wchar_t& c : pattern) {
        if (c == L'\u202F' || c == L'\u00A0') {
            c = L' ';
        }
    }
    return pattern;
}

std::wstring Pattern(const UDateFormat* pFormat) {
    std::vector<UChar> buf(64);
    UErrorCode err = U_ZERO_ERROR;
    std::int32_t len =
        udat_toPattern(pFormat, false, buf.data(), static_cast<std::int32_t>(buf.size()), &err);
    // On overflow ICU returns the length it needs, so a second call with that size suffices. The
    // error has to be reset first, because ICU functions do nothing when entered with a failure
    // code.
    if (err == U_BUFFER_OVERFLOW_ERROR && len > 0) {
        buf.resize(static_cast<std::size_t>(len));
        err = U_ZERO_ERROR;
        len = udat_toPattern(pFormat, false, buf.data(), len, &err);
    }
    // The second call leaves no room for a terminator; ICU reports that as a warning, not a
    // failure, and the text is taken by its length.
    if (U_FAILURE(err) || len <= 0) {
        return {};
    }
    return NormalisedPattern(WideFromUtf16(buf.data(), static_cast<std::size_t>(len)));
}

// Same two-step read as Pattern; a symbol that ICU cannot supply becomes an empty string.
std::wstring Symbol(const UDateFormat* pFormat, UDateFormatSymbolType type, std::int32_t index) {
    std::vector<UChar> buf(32);
    UErrorCode err = U_ZERO_ERROR;
    std::int32_t len = udat_getSymbols(pFormat, type, index, buf.data(),
                                       static_cast<std::int32_t>(buf.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR && len > 0) {
        buf.resize(static_cast<std::size_t>(len));
        err = U_ZERO_ERROR;
        len = udat_getSymbols(pFormat, type, index, buf.data(), len, &err);
    }
    if (U_FAILURE(err) || len <= 0) {
        return {};
    }
    return WideFromUtf16(buf.data(), static_cast<std::size_t>(len));
}

// The array's size sets how many symbols are read, and `first` maps ICU's numbering to index 0.
template <std::size_t N>
void ReadSymbols(const UDateFormat* pFormat, UDateFormatSymbolType type, std::int32_t first,
                 std::array<std::wstring, N>& out) {
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = Symbol(pFormat, type, first + static_cast<std::int32_t>(i));
    }
}

// A date formatter of the locale; null when ICU cannot open one. Note udat_open takes the
// time style first.
struct FormatCloser {
    void operator()(UDateFormat* p) const { udat_close(p); }
};
using FormatPtr = std::unique_ptr<UDateFormat, FormatCloser>;

// The result goes into the owning pointer before the error is looked at, so a handle is closed on
// either path.
FormatPtr OpenFormat(const std::string& name, UDateFormatStyle timeStyle,
                     UDateFormatStyle dateStyle) {
    UErrorCode err = U_ZERO_ERROR;
    FormatPtr p(udat_open(timeStyle, dateStyle, name.c_str(), nullptr, 0, nullptr, 0, &err));
    if (U_FAILURE(err)) {
        return nullptr;
    }
    return p;
}

}  // namespace

// Does not return null: without any usable formatter the record is merely empty, which matters
// because the cache dereferences what it stored.
std::unique_ptr<const LocaleData> BuildLocaleData(const LocaleName& name) {
    auto pData = std::make_unique<LocaleData>();
    std::string strName = name;
    FormatPtr pBoth = OpenFormat(strName, UDAT_MEDIUM, UDAT_MEDIUM);
    if (!pBoth) {
        // The name itself is replaced, so that the date and time formatters below use the same
        // locale as the names.
        strName = std::string(kFallbackLocale) + "@calendar=gregorian";
        pBoth = OpenFormat(strName, UDAT_MEDIUM, UDAT_MEDIUM);
    }
    if (!pBoth) {
        return pData;  // no ICU data at all: empty names and patterns
    }
    // Weekday symbols are indexed from UCAL_SUNDAY (1); index 0 is empty.
    ReadSymbols(pBoth.get(), UDAT_MONTHS, 0, pData->arrMonths);
    ReadSymbols(pBoth.get(), UDAT_SHORT_MONTHS, 0, pData->arrShortMonths);
    ReadSymbols(pBoth.get(), UDAT_NARROW_MONTHS, 0, pData->arrNarrowMonths);
    ReadSymbols(pBoth.get(), UDAT_WEEKDAYS, 1, pData->arrWeekdays);
    ReadSymbols(pBoth.get(), UDAT_SHORT_WEEKDAYS, 1, pData->arrShortWeekdays);
    ReadSymbols(pBoth.get(), UDAT_SHORTER_WEEKDAYS, 1, pData->arrShorterWeekdays);
    ReadSymbols(pBoth.get(), UDAT_NARROW_WEEKDAYS, 1, pData->arrNarrowWeekdays);
    ReadSymbols(pBoth.get(), UDAT_AM_PMS, 0, pData->arrAmPm);
    pData->strDateTimePattern = Pattern(pBoth.get());
    // These two are optional: if one cannot be opened, its pattern stays empty and the rest of the
    // record is kept.
    if (FormatPtr pDate = OpenFormat(strName, UDAT_NONE, UDAT_MEDIUM)) {
        pData->strDatePattern = Pattern(pDate.get());
    }
    if (FormatPtr pTime = OpenFormat(strName, UDAT_MEDIUM, UDAT_NONE)) {
        pData->strTimePattern = Pattern(pTime.get());
    }
    return pData;
}

// The output has at most one element per input unit, so the reservation suffices.
std::wstring WideFromUtf16(const char16_t* text, std::size_t length) {
    std::wstring out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t c = text[i];
        // The length test comes before the look at the next unit, so a high surrogate at the very
        // end falls through to the replacement branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Consumes the second half as well. D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
            // U+1F600; this needs a wchar_t wider than 16 bits, as on Linux.
            const char32_t low = text[++i];
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00)));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(L'\uFFFD');
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

}  // namespace Gen::detail
