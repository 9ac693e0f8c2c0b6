// Variables: the wrappers of the four kinds. A wrapper owns a free variable; once the variable
// is in a container, the wrapper refers to it there (see ContainerState).
#include "KRStvPy.h"
#include "KRStvPyArgs.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace KRStvPy {

PyVar::~PyVar() {
    Unlink();
    // Only where pybind11 frees an object of a class combined with others without this file's
    // deallocation: the container's object goes later, not from a destructor.
    if (m_owner) {
        ReleaseLater(m_owner.release().ptr());
    }
}

void PyVar::Unlink() {
    if (m_state && !m_left) {
        const auto found = m_state->m_live.find(m_h);
        if (found != m_state->m_live.end() && found->second.first == this) {
            m_state->m_live.erase(found);
        }
    }
}

// Resolves the variable anew on each call, so no pointer into the container is kept between calls.
// Returns an owned variable directly, otherwise looks the handle up, and throws instead of
// returning null, which is why callers use the result without a check.
KRStvStorageVariable* PyVar::Get() const {
    if (m_owned) {
        return m_owned.get();
    }
    // m_left has to be tested before the lookup: after SetStv the same handle leads to the
    // replacement, and a wrapper of the replaced variable would silently act on it.
    KRStvStorageVariable* stv = m_left || !m_state ? nullptr : m_state->m_container.GetStv(m_h);
    if (stv == nullptr) {
        throw py::value_error(
            "the variable has left its container (deleted, replaced by set, or cleared) and "
            "no longer exists");
    }
    return stv;
}

std::unique_ptr<PyVar> MakeWrapper(KRStvStorageVariable* stv) {
    switch (Stv::GetStvKind(*stv)) {
        case Stv::eStvKindSystem:
            return std::make_unique<PySysv>();
        case Stv::eStvKindPhysStream:
            return std::make_unique<PyPhysStrv>();
        case Stv::eStvKindStream:
            return std::make_unique<PyStrv>();
        default:
            return std::make_unique<PyUdv>();
    }
}

// Takes over the raw pointer and hands it to Python inside a matching wrapper; null becomes None.
// The unique_ptr is made first, so the variable is freed if building the wrapper throws.
py::object Own(KRStvStorageVariable* stv) {
    std::unique_ptr<KRStvStorageVariable> owned(stv);
    if (!owned) {
        return py::none();
    }
    std::unique_ptr<PyVar> wrapper = MakeWrapper(owned.get());
    wrapper->m_owned = std::move(owned);
    return py::cast(std::move(wrapper));
}

namespace {

// The cast is unchecked: T has to match the kind of the wrapped variable, which holds when the
// wrapper class was chosen by MakeWrapper or by the matching constructor binding.
template <class T>
T* As(const PyVar& v) {
    return static_cast<T*>(v.Get());
}

// A wrapper of its own kind that owns a variable made by a constructor.
template <class Wrapper>
std::unique_ptr<Wrapper> Owning(KRStvStorageVariable* stv) {
    auto wrapper = std::make_unique<Wrapper>();
    wrapper->m_owned.reset(stv);
    return wrapper;
}

// The garbage collector sees the link of a variable object to its container's object (the
// container's object sees the other way), so that the cycle of the two is collected. A dying
// object leaves the container's lookup before anything else happens to it.
template <class W>
py::custom_type_setup CollectedVar() {
    return KRStvPy::Collected<W>(
        [](W& var, visitproc visit, void* arg) {
            Py_VISIT(var.m_owner.ptr());
            return 0;
        },
        [](W& var, Refs* refs) { refs->Take(std::move(var.m_owner)); },
        [](W& var, Refs*) { var.Unlink(); });
}

// <krstv.UserDefinedVariable name='T' value_type=DOUBLE handle=3 at 0x...>: the class, the
// definition's name and value type, the handle (None while free), and whether it has left. An
// object whose __init__ never ran shows as object() does.
py::str Repr(py::handle self) {
    const PyVar* v = Initialised<PyVar>(self);
    if (v == nullptr) {
        return PlainRepr(self);
    }
    // Everything is read from the variable before any Python code runs (the enumeration's
    // name, a str's repr): that code may be a signal handler or another thread that replaces or
    // deletes the variable.
    const bool left = v->m_left;
    const std::int32_t h = v->m_h;
    const bool free = static_cast<bool>(v->m_owned);
    std::wstring name;
    std::int32_t valueType = 0;
    std::string kind;
    if (!left) {
        KRStvStorageVariable* stv = v->Get();
        name = stv->GetName();
        valueType = stv->GetValueType();
        const Stv::EStvKind stvKind = Stv::GetStvKind(*stv);
        if (stvKind == Stv::eStvKindSystem) {
            kind = " kind=" +
                   std::to_string(static_cast<const KRStvSystemVariable*>(stv)->GetTypeSysv());
        } else if (stvKind == Stv::eStvKindStream) {
            kind = " stream_type=" +
                   std::to_string(static_cast<const KRStvStreamVariable*>(stv)->GetStrvType());
        }
    }
    const py::handle cls = py::type::handle_of(self);
    std::string out = "<" + std::string(py::str(cls.attr("__module__"))) + "." +
                      std::string(py::str(cls.attr("__qualname__")));
    if (left) {
        out += " handle=" + std::to_string(h) + ", left its container";
    } else {
        out += " name=" + std::string(py::repr(ToStr(name)));
        const py::object vt = Member(EEnum::eValueType, valueType);
        out +=
            " value_type=" + std::string(py::str(py::hasattr(vt, "name") ? vt.attr("name") : vt));
        out += kind;
        out += " handle=" + (free ? std::string("None") : std::to_string(h));
    }
    char at[32];
    std::snprintf(at, sizeof at, " at %p>", static_cast<const void*>(self.ptr()));
    return py::str(out + at);
}

}  // namespace

void BindVariables(py::module_& m) {
    py::class_<PyVar> base(
        m, "StorageVariable",
        "A storage variable. Free, the object owns its variable; once added to a "
        "StorageVariableContainer it is the container's: the container keeps this very object "
        "(with the attributes of a subclass) while the variable is in it, and the object keeps "
        "the container alive; once the variable leaves the container every use raises "
        "ValueError. Not picklable or copyable (it has identity): pickle its properties. "
        "Holds the GIL throughout.",
        CollectedVar<PyVar>());
    DefDefinitionAttributes(base);
    base.def_property(
            "properties", [](const PyVar& v) { return v.Get()->GetProperties(); },
            [](PyVar& v, const py::object& o) {
                const Stv::Properties p = Arg<Stv::Properties>(o, "properties", "Properties");
                SetDefinition(v, p);
            },
            "A copy of the definition; assigning replaces it whole.")
        .def_property_readonly(
            "stv_kind",
            [](const PyVar& v) { return Member(EEnum::eStvKind, Stv::GetStvKind(*v.Get())); },
            "The kind of variable (StvKind.USER, SYSTEM, STREAM or PHYS_STREAM), as the "
            "library tells it; a system variable's kind attribute is its system kind.")
        .def_property_readonly("visible", [](const PyVar& v) { return v.Get()->IsVisible(); })
        .def("is_valid", [](const PyVar& v) { return v.Get()->IsValid(); })
        .def("is_valid_ascii", [](const PyVar& v) { return v.Get()->IsValidASCII(); })
        .def("__repr__", &Repr)
        .def("__reduce_ex__", [](const PyVar& v, const py::object&) -> py::object {
            const py::object self = py::cast(&v, py::return_value_policy::reference);
            const std::string cls = py::str(py::type::handle_of(self).attr("__qualname__"));
            throw py::type_error("a " + cls +
                                 " cannot be pickled or copied: a variable has identity (it "
                                 "belongs to at most one container); pickle or copy its "
                                 "properties and make a new variable from them");
        });

    py::class_<PyUdv, PyVar>(m, "UserDefinedVariable", "A variable defined by the user.",
                             CollectedVar<PyUdv>())
        .def(py::init([](const Stv::Properties& p) {
                 return Owning<PyUdv>(new KRStvUserDefinedVariable(p));
             }),
             py::arg("properties"));

    py::class_<PySysv, PyVar>(m, "SystemVariable", "A system variable of one kind.",
                              CollectedVar<PySysv>())
        .def(py::init([](const Int32& kind, const Stv::Properties& p, bool visible) {
                 return Owning<PySysv>(new KRStvSystemVariable(
                     static_cast<Stv::ETypeSysv>(kind.Get("kind")), p, visible));
             }),
             py::arg("kind"), py::arg("properties"), py::arg("visible") = true)
        .def_property_readonly("kind", [](const PyVar& v) {
            return static_cast<std::int32_t>(As<KRStvSystemVariable>(v)->GetTypeSysv());
        });

    py::class_<PyStrv, PyVar>(m, "StreamVariable",
                              "A stream variable of one stream type (always free text).",
                              CollectedVar<PyStrv>())
        .def(py::init([](const Int32& streamType, const Stv::Properties& p) {
                 return Owning<PyStrv>(new KRStvStreamVariable(
                     static_cast<Stv::EStrvType>(streamType.Get("stream_type")), p));
             }),
             py::arg("stream_type"), py::arg("properties"))
        .def_property_readonly("stream_type", [](const PyVar& v) {
            return static_cast<std::int32_t>(As<KRStvStreamVariable>(v)->GetStrvType());
        });

    py::class_<PyPhysStrv, PyStrv>(m, "PhysStreamVariable",
                                   "A stream variable of stream type 3 with a physical type and "
                                   "unit.",
                                   CollectedVar<PyPhysStrv>())
        .def(py::init([](const Text& physType, const Text& physUnit, const Stv::Properties& p) {
                 return Owning<PyPhysStrv>(new KRStvPhysStreamVariable(physType.s, physUnit.s, p));
             }),
             py::arg("phys_type"), py::arg("phys_unit"), py::arg("properties"))
        .def_property(
            "phys_type",
            [](const PyVar& v) { return ToStr(As<KRStvPhysStreamVariable>(v)->GetPhysType()); },
            [](PyVar& v, const py::object& o) {
                const Text t = Arg<Text>(o, "phys_type", "str");
                As<KRStvPhysStreamVariable>(v)->SetPhysType(t.s);
            })
        .def_property(
            "phys_unit",
            [](const PyVar& v) { return ToStr(As<KRStvPhysStreamVariable>(v)->GetPhysUnit()); },
            [](PyVar& v, const py::object& o) {
                const Text t = Arg<Text>(o, "phys_unit", "str");
                As<KRStvPhysStreamVariable>(v)->SetPhysUnit(t.s);
            });
}

}  // namespace KRStvPy
