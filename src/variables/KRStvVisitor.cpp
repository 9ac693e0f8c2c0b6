/*
 * Finds out a variable's kind: Accept calls the Visit overload for the variable's own type, and
 * that overload records the pointer in the matching field of m_types. Each visit clears the
 * earlier result first, so a visitor can be reused and shows only the last variable. Both visitors
 * share the function templates below. The pointers are only noted, never deleted here.
 */
#include "KRStvVisitor.h"

#include "KRStvStorageVariable.h"

namespace {

// The common body of both typed-view visitors: clear, then record the variable as its kind.
template <class TTypes>
void RecordPhysStream(TTypes& types, KRStvPhysStreamVariable* pVariable, bool bExactType) {
    types.Clear();
    types.m_pPhysStrv = pVariable;
    // A physical stream is also a stream, so without bExactType both fields point to it. With
    // bExactType only m_pPhysStrv is set, and a set m_pStrv then means a plain stream.
    if (!bExactType) {
        types.m_pStrv = pVariable;
    }
}

template <class TTypes>
void RecordStream(TTypes& types, KRStvStreamVariable* pVariable) {
    // Without this, a visitor reused after a physical stream would still show that variable in
    // m_pPhysStrv.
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

// A variable known only by its base type has no field to go in; clearing keeps the previous result
// from being taken for this one.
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

// Leaves no kind recorded, as in the other visitor.
void KRStvStorageVariableTypesConstVisitor::Visit(KRStvStorageVariable* /*pVariable*/) {
    m_types.Clear();
}
