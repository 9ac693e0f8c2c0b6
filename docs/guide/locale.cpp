// Locale and time zone: the default locale as a Windows locale number (LCID), the time zone
// from TZ, and numbers, which do not depend on either.
#include "KRGen.h"
#include "KRStv.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <cwchar>

namespace {

constexpr auto kScope = static_cast<Stv::EScope>(1);

void Show(const wchar_t* what, const std::wstring& text) {
    std::wprintf(L"%-28ls %ls\n", what, text.c_str());
}

}  // namespace

int main() {
    // UTF-8 output of wide text needs a UTF-8 locale in the environment (C.UTF-8 here); under
    // the plain C locale "März" comes out as "M?rz".
    std::setlocale(LC_ALL, "");
    // The time zone is the C library's: set TZ before the first formatted time (or call
    // tzset() after changing it).
    setenv("TZ", "Europe/Berlin", 1);
    tzset();

    // From the environment (the first of LC_ALL, LC_TIME, LANG): C.UTF-8 counts as en-US.
    std::wprintf(L"default locale 0x%04lx\n", KRGenOsInfo::GetDefaultLocale());

    const KRStvValue time(Stv::eVtTime, L"2026-03-01T08:05:09Z");
    const KRStvValue number(Stv::eVtDouble, L"1234.5");
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    const KRStvUserDefinedVariable month(Stv::Properties(
        L"t", L"", kScope, Stv::eVtTime, L"", Stv::Notation(L"d MMMM y, HH:mm"), true, true));
    const KRStvUserDefinedVariable amount(Stv::Properties(L"n", L"", kScope, Stv::eVtDouble, L"€",
                                                          Stv::Notation(2, false), true, true));
    // A definition built with the short constructor takes the default format of the locale in
    // force when it is built.
    const KRStvUserDefinedVariable englishDefault(
        Stv::Properties(L"t", L"", kScope, Stv::eVtTime, true, true));

    Show(L"en-US, default format", englishDefault.GetFormat());
    Show(L"en-US, d MMMM y, HH:mm", formatters->Format(0, &month, time));

    KRGenOsInfo::SetDefaultLocale(0x0407);  // de-DE, for the whole process
    const KRStvUserDefinedVariable germanDefault(
        Stv::Properties(L"t", L"", kScope, Stv::eVtTime, true, true));
    Show(L"de-DE, default format", germanDefault.GetFormat());
    Show(L"de-DE, d MMMM y, HH:mm", formatters->Format(0, &month, time));
    Show(L"de-DE, en-US default format", formatters->Format(0, &englishDefault, time));
    Show(L"de-DE, number", formatters->Format(0, &amount, number));

    KRGenOsInfo::SetDefaultLocale(0x040c);  // fr-FR
    Show(L"fr-FR, d MMMM y, HH:mm", formatters->Format(0, &month, time));
    Show(L"fr-FR, number", formatters->Format(0, &amount, number));

    KRGenOsInfo::SetDefaultLocale(0);  // back to the environment's locale
    std::wprintf(L"default locale 0x%04lx\n", KRGenOsInfo::GetDefaultLocale());
    return 0;
}
