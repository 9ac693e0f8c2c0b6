// Variables: the wrappers of the four kinds. A wrapper owns a free variable; once the variable
// is in a container, the wrapper refers to it there (see ContainerState).
#include "KRStvPy.h"

#include <utility>

namespace KRStvPy {

// Takes this wrapper out of the container's live table, so a later lookup there cannot find a
// destroyed object. A wrapper that owns its variable outside a container has no state, and one
// marked m_left is passed over, so neither touches the table.
PyVar::~PyVar() {
    if (m_state && !m_left) {
        const auto found = m_state->m_live.find(m_h);
        // The handle alone is not enough to erase: the entry goes only when it points at this very
        // wrapper, and an entry that another wrapper holds under the same handle stays.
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

// Picks the wrapper class by visiting the variable. The result is still unbound, with neither an
// owned variable nor a state, so Get throws on it until the caller fills one in.
std::unique_ptr<PyVar> MakeWrapper(KRStvStorageVariable* stv) {
    KRStvStorageVariableTypesConstVisitor visitor(true);
    stv->Accept(&visitor);
    const KRStvStorageVariableTypesConst& types = visitor.m_types;
    if (types.m_pSysv != nullptr) {
        return std::make_unique<PySysv>();
    }
    // Tested before the plain stream case because the visitor records a physical stream variable
    // as a stream variable too; in the other order it would get a PyStrv and lose phys_type and
    // phys_unit.
    if (types.m_pPhysStrv != nullptr) {
        return std::make_unique<PyPhysStrv>();
    }
    if (types.m_pStrv != nullptr) {
        return std::make_unique<PyStrv>();
    }
    return std::make_unique<PyUdv>();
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

}  // namespace

// Registration order matters: pybind11 needs a base class registered before a class that names it,
// so PyVar comes first and PyStrv precedes PyPhysStrv.
void BindVariables(py::module_& m) {
    py::class_<PyVar> base(
        m, "StorageVariable",
        "A storage variable. Free, the object owns its variable; after StorageVariableContainer."
        "add it is the container's, the same object as the container's entry, and keeps the "
        "container alive; once the variable leaves the container every use raises ValueError. "
        "Holds the GIL throughout.");
    DefDefinitionAttributes(base);
    base.def_property(
            "properties", [](const PyVar& v) { return v.Get()->GetProperties(); },
            [](PyVar& v, const Stv::Properties& p) { v.Get()->SetProperties(p); },
            "A copy of the definition; assigning replaces it whole.")
        .def_property_readonly("visible", [](const PyVar& v) { return v.Get()->IsVisible(); })
        .def("is_valid", [](const PyVar& v) { return v.Get()->IsValid(); })
        .def("is_valid_ascii", [](const PyVar& v) { return v.Get()->IsValidASCII(); });

    py::class_<PyUdv, PyVar>(m, "UserDefinedVariable", "A variable defined by the user.")
        .def(py::init([](const Stv::Properties& p) {
                 return Owning<PyUdv>(new KRStvUserDefinedVariable(p));
             }),
             py::arg("properties"));

    py::class_<PySysv, PyVar>(m, "SystemVariable", "A system variable of one kind.")
        .def(py::init([](std::int32_t kind, const Stv::Properties& p, bool visible) {
                 return Owning<PySysv>(
                     new KRStvSystemVariable(static_cast<Stv::ETypeSysv>(kind), p, visible));
             }),
             py::arg("kind"), py::arg("properties"), py::arg("visible") = true)
        .def_property_readonly("kind", [](const PyVar& v) {
            return static_cast<std::int32_t>(As<KRStvSystemVariable>(v)->GetTypeSysv());
        });

    py::class_<PyStrv, PyVar>(m, "StreamVariable",
                              "A stream variable of one stream type (always free text).")
        .def(py::init([](std::int32_t streamType, const Stv::Properties& p) {
                 return Owning<PyStrv>(
                     new KRStvStreamVariable(static_cast<Stv::EStrvType>(streamType), p));
             }),
             py::arg("stream_type"), py::arg("properties"))
        .def_property_readonly("stream_type", [](const PyVar& v) {
            return static_cast<std::int32_t>(As<KRStvStreamVariable>(v)->GetStrvType());
        });

    // Inherits stream_type from the PyStrv binding, so only the two physical texts are added here.
    py::class_<PyPhysStrv, PyStrv>(m, "PhysStreamVariable",
                                   "A stream variable of stream type 3 with a physical type and "
                                   "unit.")
        .def(py::init([](const Text& physType, const Text& physUnit, const Stv::Properties& p) {
                 return Owning<PyPhysStrv>(new KRStvPhysStreamVariable(physType.s, physUnit.s, p));
             }),
             py::arg("phys_type"), py::arg("phys_unit"), py::arg("properties"))
        .def_property(
            "phys_type",
            [](const PyVar& v) { return ToStr(As<KRStvPhysStreamVariable>(v)->GetPhysType()); },
            [](PyVar& v, const Text& t) { As<KRStvPhysStreamVariable>(v)->SetPhysType(t.s); })
        .def_property(
            "phys_unit",
            [](const PyVar& v) { return ToStr(As<KRStvPhysStreamVariable>(v)->GetPhysUnit()); },
            [](PyVar& v, const Text& t) { As<KRStvPhysStreamVariable>(v)->SetPhysUnit(t.s); });
}

}  // namespace KRStvPy
