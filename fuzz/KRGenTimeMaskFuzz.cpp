// Fuzz target: absolute and duration masks of the time formatter with arbitrary mask text,
// locale identifier and value.
// Input: a mode byte (bit 0 duration, bit 1 local time / sign, bit 2 lead type), a locale
// selector byte (then four bytes of identifier for the raw choice), eight bytes of ticks, and
// the mask as the rest.
// - The text is bounded by the mask (a few characters per mask character), and the same for a
//   second call and for a fresh formatter with the same mask.
// - A mask without letters and apostrophes is literal text; it is taken and written unchanged.
// - Fixed masks of every field give texts that read back as the same time or duration.
// - The library's time and duration formatters give what the stand-in gives for the
//   variable's mask and the default locale.
#include "KRGenConvert.h"
#include "KRGenOsInfo.h"
#include "KRGenTime.h"
#include "KRGenTimeStringFormatter.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"
#include "KRStvValueFormatter.h"

#include <cstdint>
#include <string>

#include "KRFuzzSupport.h"

namespace {

using KRFuzz::Escape;

constexpr std::size_t kGrowthPerMaskCharacter = 16;
constexpr std::size_t kGrowthConstant = 256;

unsigned long PickLocale(KRFuzz::Input& input) {
    // The last one lies beyond 32 bits where unsigned long has 64 (not on Windows).
    static constexpr unsigned long kBeyond32 = static_cast<unsigned long>(0x1FFFFFFFFull);
    static constexpr unsigned long kLocales[] = {0x0409, 0x0407,       0x040C,   0x0411,
                                                 0x0404, 0x0401,       0x041E,   0x0419,
                                                 0x0000, 0xFFFFFFFFul, kBeyond32};
    const std::uint8_t b = input.Byte();
    constexpr std::size_t n = sizeof kLocales / sizeof kLocales[0];
    return b < n ? kLocales[b] : input.Bits<std::uint32_t>();
}

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool IsPlainLiteral(const std::wstring& mask) {
    for (const wchar_t c : mask) {
        if (IsAsciiLetter(c) || c == L'\'') {
            return false;
        }
    }
    return !mask.empty();
}

void CheckBounded(const std::wstring& mask, const std::wstring& text) {
    KRFUZZ_CHECK_MSG(
        text.size() <= kGrowthPerMaskCharacter * mask.size() + kGrowthConstant,
        std::to_string(text.size()) + " characters from the mask \"" + Escape(mask) + "\"");
}

std::wstring TicksText(std::int64_t ticks) {
    return L"@" + std::to_wstring(ticks);
}

void CheckAbsolute(const std::wstring& mask, unsigned long locale, std::int64_t ticks,
                   bool localTime) {
    const KRGenTime t = KRGenTime::FromTicks(ticks);
    KRGenTimeStringFormatter formatter;
    const bool ok = formatter.SetAbsoluteMask(mask, locale);
    const std::wstring text = formatter.Format2String(t, localTime);
    CheckBounded(mask, text);
    KRFUZZ_CHECK(formatter.Format2String(t, localTime) == text);
    KRGenTimeStringFormatter fresh;
    KRFUZZ_CHECK(fresh.SetAbsoluteMask(mask, locale) == ok);
    KRFUZZ_CHECK(fresh.Format2String(t, localTime) == text);
    if (IsPlainLiteral(mask)) {
        KRFUZZ_CHECK_MSG(ok && (text == mask || text == TicksText(ticks)),
                         "\"" + Escape(mask) + "\" gave \"" + Escape(text) + "\"");
    }

    // Every field in UTC reads back as the same time.
    KRGenTimeStringFormatter full;
    KRFUZZ_CHECK(full.SetAbsoluteMask(L"yyyy-MM-dd'T'HH:mm:ss.SSSSSSS'Z'", locale));
    const std::wstring utc = full.Format2String(t, false);
    KRGenTime back(KRGenTime::eInitNull);
    KRFUZZ_CHECK_MSG(Gen::convert<KRGenTime>(utc, &back) && back.GetTicks() == ticks,
                     std::to_string(ticks) + " written as " + Escape(utc));

    // The library's formatter: the variable's mask and the default locale, in local time.
    Stv::Properties properties(L"t", L"", static_cast<Stv::EScope>(1), Stv::eVtTime, L"",
                               Stv::Notation(mask), true, true);
    const KRStvUserDefinedVariable variable(properties);
    KRGenTimeStringFormatter expected;
    expected.SetAbsoluteMask(mask, KRGenOsInfo::GetDefaultLocale());
    const std::wstring shown = KRStvValueFormatterContainer::Instance()->Format(
        0, &variable, KRStvValue(Stv::eVtTime, Gen::convert2str(t)));
    KRFUZZ_CHECK_MSG(shown == expected.Format2String(t, true), Escape(mask));
}

void CheckDuration(const std::wstring& mask, unsigned long locale, std::int64_t ticks, bool sign,
                   Gen::ELeadType lead) {
    const KRGenTimeDiff d = KRGenTimeDiff::FromTicks(ticks);
    KRGenTimeStringFormatter formatter;
    const bool ok = formatter.SetDurationMask(mask, lead, locale);
    const std::wstring text = formatter.Format2String(d, sign);
    CheckBounded(mask, text);
    KRFUZZ_CHECK(formatter.Format2String(d, sign) == text);
    KRGenTimeStringFormatter fresh;
    KRFUZZ_CHECK(fresh.SetDurationMask(mask, lead, locale) == ok);
    KRFUZZ_CHECK(fresh.Format2String(d, sign) == text);
    if (IsPlainLiteral(mask)) {
        const std::wstring expected = (sign && ticks < 0 ? L"-" : L"") + mask;
        KRFUZZ_CHECK_MSG(ok && text == expected,
                         "\"" + Escape(mask) + "\" gave \"" + Escape(text) + "\"");
    }

    // Every field, each wrapping within its unit, reads back as the same duration.
    KRGenTimeStringFormatter full;
    KRFUZZ_CHECK(full.SetDurationMask(L"d.HH:mm:ss.SSSSSSS", Gen::eLeadTypeWrap, locale));
    const std::wstring all = full.Format2String(d, true);
    KRGenTimeDiff back;
    KRFUZZ_CHECK_MSG(Gen::convert<KRGenTimeDiff>(all, &back) && back.GetTimeDiff() == ticks,
                     std::to_string(ticks) + " written as " + Escape(all));

    Stv::Properties properties(L"d", L"", static_cast<Stv::EScope>(1), Stv::eVtDuration, L"",
                               Stv::Notation(mask), true, true);
    const KRStvUserDefinedVariable variable(properties);
    KRGenTimeStringFormatter expected;
    expected.SetDurationMask(mask, Gen::eLeadTypeTotal, KRGenOsInfo::GetDefaultLocale());
    const std::wstring shown = KRStvValueFormatterContainer::Instance()->Format(
        0, &variable, KRStvValue(Stv::eVtDuration, Gen::convert2str(d)));
    KRFUZZ_CHECK_MSG(shown == expected.Format2String(d, true), Escape(mask));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KRFuzz::Input input(data, size);
    const std::uint8_t mode = input.Byte();
    const unsigned long locale = PickLocale(input);
    const auto ticks = input.Bits<std::int64_t>();
    const std::wstring mask = input.Rest();
    const bool flag = (mode & 2) != 0;
    if ((mode & 1) == 0) {
        CheckAbsolute(mask, locale, ticks, flag);
    } else {
        CheckDuration(mask, locale, ticks, flag,
                      (mode & 4) != 0 ? Gen::eLeadTypeTotal : Gen::eLeadTypeWrap);
    }
    return 0;
}
