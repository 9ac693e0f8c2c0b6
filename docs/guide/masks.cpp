// Format masks of times and durations: what the letters give, quoting, and a mask that the
// formatter cannot use.
#include "KRStv.h"

#include <clocale>
#include <cwchar>
#include <string>

namespace {

constexpr auto kScope = static_cast<Stv::EScope>(1);

// The value shown for a variable of `type` with the format mask `mask`, and whether the
// formatter can use the mask.
void Show(Stv::EValueType type, const std::wstring& mask, const KRStvValue& value) {
    const KRStvUserDefinedVariable variable(
        Stv::Properties(L"v", L"", kScope, type, L"", Stv::Notation(mask), true, true));
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    std::wprintf(L"%-24ls %ls%ls\n", (L'"' + mask + L'"').c_str(),
                 formatters->Format(0, &variable, value).c_str(),
                 formatters->IsFormatValid(&variable) ? L"" : L"  (not valid)");
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");

    // Times are shown in the local time zone (TZ; UTC here).
    const KRStvValue time(Stv::eVtTime, L"2026-03-01T08:05:09.1234567Z");
    Show(Stv::eVtTime, L"yyyy-MM-dd HH:mm:ss", time);
    Show(Stv::eVtTime, L"d.M.yy H:m:s", time);
    Show(Stv::eVtTime, L"EEEE, d MMMM y", time);
    Show(Stv::eVtTime, L"EEE MMM d h:mm a", time);
    Show(Stv::eVtTime, L"ss.S ss.SSS ss.SSSSSSS", time);
    Show(Stv::eVtTime, L"'week' HH 'o''clock'", time);
    Show(Stv::eVtTime, L"", time);  // the locale's default
    Show(Stv::eVtTime, L"HH:mm q", time);
    Show(Stv::eVtTime, L"'HH:mm", time);

    // Durations: the largest field of the mask carries the whole rest.
    const KRStvValue duration(Stv::eVtDuration, L"2.03:04:05.25");
    const KRStvValue negative(Stv::eVtDuration, L"-00:01:30");
    Show(Stv::eVtDuration, L"HH:mm:ss", duration);
    Show(Stv::eVtDuration, L"d 'days' HH:mm", duration);
    Show(Stv::eVtDuration, L"m:ss.SS", duration);
    Show(Stv::eVtDuration, L"ss", negative);
    Show(Stv::eVtDuration, L"", negative);  // "HH:mm:ss"
    Show(Stv::eVtDuration, L"HH:mm x", duration);
    return 0;
}
