// Definitions: Properties and the attributes of a definition, which the variables share.
#include "KRStvPy.h"

#include <utility>
#include <vector>

namespace KRStvPy {

// Fills the gaps between what the caller gave and what the long constructors need. Register and
// the constructor of Properties call it only after Given() has said yes. With only scientific=True
// the result has precision -1 and scientific true.
Stv::Notation NotationArgs::Make() const {
    Stv::Notation notation;
    notation.m_lPrecision = precision.value_or(-1);
    notation.m_bScientific = scientific.value_or(false);
    // A format that was not given leaves the member as the Notation constructor set it; a format
    // given as an empty text is assigned like any other.
    if (format) {
        notation.m_strFormat = format->s;
    }
    return notation;
}

namespace {

// Wraps each text so that the list elements are converted as Text, the type the setter takes too.
// Order and duplicates are kept, and an empty list stays empty.
std::vector<Text> Texts(const std::vector<std::wstring>& texts) {
    std::vector<Text> out;
    out.reserve(texts.size());
    for (const std::wstring& text : texts) {
        out.push_back(Text{text});
    }
    return out;
}

// The way back from Texts, for the setter. Each string is copied, since the source is only
// borrowed.
std::vector<std::wstring> WideTexts(const std::vector<Text>& texts) {
    std::vector<std::wstring> out;
    out.reserve(texts.size());
    for (const Text& text : texts) {
        out.push_back(text.s);
    }
    return out;
}

// Attributes directly on a Properties record.
struct OnProperties {
    using Cls = py::class_<Stv::Properties>;
    // `A` is the type the Python argument is converted to before `set` sees it; the getter's type
    // may differ, as with enumerations. `writable` is ignored because every attribute of a bare
    // record can be set.
    template <class A, class Get, class Set>
    static void Def(Cls& cls, const char* name, Get get, Set set, bool /*writable*/) {
        // `get` and `set` are captured by value because the binding keeps these lambdas long after
        // Def has returned.
        cls.def_property(
            name, [get](const Stv::Properties& p) { return get(p); },
            [set](Stv::Properties& p, A a) { set(p, std::move(a)); });
    }
};

// Attributes of a variable's definition: read through a copy, written back whole.
struct OnVariable {
    using Cls = py::class_<PyVar>;
    // Takes the same `get` and `set` as OnProperties, so neither needs to know that a variable
    // stands behind the record.
    template <class A, class Get, class Set>
    static void Def(Cls& cls, const char* name, Get get, Set set, bool writable) {
        // `get` must return a value of its own and no reference into the record, which may be a
        // temporary that ends with this expression.
        auto getter = [get](const PyVar& v) { return get(v.Get()->GetProperties()); };
        // Without a setter, assigning to the attribute in Python raises AttributeError.
        if (!writable) {
            cls.def_property_readonly(name, getter);
            return;
        }
        // Each assignment is a full round: fetch the definition, change one attribute, store it
        // all. Setting three attributes therefore stores the definition three times.
        cls.def_property(name, getter, [set](PyVar& v, A a) {
            KRStvStorageVariable* stv = v.Get();
            Stv::Properties p = stv->GetProperties();
            set(p, std::move(a));
            // This comes last on purpose. If `set` throws, for instance on a number that is no
            // enumeration member, the variable keeps its old definition.
            stv->SetProperties(p);
        });
    }
};

// The one list of attributes for both classes, so that a record and a variable cannot drift apart.
// `On` decides how an attribute is reached, and the lambdas work on a Properties record alone. A
// new attribute added here appears on both.
template <class On>
void DefAll(typename On::Cls& cls, bool variable) {
    using P = Stv::Properties;
    On::template Def<Text>(
        cls, "name", [](const P& p) { return ToStr(p.m_strName); },
        [](P& p, Text t) { p.m_strName = std::move(t.s); }, true);
    On::template Def<Text>(
        cls, "description", [](const P& p) { return ToStr(p.m_strDescription); },
        [](P& p, Text t) { p.m_strDescription = std::move(t.s); }, true);
    // Scope travels as a plain integer in both directions and is not checked against a list of
    // members.
    On::template Def<std::int32_t>(
        cls, "scope", [](const P& p) { return static_cast<std::int32_t>(p.m_eScope); },
        [](P& p, std::int32_t n) { p.m_eScope = static_cast<Stv::EScope>(n); }, true);
    // Reading is more lenient than writing. A stored number that is no member comes out as a plain
    // integer, while assigning such a number raises ValueError.
    On::template Def<std::int32_t>(
        cls, "value_type", [](const P& p) { return Member(EEnum::eValueType, p.m_eValueType); },
        [](P& p, std::int32_t n) {
            // Checked runs before the assignment, so a refused number leaves the field untouched.
            p.m_eValueType = static_cast<Stv::EValueType>(Checked(EEnum::eValueType, n));
        },
        true);
    On::template Def<Text>(
        cls, "unit", [](const P& p) { return ToStr(p.m_strValueUnit); },
        [](P& p, Text t) { p.m_strValueUnit = std::move(t.s); }, true);
    On::template Def<std::int32_t>(
        cls, "value_update",
        [](const P& p) { return Member(EEnum::eValueUpdate, p.m_eValueUpdate); },
        [](P& p, std::int32_t n) {
            p.m_eValueUpdate = static_cast<Stv::EValueUpdate>(Checked(EEnum::eValueUpdate, n));
        },
        true);
    // Each setter writes its own field only: choosing LIST or RANGE here fills neither the
    // predefined values nor the range, and setting those does not change this type. The caller
    // keeps them in step.
    On::template Def<std::int32_t>(
        cls, "predef_type", [](const P& p) { return Member(EEnum::ePredefType, p.m_ePredefType); },
        [](P& p, std::int32_t n) {
            p.m_ePredefType = static_cast<Stv::EPredefType>(Checked(EEnum::ePredefType, n));
        },
        true);
    // Python receives a new list on each read. Appending to that list changes nothing in the
    // definition; the whole list has to be assigned back.
    On::template Def<std::vector<Text>>(
        cls, "predefined_strings", [](const P& p) { return Texts(p.m_vecPredefinedString); },
        [](P& p, std::vector<Text> t) { p.m_vecPredefinedString = WideTexts(t); }, true);
    On::template Def<std::vector<double>>(
        cls, "predefined_doubles", [](const P& p) { return p.m_vecPredefinedDouble; },
        [](P& p, std::vector<double> d) { p.m_vecPredefinedDouble = std::move(d); }, true);
    // The pair is (minimum, maximum) in both directions, and both ends are replaced together.
    On::template Def<std::pair<double, double>>(
        cls, "range", [](const P& p) { return std::make_pair(p.m_range.m_dMin, p.m_range.m_dMax); },
        [](P& p, std::pair<double, double> r) { p.m_range = Stv::Range(r.first, r.second); }, true);
    On::template Def<bool>(
        cls, "other_values_allowed", [](const P& p) { return p.m_bOtherValueAllowed; },
        [](P& p, bool b) { p.m_bOtherValueAllowed = b; }, true);
    // precision, scientific and format are parts of one notation but are set one at a time; the
    // other two keep their values.
    On::template Def<std::int32_t>(
        cls, "precision", [](const P& p) { return p.m_notation.m_lPrecision; },
        [](P& p, std::int32_t n) { p.m_notation.m_lPrecision = n; }, true);
    On::template Def<bool>(
        cls, "scientific", [](const P& p) { return p.m_notation.m_bScientific; },
        [](P& p, bool b) { p.m_notation.m_bScientific = b; }, true);
    On::template Def<Text>(
        cls, "format", [](const P& p) { return ToStr(p.m_notation.m_strFormat); },
        [](P& p, Text t) { p.m_notation.m_strFormat = std::move(t.s); }, true);
    // The only attribute that depends on `variable`: it can be set on a record but only read on a
    // variable.
    On::template Def<bool>(
        cls, "editable", [](const P& p) { return p.m_bEditable; },
        [](P& p, bool b) { p.m_bEditable = b; }, !variable);
}

}  // namespace

void DefDefinitionAttributes(py::class_<Stv::Properties>& cls) {
    DefAll<OnProperties>(cls, false);
}

void DefDefinitionAttributes(py::class_<PyVar>& cls) {
    DefAll<OnVariable>(cls, true);
}

void BindProperties(py::module_& m) {
    py::class_<Stv::Properties> cls(
        m, "Properties",
        "The definition of a storage variable: a plain record, copied wherever it is passed.");
    // Every argument is optional so that "not given" can be told from a given default, which
    // decides the constructor used below.
    cls.def(
        py::init([](std::optional<Text> name, std::optional<Text> description,
                    std::optional<std::int32_t> scope, std::optional<std::int32_t> valueType,
                    std::optional<Text> unit, std::optional<std::int32_t> precision,
                    std::optional<bool> scientific, std::optional<Text> format,
                    std::optional<bool> editable, std::optional<bool> otherValuesAllowed) {
            const NotationArgs notation{std::move(unit), precision, scientific, std::move(format)};
            // An argument counts as given even when it equals the default. Properties() ends here,
            // but Properties(name="") goes on and gets scope 0, type INVALID, and true for both
            // flags.
            if (!name && !description && !scope && !valueType && !notation.Given() && !editable &&
                !otherValuesAllowed) {
                return Stv::Properties();
            }
            const std::wstring n = name ? name->s : std::wstring();
            const std::wstring d = description ? description->s : std::wstring();
            const auto s = static_cast<Stv::EScope>(scope.value_or(0));
            // The fallback INVALID is itself a member, so leaving out the type passes the check.
            const auto vt = static_cast<Stv::EValueType>(
                Checked(EEnum::eValueType, valueType.value_or(Stv::eVtInvalid)));
            if (!notation.Given()) {
                return Stv::Properties(n, d, s, vt, editable.value_or(true),
                                       otherValuesAllowed.value_or(true));
            }
            // Giving the unit alone is enough to come here, so the notation is then the one from
            // Make and no longer the default mask of the locale.
            return Stv::Properties(n, d, s, vt, notation.Unit(), notation.Make(),
                                   editable.value_or(true), otherValuesAllowed.value_or(true));
        }),
        py::arg("name") = py::none(), py::arg("description") = py::none(),
        py::arg("scope") = py::none(), py::arg("value_type") = py::none(), py::kw_only(),
        py::arg("unit") = py::none(), py::arg("precision") = py::none(),
        py::arg("scientific") = py::none(), py::arg("format") = py::none(),
        py::arg("editable") = py::none(), py::arg("other_values_allowed") = py::none(),
        "With no argument the undefined definition; with none of unit, precision, "
        "scientific and format the short constructor (no unit, the default mask of the "
        "locale for times and durations); otherwise the long one, with the notation as "
        "given (precision -1 when not given).");
    DefDefinitionAttributes(cls);
    // The record holds its texts and lists by value, so a plain C++ copy is already a deep one and
    // __deepcopy__ can ignore its memo argument.
    cls.def("is_valid", &Stv::Properties::IsValid)
        .def("__copy__", [](const Stv::Properties& p) { return p; })
        .def("__deepcopy__", [](const Stv::Properties& p, const py::object&) { return p; })
        .def("__repr__", [](const Stv::Properties& p) {
            // Only name, description, scope and value type are shown, so records that differ
            // elsewhere can print alike.
            return py::str("krstv.Properties({}, {}, {}, {})")
                .format(py::repr(ToStr(p.m_strName)), py::repr(ToStr(p.m_strDescription)),
                        static_cast<int>(p.m_eScope), Member(EEnum::eValueType, p.m_eValueType));
        });
}

}  // namespace KRStvPy
