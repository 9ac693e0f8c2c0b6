// Containers: the storage variable container with its ownership rules, the value container
// and the key mapping.
#include "KRStvPy.h"
#include "KRStvPyArgs.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KRStvPy {
namespace {

// The Python object of the storage variable container. It holds the object of every variable
// in it (m_kept), so that a variable keeps its Python identity and the attributes of a subclass
// while it is in the container; the object holds the container's object in turn (m_owner), and
// the garbage collector sees both links. The state outlives the container while a variable
// object refers to one of its variables.
class PyContainer {
public:
    PyContainer() : m_state(std::make_shared<ContainerState>()) {}
    PyContainer(const PyContainer&) = delete;
    PyContainer& operator=(const PyContainer&) = delete;

    std::int32_t Add(PyVar& var) {
        Adoptable(var);
        py::object self = py::cast(&var, py::return_value_policy::reference);
        KRStvStorageVariable* stv = var.m_owned.release();
        const std::int32_t h = m_state->m_container.AddStv(stv);
        if (h == -1) {  // no handle free: the container deleted the variable
            var.m_left = true;
            return h;
        }
        Adopt(var, std::move(self), h);
        ++m_version;
        return h;
    }

    void Set(const Int32& handle, PyVar& var) {
        const std::int32_t h = handle.Get("h");
        if (h == -1) {
            throw py::value_error("h: -1 is no handle (it is what a lookup answers for none)");
        }
        if (var.m_state == m_state && !var.m_left && var.m_h == h) {
            return;  // already there
        }
        Adoptable(var);
        py::object self = py::cast(&var, py::return_value_policy::reference);
        if (!m_state->m_container.HasStv(h)) {
            ++m_version;
        }
        m_state->m_container.SetStv(h, var.m_owned.release());
        // The object that was there goes last, after the container is whole again: its end
        // may run Python code.
        Refs gone;
        Leave(h, &gone);
        Adopt(var, std::move(self), h);
        gone.Release();
    }

    bool Delete(const Int32& h) {
        if (!h.fits || !m_state->m_container.DeleteStv(h.value)) {
            return false;
        }
        ++m_version;
        Refs gone;
        Leave(h.value, &gone);
        gone.Release();
        return true;
    }

    void Clear() {
        Refs gone;
        Take(&gone);
        for (auto& entry : m_state->m_live) {
            Detach(*entry.second.first, &gone);
        }
        m_state->m_live.clear();
        if (!m_state->m_container.GetStvHandles().empty()) {
            ++m_version;
        }
        m_state->m_container.Clear();
        gone.Release();
    }

    // The variable object under h (the one the container keeps, or a new one), or None.
    py::object Get(const Int32& h) {
        if (!h.fits) {
            return py::none();
        }
        const auto found = m_state->m_live.find(h.value);
        if (found != m_state->m_live.end()) {
            // An object whose count reached zero is being freed (a Python subclass's
            // deallocation clears its attributes, which may run Python code, before it reaches
            // this library): it is no longer the entry's object.
            if (Py_REFCNT(found->second.second) > 0) {
                return py::reinterpret_borrow<py::object>(found->second.second);
            }
            m_state->m_live.erase(found);
        }
        KRStvStorageVariable* stv = m_state->m_container.GetStv(h.value);
        if (stv == nullptr) {
            return py::none();
        }
        // Only after the garbage collector broke the cycle: the container keeps a new object.
        std::unique_ptr<PyVar> wrapper = MakeWrapper(stv);
        PyVar* var = wrapper.get();
        const std::type_info& kind = typeid(*var);
        var->m_state = m_state;
        var->m_h = h.value;
        py::object self = py::cast(std::move(wrapper));
        // Making the object could have run Python code that changed the entry (and freed the
        // variable, whose memory a new one may have taken): a wrapper names the entry, and must
        // be of the kind of the variable there now.
        KRStvStorageVariable* now = m_state->m_container.GetStv(h.value);
        bool sameKind = false;
        if (now != nullptr) {
            const std::unique_ptr<PyVar> nowWrapper = MakeWrapper(now);
            const PyVar& nowVar = *nowWrapper;
            sameKind = typeid(nowVar) == kind;
        }
        if (m_state->m_live.count(h.value) != 0 || !sameKind) {
            var->m_left = true;
            var->m_state.reset();
            return Get(h);
        }
        Adopt(*var, self, h.value);
        return self;
    }

    py::object At(const Int32& h) {
        py::object var = Get(h);
        if (var.is_none()) {
            ThrowKeyError(h.obj);
        }
        return var;
    }

    bool Has(const Int32& h) const { return h.fits && m_state->m_container.HasStv(h.value); }

    const KRStvStorageVariableContainer& Container() const { return m_state->m_container; }
    KRStvStorageVariableContainer& Container() { return m_state->m_container; }
    // Counts the changes of the set of handles, which end an iteration.
    std::uint64_t Version() const { return m_version; }

    // The garbage collector's view: the objects the container keeps.
    int Traverse(visitproc visit, void* arg) const {
        for (const auto& entry : m_kept) {
            Py_VISIT(entry.second.ptr());
        }
        return 0;
    }
    // The kept objects, out of the container, for the caller to let go.
    void Take(Refs* refs) {
        for (auto& entry : m_kept) {
            refs->Take(std::move(entry.second));
        }
        m_kept.clear();
    }

    ~PyContainer() {
        // Only where pybind11 frees an object of a class combined with others without this
        // file's deallocation: the kept objects go later, not from a destructor.
        for (auto& entry : m_kept) {
            ReleaseLater(entry.second.release().ptr());
        }
    }

private:
    // A variable may enter only while it is free.
    static void Adoptable(const PyVar& var) {
        if (var.m_left) {
            var.Get();  // raises: the variable no longer exists
        }
        if (!var.m_owned) {
            throw py::value_error("the variable belongs to a container already");
        }
    }

    void Adopt(PyVar& var, py::object self, std::int32_t h) {
        var.m_state = m_state;
        var.m_h = h;
        var.m_owner = py::cast(this, py::return_value_policy::reference);
        m_state->m_live[h] = std::make_pair(&var, self.ptr());
        m_kept[h] = std::move(self);
    }

    static void Detach(PyVar& var, Refs* refs) {
        var.m_left = true;
        var.m_state.reset();
        refs->Take(std::move(var.m_owner));
    }

    // The variable under h has left the container: its object, if alive, says so from now on.
    // The object the container kept goes to `refs`, for the caller to let go once it is done.
    void Leave(std::int32_t h, Refs* refs) {
        const auto k = m_kept.find(h);
        if (k != m_kept.end()) {
            refs->Take(std::move(k->second));
            m_kept.erase(k);
        }
        const auto found = m_state->m_live.find(h);
        if (found != m_state->m_live.end()) {
            PyVar* var = found->second.first;
            m_state->m_live.erase(found);
            Detach(*var, refs);
        }
    }

    std::shared_ptr<ContainerState> m_state;
    std::unordered_map<std::int32_t, py::object> m_kept;
    std::uint64_t m_version = 0;
};

// An iteration over the handles as they were when it began; RuntimeError once a handle has
// entered or left the container since, as a dict's iteration does. It holds the container's
// object, not a pointer to its C++ object, and takes part in collection (a variable of the
// container may hold it).
class HandleIterator {
public:
    HandleIterator(py::object owner, const PyContainer& c)
        : m_owner(std::move(owner)),
          m_handles(c.Container().GetStvHandles()),
          m_version(c.Version()) {}
    HandleIterator(const HandleIterator&) = delete;
    HandleIterator& operator=(const HandleIterator&) = delete;
    HandleIterator(HandleIterator&&) = default;
    ~HandleIterator() {
        if (m_owner) {
            ReleaseLater(m_owner.release().ptr());
        }
    }

    std::int32_t Next();

    py::object m_owner;  // the container's object; empty once the collector cleared it

private:
    std::vector<std::int32_t> m_handles;
    std::uint64_t m_version;
    std::size_t m_next = 0;
};

}  // namespace
}  // namespace KRStvPy

KRSTV_PY_REFUSE_UNINITIALISED(KRStvPy::PyContainer)
KRSTV_PY_REFUSE_UNINITIALISED(KRStvPy::HandleIterator)

namespace KRStvPy {
namespace {

// Translates the C++ side's -1 for "no handle" into an empty optional, which Python receives as
// None. Handle 0 is a real handle and passes through.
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

std::int32_t HandleIterator::Next() {
    const PyContainer* c = m_owner ? Initialised<PyContainer>(m_owner) : nullptr;
    if (c == nullptr) {
        throw py::stop_iteration();  // the collector broke a cycle through this iterator
    }
    if (c->Version() != m_version) {
        PyErr_SetString(PyExc_RuntimeError, "StorageVariableContainer changed during iteration");
        throw py::error_already_set();
    }
    if (m_next == m_handles.size()) {
        throw py::stop_iteration();
    }
    return m_handles[m_next++];
}

// The garbage collector sees the variable objects a container keeps (each of which sees the
// container's object), so that the cycle is collected once nothing else holds it.
py::custom_type_setup CollectedContainer() {
    return Collected<PyContainer>(
        [](PyContainer& c, visitproc visit, void* arg) { return c.Traverse(visit, arg); },
        [](PyContainer& c, Refs* refs) { c.Take(refs); });
}

py::custom_type_setup CollectedIterator() {
    return Collected<HandleIterator>(
        [](HandleIterator& it, visitproc visit, void* arg) {
            Py_VISIT(it.m_owner.ptr());
            return 0;
        },
        [](HandleIterator& it, Refs* refs) { refs->Take(std::move(it.m_owner)); });
}

// Objects that have identity or stand for a resource: pickle and copy (every protocol) refuse
// them with TypeError, instead of pybind11's base class being made without a C++ type.
template <class Cls>
void RefusePickling(Cls& cls) {
    cls.def("__reduce_ex__", [](py::handle self, const py::object&) -> py::object {
        const std::string name = py::str(py::type::handle_of(self).attr("__qualname__"));
        throw py::type_error("cannot pickle or copy a '" + name + "' object");
    });
}

// <krstv.KeyMapping of 3 entries at 0x...>: the class, the size, the identity; as object()
// for an object whose __init__ never ran.
template <class T>
py::str SizeRepr(py::handle self, std::size_t (*size)(const T&), const char* one,
                 const char* many) {
    const T* object = Initialised<T>(self);
    if (object == nullptr) {
        return PlainRepr(self);
    }
    const std::size_t n = size(*object);
    const py::handle cls = py::type::handle_of(self);
    char at[32];
    std::snprintf(at, sizeof at, " at %p>", static_cast<const void*>(self.ptr()));
    return py::str("<" + std::string(py::str(cls.attr("__module__"))) + "." +
                   std::string(py::str(cls.attr("__qualname__"))) + " of " + std::to_string(n) +
                   " " + (n == 1 ? one : many) + at);
}

// (hstv, key) of a key mapping lookup; nothing when `o` is no pair of ints (TypeError instead
// when `strict`) or an int does not fit, as no entry has it then.
std::optional<std::pair<std::int32_t, std::int32_t>> Pair(const py::handle& o, bool strict) {
    py::detail::make_caster<Int32> hstv, key;
    const bool pair = PyTuple_Check(o.ptr()) && PyTuple_GET_SIZE(o.ptr()) == 2 &&
                      hstv.load(PyTuple_GET_ITEM(o.ptr(), 0), true) &&
                      key.load(PyTuple_GET_ITEM(o.ptr(), 1), true);
    if (!pair) {
        if (strict) {
            throw py::type_error("a key mapping is indexed by (hstv, key), two ints");
        }
        return std::nullopt;
    }
    const Int32& h = hstv;
    const Int32& k = key;
    if (!h.fits || !k.fits) {
        return std::nullopt;
    }
    return std::make_pair(h.value, k.value);
}

}  // namespace

KRStvStorageVariableContainer& StvContainerOf(py::handle container) {
    PyContainer* c = Initialised<PyContainer>(container);
    if (c == nullptr) {
        const std::string got = py::str(py::type::handle_of(container).attr("__qualname__"));
        throw py::type_error("container: expected StorageVariableContainer, got " + got);
    }
    return c->Container();
}

void BindContainers(py::module_& m) {
    using C = PyContainer;
    py::class_<HandleIterator> iterator(m, "_HandleIterator", CollectedIterator());
    iterator.def("__iter__", [](py::object self) { return self; })
        .def("__next__", &HandleIterator::Next);
    RefusePickling(iterator);

    py::class_<C> container(
        m, "StorageVariableContainer",
        "A MutableMapping from handle to variable, owning the variables: handles are "
        "issued from 0 upward by add; c[h] = var puts a variable under h (set; ValueError for -1, "
        "which is no handle), "
        "del c[h] deletes it; the variable that leaves (deleted, replaced, cleared) no "
        "longer exists, and its object raises ValueError on every use. While a "
        "variable is in the container, c[h] is the very object that was added. "
        "Iteration is ascending by handle and raises RuntimeError once a handle "
        "entered or left the container since it began. Compared by identity. Not "
        "locked: every call holds the GIL throughout.",
        CollectedContainer());
    container.def(py::init<>())
        .def("add", &C::Add, py::arg("var"),
             "Takes the variable and returns its handle; ValueError when it belongs to a "
             "container already.")
        .def(
            "set",
            [](C& c, const Int32& h, PyVar& var) {
                c.Set(h, var);
                return true;
            },
            py::arg("h"), py::arg("var"),
            "Puts the variable under `h` (c[h] = var) and returns True; the variable there "
            "before leaves the container.")
        .def("delete", &C::Delete, py::arg("h"),
             "Deletes the variable under `h`; False when there is none.")
        .def("clear", &C::Clear, "Deletes every variable; handle issue goes on where it was.")
        .def("__getitem__", &C::At, py::arg("h"))
        .def("__setitem__", &C::Set, py::arg("h"), py::arg("var"))
        .def(
            "__delitem__",
            [](C& c, const Int32& h) {
                if (!c.Delete(h)) {
                    ThrowKeyError(h.obj);
                }
            },
            py::arg("h"))
        .def(
            "get",
            [](C& c, const Int32& h, const py::object& otherwise) {
                py::object var = c.Get(h);
                return var.is_none() ? otherwise : var;
            },
            py::arg("h"), py::arg("default") = py::none(), "The variable under `h`, or `default`.")
        .def("__contains__", &C::Has)
        .def("__contains__", [](const C&, const py::object&) { return false; })
        .def("__len__", [](const C& c) { return c.Container().GetStvHandles().size(); })
        .def("__iter__",
             [](const C& c) {
                 return HandleIterator(py::cast(&c, py::return_value_policy::reference), c);
             })
        .def("__repr__",
             [](py::handle self) {
                 return SizeRepr<C>(
                     self, [](const C& c) { return c.Container().GetStvHandles().size(); },
                     "variable", "variables");
             })
        .def(
            "handles", [](const C& c) { return c.Container().GetStvHandles(); },
            "The handles, ascending.")
        .def("udv_handles", [](const C& c) { return c.Container().GetUdvHandles(); })
        .def("sysv_handles", [](const C& c) { return c.Container().GetSysvHandles(); })
        .def(
            "strv_handles",
            [](const C& c, std::optional<Int32> streamType) {
                if (!streamType) {
                    return c.Container().GetStrvHandles();
                }
                if (!streamType->fits) {
                    return std::vector<std::int32_t>();
                }
                return c.Container().GetStrvHandles(static_cast<Stv::EStrvType>(streamType->value));
            },
            py::arg("stream_type") = py::none())
        .def(
            "sysv_handle",
            [](const C& c, const Int32& kind) {
                return kind.fits ? Handle(c.Container().GetSysvHandle(
                                       static_cast<Stv::ETypeSysv>(kind.value)))
                                 : std::nullopt;
            },
            py::arg("kind"))
        .def(
            "find",
            [](const C& c, const Text& name) { return c.Container().GetHstvsByName(name.s); },
            py::arg("name"),
            "The handles of the variables named `name` (exactly: case counts), ascending; [] "
            "when none is. A name may be held more than once (a definitions document refuses "
            "that, a container does not); find(name)[0] is the lowest handle, the one a values "
            "document means by the name. A variable renamed while in the container is found by "
            "its new name.");
    RefusePickling(container);

    using V = KRStvValueContainer;
    py::class_<V> values(m, "ValueContainer",
                         "Texts under handles issued from 0 upward. Iteration goes over the "
                         "handles as they were when it began. Not locked: every call holds the "
                         "GIL throughout.",
                         Collected<V>());
    values.def(py::init<>())
        .def(
            "add", [](V& v, const Text& t) { return v.Add(KRStvValueData(t.s)); }, py::arg("text"))
        .def(
            "insert",
            [](V& v, const Int32& h, const Text& t) {
                return v.Insert(h.Get("h"), KRStvValueData(t.s));
            },
            py::arg("h"), py::arg("text"))
        .def(
            "set",
            [](V& v, const Int32& h, const Text& t) {
                return v.Set(h.Get("h"), KRStvValueData(t.s));
            },
            py::arg("h"), py::arg("text"))
        .def(
            "__getitem__",
            [](const V& v, const Int32& h) {
                KRStvValueData data;
                if (!h.fits || !v.Get(h.value, &data)) {
                    ThrowKeyError(h.obj);
                }
                return ToStr(data.m_str);
            },
            py::arg("h"))
        .def(
            "get",
            [](const V& v, const Int32& h) -> py::object {
                KRStvValueData data;
                if (!h.fits || !v.Get(h.value, &data)) {
                    return py::none();
                }
                return ToStr(data.m_str);
            },
            py::arg("h"))
        .def(
            "delete", [](V& v, const Int32& h) { return h.fits && v.Delete(h.value); },
            py::arg("h"))
        .def("clear", &V::Clear)
        .def("__len__", &V::GetSize)
        .def("__contains__", [](const V& v, const Int32& h) { return h.fits && v.Has(h.value); })
        .def("__contains__", [](const V&, const py::object&) { return false; })
        .def("__iter__", [](const V& v) { return py::iter(py::cast(v.GetHandles())); })
        .def("__repr__",
             [](py::handle self) {
                 return SizeRepr<V>(
                     self, [](const V& v) { return v.GetSize(); }, "value", "values");
             })
        .def("handles", &V::GetHandles);
    RefusePickling(values);

    using K = KRStvKeyMapping;
    py::class_<K> mapping(
        m, "KeyMapping",
        "(variable handle, value key) -> value handle. km[hstv, key] is the value "
        "handle (KeyError when the pair has none); iteration gives the entries "
        "(hstv, key, hvalue) as they were when it began; (hstv, key) in km asks for "
        "the pair, (hstv, key, hvalue) in km for the entry. Not locked: every call "
        "holds the GIL throughout.",
        Collected<K>());
    mapping.def(py::init<>())
        .def(
            "add",
            [](K& k, const Int32& hstv, const Int32& key, const Int32& hvalue) {
                return k.Add(hstv.Get("hstv"), key.Get("key"), hvalue.Get("hvalue"));
            },
            py::arg("hstv"), py::arg("key"), py::arg("hvalue"),
            "Adds the entry; False when the pair is there already.")
        .def(
            "get",
            [](const K& k, const Int32& hstv, const Int32& key) {
                return hstv.fits && key.fits ? Handle(k.Get(hstv.value, key.value)) : std::nullopt;
            },
            py::arg("hstv"), py::arg("key"), "The value handle of the pair, or None.")
        .def(
            "has",
            [](const K& k, const Int32& hstv, const Int32& key) {
                return hstv.fits && key.fits && k.Has(hstv.value, key.value);
            },
            py::arg("hstv"), py::arg("key"))
        .def(
            "remove",
            [](K& k, const Int32& hstv, const Int32& key) {
                return hstv.fits && key.fits && k.Remove(hstv.value, key.value);
            },
            py::arg("hstv"), py::arg("key"))
        .def("clear", &K::Clear)
        .def(
            "entries",
            [](const K& k, std::optional<Int32> hstv) {
                if (!hstv) {
                    return Entries(k.GetEntries());
                }
                return hstv->fits ? Entries(k.GetEntriesHstv(hstv->value)) : py::list();
            },
            py::arg("hstv") = py::none(),
            "(hstv, key, hvalue) tuples: all of them, or those of one variable in the order "
            "they were added.")
        .def("__len__", [](const K& k) { return k.GetEntries().size(); })
        .def("__iter__", [](const K& k) { return py::iter(Entries(k.GetEntries())); })
        .def(
            "__getitem__",
            [](const K& k, const py::object& pair) {
                const auto p = Pair(pair, true);
                const std::int32_t h = p ? k.Get(p->first, p->second) : -1;
                if (h == -1) {
                    ThrowKeyError(pair);
                }
                return h;
            },
            py::arg("pair"))
        .def("__contains__",
             [](const K& k, const py::object& o) {
                 const Py_ssize_t n = PyTuple_Check(o.ptr()) ? PyTuple_GET_SIZE(o.ptr()) : 0;
                 if (n == 2) {
                     const auto p = Pair(o, false);
                     return p && k.Has(p->first, p->second);
                 }
                 if (n != 3) {
                     return false;
                 }
                 const py::tuple t = py::reinterpret_borrow<py::tuple>(o);
                 const auto p = Pair(py::make_tuple(t[0], t[1]), false);
                 py::detail::make_caster<Int32> value;
                 if (!p || !value.load(t[2], true)) {
                     return false;
                 }
                 const Int32& v = value;
                 // Has(hstv, key, -1) holds for a missing pair: no entry has the value -1.
                 return v.fits && v.value != -1 && k.Has(p->first, p->second, v.value);
             })
        .def("__repr__", [](py::handle self) {
            return SizeRepr<K>(
                self, [](const K& k) { return k.GetEntries().size(); }, "entry", "entries");
        });
    RefusePickling(mapping);
}

}  // namespace KRStvPy
