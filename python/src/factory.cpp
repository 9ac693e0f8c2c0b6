// The factory, the texts of the text-resource library, and system kinds registered from
// Python: a registration object holds a registrar and takes the kind out when it is closed.
#include "KRStvPy.h"
#include "KRStvPyArgs.h"
#include "Txts.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace KRStvPy {
namespace {

// Exposes the storage variable factory and the text store to Python, and lets Python code add
// system kinds of its own. Variables come from the factory as raw pointers and go through Own,
// which hands them to Python. Register converts its arguments, refuses a kind that is present
// already and returns a Registration, whose registrar keeps the kind in the library's registry.
// That registry is shared by the creating functions, so a new kind shows up in them until its
// Registration is closed or collected. Texts for a kind's name and description are looked up by
// identifier when a variable is made, so they should be stored before that.
bool IsRegistered(Stv::ETypeSysv kind) {
    const std::vector<Stv::ETypeSysv> kinds = KRStvStorageVariablesFactory::GetAllIdentifiers();
    // binary_search relies on the identifiers being in ascending order; with an unsorted list a
    // registered kind could be missed.
    return std::binary_search(kinds.begin(), kinds.end(), kind);
}

// A kind registered from Python, registered while the object lives and is not closed.
class Registration {
public:
    // Building the registrar is what registers the kind, so the object is registered from its
    // first moment. The kind is copied into a field of its own because the creator need not
    // outlive this call.
    explicit Registration(const KRStvSystemVariableCreator& creator)
        : m_kind(creator.GetTypeSysv()),
          m_registrar(std::make_unique<KRStvSystemVariableRegistrar>(creator)) {}
    // One object stands for one registration; a copy would be a second owner that takes the same
    // kind out again.
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    // Collected while still registered: a ResourceWarning, as an unclosed file gives; the
    // kind is taken out all the same (by the destructor, which runs no Python code). Called
    // when the object is freed.
    void WarnIfOpen() const {
        // An empty m_registrar means that Close ran, so there is nothing to warn about. Without a
        // running interpreter no warning can be raised at all.
        if (m_registrar && Py_IsInitialized() != 0) {
            PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
            // The object may be freed while another exception is on its way. That exception is set
            // aside here and put back at the end, so that the warning neither replaces it nor runs
            // with it pending.
            PyErr_Fetch(&type, &value, &traceback);
            if (PyErr_WarnFormat(PyExc_ResourceWarning, 1,
                                 "system kind %d was still registered when its "
                                 "SystemKindRegistration was collected; close() it or use a "
                                 "with block",
                                 static_cast<int>(m_kind)) != 0) {
                // A nonzero result means that the warning became an exception, as under an "error"
                // filter. Nothing can be raised out of the freeing of an object, so it is reported
                // as unraisable, which also clears it before the restore.
                PyErr_WriteUnraisable(nullptr);
            }
            PyErr_Restore(type, value, traceback);
        }
    }

    // Destroying the registrar takes the kind out. A reset of an empty pointer does nothing, so
    // calls after the first have no effect, and the destructor then finds nothing left to undo.
    void Close() { m_registrar.reset(); }
    bool IsClosed() const { return !m_registrar; }
    std::int32_t Kind() const { return m_kind; }

private:
    // Kept apart from the registrar so that `kind` can still be read after close().
    std::int32_t m_kind;
    std::unique_ptr<KRStvSystemVariableRegistrar> m_registrar;
};

}  // namespace
}  // namespace KRStvPy

KRSTV_PY_REFUSE_UNINITIALISED(KRStvPy::Registration)

namespace KRStvPy {
namespace {

// Every argument is converted before the Registration is built, so a failure on the way leaves the
// registry as it was.
std::unique_ptr<Registration> Register(const Int32& kindArg, const UInt32& nameText,
                                       const UInt32& descriptionText, const Int32& scope,
                                       const Int32& valueType, std::optional<Text> unit,
                                       std::optional<Int32> precisionArg,
                                       std::optional<bool> scientific, std::optional<Text> format,
                                       bool editable, bool otherValuesAllowed, bool visible) {
    const std::int32_t kind = kindArg.Get("kind");
    // The kind may be any 32-bit number, as Python code picks new ones, and the scope below is
    // cast in the same way. The value type, in contrast, must be a number that the library names,
    // which Checked enforces.
    const auto k = static_cast<Stv::ETypeSysv>(kind);
    const auto vt =
        static_cast<Stv::EValueType>(Checked(EEnum::eValueType, valueType.Get("value_type")));
    // A precision that was not given stays empty instead of becoming -1 here, so that
    // notation.Given() can tell the two cases apart.
    const std::optional<std::int32_t> precision =
        precisionArg ? std::optional<std::int32_t>(precisionArg->Get("precision")) : std::nullopt;
    const std::uint32_t name = nameText.Get("name_text");
    const std::uint32_t description = descriptionText.Get("description_text");
    // The registrar would drop the new creator silently and still take the kind out later.
    if (IsRegistered(k)) {
        throw py::value_error("system kind " + std::to_string(kind) + " is registered already");
    }
    const NotationArgs notation{std::move(unit), precision, scientific, std::move(format)};
    const auto s = static_cast<Stv::EScope>(scope.Get("scope"));
    // With no notation argument the creator gets no notation at all, instead of one made of
    // default values. With precision=2 alone, Make() supplies precision 2, scientific false and an
    // empty format.
    if (!notation.Given()) {
        return std::make_unique<Registration>(KRStvSystemVariableCreator(
            k, name, description, s, vt, editable, otherValuesAllowed, visible));
    }
    return std::make_unique<Registration>(
        KRStvSystemVariableCreator(k, name, description, s, vt, notation.Unit(), notation.Make(),
                                   editable, otherValuesAllowed, visible));
}

}  // namespace

void BindFactory(py::module_& m) {
    m.def(
        "create_user_defined_variable",
        [](const Stv::Properties& p) {
            return Own(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
        },
        py::arg("properties"), "A new user-defined variable with a copy of `properties`.");
    m.def(
        "create_system_variable",
        [](const Int32& kind) {
            // A number that does not fit into 32 bits cannot be a registered kind, so it gives
            // None like an unknown kind, not an error.
            return kind.fits ? Own(KRStvStorageVariablesFactory::CreateSystemVariable(
                                   static_cast<Stv::ETypeSysv>(kind.value)))
                             : py::none();
        },
        py::arg("kind"), "A new system variable of `kind`, or None when it is not registered.");
    m.def(
        "create_all_system_variables",
        [] {
            std::vector<KRStvSystemVariable*> made =
                KRStvStorageVariablesFactory::CreateAllSystemVariables();
            // Owned at once, so that nothing is lost if a later wrapper cannot be made.
            std::vector<std::unique_ptr<KRStvStorageVariable>> owned(made.begin(), made.end());
            py::list out;
            for (auto& stv : owned) {
                // Ownership moves one variable at a time. If the loop is left by an exception,
                // `owned` still frees the variables it has not yet released.
                out.append(Own(stv.release()));
            }
            return out;
        },
        "One new system variable per registered kind, ascending by kind.");
    m.def(
        "system_kinds",
        [] {
            // Kinds are returned as plain numbers: they have no Python enumeration, since the set
            // of them grows and shrinks with the registrations.
            std::vector<std::int32_t> out;
            for (const Stv::ETypeSysv kind : KRStvStorageVariablesFactory::GetAllIdentifiers()) {
                out.push_back(kind);
            }
            return out;
        },
        "The registered system kinds, ascending.");
    m.def(
        "create_stream_variable",
        [](const Int32& streamType, const Stv::Properties& p) {
            // The stream type is only cast, not checked against a list of known members.
            return Own(KRStvStorageVariablesFactory::CreateStreamVariable(
                static_cast<Stv::EStrvType>(streamType.Get("stream_type")), p));
        },
        py::arg("stream_type"), py::arg("properties"));
    m.def(
        "create_phys_stream_variable",
        [](const Text& physType, const Text& physUnit, const Stv::Properties& p) {
            return Own(
                KRStvStorageVariablesFactory::CreatePhysStreamVariable(physType.s, physUnit.s, p));
        },
        py::arg("phys_type"), py::arg("phys_unit"), py::arg("properties"));

    m.def(
        "set_text",
        [](const UInt32& id, const Text& text) { Txts::SetString(id.Get("id"), text.s); },
        py::arg("id"), py::arg("text"), "Stores `text` under the text identifier `id`.");
    // An identifier that does not fit can have no text, so reading gives the empty text and
    // remove_text gives False. set_text goes through Get instead, because there the text would
    // have nowhere to go.
    m.def(
        "get_text",
        [](const UInt32& id) { return id.fits ? ToStr(Txts::GetString(id.value)) : py::str(); },
        py::arg("id"), "The text under `id`; the empty text when there is none.");
    m.def(
        "remove_text", [](const UInt32& id) { return id.fits && Txts::RemoveString(id.value); },
        py::arg("id"), "Removes the text under `id`; False when there was none.");

    // The hook given to Collected must run while the C++ object still exists, because WarnIfOpen
    // judges by the registrar that the destructor is about to destroy.
    py::class_<Registration> registration(
        m, "SystemKindRegistration",
        "A system kind registered from Python: registered until close() or the end of a with "
        "block. Keep the object alive while the kind is needed: once it is collected the kind "
        "is taken out, with a ResourceWarning when it was not closed. Not picklable or "
        "copyable.",
        Collected<Registration>(nullptr, nullptr, nullptr,
                                [](Registration& r) { r.WarnIfOpen(); }));
    registration.def_property_readonly("kind", &Registration::Kind)
        .def_property_readonly("closed", &Registration::IsClosed)
        .def("close", &Registration::Close, "Takes the kind out; closing again does nothing.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__",
             [](Registration& r, const py::args&) {
                 // Closes whether the block ended normally or by an exception; a close() inside
                 // the block does no harm. The false returned next lets an exception from the
                 // block carry on.
                 r.Close();
                 return false;
             })
        .def("__reduce_ex__", [](const Registration&, const py::object&) -> py::object {
            throw py::type_error("cannot pickle or copy a 'SystemKindRegistration' object");
        });
    // The returned unique_ptr passes ownership to the Python object. If a caller drops the result,
    // the object is freed and the kind goes with it. The four notation arguments default to None
    // so that "not given" differs from any real value.
    m.def("register_system_kind", &Register, py::arg("kind"), py::arg("name_text"),
          py::arg("description_text"), py::arg("scope"), py::arg("value_type"), py::kw_only(),
          py::arg("unit") = py::none(), py::arg("precision") = py::none(),
          py::arg("scientific") = py::none(), py::arg("format") = py::none(),
          py::arg("editable") = true, py::arg("other_values_allowed") = true,
          py::arg("visible") = true,
          "Registers a system kind whose variables take name and description from the text "
          "identifiers when they are made. ValueError when the kind is registered already. The "
          "kind stays registered only while the returned registration is alive and not closed: "
          "keep it (or use it in a with block).");
}

}  // namespace KRStvPy
