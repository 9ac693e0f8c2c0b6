// Values: Value (the canonical value with its typed order) and is_type. The conversion to and
// from Python's own objects is in krstv/__init__.py, on top of _native and _of_native here.
#include "KRGenConvert.h"
#include "KRStvPy.h"
#include "KRStvPyArgs.h"

#include <cstdint>
#include <string>

namespace KRStvPy {
namespace {

template <int N>
typename KRStvValueDataConvert<N>::NativeType Read(const KRStvValue& v) {
    typename KRStvValueDataConvert<N>::NativeType out{};
    KRStvValueDataConvert<N>::Convert(KRStvValueData(v.GetAsString()), &out);
    return out;
}

// The 100 ns count of a TIME or DURATION value.
std::int64_t Ticks(const KRStvValue& v) {
    if (v.GetType() != Stv::eVtTime && v.GetType() != Stv::eVtDuration) {
        throw py::type_error("ticks: only a TIME or DURATION value has ticks");
    }
    if (v.IsEmpty()) {
        throw py::value_error("ticks: the value is empty");
    }
    if (v.GetType() == Stv::eVtTime) {
        KRGenTime t(KRGenTime::eInitNull);
        KRStvValueDataConvert<4>::Convert(KRStvValueData(v.GetAsString()), &t);
        return t.GetTicks();
    }
    return Read<5>(v).GetTimeDiff();
}

// The payload read as its type's native Python object: None when empty, ticks for times and
// durations, the text for INVALID and the text types.
py::object Native(const KRStvValue& v) {
    if (v.IsEmpty()) {
        return py::none();
    }
    switch (v.GetType()) {
        case Stv::eVtBool:
            return py::bool_(Read<0>(v));
        case Stv::eVtInt:
            return py::int_(Read<1>(v));
        case Stv::eVtDouble:
            return py::float_(Read<2>(v));
        case Stv::eVtIntOrNone:
            return py::int_(Read<7>(v));
        case Stv::eVtTime:
        case Stv::eVtDuration:
            return py::int_(Ticks(v));
        default:
            return ToStr(v.GetAsString());
    }
}

Stv::EValueType TypeArg(const Int32& type) {
    return static_cast<Stv::EValueType>(Checked(EEnum::eValueType, type.Get("type")));
}

// The value of `type` that holds the canonical text of `obj` (None: the empty value). The
// Python side has checked the object's type and range already; called otherwise, an object of
// the wrong type is a TypeError.
KRStvValue OfNative(const Int32& type, const py::object& obj) {
    const auto vt = TypeArg(type);
    if (obj.is_none()) {
        return KRStvValue(vt, std::wstring());
    }
    switch (vt) {
        case Stv::eVtBool:
            return KRStvValue(vt, Gen::convert2str(Arg<bool>(obj, "obj", "bool")));
        case Stv::eVtInt:
        case Stv::eVtIntOrNone:
            return KRStvValue(vt, Gen::convert2str(Arg<int>(obj, "obj", "a 32-bit int")));
        case Stv::eVtDouble:
            return KRStvValue(vt, Gen::convert2str(Arg<double>(obj, "obj", "float")));
        case Stv::eVtTime:
            return KRStvValue(vt, Gen::convert2str(KRGenTime::FromTicks(
                                      Arg<std::int64_t>(obj, "obj", "a 64-bit int"))));
        case Stv::eVtDuration:
            return KRStvValue(vt, Gen::convert2str(KRGenTimeDiff::FromTicks(
                                      Arg<std::int64_t>(obj, "obj", "a 64-bit int"))));
        default:
            return KRStvValue(vt, Arg<Text>(obj, "obj", "str").s);
    }
}

// What a Value is pickled as: (type, text), which Value(type, text) reads back unchanged.
py::tuple State(const KRStvValue& v) {
    return py::make_tuple(static_cast<int>(v.GetType()), ToStr(v.GetAsString()));
}

py::str Repr(const KRStvValue& v) {
    const py::object type = Member(EEnum::eValueType, v.GetType());
    const py::object typeText = py::hasattr(type, "name")
                                    ? py::object(py::str("krstv.ValueType.") + type.attr("name"))
                                    : py::object(py::str(type));
    return py::str("krstv.Value({}, {})").format(typeText, py::repr(ToStr(v.GetAsString())));
}

// The value of `type` read from `text`, or ValueError when the text does not read as the type.
KRStvValue Parse(const Int32& type, const Text& text) {
    const Stv::EValueType vt = TypeArg(type);
    if (!KRStvValueDataUtil::IsType(vt, KRStvValueData(text.s))) {
        const py::object name = Member(EEnum::eValueType, vt).attr("name");
        PyErr_Format(PyExc_ValueError, "%R does not read as ValueType.%S", ToStr(text.s).ptr(),
                     name.ptr());
        throw py::error_already_set();
    }
    return KRStvValue(vt, text.s);
}

}  // namespace

void BindValues(py::module_& m) {
    py::class_<KRStvValue>(
        m, "Value",
        "A value type with the canonical text of that type. Immutable; <, <=, >, >= are the "
        "typed order, == and hash() go by type and text; picklable and copyable. bool() is the "
        "truth of to_python(); int() and float() take BOOL, INT, INT_OR_NONE and DOUBLE values; "
        "format(v, format_spec) passes a non-empty format to to_python()'s object.\n\n"
        "The empty text is the empty value of every type (is_empty() is True): to_python() "
        "gives None for it, but '' for STRING, STRING_FREE and INVALID. check_text() accepts "
        "the empty text for every type but DOUBLE (NOT_ALLOWED: the double checker wants a "
        "number) and, for STRING, a closed list of predefined strings without ''. Holds the "
        "GIL throughout.")
        .def(py::init([](const Int32& type, const Text& text) {
                 return KRStvValue(TypeArg(type), text.s);
             }),
             py::arg("type") = static_cast<int>(Stv::eVtInvalid), py::arg("text") = Text{},
             "The value of `type` holding the canonical text of `text`: the text unchanged for "
             "INVALID and the text types, the empty value for the empty text of every type, "
             "and for a text that does not read as the type the canonical text of what the "
             "reading left (Value(INT, '4x') is 0); Value.parse refuses such a text.")
        .def_static("parse", &Parse, py::arg("type"), py::arg("text"),
                    "Like Value(type, text), but ValueError (naming the type) when `text` does "
                    "not read as `type`. The empty text reads as every type: the empty value.")
        .def_property_readonly(
            "type", [](const KRStvValue& v) { return Member(EEnum::eValueType, v.GetType()); })
        .def_property_readonly("text", [](const KRStvValue& v) { return ToStr(v.GetAsString()); })
        .def_property_readonly("ticks", &Ticks,
                               "The 100 ns count of a TIME (since 1970-01-01T00:00:00Z) or "
                               "DURATION value; TypeError for other types.")
        .def("is_empty", &KRStvValue::IsEmpty)
        .def("_native", &Native)
        .def_static("_of_native", &OfNative)
        .def(
            "__lt__", [](const KRStvValue& a, const KRStvValue& b) { return a < b; },
            py::is_operator())
        .def(
            "__le__", [](const KRStvValue& a, const KRStvValue& b) { return a <= b; },
            py::is_operator())
        .def(
            "__gt__", [](const KRStvValue& a, const KRStvValue& b) { return a > b; },
            py::is_operator())
        .def(
            "__ge__", [](const KRStvValue& a, const KRStvValue& b) { return a >= b; },
            py::is_operator())
        .def(
            "__eq__", [](const KRStvValue& a, const KRStvValue& b) { return a == b; },
            py::is_operator())
        .def(
            "__ne__", [](const KRStvValue& a, const KRStvValue& b) { return a != b; },
            py::is_operator())
        .def("__hash__",
             [](const KRStvValue& v) {
                 return py::hash(
                     py::make_tuple(static_cast<int>(v.GetType()), ToStr(v.GetAsString())));
             })
        .def("__repr__",
             [](py::handle self) {
                 const KRStvValue* v = Initialised<KRStvValue>(self);
                 return v != nullptr ? Repr(*v) : PlainRepr(self);
             })
        .def("__str__", [](const KRStvValue& v) { return ToStr(v.GetAsString()); })
        .def("__copy__", [](const KRStvValue& v) { return v; })
        .def("__deepcopy__", [](const KRStvValue& v, const py::object&) { return v; })
        .def(py::pickle(&State,
                        [](const py::tuple& state) {
                            if (state.size() != 2) {
                                throw py::type_error("Value state: expected (type, text)");
                            }
                            return KRStvValue(TypeArg(Arg<Int32>(state[0], "type", "int")),
                                              Arg<Text>(state[1], "text", "str").s);
                        }))
        // Every protocol as protocol 2 does it: protocols 0 and 1 would otherwise make the
        // object through pybind11's base class, which has no C++ type (an abort).
        .def("__reduce_ex__", [](const KRStvValue& v, const py::object&) {
            static const py::handle newObj =
                py::object(py::module_::import("copyreg").attr("__newobj__")).release();
            const py::object self = py::cast(&v, py::return_value_policy::reference);
            return py::make_tuple(newObj, py::make_tuple(py::type::handle_of(self)), State(v));
        });

    m.def(
        "is_type",
        [](const Int32& type, const Text& text) {
            return KRStvValueDataUtil::IsType(TypeArg(type), KRStvValueData(text.s));
        },
        py::arg("type"), py::arg("text"),
        "Whether `text` reads as `type` (the empty text reads as every type).");

    // The key of total_order: a copy of the value, compared by IsLessTotal.
    struct TotalOrderKey {
        KRStvValue value;
    };
    using K = TotalOrderKey;
    const auto less = [](const K& a, const K& b) { return a.value.IsLessTotal(b.value); };
    py::class_<K>(m, "_TotalOrderKey",
                  "The key total_order gives: compared with another by the total order of "
                  "values.")
        .def("__lt__", less, py::is_operator())
        .def(
            "__gt__", [less](const K& a, const K& b) { return less(b, a); }, py::is_operator())
        .def(
            "__le__", [less](const K& a, const K& b) { return !less(b, a); }, py::is_operator())
        .def(
            "__ge__", [less](const K& a, const K& b) { return !less(a, b); }, py::is_operator())
        .def(
            "__eq__", [less](const K& a, const K& b) { return !less(a, b) && !less(b, a); },
            py::is_operator())
        .def_property_readonly("value", [](const K& k) { return k.value; });
    m.def(
        "total_order", [](const KRStvValue& value) { return K{value}; }, py::arg("value"),
        "A key for sorted(), min(), max() and list.sort() on values: "
        "sorted(values, key=krstv.total_order). The typed order of <, except that every DOUBLE "
        "that is NaN sorts after every number, and all NaNs are equivalent; values of different "
        "types sort by type number. Use it where a NaN may be among the values: < of a NaN is "
        "False both ways, as for float, and sorted() with it gives an order that depends on "
        "where the NaN stood.");
}

}  // namespace KRStvPy
