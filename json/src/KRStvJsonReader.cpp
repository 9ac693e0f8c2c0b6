/*
 * Loads a whole file into a string and hands it to the reader's functions that work on a document
 * in memory. A file that cannot be read adds a problem and ends the call with false before parsing
 * starts.
 */
#include "KRStvJson.h"

#include <fstream>
#include <string>

namespace {

// The whole file as text; false, with an error without position, when it cannot be read.
bool ReadFile(const std::filesystem::path& path, std::string* out,
              std::vector<KRStvJsonProblem>* pProblems) {
    // Binary mode keeps the bytes as they are, so that the size measured below matches what is
    // read on Windows too.
    std::ifstream in(path, std::ios::binary);
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        // tellg() gives -1 when the position cannot be determined, and that must not reach
        // resize().
        if (size >= 0) {
            out->resize(static_cast<std::size_t>(size));
            in.read(out->data(), size);
            // A read shorter than `size` fails the stream. An empty file counts as read, and the
            // parser judges its text.
            if (in || out->empty()) {
                return true;
            }
        }
    }
    // The caller may pass null and rely on the result alone.
    if (pProblems != nullptr) {
        KRStvJsonProblem problem;
        problem.m_strMessage = L"cannot read " + path.wstring();
        pProblems->push_back(std::move(problem));
    }
    return false;
}

}  // namespace

bool KRStvJsonReader::ReadDefinitionsFile(const std::filesystem::path& path,
                                          KRStvStorageVariableContainer* pStvs,
                                          std::vector<KRStvJsonProblem>* pProblems) {
    std::string document;
    return ReadFile(path, &document, pProblems) && ReadDefinitions(document, pStvs, pProblems);
}

bool KRStvJsonReader::ReadValuesFile(const std::filesystem::path& path,
                                     const KRStvStorageVariableContainer& stvs,
                                     std::vector<KRStvJsonValue>* pValues,
                                     std::vector<KRStvJsonProblem>* pProblems) {
    std::string document;
    return ReadFile(path, &document, pProblems) && ReadValues(document, stvs, pValues, pProblems);
}

bool KRStvJsonReader::ReadValuesFile(const std::filesystem::path& path,
                                     const KRStvStorageVariableContainer& stvs,
                                     KRStvValueContainer* pValues, KRStvKeyMapping* pMapping,
                                     std::vector<KRStvJsonProblem>* pProblems) {
    std::string document;
    return ReadFile(path, &document, pProblems) &&
           ReadValues(document, stvs, pValues, pMapping, pProblems);
}
