// The storage variable container: it owns what it is given, issues handles, and finds
// variables by handle, by kind and, for system variables, by system kind.
#include "KRStv.h"

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <vector>

namespace {

constexpr auto kScope = static_cast<Stv::EScope>(1);
constexpr auto kStrvTypeLog = static_cast<Stv::EStrvType>(1);
constexpr auto kSampleInterval = static_cast<Stv::ETypeSysv>(10);
constexpr auto kLastService = static_cast<Stv::ETypeSysv>(30);

void ShowHandles(const wchar_t* what, const std::vector<std::int32_t>& handles) {
    std::wprintf(L"%-22ls", what);
    for (const std::int32_t h : handles) {
        std::wprintf(L" %d", h);
    }
    std::wprintf(L"\n");
}

Stv::Properties Definition(const wchar_t* name, Stv::EValueType type) {
    return Stv::Properties(name, L"", kScope, type, true, true);
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    const KRStvSystemVariableRegistrar sampleInterval(KRStvSystemVariableCreator(
        kSampleInterval, Definition(L"Sample interval", Stv::eVtDouble), true));
    const KRStvSystemVariableRegistrar lastService(
        KRStvSystemVariableCreator(kLastService, Definition(L"Last service", Stv::eVtTime), true));

    // Handles are issued from 0 upward. From AddStv on the container owns the variable.
    KRStvStorageVariableContainer stvs;
    for (KRStvSystemVariable* sysv : KRStvStorageVariablesFactory::CreateAllSystemVariables()) {
        stvs.AddStv(sysv);  // handles 0 (kind 10) and 1 (kind 30)
    }
    stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
        Definition(L"Temperature", Stv::eVtDouble)));
    stvs.AddStv(KRStvStorageVariablesFactory::CreateStreamVariable(
        kStrvTypeLog, Definition(L"Log", Stv::eVtStringFree)));
    stvs.AddStv(KRStvStorageVariablesFactory::CreatePhysStreamVariable(
        L"pressure", L"bar", Definition(L"Pressure", Stv::eVtStringFree)));
    stvs.AddStv(KRStvStorageVariablesFactory::CreateSystemVariable(kSampleInterval));
    std::wprintf(L"AddStv(nullptr) %d\n", stvs.AddStv(nullptr));  // refused, no handle used

    ShowHandles(L"GetStvHandles", stvs.GetStvHandles());
    ShowHandles(L"GetUdvHandles", stvs.GetUdvHandles());
    ShowHandles(L"GetSysvHandles", stvs.GetSysvHandles());
    ShowHandles(L"GetStrvHandles", stvs.GetStrvHandles());
    ShowHandles(L"GetStrvHandles(1)", stvs.GetStrvHandles(kStrvTypeLog));
    ShowHandles(L"GetStrvHandles(phys)", stvs.GetStrvHandles(Stv::eStrvTypePhys));

    // The lowest handle of a system kind, or -1.
    std::wprintf(L"GetSysvHandle(10) %d, (30) %d, (99) %d\n", stvs.GetSysvHandle(kSampleInterval),
                 stvs.GetSysvHandle(kLastService),
                 stvs.GetSysvHandle(static_cast<Stv::ETypeSysv>(99)));

    // GetStv lends the variable; null for a handle that holds none.
    std::wprintf(L"GetStv(2) \"%ls\", GetStv(9) %ls\n", stvs.GetStv(2)->GetName().c_str(),
                 stvs.GetStv(9) == nullptr ? L"null" : L"a variable");

    // Deleting frees the variable; its handle is not issued again soon after.
    stvs.DeleteStv(0);
    std::wprintf(L"after DeleteStv(0): GetSysvHandle(10) %d, HasStv(0) %d\n",
                 stvs.GetSysvHandle(kSampleInterval), stvs.HasStv(0));
    const std::int32_t next = stvs.AddStv(
        KRStvStorageVariablesFactory::CreateUserDefinedVariable(Definition(L"Level", Stv::eVtInt)));
    std::wprintf(L"next AddStv %d\n", next);

    // SetStv puts a variable under a handle of the caller's choice, deleting what was there.
    stvs.SetStv(2, KRStvStorageVariablesFactory::CreateUserDefinedVariable(
                       Definition(L"Water temperature", Stv::eVtDouble)));
    stvs.SetStv(20, KRStvStorageVariablesFactory::CreateUserDefinedVariable(
                        Definition(L"Flow", Stv::eVtDouble)));
    const bool setNull = stvs.SetStv(2, nullptr);  // refused: handle 2 keeps its variable
    std::wprintf(L"SetStv(2, nullptr) %d\n", setNull);
    for (auto it = stvs.GetIteratorBegin(); it != stvs.GetIteratorEnd(); ++it) {
        std::wprintf(L"%3d %ls\n", it->first, it->second->GetName().c_str());
    }

    // Clear deletes every variable; issue goes on where it stood.
    stvs.Clear();
    std::wprintf(L"after Clear: %zu variables\n", stvs.GetStvHandles().size());
    std::wprintf(L"next AddStv %d\n",
                 stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
                     Definition(L"Level", Stv::eVtInt))));
    return 0;
}
