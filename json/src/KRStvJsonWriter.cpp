#include "KRStvJson.h"

std::string KRStvJsonWriter::WriteDefinitions(const KRStvStorageVariableContainer&) {
    return {};
}
std::string KRStvJsonWriter::WriteValues(const KRStvStorageVariableContainer&,
                                         const std::vector<KRStvJsonValue>&) {
    return {};
}
std::string KRStvJsonWriter::WriteValues(const KRStvStorageVariableContainer&,
                                         const KRStvValueContainer&, const KRStvKeyMapping&) {
    return {};
}
bool KRStvJsonWriter::WriteFile(const std::filesystem::path&, std::string_view) {
    return false;
}
const char* KRStvJsonWriter::GetDefinitionsSchemaId() noexcept {
    return "urn:krstv:schema:definitions:1";
}
const char* KRStvJsonWriter::GetValuesSchemaId() noexcept {
    return "urn:krstv:schema:values:1";
}
std::int32_t KRStvJsonWriter::GetFormatVersion() noexcept {
    return 1;
}
