#include "KRStvJson.h"

bool KRStvJsonReader::ReadDefinitions(std::string_view, KRStvStorageVariableContainer*,
                                      std::vector<KRStvJsonProblem>*) {
    return false;
}
bool KRStvJsonReader::ReadValues(std::string_view, const KRStvStorageVariableContainer&,
                                 std::vector<KRStvJsonValue>*, std::vector<KRStvJsonProblem>*) {
    return false;
}
bool KRStvJsonReader::ReadValues(std::string_view, const KRStvStorageVariableContainer&,
                                 KRStvValueContainer*, KRStvKeyMapping*,
                                 std::vector<KRStvJsonProblem>*) {
    return false;
}
bool KRStvJsonReader::ReadDefinitionsFile(const std::filesystem::path&,
                                          KRStvStorageVariableContainer*,
                                          std::vector<KRStvJsonProblem>*) {
    return false;
}
bool KRStvJsonReader::ReadValuesFile(const std::filesystem::path&,
                                     const KRStvStorageVariableContainer&,
                                     std::vector<KRStvJsonValue>*, std::vector<KRStvJsonProblem>*) {
    return false;
}
bool KRStvJsonReader::ReadValuesFile(const std::filesystem::path&,
                                     const KRStvStorageVariableContainer&, KRStvValueContainer*,
                                     KRStvKeyMapping*, std::vector<KRStvJsonProblem>*) {
    return false;
}
std::vector<KRStvJsonProblem> KRStvJsonReader::CheckProperties(const Stv::Properties&) {
    return {};
}
