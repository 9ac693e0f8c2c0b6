// The JSON Schemas of the two document kinds, embedded from json/schema/ when the tool is built:
// printed byte for byte as the files hold them.
#ifndef KRSTV_TOOL_SCHEMAS_H_
#define KRSTV_TOOL_SCHEMAS_H_

#include <string_view>

namespace KrstvSchemas {

std::string_view Definitions();  // json/schema/definitions.schema.json
std::string_view Values();       // json/schema/values.schema.json

}  // namespace KrstvSchemas

#endif  // KRSTV_TOOL_SCHEMAS_H_
