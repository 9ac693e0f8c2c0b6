// The factory, the texts of the text-resource library, and system kinds registered from
// Python: a registration object holds a registrar and takes the kind out when it is closed.
#include "KRStvPy.h"
#include "Txts.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace KRStvPy {
namespace {

// The factory is asked anew on each call, so the answer follows every registration and every
// close. The binary search needs the kinds in ascending order; on an unsorted list it could miss a
// registered kind, and Register would then let a duplicate through.
bool IsRegistered(Stv::ETypeSysv kind) {
    const std::vector<Stv::ETypeSysv> kinds = KRStvStorageVariablesFactory::GetAllIdentifiers();
    return std::binary_search(kinds.begin(), kinds.end(), kind);
}

// A kind registered from Python, registered while the object lives and is not closed.
class Registration {
public:
    // The kind is copied out of the creator and kept beside the registrar, so that `kind` can
    // still be read after Close.
    explicit Registration(const KRStvSystemVariableCreator& creator)
        : m_kind(creator.GetTypeSysv()),
          m_registrar(std::make_unique<KRStvSystemVariableRegistrar>(creator)) {}

    // Destroying the registrar is what takes the kind out, so close(), the end of a with block and
    // the destructor all come down to the same step. reset() on a pointer that is already null has
    // no effect.
    void Close() { m_registrar.reset(); }
    bool IsClosed() const { return !m_registrar; }
    std::int32_t Kind() const { return m_kind; }

private:
    std::int32_t m_kind;
    // Null means closed; there is no separate flag that could disagree. Sole ownership also makes
    // Registration impossible to copy, so two objects can never hold the same registrar.
    std::unique_ptr<KRStvSystemVariableRegistrar> m_registrar;
};

}  // namespace
}  // namespace KRStvPy

KRSTV_PY_REFUSE_UNINITIALISED(KRStvPy::Registration)

namespace KRStvPy {
namespace {

// The caller must keep the returned object: if Python code drops it, the registration ends when
// the object is collected. Both checks run before a registrar is made, so a refused call leaves
// the registry as it was. `kind` and `scope` are cast as given; only `valueType` must be a member
// of its enumeration.
std::unique_ptr<Registration> Register(std::int32_t kind, std::uint32_t nameText,
                                       std::uint32_t descriptionText, std::int32_t scope,
                                       std::int32_t valueType, std::optional<Text> unit,
                                       std::optional<std::int32_t> precision,
                                       std::optional<bool> scientific, std::optional<Text> format,
                                       bool editable, bool otherValuesAllowed, bool visible) {
    const auto k = static_cast<Stv::ETypeSysv>(kind);
    // For example, 8 lies above the highest member number, 7, so Checked raises ValueError with "8
    // is not a valid ValueType".
    const auto vt = static_cast<Stv::EValueType>(Checked(EEnum::eValueType, valueType));
    // The registrar would drop the new creator silently and still take the kind out later.
    if (IsRegistered(k)) {
        throw py::value_error("system kind " + std::to_string(kind) + " is registered already");
    }
    // `unit` and `format` are moved from here on and must not be read again; use `notation`
    // instead.
    const NotationArgs notation{std::move(unit), precision, scientific, std::move(format)};
    const auto s = static_cast<Stv::EScope>(scope);
    if (!notation.Given()) {
        return std::make_unique<Registration>(KRStvSystemVariableCreator(
            k, nameText, descriptionText, s, vt, editable, otherValuesAllowed, visible));
    }
    // One notation argument is enough to come here. With only precision=2, Make yields precision 2
    // and scientific false, and leaves the format as a new Notation has it.
    return std::make_unique<Registration>(
        KRStvSystemVariableCreator(k, nameText, descriptionText, s, vt, notation.Unit(),
                                   notation.Make(), editable, otherValuesAllowed, visible));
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
        [](std::int32_t kind) {
            // The number is cast without a check, so an unknown kind leads to None and not to an
            // exception.
            return Own(KRStvStorageVariablesFactory::CreateSystemVariable(
                static_cast<Stv::ETypeSysv>(kind)));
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
                // release() gives up the pointer before Own runs, so from then on Own answers for
                // it. If a step throws, the elements not yet reached are still in `owned` and are
                // deleted with it.
                out.append(Own(stv.release()));
            }
            return out;
        },
        "One new system variable per registered kind, ascending by kind.");
    m.def(
        "system_kinds",
        [] {
            // The kinds go out as plain integers, the form that create_system_variable and
            // register_system_kind take.
            std::vector<std::int32_t> out;
            for (const Stv::ETypeSysv kind : KRStvStorageVariablesFactory::GetAllIdentifiers()) {
                out.push_back(kind);
            }
            return out;
        },
        "The registered system kinds, ascending.");
    m.def(
        "create_stream_variable",
        [](std::int32_t streamType, const Stv::Properties& p) {
            return Own(KRStvStorageVariablesFactory::CreateStreamVariable(
                static_cast<Stv::EStrvType>(streamType), p));
        },
        py::arg("stream_type"), py::arg("properties"));
    m.def(
        "create_phys_stream_variable",
        [](const Text& physType, const Text& physUnit, const Stv::Properties& p) {
            return Own(
                KRStvStorageVariablesFactory::CreatePhysStreamVariable(physType.s, physUnit.s, p));
        },
        py::arg("phys_type"), py::arg("phys_unit"), py::arg("properties"));

    // A registered kind keeps only text identifiers, so a text set here reaches the variables of
    // that kind that are made afterwards.
    m.def(
        "set_text", [](std::uint32_t id, const Text& text) { Txts::SetString(id, text.s); },
        py::arg("id"), py::arg("text"), "Stores `text` under the text identifier `id`.");
    // The result alone does not tell a missing identifier from one whose stored text is empty.
    m.def(
        "get_text", [](std::uint32_t id) { return ToStr(Txts::GetString(id)); }, py::arg("id"),
        "The text under `id`; the empty text when there is none.");
    m.def(
        "remove_text", [](std::uint32_t id) { return Txts::RemoveString(id); }, py::arg("id"),
        "Removes the text under `id`; False when there was none.");

    // There is no Python constructor; objects of this class come from register_system_kind.
    py::class_<Registration>(m, "SystemKindRegistration",
                             "A system kind registered from Python: registered until close(), "
                             "the end of a with block, or collection.")
        .def_property_readonly("kind", &Registration::Kind)
        .def_property_readonly("closed", &Registration::IsClosed)
        .def("close", &Registration::Close, "Takes the kind out; closing again does nothing.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](Registration& r, const py::args&) {
            r.Close();
            // False tells Python not to swallow an exception raised inside the with block. The
            // kind is out by then, however the block ended.
            return false;
        });
    // None marks a notation argument as not given, which is how Register chooses between the two
    // creator constructors. Everything after value_type must be passed by keyword.
    m.def("register_system_kind", &Register, py::arg("kind"), py::arg("name_text"),
          py::arg("description_text"), py::arg("scope"), py::arg("value_type"), py::kw_only(),
          py::arg("unit") = py::none(), py::arg("precision") = py::none(),
          py::arg("scientific") = py::none(), py::arg("format") = py::none(),
          py::arg("editable") = true, py::arg("other_values_allowed") = true,
          py::arg("visible") = true,
          "Registers a system kind whose variables take name and description from the text "
          "identifiers when they are made. ValueError when the kind is registered already.");
}

}  // namespace KRStvPy
