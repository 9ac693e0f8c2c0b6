// Documents: definitions and values read from and written to JSON texts by the companion
// library KRStvJson. The package's Python layer (krstv/_documents.py) reads files, turns the
// problems into Problem tuples and raises DefinitionError; here the texts are bytes in UTF-8.
#include "KRStvJson.h"
#include "KRStvPy.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KRStvPy {
namespace {

// Passes JSON texts between Python and the companion library: the read functions hand the bytes to
// KRStvJsonReader, and the write functions turn what KRStvJsonWriter returns into a Python str.
// Reading reports trouble through its result, a pair of a success flag and a list of problem
// tuples, and the checking of one definition uses the same tuples. The reader gets a view into the
// bytes object rather than a copy, so that object must outlive the call, which the function's own
// argument ensures. One more function goes the opposite way and rebuilds a problem from its parts
// to get its text.
std::string_view View(const py::bytes& document) {
    char* data = nullptr;
    Py_ssize_t size = 0;
    // With a size pointer passed, zero bytes inside the document are accepted and counted, so the
    // reader sees the whole text. A failure leaves a Python exception set, which the throw below
    // carries on.
    if (PyBytes_AsStringAndSize(document.ptr(), &data, &size) != 0) {
        throw py::error_already_set();
    }
    return {data, static_cast<std::size_t>(size)};
}

// (line, column, pointer, severity, message) per problem, severity "error" or "warning".
py::list Problems(const std::vector<KRStvJsonProblem>& problems) {
    py::list out;
    for (const KRStvJsonProblem& p : problems) {
        // Only eJsonWarning becomes "warning"; every other severity is given as "error".
        // _problem_text maps the words back in the same way.
        out.append(py::make_tuple(p.m_lLine, p.m_lColumn, ToStr(p.m_strPointer),
                                  p.m_eSeverity == Stv::eJsonWarning ? "warning" : "error",
                                  ToStr(p.m_strMessage)));
    }
    return out;
}

py::str Utf8(const std::string& text) {
    // The writer writes valid UTF-8 only: lone surrogates leave it as escapes.
    return py::str(text.data(), text.size());
}

}  // namespace

void BindDocuments(py::module_& m) {
    m.def(
        "_read_definitions",
        [](const py::bytes& document, const py::object& container) {
            KRStvStorageVariableContainer* stvs =
                container.is_none() ? nullptr : &StvContainerOf(container);
            std::vector<KRStvJsonProblem> problems;
            const bool ok = KRStvJsonReader::ReadDefinitions(View(document), stvs, &problems);
            // The list is built after the read has filled `problems`, and also when ok is true,
            // since warnings alone do not make a read fail.
            return py::make_tuple(ok, Problems(problems));
        },
        py::arg("document"), py::arg("container"),
        "Reads a definitions document into `container` (None: only checks it); returns (no "
        "error, problems). On an error the container is left as it was.");
    m.def(
        "_read_values",
        [](const py::bytes& document, const py::object& container, KRStvValueContainer* values,
           KRStvKeyMapping* mapping) {
            std::vector<KRStvJsonProblem> problems;
            const KRStvStorageVariableContainer& stvs = StvContainerOf(container);
            bool ok = false;
            // None arrives here as a null pointer. If just one of the two is None, the document is
            // still only checked and the other object is not filled.
            if (values == nullptr || mapping == nullptr) {
                ok = KRStvJsonReader::ReadValues(View(document), stvs, nullptr, &problems);
            } else {
                ok = KRStvJsonReader::ReadValues(View(document), stvs, values, mapping, &problems);
            }
            return py::make_tuple(ok, Problems(problems));
        },
        py::arg("document"), py::arg("container"), py::arg("values"), py::arg("mapping"),
        "Reads a values document against `container` into `values` and `mapping` (both None: "
        "only checks it); returns (no error, problems). On an error neither changes.");
    m.def(
        "_write_definitions",
        [](const py::object& container) {
            return Utf8(KRStvJsonWriter::WriteDefinitions(StvContainerOf(container)));
        },
        py::arg("container"), "The definitions document of every variable, in handle order.");
    m.def(
        "_write_values",
        [](const py::object& container, const KRStvValueContainer& values,
           const KRStvKeyMapping& mapping) {
            return Utf8(KRStvJsonWriter::WriteValues(StvContainerOf(container), values, mapping));
        },
        py::arg("container"), py::arg("values"), py::arg("mapping"),
        "The values document of one entry per key mapping entry, in value-handle order.");
    m.def(
        "_problem_text",
        [](std::int32_t line, std::int32_t column, const Text& pointer, const std::string& severity,
           const Text& message) {
            KRStvJsonProblem problem;
            problem.m_lLine = line;
            problem.m_lColumn = column;
            problem.m_strPointer = pointer.s;
            // Any word but "warning" counts as an error, so a misspelt severity is not refused
            // here.
            problem.m_eSeverity = severity == "warning" ? Stv::eJsonWarning : Stv::eJsonError;
            problem.m_strMessage = message.s;
            return ToStr(problem.ToString());
        },
        py::arg("line"), py::arg("column"), py::arg("pointer"), py::arg("severity"),
        py::arg("message"), "A problem as the library shows it (KRStvJsonProblem::ToString).");
    m.def(
        "_check_properties",
        [](const Stv::Properties& properties) {
            return Problems(KRStvJsonReader::CheckProperties(properties));
        },
        py::arg("properties"), "The errors of meaning and the warnings of one definition.");
}

}  // namespace KRStvPy
