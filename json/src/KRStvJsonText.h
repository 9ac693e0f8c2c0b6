// Internals of the JSON library shared by the reader and the writer: the names of the
// enumerations in a document, wide texts to and from UTF-8 JSON strings, and numbers to and from
// their JSON texts. Not exported.
#ifndef KRSTVJSON_TEXT_H_
#define KRSTVJSON_TEXT_H_

#include "KRStvUtf8.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Stv::detail {

// The format names and schema ids of the two document kinds.
inline constexpr std::string_view kFormatDefinitions = "krstv-definitions";
inline constexpr std::string_view kFormatValues = "krstv-values";
inline constexpr std::int32_t kFormatVersion = 1;

// A name of a document and the number it stands for.
struct JsonName {
    std::string m_name;
    std::int32_t m_lNumber;
};

// The names that documents give the core's enumerations, taken from the core (the value types'
// "invalid" included, the names of the update modes, the predefinition types and the variable
// kinds), each in the order of its numbers; made once, on first use. A number without a name is
// written as the number (update mode, predefinition type) or refused by the reader (the others).
using JsonNames = std::vector<JsonName>;
const JsonNames& ValueTypeNames();
const JsonNames& UpdateNames();
const JsonNames& PredefTypeNames();
const JsonNames& KindNames();

// The name of `number` in `names`, or empty.
std::string_view NameOf(const JsonNames& names, std::int32_t number) noexcept;

// The number of `name` in `names`, or nothing.
std::optional<std::int32_t> NumberOf(const JsonNames& names, std::string_view name) noexcept;

// The fields of a variable in a definitions document, in the order in which the writer writes
// them (the kind's own fields after `kind`).
enum class EField : std::uint8_t {
    eKind,
    eType,
    eStreamType,
    ePhysType,
    ePhysUnit,
    eName,
    eDescription,
    eScope,
    eValueType,
    eUnit,
    eUpdate,
    ePredefType,
    ePredefinedStrings,
    ePredefinedNumbers,
    eRange,
    eOtherValuesAllowed,
    ePrecision,
    eScientific,
    eMask,
    eEditable,
    eCount
};
inline constexpr std::string_view kFieldNames[] = {"kind",
                                                   "type",
                                                   "streamType",
                                                   "physType",
                                                   "physUnit",
                                                   "name",
                                                   "description",
                                                   "scope",
                                                   "valueType",
                                                   "unit",
                                                   "update",
                                                   "predefType",
                                                   "predefinedStrings",
                                                   "predefinedNumbers",
                                                   "range",
                                                   "otherValuesAllowed",
                                                   "precision",
                                                   "scientific",
                                                   "mask",
                                                   "editable"};
static_assert(std::size(kFieldNames) == static_cast<std::size_t>(EField::eCount));

constexpr std::string_view NameOf(EField field) noexcept {
    return kFieldNames[static_cast<std::size_t>(field)];
}

// The JSON strings and UTF-8 of texts: KRStvUtf8.h (AppendJsonString, AppendUtf8, ...).

// Appends the shortest text that reads back as `value`, "-0" for minus zero; NaN and the
// infinities as the JSON strings "NaN", "Infinity", "-Infinity".
void AppendJsonDouble(std::string* out, double value);

// The same texts as wide text, for messages: "125", "-0", "NaN", "Infinity".
std::wstring DoubleToWide(double value);

// One `\u0000` escape of a document: where its backslash lies and which code unit it stands
// for: 0, or the lone surrogate that stood there before the reader rewrote it.
struct NulEscape {
    std::size_t m_offset;
    std::uint16_t m_unit;
};

// Rewrites every lone surrogate escape of the JSON text in place into `\u0000` (same length, so
// positions stay), and lists every `\u0000` escape, in document order, in *pEscapes.
void RewriteLoneSurrogates(char* text, std::size_t size, std::vector<NulEscape>* pEscapes);

// The wide text of valid UTF-8 `utf8`, the decoded content of a string that starts at byte
// `offset` of the document; each NUL in it takes the next entry of `escapes` from the first
// one at or after `offset`.
std::wstring DecodeUtf8(std::string_view utf8, std::size_t offset,
                        const std::vector<NulEscape>& escapes);

// Wide text of ASCII or UTF-8 without NULs, for messages.
std::wstring WidenUtf8(std::string_view utf8);

// How the JSON text of a number of a document reads: exactly (a double rounds as JSON numbers
// do, an integer field takes any number whose value is an integer within int32: 1.0, 2E0, -0);
// or why not. A zero with any exponent (0e400) is 0; a non-zero number that rounds to zero
// (1e-400) is too small, as one beyond the largest double is too large.
enum class ENumberRead : std::uint8_t { eRead, eTooLarge, eTooSmall, eNotInteger };
ENumberRead ParseJsonDouble(std::string_view text, double* out) noexcept;
ENumberRead ParseJsonInt32(std::string_view text, std::int32_t* out) noexcept;

}  // namespace Stv::detail

#endif  // KRSTVJSON_TEXT_H_
