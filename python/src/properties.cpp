// Definitions: Properties and the attributes of a definition, which the variables share.
#include "KRStvPy.h"
#include "KRStvPyArgs.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KRStvPy {

// Gives Python the definition record Stv::Properties and puts the same attributes on variables.
// DefAll lists the fields once, and the policy passed to it decides how each is reached:
// OnProperties works on the record itself, while OnVariable changes a copy of the variable's
// definition and writes it back through SetDefinition, which keeps the container's name index in
// step. Values from Python are converted and checked before anything is stored. The JSON names are
// added last, as they refer to attributes that must exist by then.
Stv::Notation NotationArgs::Make() const {
    Stv::Notation notation;
    // Values that were not given get the same defaults wherever a notation is built, for
    // Properties() as for registered system kinds. An empty format leaves the mask as the Notation
    // constructor made it.
    notation.m_lPrecision = precision.value_or(-1);
    notation.m_bScientific = scientific.value_or(false);
    if (format) {
        notation.m_strFormat = format->s;
    }
    return notation;
}

namespace {

// Wraps each string in Text, the type that the bindings exchange with Python; WideTexts is the way
// back. Both copy, so the result shares nothing with the definition.
std::vector<Text> Texts(const std::vector<std::wstring>& texts) {
    std::vector<Text> out;
    out.reserve(texts.size());
    for (const std::wstring& text : texts) {
        out.push_back(Text{text});
    }
    return out;
}

std::vector<std::wstring> WideTexts(const std::vector<Text>& texts) {
    std::vector<std::wstring> out;
    out.reserve(texts.size());
    for (const Text& text : texts) {
        out.push_back(text.s);
    }
    return out;
}

// The names the JSON documents give the fields where Python's differ (JSON's camelCase aside):
// each is a second name of the same field, as a keyword of Properties() and as an attribute.
constexpr std::array<std::pair<const char*, const char*>, 3> kJsonNames = {{
    {"update", "value_update"},
    {"predefined_numbers", "predefined_doubles"},
    {"mask", "format"},
}};

// The one value of a field that has two names; TypeError when both are given.
template <class T>
std::optional<T> Either(std::optional<T> a, std::optional<T> b, const char* aName,
                        const char* bName) {
    // Only presence counts: format="x" together with mask="x" is refused too, although the values
    // agree.
    if (a && b) {
        throw py::type_error(std::string("Properties(): ") + aName + " and " + bName +
                             " are two names of one field; pass one of them");
    }
    // When neither was given, this returns the empty `b`, so the caller still sees the field as
    // not given.
    return a ? std::move(a) : std::move(b);
}

// Carries a type as an ordinary argument. The generic lambda in DefAll cannot be called with
// explicit template arguments in a readable way, so it takes a Tag<A> and reads A back with
// decltype.
template <class T>
struct Tag {
    using type = T;
};

// Attributes directly on a Properties record.
struct OnProperties {
    using Cls = py::class_<Stv::Properties>;
    // A is the type that the Python value is converted to. `name` and `expected` go to Arg along
    // with the value, and the pointers are kept in the setter, so they must be string literals or
    // live as long.
    template <class A, class Get, class Set>
    static void Def(Cls& cls, const char* name, const char* expected, Get get, Set set,
                    bool /*writable*/) {
        cls.def_property(
            name, [get](const Stv::Properties& p) { return get(p); },
            [set, name, expected](Stv::Properties& p, const py::object& o) {
                set(p, Arg<A>(o, name, expected));
            });
    }
};

// Attributes of a variable's definition: read through a copy, written back whole.
struct OnVariable {
    using Cls = py::class_<PyVar>;
    template <class A, class Get, class Set>
    static void Def(Cls& cls, const char* name, const char* expected, Get get, Set set,
                    bool writable) {
        // Reads from the variable at each access, so a change made through the container or
        // another wrapper shows up at once.
        auto getter = [get](const PyVar& v) { return get(v.Get()->GetProperties()); };
        // The setter is left out altogether, so that an assignment in Python raises
        // AttributeError.
        if (!writable) {
            cls.def_property_readonly(name, getter);
            return;
        }
        cls.def_property(name, getter, [set, name, expected](PyVar& v, const py::object& o) {
            // The conversion comes before the definition is read. A refused value thus changes
            // nothing, and the copy taken next is current even if the conversion ran Python code
            // that altered the variable.
            A a = Arg<A>(o, name, expected);
            Stv::Properties p = v.Get()->GetProperties();
            set(p, std::move(a));
            // The whole record is written back, not just the one field, because SetDefinition has
            // to see a change of name.
            SetDefinition(v, p);
        });
    }
};

// The number is converted to 32 bits first and then looked up among the members, so the cast only
// happens for a number that the library names. `what` is the argument's name, passed on to Get.
template <class E>
E EnumOf(EEnum e, const Int32& n, const char* what) {
    return static_cast<E>(Checked(e, n.Get(what)));
}

// Every field of a definition, in the order of the record; `fields` gets their names.
template <class On>
void DefAll(typename On::Cls& cls, bool variable, py::list* fields) {
    using P = Stv::Properties;
    // Defines one attribute and notes its name, so the order of the calls below is the order of
    // the names in `fields`. For variables `fields` is null and nothing is noted.
    const auto def = [&](auto tag, const char* name, const char* expected, auto get, auto set,
                         bool writable) {
        On::template Def<typename decltype(tag)::type>(cls, name, expected, get, set, writable);
        if (fields != nullptr) {
            fields->append(name);
        }
    };
    using TextTag = Tag<Text>;
    using IntTag = Tag<Int32>;
    using BoolTag = Tag<bool>;
    // On a variable, setting this is the case in which SetDefinition also has to renew the
    // container's index.
    def(
        TextTag{}, "name", "str", [](const P& p) { return ToStr(p.m_strName); },
        [](P& p, Text t) { p.m_strName = std::move(t.s); }, true);
    def(
        TextTag{}, "description", "str", [](const P& p) { return ToStr(p.m_strDescription); },
        [](P& p, Text t) { p.m_strDescription = std::move(t.s); }, true);
    // Scope is a plain number in Python: any 32-bit value is taken, without the member check that
    // value_type, value_update and predef_type go through.
    def(
        IntTag{}, "scope", "int", [](const P& p) { return static_cast<std::int32_t>(p.m_eScope); },
        [](P& p, const Int32& n) { p.m_eScope = static_cast<Stv::EScope>(n.Get("scope")); }, true);
    // Reading never fails on an unusual number: Member returns a plain int where the enumeration
    // has no member for it. Writing is stricter, since EnumOf refuses such a number.
    def(
        IntTag{}, "value_type", "ValueType",
        [](const P& p) { return Member(EEnum::eValueType, p.m_eValueType); },
        [](P& p, const Int32& n) {
            p.m_eValueType = EnumOf<Stv::EValueType>(EEnum::eValueType, n, "value_type");
        },
        true);
    def(
        TextTag{}, "unit", "str", [](const P& p) { return ToStr(p.m_strValueUnit); },
        [](P& p, Text t) { p.m_strValueUnit = std::move(t.s); }, true);
    def(
        IntTag{}, "value_update", "ValueUpdate",
        [](const P& p) { return Member(EEnum::eValueUpdate, p.m_eValueUpdate); },
        [](P& p, const Int32& n) {
            p.m_eValueUpdate = EnumOf<Stv::EValueUpdate>(EEnum::eValueUpdate, n, "value_update");
        },
        true);
    def(
        IntTag{}, "predef_type", "PredefType",
        [](const P& p) { return Member(EEnum::ePredefType, p.m_ePredefType); },
        [](P& p, const Int32& n) {
            p.m_ePredefType = EnumOf<Stv::EPredefType>(EEnum::ePredefType, n, "predef_type");
        },
        true);
    // The getter builds a new list each time. Appending to that list in Python does not alter the
    // definition; the changed list has to be assigned back. The same holds for predefined_doubles.
    def(
        Tag<std::vector<Text>>{}, "predefined_strings", "a list of str",
        [](const P& p) { return Texts(p.m_vecPredefinedString); },
        [](P& p, const std::vector<Text>& t) { p.m_vecPredefinedString = WideTexts(t); }, true);
    def(
        Tag<std::vector<double>>{}, "predefined_doubles", "a list of float",
        [](const P& p) { return p.m_vecPredefinedDouble; },
        [](P& p, std::vector<double> d) { p.m_vecPredefinedDouble = std::move(d); }, true);
    // The bounds are handed on in the order given. This setter neither swaps nor refuses a pair
    // whose low is above its high, such as (5.0, 1.0).
    def(
        Tag<std::pair<double, double>>{}, "range", "a pair of float (low, high)",
        [](const P& p) { return std::make_pair(p.m_range.m_dMin, p.m_range.m_dMax); },
        [](P& p, std::pair<double, double> r) { p.m_range = Stv::Range(r.first, r.second); }, true);
    def(
        BoolTag{}, "other_values_allowed", "bool",
        [](const P& p) { return p.m_bOtherValueAllowed; },
        [](P& p, bool b) { p.m_bOtherValueAllowed = b; }, true);
    // Precision, scientific and format sit in the nested notation record, but Python sees them as
    // fields of the definition itself.
    def(
        IntTag{}, "precision", "int", [](const P& p) { return p.m_notation.m_lPrecision; },
        [](P& p, const Int32& n) { p.m_notation.m_lPrecision = n.Get("precision"); }, true);
    def(
        BoolTag{}, "scientific", "bool", [](const P& p) { return p.m_notation.m_bScientific; },
        [](P& p, bool b) { p.m_notation.m_bScientific = b; }, true);
    def(
        TextTag{}, "format", "str", [](const P& p) { return ToStr(p.m_notation.m_strFormat); },
        [](P& p, Text t) { p.m_notation.m_strFormat = std::move(t.s); }, true);
    // Writable on a Properties record only. On a variable it can be read but not assigned, which
    // is what the `variable` flag is for.
    def(
        BoolTag{}, "editable", "bool", [](const P& p) { return p.m_bEditable; },
        [](P& p, bool b) { p.m_bEditable = b; }, !variable);
}

}  // namespace

void SetDefinition(const PyVar& v, const Stv::Properties& p) {
    KRStvStorageVariable* stv = v.Get();
    // Compared before SetProperties runs; afterwards the variable would already carry the new name
    // and the two would always be equal.
    const bool renamed = p.m_strName != stv->GetName();
    stv->SetProperties(p);
    // A variable still owned by its wrapper is in no container, so there is no index to renew. For
    // one in a container, renaming "a" to "b" without this step would leave it indexed under "a".
    if (renamed && !v.m_owned) {
        // Stored again under its own handle, the container indexes its new name.
        v.m_state->m_container.SetStv(v.m_h, stv);
    }
}

// The JSON names as attributes: the very properties of the fields they name.
template <class Cls>
void DefJsonNames(Cls& cls) {
    // The attribute named second must exist already, so this runs after DefAll. Both names then
    // share one property object, and setting `mask` on a variable takes the same path as setting
    // `format`.
    for (const auto& [json, name] : kJsonNames) {
        cls.attr(json) = cls.attr(name);
    }
}

void DefDefinitionAttributes(py::class_<Stv::Properties>& cls) {
    py::list fields;
    DefAll<OnProperties>(cls, false, &fields);
    DefJsonNames(cls);
    // Holds each field once: the JSON names are not in it, because only DefAll appends to the
    // list.
    cls.attr("_fields") = py::tuple(fields);
    py::dict names;
    for (const auto& [json, name] : kJsonNames) {
        names[json] = name;
    }
    // Maps each JSON name to the field it stands for, for example "mask" to "format".
    cls.attr("_json_names") = names;
}

void DefDefinitionAttributes(py::class_<PyVar>& cls) {
    DefAll<OnVariable>(cls, true, nullptr);
    DefJsonNames(cls);
}

void BindProperties(py::module_& m) {
    py::class_<Stv::Properties> cls(
        m, "Properties",
        "The definition of a storage variable: a plain record, copied wherever it is passed. "
        "== compares field by field, the numbers as numbers (-0.0 equals 0.0) except that NaN "
        "equals NaN, so that a record equals its copy; unhashable (mutable). repr() gives "
        "krstv.Properties(...) with every field that differs from Properties(), which eval()s "
        "(with krstv imported) to an equal record. Picklable and copyable.\n\n"
        "What the checkers enforce: for DOUBLE, with predef_type RANGE the range (both bounds "
        "inclusive) unless it is (0.0, 0.0), inverted or has a NaN bound; with predef_type LIST "
        "and other_values_allowed False, predefined_doubles, but only when predefined_strings "
        "(the labels) is not empty: a double's list without labels is not enforced; the empty "
        "text is NOT_ALLOWED. For STRING, with other_values_allowed False and a non-empty "
        "predefined_strings, that list, whatever predef_type says. For INT, INT_OR_NONE, BOOL, "
        "TIME, DURATION and STRING_FREE any text that reads as the type: an int's predefined "
        "list or range is not enforced.\n\n"
        "format() shows a BOOL by predefined_strings[0] (false) and [1] (true), and as the "
        "empty text while it has fewer than two labels.");
    // Each argument is optional and defaults to None, so that a value left out can be told from
    // one that equals the default. This decides below which constructor makes the record.
    cls.def(
        py::init([](std::optional<Text> name, std::optional<Text> description,
                    std::optional<Int32> scope, std::optional<Int32> valueType,
                    std::optional<Text> unit, std::optional<Int32> precision,
                    std::optional<bool> scientific, std::optional<Text> format,
                    std::optional<bool> editable, std::optional<bool> otherValuesAllowed,
                    std::optional<Int32> valueUpdate, std::optional<Int32> predefType,
                    std::optional<std::vector<Text>> strings,
                    std::optional<std::vector<double>> doubles,
                    std::optional<std::pair<double, double>> range, std::optional<Text> mask,
                    std::optional<Int32> update, std::optional<std::vector<double>> numbers) {
            // The double names are merged first, so that the rest of the constructor looks at one
            // variable per field. With mask="x" alone, `format` holds "x" from here on and counts
            // as a given notation.
            format = Either(std::move(format), std::move(mask), "format", "mask");
            valueUpdate =
                Either(std::move(valueUpdate), std::move(update), "value_update", "update");
            doubles = Either(std::move(doubles), std::move(numbers), "predefined_doubles",
                             "predefined_numbers");
            const std::optional<std::int32_t> digits =
                precision ? std::optional<std::int32_t>(precision->Get("precision")) : std::nullopt;
            // unit and format are moved into `notation`, so from here on they must be read from it
            // and not from the arguments.
            const NotationArgs notation{std::move(unit), digits, scientific, std::move(format)};
            Stv::Properties p;
            // One of these arguments is enough to leave the undefined definition.
            // Properties(editable=False), for example, is built with an empty name and
            // description, scope 0, eVtInvalid and other values allowed. Properties(range=(0.0,
            // 1.0)) does not enter this branch and only has its range set further down.
            if (name || description || scope || valueType || notation.Given() || editable ||
                otherValuesAllowed) {
                const std::wstring n = name ? name->s : std::wstring();
                const std::wstring d = description ? description->s : std::wstring();
                const auto s = static_cast<Stv::EScope>(scope ? scope->Get("scope") : 0);
                const auto vt =
                    valueType ? EnumOf<Stv::EValueType>(EEnum::eValueType, *valueType, "value_type")
                              : Stv::eVtInvalid;
                // The constructor without a notation is a case of its own, not a shorthand: it is
                // the one that may pick a default mask. Passing Make() with all its defaults would
                // fix the mask as empty.
                p = notation.Given() ? Stv::Properties(n, d, s, vt, notation.Unit(),
                                                       notation.Make(), editable.value_or(true),
                                                       otherValuesAllowed.value_or(true))
                                     : Stv::Properties(n, d, s, vt, editable.value_or(true),
                                                       otherValuesAllowed.value_or(true));
            }
            // The fields no C++ constructor takes, set on what it made.
            if (valueUpdate) {
                // These fields are set after the assignment to `p` above, which would otherwise
                // overwrite them with the constructor's values.
                p.m_eValueUpdate =
                    EnumOf<Stv::EValueUpdate>(EEnum::eValueUpdate, *valueUpdate, "value_update");
            }
            if (predefType) {
                p.m_ePredefType =
                    EnumOf<Stv::EPredefType>(EEnum::ePredefType, *predefType, "predef_type");
            }
            if (strings) {
                p.m_vecPredefinedString = WideTexts(*strings);
            }
            // An empty list is still a given value: it is stored as such, whereas None leaves what
            // the record already holds.
            if (doubles) {
                p.m_vecPredefinedDouble = std::move(*doubles);
            }
            if (range) {
                p.m_range = Stv::Range(range->first, range->second);
            }
            return p;
        }),
        py::arg("name") = py::none(), py::arg("description") = py::none(),
        py::arg("scope") = py::none(), py::arg("value_type") = py::none(), py::kw_only(),
        py::arg("unit") = py::none(), py::arg("precision") = py::none(),
        py::arg("scientific") = py::none(), py::arg("format") = py::none(),
        py::arg("editable") = py::none(), py::arg("other_values_allowed") = py::none(),
        py::arg("value_update") = py::none(), py::arg("predef_type") = py::none(),
        py::arg("predefined_strings") = py::none(), py::arg("predefined_doubles") = py::none(),
        py::arg("range") = py::none(), py::arg("mask") = py::none(), py::arg("update") = py::none(),
        py::arg("predefined_numbers") = py::none(),
        "With none of name, description, scope, value_type, unit, precision, scientific, "
        "format, editable and other_values_allowed the undefined definition (value_update "
        "UNDEFINED, predef_type INVALID). Otherwise value_update DEFAULT and predef_type NONE, "
        "and: with none of unit, precision, scientific and format no unit and, for a TIME or "
        "DURATION, the default mask of the default locale in force now (the definition keeps "
        "it when the locale changes later); with any of them the notation as given "
        "(precision -1, scientific False, the empty mask when not given). value_update, "
        "predef_type, predefined_strings, predefined_doubles and range are set last.\n\n"
        "mask, update and predefined_numbers are the JSON documents' names of format, "
        "value_update and predefined_doubles, as keywords and as attributes; giving one field "
        "by both its names is a TypeError.");
    // The attributes are added after the constructor, whose keywords are spelled out separately. A
    // new field therefore needs an entry in DefAll and a parameter with its py::arg in the same
    // position.
    DefDefinitionAttributes(cls);
    // The record holds C++ values and no references to Python objects, so a shallow and a deep
    // copy are the same and the memo passed to __deepcopy__ is not needed.
    cls.def("is_valid", &Stv::Properties::IsValid)
        .def("__copy__", [](const Stv::Properties& p) { return p; })
        .def("__deepcopy__", [](const Stv::Properties& p, const py::object&) { return p; });
}

}  // namespace KRStvPy
