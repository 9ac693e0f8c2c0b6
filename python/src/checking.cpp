// Checking and formatting: check_text and its bulk form check_texts, check, format,
// is_format_valid and the default locale.
//
// check_text, check_texts and format are called once per incoming text, so where the build
// allows it (KRSTV_PY_FAST_PATH, chosen at configure time for the pybind11 and CPython whose
// layouts it follows) they have a direct path beside pybind11's: a vectorcall builtin that
// reads its arguments itself when they are plain (positional; a variable object of one of the
// module's own classes, or None; a Value; str texts in a list or tuple) and otherwise hands the
// very same call to the pybind11 function, which converts, or raises TypeError with its
// signature message. The direct path skips pybind11's per-call type lookups and argument
// vectors; its results are the same. Without it the pybind11 functions serve every call.
#include "KRGenOsInfo.h"
#include "KRStvPy.h"
#include "KRStvPyArgs.h"

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#ifndef KRSTV_PY_FAST_PATH
#define KRSTV_PY_FAST_PATH 0
#endif

#if KRSTV_PY_FAST_PATH
#include <array>
#include <type_traits>
#include <typeinfo>
#endif

// The payload of a value read in place, without the copy GetAsString makes (the library leaves
// this access struct to the component that needs it; this module defines it here only).
struct KRStvValueAccess {
    static const std::wstring& Text(const KRStvValue& value) { return value.m_data.m_str; }
};

namespace KRStvPy {
namespace {

// The texts of check_texts: a list or tuple whose items are all str. Any other iterable
// (generators, dict views, ...) is read once into a new list; str and bytes are no texts.
struct Texts {
    py::object seq;
};

const KRStvStorageVariable* StvOf(const PyVar* var) {
    return var == nullptr ? nullptr : var->Get();
}

bool IsRead(Stv::ECheckResult result) {
    return result == Stv::eCheckAccepted || result == Stv::eCheckNotAllowed;
}

// More texts than this cannot have results in any address space (a row's slot in the list of
// results and its tuple of three each): a length claiming more is exhausted memory at once,
// before anything is reserved for it.
constexpr std::size_t kMaxTexts =
    static_cast<std::size_t>(PY_SSIZE_T_MAX) /
    (sizeof(PyObject*) + sizeof(PyTupleObject) + 2 * sizeof(PyObject*));

// The collector off for the life of the object, and back on after if it was on. With it off,
// making objects runs no Python code: nothing else but a collection (its finalizers, weak
// reference callbacks) could, and nothing is released here that held the last reference to an
// object of Python code. So a variable looked up before stays where it is, and so do the texts.
static_assert(PY_VERSION_HEX >= 0x030A0000, "PyGC_Disable and Py_NewRef came with CPython 3.10");
class NoCollection {
public:
    NoCollection() : m_wasOn(PyGC_Disable() != 0) {}
    ~NoCollection() {
        if (m_wasOn) {
            PyGC_Enable();
        }
    }
    NoCollection(const NoCollection&) = delete;
    NoCollection& operator=(const NoCollection&) = delete;

private:
    bool m_wasOn;
};

PyObject* Steal(PyObject* o) {
    if (o == nullptr) {
        throw py::error_already_set();
    }
    return o;
}

// A new str of `text`.
PyObject* StrOf(const std::wstring& text) {
    return Steal(NewStr(text.data(), text.size()));
}

// check_texts of the list or tuple `seq` of strs: a list of (result, canonical text or None,
// display text or None), each row made as its text is checked, with the collector off. A
// canonical text equal to its text is that str itself when it is exactly a str.
//
// The rows are left untracked by the collector: a tuple is immutable, and these hold strs, None
// and a member of CheckResult, which the module holds for the life of the process, so no row
// can ever be part of a cycle of garbage. CPython untracks such tuples itself, but only once a
// collection has looked at each; a million tracked rows made every collection of the older
// generations walk them all.
py::list CheckAll(const PyVar* var, PyObject* seq) {
    const NoCollection noCollection;
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
    if (static_cast<std::size_t>(n) > kMaxTexts) {
        throw std::bad_alloc();
    }
    const KRStvStorageVariable* stv = StvOf(var);
    auto out = py::reinterpret_steal<py::list>(Steal(PyList_New(n)));
    PyObject** items = PySequence_Fast_ITEMS(seq);
    const KRStvValueCheckerContainer* checker = KRStvValueCheckerContainer::Instance();
    std::wstring text;
    std::wstring display;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = items[i];
        ReadText(item, &text);
        KRStvValue value;
        // The display text comes from the same reading (the text is not parsed again).
        const Stv::ECheckResult result = checker->CheckText(stv, text, &value, &display);
        // Owned by the list at once, so that an error leaves nothing behind; a tuple with
        // empty places is released as any other.
        PyObject* row = Steal(PyTuple_New(3));
        PyList_SET_ITEM(out.ptr(), i, row);
        PyTuple_SET_ITEM(row, 0, Member(EEnum::eCheckResult, result).release().ptr());
        PyObject* canonical = nullptr;
        if (!IsRead(result)) {
            canonical = Py_NewRef(Py_None);
        } else if (const std::wstring& read = KRStvValueAccess::Text(value);
                   read == text && PyUnicode_CheckExact(item)) {
            canonical = Py_NewRef(item);
        } else {
            canonical = StrOf(read);
        }
        PyTuple_SET_ITEM(row, 1, canonical);
        PyTuple_SET_ITEM(row, 2,
                         result == Stv::eCheckAccepted ? StrOf(display) : Py_NewRef(Py_None));
        PyObject_GC_UnTrack(row);
    }
    return out;
}

bool AllStr(PyObject* seq) {
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
    PyObject** items = PySequence_Fast_ITEMS(seq);
    for (Py_ssize_t i = 0; i < n; ++i) {
        if (!PyUnicode_Check(items[i])) {
            return false;
        }
    }
    return true;
}

// What the texts argument of check_texts reads as (see Texts); false for what is no texts.
// Errors of the iteration itself (and MemoryError) propagate.
bool LoadTexts(PyObject* o, py::object* out) {
    if (PyUnicode_Check(o) || PyBytes_Check(o) || PyByteArray_Check(o)) {
        return false;
    }
    if (PyList_CheckExact(o) || PyTuple_CheckExact(o)) {
        *out = py::reinterpret_borrow<py::object>(o);
        return AllStr(o);
    }
    if (Py_TYPE(o)->tp_iter == nullptr && !PySequence_Check(o)) {
        return false;
    }
    // The length is only a hint, taken for no reservation: the list grows by the texts that
    // come, so a length that lies costs nothing.
    const Py_ssize_t hint = PyObject_LengthHint(o, 0);
    if (hint < 0) {
        throw py::error_already_set();
    }
    if (static_cast<std::size_t>(hint) > kMaxTexts) {
        throw std::bad_alloc();
    }
    auto it = py::reinterpret_steal<py::object>(PyObject_GetIter(o));
    if (!it) {
        throw py::error_already_set();
    }
    auto list = py::reinterpret_steal<py::object>(PyList_New(0));
    if (!list) {
        throw py::error_already_set();
    }
    while (PyObject* item = PyIter_Next(it.ptr())) {
        const int appended = PyList_Append(list.ptr(), item);
        Py_DECREF(item);
        if (appended < 0) {
            throw py::error_already_set();
        }
    }
    if (PyErr_Occurred() != nullptr) {
        throw py::error_already_set();
    }
    *out = std::move(list);
    return AllStr(out->ptr());
}

py::list CheckTexts(const PyVar* var, const Texts& texts) {
    return CheckAll(var, texts.seq.ptr());
}

#if KRSTV_PY_FAST_PATH
// --- The direct path -----------------------------------------------------------------------

// Value objects below are made and deallocated as pybind11 2.10 does inside, following its
// instance layout; the builtins are vectorcall functions of CPython 3.11. CMake takes this path
// for exactly these versions (KRSTV_PYTHON_FAST_PATH); another pybind11 or CPython must be
// checked against what follows before it is let in (python/README.md).
static_assert(PYBIND11_VERSION_MAJOR == 2 && PYBIND11_VERSION_MINOR == 10,
              "the direct path follows pybind11 2.10's instance layout");
static_assert(PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000,
              "the direct path follows CPython 3.11's objects");

// The holder of Value objects: the default one of the class values.cpp binds, which
// BindDirectPath confirms at run time (type_info::default_holder) before it takes the path.
using ValueHolder = std::unique_ptr<KRStvValue>;
static_assert(std::is_same_v<py::class_<KRStvValue>::holder_type, ValueHolder>);

// The signature of a METH_FASTCALL | METH_KEYWORDS function (named by CPython only privately
// before 3.13).
using FastCall = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

// The classes of the variable objects, each with the cast of its C++ object to PyVar.
struct VarClass {
    PyTypeObject* type = nullptr;
    PyVar* (*up)(void*) = nullptr;
};
std::array<VarClass, 5> g_varClasses;
const py::detail::type_info* g_valueInfo = nullptr;
// Whether Value objects are made and deallocated here: the class has pybind11's simple layout
// (one C++ type, the holder inline), the default holder, no instance dict and no collector.
bool g_valueDirect = false;

template <class Wrapper>
VarClass ClassOf() {
    return {py::detail::get_type_info(typeid(Wrapper), true)->type,
            [](void* p) -> PyVar* { return static_cast<Wrapper*>(p); }};
}

// The C++ object of `o` when `o` is an initialised object of exactly `type` (not of a Python
// subclass), else null.
void* ObjectOf(PyObject* o, PyTypeObject* type) {
    if (Py_TYPE(o) != type) {
        return nullptr;
    }
    auto* inst = reinterpret_cast<py::detail::instance*>(o);
    if (!inst->simple_layout) {
        return nullptr;
    }
    py::detail::value_and_holder vh = inst->get_value_and_holder();
    return vh.holder_constructed() ? vh.value_ptr() : nullptr;
}

// A variable argument: None (null in *out) or an object of one of the variable classes.
bool ReadVar(PyObject* o, const PyVar** out) {
    if (o == Py_None) {
        *out = nullptr;
        return true;
    }
    for (const VarClass& c : g_varClasses) {
        if (void* p = ObjectOf(o, c.type)) {
            *out = c.up(p);
            return true;
        }
    }
    return false;
}

const KRStvValue* ReadValue(PyObject* o) {
    return static_cast<const KRStvValue*>(ObjectOf(o, g_valueInfo->type));
}

// A new Value object that takes over `value`: what pybind11 makes for a returned value, but
// for the registration. pybind11 registers an object so that casting its C++ pointer back
// finds it, and values are never handed out by pointer or reference (they are immutable;
// every Value returned is a new object). Both deallocations accept an unregistered object.
py::object NewValue(KRStvValue&& value) {
    if (!g_valueDirect) {
        return py::cast(std::move(value));
    }
    PyTypeObject* type = g_valueInfo->type;
    auto o = py::reinterpret_steal<py::object>(type->tp_alloc(type, 0));
    if (!o) {
        throw py::error_already_set();
    }
    auto* inst = reinterpret_cast<py::detail::instance*>(o.ptr());
    // What allocate_layout makes of the zeroed object of a class without C++ bases.
    inst->simple_layout = true;
    py::detail::value_and_holder vh = inst->get_value_and_holder();
    auto* p = new KRStvValue(std::move(value));
    vh.value_ptr() = p;
    inst->owned = true;
    new (std::addressof(vh.holder<ValueHolder>())) ValueHolder(p);
    vh.set_holder_constructed();
    return o;
}

// The deallocation of Value objects in place of pybind11's (pybind11_object_dealloc, which
// clear_instance does most of). For an object of exactly Value that holds no keep-alive
// patients it does the same without looking the class's C++ types up again; anything else
// (a Python subclass's object, which comes here through subtype_dealloc) goes to pybind11's.
// What pybind11's does and this one leaves out, as g_valueDirect rules it out: freeing a
// layout that is not the simple one, clearing an instance dict, untracking from the collector.
// What it does that this one need not: keep the pending Python error across the holder's
// destructor, since deleting a KRStvValue runs no Python code. The type is a heap type, whose
// reference each object holds since CPython 3.8: it is released after tp_free.
void DeallocValue(PyObject* self) {
    auto* inst = reinterpret_cast<py::detail::instance*>(self);
    PyTypeObject* type = Py_TYPE(self);
    if (type != g_valueInfo->type || !inst->simple_layout || inst->has_patients) {
        py::detail::pybind11_object_dealloc(self);
        return;
    }
    py::detail::value_and_holder vh = inst->get_value_and_holder();
    if (vh.instance_registered() &&
        !py::detail::deregister_instance(inst, vh.value_ptr(), g_valueInfo)) {
        py::pybind11_fail("Value: tried to deallocate an unregistered instance");
    }
    if (vh.holder_constructed()) {
        vh.holder<ValueHolder>().~ValueHolder();
        vh.set_holder_constructed(false);
    } else if (inst->owned) {
        py::detail::call_operator_delete(static_cast<KRStvValue*>(vh.value_ptr()),
                                         g_valueInfo->type_size, g_valueInfo->type_align);
    }
    vh.value_ptr() = nullptr;
    if (inst->weakrefs != nullptr) {
        PyObject_ClearWeakRefs(self);
    }
    type->tp_free(self);
    Py_DECREF(type);
}

// The builtins' `self` is the pybind11 function; a call the direct path does not read goes
// there whole.
PyObject* Generic(PyObject* self, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return PyObject_Vectorcall(self, args, static_cast<std::size_t>(nargsf), kwnames);
}

// Runs `f`; a C++ exception becomes the Python exception pybind11 would raise for it.
template <class F>
PyObject* Guarded(F&& f) {
    try {
        return f();
    } catch (...) {
        if (!py::detail::apply_exception_translators(
                py::detail::get_local_internals().registered_exception_translators) &&
            !py::detail::apply_exception_translators(
                py::detail::get_internals().registered_exception_translators)) {
            PyErr_SetString(PyExc_SystemError, "an exception escaped the translators");
        }
        return nullptr;
    }
}

bool Plain(Py_ssize_t nargsf, PyObject* kwnames) {
    return PyVectorcall_NARGS(nargsf) == 2 && kwnames == nullptr;
}
#else
py::object NewValue(KRStvValue&& value) {
    return py::cast(std::move(value));
}
#endif  // KRSTV_PY_FAST_PATH

// check_text's (result, value or None).
py::object CheckOne(const PyVar* var, const std::wstring& text) {
    KRStvValue value;
    const Stv::ECheckResult result =
        KRStvValueCheckerContainer::Instance()->CheckText(StvOf(var), text, &value);
    py::object first = Member(EEnum::eCheckResult, result);
    py::object second = IsRead(result) ? NewValue(std::move(value)) : py::none();
    PyObject* tuple = PyTuple_New(2);
    if (tuple == nullptr) {
        throw py::error_already_set();
    }
    PyTuple_SET_ITEM(tuple, 0, first.release().ptr());
    PyTuple_SET_ITEM(tuple, 1, second.release().ptr());
    return py::reinterpret_steal<py::object>(tuple);
}

py::tuple CheckText(const PyVar* var, const Text& text) {
    return py::reinterpret_steal<py::tuple>(CheckOne(var, text.s).release());
}

py::str Format(const PyVar* var, const KRStvValue& value) {
    return ToStr(KRStvValueFormatterContainer::Instance()->Format(0, StvOf(var), value));
}

#if KRSTV_PY_FAST_PATH
PyObject* DirectCheckText(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                          PyObject* kwnames) {
    const PyVar* var = nullptr;
    if (!Plain(nargsf, kwnames) || !ReadVar(args[0], &var) || !PyUnicode_Check(args[1])) {
        return Generic(self, args, nargsf, kwnames);
    }
    return Guarded([&] {
        static std::wstring text;  // one buffer for every call; the GIL is held throughout
        ReadText(args[1], &text);
        return CheckOne(var, text).release().ptr();
    });
}

PyObject* DirectCheckTexts(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                           PyObject* kwnames) {
    const PyVar* var = nullptr;
    PyObject* texts = Plain(nargsf, kwnames) ? args[1] : nullptr;
    if (texts == nullptr || !ReadVar(args[0], &var) ||
        (!PyList_CheckExact(texts) && !PyTuple_CheckExact(texts)) || !AllStr(texts)) {
        return Generic(self, args, nargsf, kwnames);
    }
    return Guarded([&] { return CheckAll(var, texts).release().ptr(); });
}

PyObject* DirectFormat(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                       PyObject* kwnames) {
    const PyVar* var = nullptr;
    const KRStvValue* value = Plain(nargsf, kwnames) ? ReadValue(args[1]) : nullptr;
    if (value == nullptr || !ReadVar(args[0], &var)) {
        return Generic(self, args, nargsf, kwnames);
    }
    return Guarded([&] {
        const std::wstring shown =
            KRStvValueFormatterContainer::Instance()->Format(0, StvOf(var), *value);
        return NewStr(shown.data(), shown.size());
    });
}

// Puts the direct path of `fn` in front of the module's pybind11 function `name`, with its
// docstring.
void Direct(py::module_& m, const char* name, FastCall fn) {
    py::object generic = m.attr(name);
    // The definitions live as long as the process, as the builtins may.
    auto* doc = new std::string(py::str(generic.attr("__doc__")));
    auto* def =
        new PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn)),
                        METH_FASTCALL | METH_KEYWORDS, doc->c_str()};
    PyObject* f = PyCFunction_NewEx(def, generic.ptr(), m.attr("__name__").ptr());
    if (f == nullptr) {
        throw py::error_already_set();
    }
    m.attr(name) = py::reinterpret_steal<py::object>(f);
}

void BindDirectPath(py::module_& m) {
    g_varClasses = {ClassOf<PyUdv>(), ClassOf<PySysv>(), ClassOf<PyPhysStrv>(), ClassOf<PyStrv>(),
                    ClassOf<PyVar>()};
    g_valueInfo = py::detail::get_type_info(typeid(KRStvValue), true);
    PyTypeObject* valueType = g_valueInfo->type;
    g_valueDirect =
        py::detail::all_type_info(valueType).size() == 1 && g_valueInfo->default_holder &&
        g_valueInfo->holder_size_in_ptrs <= py::detail::instance_simple_holder_in_ptrs() &&
        valueType->tp_dictoffset == 0 && !PyType_HasFeature(valueType, Py_TPFLAGS_HAVE_GC) &&
        !PyType_HasFeature(valueType, Py_TPFLAGS_MANAGED_DICT);
    if (g_valueDirect) {
        valueType->tp_dealloc = &DeallocValue;
    }
    Direct(m, "check_text", &DirectCheckText);
    Direct(m, "check_texts", &DirectCheckTexts);
    Direct(m, "format", &DirectFormat);
}
#endif  // KRSTV_PY_FAST_PATH

}  // namespace
}  // namespace KRStvPy

namespace pybind11::detail {
template <>
struct type_caster<KRStvPy::Texts> {
    PYBIND11_TYPE_CASTER(KRStvPy::Texts, const_name("Iterable[str]"));

    bool load(handle src, bool) { return src && KRStvPy::LoadTexts(src.ptr(), &value.seq); }
};
}  // namespace pybind11::detail

namespace KRStvPy {

void BindChecking(py::module_& m) {
    m.def("check_text", &CheckText, py::arg("var"), py::arg("text"),
          "Reads `text` as the variable's value type and checks it: (result, value), the value "
          "only when the text reads as the type. None for `var` gives NO_VARIABLE.");
    m.def("check_texts", &CheckTexts, py::arg("var"), py::arg("texts"),
          "check_text and format for many texts in one call, each text read once for both.\n\n"
          "`texts` is a list or tuple of str, or any other iterable of str, which is read "
          "once into a list first (a str or bytes is no iterable of texts: TypeError, as for "
          "any item that is no str). The result has one row a text, in the texts' order: a "
          "tuple (result, canonical, display) where\n\n"
          "- result is the CheckResult, as check_text gives it;\n"
          "- canonical is the canonical text of what the text reads as (Value.text of "
          "check_text's value) for ACCEPTED and NOT_ALLOWED, None for UNREADABLE and "
          "NO_VARIABLE; a text that is its own canonical text is handed back as the very same "
          "str when it is exactly a str;\n"
          "- display is what format(var, value) shows for ACCEPTED, None otherwise.\n\n"
          "None for `var` gives (NO_VARIABLE, None, None) for every text. No Python code runs "
          "while the rows are made (the collector is off for the call), so the variable cannot "
          "leave its container in between; the rows are tuples the collector does not track. "
          "Use it for batches: it costs a fraction of check_text and format called per text "
          "(docs/bench.md).");
    m.def(
        "check",
        [](const PyVar* var, const KRStvValue& value) {
            const KRStvStorageVariable* stv = StvOf(var);
            if (stv == nullptr) {
                return false;
            }
            return KRStvValueCheckerContainer::Instance()
                ->GetChecker(stv->GetValueType())
                ->Check(stv, value);
        },
        py::arg("var"), py::arg("value"),
        "Whether the variable's checker accepts the value; False for None.");
    m.def("format", &Format, py::arg("var"), py::arg("value"),
          "The display text of the value for the variable; the empty text for None.");
    m.def(
        "is_format_valid",
        [](const PyVar* var) {
            return KRStvValueFormatterContainer::Instance()->IsFormatValid(StvOf(var));
        },
        py::arg("var"));
    m.def(
        "set_default_locale",
        [](const UInt32& lcid) { KRGenOsInfo::SetDefaultLocale(lcid.Get("lcid")); },
        py::arg("lcid"),
        "Sets the process's default locale (a Windows LCID such as 0x0409); 0 removes it.");
    m.def("get_default_locale",
          [] { return static_cast<std::uint32_t>(KRGenOsInfo::GetDefaultLocale()); });

    // Which path this build took, for the tests of both.
    m.attr("_direct_path") = py::bool_(KRSTV_PY_FAST_PATH != 0);
#if KRSTV_PY_FAST_PATH
    BindDirectPath(m);
#endif
}

}  // namespace KRStvPy
