/*
 * Reads a values document against the variables of a container and delivers either a plain list or
 * entries in a value container with their key mapping. Elements stream through one reader, which
 * resolves the variable's name to a handle, checks the text against that variable and, given a
 * mapping, refuses handle and key pairs already taken. Problems gather in a shared context, so
 * reading goes on after an error, but results are handed over only when the whole document had
 * none. The container form reads into a local list first and undoes its own additions if one
 * fails.
 */
#include "KRStvJson.h"
#include "KRStvJsonReaderRules.h"
#include "KRStvJsonReaderSyntax.h"
#include "KRStvJsonText.h"
#include "KRStvKeyMapping.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvValueChecker.h"
#include "KRStvValueContainer.h"

#include <functional>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

using namespace Stv::detail;

// Packs both numbers into 64 bits, the first in the upper half: (1, -1) gives 0x00000001FFFFFFFF.
// The step through uint32 keeps a negative second number from sign-extending over the first.
struct PairHash {
    std::size_t operator()(const std::pair<std::int32_t, std::int32_t>& p) const noexcept {
        return std::hash<std::uint64_t>()(
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.first)) << 32) |
            static_cast<std::uint32_t>(p.second));
    }
};

// The values of a values document, checked against the variables as their elements arrive.
class ValueReader : public ElementReader {
public:
    ValueReader(NodeReader* nodes, ReadContext* context, const KRStvStorageVariableContainer& stvs,
                const KRStvKeyMapping* pMapping)
        : m_nodes(nodes), m_context(context), m_stvs(stvs), m_pMapping(pMapping) {}

    // Checks run from shape to meaning: fields and their types, then the name, nameIndex, the
    // text, and last the pair of handle and key. A failing stage ends the element, since the later
    // ones use its result.
    void Read(const Node* nodes, std::int32_t index) override {
        // The order is fixed: found[0] to found[3] are used by position below, and the first two
        // fields are the required ones.
        static constexpr std::string_view kFields[] = {"variable", "value", "key", "nameIndex"};
        const Pointer pointer("values", index);
        std::uint32_t found[4];
        // Unknown or duplicate fields still give true here. They only mark the context, so the
        // rest of the element is checked too and its value is dropped at the end.
        if (!m_nodes->Members(nodes, 0, pointer, kFields, found)) {
            return;
        }
        bool ok = true;
        for (std::size_t f = 0; f < 2; ++f) {
            if (found[f] == 0) {
                m_nodes->Missing(nodes[0], pointer, kFields[f]);
                ok = false;
            }
        }
        std::wstring name;
        std::wstring text;
        KRStvJsonValue value;
        const Pointer variablePointer = pointer.Field("variable");
        const Pointer valuePointer = pointer.Field("value");
        const Pointer keyPointer = pointer.Field("key");
        // `&& ok` stands last so that each field present is read, and its problem reported, even
        // after an earlier one failed. An absent field passes here; a missing required one has
        // cleared `ok` already.
        ok = (found[0] == 0 || m_nodes->String(nodes[found[0]], variablePointer, &name)) && ok;
        ok = (found[1] == 0 || m_nodes->String(nodes[found[1]], valuePointer, &text)) && ok;
        ok = (found[2] == 0 || m_nodes->Int32(nodes[found[2]], keyPointer, &value.m_lKey)) && ok;
        const Pointer nameIndexPointer = pointer.Field("nameIndex");
        std::int32_t nameIndex = 0;
        ok = (found[3] == 0 || m_nodes->Int32(nodes[found[3]], nameIndexPointer, &nameIndex)) && ok;
        if (!ok) {
            return;
        }
        const std::vector<std::int32_t>& handles = HandlesOf(name);
        if (handles.empty()) {
            m_nodes->Error(nodes[found[0]], variablePointer,
                           L"no variable is named " + Quoted(name));
            return;
        }
        const auto count = static_cast<std::int32_t>(handles.size());
        // An absent nameIndex is 0 and there is at least one handle, so this fails only when the
        // field is present and found[3] is a real node. With three handles, 0 to 2 pass and 3 is
        // an error.
        if (nameIndex < 0 || nameIndex >= count) {
            m_nodes->Error(nodes[found[3]], nameIndexPointer,
                           count == 1
                               ? L"only one variable is named " + Quoted(name) +
                                     L": \"nameIndex\" can only be 0"
                               : std::to_wstring(count) + L" variables are named " + Quoted(name) +
                                     L": \"nameIndex\" is 0 to " + std::to_wstring(count - 1));
            return;
        }
        // An explicit "nameIndex": 0 picks the same variable without the warning.
        if (count > 1 && found[3] == 0) {
            m_nodes->Warning(nodes[found[0]], variablePointer,
                             std::to_wstring(count) + L" variables are named " + Quoted(name) +
                                 L": the value goes to the first; \"nameIndex\" names another");
        }
        value.m_hstv = handles[static_cast<std::size_t>(nameIndex)];
        const KRStvStorageVariable* stv = m_stvs.GetStv(value.m_hstv);
        switch (KRStvValueCheckerContainer::Instance()->CheckText(stv, text, &value.m_value)) {
            case Stv::eCheckAccepted:
                break;
            case Stv::eCheckUnreadable:
                m_nodes->Error(nodes[found[1]], valuePointer,
                               Quoted(text) + L" does not read as " +
                                   Quoted(ValueTypeName(stv->GetValueType())));
                return;
            default:
                // The value reads, and a value container holds it as it stands (the writer writes
                // what it holds), only the variable would refuse it as input.
                m_nodes->Warning(nodes[found[1]], valuePointer,
                                 Quoted(text) + L" is not allowed for the variable " +
                                     Quoted(name) + L"; it is read as it stands");
                break;
        }
        // Without a mapping, pairs are not compared, so a list may hold the same variable and key
        // more than once.
        if (m_pMapping != nullptr) {
            const std::pair<std::int32_t, std::int32_t> pair(value.m_hstv, value.m_lKey);
            // Made only for an error: most values have none.
            const auto what = [&value] {
                return value.m_lKey == -1 ? std::wstring(L"a value without a key")
                                          : L"a value with key " + std::to_wstring(value.m_lKey);
            };
            // The problem points at the key when there is one, otherwise at the whole element.
            const Node& at = found[2] != 0 ? nodes[found[2]] : nodes[0];
            const Pointer& atPointer = found[2] != 0 ? keyPointer : pointer;
            if (m_pMapping->Has(pair.first, pair.second)) {
                m_nodes->Error(at, atPointer,
                               Quoted(name) + L" has " + what() + L" in the key mapping already");
                return;
            }
            // A failed emplace leaves the first index in place. If elements 2, 5 and 8 share a
            // pair, the errors at 5 and 8 both name /values/2.
            const auto [it, added] = m_pairs.emplace(pair, index);
            if (!added) {
                m_nodes->Error(at, atPointer,
                               Quoted(name) + L" has " + what() + L" already (/values/" +
                                   std::to_wstring(it->second) + L")");
                return;
            }
        }
        // The flag covers the whole document: after the first error, wherever it was, no more
        // values are kept, and elements are read for their problems alone.
        if (!m_context->HasError()) {
            m_values.push_back(std::move(value));
        }
    }

    std::vector<KRStvJsonValue>& GetValues() noexcept { return m_values; }

private:
    // The handles of the variables of a name, ascending (a container may hold a name twice),
    // asked of the container once a name: many values of one name, shared by many variables,
    // cost no more than one each.
    const std::vector<std::int32_t>& HandlesOf(const std::wstring& name) {
        const auto known = m_handles.find(name);
        if (known != m_handles.end()) {
            return known->second;
        }
        // A name without variables is stored too, with its empty list. References to the map's
        // elements survive a rehash and nothing is erased, so the caller can hold the result.
        return m_handles.emplace(name, m_stvs.GetHstvsByName(name)).first->second;
    }

    NodeReader* m_nodes;
    ReadContext* m_context;
    const KRStvStorageVariableContainer& m_stvs;
    const KRStvKeyMapping* m_pMapping;
    std::unordered_map<std::wstring, std::vector<std::int32_t>> m_handles;
    // Maps each handle and key met so far in this document to the index of the element that had it
    // first.
    std::unordered_map<std::pair<std::int32_t, std::int32_t>, std::int32_t, PairHash> m_pairs;
    std::vector<KRStvJsonValue> m_values;
};

// The reading of a values document, shared by both forms.
bool ReadValuesImpl(std::string_view document, const KRStvStorageVariableContainer& stvs,
                    const KRStvKeyMapping* pMapping, std::vector<KRStvJsonValue>* pValues,
                    std::vector<KRStvJsonProblem>* pProblems) {
    return Stv::detail::ReadDocument(
        document, Stv::detail::kFormatValues, "values", pProblems,
        [&](NodeReader* nodes, ReadContext* context) {
            // Runs once for each pass, so a second pass starts with no pairs noted and does not
            // take the first pass's values for duplicates.
            return ValueReader(nodes, context, stvs, pMapping);
        },
        [&](ValueReader& reader) {
            // With no list to fill, the document is still checked in full and the result still
            // tells whether it had errors.
            if (pValues == nullptr) {
                return;
            }
            std::vector<KRStvJsonValue>& values = reader.GetValues();
            // Values the caller already has stay in front; an empty list simply takes over the
            // reader's.
            if (pValues->empty()) {
                *pValues = std::move(values);
            } else {
                pValues->insert(pValues->end(), std::make_move_iterator(values.begin()),
                                std::make_move_iterator(values.end()));
            }
        });
}

}  // namespace

bool KRStvJsonReader::ReadValues(std::string_view document,
                                 const KRStvStorageVariableContainer& stvs,
                                 std::vector<KRStvJsonValue>* pValues,
                                 std::vector<KRStvJsonProblem>* pProblems) {
    return ReadValuesImpl(document, stvs, nullptr, pValues, pProblems);
}

// With either target null nothing is stored, and true means only that the document had no errors;
// a mapping given alone is still checked for taken pairs.
bool KRStvJsonReader::ReadValues(std::string_view document,
                                 const KRStvStorageVariableContainer& stvs,
                                 KRStvValueContainer* pValues, KRStvKeyMapping* pMapping,
                                 std::vector<KRStvJsonProblem>* pProblems) {
    std::vector<KRStvJsonValue> values;
    if (!ReadValuesImpl(document, stvs, pMapping, &values, pProblems)) {
        return false;
    }
    if (pValues == nullptr || pMapping == nullptr) {
        return true;
    }
    // Runs parallel to `values`: added[i] is the handle given to values[i], which the undo below
    // relies on.
    std::vector<std::int32_t> added;
    added.reserve(values.size());
    for (KRStvJsonValue& value : values) {
        const std::int32_t h = pValues->Add(KRStvValueData(value.m_value.GetAsString()));
        // Pairs that the mapping holds or the document repeats were refused during the read. The
        // mapping is not touched when the container gave no handle.
        if (h == -1 || !pMapping->Add(value.m_hstv, value.m_lKey, h)) {
            // No handle was free: what was added goes again.
            if (h != -1) {
                // This handle is not in `added` yet, so the loop below would miss it.
                pValues->Delete(h);
            }
            // If the fourth value fails, `added` holds three handles, and the pairs and entries of
            // values[0] to values[2] are taken out; what was there before the call is left alone.
            for (std::size_t i = 0; i < added.size(); ++i) {
                pMapping->Remove(values[i].m_hstv, values[i].m_lKey);
                pValues->Delete(added[i]);
            }
            if (pProblems != nullptr) {
                KRStvJsonProblem problem;
                problem.m_strMessage = L"the value container has no free handle";
                pProblems->push_back(std::move(problem));
            }
            return false;
        }
        added.push_back(h);
    }
    return true;
}
