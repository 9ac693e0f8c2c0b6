/*
 * Finds out the concrete kind of a storage variable by double dispatch: the variable's Accept
 * calls back a Visit overload, and the overload chosen tells the kind. The two typed-view visitors
 * pass each visit on to the shared templates below, so both record by the same rules and differ
 * just in the types object they fill. KindVisitor keeps a kind number instead of a pointer, and
 * GetStvKind runs it over one variable. Every visit overwrites the former result, so a reused
 * visitor answers for the last variable it met.
 */
#include "KRStvVisitor.h"

#include "KRStvNameTable.h"
#include "KRStvStorageVariable.h"

#include <string_view>

namespace {

// The common body of both typed-view visitors: clear, then record the variable as its kind.
template <class TTypes>
void RecordPhysStream(TTypes& types, KRStvPhysStreamVariable* pVariable, bool bExactType) {
    // Clearing comes first, because a pointer left from an earlier visit to a variable of another
    // kind would make the result name two kinds at once.
    types.Clear();
    types.m_pPhysStrv = pVariable;
    // Without bExactType a physical stream also counts as a stream, so both pointers name the same
    // object and code that asks for a stream finds it. With bExactType just m_pPhysStrv is set.
    if (!bExactType) {
        types.m_pStrv = pVariable;
    }
}

template <class TTypes>
void RecordStream(TTypes& types, KRStvStreamVariable* pVariable) {
    // A plain stream is recorded in m_pStrv alone, whatever the exact-type flag says; that flag
    // matters for physical streams only.
    types.Clear();
    types.m_pStrv = pVariable;
}

template <class TTypes>
void RecordSystem(TTypes& types, KRStvSystemVariable* pVariable) {
    types.Clear();
    types.m_pSysv = pVariable;
}

template <class TTypes>
void RecordUserDefined(TTypes& types, KRStvUserDefinedVariable* pVariable) {
    types.Clear();
    types.m_pUdv = pVariable;
}

}  // namespace

KRStvVisitor::~KRStvVisitor() = default;

// KRStvStorageVariableTypesVisitor

KRStvStorageVariableTypesVisitor::KRStvStorageVariableTypesVisitor(bool bExactType)
    : m_bExactType(bExactType) {}

KRStvStorageVariableTypesVisitor::~KRStvStorageVariableTypesVisitor() = default;

void KRStvStorageVariableTypesVisitor::Visit(KRStvPhysStreamVariable* pVariable) {
    RecordPhysStream(m_types, pVariable, m_bExactType);
}

void KRStvStorageVariableTypesVisitor::Visit(KRStvStreamVariable* pVariable) {
    RecordStream(m_types, pVariable);
}

void KRStvStorageVariableTypesVisitor::Visit(KRStvSystemVariable* pVariable) {
    RecordSystem(m_types, pVariable);
}

void KRStvStorageVariableTypesVisitor::Visit(KRStvUserDefinedVariable* pVariable) {
    RecordUserDefined(m_types, pVariable);
}

// The overload for the base type stands for a variable of no known kind. It records nothing but
// still clears, so that the result of an earlier visit does not pass for this one.
void KRStvStorageVariableTypesVisitor::Visit(KRStvStorageVariable* /*pVariable*/) {
    m_types.Clear();
}

// KRStvStorageVariableTypesConstVisitor

KRStvStorageVariableTypesConstVisitor::KRStvStorageVariableTypesConstVisitor(bool bExactType)
    : m_bExactType(bExactType) {}

KRStvStorageVariableTypesConstVisitor::~KRStvStorageVariableTypesConstVisitor() = default;

void KRStvStorageVariableTypesConstVisitor::Visit(KRStvPhysStreamVariable* pVariable) {
    RecordPhysStream(m_types, pVariable, m_bExactType);
}

void KRStvStorageVariableTypesConstVisitor::Visit(KRStvStreamVariable* pVariable) {
    RecordStream(m_types, pVariable);
}

void KRStvStorageVariableTypesConstVisitor::Visit(KRStvSystemVariable* pVariable) {
    RecordSystem(m_types, pVariable);
}

void KRStvStorageVariableTypesConstVisitor::Visit(KRStvUserDefinedVariable* pVariable) {
    RecordUserDefined(m_types, pVariable);
}

void KRStvStorageVariableTypesConstVisitor::Visit(KRStvStorageVariable* /*pVariable*/) {
    m_types.Clear();
}

namespace {

// Tells the kind of the one variable it visits.
class KindVisitor final : public KRStvVisitor {
public:
    void Visit(KRStvPhysStreamVariable* /*pVariable*/) override {
        m_eKind = Stv::eStvKindPhysStream;
    }
    void Visit(KRStvStreamVariable* /*pVariable*/) override { m_eKind = Stv::eStvKindStream; }
    void Visit(KRStvSystemVariable* /*pVariable*/) override { m_eKind = Stv::eStvKindSystem; }
    void Visit(KRStvUserDefinedVariable* /*pVariable*/) override { m_eKind = Stv::eStvKindUser; }
    void Visit(KRStvStorageVariable* /*pVariable*/) override { m_eKind = Stv::eStvKindInvalid; }

    // Starts as invalid, so the kind is defined even before a visit.
    Stv::EStvKind m_eKind = Stv::eStvKindInvalid;
};

// One table serves both directions, number to name and name to number, so the two cannot drift
// apart. eStvKindInvalid has no row; a new kind needs one here as well as a Visit overload in
// KindVisitor.
constexpr Stv::detail::NameEntry kKindNames[] = {{L"user", Stv::eStvKindUser},
                                                 {L"system", Stv::eStvKindSystem},
                                                 {L"stream", Stv::eStvKindStream},
                                                 {L"physStream", Stv::eStvKindPhysStream}};

}  // namespace

Stv::EStvKind Stv::GetStvKind(const KRStvStorageVariable& variable) {
    // A fresh visitor for each call keeps no state between calls. The const_cast below is needed
    // because Accept is called on a non-const variable.
    KindVisitor visitor;
    // Accept only hands the variable to the visitor, which records nothing of it.
    const_cast<KRStvStorageVariable&>(variable).Accept(&visitor);
    return visitor.m_eKind;
}

const wchar_t* Stv::GetStvKindName(EStvKind kind) noexcept {
    return detail::NameOfNumber(kKindNames, kind);
}

bool Stv::FindStvKind(std::wstring_view name, EStvKind* kind) noexcept {
    return detail::FindNumber(kKindNames, name, kind);
}
