/*
 * Renders storage variables, or values that belong to them, as indented JSON text in a single
 * string. JsonOut holds nothing but a reference to that string, so its callers keep track of the
 * depth and of whether a comma is due. The public writers share one shape: Head, one element per
 * entry, then Tail, with a `first` flag that turns false once an element is written and so also
 * tells Tail whether the array stayed empty. An entry of a values document refers to its variable
 * by name, plus an index where several variables share that name, and does not contain the handle.
 */
#include "KRStvJson.h"
#include "KRStvJsonText.h"
#include "KRStvKeyMapping.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvValueContainer.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Stv::detail::EField;

// The document's text, written straight into one buffer: fields at a fixed indentation, each
// on its line, ", " between the entries of an array of scalars.
class JsonOut {
public:
    // The string is held by reference and must outlive this object.
    explicit JsonOut(std::string* out) : m_out(*out) {}

    // `"name": ` on a new line at `depth`, after a comma unless it is the object's first field.
    void Field(int depth, std::string_view name, bool first = false) {
        // The comma goes in front of a field instead of behind it, so that no caller has to know
        // which field is the last. Passing the wrong `first` yields invalid JSON.
        if (!first) {
            m_out.push_back(',');
        }
        m_out.push_back('\n');
        m_out.append(static_cast<std::size_t>(depth) * 2, ' ');
        m_out.push_back('"');
        // The name is copied without escaping, so it must be plain text without quotes,
        // backslashes or control characters.
        m_out.append(name);
        m_out.append("\": ");
    }
    void Field(int depth, EField field, bool first = false) {
        Field(depth, Stv::detail::NameOf(field), first);
    }
    void Indent(int depth) {
        m_out.push_back('\n');
        m_out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void Text(std::wstring_view text) { Stv::detail::AppendJsonString(&m_out, text); }
    void Ascii(std::string_view text) { Stv::detail::AppendJsonString(&m_out, text); }
    void Int(std::int32_t number) { m_out.append(std::to_string(number)); }
    void Bool(bool b) { m_out.append(b ? "true" : "false"); }
    void Double(double d) { Stv::detail::AppendJsonDouble(&m_out, d); }
    // The name of `number`, or the number where it has none.
    void Enum(const Stv::detail::JsonNames& names, std::int32_t number) {
        // The tables cover -1 to 63 at most, so a number such as 64 is written bare, without
        // quotes.
        const std::string_view name = Stv::detail::NameOf(names, number);
        if (name.empty()) {
            Int(number);
        } else {
            Ascii(name);
        }
    }
    void Raw(std::string_view text) { m_out.append(text); }

    // The head of a document up to the opening of its array.
    void Head(const char* schema, std::string_view format, std::string_view array) {
        m_out.push_back('{');
        Field(1, "$schema", true);
        Ascii(schema);
        Field(1, "format");
        Ascii(format);
        Field(1, "version");
        Int(Stv::detail::kFormatVersion);
        Field(1, array);
        // The bracket stays on the line of the field name; Element starts a new line by itself,
        // which is what lets Tail turn an untouched array into `[]`.
        m_out.push_back('[');
    }
    // Closes the array (`[]` when it has no element) and the document.
    void Tail(bool empty) {
        if (!empty) {
            Indent(1);
        }
        m_out.append("]\n}\n");
    }
    // Opens an element of the array.
    void Element(bool first) {
        if (!first) {
            m_out.push_back(',');
        }
        // Elements sit at depth 2, so their fields belong at depth 3, which is what WriteVariable,
        // WriteDefinition and WriteValue pass.
        Indent(2);
        m_out.push_back('{');
    }
    void EndElement() {
        Indent(2);
        m_out.push_back('}');
    }

private:
    std::string& m_out;
};

// Appends the part of a definition that the non-system kinds have in common. Its first field
// already starts with a comma, so the object must hold a field before this is called;
// WriteVariable sees to that with the kind. The order of the calls follows EField.
void WriteDefinition(JsonOut* out, const Stv::Properties& p) {
    out->Field(3, EField::eName);
    out->Text(p.m_strName);
    out->Field(3, EField::eDescription);
    out->Text(p.m_strDescription);
    out->Field(3, EField::eScope);
    out->Int(p.m_eScope);
    out->Field(3, EField::eValueType);
    out->Enum(Stv::detail::ValueTypeNames(), p.m_eValueType);
    out->Field(3, EField::eUnit);
    out->Text(p.m_strValueUnit);
    out->Field(3, EField::eUpdate);
    out->Enum(Stv::detail::UpdateNames(), p.m_eValueUpdate);
    out->Field(3, EField::ePredefType);
    out->Enum(Stv::detail::PredefTypeNames(), p.m_ePredefType);
    out->Field(3, EField::ePredefinedStrings);
    // Both predefined lists are written whatever the value type is, and an empty one as `[]`.
    out->Raw("[");
    for (std::size_t i = 0; i < p.m_vecPredefinedString.size(); ++i) {
        if (i != 0) {
            out->Raw(", ");
        }
        out->Text(p.m_vecPredefinedString[i]);
    }
    out->Raw("]");
    out->Field(3, EField::ePredefinedNumbers);
    out->Raw("[");
    for (std::size_t i = 0; i < p.m_vecPredefinedDouble.size(); ++i) {
        if (i != 0) {
            out->Raw(", ");
        }
        out->Double(p.m_vecPredefinedDouble[i]);
    }
    out->Raw("]");
    out->Field(3, EField::eRange);
    out->Raw("{");
    // The nested object starts its commas afresh, hence `true` for its first field. A bound that
    // is infinite or NaN comes out as a quoted string.
    out->Field(4, "min", true);
    out->Double(p.m_range.m_dMin);
    out->Field(4, "max");
    out->Double(p.m_range.m_dMax);
    out->Indent(3);
    out->Raw("}");
    out->Field(3, EField::eOtherValuesAllowed);
    out->Bool(p.m_bOtherValueAllowed);
    out->Field(3, EField::ePrecision);
    out->Int(p.m_notation.m_lPrecision);
    out->Field(3, EField::eScientific);
    out->Bool(p.m_notation.m_bScientific);
    out->Field(3, EField::eMask);
    out->Text(p.m_notation.m_strFormat);
    out->Field(3, EField::eEditable);
    out->Bool(p.m_bEditable);
}

// Writes the fields of one variable between Element and EndElement. The kind comes first, then the
// kind's own fields, then the common definition, which a system variable does not get.
void WriteVariable(JsonOut* out, KRStvStorageVariable* stv) {
    // A class of its own that is none of the four kinds is written as what it holds: a user
    // variable's definition.
    Stv::EStvKind kind = Stv::GetStvKind(*stv);
    kind = kind == Stv::eStvKindInvalid ? Stv::eStvKindUser : kind;
    out->Field(3, EField::eKind, true);
    out->Ascii(Stv::detail::NameOf(Stv::detail::KindNames(), kind));
    // The casts in the cases are unchecked: each relies on GetStvKind having named the class the
    // object really has. A new kind with fields of its own needs a case here, or it falls to the
    // default and loses them.
    switch (kind) {
        case Stv::eStvKindSystem:
            out->Field(3, EField::eType);
            out->Int(static_cast<const KRStvSystemVariable*>(stv)->GetTypeSysv());
            // This returns where the other cases break, so that a system variable is written with
            // its kind and type alone.
            return;
        case Stv::eStvKindPhysStream: {
            const auto* phys = static_cast<const KRStvPhysStreamVariable*>(stv);
            out->Field(3, EField::ePhysType);
            out->Text(phys->GetPhysType());
            out->Field(3, EField::ePhysUnit);
            out->Text(phys->GetPhysUnit());
            // Leaving the switch leads on to the common definition.
            break;
        }
        case Stv::eStvKindStream:
            out->Field(3, EField::eStreamType);
            out->Int(static_cast<const KRStvStreamVariable*>(stv)->GetStrvType());
            break;
        default:
            break;
    }
    WriteDefinition(out, stv->GetProperties());
}

// The handles of the variables of each name, ascending, asked of the container once a name, so
// that many entries of one shared name cost no more than one each.
class SharedNames {
public:
    // The lists are cached for the life of this object, so the container must neither change nor
    // go away while it is in use.
    explicit SharedNames(const KRStvStorageVariableContainer& stvs) : m_stvs(stvs) {}

    // Which of the variables of its name `hstv` is, where several share it; -1 otherwise.
    std::int32_t NameIndex(const std::wstring& name, std::int32_t hstv) {
        auto it = m_handles.find(name);
        if (it == m_handles.end()) {
            // Only a name not seen before reaches the container; emplace hands back the new
            // element, which saves a second lookup.
            it = m_handles.emplace(name, m_stvs.GetHstvsByName(name)).first;
        }
        const std::vector<std::int32_t>& handles = it->second;
        // A name held by one variable needs no index, and WriteValue then leaves the field out.
        if (handles.size() < 2) {
            return -1;
        }
        // With the handles 3, 7 and 9, hstv 7 gives 1. The binary search needs the list ascending
        // and hstv in it; for a handle that is missing it would return the place where it would be
        // inserted.
        return static_cast<std::int32_t>(std::lower_bound(handles.begin(), handles.end(), hstv) -
                                         handles.begin());
    }

private:
    const KRStvStorageVariableContainer& m_stvs;
    std::unordered_map<std::wstring, std::vector<std::int32_t>> m_handles;
};

// One entry of a values document; false, and nothing written, when `hstv` is not in `stvs`.
bool WriteValue(JsonOut* out, const KRStvStorageVariableContainer& stvs, SharedNames* names,
                std::int32_t hstv, std::int32_t key, const KRStvValueData& data, bool first) {
    // The lookup comes before any output, so a refused entry leaves no half-written element and
    // the caller's `first` stays right.
    const KRStvStorageVariable* stv = stvs.GetStv(hstv);
    if (stv == nullptr) {
        return false;
    }
    out->Element(first);
    out->Field(3, "variable", true);
    out->Text(stv->GetName());
    // Where several variables share the name: which of them, in handle order.
    const std::int32_t nameIndex = names->NameIndex(stv->GetName(), hstv);
    if (nameIndex >= 0) {
        out->Field(3, "nameIndex");
        out->Int(nameIndex);
    }
    out->Field(3, "value");
    // The data is converted to the variable's own value type first, and the result goes out as a
    // JSON string for every type, numbers included.
    out->Text(KRStvValueDataUtil::ConvertToType(stv->GetValueType(), data).m_str);
    // A key of -1 means that the entry has none, so the field is omitted.
    if (key != -1) {
        out->Field(3, "key");
        out->Int(key);
    }
    out->EndElement();
    return true;
}

}  // namespace

std::string KRStvJsonWriter::WriteDefinitions(const KRStvStorageVariableContainer& stvs) {
    std::string text;
    JsonOut out(&text);
    out.Head(GetDefinitionsSchemaId(), Stv::detail::kFormatDefinitions, "variables");
    bool first = true;
    // The variables appear in the container's iteration order. The pointer in it->second is
    // dereferenced without a test, so the container must hold no null.
    for (auto it = stvs.GetIteratorBegin(); it != stvs.GetIteratorEnd(); ++it) {
        out.Element(first);
        WriteVariable(&out, it->second);
        out.EndElement();
        first = false;
    }
    out.Tail(first);
    return text;
}

// Keeps the caller's order and writes repeated entries as often as they occur; a value whose
// handle is not in `stvs` is skipped silently.
std::string KRStvJsonWriter::WriteValues(const KRStvStorageVariableContainer& stvs,
                                         const std::vector<KRStvJsonValue>& values) {
    std::string text;
    JsonOut out(&text);
    out.Head(GetValuesSchemaId(), Stv::detail::kFormatValues, "values");
    bool first = true;
    SharedNames names(stvs);
    for (const KRStvJsonValue& value : values) {
        // The flag changes only when an element was really written. If the first value is skipped,
        // the second still counts as first and gets no leading comma.
        if (WriteValue(&out, stvs, &names, value.m_hstv, value.m_lKey,
                       KRStvValueData(value.m_value.GetAsString()), first)) {
            first = false;
        }
    }
    out.Tail(first);
    return text;
}

std::string KRStvJsonWriter::WriteValues(const KRStvStorageVariableContainer& stvs,
                                         const KRStvValueContainer& values,
                                         const KRStvKeyMapping& mapping) {
    // This vector is a local copy, so sorting it leaves the mapping as it is.
    std::vector<KRStvKeyMappingEntry> entries = mapping.GetEntries();
    std::sort(entries.begin(), entries.end(),
              [](const KRStvKeyMappingEntry& a, const KRStvKeyMappingEntry& b) {
                  // Sorting by value handle first, then by the entries' own order, keeps the
                  // document independent of the order in which GetEntries lists them.
                  if (a.m_hstvValue != b.m_hstvValue) {
                      return a.m_hstvValue < b.m_hstvValue;
                  }
                  return a < b;
              });
    std::string text;
    JsonOut out(&text);
    out.Head(GetValuesSchemaId(), Stv::detail::kFormatValues, "values");
    bool first = true;
    KRStvValueData data;
    SharedNames names(stvs);
    for (const KRStvKeyMappingEntry& entry : entries) {
        // `data` is reused from one pass to the next, so it is reset when there is no value;
        // otherwise the entry would repeat the previous one's. The entry is still written, with a
        // default value.
        if (!values.Get(entry.m_hstvValue, &data)) {
            data = KRStvValueData();
        }
        // Two handles are at work: m_hstvValue found the data above, while m_hstv names the
        // variable that appears in the document and decides the type.
        if (WriteValue(&out, stvs, &names, entry.m_hstv, entry.m_hstvValueKey, data, first)) {
            first = false;
        }
    }
    out.Tail(first);
    return text;
}

const char* KRStvJsonWriter::GetDefinitionsSchemaId() noexcept {
    // The 1 at the end is part of the literal and is not derived from kFormatVersion, so a new
    // format version means changing both, here and in the values id.
    return "urn:krstv:schema:definitions:1";
}

const char* KRStvJsonWriter::GetValuesSchemaId() noexcept {
    return "urn:krstv:schema:values:1";
}

std::int32_t KRStvJsonWriter::GetFormatVersion() noexcept {
    return Stv::detail::kFormatVersion;
}
