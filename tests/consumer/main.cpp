// Uses each library once and checks the answers, also with a handle map of its own; reads a
// small JSON document of definitions; also built without RTTI.
#include <clocale>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include <KRGen.h>
#include <KRStv.h>
#include <KRStvJson.h>
#include <Txts.h>

namespace {

using Map = KRGenHmHandleFmap<std::int32_t, int, KRGenHmDelete<int>,
                              KRGenHmHandleGeneratorTidy<std::int32_t>>;

// A map of the program's own: Clear deletes through its Delete.
class CountingMap : public Map {
public:
    CountingMap() : Map(-1, 0, 0) {}
    bool Delete(std::int32_t h) override {
        ++m_nDeleted;
        return Map::Delete(h);
    }
    int m_nDeleted = 0;
};

// The final flat map, which nothing can change.
using FinalMap = KRGenHmHandleFmapFinal<std::int32_t, int, KRGenHmDelete<int>,
                                        KRGenHmHandleGeneratorTidy<std::int32_t>>;

// The derived map clears entry by entry through its Delete; the final map at once (entry by
// entry, clearing this many would take minutes).
bool HandleMaps() {
    CountingMap counting;
    for (int i = 0; i < 100; ++i) {
        counting.Add(i);
    }
    counting.Clear();
    FinalMap plain(-1, 0, 0);
    for (int i = 0; i < 300000; ++i) {
        plain.Add(i);
    }
    plain.Clear();
    return counting.m_nDeleted == 100 && counting.IsEmpty() && plain.IsEmpty();
}

// The generated version header comes with the others; its text spells its numbers.
static_assert(KRSTV_VERSION_MAJOR == 1, "the consumer is built against major version 1");
bool Version() {
    wchar_t text[32];
    std::swprintf(text, 32, L"%d.%d.%d", KRSTV_VERSION_MAJOR, KRSTV_VERSION_MINOR,
                  KRSTV_VERSION_PATCH);
    return std::wstring(text) == L"" KRSTV_VERSION;
}

// A document read into a container, and written back as the same text.
bool Json() {
    const std::string document = R"({
  "format": "krstv-definitions",
  "version": 1,
  "variables": [{"kind": "user", "name": "Level", "scope": 1, "valueType": "int"}]
})";
    KRStvStorageVariableContainer stvs;
    std::vector<KRStvJsonProblem> problems;
    if (!KRStvJsonReader::ReadDefinitions(document, &stvs, &problems) || !problems.empty() ||
        stvs.GetUdvHandles().size() != 1) {
        return false;
    }
    const std::string written = KRStvJsonWriter::WriteDefinitions(stvs);
    KRStvStorageVariableContainer again;
    return KRStvJsonReader::ReadDefinitions(written, &again, nullptr) &&
           KRStvJsonWriter::WriteDefinitions(again) == written &&
           again.GetStv(0)->GetName() == L"Level";
}

// The library's vocabulary: a name both ways, the kind, a lookup by name, check and display.
bool Vocabulary(const KRStvStorageVariableContainer& stvs) {
    Stv::EValueType type = Stv::eVtInvalid;
    std::wstring shown;
    const KRStvStorageVariable* temperature = stvs.GetStv(0);
    return Stv::FindValueType(Stv::GetValueTypeName(Stv::eVtDouble), &type) &&
           type == Stv::eVtDouble && Stv::GetStvKind(*temperature) == Stv::eStvKindUser &&
           stvs.GetHstvsByName(L"Temperature") == std::vector<std::int32_t>{0} &&
           KRStvValueCheckerContainer::Instance()->CheckText(temperature, L"21.5", nullptr,
                                                             &shown) == Stv::eCheckAccepted &&
           shown == L"21.5 \u00b0C";
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    Txts::SetString(1, L"consumer");
    const KRStvValue value(Stv::eVtInt, L"+042");
    KRStvStorageVariableContainer stvs;
    stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
        Stv::Properties(L"Temperature", L"Water temperature", static_cast<Stv::EScope>(1),
                        Stv::eVtDouble, L"\u00b0C", Stv::Notation(1, false), true, false)));
    const bool ok = Txts::GetString(1) == L"consumer" && value.GetAsString() == L"42" &&
                    Gen::convert2str(true) == L"true" && stvs.GetUdvHandles().size() == 1 &&
                    HandleMaps() && Version() && Json() && Vocabulary(stvs);
    std::wprintf(L"consumer: %ls\n", ok ? L"ok" : L"FAILED");
    return ok ? 0 : 1;
}
