// The Python extension krstv._krstv: what its source files share. Texts cross as str in both
// directions, one code point per wchar_t (lone surrogates included); enumerations cross as the
// members of Python IntEnum classes made at import; variables cross as wrappers that either own
// their variable or refer to it by (container, handle) and check on every use that it is still
// there. Every entry point runs with the GIL held; nothing here is locked.
#ifndef KRSTV_PY_H_
#define KRSTV_PY_H_

#include "KRStv.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace py = pybind11;

namespace KRStvPy {

// A text argument or result: a str, converted code point by code point.
struct Text {
    std::wstring s;
};

py::str ToStr(const std::wstring& text);
// A new reference to the str of `n` code points at `text`; null with a Python error set.
PyObject* NewStr(const wchar_t* text, std::size_t n);
// The code points of the str `o` (PyUnicode_Check holds) into `out`, lone surrogates kept.
inline void ReadText(PyObject* o, std::wstring* out) {
    static_assert(sizeof(wchar_t) == 4, "texts are read into 32-bit wchar_t");
    const Py_ssize_t n = PyUnicode_GET_LENGTH(o);
    out->resize(static_cast<std::size_t>(n));
    // With a 32-bit wchar_t this copies code points and cannot fail for a str.
    PyUnicode_AsWideChar(o, out->data(), n);
}

// The IntEnum classes of the module, made once at import; members are looked up by number.
enum class EEnum { eValueType, eCheckResult, ePredefType, eValueUpdate, eStvKind };
// The member of `e` with number `n`; the plain int for a number that is no member (which only
// C++ code can store).
py::object Member(EEnum e, std::int32_t n);
// `n` when it is a member's number of `e`, else a ValueError.
std::int32_t Checked(EEnum e, std::int32_t n);
void MakeEnums(py::module_& m);

struct ContainerState;

// The Python object of a variable. Free, it owns its variable (m_owned); in a container it
// refers to (m_state, m_h) and keeps the container alive; once the variable left the container
// (deleted, replaced, cleared) it is m_left and every use raises ValueError.
class PyVar {
public:
    virtual ~PyVar();
    // The variable, or ValueError when it left its container.
    KRStvStorageVariable* Get() const;

    std::unique_ptr<KRStvStorageVariable> m_owned;
    std::shared_ptr<ContainerState> m_state;
    // While in a container: the container's Python object, which holds this object in turn;
    // both are visited by the garbage collector, which can break the cycle (m_state stays).
    py::object m_owner;
    std::int32_t m_h = -1;
    bool m_left = false;
};
class PyUdv : public PyVar {};
class PySysv : public PyVar {};
class PyStrv : public PyVar {};
class PyPhysStrv : public PyStrv {};

// A new wrapper of the most derived kind of `stv` (not yet owning or referring to it).
std::unique_ptr<PyVar> MakeWrapper(KRStvStorageVariable* stv);
// A new free wrapper that owns `stv` (null: None).
py::object Own(KRStvStorageVariable* stv);

// The container and the Python objects of its variables that are alive, by handle. A wrapper
// enters `m_live` when it is added or looked up and leaves it when it dies or its variable
// leaves the container.
struct ContainerState {
    KRStvStorageVariableContainer m_container;
    std::unordered_map<std::int32_t, std::pair<PyVar*, PyObject*>> m_live;
};

// The optional notation arguments of Properties and register_system_kind: with none of them
// given, the short C++ constructors (no unit, the locale's default mask for times and
// durations); with any, the long ones.
struct NotationArgs {
    std::optional<Text> unit;
    std::optional<std::int32_t> precision;
    std::optional<bool> scientific;
    std::optional<Text> format;

    bool Given() const { return unit || precision || scientific || format; }
    std::wstring Unit() const { return unit ? unit->s : std::wstring(); }
    Stv::Notation Make() const;
};

// The attributes of a definition (name, description, ..., editable) on Properties, and on the
// variables (there through GetProperties and SetProperties, editable read-only).
void DefDefinitionAttributes(py::class_<Stv::Properties>& cls);
void DefDefinitionAttributes(py::class_<PyVar>& cls);
// Replaces the definition of the variable of `v`; one in a container is indexed again under
// its name (the container finds variables by the name they had when they entered).
void SetDefinition(const PyVar& v, const Stv::Properties& p);

// The C++ container of a StorageVariableContainer object (TypeError for another object). What
// is added to it directly has no variable object until it is looked up.
KRStvStorageVariableContainer& StvContainerOf(py::handle container);

void BindValues(py::module_& m);
void BindProperties(py::module_& m);
void BindVariables(py::module_& m);
void BindFactory(py::module_& m);
void BindContainers(py::module_& m);
void BindChecking(py::module_& m);
void BindDocuments(py::module_& m);

}  // namespace KRStvPy

namespace pybind11::detail {
template <>
struct type_caster<KRStvPy::Text> {
    PYBIND11_TYPE_CASTER(KRStvPy::Text, const_name("str"));

    bool load(handle src, bool) {
        PyObject* o = src.ptr();
        if (o == nullptr || !PyUnicode_Check(o)) {
            return false;
        }
        KRStvPy::ReadText(o, &value.s);
        return true;
    }

    static handle cast(const KRStvPy::Text& text, return_value_policy, handle) {
        return KRStvPy::ToStr(text.s).release();
    }
};

// An object of a bound class whose __init__ never ran (made by X.__new__(X)) holds no C++
// object, and pybind11 would hand the bindings fresh uninitialised memory for it: such an
// object is refused as an argument, `self` included, like an argument of the wrong type
// (TypeError).
template <class T>
class KRStvInitialisedCaster : public type_caster_base<T> {
public:
    bool load(handle src, bool convert) {
        const type_info* info = get_type_info(typeid(T));
        if (info != nullptr && src && PyObject_TypeCheck(src.ptr(), info->type)) {
            // The first (here: only) C++ part of the object, as pybind11's own load takes it.
            const value_and_holder vh =
                reinterpret_cast<instance*>(src.ptr())->get_value_and_holder();
            if (!vh || !vh.holder_constructed()) {
                return false;
            }
        }
        return type_caster_base<T>::load(src, convert);
    }
};

}  // namespace pybind11::detail

// Declares the guard above for a bound class; before the class's first use in a source file.
#define KRSTV_PY_REFUSE_UNINITIALISED(T)                        \
    namespace pybind11::detail {                                \
    template <>                                                 \
    class type_caster<T> : public KRStvInitialisedCaster<T> {}; \
    }

KRSTV_PY_REFUSE_UNINITIALISED(KRStvValue)
KRSTV_PY_REFUSE_UNINITIALISED(Stv::Properties)
KRSTV_PY_REFUSE_UNINITIALISED(KRStvValueContainer)
KRSTV_PY_REFUSE_UNINITIALISED(KRStvKeyMapping)
KRSTV_PY_REFUSE_UNINITIALISED(KRStvPy::PyVar)
KRSTV_PY_REFUSE_UNINITIALISED(KRStvPy::PyUdv)
KRSTV_PY_REFUSE_UNINITIALISED(KRStvPy::PySysv)
KRSTV_PY_REFUSE_UNINITIALISED(KRStvPy::PyStrv)
KRSTV_PY_REFUSE_UNINITIALISED(KRStvPy::PyPhysStrv)

#endif  // KRSTV_PY_H_
