// Containers: the storage variable container with its ownership rules, the value container
// and the key mapping.
#include "KRStvPy.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace KRStvPy {
namespace {

// The Python object of the storage variable container. The state outlives it while a variable
// object refers to one of its variables.
class PyContainer {
public:
    PyContainer() : m_state(std::make_shared<ContainerState>()) {}

    std::int32_t Add(PyVar& var) {
        Adoptable(var, -1);
        const py::object self = py::cast(&var, py::return_value_policy::reference);
        KRStvStorageVariable* stv = var.m_owned.release();
        const std::int32_t h = m_state->m_container.AddStv(stv);
        if (h == -1) {  // no handle free: the container deleted the variable
            var.m_left = true;
            return h;
        }
        Adopt(var, self, h);
        return h;
    }

    bool Set(std::int32_t h, PyVar& var) {
        if (var.m_state == m_state && !var.m_left && var.m_h == h) {
            return true;  // already there
        }
        Adoptable(var, h);
        const py::object self = py::cast(&var, py::return_value_policy::reference);
        m_state->m_container.SetStv(h, var.m_owned.release());
        Leave(h);
        Adopt(var, self, h);
        return true;
    }

    bool Delete(std::int32_t h) {
        const bool deleted = m_state->m_container.DeleteStv(h);
        Leave(h);
        return deleted;
    }

    void Clear() {
        for (auto& entry : m_state->m_live) {
            Detach(*entry.second.first);
        }
        m_state->m_live.clear();
        m_state->m_container.Clear();
    }

    // The variable object under h (the one alive, or a new one), or None.
    py::object Get(std::int32_t h) {
        const auto found = m_state->m_live.find(h);
        if (found != m_state->m_live.end()) {
            return py::reinterpret_borrow<py::object>(found->second.second);
        }
        KRStvStorageVariable* stv = m_state->m_container.GetStv(h);
        if (stv == nullptr) {
            return py::none();
        }
        std::unique_ptr<PyVar> wrapper = MakeWrapper(stv);
        PyVar* var = wrapper.get();
        var->m_state = m_state;
        var->m_h = h;
        py::object self = py::cast(std::move(wrapper));
        // Making the object could have run Python code that changed the entry; a wrapper
        // must only ever name the variable it was made for.
        if (m_state->m_live.count(h) != 0 || m_state->m_container.GetStv(h) != stv) {
            Detach(*var);
            return Get(h);
        }
        m_state->m_live.emplace(h, std::make_pair(var, self.ptr()));
        return self;
    }

    py::object At(std::int32_t h) {
        py::object var = Get(h);
        if (var.is_none()) {
            ThrowKeyError(h);
        }
        return var;
    }

    const KRStvStorageVariableContainer& Container() const { return m_state->m_container; }
    KRStvStorageVariableContainer& Container() { return m_state->m_container; }

private:
    // A variable may enter only while it is free.
    static void Adoptable(const PyVar& var, std::int32_t) {
        if (var.m_left) {
            var.Get();  // raises: the variable no longer exists
        }
        if (!var.m_owned) {
            throw py::value_error("the variable belongs to a container already");
        }
    }

    void Adopt(PyVar& var, const py::object& self, std::int32_t h) {
        var.m_state = m_state;
        var.m_h = h;
        m_state->m_live[h] = std::make_pair(&var, self.ptr());
    }

    static void Detach(PyVar& var) {
        var.m_left = true;
        var.m_state.reset();
    }

    // The variable under h has left the container: its object, if alive, says so from now on.
    void Leave(std::int32_t h) {
        const auto found = m_state->m_live.find(h);
        if (found == m_state->m_live.end()) {
            return;
        }
        PyVar* var = found->second.first;
        m_state->m_live.erase(found);
        Detach(*var);
    }

    std::shared_ptr<ContainerState> m_state;
};

}  // namespace
}  // namespace KRStvPy

KRSTV_PY_REFUSE_UNINITIALISED(KRStvPy::PyContainer)

namespace KRStvPy {
namespace {

std::optional<std::int32_t> Handle(std::int32_t h) {
    return h == -1 ? std::nullopt : std::optional<std::int32_t>(h);
}

py::tuple EntryTuple(const KRStvKeyMappingEntry& e) {
    return py::make_tuple(e.m_hstv, e.m_hstvValueKey, e.m_hstvValue);
}

py::list Entries(const std::vector<KRStvKeyMappingEntry>& entries) {
    py::list out;
    for (const KRStvKeyMappingEntry& e : entries) {
        out.append(EntryTuple(e));
    }
    return out;
}

}  // namespace

KRStvStorageVariableContainer& ContainerOf(py::handle container) {
    return container.cast<PyContainer&>().Container();
}

void BindContainers(py::module_& m) {
    using C = PyContainer;
    py::class_<C>(m, "StorageVariableContainer",
                  "Owns storage variables under handles issued from 0 upward. Not locked: every "
                  "call holds the GIL throughout.")
        .def(py::init<>())
        .def("add", &C::Add, py::arg("var"),
             "Takes the variable and returns its handle; ValueError when it belongs to a "
             "container already.")
        .def("set", &C::Set, py::arg("h"), py::arg("var"),
             "Puts the variable under `h`; the variable there before leaves the container.")
        .def("delete", &C::Delete, py::arg("h"))
        .def("clear", &C::Clear)
        .def("__getitem__", &C::At, py::arg("h"))
        .def("get", &C::Get, py::arg("h"))
        .def("__contains__", [](const C& c, std::int32_t h) { return c.Container().HasStv(h); })
        .def("__contains__", [](const C&, const py::object&) { return false; })
        .def("__len__", [](const C& c) { return c.Container().GetStvHandles().size(); })
        .def("__iter__",
             [](const C& c) { return py::iter(py::cast(c.Container().GetStvHandles())); })
        .def("handles", [](const C& c) { return c.Container().GetStvHandles(); })
        .def("items",
             [](C& c) {
                 py::list out;
                 for (const std::int32_t h : c.Container().GetStvHandles()) {
                     out.append(py::make_tuple(h, c.Get(h)));
                 }
                 return out;
             })
        .def("udv_handles", [](const C& c) { return c.Container().GetUdvHandles(); })
        .def("sysv_handles", [](const C& c) { return c.Container().GetSysvHandles(); })
        .def(
            "strv_handles",
            [](const C& c, std::optional<std::int32_t> streamType) {
                return streamType
                           ? c.Container().GetStrvHandles(static_cast<Stv::EStrvType>(*streamType))
                           : c.Container().GetStrvHandles();
            },
            py::arg("stream_type") = py::none())
        .def(
            "sysv_handle",
            [](const C& c, std::int32_t kind) {
                return Handle(c.Container().GetSysvHandle(static_cast<Stv::ETypeSysv>(kind)));
            },
            py::arg("kind"));

    py::class_<KRStvValueContainer>(m, "ValueContainer",
                                    "Texts under handles issued from 0 upward. Not locked: every "
                                    "call holds the GIL throughout.")
        .def(py::init<>())
        .def(
            "add", [](KRStvValueContainer& v, const Text& t) { return v.Add(KRStvValueData(t.s)); },
            py::arg("text"))
        .def(
            "insert",
            [](KRStvValueContainer& v, std::int32_t h, const Text& t) {
                return v.Insert(h, KRStvValueData(t.s));
            },
            py::arg("h"), py::arg("text"))
        .def(
            "set",
            [](KRStvValueContainer& v, std::int32_t h, const Text& t) {
                return v.Set(h, KRStvValueData(t.s));
            },
            py::arg("h"), py::arg("text"))
        .def(
            "__getitem__",
            [](const KRStvValueContainer& v, std::int32_t h) {
                KRStvValueData data;
                if (!v.Get(h, &data)) {
                    ThrowKeyError(h);
                }
                return ToStr(data.m_str);
            },
            py::arg("h"))
        .def(
            "get",
            [](const KRStvValueContainer& v, std::int32_t h) -> py::object {
                KRStvValueData data;
                if (!v.Get(h, &data)) {
                    return py::none();
                }
                return ToStr(data.m_str);
            },
            py::arg("h"))
        .def("delete", &KRStvValueContainer::Delete, py::arg("h"))
        .def("clear", &KRStvValueContainer::Clear)
        .def("__len__", &KRStvValueContainer::GetSize)
        .def("__contains__", [](const KRStvValueContainer& v, std::int32_t h) { return v.Has(h); })
        .def("__contains__", [](const KRStvValueContainer&, const py::object&) { return false; })
        .def("__iter__",
             [](const KRStvValueContainer& v) { return py::iter(py::cast(v.GetHandles())); })
        .def("handles", &KRStvValueContainer::GetHandles);

    py::class_<KRStvKeyMapping>(m, "KeyMapping",
                                "(variable handle, value key) -> value handle. Not locked: every "
                                "call holds the GIL throughout.")
        .def(py::init<>())
        .def("add", &KRStvKeyMapping::Add, py::arg("hstv"), py::arg("key"), py::arg("hvalue"),
             "Adds the entry; False when the pair is there already.")
        .def(
            "get",
            [](const KRStvKeyMapping& k, std::int32_t hstv, std::int32_t key) {
                return Handle(k.Get(hstv, key));
            },
            py::arg("hstv"), py::arg("key"), "The value handle of the pair, or None.")
        .def(
            "has",
            [](const KRStvKeyMapping& k, std::int32_t hstv, std::int32_t key) {
                return k.Has(hstv, key);
            },
            py::arg("hstv"), py::arg("key"))
        .def("remove", &KRStvKeyMapping::Remove, py::arg("hstv"), py::arg("key"))
        .def("clear", &KRStvKeyMapping::Clear)
        .def(
            "entries",
            [](const KRStvKeyMapping& k, std::optional<std::int32_t> hstv) {
                return Entries(hstv ? k.GetEntriesHstv(*hstv) : k.GetEntries());
            },
            py::arg("hstv") = py::none(),
            "(hstv, key, hvalue) tuples: all of them, or those of one variable in the order "
            "they were added.")
        .def("__len__", [](const KRStvKeyMapping& k) { return k.GetEntries().size(); });
}

}  // namespace KRStvPy
