/// @file
/// Values: the value types, the text payload of a value, reading and canonical writing of
/// payloads, and typed values with their ordering. Values are plain copyable records with no
/// shared state; failures are results (false, the empty text), never exceptions but bad_alloc.
#ifndef KRSTV_VALUE_H_
#define KRSTV_VALUE_H_

#include "KRGenTime.h"
#include "KRStvExport.h"
#include "KRStvFwd.h"

#include <boost/operators.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Stv {

/// The value type of a variable and of a value. The numbers are part of the interface.
enum EValueType : std::int32_t {
    eVtInvalid = -1,    ///< no type: the text is kept as given and never read
    eVtBool = 0,        ///< a flag: "true", "false"
    eVtInt = 1,         ///< a 32-bit signed integer: "42"
    eVtDouble = 2,      ///< an IEEE double: "6.02e+23"
    eVtString = 3,      ///< a text checked against the variable's predefined strings
    eVtTime = 4,        ///< a point in time in UTC: "2026-12-22T16:30:00.25Z"
    eVtDuration = 5,    ///< a signed duration: "1.02:03:04"
    eVtStringFree = 6,  ///< a free text, accepted whatever the predefined strings say
    eVtIntOrNone = 7,   ///< a 32-bit integer or none (the empty value, read as -1)
};

/// The fields of a definition that the checker and the formatter of a value type read, as bits
/// of GetValueTypeUses: a field outside them is kept but changes nothing for that type.
enum EValueTypeUse : std::uint32_t {
    eUsesPredefType = 1U << 0,         ///< the predefinition type (list, range)
    eUsesPredefinedStrings = 1U << 1,  ///< the predefined strings (labels of a bool)
    eUsesPredefinedDoubles = 1U << 2,  ///< the predefined numbers
    eUsesRange = 1U << 3,              ///< the range
    eUsesOtherValueAllowed = 1U << 4,  ///< whether other values are allowed
    eUsesPrecision = 1U << 5,          ///< the precision
    eUsesScientific = 1U << 6,         ///< the scientific flag
    eUsesUnit = 1U << 7,               ///< the value unit, shown after a number
    eUsesMask = 1U << 8,               ///< the format mask of times and durations
};

/// The names of the value types, as documents and messages spell them: "invalid" (-1),
/// "bool", "int", "double", "string", "time", "duration", "string-free", "int-or-none".
/// GetValueTypeName gives null for a number without a name. FindValueType matches exactly
/// (case counts) and, for an unknown name, gives false and leaves *type alone.
///@{
KRSTV_API const wchar_t* GetValueTypeName(EValueType type) noexcept;
KRSTV_API bool FindValueType(std::wstring_view name, EValueType* type) noexcept;
///@}

/// A read-only list of value types in static storage, valid as long as the library is loaded:
/// `for (Stv::EValueType type : Stv::GetValueTypes())`.
struct ValueTypeList {
    const EValueType* m_pFirst;  ///< the first type
    std::size_t m_nCount;        ///< how many there are

    const EValueType* begin() const noexcept { return m_pFirst; }                ///< the first
    const EValueType* end() const noexcept { return m_pFirst + m_nCount; }       ///< past the last
    std::size_t size() const noexcept { return m_nCount; }                       ///< how many
    EValueType operator[](std::size_t i) const noexcept { return m_pFirst[i]; }  ///< the i-th
};

/// Every value type that a value can be read as (0 to 7, not eVtInvalid), ascending by number.
KRSTV_API ValueTypeList GetValueTypes() noexcept;

/// A number that names no value type: one past the highest value type. For callers and tests
/// that need "no such type" without writing a number by hand.
KRSTV_API EValueType GetValueTypeEnd() noexcept;

/// The fields of a definition that the checker and the formatter of `type` read, as
/// EValueTypeUse bits; 0 for eVtInvalid and for a number that is no value type.
KRSTV_API std::uint32_t GetValueTypeUses(EValueType type) noexcept;

/// A unit, physical type or physical unit that is not set: the empty text.
///@{
KRSTV_API extern const std::wstring g_ValueUnitInvalid;
KRSTV_API extern const std::wstring g_PhysTypeInvalid;
KRSTV_API extern const std::wstring g_PhysUnitInvalid;
///@}

}  // namespace Stv

/// The untyped payload of a value: one wide text; the empty text is no value. A moved-from
/// payload is empty; assignment to itself changes nothing.
///
/// Payloads order by their text as a sequence of UTF-16 code units (unsigned 16-bit), on every
/// platform. Where wchar_t holds code points (32 bits), a character above U+FFFF sorts as its
/// surrogate pair, code points above U+10FFFF (and negative wchar_t values, taken as unsigned)
/// sort after every UTF-16 code unit in the order of their numbers, and two texts that spell the
/// same UTF-16 sequence differently (a supplementary character against its two surrogates stored
/// one by one) are told apart by their raw code points. The order is therefore total and agrees
/// with equality of the text.
struct KRStvValueData : boost::totally_ordered<KRStvValueData> {
    /// The empty payload: no value.
    KRStvValueData() = default;
    /// A payload holding a copy of `str`.
    explicit KRStvValueData(const std::wstring& str) : m_str(str) {}
    /// Takes over the text; `str` is left empty.
    explicit KRStvValueData(std::wstring&& str) noexcept : m_str(std::move(str)) { str.clear(); }

    /// Copies and moves the text; a moved-from payload is empty.
    ///@{
    KRStvValueData(const KRStvValueData& other) = default;
    KRStvValueData(KRStvValueData&& other) noexcept : m_str(std::move(other.m_str)) {
        other.m_str.clear();
    }
    /// Strong guarantee: a failed copy leaves the target as it was.
    KRStvValueData& operator=(const KRStvValueData& other) = default;
    /// Takes the text over; `other` is left empty.
    KRStvValueData& operator=(KRStvValueData&& other) noexcept {
        if (this != &other) {
            m_str = std::move(other.m_str);
            other.m_str.clear();
        }
        return *this;
    }
    ///@}
    ~KRStvValueData() = default;

    /// Equal texts, code unit for code unit.
    bool operator==(const KRStvValueData& other) const noexcept { return m_str == other.m_str; }
    /// The UTF-16 code unit order described above.
    KRSTV_API bool operator<(const KRStvValueData& other) const noexcept;

    std::wstring m_str;  ///< the text; empty: no value
};

/// Per-type constants, over the value type number N. Instances exist for -1 (no members) and
/// for 0 to 7; using any other N does not compile. ms_tDefault is what an empty payload reads as.
template <int N>
struct KRStvValueTypeTraits;

/// Stv::eVtInvalid: no constants.
template <>
struct KRStvValueTypeTraits<-1> {};

/// Constants of Stv::eVtBool.
template <>
struct KRStvValueTypeTraits<0> {
    static constexpr int ms_eVt = 0;               ///< the value type number
    static constexpr bool ms_bStringType = false;  ///< not a text type
    static constexpr bool ms_tDefault = false;     ///< what an empty payload reads as
};

/// Constants of Stv::eVtInt.
template <>
struct KRStvValueTypeTraits<1> {
    static constexpr int ms_eVt = 1;               ///< the value type number
    static constexpr bool ms_bStringType = false;  ///< not a text type
    static constexpr int ms_tDefault = 0;          ///< what an empty payload reads as
};

/// Constants of Stv::eVtDouble.
template <>
struct KRStvValueTypeTraits<2> {
    static constexpr int ms_eVt = 2;               ///< the value type number
    static constexpr bool ms_bStringType = false;  ///< not a text type
    static constexpr double ms_tDefault = 0.0;     ///< what an empty payload reads as
};

/// Constants of Stv::eVtString. The defaults of types 3 to 6 are single exported objects, all
/// set up before any code of the library runs (constant initialisation) and read-only afterwards.
template <>
struct KRStvValueTypeTraits<3> {
    static constexpr int ms_eVt = 3;              ///< the value type number
    static constexpr bool ms_bStringType = true;  ///< a text type: every text reads as it
    KRSTV_API static const std::wstring
        ms_tDefault;  ///< what an empty payload reads as: the empty text
};

/// Constants of Stv::eVtTime.
template <>
struct KRStvValueTypeTraits<4> {
    static constexpr int ms_eVt = 4;               ///< the value type number
    static constexpr bool ms_bStringType = false;  ///< not a text type
    KRSTV_API static const KRGenTime ms_tDefault;  ///< what an empty payload reads as: the epoch,
                                                   ///< KRGenTime(KRGenTime::eInitNull)
};

/// Constants of Stv::eVtDuration.
template <>
struct KRStvValueTypeTraits<5> {
    static constexpr int ms_eVt = 5;               ///< the value type number
    static constexpr bool ms_bStringType = false;  ///< not a text type
    KRSTV_API static const KRGenTimeDiff
        ms_tDefault;  ///< what an empty payload reads as: the zero duration
};

/// Constants of Stv::eVtStringFree.
template <>
struct KRStvValueTypeTraits<6> {
    static constexpr int ms_eVt = 6;              ///< the value type number
    static constexpr bool ms_bStringType = true;  ///< a text type: every text reads as it
    KRSTV_API static const std::wstring
        ms_tDefault;  ///< what an empty payload reads as: the empty text
};

/// Constants of Stv::eVtIntOrNone.
template <>
struct KRStvValueTypeTraits<7> {
    static constexpr int ms_eVt = 7;               ///< the value type number
    static constexpr bool ms_bStringType = false;  ///< not a text type
    static constexpr int ms_tDefault = -1;         ///< what an empty payload reads as: none
};

/// Readers of a payload as the native type of value type N (0 to 7; any other N does not
/// compile). `Convert(data, out)`:
/// - an empty payload sets *out to the type's default (KRStvValueTypeTraits<N>::ms_tDefault)
///   and gives false, except for the text types 3 and 6 (empty text, true);
/// - types 3 and 6 copy any other text unchanged and give true;
/// - the other types parse with Gen::convert: true when the whole text reads as the type; on
///   false *out keeps whatever the parse left (Gen leaves the caller's preset).
/// A null `out` gives false and reads nothing.
namespace Stv::detail {
struct KRStvValueDataConvertText {
    using NativeType = std::wstring;
    static bool Convert(const KRStvValueData& data, std::wstring* out) {
        if (out == nullptr) {
            return false;
        }
        *out = data.m_str;  // std::basic_string assignment has no effect when it throws
        return true;
    }
};
}  // namespace Stv::detail

template <int N>
struct KRStvValueDataConvert;

/// Reader of Stv::eVtBool payloads.
template <>
struct KRStvValueDataConvert<0> {
    using NativeType = bool;  ///< the type the payload is read as
    /// Reads `data` into *out as described for KRStvValueDataConvert; true when it reads.
    KRSTV_API static bool Convert(const KRStvValueData& data, bool* out);
};

/// Reader of Stv::eVtInt payloads.
template <>
struct KRStvValueDataConvert<1> {
    using NativeType = int;  ///< the type the payload is read as
    /// Reads `data` into *out as described for KRStvValueDataConvert; true when it reads.
    KRSTV_API static bool Convert(const KRStvValueData& data, int* out);
};

/// Reader of Stv::eVtDouble payloads.
template <>
struct KRStvValueDataConvert<2> {
    using NativeType = double;  ///< the type the payload is read as
    /// Reads `data` into *out as described for KRStvValueDataConvert; true when it reads.
    KRSTV_API static bool Convert(const KRStvValueData& data, double* out);
};

/// Reader of Stv::eVtString payloads: the text unchanged.
template <>
struct KRStvValueDataConvert<3> : Stv::detail::KRStvValueDataConvertText {};

/// Reader of Stv::eVtTime payloads.
template <>
struct KRStvValueDataConvert<4> {
    using NativeType = KRGenTime;  ///< the type the payload is read as
    /// Reads `data` into *out as described for KRStvValueDataConvert; true when it reads.
    KRSTV_API static bool Convert(const KRStvValueData& data, KRGenTime* out);
};

/// Reader of Stv::eVtDuration payloads.
template <>
struct KRStvValueDataConvert<5> {
    using NativeType = KRGenTimeDiff;  ///< the type the payload is read as
    /// Reads `data` into *out as described for KRStvValueDataConvert; true when it reads.
    KRSTV_API static bool Convert(const KRStvValueData& data, KRGenTimeDiff* out);
};

/// Reader of Stv::eVtStringFree payloads: the text unchanged.
template <>
struct KRStvValueDataConvert<6> : Stv::detail::KRStvValueDataConvertText {};

/// Reader of Stv::eVtIntOrNone payloads.
template <>
struct KRStvValueDataConvert<7> {
    using NativeType = int;  ///< the type the payload is read as
    /// Reads `data` into *out as described for KRStvValueDataConvert; true when it reads.
    KRSTV_API static bool Convert(const KRStvValueData& data, int* out);
};

/// Testing and normalising payloads by a value type given at run time. Reentrant; reads only
/// the static defaults.
struct KRStvValueDataUtil {
    /// Whether the payload reads as `type`: true for -1, for every empty payload and, for the
    /// text types 3 and 6, for any text; the parse result for 0, 1, 2, 4, 5 and 7; false for any
    /// other number with a non-empty text.
    KRSTV_API static bool IsType(Stv::EValueType type, const KRStvValueData& data);

    /// Writes the canonical text of `data` read as `type` into *out and returns whether it read:
    /// - a type outside 0 to 7 (-1 included): false, *out untouched;
    /// - 3 and 6: *out becomes the text unchanged (never trimmed), true;
    /// - otherwise the text is parsed into a variable preset to false, 0, 0.0, the epoch or the
    ///   zero duration (0, not -1, for type 7), or set to the type's default for an empty
    ///   payload (false then), and *out becomes the canonical text of that variable whether or
    ///   not the parse succeeded. Example: (eVtInt, "+007") writes "7", true; (eVtIntOrNone, "")
    ///   writes "-1", false.
    /// *out is replaced as a whole or not at all; `out` may be `&data`. A null `out` only
    /// tests.
    KRSTV_API static bool ConvertToType(Stv::EValueType type, const KRStvValueData& data,
                                        KRStvValueData* out);

    /// The payload as it is stored for `type`: unchanged for -1 and for an empty text, the
    /// empty payload for any other number outside 0 to 7, otherwise what the out-parameter form
    /// writes (its success flag dropped).
    KRSTV_API static KRStvValueData ConvertToType(Stv::EValueType type, const KRStvValueData& data);
};

namespace Stv::detail {
/// Lets the library's own checkers and formatters read a payload without the copy that
/// GetAsString makes. Defined inside the library only.
struct KRStvValuePayload;
}  // namespace Stv::detail

/// A value type with a payload that holds the canonical text of the type. Constructors and
/// MakeStvValue accept any type number and any text: the type is stored as passed, and the
/// payload is KRStvValueDataUtil::ConvertToType(type, text) (the text unchanged for -1 and for
/// the text types, the canonical text of what the parse gave or left for 0, 1, 2, 4, 5 and 7,
/// the empty text for any other number). A moved-from value keeps its type and has an empty
/// payload; assignment to itself changes nothing.
///
/// Ordering: operator< orders first by the signed type number; within one type, types outside
/// 0 to 7 (-1 included) are unordered, 3 and 6 compare their texts in the order of
/// KRStvValueData, and the other types compare what their texts read as (a text that does not
/// parse counts as what the parser left in a variable preset to false, 0, 0.0, the epoch or the
/// zero duration; an empty payload as the type's default, -1 for type 7). A double that reads
/// as NaN is neither less nor greater than any value. Equality is the type and the payload text.
///
/// The private members serve the library's collaborators and tests through the access struct
/// KRStvValueAccess, which the library declares a friend but does not define: a component that
/// needs them defines it once per program (usually with static forwarders).
class KRStvValue : public boost::totally_ordered<KRStvValue> {
public:
    /// No type (eVtInvalid) and the empty payload.
    KRStvValue() noexcept = default;
    /// `type` with the canonical text of `text` read as `type` (see the class).
    KRSTV_API KRStvValue(Stv::EValueType type, const std::wstring& text);
    /// Takes the text over where it is stored unchanged; `text` is left empty in every case.
    KRSTV_API KRStvValue(Stv::EValueType type, std::wstring&& text);

    /// Copies type and payload; a move leaves `other` with its type and the empty payload.
    ///@{
    KRStvValue(const KRStvValue& other) = default;
    KRStvValue(KRStvValue&& other) noexcept : m_eVt(other.m_eVt), m_data(std::move(other.m_data)) {}
    ///@}
    /// Strong guarantee: a failed copy leaves the target as it was.
    KRStvValue& operator=(const KRStvValue& other) {
        m_data = other.m_data;
        m_eVt = other.m_eVt;
        return *this;
    }
    /// Takes the payload over; `other` keeps its type with the empty payload.
    KRStvValue& operator=(KRStvValue&& other) noexcept {
        if (this != &other) {
            m_data = std::move(other.m_data);
            m_eVt = other.m_eVt;
        }
        return *this;
    }
    ~KRStvValue() = default;

    /// The value that the matching constructor builds.
    ///@{
    KRSTV_API static KRStvValue MakeStvValue(Stv::EValueType type, std::wstring&& text);
    KRSTV_API static KRStvValue MakeStvValue(Stv::EValueType type, const std::wstring& text);
    ///@}
    /// Builds the value as the constructor does and moves it into *out. True whenever `out` is
    /// not null, also when the text does not read as the type (ask KRStvValueDataUtil::IsType
    /// for that); a null `out` gives false.
    KRSTV_API static bool MakeStvValue(Stv::EValueType type, const std::wstring& text,
                                       KRStvValue* out);

    /// A copy of the payload text: the canonical text of the type, or the empty text.
    std::wstring GetAsString() const { return m_data.m_str; }
    /// The value type, as it was passed.
    Stv::EValueType GetType() const noexcept { return m_eVt; }
    /// Whether the payload is empty, whatever the type.
    bool IsEmpty() const noexcept { return m_data.m_str.empty(); }

    /// The same type and the same payload text.
    friend bool operator==(const KRStvValue& a, const KRStvValue& b) noexcept {
        return a.m_eVt == b.m_eVt && a.m_data == b.m_data;
    }
    friend bool operator<(const KRStvValue& a, const KRStvValue& b);

    /// A total order for sorting and for ordered containers: operator<, except that for
    /// eVtDouble every value that reads as NaN sorts after every number and all NaNs are
    /// equivalent. A strict weak order for every pair of values of every type number (within a
    /// type outside 0 to 7, -1 included, all values are equivalent, as for operator<). Use it
    /// where NaN may occur and an algorithm needs a strict weak order (std::sort, std::set);
    /// operator< keeps IEEE less-than. See KRStvValueLessTotal.
    KRSTV_API bool IsLessTotal(const KRStvValue& other) const;

private:
    friend struct KRStvValueAccess;
    friend struct Stv::detail::KRStvValuePayload;

    KRStvValueData GetData() const { return m_data; }
    // Sets the payload without conversion; the type becomes eVtInvalid.
    void SetData(const KRStvValueData& data) {
        m_data = data;
        m_eVt = Stv::eVtInvalid;
    }
    // Sets type and payload without conversion.
    void SetData(Stv::EValueType type, const KRStvValueData& data) {
        m_data = data;
        m_eVt = type;
    }
    // Raw ordering that never parses: by signed type number, then by the text order of
    // KRStvValueData, for every type number. A strict total order that agrees with ==.
    KRSTV_API bool IsLessFast(const KRStvValue& other) const noexcept;

    Stv::EValueType m_eVt = Stv::eVtInvalid;
    KRStvValueData m_data;
};

/// Typed ordering of values (see KRStvValue). Declared with its export attribute after the
/// class: GCC drops a DLL attribute that only a friend declaration carries.
KRSTV_API bool operator<(const KRStvValue& a, const KRStvValue& b);

/// KRStvValue::IsLessTotal as a comparison object: `std::set<KRStvValue, KRStvValueLessTotal>`.
struct KRStvValueLessTotal {
    /// a.IsLessTotal(b).
    bool operator()(const KRStvValue& a, const KRStvValue& b) const { return a.IsLessTotal(b); }
};

/// A typed value paired with a representation text that its creator supplies; both are stored
/// exactly as passed and change only by assignment as a whole. A moved-from object keeps the
/// value's type, with an empty payload and an empty representation.
class KRStvValueConst {
public:
    /// No type, the empty payload and the empty representation.
    KRStvValueConst() = default;
    /// Copies of `value` and `rep`, stored as passed.
    KRStvValueConst(const KRStvValue& value, const std::wstring& rep)
        : m_value(value), m_strRep(rep) {}
    /// Takes over the payload and the text; `value` keeps its type with an empty payload, `rep`
    /// is left empty.
    KRStvValueConst(KRStvValue&& value, std::wstring&& rep) noexcept
        : m_value(std::move(value)), m_strRep(std::move(rep)) {
        rep.clear();
    }

    /// Copies or takes over value and representation; a moved-from object keeps the value's
    /// type with the empty payload and the empty representation.
    ///@{
    KRStvValueConst(const KRStvValueConst& other) = default;
    KRStvValueConst(KRStvValueConst&& other) noexcept
        : m_value(std::move(other.m_value)), m_strRep(std::move(other.m_strRep)) {
        other.m_strRep.clear();
    }
    /// Strong guarantee: both parts are copied aside before either is replaced.
    KRStvValueConst& operator=(const KRStvValueConst& other) {
        if (this != &other) {
            KRStvValueConst copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    /// Takes over value and representation, as the move constructor does.
    KRStvValueConst& operator=(KRStvValueConst&& other) noexcept {
        if (this != &other) {
            m_value = std::move(other.m_value);
            m_strRep = std::move(other.m_strRep);
            other.m_strRep.clear();
        }
        return *this;
    }
    ///@}
    /// Members go in reverse order: the representation is released before the value.
    ~KRStvValueConst() = default;

    /// A copy of the value's payload text.
    std::wstring GetAsString() const { return m_value.GetAsString(); }
    /// A copy of the representation text.
    std::wstring GetAsStringRep() const { return m_strRep; }
    /// The value's type.
    Stv::EValueType GetType() const noexcept { return m_value.GetType(); }
    /// Whether the value's payload is empty; the representation is not looked at.
    bool IsEmpty() const noexcept { return m_value.IsEmpty(); }
    /// A copy of the typed value.
    KRStvValue GetStvValue() const { return m_value; }

private:
    KRStvValue m_value;
    std::wstring m_strRep;
};

#endif  // KRSTV_VALUE_H_
