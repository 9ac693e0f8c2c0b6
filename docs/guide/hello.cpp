// A first program: a variable, a text checked for it and the value shown, built against the
// installed library (see "Compiling and linking").
#include "KRStv.h"

#include <clocale>
#include <cwchar>

int main() {
    std::setlocale(LC_ALL, "");
    const KRStvUserDefinedVariable level(
        Stv::Properties(L"Level", L"Water level", static_cast<Stv::EScope>(1), Stv::eVtDouble, L"m",
                        Stv::Notation(2, false), true, true));
    KRStvValue value;
    const Stv::ECheckResult result =
        KRStvValueCheckerContainer::Instance()->CheckText(&level, L"1.5", &value);
    std::wprintf(L"KRStv %d: %ls %ls\n", KRSTV_VERSION_MAJOR, level.GetName().c_str(),
                 result == Stv::eCheckAccepted
                     ? KRStvValueFormatterContainer::Instance()->Format(0, &level, value).c_str()
                     : L"refused");
    return 0;
}
