// The module krstv._krstv: texts, the enumerations, the translation of C++ exceptions, and
// the binding of each class family.
#include "KRStvPy.h"

#include <algorithm>
#include <array>
#include <cctype>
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
    // The library's name of a number ("string-free"), null for a number without one.
    const wchar_t* (*nameOf)(std::int32_t);
    std::vector<std::pair<std::string, std::int32_t>> members;
};

// Python's name of a member from the library's: upper case, "_" between words
// ("string-free" STRING_FREE, "physStream" PHYS_STREAM).
std::string PythonName(const wchar_t* name) {
    std::string out;
    for (const wchar_t* p = name; *p != L'\0'; ++p) {
        if (*p == L'-' || (*p >= L'A' && *p <= L'Z' && p != name)) {
            out += '_';
        }
        if (*p != L'-') {
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        }
    }
    return out;
}

// The members are the numbers the library names, with Python's spelling of its names; the
// numbers of every enumeration lie within these bounds.
constexpr std::int32_t kLowestMember = -1;
constexpr std::int32_t kHighestMember = 63;

template <class E, const wchar_t* (*Name)(E) noexcept>
const wchar_t* NameOf(std::int32_t n) {
    return Name(static_cast<E>(n));
}

// In the order of EEnum.
std::array<EnumInfo, 5>& Infos() {
    static std::array<EnumInfo, 5> infos = {{
        {"ValueType", &NameOf<Stv::EValueType, &Stv::GetValueTypeName>, {}},
        {"CheckResult", &NameOf<Stv::ECheckResult, &Stv::GetCheckResultName>, {}},
        {"PredefType", &NameOf<Stv::EPredefType, &Stv::GetPredefTypeName>, {}},
        {"ValueUpdate", &NameOf<Stv::EValueUpdate, &Stv::GetValueUpdateName>, {}},
        {"StvKind", &NameOf<Stv::EStvKind, &Stv::GetStvKindName>, {}},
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
std::array<MemberTable, 5> g_members;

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
        EnumInfo& info = Infos()[i];
        info.members.clear();
        py::list members;
        py::dict texts;  // the library's names by number, for the members' text
        for (std::int32_t n = kLowestMember; n <= kHighestMember; ++n) {
            if (const wchar_t* name = info.nameOf(n)) {
                info.members.emplace_back(PythonName(name), n);
                members.append(py::make_tuple(info.members.back().first, n));
                texts[py::int_(n)] = ToStr(name);
            }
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
                py::object(cls.attr(name.c_str())).release().ptr();
        }
        cls.attr("_texts") = texts;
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
    KRStvPy::BindCollection(m);
    KRStvPy::BindArrays(m);
}
