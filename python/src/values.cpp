// Values: Value (the canonical value with its typed order, its conversion to and from Python's
// own objects, its truth, numbers and format specs) and is_type.
#include "KRGenConvert.h"
#include "KRStvPy.h"
#include "KRStvPyArgs.h"

#include <cstdint>
#include <limits>
#include <string>

namespace KRStvPy {
namespace {

// Turns the library's typed text values into Python objects and back, and publishes them as the
// Python class Value with comparison, hashing, formatting and pickling. A value is a type plus
// text, so reading one means parsing its text: Native does that, and ToPython adds datetime and
// timedelta on top. In the other direction FromPython picks and checks the type, reduces the
// object to a bool, int, float, str or tick count, and lets OfNative write the text. BindValues
// must run first, because it fills the shared datetime references that ToPython, TypeOf and
// FromPython use. Failures travel as Python exceptions.
template <int N>
typename KRStvValueDataConvert<N>::NativeType Read(const KRStvValue& v) {
    typename KRStvValueDataConvert<N>::NativeType out{};
    KRStvValueDataConvert<N>::Convert(KRStvValueData(v.GetAsString()), &out);
    return out;
}

// The 100 ns count of a TIME or DURATION value.
std::int64_t Ticks(const KRStvValue& v) {
    // The type is tested before emptiness, so an empty INT is a TypeError and only an empty TIME
    // or DURATION is a ValueError.
    if (v.GetType() != Stv::eVtTime && v.GetType() != Stv::eVtDuration) {
        throw py::type_error("ticks: only a TIME or DURATION value has ticks");
    }
    if (v.IsEmpty()) {
        throw py::value_error("ticks: the value is empty");
    }
    if (v.GetType() == Stv::eVtTime) {
        // TIME does not go through Read, which starts from a default-made result; here the result
        // starts as the null time before the conversion writes to it.
        KRGenTime t(KRGenTime::eInitNull);
        KRStvValueDataConvert<4>::Convert(KRStvValueData(v.GetAsString()), &t);
        return t.GetTicks();
    }
    return Read<5>(v).GetTimeDiff();
}

// The payload read as its type's native Python object: None when empty, ticks for times and
// durations, the text for INVALID and the text types.
py::object Native(const KRStvValue& v) {
    // Emptiness is settled before any parsing, since Ticks would throw for an empty time. Unlike
    // ToPython, this gives None for an empty text type as well.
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
            // INVALID, the text types and any type without a case of its own end here, with the
            // text handed over unparsed.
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
    // The type is checked even when the object is None, so an empty value cannot be made with a
    // type that Checked refuses.
    const auto vt = TypeArg(type);
    if (obj.is_none()) {
        return KRStvValue(vt, std::wstring());
    }
    // Numbers and times are written by the library's own convert2str, so the text has the
    // library's form and not that of Python's str().
    switch (vt) {
        case Stv::eVtBool:
            return KRStvValue(vt, Gen::convert2str(Arg<bool>(obj, "obj", "bool")));
        case Stv::eVtInt:
        case Stv::eVtIntOrNone:
            return KRStvValue(vt, Gen::convert2str(Arg<int>(obj, "obj", "a 32-bit int")));
        case Stv::eVtDouble:
            return KRStvValue(vt, Gen::convert2str(Arg<double>(obj, "obj", "float")));
        case Stv::eVtTime:
            // Times come in as the same 100 ns count that Native gives out, so a tick count can go
            // through both functions without datetime's coarser microseconds getting in between.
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
    // The type goes in as a plain int and not as an enumeration member, so the pickled state does
    // not depend on the Python enumeration class.
    return py::make_tuple(static_cast<int>(v.GetType()), ToStr(v.GetAsString()));
}

py::str Repr(const KRStvValue& v) {
    const py::object type = Member(EEnum::eValueType, v.GetType());
    // Member may return something without a name; the type is then shown by its str() instead of
    // failing inside a repr.
    const py::object typeText = py::hasattr(type, "name")
                                    ? py::object(py::str("krstv.ValueType.") + type.attr("name"))
                                    : py::object(py::str(type));
    // An INT holding 4 shows as krstv.Value(krstv.ValueType.INT, '4'). Braces inside the text do
    // no harm, because str.format does not scan the inserted arguments again.
    return py::str("krstv.Value({}, {})").format(typeText, py::repr(ToStr(v.GetAsString())));
}

// The value of `type` read from `text`, or ValueError when the text does not read as the type.
KRStvValue Parse(const Int32& type, const Text& text) {
    const Stv::EValueType vt = TypeArg(type);
    // The test has to come before the construction: the constructor takes a text that does not
    // read as the type and keeps what the reading left, so afterwards the mistake could no longer
    // be seen.
    if (!KRStvValueDataUtil::IsType(vt, KRStvValueData(text.s))) {
        const py::object name = Member(EEnum::eValueType, vt).attr("name");
        // %R inserts the repr of the text and %S the str of the member's name. The temporary made
        // by ToStr lives until the call ends, which is long enough for the message to be built.
        PyErr_Format(PyExc_ValueError, "%R does not read as ValueType.%S", ToStr(text.s).ptr(),
                     name.ptr());
        throw py::error_already_set();
    }
    return KRStvValue(vt, text.s);
}

// --- Python's own objects ---------------------------------------------------------------------

// datetime's classes and the epoch of TIME ticks, looked up when the module is made and held
// for the life of the process.
struct DateTime {
    // Plain pointers that own a reference, not py::object: the destructor of a static py::object
    // would run at process exit, when the interpreter may already be finalised.
    PyObject* datetime = nullptr;
    PyObject* timedelta = nullptr;
    PyObject* epoch = nullptr;  // datetime(1970, 1, 1, tzinfo=timezone.utc)
};
// The three pointers are null until BindValues fills them, so nothing that builds or tests a
// datetime may run earlier.
DateTime g_dt;

// TIME and DURATION count 100 ns; datetime and timedelta count microseconds.
constexpr std::int64_t kTicksPerMicrosecond = 10;

// For C API calls that return a new reference, or null with a Python error set. A borrowed
// reference must not be passed, as it would be released once too often.
py::object Steal(PyObject* o) {
    if (o == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(o);
}

// PyObject_IsInstance answers 1, 0 or -1, the last with an error set that must be passed on and
// not read as true. Instances of subclasses count too, so a bool is also an int here.
bool IsInstance(const py::handle& obj, PyObject* cls) {
    const int is = PyObject_IsInstance(obj.ptr(), cls);
    if (is < 0) {
        throw py::error_already_set();
    }
    return is == 1;
}

// The declared [[noreturn]] lets callers end a branch, or a whole function with a result, in this
// call without a return statement.
[[noreturn]] void Raise(PyObject* type, const py::str& message) {
    PyErr_SetObject(type, message.ptr());
    throw py::error_already_set();
}

bool IsTextType(Stv::EValueType vt) {
    return vt == Stv::eVtString || vt == Stv::eVtStringFree || vt == Stv::eVtInvalid;
}

// ValueError for a TIME or DURATION that datetime or timedelta cannot hold exactly.
[[noreturn]] void Inexact(const KRStvValue& v, const char* what) {
    // Computes the ticks again for the message, so the value must be a non-empty TIME or DURATION;
    // ToPython has made sure of both before it calls.
    Raise(PyExc_ValueError,
          py::str("{}: v.ticks is {} (100 ns), which {}; use v.ticks for the exact count")
              .format(Repr(v), Ticks(v), what));
}

py::object ToPython(const KRStvValue& v) {
    const Stv::EValueType vt = v.GetType();
    if (v.IsEmpty()) {
        // An empty text is a text of its own for the text types, no value for the others.
        return IsTextType(vt) ? py::object(py::str()) : py::object(py::none());
    }
    if (vt != Stv::eVtTime && vt != Stv::eVtDuration) {
        return Native(v);
    }
    const std::int64_t ticks = Ticks(v);
    // 20 ticks are 2 microseconds and pass; 15 ticks leave a remainder of 5 and are refused
    // instead of rounded. For -15 the remainder is -5, so comparing with zero works for negative
    // counts too.
    if (ticks % kTicksPerMicrosecond != 0) {
        Inexact(v, "is not a whole number of microseconds");
    }
    try {
        // The count is passed as timedelta's third argument, microseconds. For a TIME,
        // 864000000000 ticks become 86400000000 microseconds, which is one day, and adding that to
        // the epoch gives 1970-01-02 00:00 in UTC.
        py::object delta = py::handle(g_dt.timedelta)(0, 0, ticks / kTicksPerMicrosecond);
        return vt == Stv::eVtDuration ? delta : py::handle(g_dt.epoch) + delta;
    } catch (py::error_already_set& e) {
        // Only an overflow is turned into the ValueError below; any other error, such as a
        // KeyboardInterrupt, goes on unchanged.
        if (!e.matches(PyExc_OverflowError)) {
            throw;
        }
    }
    // Only a TIME gets here. The largest 64-bit count is about 10.7 million days, which timedelta
    // can hold, while datetime ends with the year 9999, about 2.9 million days after the epoch.
    Inexact(v, "lies outside what datetime can hold");
}

// `n` (an int) when it lies in [low, high], else OverflowError naming `what`.
py::object InRange(py::object n, long long low, long long high, const char* what) {
    int overflow = 0;
    const long long x = PyLong_AsLongLongAndOverflow(n.ptr(), &overflow);
    // -1 has three meanings: the number itself, a value too large for long long (then overflow is
    // set and no error is raised), or a real failure. Only the last leaves a Python error pending.
    if (x == -1 && PyErr_Occurred() != nullptr) {
        throw py::error_already_set();
    }
    if (overflow != 0 || x < low || x > high) {
        Raise(PyExc_OverflowError, py::str("{} does not fit into {}").format(n, what));
    }
    return n;
}

// The 100 ns count of the timedelta `delta`, as an int of any size.
py::object TicksOf(const py::handle& delta) {
    const py::object days = delta.attr("days"), seconds = delta.attr("seconds"),
                     us = delta.attr("microseconds");
    // The sum is done with Python ints because the longest timedelta, about 10^9 days, is some 8.6
    // * 10^20 ticks and exceeds 64 bits. Negative spans work as well: -1 microsecond is stored as
    // -1 day, 86399 s and 999999 us, giving (-86400 + 86399) * 1000000 + 999999 = -1, so -10
    // ticks.
    return ((days * py::int_(86400) + seconds) * py::int_(1000000) + us) *
           py::int_(kTicksPerMicrosecond);
}

py::object Ticks64(const py::handle& delta) {
    // The range is checked on the finished Python int, so a span that is too long becomes an
    // OverflowError and never a wrapped count.
    return InRange(TicksOf(delta), std::numeric_limits<std::int64_t>::min(),
                   std::numeric_limits<std::int64_t>::max(), "64-bit ticks");
}

// The type from_python takes for `obj` without a type given.
Stv::EValueType TypeOf(const py::handle& obj) {
    // bool has to be tested before int, because Python's bool is a subclass of int and True would
    // otherwise become an INT.
    if (IsInstance(obj, reinterpret_cast<PyObject*>(&PyBool_Type))) {
        return Stv::eVtBool;
    }
    if (IsInstance(obj, reinterpret_cast<PyObject*>(&PyLong_Type))) {
        return Stv::eVtInt;
    }
    if (IsInstance(obj, reinterpret_cast<PyObject*>(&PyFloat_Type))) {
        return Stv::eVtDouble;
    }
    if (IsInstance(obj, g_dt.datetime)) {
        return Stv::eVtTime;
    }
    if (IsInstance(obj, g_dt.timedelta)) {
        return Stv::eVtDuration;
    }
    if (IsInstance(obj, reinterpret_cast<PyObject*>(&PyUnicode_Type))) {
        return Stv::eVtStringFree;
    }
    // None also ends here, so from_python(None) needs an explicit type. A plain date does too,
    // since it is not an instance of datetime.
    Raise(
        PyExc_TypeError,
        py::str("no value type for {}; pass type=").format(obj.attr("__class__").attr("__name__")));
}

KRStvValue FromPython(const py::object& obj, const py::object& type) {
    // A member of ValueType or its number, as ValueType(type) takes it (ValueError otherwise).
    const py::object member =
        type.is_none() ? Member(EEnum::eValueType, TypeOf(obj))
                       : py::object(py::type::handle_of(Member(EEnum::eValueType, 0))(type));
    const Int32 typeArg{member, member.cast<std::int32_t>(), true};
    const auto vt = static_cast<Stv::EValueType>(typeArg.value);
    // Handled before the tests by type, so None gives the empty value whatever type was asked for.
    if (obj.is_none()) {
        return OfNative(typeArg, obj);
    }
    // This is true for a bool as well, so an INT or DOUBLE accepts True as 1, while a BOOL below
    // accepts only a real bool and refuses the int 1.
    const auto isInt = [&] { return IsInstance(obj, reinterpret_cast<PyObject*>(&PyLong_Type)); };
    const auto isBool = [&] { return IsInstance(obj, reinterpret_cast<PyObject*>(&PyBool_Type)); };
    py::object native;
    if (vt == Stv::eVtBool && isBool()) {
        native = obj;
    } else if ((vt == Stv::eVtInt || vt == Stv::eVtIntOrNone) && isInt()) {
        // PyNumber_Long first reduces a bool to a plain int. The range test then refuses
        // 2147483648, one above the 32-bit maximum, with an OverflowError before OfNative sees it.
        native = InRange(Steal(PyNumber_Long(obj.ptr())), std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max(), "a 32-bit int");
    } else if (vt == Stv::eVtDouble &&
               (isInt() || IsInstance(obj, reinterpret_cast<PyObject*>(&PyFloat_Type)))) {
        // An int too large for any double makes PyNumber_Float fail with an OverflowError, which
        // Steal throws on.
        native = Steal(PyNumber_Float(obj.ptr()));
        // Converting back to int shows whether anything was lost: 9007199254740993 (2^53 + 1)
        // becomes 9007199254740992.0, which differs, so it is refused. A bool is 0 or 1 and needs
        // no test.
        if (isInt() && !isBool() && Steal(PyNumber_Long(native.ptr())).not_equal(obj)) {
            Raise(PyExc_ValueError, py::str("{} has no exact double")
                                        .format(Steal(PyObject_Format(obj.ptr(), nullptr))));
        }
    } else if (vt == Stv::eVtTime && IsInstance(obj, g_dt.datetime)) {
        // A datetime can carry a tzinfo and still be naive, when utcoffset() returns None, so both
        // are tested. Without this the subtraction below would fail with Python's own TypeError.
        if (obj.attr("tzinfo").is_none() || obj.attr("utcoffset")().is_none()) {
            Raise(PyExc_ValueError,
                  py::str("{!r} is naive: a TIME needs an aware datetime").format(obj));
        }
        // Subtracting aware datetimes takes their UTC offsets into account: 01:00 at +01:00 on
        // 1970-01-01 gives 0 ticks. The result is a multiple of 10, so ToPython finds whole
        // microseconds again.
        native = Ticks64(obj - py::handle(g_dt.epoch));
    } else if (vt == Stv::eVtDuration && IsInstance(obj, g_dt.timedelta)) {
        native = Ticks64(obj);
    } else if (IsTextType(vt) && IsInstance(obj, reinterpret_cast<PyObject*>(&PyUnicode_Type))) {
        native = obj;
    } else {
        Raise(PyExc_TypeError, py::str("a {} cannot be a value of {!r}")
                                   .format(obj.attr("__class__").attr("__name__"), member));
    }
    // By now the object is None's opposite, a checked native one: a bool, int, float or str, or a
    // tick count for the two time types, which is the form OfNative expects.
    return OfNative(typeArg, native);
}

// The truth of to_python(); a TIME is true (as a datetime is), also where to_python() cannot
// make one.
bool Truth(const KRStvValue& v) {
    // Comes before the TIME test, so an empty TIME is false although every other TIME is true.
    if (v.IsEmpty()) {
        return false;
    }
    if (v.GetType() == Stv::eVtTime) {
        return true;
    }
    // Asks Native and not ToPython, so a DURATION of 5 ticks is simply true (the int 5) where
    // ToPython would raise because it is half a microsecond.
    const int truth = PyObject_IsTrue(Native(v).ptr());
    if (truth < 0) {
        throw py::error_already_set();
    }
    return truth == 1;
}

// int() or float() (`name`, converting by `to`) of a value of a number type.
py::object Number(const KRStvValue& v, const char* name, PyObject* (*to)(PyObject*)) {
    // The type decides before emptiness does: an empty TIME is a TypeError, an empty INT a
    // ValueError.
    switch (v.GetType()) {
        case Stv::eVtBool:
        case Stv::eVtInt:
        case Stv::eVtIntOrNone:
        case Stv::eVtDouble:
            break;
        default:
            Raise(PyExc_TypeError,
                  py::str("{}() of {}: only BOOL, INT, INT_OR_NONE and DOUBLE values are numbers "
                          "(v.ticks counts a TIME or DURATION, v.to_python() converts any value)")
                      .format(name, Repr(v)));
    }
    if (v.IsEmpty()) {
        Raise(PyExc_ValueError, py::str("{}() of {}: the value is empty").format(name, Repr(v)));
    }
    // The conversion follows Python's rules for the native object: 2.7 becomes 2 under int(), and
    // int() of a NaN or an infinity fails with Python's own error, which Steal throws on.
    return Steal(to(Native(v).ptr()));
}

// format(self, format_spec) through the methods of `self`, which a subclass may override.
py::object FormatSpec(const py::object& self, const py::str& format_spec) {
    // str(self) does not need to_python(), so a TIME that datetime cannot hold can still be
    // printed with an empty format.
    if (PyUnicode_GET_LENGTH(format_spec.ptr()) == 0) {
        return py::str(self);
    }
    // The method is looked up on the Python object so that an override in a subclass is used. For
    // an empty number or time it yields None, and a non-empty format of None is a TypeError.
    return Steal(PyObject_Format(self.attr("to_python")().ptr(), format_spec.ptr()));
}

}  // namespace

void BindValues(py::module_& m) {
    const py::module_ dt = py::module_::import("datetime");
    // release() gives up ownership without dropping the reference, which is what keeps the bare
    // pointers in g_dt valid.
    g_dt.datetime = py::object(dt.attr("datetime")).release().ptr();
    g_dt.timedelta = py::object(dt.attr("timedelta")).release().ptr();
    g_dt.epoch =
        dt.attr("datetime")(1970, 1, 1, py::arg("tzinfo") = dt.attr("timezone").attr("utc"))
            .release()
            .ptr();

    // Comparison operators are bound with py::is_operator, so comparing with an unrelated type
    // returns NotImplemented and leaves the decision to Python instead of raising from the
    // binding.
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
        .def_static("_of_native", &OfNative)
        .def("to_python", &ToPython,
             "The value as Python's own object: bool, int, float, an aware datetime (UTC) for "
             "TIME, a timedelta for DURATION, str for the text types and INVALID. The empty "
             "value is None, but \"\" for the text types. ValueError for a time or duration "
             "that is not a whole number of microseconds or lies outside what datetime can "
             "hold (v.ticks has the exact count).")
        .def_static(
            "from_python", &FromPython, py::arg("obj"), py::arg("type") = py::none(),
            "The value of Python's object `obj`, of `type` or of the type that `obj`'s class "
            "gives (bool BOOL, int INT, float DOUBLE, datetime TIME, timedelta DURATION, str "
            "STRING_FREE). Strict per type: TypeError for an object that is no value of "
            "`type` (a str of a parsed type included: Value(type, text) and Value.parse read "
            "texts), ValueError for a naive datetime or an int without an exact double, "
            "OverflowError outside the type's range. None is the empty value of `type`.")
        .def("__bool__", &Truth,
             "The truth of v.to_python(): False for the empty value, a BOOL false, a zero number "
             "or duration; a TIME is true (as a datetime is), also where to_python() cannot "
             "make one.")
        .def(
            "__int__", [](const KRStvValue& v) { return Number(v, "int", &PyNumber_Long); },
            "int() of a BOOL, INT, INT_OR_NONE or DOUBLE value (a double truncated, as int() "
            "does); TypeError for the other types, ValueError for the empty value.")
        .def(
            "__float__", [](const KRStvValue& v) { return Number(v, "float", &PyNumber_Float); },
            "float() of a BOOL, INT, INT_OR_NONE or DOUBLE value; TypeError for the other types, "
            "ValueError for the empty value.")
        .def("__format__", &FormatSpec, py::arg("format_spec"),
             "format(v, format_spec) and f-strings: the empty format gives str(v), the canonical "
             "text; any other is that of v.to_python() (f\"{v:.2f}\" of a DOUBLE, "
             "f\"{v:%Y-%m-%d}\" of a TIME).")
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
                 // Uses the same pair of type and text that == is documented to compare; if the
                 // two ever differed, equal values could miss each other in a dict or set. It has
                 // to be defined explicitly, because pybind11 makes a class with only __eq__
                 // unhashable.
                 return py::hash(
                     py::make_tuple(static_cast<int>(v.GetType()), ToStr(v.GetAsString())));
             })
        .def("__repr__",
             [](py::handle self) {
                 // Takes the bare handle because an object whose __init__ never ran holds no value
                 // to bind a reference to; such an object gets the plain repr instead of an error.
                 const KRStvValue* v = Initialised<KRStvValue>(self);
                 return v != nullptr ? Repr(*v) : PlainRepr(self);
             })
        .def("__str__", [](const KRStvValue& v) { return ToStr(v.GetAsString()); })
        .def("__copy__", [](const KRStvValue& v) { return v; })
        .def("__deepcopy__", [](const KRStvValue& v, const py::object&) { return v; })
        .def(py::pickle(&State,
                        [](const py::tuple& state) {
                            // The state can be any tuple, so its length is checked before it is
                            // indexed, and Arg and TypeArg then check the two elements as they
                            // would ordinary arguments.
                            if (state.size() != 2) {
                                throw py::type_error("Value state: expected (type, text)");
                            }
                            return KRStvValue(TypeArg(Arg<Int32>(state[0], "type", "int")),
                                              Arg<Text>(state[1], "text", "str").s);
                        }))
        // Every protocol as protocol 2 does it: protocols 0 and 1 would otherwise make the
        // object through pybind11's base class, which has no C++ type (an abort).
        .def("__reduce_ex__", [](const KRStvValue& v, const py::object&) {
            // Looked up once and kept for the life of the process; as a released handle it has no
            // destructor to run after the interpreter has gone.
            static const py::handle newObj =
                py::object(py::module_::import("copyreg").attr("__newobj__")).release();
            // Casting by reference finds the Python object that already wraps this value, so its
            // type is the actual class, including a subclass, and no copy is made.
            const py::object self = py::cast(&v, py::return_value_policy::reference);
            // Unpickling calls __newobj__ with the class, which creates an object without running
            // __init__, and then hands the (type, text) state to the __setstate__ that py::pickle
            // defined above.
            return py::make_tuple(newObj, py::make_tuple(py::type::handle_of(self)), State(v));
        });

    m.def(
        "is_type",
        [](const Int32& type, const Text& text) {
            // The same test that Parse makes, so a true result means that Value.parse accepts the
            // text.
            return KRStvValueDataUtil::IsType(TypeArg(type), KRStvValueData(text.s));
        },
        py::arg("type"), py::arg("text"),
        "Whether `text` reads as `type` (the empty text reads as every type).");

    // The key of total_order: a copy of the value, compared by IsLessTotal.
    struct TotalOrderKey {
        // Held by value, so a key stays usable after the Value it was made from is gone.
        KRStvValue value;
    };
    using K = TotalOrderKey;
    // The other comparisons are all derived from this one, which is sound only because the order
    // is total: a <= b may then be written as not b < a. Two NaNs are neither less than the other,
    // so their keys are equal. The lambdas below capture it by copy, since they outlive this
    // function.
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
