// The module krstv._krstv: texts, the enumerations, the translation of C++ exceptions, and
// the binding of each class family.
#include "KRStvPy.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace KRStvPy {

PyObject* NewStr(const wchar_t* text, std::size_t n) {
    static_assert(sizeof(wchar_t) == 4, "texts are built from 32-bit wchar_t");
    // A wchar_t above U+10FFFF raises ValueError here; nothing in the library makes one.
    return PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text, static_cast<Py_ssize_t>(n));
}

py::str ToStr(const std::wstring& text) {
    PyObject* o = NewStr(text.data(), text.size());
    if (o == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(o);
}

namespace {

struct EnumInfo {
    const char* name;
    std::vector<std::pair<const char*, std::int32_t>> members;
};

// The numbers are those of the C++ enumerations.
const std::array<EnumInfo, 4>& Infos() {
    static const std::array<EnumInfo, 4> infos = {{
        {"ValueType",
         {{"INVALID", Stv::eVtInvalid},
          {"BOOL", Stv::eVtBool},
          {"INT", Stv::eVtInt},
          {"DOUBLE", Stv::eVtDouble},
          {"STRING", Stv::eVtString},
          {"TIME", Stv::eVtTime},
          {"DURATION", Stv::eVtDuration},
          {"STRING_FREE", Stv::eVtStringFree},
          {"INT_OR_NONE", Stv::eVtIntOrNone}}},
        {"CheckResult",
         {{"ACCEPTED", Stv::eCheckAccepted},
          {"UNREADABLE", Stv::eCheckUnreadable},
          {"NOT_ALLOWED", Stv::eCheckNotAllowed},
          {"NO_VARIABLE", Stv::eCheckNoVariable}}},
        {"PredefType",
         {{"INVALID", Stv::ePredefTypeInvalid},
          {"NONE", Stv::ePredefTypeNone},
          {"LIST", Stv::ePredefTypeList},
          {"RANGE", Stv::ePredefTypeRange}}},
        {"ValueUpdate",
         {{"UNDEFINED", Stv::eValueUpdateUndefined},
          {"DEFAULT", Stv::eValueUpdateDefault},
          {"SYSTEM", Stv::eValueUpdateSystem},
          {"STREAM", Stv::eValueUpdateStream}}},
    }};
    return infos;
}

// The members of each enumeration by number, from its lowest member's number to its highest;
// null where a number is no member. The table of an enumeration is sized by its own members, so
// every member has its slot. The references are held for the life of the process (never
// released, so nothing runs after the interpreter ends).
struct MemberTable {
    std::int32_t lowest = 0;
    std::vector<PyObject*> slots;
};
std::array<MemberTable, 4> g_members;

PyObject* Find(EEnum e, std::int32_t n) {
    const MemberTable& table = g_members[static_cast<std::size_t>(e)];
    const std::int64_t slot = static_cast<std::int64_t>(n) - table.lowest;
    if (slot < 0 || slot >= static_cast<std::int64_t>(table.slots.size())) {
        return nullptr;
    }
    return table.slots[static_cast<std::size_t>(slot)];
}

[[noreturn]] void NoMember(EEnum e, std::int32_t n) {
    throw py::value_error(std::to_string(n) + " is not a valid " +
                          Infos()[static_cast<std::size_t>(e)].name);
}

}  // namespace

py::object Member(EEnum e, std::int32_t n) {
    PyObject* member = Find(e, n);
    if (member == nullptr) {
        return py::int_(n);
    }
    return py::reinterpret_borrow<py::object>(member);
}

std::int32_t Checked(EEnum e, std::int32_t n) {
    if (Find(e, n) == nullptr) {
        NoMember(e, n);
    }
    return n;
}

void MakeEnums(py::module_& m) {
    const py::object intEnum = py::module_::import("enum").attr("IntEnum");
    for (std::size_t i = 0; i < Infos().size(); ++i) {
        const EnumInfo& info = Infos()[i];
        py::list members;
        for (const auto& [name, number] : info.members) {
            members.append(py::make_tuple(name, number));
        }
        py::object cls = intEnum(info.name, members, py::arg("module") = "krstv",
                                 py::arg("qualname") = info.name);
        const auto [low, high] =
            std::minmax_element(info.members.begin(), info.members.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; });
        MemberTable& table = g_members[i];
        table.lowest = low->second;
        table.slots.assign(
            static_cast<std::size_t>(static_cast<std::int64_t>(high->second) - low->second + 1),
            nullptr);
        for (const auto& [name, number] : info.members) {
            table.slots[static_cast<std::size_t>(number - table.lowest)] =
                py::object(cls.attr(name)).release().ptr();
        }
        m.attr(info.name) = cls;
    }
}

}  // namespace KRStvPy

PYBIND11_MODULE(_krstv, m) {
    m.doc() =
        "Storage variables: the C++ library KRStv for Python. Every call holds the GIL "
        "throughout; the containers, the key mapping and the registry of system kinds are not "
        "locked, so share them between threads only under the GIL (as every call does).";
    // The library throws nothing but exhausted memory (and the standard containers' length
    // errors, which mean the same here).
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) {
                std::rethrow_exception(p);
            }
        } catch (const std::bad_alloc&) {
            PyErr_SetString(PyExc_MemoryError, "out of memory");
        } catch (const std::length_error&) {
            PyErr_SetString(PyExc_MemoryError, "out of memory");
        }
    });
    // The version this package was built as, and that of the library it runs with.
    m.attr("__version__") = KRSTV_VERSION;
    m.def(
        "library_version", [] { return std::string(KRStvGetVersion()); },
        "The version of the C++ library KRStv that the package runs with; __version__ is the "
        "package's own.");
    KRStvPy::MakeEnums(m);
    KRStvPy::BindValues(m);
    KRStvPy::BindProperties(m);
    KRStvPy::BindVariables(m);
    KRStvPy::BindFactory(m);
    KRStvPy::BindContainers(m);
    KRStvPy::BindChecking(m);
    KRStvPy::BindDocuments(m);
    KRStvPy::BindArrays(m);
}
