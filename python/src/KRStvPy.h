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
#include <typeinfo>
#include <unordered_map>
#include <vector>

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
    // Takes this object out of its container's lookup (ContainerState::m_live), if it is there.
    void Unlink();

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

// --- Collection and deallocation ---------------------------------------------------------
// pybind11 2.10 gives a class the collector through custom_type_setup but keeps its own
// tp_dealloc, which never untracks the object, and the collector may traverse an object before
// pybind11 has made its layout. The classes whose C++ objects hold Python references take these
// instead, through Collected<T>(...) as the extra argument of their py::class_:
//   - Traverse and Clear walk every C++ part of an object (a Python class may have several bound
//     bases), skipping an object whose layout or part does not exist (yet or any more);
//   - Dealloc untracks first, takes the references out of the C++ parts, clears the weak
//     references, lets pybind11 free the object, and only then drops the references, in plain
//     control flow: no Python code runs inside a destructor (where a thread ended by the
//     interpreter's exit would meet a noexcept frame), and none while the object is half gone.
// A class that holds no references but may be combined with one that does takes Collected<T>()
// too, so that the combination is traversed and deallocated the same way.

// References to drop once the objects that held them are consistent again. Release() drops them
// where the caller stands; what is left when the object ends (an exception came first) is
// dropped later, from a pending call of the main thread, never from the destructor itself.
class Refs {
public:
    Refs() = default;
    Refs(const Refs&) = delete;
    Refs& operator=(const Refs&) = delete;
    ~Refs();
    // Takes over the reference of `o` (nothing for an empty one).
    void Take(py::object&& o);
    void Take(PyObject* owned);  // a reference the caller owned
    // Drops every reference; may run any Python code.
    void Release();

private:
    std::vector<PyObject*> m_refs;
};

// Drops `owned` from a pending call: for destructors, which must not run Python code.
void ReleaseLater(PyObject* owned);

// What Traverse, Clear and Dealloc need of the C++ object of a class: its references.
struct RefOps {
    const std::type_info* type = nullptr;
    int (*visit)(void* value, visitproc visit, void* arg) = nullptr;
    // Moves every reference into `refs`; the object stays usable (tp_clear).
    void (*take)(void* value, Refs* refs) = nullptr;
    // Before the object is freed, with `take` done: unreachable from anything else from now on
    // (no Python code).
    void (*dying)(void* value, Refs* refs) = nullptr;
    // Then, once no part of the object can be reached: its last words, which may run Python
    // code.
    void (*finalize)(void* value) = nullptr;
};
void AddRefOps(const RefOps& ops);
int Traverse(PyObject* self, visitproc visit, void* arg);
int Clear(PyObject* self);
void Dealloc(PyObject* self);

// The setup of a class of C++ type T: collected, with Traverse, Clear and Dealloc. `visit`,
// `take`, `dying` and `finalize` (any may be null) work on the T of an object.
template <class T>
py::custom_type_setup Collected(int (*visit)(T&, visitproc, void*) = nullptr,
                                void (*take)(T&, Refs*) = nullptr,
                                void (*dying)(T&, Refs*) = nullptr,
                                void (*finalize)(T&) = nullptr) {
    // One table entry per class, made when the class is (its lambdas cannot capture).
    static int (*s_visit)(T&, visitproc, void*) = nullptr;
    static void (*s_take)(T&, Refs*) = nullptr;
    static void (*s_dying)(T&, Refs*) = nullptr;
    static void (*s_finalize)(T&) = nullptr;
    s_visit = visit;
    s_take = take;
    s_dying = dying;
    s_finalize = finalize;
    RefOps ops;
    ops.type = &typeid(T);
    if (visit != nullptr) {
        ops.visit = [](void* p, visitproc v, void* arg) {
            return s_visit(*static_cast<T*>(p), v, arg);
        };
    }
    if (take != nullptr) {
        ops.take = [](void* p, Refs* refs) { s_take(*static_cast<T*>(p), refs); };
    }
    if (dying != nullptr) {
        ops.dying = [](void* p, Refs* refs) { s_dying(*static_cast<T*>(p), refs); };
    }
    if (finalize != nullptr) {
        ops.finalize = [](void* p) { s_finalize(*static_cast<T*>(p)); };
    }
    AddRefOps(ops);
    return py::custom_type_setup([](PyHeapTypeObject* heapType) {
        PyTypeObject* type = &heapType->ht_type;
        type->tp_flags |= Py_TPFLAGS_HAVE_GC;
        type->tp_traverse = &Traverse;
        type->tp_clear = &Clear;
        type->tp_dealloc = &Dealloc;
    });
}

// The C++ object T of `o` when `o` is an object of T's class whose every part of a T exists (an
// object made by X.__new__(X) has none); else null, without an error set.
template <class T>
T* Initialised(py::handle o);

// object.__repr__ of `o`: what an uninitialised object shows.
py::str PlainRepr(py::handle o);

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
void BindCollection(py::module_& m);
void BindArrays(py::module_& m);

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

// Whether every C++ part of `src` that is a `info` exists: every bound base of its class that
// is info's class or derives from it (a Python class may have several, and may have run the
// __init__ of only some). False while the object has no layout yet.
inline bool KRStvPartsInitialised(handle src, const type_info* info) {
    auto* inst = reinterpret_cast<instance*>(src.ptr());
    if (!inst->simple_layout && inst->nonsimple.values_and_holders == nullptr) {
        return false;
    }
    for (const value_and_holder& vh : values_and_holders(inst)) {
        if (PyType_IsSubtype(vh.type->type, info->type) != 0 && (!vh || !vh.holder_constructed())) {
            return false;
        }
    }
    return true;
}

// An object of a bound class whose __init__ never ran (made by X.__new__(X)) holds no C++
// object, and pybind11 would hand the bindings fresh uninitialised memory for it: such an
// object is refused as an argument, `self` included, like an argument of the wrong type
// (TypeError). Every part the object has of the class is checked, not only the first.
template <class T>
class KRStvInitialisedCaster : public type_caster_base<T> {
public:
    bool load(handle src, bool convert) {
        const type_info* info = get_type_info(typeid(T));
        if (info != nullptr && src && PyObject_TypeCheck(src.ptr(), info->type) &&
            !KRStvPartsInitialised(src, info)) {
            return false;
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

template <class T>
T* KRStvPy::Initialised(py::handle o) {
    const py::detail::type_info* info = py::detail::get_type_info(typeid(T));
    if (info == nullptr || !o || !PyObject_TypeCheck(o.ptr(), info->type)) {
        return nullptr;
    }
    py::detail::make_caster<T> caster;
    if (!caster.load(o, false)) {
        return nullptr;
    }
    return py::detail::cast_op<T*>(caster);
}

#endif  // KRSTV_PY_H_
