// Internals of the JSON reader, its rules: what a definition means, as errors and warnings
// at the fields they concern. Not exported.
#ifndef KRSTVJSON_READER_RULES_H_
#define KRSTVJSON_READER_RULES_H_

#include "KRStvJson.h"
#include "KRStvJsonText.h"
#include "KRStvProperties.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Stv::detail {

// The problems of a definition: each with the field it concerns and, in a list, the entry.
using PropertiesSink = std::function<void(EField field, std::int32_t entry,
                                          Stv::EJsonSeverity severity, std::wstring message)>;

// Every problem of the definition `p`, in the order of its fields.
void CheckPropertiesImpl(const Stv::Properties& p, const PropertiesSink& sink);

// The pointer of a field of a variable, relative to it: "/range", "/predefinedNumbers/3".
std::wstring FieldPointer(EField field, std::int32_t entry);

// The document's name of a value type, for messages.
std::wstring ValueTypeName(std::int32_t type);

}  // namespace Stv::detail

#endif  // KRSTVJSON_READER_RULES_H_
