// Bad-input tables beside the fuzzers, each run under the C locale and with the process's global
// C and C++ locales set to de_DE and fr_FR, where every result must be the one of the C locale:
// - a number or time text with a character widened by 256 (or more) is refused everywhere: a
//   character is never narrowed to its low byte;
// - printf-like masks are date patterns like any other text, and megabyte masks give texts
//   that grow linearly with the mask;
// - extreme precisions give texts bounded by the clamped precision.
#include "KRGenConvert.h"
#include "KRGenOsInfo.h"
#include "KRGenStringFormatter.h"
#include "KRGenTime.h"
#include "KRGenTimeStringFormatter.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"
#include "KRStvValueChecker.h"
#include "KRStvValueFormatter.h"

#include <boost/logic/tribool.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "KRTestText.h"

namespace {

using Stv::EValueType;

using KRTest::Show;

// Sets the global C and C++ locales for the scope and puts the previous ones back.
class GlobalLocale {
public:
    explicit GlobalLocale(const char* name) : m_previousCpp(std::locale()) {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_strPreviousC = previous != nullptr ? previous : "C";
        m_bOk = std::setlocale(LC_ALL, name) != nullptr;
#if !defined(_WIN32)  // libstdc++ on Windows names no C++ locale but "C"
        if (m_bOk) {
            std::locale::global(std::locale(name));
        }
#endif
    }
    ~GlobalLocale() {
        std::setlocale(LC_ALL, m_strPreviousC.c_str());
        std::locale::global(m_previousCpp);
    }
    GlobalLocale(const GlobalLocale&) = delete;
    GlobalLocale& operator=(const GlobalLocale&) = delete;

    bool IsOk() const {
        return m_bOk;
    }

private:
    std::string m_strPreviousC;
    std::locale m_previousCpp;
    bool m_bOk;
};

Stv::Properties Definition(EValueType type, const std::wstring& unit,
                           const Stv::Notation& notation) {
    return Stv::Properties(L"v", L"", static_cast<Stv::EScope>(1), type, unit, notation, true,
                           true);
}

// --- Widened characters ------------------------------------------------------------------------

struct Reading {
    EValueType type;
    const wchar_t* text;  // accepted by the reader of `type`
};

const Reading kReadings[] = {
    {Stv::eVtBool, L"true"},
    {Stv::eVtBool, L"False"},
    {Stv::eVtBool, L"1"},
    {Stv::eVtBool, L"0"},
    {Stv::eVtInt, L"0"},
    {Stv::eVtInt, L"+7"},
    {Stv::eVtInt, L"007"},
    {Stv::eVtInt, L"-2147483648"},
    {Stv::eVtInt, L"2147483647"},
    {Stv::eVtDouble, L"0.1"},
    {Stv::eVtDouble, L"-0"},
    {Stv::eVtDouble, L"1e+100"},
    {Stv::eVtDouble, L".5"},
    {Stv::eVtDouble, L"2."},
    {Stv::eVtDouble, L"6.02E23"},
    {Stv::eVtDouble, L"inf"},
    {Stv::eVtDouble, L"-Infinity"},
    {Stv::eVtDouble, L"nan"},
    {Stv::eVtDouble, L"4.9e-324"},
    {Stv::eVtDouble, L"1.7976931348623157e308"},
    {Stv::eVtTime, L"1970-01-01T00:00:00Z"},
    {Stv::eVtTime, L"2026-12-22T16:58:01.25Z"},
    {Stv::eVtTime, L"2026-12-22 16:58:01+01:00"},
    {Stv::eVtTime, L"9999-12-31T23:59:59.9999999-23:59"},
    {Stv::eVtTime, L"@-900000000000000000"},
    {Stv::eVtDuration, L"00:00:00"},
    {Stv::eVtDuration, L"-2.03:04:05.5"},
    {Stv::eVtDuration, L"123:00:00"},
    {Stv::eVtDuration, L"-10675199.02:48:05.4775808"},
    {Stv::eVtIntOrNone, L"-1"},
};

// Whether the reader of `type` accepts `text`, checking that a refusal leaves the output alone.
bool Reads(EValueType type, const std::wstring& text) {
    switch (type) {
        case Stv::eVtBool: {
            bool b = true;
            const bool ok = Gen::convert<bool>(text, &b);
            EXPECT_TRUE(ok || b) << Show(text);
            return ok;
        }
        case Stv::eVtInt:
        case Stv::eVtIntOrNone: {
            int i = 4711;
            const bool ok = Gen::convert<int>(text, &i);
            EXPECT_TRUE(ok || i == 4711) << Show(text);
            return ok;
        }
        case Stv::eVtDouble: {
            double d = 47.11;
            const bool ok = Gen::convert<double>(text, &d);
            EXPECT_TRUE(ok || d == 47.11) << Show(text);
            return ok;
        }
        case Stv::eVtTime: {
            KRGenTime t = KRGenTime::FromTicks(4711);
            const bool ok = Gen::convert<KRGenTime>(text, &t);
            EXPECT_TRUE(ok || t.GetTicks() == 4711) << Show(text);
            return ok;
        }
        default: {
            KRGenTimeDiff d = KRGenTimeDiff::FromTicks(4711);
            const bool ok = Gen::convert<KRGenTimeDiff>(text, &d);
            EXPECT_TRUE(ok || d.GetTimeDiff() == 4711) << Show(text);
            return ok;
        }
    }
}

constexpr EValueType kReadTypes[] = {Stv::eVtBool, Stv::eVtInt,      Stv::eVtDouble,
                                     Stv::eVtTime, Stv::eVtDuration, Stv::eVtIntOrNone};

// What a refused text is stored as: the canonical text of the reader's preset.
std::wstring PresetText(EValueType type) {
    switch (type) {
        case Stv::eVtBool:
            return Gen::convert2str(false);
        case Stv::eVtDouble:
            return Gen::convert2str(0.0);
        case Stv::eVtTime:
            return Gen::convert2str(KRGenTime(KRGenTime::eInitNull));
        case Stv::eVtDuration:
            return Gen::convert2str(KRGenTimeDiff());
        default:
            return Gen::convert2str(0);  // types 1 and 7
    }
}

// Every position of every text, widened by 256, by 0x10000 and into a negative wchar_t; where
// wchar_t has 16 bits, by 256, into a lone surrogate and into the upper half of the units.
constexpr std::array<std::uint32_t, 3> kWidenings =
    sizeof(wchar_t) == 4 ? std::array<std::uint32_t, 3>{0x100u, 0x10000u, 0x80000000u}
                         : std::array<std::uint32_t, 3>{0x100u, 0xD800u, 0x8000u};

std::vector<std::wstring> WidenedCharactersAreRefused() {
    std::vector<std::wstring> results;
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    const KRStvUserDefinedVariable variable(Definition(Stv::eVtDouble, L"", Stv::Notation()));
    for (const Reading& row : kReadings) {
        const std::wstring text = row.text;
        EXPECT_TRUE(Reads(row.type, text)) << "table row not accepted: " << Show(text);
        for (std::size_t i = 0; i < text.size(); ++i) {
            for (const std::uint32_t add : kWidenings) {
                std::wstring widened = text;
                widened[i] = static_cast<wchar_t>(static_cast<std::uint32_t>(widened[i]) + add);
                const KRStvValueData data(widened);
                for (const EValueType type : kReadTypes) {
                    EXPECT_FALSE(Reads(type, widened))
                        << "type " << type << " reads " << Show(widened);
                    EXPECT_FALSE(KRStvValueDataUtil::IsType(type, data)) << Show(widened);
                    const KRStvValue value(type, widened);
                    EXPECT_EQ(value.GetAsString(), PresetText(type)) << Show(widened);
                    results.push_back(value.GetAsString());
                    // Checkers read the payload as it stands, whatever type the value carries.
                    const KRStvValue raw(Stv::eVtString, widened);
                    EXPECT_FALSE(checkers->GetChecker(type)->Check(&variable, raw))
                        << "type " << type << " accepts " << Show(widened);
                }
            }
        }
    }
    return results;
}

// --- Masks -------------------------------------------------------------------------------------

constexpr unsigned long kEnUs = 0x0409;
// 2001-02-03T04:05:06.789Z and the duration 1.02:03:04.5.
const KRGenTime kTime = KRGenTime::FromTicks(9811731067890000);
const KRGenTimeDiff kDuration = KRGenTimeDiff::FromTicks(937845000000);

struct MaskRow {
    const wchar_t* mask;
    bool ok;                 // what the setter answers
    const wchar_t* written;  // the time in UTC, or the duration with the largest field total
};

// printf-like masks: '%' is a literal, letters are pattern letters or unknown.
const MaskRow kAbsoluteMasks[] = {
    {L"%n%s", false, L"%n%6"},
    {L"'%n%s'", true, L"%n%s"},
    {L"%s%s%s%s%n", false, L"%6%6%6%6%n"},
    {L"%x%p%d", false, L"%x%p%3"},
    {L"%1$s%2$n", false, L"%1$6%2$n"},
    {L"100%", true, L"100%"},
    {L"%%", true, L"%%"},
    {L"\\n\\t%", false, L"\\n\\t%"},
    {L"yyyy''MM", true, L"2001'02"},
    {L"'unterminated %n", false, L"unterminated %n"},
    {L"HH:mm:ss.SSS", true, L"04:05:06.789"},
#if defined(_WIN32)
    {L"", true, L"2/3/2001 4:05:06 AM"},  // Windows' short date and long time
#else
    {L"", true, L"Feb 3, 2001, 4:05:06 AM"},
#endif
};

const MaskRow kDurationMasks[] = {
    {L"%n%s", false, L"%n%93784"}, {L"'%n%s'", true, L"%n%s"}, {L"%H%m", true, L"%26%3"},
    {L"%d%p", false, L"%1%p"},     {L"100%", true, L"100%"},   {L"", true, L"26:03:04"},
};

std::vector<std::wstring> MasksAreText() {
    std::vector<std::wstring> results;
    for (const MaskRow& row : kAbsoluteMasks) {
        KRGenTimeStringFormatter formatter;
        EXPECT_EQ(formatter.SetAbsoluteMask(row.mask, kEnUs), row.ok) << Show(row.mask);
        const std::wstring text = formatter.Format2String(kTime, false);
        EXPECT_EQ(text, row.written) << Show(row.mask);
        results.push_back(text);
    }
    for (const MaskRow& row : kDurationMasks) {
        KRGenTimeStringFormatter formatter;
        EXPECT_EQ(formatter.SetDurationMask(row.mask, Gen::eLeadTypeTotal, kEnUs), row.ok)
            << Show(row.mask);
        const std::wstring text = formatter.Format2String(kDuration, true);
        EXPECT_EQ(text, row.written) << Show(row.mask);
        results.push_back(text);
    }
    // The library's formatters take the variable's mask the same way (in local time).
    KRGenOsInfo::SetDefaultLocale(kEnUs);
    for (const MaskRow& row : kAbsoluteMasks) {
        const KRStvUserDefinedVariable variable(
            Definition(Stv::eVtTime, L"", Stv::Notation(row.mask)));
        KRGenTimeStringFormatter expected;
        expected.SetAbsoluteMask(row.mask, kEnUs);
        const std::wstring shown = KRStvValueFormatterContainer::Instance()->Format(
            0, &variable, KRStvValue(Stv::eVtTime, Gen::convert2str(kTime)));
        EXPECT_EQ(shown, expected.Format2String(kTime, true)) << Show(row.mask);
        results.push_back(shown);
    }
    for (const MaskRow& row : kDurationMasks) {
        const KRStvUserDefinedVariable variable(
            Definition(Stv::eVtDuration, L"", Stv::Notation(row.mask)));
        const std::wstring shown = KRStvValueFormatterContainer::Instance()->Format(
            0, &variable, KRStvValue(Stv::eVtDuration, Gen::convert2str(kDuration)));
        EXPECT_EQ(shown, row.written) << Show(row.mask);
        results.push_back(shown);
    }
    KRGenOsInfo::SetDefaultLocale(0);
    return results;
}

// --- Precisions --------------------------------------------------------------------------------

constexpr std::int32_t kPrecisions[] = {INT_MIN, -2, -1, 0, 1, 99, 100, INT_MAX};

const double kNumbers[] = {0.0,
                           -0.0,
                           1.0 / 3.0,
                           -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::min(),
                           1e22,
                           123456.5,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};

// Decimals after the '.', up to an exponent.
std::size_t Decimals(const std::wstring& text) {
    const std::size_t dot = text.find(L'.');
    if (dot == std::wstring::npos) {
        return 0;
    }
    const std::size_t e = text.find(L'e');
    return (e == std::wstring::npos ? text.size() : e) - dot - 1;
}

std::vector<std::wstring> PrecisionsGiveBoundedTexts() {
    std::vector<std::wstring> results;
    const KRGenStringFormatter formatter;
    KRStvUserDefinedVariable variable(Definition(Stv::eVtDouble, L"kg", Stv::Notation()));
    for (const double v : kNumbers) {
        for (const std::int32_t precision : kPrecisions) {
            const auto decimals = static_cast<std::size_t>(std::clamp(precision, 0, 99));
            for (const int notation : {0, 1, 2}) {
                const boost::logic::tribool scientific =
                    notation == 2 ? boost::logic::tribool(boost::logic::indeterminate)
                                  : boost::logic::tribool(notation == 1);
                const std::wstring text = formatter.Format2String(v, precision, scientific);
                const std::string what = Show(Gen::convert2str(v)) + " precision " +
                                         std::to_string(precision) + " notation " +
                                         std::to_string(notation) + ": " + Show(text);
                // "-" + 309 digits + "." + 99 decimals is the longest text of all.
                EXPECT_LE(text.size(), 410u) << what;
                if (std::isfinite(v) && notation != 2) {
                    EXPECT_EQ(Decimals(text), decimals) << what;
                }
                results.push_back(text);
            }
            // The library passes the variable's precision on (-1 counts as 0).
            for (const bool scientific : {false, true}) {
                variable.SetPrecision(precision);
                variable.SetScientificNotation(scientific);
                const std::wstring shown = KRStvValueFormatterContainer::Instance()->Format(
                    0, &variable, KRStvValue(Stv::eVtDouble, Gen::convert2str(v)));
                EXPECT_EQ(shown,
                          formatter.Format2String(v, precision == -1 ? 0 : precision, scientific) +
                              L" kg")
                    << Show(shown);
                results.push_back(shown);
            }
        }
    }
    return results;
}

// --- Under each global locale -----------------------------------------------------------------

class UnderGlobalLocale : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_pLocale = std::make_unique<GlobalLocale>(GetParam());
        ASSERT_TRUE(m_pLocale->IsOk())
            << "locale " << GetParam() << " is not installed (Debian: locales-all)";
    }
    void TearDown() override { m_pLocale.reset(); }

    // The results of `table` here and in the C locale.
    template <class Table>
    void ExpectAsInTheCLocale(Table table) {
        const std::vector<std::wstring> here = table();
        std::vector<std::wstring> inC;
        {
            const GlobalLocale c("C");
            inC = table();
        }
        ASSERT_EQ(here.size(), inC.size());
        for (std::size_t i = 0; i < here.size(); ++i) {
            EXPECT_EQ(here[i], inC[i]) << "result " << i << " differs under " << GetParam();
        }
    }

private:
    std::unique_ptr<GlobalLocale> m_pLocale;
};

TEST_P(UnderGlobalLocale, WidenedCharactersAreRefused) {
    ExpectAsInTheCLocale(WidenedCharactersAreRefused);
}

TEST_P(UnderGlobalLocale, PrintfLikeMasksAreText) {
    ExpectAsInTheCLocale(MasksAreText);
}

TEST_P(UnderGlobalLocale, ExtremePrecisionsGiveBoundedTexts) {
    ExpectAsInTheCLocale(PrecisionsGiveBoundedTexts);
}

// Numbers are read and written with '.' whatever the global locale's decimal mark.
TEST_P(UnderGlobalLocale, NumbersKeepTheirDecimalPoint) {
    double d = 0.0;
    EXPECT_TRUE(Gen::convert<double>(L"1.5", &d));
    EXPECT_EQ(d, 1.5);
    EXPECT_FALSE(Gen::convert<double>(L"1,5", &d));
    EXPECT_EQ(Gen::convert2str(1.5), L"1.5");
    EXPECT_EQ(KRGenStringFormatter().Format2String(1234567.25, 2, false), L"1234567.25");
    EXPECT_EQ(KRStvValue(Stv::eVtDouble, L"+1.50").GetAsString(), L"1.5");
    EXPECT_EQ(KRStvValue(Stv::eVtInt, L"+1234567").GetAsString(), L"1234567");
}

#if defined(_WIN32)  // the C runtime's names (a decimal comma in both)
const char* const kGlobalLocales[] = {"C", "German_Germany.1252", "French_France.1252"};
#else
const char* const kGlobalLocales[] = {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
#endif

INSTANTIATE_TEST_SUITE_P(Locales, UnderGlobalLocale, testing::ValuesIn(kGlobalLocales),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

// --- Megabyte masks ----------------------------------------------------------------------------

std::wstring Repeat(const std::wstring& piece, std::size_t length) {
    std::wstring out;
    out.reserve(length + piece.size());
    while (out.size() < length) {
        out += piece;
    }
    return out;
}

// Each mask character yields a few characters at most (names, four-digit years), so the text of
// a megabyte mask stays within a small multiple of it.
TEST(MegabyteMasks, TextsGrowLinearlyWithTheMask) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "single-threaded; the dev and asan builds run it";
#endif
    constexpr std::size_t kLength = 1u << 20;
    const std::vector<std::wstring> masks = {
        Repeat(L"y", kLength),        Repeat(L"S", kLength),
        Repeat(L"%n%s", kLength),     Repeat(L"EEEE MMMM a ", kLength),
        L"'" + Repeat(L"x", kLength), Repeat(L"\u4e00", kLength),
        Repeat(L"d H m s ", kLength),
    };
    const auto bound = [](const std::wstring& mask) { return 16 * mask.size() + 256; };
    for (const std::wstring& mask : masks) {
        KRGenTimeStringFormatter absolute;
        absolute.SetAbsoluteMask(mask, kEnUs);
        EXPECT_LE(absolute.Format2String(kTime, false).size(), bound(mask)) << Show(mask);
        KRGenTimeStringFormatter duration;
        duration.SetDurationMask(mask, Gen::eLeadTypeWrap, kEnUs);
        EXPECT_LE(duration.Format2String(kDuration, true).size(), bound(mask)) << Show(mask);
    }
    // The library's formatters with such a mask as the variable's format.
    KRGenOsInfo::SetDefaultLocale(kEnUs);
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    for (const std::wstring& mask : {masks[2], masks[3]}) {
        const KRStvUserDefinedVariable timeVariable(
            Definition(Stv::eVtTime, L"", Stv::Notation(mask)));
        const KRStvUserDefinedVariable durationVariable(
            Definition(Stv::eVtDuration, L"", Stv::Notation(mask)));
        EXPECT_LE(
            formatters->Format(0, &timeVariable, KRStvValue(Stv::eVtTime, Gen::convert2str(kTime)))
                .size(),
            bound(mask))
            << Show(mask);
        EXPECT_LE(formatters
                      ->Format(0, &durationVariable,
                               KRStvValue(Stv::eVtDuration, Gen::convert2str(kDuration)))
                      .size(),
                  bound(mask))
            << Show(mask);
    }
    KRGenOsInfo::SetDefaultLocale(0);
    // A plain literal comes out unchanged, all of it.
    const std::wstring literal = Repeat(L"%-#/ ", kLength);
    KRGenTimeStringFormatter formatter;
    EXPECT_TRUE(formatter.SetAbsoluteMask(literal, kEnUs));
    EXPECT_EQ(formatter.Format2String(kTime, false), literal);
}

}  // namespace
