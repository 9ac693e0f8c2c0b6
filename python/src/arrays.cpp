// Values in numpy arrays: the engines of krstv.check_array and krstv.to_dataframe
// (krstv/_frames.py), which check many texts, or read the values of a key mapping, straight
// into typed arrays without a Python object per value (but for the text types and display
// texts). numpy is imported only when one of them is called.
//
// The checks run on a private copy of the variable's definition, so that a variable whose
// object is deleted by other Python code meanwhile (another thread while the GIL is released,
// a signal handler, a finalizer) is never touched; checkers keep no state and may run without
// the GIL. Formatting does not: the formatters are shared and keep their masks between calls,
// so display texts are made with the GIL held.
#include "KRGenConvert.h"
#include "KRGenTime.h"
#include "KRStvPy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>

namespace KRStvPy {
namespace {

// How the values of a value type are held in an array.
enum class EKind { eBool, eInt32, eDouble, eTime, eDuration, eText };

EKind KindOf(Stv::EValueType type) {
    switch (type) {
        case Stv::eVtBool:
            return EKind::eBool;
        case Stv::eVtInt:
        case Stv::eVtIntOrNone:
            return EKind::eInt32;
        case Stv::eVtDouble:
            return EKind::eDouble;
        case Stv::eVtTime:
            return EKind::eTime;
        case Stv::eVtDuration:
            return EKind::eDuration;
        default:
            return EKind::eText;
    }
}

const char* DtypeOf(EKind kind) {
    switch (kind) {
        case EKind::eBool:
            return "bool";
        case EKind::eInt32:
            return "int32";
        case EKind::eDouble:
            return "float64";
        case EKind::eTime:
            return "M8[ns]";
        case EKind::eDuration:
            return "m8[ns]";
        default:
            return "O";
    }
}

// Times and durations are 100 ns ticks; datetime64[ns] and timedelta64[ns] hold ticks * 100
// where that fits into 64 bits (about 1677-09-21 to 2262-04-11, and +-292 years), beside NaT,
// which is the lowest 64-bit number and no multiple of 100.
constexpr std::int64_t kNsPerTick = 100;
constexpr std::int64_t kMaxTicks = std::numeric_limits<std::int64_t>::max() / kNsPerTick;
constexpr std::int64_t kNaT = std::numeric_limits<std::int64_t>::min();

// The typed values of one array: each slot is written once, with a value or the missing
// marker of its kind (false, 0, NaN, NaT; the empty text for the text kinds).
class Typed {
public:
    Typed(EKind kind, Py_ssize_t n)
        : m_kind(kind), m_array(py::dtype(DtypeOf(kind)), std::vector<Py_ssize_t>{n}) {
        m_data = static_cast<char*>(m_array.mutable_data());
    }

    EKind Kind() const { return m_kind; }
    py::array& Array() { return m_array; }

    // The value read from the canonical text `text` of a value of this kind (the empty text:
    // the empty value, as the library reads it); false, with the slot left alone, for a time
    // or duration outside the span of nanoseconds. The text kinds are set by SetObject.
    bool Set(Py_ssize_t i, const std::wstring& text, Stv::EValueType type) {
        switch (m_kind) {
            case EKind::eBool: {
                bool b = false;
                Gen::convert(text, &b);
                m_data[i] = b ? 1 : 0;
                return true;
            }
            case EKind::eInt32: {
                // The empty value reads as 0, but as -1 for INT_OR_NONE, as the library reads it.
                int n = type == Stv::eVtIntOrNone && text.empty() ? -1 : 0;
                Gen::convert(text, &n);
                Put<std::int32_t>(i, n);
                return true;
            }
            case EKind::eDouble: {
                double d = std::numeric_limits<double>::quiet_NaN();
                Gen::convert(text, &d);
                Put<double>(i, d);
                return true;
            }
            case EKind::eTime:
            case EKind::eDuration: {
                if (text.empty()) {
                    Put<std::int64_t>(i, kNaT);
                    return true;
                }
                std::int64_t ticks = 0;
                if (m_kind == EKind::eTime) {
                    KRGenTime t(KRGenTime::eInitNull);
                    Gen::convert(text, &t);
                    ticks = t.GetTicks();
                } else {
                    KRGenTimeDiff d;
                    Gen::convert(text, &d);
                    ticks = d.GetTimeDiff();
                }
                if (ticks > kMaxTicks || ticks < -kMaxTicks) {
                    return false;
                }
                Put<std::int64_t>(i, ticks * kNsPerTick);
                return true;
            }
            default:
                return true;
        }
    }

    void SetMissing(Py_ssize_t i) {
        switch (m_kind) {
            case EKind::eBool:
                m_data[i] = 0;
                break;
            case EKind::eInt32:
                Put<std::int32_t>(i, 0);
                break;
            case EKind::eDouble:
                Put<double>(i, std::numeric_limits<double>::quiet_NaN());
                break;
            case EKind::eTime:
            case EKind::eDuration:
                Put<std::int64_t>(i, kNaT);
                break;
            default:
                break;
        }
    }

    // Takes over the new reference `o` into slot i of an object array.
    void SetObject(Py_ssize_t i, PyObject* o) {
        PyObject** slot = reinterpret_cast<PyObject**>(m_data) + i;
        PyObject* old = *slot;
        *slot = o;
        Py_XDECREF(old);
    }

private:
    template <class T>
    void Put(Py_ssize_t i, T v) {
        reinterpret_cast<T*>(m_data)[i] = v;
    }

    EKind m_kind;
    py::array m_array;
    char* m_data = nullptr;
};

PyObject* NewRef(PyObject* o) {
    if (o == nullptr) {
        throw py::error_already_set();
    }
    return o;
}

PyObject* StrOf(const std::wstring& text) {
    return NewRef(NewStr(text.data(), text.size()));
}

// A private copy of the definition of `var` to check with (null for None).
std::unique_ptr<KRStvStorageVariable> CopyOf(const PyVar* var) {
    if (var == nullptr) {
        return nullptr;
    }
    return std::make_unique<KRStvUserDefinedVariable>(var->Get()->GetProperties());
}

// Where the texts come from: a 1-D numpy array of str (dtype U, read without the GIL), or
// objects that must each be a str (a 1-D object array, a list or a tuple; read with the GIL).
struct Source {
    // dtype U: the items, `width` code points each, padded with NULs as numpy pads them.
    const char* m_chars = nullptr;
    Py_ssize_t m_width = 0;
    // Object arrays: the item pointers; lists and tuples: m_seq.
    const char* m_objects = nullptr;
    Py_ssize_t m_stride = 0;
    PyObject* m_seq = nullptr;
    Py_ssize_t m_n = 0;

    bool Plain() const { return m_chars != nullptr || m_n == 0; }

    // Text i of a U array, its trailing NULs dropped (they are numpy's padding).
    void Chars(Py_ssize_t i, std::wstring* text) const {
        static_assert(sizeof(wchar_t) == sizeof(Py_UCS4), "texts are read into 32-bit wchar_t");
        text->resize(static_cast<std::size_t>(m_width));
        // Copied, not cast: an item of a structured array's view need not be aligned.
        std::memcpy(text->data(), m_chars + i * m_stride,
                    static_cast<std::size_t>(m_width) * sizeof(wchar_t));
        std::size_t n = text->size();
        while (n > 0 && (*text)[n - 1] == L'\0') {
            --n;
        }
        text->resize(n);
    }

    // Item i of the objects: a borrowed str, or TypeError. A list is read afresh each time:
    // code run between two items (a finalizer, a signal handler) may have changed it.
    PyObject* Object(Py_ssize_t i) const {
        PyObject* o = nullptr;
        if (m_objects != nullptr) {
            std::memcpy(&o, m_objects + i * m_stride, sizeof(o));
        } else if (PyList_Check(m_seq)) {
            if (i >= PyList_GET_SIZE(m_seq)) {
                throw py::value_error("texts: the list became shorter during the check");
            }
            o = PyList_GET_ITEM(m_seq, i);
        } else {
            o = PyTuple_GET_ITEM(m_seq, i);
        }
        if (o == nullptr || !PyUnicode_Check(o)) {
            const char* got = o == nullptr ? "NULL" : Py_TYPE(o)->tp_name;
            PyErr_Format(PyExc_TypeError, "texts[%zd]: expected str, got %s", i, got);
            throw py::error_already_set();
        }
        return o;
    }
};

// The texts argument read as a Source; `keep` holds what it refers to. TypeError for anything
// but str in a 1-D array, list or tuple (bytes arrays included); ValueError for an array that
// is not 1-D.
Source SourceOf(const py::object& texts, py::object* keep) {
    Source s;
    *keep = texts;
    if (PyList_Check(texts.ptr()) || PyTuple_Check(texts.ptr())) {
        s.m_seq = texts.ptr();
        s.m_n = PySequence_Fast_GET_SIZE(texts.ptr());
        return s;
    }
    if (!py::isinstance<py::array>(texts)) {
        throw py::type_error("texts: expected a numpy array, list or tuple of str");
    }
    auto a = py::reinterpret_borrow<py::array>(texts);
    if (a.ndim() != 1) {
        throw py::value_error("texts: expected a 1-D array, got " + std::to_string(a.ndim()) +
                              "-D");
    }
    const py::dtype dt = a.dtype();
    s.m_n = a.shape(0);
    s.m_stride = a.strides(0);
    if (dt.kind() == 'U') {
        if (dt.byteorder() == '>') {
            throw py::value_error("texts: a big-endian array of str; convert it with astype");
        }
        s.m_chars = static_cast<const char*>(a.data());
        s.m_width = static_cast<Py_ssize_t>(dt.itemsize() / sizeof(Py_UCS4));
        return s;
    }
    if (dt.kind() == 'O') {
        s.m_objects = static_cast<const char*>(a.data());
        return s;
    }
    throw py::type_error(std::string("texts: expected an array of str (dtype U or object), got "
                                     "dtype ") +
                         std::string(py::str(py::handle(dt))));
}

// The first text whose value an array cannot hold: a time or duration outside the span of
// nanoseconds.
[[noreturn]] void OutOfSpan(Py_ssize_t i, const std::wstring& text, EKind kind) {
    const py::str shown = ToStr(text);
    PyErr_Format(PyExc_ValueError,
                 "texts[%zd]: %R lies outside what %s can hold (ticks * 100 beyond 64 bits)", i,
                 shown.ptr(),
                 kind == EKind::eTime ? "datetime64[ns] (1677-09-21 to 2262-04-11)"
                                      : "timedelta64[ns] (+-292 years)");
    throw py::error_already_set();
}

// The texts checked per chunk: between two, the GIL is taken back (where it was released)
// and pending signals run, so that Ctrl-C stops a long check.
constexpr Py_ssize_t kChunk = 1 << 16;

// check_array's engine: (results int8, values, display texts or None).
py::tuple CheckArray(const PyVar* var, const py::object& texts, bool display) {
    const std::unique_ptr<KRStvStorageVariable> stv = CopyOf(var);
    py::object keep;
    const Source src = SourceOf(texts, &keep);
    const Py_ssize_t n = src.m_n;
    const Stv::EValueType type = stv ? stv->GetValueType() : Stv::eVtInvalid;
    Typed values(KindOf(type), n);
    py::array_t<std::int8_t> results(n);
    std::int8_t* res = results.mutable_data();
    std::unique_ptr<Typed> shown;
    if (display) {
        shown = std::make_unique<Typed>(EKind::eText, n);
    }
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    const bool objects = values.Kind() == EKind::eText || display;
    const bool nogil = src.Plain() && !objects;
    std::wstring text;
    Py_ssize_t outOfSpan = -1;
    std::wstring outOfSpanText;

    // Checks text i (read into `text`) and fills its slots; false at a value out of span.
    auto one = [&](Py_ssize_t i) {
        if (!objects) {
            // The decision alone, and the text read as the native type: the value check_text
            // gives holds the canonical text of that very reading, which reads back the same.
            const Stv::ECheckResult result = checkers->CheckText(stv.get(), text, nullptr);
            res[i] = static_cast<std::int8_t>(result);
            if (result != Stv::eCheckAccepted) {
                values.SetMissing(i);
                return true;
            }
            return values.Set(i, text, type);
        }
        KRStvValue value;
        std::wstring displayed;
        const Stv::ECheckResult result =
            checkers->CheckText(stv.get(), text, &value, shown ? &displayed : nullptr);
        res[i] = static_cast<std::int8_t>(result);
        const bool accepted = result == Stv::eCheckAccepted;
        if (values.Kind() == EKind::eText) {
            values.SetObject(i, accepted ? StrOf(value.GetAsString()) : StrOf(std::wstring()));
        } else if (!accepted) {
            values.SetMissing(i);
        } else if (!values.Set(i, value.GetAsString(), type)) {
            return false;
        }
        if (shown) {
            shown->SetObject(i, StrOf(accepted ? displayed : std::wstring()));
        }
        return true;
    };

    for (Py_ssize_t begin = 0; begin < n && outOfSpan < 0; begin += kChunk) {
        const Py_ssize_t end = std::min(n, begin + kChunk);
        if (nogil) {
            const py::gil_scoped_release released;
            for (Py_ssize_t i = begin; i < end; ++i) {
                src.Chars(i, &text);
                if (!one(i)) {
                    outOfSpan = i;
                    outOfSpanText = text;
                    break;
                }
            }
        } else {
            for (Py_ssize_t i = begin; i < end; ++i) {
                if (src.m_chars != nullptr) {
                    src.Chars(i, &text);
                } else {
                    ReadText(src.Object(i), &text);
                }
                if (!one(i)) {
                    outOfSpan = i;
                    outOfSpanText = text;
                    break;
                }
            }
        }
        if (PyErr_CheckSignals() != 0) {
            throw py::error_already_set();
        }
    }
    if (outOfSpan >= 0) {
        OutOfSpan(outOfSpan, outOfSpanText, values.Kind());
    }
    return py::make_tuple(results, values.Array(),
                          shown ? py::object(shown->Array()) : py::object(py::none()));
}

// One cell of a key mapping that a frame cannot hold: (key, variable handle, variable name or
// None, text or None, check result or None, why).
py::tuple Problem(std::int32_t key, std::int32_t hstv, const KRStvStorageVariable* stv,
                  const std::wstring* text, py::object result, const char* why) {
    return py::make_tuple(
        key, hstv, stv ? py::object(ToStr(stv->GetName())) : py::object(py::none()),
        text ? py::object(ToStr(*text)) : py::object(py::none()), std::move(result), why);
}

// to_dataframe's engine: (keys ascending, columns, problems); a column is (variable handle,
// name, value type, values, present) for each variable with an entry, ascending by handle,
// its values as check_array holds them, `present` false where the key has no entry.
py::tuple FrameColumns(py::handle container, const KRStvValueContainer& values,
                       const KRStvKeyMapping& mapping, bool emptyAsMissing) {
    const KRStvStorageVariableContainer& stvs = StvContainerOf(container);
    std::vector<KRStvKeyMappingEntry> entries = mapping.GetEntries();
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.m_hstv != b.m_hstv ? a.m_hstv < b.m_hstv : a.m_hstvValueKey < b.m_hstvValueKey;
    });
    std::vector<std::int32_t> keys;
    keys.reserve(entries.size());
    for (const KRStvKeyMappingEntry& e : entries) {
        keys.push_back(e.m_hstvValueKey);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const auto rows = static_cast<Py_ssize_t>(keys.size());
    py::array_t<std::int32_t> keyArray(rows);
    std::copy(keys.begin(), keys.end(), keyArray.mutable_data());

    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    py::list columns;
    py::list problems;
    KRStvValueData data;
    for (std::size_t first = 0; first < entries.size();) {
        const std::int32_t hstv = entries[first].m_hstv;
        std::size_t last = first;
        while (last < entries.size() && entries[last].m_hstv == hstv) {
            ++last;
        }
        const KRStvStorageVariable* stv = stvs.GetStv(hstv);
        if (stv == nullptr) {
            for (std::size_t i = first; i < last; ++i) {
                problems.append(Problem(entries[i].m_hstvValueKey, hstv, nullptr, nullptr,
                                        Member(EEnum::eCheckResult, Stv::eCheckNoVariable),
                                        "no variable has this handle"));
            }
            first = last;
            continue;
        }
        const Stv::EValueType type = stv->GetValueType();
        Typed typed(KindOf(type), rows);
        py::array_t<bool> present(rows);
        bool* has = present.mutable_data();
        std::fill(has, has + rows, false);
        Py_ssize_t row = 0;
        for (std::size_t i = first; i < last; ++i) {
            const KRStvKeyMappingEntry& e = entries[i];
            // Keys of one variable ascend, as the rows do.
            while (keys[static_cast<std::size_t>(row)] != e.m_hstvValueKey) {
                typed.SetMissing(row);
                if (typed.Kind() == EKind::eText) {
                    typed.SetObject(row, NewRef(Py_NewRef(Py_None)));
                }
                ++row;
            }
            const std::int32_t key = e.m_hstvValueKey;
            if (!values.Get(e.m_hstvValue, &data)) {
                problems.append(Problem(key, hstv, stv, nullptr, py::none(),
                                        "the value handle is not in the value container"));
            } else if (data.m_str.empty() && typed.Kind() != EKind::eText && !emptyAsMissing) {
                problems.append(Problem(key, hstv, stv, &data.m_str, py::none(),
                                        "the empty value: a cell of this type cannot tell it "
                                        "from a missing one"));
            } else if (data.m_str.empty() && typed.Kind() != EKind::eText) {
                // Shown as missing, as asked.
            } else {
                KRStvValue value;
                const Stv::ECheckResult result = checkers->CheckText(stv, data.m_str, &value);
                if (result != Stv::eCheckAccepted && result != Stv::eCheckNotAllowed) {
                    problems.append(Problem(key, hstv, stv, &data.m_str,
                                            Member(EEnum::eCheckResult, result),
                                            "the text does not read as the variable's type"));
                } else if (typed.Kind() == EKind::eText) {
                    typed.SetObject(row, StrOf(value.GetAsString()));
                    has[row] = true;
                } else if (!typed.Set(row, value.GetAsString(), type)) {
                    problems.append(Problem(
                        key, hstv, stv, &data.m_str, py::none(),
                        typed.Kind() == EKind::eTime
                            ? "the time lies outside datetime64[ns] (1677-09-21 to 2262-04-11)"
                            : "the duration lies outside timedelta64[ns] (+-292 years)"));
                } else {
                    has[row] = true;
                }
            }
            if (!has[row]) {
                typed.SetMissing(row);
                if (typed.Kind() == EKind::eText) {
                    typed.SetObject(row, NewRef(Py_NewRef(Py_None)));
                }
            }
            ++row;
        }
        for (; row < rows; ++row) {
            typed.SetMissing(row);
            if (typed.Kind() == EKind::eText) {
                typed.SetObject(row, NewRef(Py_NewRef(Py_None)));
            }
        }
        columns.append(py::make_tuple(hstv, ToStr(stv->GetName()), static_cast<int>(type),
                                      typed.Array(), present));
        first = last;
    }
    return py::make_tuple(keyArray, columns, problems);
}

}  // namespace

void BindArrays(py::module_& m) {
    m.def("_check_array", &CheckArray, py::arg("var"), py::arg("texts"), py::arg("display"),
          "The engine of krstv.check_array: (results, values, display texts or None).");
    m.def("_frame_columns", &FrameColumns, py::arg("container"), py::arg("values"),
          py::arg("mapping"), py::arg("empty_as_missing"),
          "The engine of krstv.to_dataframe: (keys, columns, problems).");
}

}  // namespace KRStvPy
