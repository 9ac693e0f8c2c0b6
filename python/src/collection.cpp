// Collection and deallocation of the objects of the bound classes (see KRStvPy.h): what pybind11
// 2.10 leaves out of a collected class, written once for every class that holds references.
#include "KRStvPy.h"

#include <utility>
#include <vector>

namespace KRStvPy {
namespace {

std::vector<RefOps>& Table() {
    static std::vector<RefOps> table;  // a handful of classes: a linear search is the fastest
    return table;
}

const RefOps* OpsOf(const py::detail::type_info* info) {
    for (const RefOps& ops : Table()) {
        if (*ops.type == *info->cpptype) {
            return &ops;
        }
    }
    return nullptr;
}

// Calls f(ops, value) for every C++ part of `self` that exists and holds references. Nothing
// while the object has no layout: between tp_alloc (which tracks it) and allocate_layout,
// which may start a collection when it meets a new Python class, the instance is zeroed.
template <class F>
void ForEachPart(PyObject* self, F&& f) {
    auto* inst = reinterpret_cast<py::detail::instance*>(self);
    if (!inst->simple_layout && inst->nonsimple.values_and_holders == nullptr) {
        return;
    }
    // The layout exists only once pybind11 has the class's bases; looked up, never made here.
    const auto& types = py::detail::get_internals().registered_types_py;
    if (types.find(Py_TYPE(self)) == types.end()) {
        return;
    }
    for (const py::detail::value_and_holder& vh : py::detail::values_and_holders(inst)) {
        if (!vh || !vh.holder_constructed()) {
            continue;
        }
        if (const RefOps* ops = OpsOf(vh.type)) {
            f(*ops, vh.value_ptr());
        }
    }
}

// The references destructors handed over, dropped by the main thread at its next check.
std::vector<PyObject*> g_later;
bool g_laterPending = false;

int ReleasePending(void*) {
    g_laterPending = false;
    Refs refs;
    std::vector<PyObject*> later;
    later.swap(g_later);
    for (PyObject* o : later) {
        refs.Take(o);
    }
    refs.Release();
    return 0;
}

}  // namespace

Refs::~Refs() {
    for (PyObject* o : m_refs) {
        ReleaseLater(o);
    }
}

void Refs::Take(py::object&& o) {
    if (o) {
        m_refs.push_back(o.ptr());
        o.release();
    }
}

void Refs::Take(PyObject* owned) {
    if (owned != nullptr) {
        try {
            m_refs.push_back(owned);
        } catch (...) {
            ReleaseLater(owned);
            throw;
        }
    }
}

void Refs::Release() {
    std::vector<PyObject*> refs;
    refs.swap(m_refs);
    for (PyObject* o : refs) {
        Py_DECREF(o);
    }
}

void ReleaseLater(PyObject* owned) {
    if (owned == nullptr) {
        return;
    }
    // Memory exhausted here leaves the reference held: a leak, never a release in a destructor.
    try {
        g_later.push_back(owned);
    } catch (...) {
        return;
    }
    if (!g_laterPending && Py_IsInitialized() != 0 &&
        Py_AddPendingCall(&ReleasePending, nullptr) == 0) {
        g_laterPending = true;
    }
}

void AddRefOps(const RefOps& ops) {
    for (RefOps& known : Table()) {
        if (*known.type == *ops.type) {
            known = ops;
            return;
        }
    }
    Table().push_back(ops);
}

int Traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(Py_TYPE(self));
    int result = 0;
    ForEachPart(self, [&](const RefOps& ops, void* value) {
        if (result == 0 && ops.visit != nullptr) {
            result = ops.visit(value, visit, arg);
        }
    });
    return result;
}

int Clear(PyObject* self) {
    Refs refs;
    ForEachPart(self, [&](const RefOps& ops, void* value) {
        if (ops.take != nullptr) {
            ops.take(value, &refs);
        }
    });
    refs.Release();
    return 0;
}

void Dealloc(PyObject* self) {
    // A collection started by any Python code below must not find the object: untracked first
    // (a Python subclass's subtype_dealloc tracks it again before it calls this). pybind11's
    // own deallocation knows nothing of the collector, so nothing tracks it again.
    if (PyType_IS_GC(Py_TYPE(self))) {
        PyObject_GC_UnTrack(self);
    }
    Refs refs;
    ForEachPart(self, [&](const RefOps& ops, void* value) {
        if (ops.take != nullptr) {
            ops.take(value, &refs);
        }
    });
    ForEachPart(self, [&](const RefOps& ops, void* value) {
        if (ops.dying != nullptr) {
            ops.dying(value, &refs);
        }
    });
    // What may run Python code comes once no lookup leads to the object: the parts' own last
    // words, then the weak references' callbacks (which see a dead reference).
    ForEachPart(self, [&](const RefOps& ops, void* value) {
        if (ops.finalize != nullptr) {
            ops.finalize(value);
        }
    });
    auto* inst = reinterpret_cast<py::detail::instance*>(self);
    if (inst->weakrefs != nullptr) {
        PyObject_ClearWeakRefs(self);
    }
    // The C++ objects (whose destructors hold no references any more), the instance dict, the
    // keep-alive patients, the memory and the reference to the type.
    py::detail::pybind11_object_dealloc(self);
    refs.Release();
}

py::str PlainRepr(py::handle o) {
    const py::handle cls = py::type::handle_of(o);
    PyObject* text =
        PyUnicode_FromFormat("<%U.%U object at %p>", py::str(cls.attr("__module__")).ptr(),
                             py::str(cls.attr("__qualname__")).ptr(), static_cast<void*>(o.ptr()));
    if (text == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(text);
}

void BindCollection(py::module_& m) {
    m.def(
        "_initialised",
        [](py::handle o) {
            const py::detail::internals& internals = py::detail::get_internals();
            if (PyObject_TypeCheck(o.ptr(),
                                   reinterpret_cast<PyTypeObject*>(internals.instance_base)) == 0) {
                return false;
            }
            const auto& types = internals.registered_types_py;
            auto* inst = reinterpret_cast<py::detail::instance*>(o.ptr());
            if (types.find(Py_TYPE(o.ptr())) == types.end() ||
                (!inst->simple_layout && inst->nonsimple.values_and_holders == nullptr)) {
                return false;
            }
            for (const py::detail::value_and_holder& vh : py::detail::values_and_holders(inst)) {
                if (!vh || !vh.holder_constructed()) {
                    return false;
                }
            }
            return true;
        },
        py::arg("obj"),
        "Whether `obj` is an object of the module's classes whose every C++ part exists (its "
        "__init__ ran).");
}

}  // namespace KRStvPy
