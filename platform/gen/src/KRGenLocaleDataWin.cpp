// Locale data from the operating system on Windows: names and AM/PM markers by GetLocaleInfoEx,
// the default patterns translated from Windows' date and time pictures to mask letters.
#include "KRGenLocaleData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace Gen::detail {

namespace {

constexpr wchar_t kFallbackLocale[] = L"en-US";

// UTF-16 as it comes, except that a lone surrogate becomes U+FFFD (as on Linux).
template <class Unit>
std::wstring SanitisedUtf16(const Unit* text, std::size_t length) {
    std::wstring out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length &&
            static_cast<std::uint16_t>(text[i + 1]) >= 0xDC00 &&
            static_cast<std::uint16_t>(text[i + 1]) <= 0xDFFF) {
            out.push_back(static_cast<wchar_t>(c));
            out.push_back(static_cast<wchar_t>(text[++i]));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(L'\uFFFD');
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

}  // namespace

// The locale name of an identifier; en-US for 0, values beyond 32 bits, identifiers that the
// system does not know and the invariant locale (whose name is empty).
LocaleName ResolveLocaleName(unsigned long locale) {
    if (locale != 0 && locale <= UINT32_MAX) {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        const int len =
            LCIDToLocaleName(static_cast<LCID>(locale), name, LOCALE_NAME_MAX_LENGTH, 0);
        if (len > 1) {
            return std::wstring(name, static_cast<std::size_t>(len - 1));
        }
    }
    return kFallbackLocale;
}

namespace {

// One item of the locale; empty when the system has none.
std::wstring Info(const std::wstring& name, LCTYPE type) {
    wchar_t buf[128];
    int len = GetLocaleInfoEx(name.c_str(), type, buf, 128);
    if (len > 0) {
        return SanitisedUtf16(buf, static_cast<std::size_t>(len - 1));
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return {};
    }
    len = GetLocaleInfoEx(name.c_str(), type, nullptr, 0);
    if (len <= 0) {
        return {};
    }
    std::vector<wchar_t> big(static_cast<std::size_t>(len));
    len = GetLocaleInfoEx(name.c_str(), type, big.data(), len);
    return len > 0 ? SanitisedUtf16(big.data(), static_cast<std::size_t>(len - 1)) : std::wstring();
}

// The first character of a name (both units of a surrogate pair): the narrow form, which
// Windows does not keep.
std::wstring FirstCharacter(const std::wstring& name) {
    if (name.empty()) {
        return {};
    }
    const bool bPair = name.size() > 1 && name[0] >= 0xD800 && name[0] <= 0xDBFF;
    return name.substr(0, bPair ? 2 : 1);
}

void AppendQuoted(std::wstring& out, std::wstring_view text) {
    out += L'\'';
    for (const wchar_t c : text) {
        out += c;
        if (c == L'\'') {
            out += L'\'';
        }
    }
    out += L'\'';
}

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

}  // namespace

// Windows' pictures: d dd day, ddd dddd weekday names, M MM month, MMM MMMM month names, y yy
// two-digit year, yyy and more the full year, g gg era (dropped: masks have no era), h hh H HH
// m mm s ss as in masks, t tt the AM/PM marker; text in single quotes ('' an apostrophe) and
// every other character literal. Letters without a meaning are quoted, as masks reserve them.
std::wstring MaskFromWindowsPattern(std::wstring_view picture) {
    std::wstring out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const wchar_t c = picture[i];
        if (c == L'\'' && i + 1 < picture.size() && picture[i + 1] == L'\'') {
            out += L"''";  // an apostrophe
            i += 2;
            continue;
        }
        if (c == L'\'') {
            std::wstring literal;
            ++i;
            while (i < picture.size()) {
                if (picture[i] == L'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == L'\'') {
                        literal += L'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += picture[i++];
            }
            if (literal.empty()) {
                continue;
            }
            AppendQuoted(out, literal);
            continue;
        }
        if (!IsAsciiLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t count = 1;
        while (i + count < picture.size() && picture[i + count] == c) {
            ++count;
        }
        i += count;
        switch (c) {
            case L'd':
                out += count == 1 ? L"d" : count == 2 ? L"dd" : count == 3 ? L"EEE" : L"EEEE";
                break;
            case L'M':
                out.append(count < 4 ? count : 4, L'M');
                break;
            case L'y':
                out += count <= 2 ? L"yy" : L"y";
                break;
            case L'g':
                break;
            case L'h':
            case L'H':
            case L'm':
            case L's':
                out.append(count < 2 ? count : 2, c);
                break;
            case L't':
                out += L'a';
                break;
            default:
                AppendQuoted(out, std::wstring(count, c));
                break;
        }
    }
    // A dropped era leaves no blank behind at either end.
    const std::size_t first = out.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        return {};
    }
    return out.substr(first, out.find_last_not_of(L' ') - first + 1);
}

std::unique_ptr<const LocaleData> BuildLocaleData(const LocaleName& name) {
    auto pData = std::make_unique<LocaleData>();
    std::wstring strName = name;
    if (Info(strName, LOCALE_SMONTHNAME1).empty()) {
        strName = kFallbackLocale;
    }
    static constexpr LCTYPE kMonths[12] = {
        LOCALE_SMONTHNAME1, LOCALE_SMONTHNAME2,  LOCALE_SMONTHNAME3,  LOCALE_SMONTHNAME4,
        LOCALE_SMONTHNAME5, LOCALE_SMONTHNAME6,  LOCALE_SMONTHNAME7,  LOCALE_SMONTHNAME8,
        LOCALE_SMONTHNAME9, LOCALE_SMONTHNAME10, LOCALE_SMONTHNAME11, LOCALE_SMONTHNAME12};
    static constexpr LCTYPE kShortMonths[12] = {
        LOCALE_SABBREVMONTHNAME1,  LOCALE_SABBREVMONTHNAME2,  LOCALE_SABBREVMONTHNAME3,
        LOCALE_SABBREVMONTHNAME4,  LOCALE_SABBREVMONTHNAME5,  LOCALE_SABBREVMONTHNAME6,
        LOCALE_SABBREVMONTHNAME7,  LOCALE_SABBREVMONTHNAME8,  LOCALE_SABBREVMONTHNAME9,
        LOCALE_SABBREVMONTHNAME10, LOCALE_SABBREVMONTHNAME11, LOCALE_SABBREVMONTHNAME12};
    // Windows counts weekdays from Monday; the record from Sunday.
    static constexpr LCTYPE kWeekdays[7] = {LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME2,
                                            LOCALE_SDAYNAME3, LOCALE_SDAYNAME4, LOCALE_SDAYNAME5,
                                            LOCALE_SDAYNAME6};
    static constexpr LCTYPE kShortWeekdays[7] = {LOCALE_SABBREVDAYNAME7, LOCALE_SABBREVDAYNAME1,
                                                 LOCALE_SABBREVDAYNAME2, LOCALE_SABBREVDAYNAME3,
                                                 LOCALE_SABBREVDAYNAME4, LOCALE_SABBREVDAYNAME5,
                                                 LOCALE_SABBREVDAYNAME6};
    static constexpr LCTYPE kShorterWeekdays[7] = {
        LOCALE_SSHORTESTDAYNAME7, LOCALE_SSHORTESTDAYNAME1, LOCALE_SSHORTESTDAYNAME2,
        LOCALE_SSHORTESTDAYNAME3, LOCALE_SSHORTESTDAYNAME4, LOCALE_SSHORTESTDAYNAME5,
        LOCALE_SSHORTESTDAYNAME6};
    for (std::size_t i = 0; i < 12; ++i) {
        // Month names as they stand in a date (the genitive where the language has one), as
        // the formatter puts them into dates.
        std::wstring month = Info(strName, kMonths[i] | LOCALE_RETURN_GENITIVE_NAMES);
        const std::wstring nominative = Info(strName, kMonths[i]);
        pData->arrMonths[i] = month.empty() ? nominative : month;
        pData->arrShortMonths[i] = Info(strName, kShortMonths[i]);
        pData->arrNarrowMonths[i] = FirstCharacter(nominative);
    }
    for (std::size_t i = 0; i < 7; ++i) {
        pData->arrWeekdays[i] = Info(strName, kWeekdays[i]);
        pData->arrShortWeekdays[i] = Info(strName, kShortWeekdays[i]);
        pData->arrShorterWeekdays[i] = Info(strName, kShorterWeekdays[i]);
        pData->arrNarrowWeekdays[i] = FirstCharacter(pData->arrWeekdays[i]);
    }
    pData->arrAmPm[0] = Info(strName, LOCALE_SAM);
    pData->arrAmPm[1] = Info(strName, LOCALE_SPM);
    // Windows' general date and time: the short date and the long time, a blank apart.
    pData->strDatePattern = MaskFromWindowsPattern(Info(strName, LOCALE_SSHORTDATE));
    pData->strTimePattern = MaskFromWindowsPattern(Info(strName, LOCALE_STIMEFORMAT));
    pData->strDateTimePattern = pData->strDatePattern + L' ' + pData->strTimePattern;
    return pData;
}

std::wstring WideFromUtf16(const char16_t* text, std::size_t length) {
    return SanitisedUtf16(text, length);
}

}  // namespace Gen::detail
