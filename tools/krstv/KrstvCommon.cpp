/*
 * Reads a document named on the command line, reports its problems and turns the outcome into an
 * exit status. ReadDefinitions gets the bytes through ReadWhole, gives them to the JSON reader and
 * passes the problems to Report in the order it received them. Worse then folds the outcome into a
 * status that the caller keeps and hands back in for the next document.
 */
#include "KrstvCommon.h"

#include "KRStv.h"
#include "KRStvJson.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include "TextIo.h"

namespace Krstv {

std::string DisplayName(const std::string& name) {
    return name == "-" ? "<stdin>" : name;
}

bool ReadWhole(const std::string& name, std::string* bytes) {
    std::FILE* file = TextIo::OpenInput(kProgram, name);
    if (file == nullptr) {
        return false;
    }
    char buf[16 * 1024];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) {
        // The bytes are appended, so *bytes has to be empty on entry.
        bytes->append(buf, n);
    }
    // fread gives 0 at the end of the file and on an error alike; ferror tells them apart and has
    // to be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    TextIo::CloseInput(file);
    if (failed) {
        std::cerr << kProgram << ": cannot read " << DisplayName(name) << '\n';
    }
    return !failed;
}

void Report(const std::string& name, const KRStvJsonProblem& problem) {
    const bool placed = problem.m_lLine > 0;
    std::string line = DisplayName(name);
    line += ':' + std::to_string(placed ? problem.m_lLine : 1) + ':' +
            std::to_string(placed && problem.m_lColumn > 0 ? problem.m_lColumn : 1);
    line += problem.m_eSeverity == Stv::eJsonWarning ? ": warning: " : ": error: ";
    if (!problem.m_strPointer.empty()) {
        line += TextIo::ToUtf8(TextIo::Escape(problem.m_strPointer)) + ": ";
    }
    line += TextIo::ToUtf8(TextIo::Escape(problem.m_strMessage));
    std::cerr << line << '\n';
}

ERead ReadDefinitions(const std::string& name, KRStvStorageVariableContainer* stvs,
                      std::string* bytes) {
    std::string own;
    std::string* text = bytes != nullptr ? bytes : &own;
    if (!ReadWhole(name, text)) {
        return ERead::eUnreadable;
    }
    std::vector<KRStvJsonProblem> problems;
    const bool ok = KRStvJsonReader::ReadDefinitions(*text, stvs, &problems);
    for (const KRStvJsonProblem& problem : problems) {
        Report(name, problem);
    }
    return !ok ? ERead::eErrors : problems.empty() ? ERead::eClean : ERead::eWarnings;
}

int Worse(int status, ERead read, bool strict) {
    if (read == ERead::eUnreadable) {
        return kCannot;
    }
    if (read == ERead::eErrors || (strict && read == ERead::eWarnings)) {
        // Only a clean status is raised, so a 2 from an earlier document stays 2 when a later one
        // has errors.
        return status == kClean ? kFound : status;
    }
    return status;
}

}  // namespace Krstv
