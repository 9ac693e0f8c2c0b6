// Definitions and values as JSON documents: a definitions document read into a container and
// written back byte for byte, the problems of a broken copy, and a values document read into a
// value container and key mapping. Run in the directory of the documents (docs/guide).
#include "KRStv.h"
#include "KRStvJson.h"

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void ShowProblems(const std::vector<KRStvJsonProblem>& problems) {
    for (const KRStvJsonProblem& problem : problems) {
        std::wprintf(L"  %ls\n", problem.ToString().c_str());
    }
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");

    // The definitions, in document order, under handles 0 to 4.
    const std::string station = ReadFile("station.json");
    KRStvStorageVariableContainer stvs;
    std::vector<KRStvJsonProblem> problems;
    const bool read = KRStvJsonReader::ReadDefinitions(station, &stvs, &problems);
    std::wprintf(L"station.json: read %d, %zu problems\n", read, problems.size());
    for (auto it = stvs.GetIteratorBegin(); it != stvs.GetIteratorEnd(); ++it) {
        std::wprintf(L"  %d %ls\n", it->first, it->second->GetName().c_str());
    }

    // Written back: every field in its place, the same bytes.
    const std::string written = KRStvJsonWriter::WriteDefinitions(stvs);
    std::wprintf(L"written back: %zu bytes, %ls\n", written.size(),
                 written == station ? L"equal to station.json" : L"different");

    // A broken copy, read by the file form: every problem is reported, and as there are errors
    // nothing is added.
    problems.clear();
    const bool readBroken =
        KRStvJsonReader::ReadDefinitionsFile("station-broken.json", &stvs, &problems);
    std::wprintf(L"station-broken.json: read %d, %zu problems\n", readBroken, problems.size());
    ShowProblems(problems);
    std::wprintf(L"the container still holds %zu variables\n", stvs.GetStvHandles().size());

    // Values against the definitions: the n-th value under value handle n, each with a key
    // mapping entry (variable, key or -1, value handle).
    KRStvValueContainer values;
    KRStvKeyMapping mapping;
    problems.clear();
    const bool readValues = KRStvJsonReader::ReadValues(ReadFile("station-values.json"), stvs,
                                                        &values, &mapping, &problems);
    std::wprintf(L"station-values.json: read %d, %zu problems\n", readValues, problems.size());
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    for (std::int32_t hValue = 0; hValue < static_cast<std::int32_t>(values.GetSize()); ++hValue) {
        for (const KRStvKeyMappingEntry& entry : mapping.GetEntriesHstvValue(hValue)) {
            const KRStvStorageVariable* stv = stvs.GetStv(entry.m_hstv);
            const KRStvValue value(stv->GetValueType(), values.Get(hValue).m_str);
            std::wprintf(L"  %d: %-12ls key %2d  \"%ls\"\n", hValue, stv->GetName().c_str(),
                         entry.m_hstvValueKey, formatters->Format(0, stv, value).c_str());
        }
    }
    return 0;
}
