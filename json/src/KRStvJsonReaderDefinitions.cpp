/*
 * Turns the elements of a document's "variables" array into storage variables. For each element,
 * the fields are located and read by type into Stv::Properties, then the rules for properties are
 * checked, and then the factory makes the variable. Made variables wait in the reader until Commit
 * hands them to the container. Without a container the same checks run, but no variable is kept.
 * Names are recorded across elements as views, so the strings behind them must stay in place
 * during the read.
 */
#include "KRStvJson.h"
#include "KRStvJsonReaderRules.h"
#include "KRStvJsonReaderSyntax.h"
#include "KRStvJsonText.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvStorageVariablesFactory.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

using namespace Stv::detail;

// The variables of a definitions document, made as their elements arrive and kept aside
// until the whole document has been read.
class VariableReader : public ElementReader {
public:
    // `size`: the document's, from which the number of variables is guessed.
    VariableReader(NodeReader* nodes, ReadContext* context, bool bMake, std::size_t size)
        : m_nodes(nodes), m_context(context), m_bMake(bMake) {
        // One variable per 256 bytes is assumed, so a document of 65536 bytes reserves room for
        // 256 names. A wrong guess costs a rehash or some memory, not correctness.
        m_names.reserve(size / 256);
    }

    // Checks one element and records its name if it passes. A bad field sets m_bElementError
    // instead of returning, so that one read reports the problems of the other fields as well.
    void Read(const Node* nodes, std::int32_t index) override {
        const Pointer pointer("variables", index);
        // One slot per field name, holding the index of the field's value node. 0 means absent,
        // which is unambiguous because node 0 is the element itself.
        std::uint32_t found[std::size(Stv::detail::kFieldNames)];
        m_bElementError = false;
        if (!m_nodes->Members(nodes, 0, pointer, Stv::detail::kFieldNames, found)) {
            return;
        }
        // The slots are indexed by EField, so its values must keep the order of kFieldNames.
        const auto at = [&](EField f) { return found[static_cast<std::size_t>(f)]; };
        const auto fieldPointer = [&](EField f) { return pointer.Field(Stv::detail::NameOf(f)); };
        // Without a known kind, the fields present are still judged by their types; what the
        // kind requires or allows is not.
        std::int32_t kindNumber = -1;
        if (at(EField::eKind) == 0) {
            m_nodes->Missing(nodes[0], pointer, "kind");
        } else if (!m_nodes->Enum(nodes[at(EField::eKind)], fieldPointer(EField::eKind),
                                  Stv::detail::KindNames(), false, L"the kind", &kindNumber)) {
            // Set again so that a failed read cannot leave a kind behind.
            kindNumber = -1;
        }
        const bool known = kindNumber >= 0;
        const auto kind = static_cast<Stv::EStvKind>(kindNumber);
        // The fields of the kind: a system variable has its type only; the others a
        // definition, a stream its stream type, a physical stream its physical type and unit.
        for (std::size_t f = 0; f < std::size(found); ++f) {
            const auto field = static_cast<EField>(f);
            if (!known || found[f] == 0 || field == EField::eKind) {
                continue;
            }
            // For example, a stream type in a physical stream variable passes the test against
            // eType but fails the next one, since the field is eStreamType and the kind is not
            // eStvKindStream. It is therefore reported as not belonging.
            const bool belongs =
                kind == Stv::eStvKindSystem
                    ? field == EField::eType
                    : field != EField::eType &&
                          (field != EField::eStreamType || kind == Stv::eStvKindStream) &&
                          ((field != EField::ePhysType && field != EField::ePhysUnit) ||
                           kind == Stv::eStvKindPhysStream);
            if (!belongs) {
                // The position is that of the node just before the value, not of the value itself.
                m_nodes->Error(nodes[found[f] - 1], fieldPointer(field),
                               L"the field " +
                                   Quoted(Stv::detail::WidenUtf8(Stv::detail::NameOf(field))) +
                                   L" does not belong to a variable of kind " +
                                   Quoted(Stv::detail::WidenUtf8(
                                       Stv::detail::NameOf(Stv::detail::KindNames(), kindNumber))));
                m_bElementError = true;
            }
        }
        // Tells whether a field is there to be read. Its absence is an error only when the kind is
        // known; otherwise the answer is just whether the field is present.
        const auto required = [&](EField f) {
            if (!known) {
                return at(f) != 0;
            }
            if (at(f) == 0) {
                m_nodes->Missing(nodes[0], pointer, Stv::detail::NameOf(f));
                m_bElementError = true;
                return false;
            }
            return true;
        };
        // A system variable takes everything but its type from the factory, so none of the
        // properties below apply to it.
        if (kind == Stv::eStvKindSystem) {
            ReadSystem(nodes, found, pointer, index, required);
            return;
        }

        Stv::Properties p;
        // Scratch space for the integer and enum fields. It is preset before each optional one,
        // because the helpers below leave it alone when the field is absent.
        std::int32_t number = 0;
        std::int32_t streamType = 0;
        std::wstring physType;
        std::wstring physUnit;
        // This helper and the three after it share one contract: an absent field leaves `*out` as
        // the caller preset it, which makes the preset the default, and a failed read marks the
        // element.
        const auto readString = [&](EField f, std::wstring* out) {
            if (at(f) != 0 && !m_nodes->String(nodes[at(f)], fieldPointer(f), out)) {
                m_bElementError = true;
            }
        };
        const auto readBool = [&](EField f, bool* out) {
            if (at(f) != 0 && !m_nodes->Bool(nodes[at(f)], fieldPointer(f), out)) {
                m_bElementError = true;
            }
        };
        const auto readInt = [&](EField f, std::int32_t* out) {
            if (at(f) != 0 && !m_nodes->Int32(nodes[at(f)], fieldPointer(f), out)) {
                m_bElementError = true;
            }
        };
        const auto readEnum = [&](EField f, const auto& names, bool bNumbers, const wchar_t* what,
                                  std::int32_t* out) {
            if (at(f) != 0 &&
                !m_nodes->Enum(nodes[at(f)], fieldPointer(f), names, bNumbers, what, out)) {
                m_bElementError = true;
            }
        };
        // Read just to report a value that is not an integer; the number itself is dropped, since
        // an element of unknown kind makes no variable.
        if (!known && at(EField::eType) != 0) {
            readInt(EField::eType, &number);
        }
        // With an unknown kind, required() lets a present field through to have its type judged
        // and says nothing about an absent one. The same holds for the physical fields below.
        if ((!known || kind == Stv::eStvKindStream) && required(EField::eStreamType)) {
            readInt(EField::eStreamType, &streamType);
        }
        if (!known || kind == Stv::eStvKindPhysStream) {
            if (required(EField::ePhysType)) {
                readString(EField::ePhysType, &physType);
            }
            if (required(EField::ePhysUnit)) {
                readString(EField::ePhysUnit, &physUnit);
            }
        }
        if (required(EField::eName)) {
            readString(EField::eName, &p.m_strName);
        }
        readString(EField::eDescription, &p.m_strDescription);
        if (required(EField::eScope)) {
            readInt(EField::eScope, &number);
            p.m_eScope = static_cast<Stv::EScope>(number);
        }
        if (required(EField::eValueType)) {
            // By its name; a number only for a value type without one, which the library holds
            // and the writer writes as the number.
            number = Stv::eVtInvalid;
            const Node& node = nodes[at(EField::eValueType)];
            // A value that is not a number must be one of the names. A number is accepted if
            // NameOf finds no name for it; if it has one, the error quotes the name to write
            // instead.
            if (node.m_type != ENode::eNumber) {
                readEnum(EField::eValueType, Stv::detail::ValueTypeNames(), false,
                         L"the value type", &number);
            } else if (!m_nodes->Int32(node, fieldPointer(EField::eValueType), &number)) {
                m_bElementError = true;
            } else if (const std::string_view name =
                           Stv::detail::NameOf(Stv::detail::ValueTypeNames(), number);
                       !name.empty()) {
                m_nodes->Error(node, fieldPointer(EField::eValueType),
                               L"the value type " + std::to_wstring(number) +
                                   L" is written by its name, " +
                                   Quoted(Stv::detail::WidenUtf8(name)));
                m_bElementError = true;
            }
            p.m_eValueType = static_cast<Stv::EValueType>(number);
        }
        readString(EField::eUnit, &p.m_strValueUnit);
        // The default stays when the document has no update mode; the predefinition type below
        // works the same way.
        number = Stv::eValueUpdateDefault;
        readEnum(EField::eUpdate, Stv::detail::UpdateNames(), true, L"the update mode", &number);
        p.m_eValueUpdate = static_cast<Stv::EValueUpdate>(number);
        number = Stv::ePredefTypeNone;
        readEnum(EField::ePredefType, Stv::detail::PredefTypeNames(), true,
                 L"the predefinition type", &number);
        p.m_ePredefType = static_cast<Stv::EPredefType>(number);
        ReadStrings(nodes, at(EField::ePredefinedStrings), fieldPointer(EField::ePredefinedStrings),
                    &p.m_vecPredefinedString);
        ReadNumbers(nodes, at(EField::ePredefinedNumbers), fieldPointer(EField::ePredefinedNumbers),
                    &p.m_vecPredefinedDouble);
        ReadRange(nodes, at(EField::eRange), fieldPointer(EField::eRange), &p.m_range);
        // From here on, each property is set to what an absent field means before the document's
        // value may replace it: other values allowed, precision -1, not scientific, editable.
        p.m_bOtherValueAllowed = true;
        readBool(EField::eOtherValuesAllowed, &p.m_bOtherValueAllowed);
        p.m_notation.m_lPrecision = -1;
        readInt(EField::ePrecision, &p.m_notation.m_lPrecision);
        p.m_notation.m_bScientific = false;
        readBool(EField::eScientific, &p.m_notation.m_bScientific);
        // A mask in the document is taken as written, even an empty one; only an absent mask gets
        // the default. This must follow the value type, on which the default depends.
        if (at(EField::eMask) != 0) {
            readString(EField::eMask, &p.m_notation.m_strFormat);
        } else {
            p.m_notation.m_strFormat = DefaultMask(p.m_eValueType);
        }
        p.m_bEditable = true;
        readBool(EField::eEditable, &p.m_bEditable);
        // The rules below need complete properties, and after an error `p` may still hold presets.
        // The element's name is not recorded either, so it does not count as a duplicate.
        if (m_bElementError || !known) {
            return;
        }

        // Lives outside the callback so that its place in an array is kept from one reported entry
        // to the next.
        ArrayWalk entries;
        CheckPropertiesImpl(p, [&](EField field, std::int32_t entry, Stv::EJsonSeverity severity,
                                   std::wstring message) {
            std::uint32_t node = at(field);
            if (node == 0) {
                // An absent field has no pointer of its own: the variable's, naming the field.
                m_context->Add(nodes[0].m_offset, pointer.Text(), severity,
                               L"(no field " +
                                   Quoted(Stv::detail::WidenUtf8(Stv::detail::NameOf(field))) +
                                   L") " + std::move(message));
                return;
            }
            // A negative entry means the field as a whole. Otherwise the problem is placed at the
            // entry's own node, so that its position and its pointer agree.
            if (entry >= 0 && nodes[node].m_type == ENode::eArray) {
                node = entries.At(nodes, node, entry);
            }
            m_context->Add(nodes[node].m_offset, pointer.Text() + FieldPointer(field, entry),
                           severity, std::move(message));
        });
        // A variable is made only while the read may still succeed.
        KRStvStorageVariable* made = nullptr;
        // The rules just checked may have added errors to the context, so it is asked after them.
        // Later elements are still checked when nothing more is made.
        if (m_bMake && !m_context->HasError()) {
            switch (kind) {
                case Stv::eStvKindStream:
                    made = Restore(KRStvStorageVariablesFactory::CreateStreamVariable(
                                       static_cast<Stv::EStrvType>(streamType), p),
                                   p);
                    break;
                case Stv::eStvKindPhysStream:
                    made = Restore(KRStvStorageVariablesFactory::CreatePhysStreamVariable(
                                       physType, physUnit, p),
                                   p);
                    break;
                default:
                    // System variables returned above and streams have their own cases. What is
                    // left needs no Restore and goes straight into m_made, which owns it.
                    made = m_made
                               .emplace_back(
                                   KRStvStorageVariablesFactory::CreateUserDefinedVariable(p))
                               .get();
            }
        }
        // A variable that was not made has its name recorded too, so that duplicates are also
        // reported when the document is only checked. Moving the name out of `p` is fine here
        // because `p` is not used again.
        Name(made != nullptr ? made->GetName() : KeepName(std::move(p.m_strName)),
             nodes[at(EField::eName)], fieldPointer(EField::eName), index);
    }

    // Hands the variables over to the container, in document order.
    void Commit(KRStvStorageVariableContainer* pStvs) {
        // release() gives up ownership to the container. The order matters, because variables of
        // the same name are told apart by their order in the document.
        for (std::unique_ptr<KRStvStorageVariable>& stv : m_made) {
            pStvs->AddStv(stv.release());
        }
        m_made.clear();
    }

private:
    // A template because `required` is a lambda of Read, whose type has no name. A wrong or
    // unregistered type is reported and the element dropped.
    template <class Required>
    void ReadSystem(const Node* nodes, const std::uint32_t* found, const Pointer& pointer,
                    std::int32_t index, const Required& required) {
        const std::uint32_t at = found[static_cast<std::size_t>(EField::eType)];
        std::int32_t type = 0;
        if (!required(EField::eType)) {
            return;
        }
        const Pointer typePointer = pointer.Field("type");
        // Int32 comes first so that a bad type is reported even when a field that does not belong
        // has already marked the element.
        if (!m_nodes->Int32(nodes[at], typePointer, &type) || m_bElementError) {
            return;
        }
        // Made even when the document is only checked: the factory's null shows that the type is
        // not registered, and the variable supplies the name to record.
        std::unique_ptr<KRStvSystemVariable> stv(
            KRStvStorageVariablesFactory::CreateSystemVariable(static_cast<Stv::ETypeSysv>(type)));
        if (stv == nullptr) {
            m_nodes->Error(
                nodes[at], typePointer,
                L"no system variable of type " + std::to_wstring(type) + L" is registered");
            return;
        }
        if (m_bMake) {
            Name(m_made.emplace_back(std::move(stv))->GetName(), nodes[at], typePointer, index);
        } else {
            // `stv` is destroyed on return, so the name has to be copied into the reader's own
            // list.
            Name(KeepName(stv->GetName()), nodes[at], typePointer, index);
        }
    }

    // Records the name of the variable `index` of the document, which stays where it is until
    // the read ends (in a made variable or in KeepName's list); a warning at `node` when an
    // earlier variable has it: the container holds both, and a value names the first.
    void Name(const std::wstring& name, const Node& node, const Pointer& pointer,
              std::int32_t index) {
        // If the variables 0, 2 and 5 share a name, the first stores (0, 1). Variable 2 is then
        // reported with "nameIndex" 1 and raises the count to 2, and variable 5 is reported with
        // 2. Both warnings refer to /variables/0.
        const auto [it, added] =
            m_names.emplace(name, std::pair<std::int32_t, std::int32_t>(index, 1));
        if (!added) {
            m_context->Add(node.m_offset, pointer.Text(), Stv::eJsonWarning,
                           L"the name " + Quoted(name) + L" is also the name of /variables/" +
                               std::to_wstring(it->second.first) +
                               L"; a value names this variable with \"nameIndex\": " +
                               std::to_wstring(it->second.second));
            ++it->second.second;
        }
    }
    // Adding to the end of a deque leaves the strings already in it where they are. In a growing
    // vector they would move, and the views in m_names would dangle.
    const std::wstring& KeepName(std::wstring name) {
        return m_keptNames.emplace_back(std::move(name));
    }

    // Stream variables are made with update mode 5 and value type 6; the document's own go back.
    KRStvStorageVariable* Restore(KRStvStreamVariable* stv, const Stv::Properties& p) {
        // m_made owns the variable before the setters run; the pointer returned is borrowed from
        // it.
        std::unique_ptr<KRStvStorageVariable>& owned = m_made.emplace_back(stv);
        owned->SetValueType(p.m_eValueType);
        owned->SetValueUpdate(p.m_eValueUpdate);
        return owned.get();
    }

    // The nodes of entries of an array, asked for in increasing order: one walk in all, however
    // many entries are asked for.
    struct ArrayWalk {
        // Asking for entry 2 and then entry 5 of the same array takes two steps and then three
        // more. Another array or a smaller entry starts over at the first entry.
        std::uint32_t At(const Node* nodes, std::uint32_t array, std::int32_t entry) {
            if (array != m_lArray || entry < m_lEntry) {
                m_lArray = array;
                m_lEntry = 0;
                m_lNode = array + 1;
            }
            for (; m_lEntry < entry && m_lNode < nodes[array].m_end; ++m_lEntry) {
                // m_end is the index just past a node and all it contains, so one step skips a
                // nested value whole.
                m_lNode = nodes[m_lNode].m_end;
            }
            return m_lNode;
        }
        // Node 0 is the element and not one of its arrays, so the first call starts a new walk.
        std::uint32_t m_lArray = 0;
        std::int32_t m_lEntry = 0;
        std::uint32_t m_lNode = 0;
    };

    // An absent array leaves `*out` as it is. One bad entry marks the element, but the entries
    // after it are still read and reported.
    void ReadStrings(const Node* nodes, std::uint32_t at, const Pointer& pointer,
                     std::vector<std::wstring>* out) {
        if (at == 0) {
            return;
        }
        if (!m_nodes->Expect(nodes[at], pointer, ENode::eArray, L"an array of strings")) {
            m_bElementError = true;
            return;
        }
        out->reserve(nodes[at].m_count);
        std::int32_t k = 0;
        // `k` counts bad entries too, so that pointers match the document. `*out` may then be
        // shorter than the array, which does no harm because the marked element is dropped before
        // its rules are checked.
        for (std::uint32_t i = at + 1; i < nodes[at].m_end; i = nodes[i].m_end, ++k) {
            std::wstring text;
            if (m_nodes->String(nodes[i], pointer.Entry(k), &text)) {
                out->push_back(std::move(text));
            } else {
                m_bElementError = true;
            }
        }
    }

    void ReadNumbers(const Node* nodes, std::uint32_t at, const Pointer& pointer,
                     std::vector<double>* out) {
        if (at == 0) {
            return;
        }
        if (!m_nodes->Expect(nodes[at], pointer, ENode::eArray, L"an array of numbers")) {
            m_bElementError = true;
            return;
        }
        out->reserve(nodes[at].m_count);
        std::int32_t k = 0;
        // The same walk as in ReadStrings, with `k` again counting the entries that fail.
        for (std::uint32_t i = at + 1; i < nodes[at].m_end; i = nodes[i].m_end, ++k) {
            double d = 0.0;
            if (m_nodes->Double(nodes[i], pointer.Entry(k), &d)) {
                out->push_back(d);
            } else {
                m_bElementError = true;
            }
        }
    }

    // The range is optional, but once present it needs both bounds. The loop goes on after a bad
    // one, so that both can be reported in one read.
    void ReadRange(const Node* nodes, std::uint32_t at, const Pointer& pointer, Stv::Range* out) {
        if (at == 0) {
            return;
        }
        static constexpr std::string_view kBounds[] = {"min", "max"};
        std::uint32_t found[2];
        if (!m_nodes->Members(nodes, at, pointer, kBounds, found)) {
            m_bElementError = true;
            return;
        }
        // In the order of kBounds, since one index serves the name, the node and the target.
        double* bounds[2] = {&out->m_dMin, &out->m_dMax};
        for (std::size_t b = 0; b < 2; ++b) {
            if (found[b] == 0) {
                m_nodes->Missing(nodes[at], pointer, kBounds[b]);
                m_bElementError = true;
            } else if (!m_nodes->Double(nodes[found[b]], pointer.Field(kBounds[b]), bounds[b])) {
                m_bElementError = true;
            }
        }
    }

    // The mask that Properties' short constructor gives the value type, fetched once a read.
    const std::wstring& DefaultMask(Stv::EValueType type) {
        // Static because the function returns a reference, which must outlive the call.
        static const std::wstring kNone;
        if (type != Stv::eVtTime && type != Stv::eVtDuration) {
            return kNone;
        }
        std::wstring& mask = type == Stv::eVtTime ? m_timeMask : m_durationMask;
        // A flag of its own marks the mask as fetched; testing the string instead would fetch an
        // empty mask again each time.
        bool& known = type == Stv::eVtTime ? m_bTimeMask : m_bDurationMask;
        if (!known) {
            // Only the format is taken from these temporary properties; the other arguments just
            // satisfy the constructor.
            mask = Stv::Properties(L"", L"", static_cast<Stv::EScope>(1), type, true, true)
                       .m_notation.m_strFormat;
            known = true;
        }
        return mask;
    }

    // Both pointers are borrowed and must outlive the reader.
    NodeReader* m_nodes;
    ReadContext* m_context;
    bool m_bMake;
    // Concerns the current element only, whereas the context collects the problems of the
    // document.
    bool m_bElementError = false;
    // Each name: the first variable that has it, and how many have it so far.
    std::unordered_map<std::wstring_view, std::pair<std::int32_t, std::int32_t>> m_names;
    std::deque<std::wstring> m_keptNames;  // the names of variables not made; never moved
    // Owns the variables until Commit, so a read that ends without it deletes them. Growth moves
    // the pointers but not the variables, whose names m_names refers to.
    std::vector<std::unique_ptr<KRStvStorageVariable>> m_made;
    std::wstring m_timeMask;
    std::wstring m_durationMask;
    bool m_bTimeMask = false;
    bool m_bDurationMask = false;
};

}  // namespace

bool KRStvJsonReader::ReadDefinitions(std::string_view document,
                                      KRStvStorageVariableContainer* pStvs,
                                      std::vector<KRStvJsonProblem>* pProblems) {
    // ReadDocument gets two callbacks, one that makes the reader of the elements and one that
    // takes over its result. A null `pStvs` turns the read into a mere check: no variables are
    // kept and there is nothing to commit.
    return Stv::detail::ReadDocument(
        document, Stv::detail::kFormatDefinitions, "variables", pProblems,
        [&](NodeReader* nodes, ReadContext* context) {
            return VariableReader(nodes, context, pStvs != nullptr, document.size());
        },
        [&](VariableReader& reader) {
            if (pStvs != nullptr) {
                reader.Commit(pStvs);
            }
        });
}
