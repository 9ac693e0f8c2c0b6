// Arguments that name what went wrong: an int argument is taken whole, whatever its size, and
// the binding says what one outside the C type's range means (OverflowError naming the argument,
// or the answer for an absent key in a lookup) instead of pybind11's "incompatible function
// arguments"; an attribute given the wrong type names the attribute and the type it expects.
#ifndef KRSTV_PY_ARGS_H_
#define KRSTV_PY_ARGS_H_

#include "KRStvPy.h"

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace KRStvPy {

// A Python int (or an object with __index__) read for the C integer type T.
template <class T>
struct Int {
    py::object obj;  // the int as given
    T value = 0;
    bool fits = false;

    // The value; OverflowError naming `what` when the int does not fit into T.
    T Get(const char* what) const {
        if (!fits) {
            PyErr_Format(PyExc_OverflowError, "%s: %R does not fit into %s", what, obj.ptr(),
                         std::is_signed_v<T> ? "a 32-bit int" : "an unsigned 32-bit int");
            throw py::error_already_set();
        }
        return value;
    }
};
using Int32 = Int<std::int32_t>;
using UInt32 = Int<std::uint32_t>;

// Raises KeyError(key), the key as it was given (a tuple too, as a dict's KeyError has it).
[[noreturn]] inline void ThrowKeyError(const py::handle& key) {
    PyErr_SetObject(PyExc_KeyError, py::make_tuple(key).ptr());
    throw py::error_already_set();
}

// The value of `o` converted as pybind11 converts an argument of type A; a TypeError that names
// the attribute `name` and the type it expects otherwise ("scope: expected int, got str").
template <class A>
A Arg(const py::handle& o, const char* name, const char* expected) {
    py::detail::make_caster<A> caster;
    if (!caster.load(o, true)) {
        const std::string got = py::str(py::type::handle_of(o).attr("__qualname__"));
        throw py::type_error(std::string(name) + ": expected " + expected + ", got " + got);
    }
    return py::detail::cast_op<A>(std::move(caster));
}

}  // namespace KRStvPy

namespace pybind11::detail {
template <class T>
struct type_caster<KRStvPy::Int<T>> {
    PYBIND11_TYPE_CASTER(KRStvPy::Int<T>, const_name("int"));

    bool load(handle src, bool convert) {
        if (!src || PyFloat_Check(src.ptr())) {
            return false;
        }
        object i;
        if (PyLong_Check(src.ptr())) {
            i = reinterpret_borrow<object>(src);
        } else if (convert && PyIndex_Check(src.ptr())) {
            i = reinterpret_steal<object>(PyNumber_Index(src.ptr()));
            if (!i) {
                PyErr_Clear();
                return false;
            }
        } else {
            return false;
        }
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(i.ptr(), &overflow);
        if (n == -1 && PyErr_Occurred()) {
            PyErr_Clear();
            return false;
        }
        value.obj = i;
        value.fits = overflow == 0 && n >= static_cast<long long>(std::numeric_limits<T>::min()) &&
                     n <= static_cast<long long>(std::numeric_limits<T>::max());
        value.value = value.fits ? static_cast<T>(n) : T{};
        return true;
    }

    static handle cast(const KRStvPy::Int<T>& n, return_value_policy, handle) {
        return n.obj.inc_ref();
    }
};
}  // namespace pybind11::detail

#endif  // KRSTV_PY_ARGS_H_
