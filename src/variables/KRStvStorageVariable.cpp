/*
 * Holds a variable's definition in one property record, which the base class reads and writes
 * field by field, and adds user-defined, system, stream and physical stream kinds. The system and
 * stream constructors overwrite parts of the record after the base has copied it, so the
 * properties passed in do not fully decide the result. Setters store what they get without
 * checking it; IsValid judges the record only when asked. Accept hands the object to a visitor
 * under its own type, which is how a caller holding just the base learns the kind.
 */
#include "KRStvStorageVariable.h"

#include "KRGenStringDefines.h"
#include "KRStvVisitor.h"

#include <cassert>
#include <utility>

// KRStvStorageVariable

KRStvStorageVariable::KRStvStorageVariable(const Stv::Properties& properties)
    : m_properties(properties) {}

// Assigns the property record only; what the derived kinds add is not touched here.
KRStvStorageVariable& KRStvStorageVariable::operator=(const KRStvStorageVariable& other) {
    // As in SetProperties: copied aside and moved in, so a failed copy leaves no mixture.
    if (this != &other) {
        Stv::Properties copy(other.m_properties);
        m_properties = std::move(copy);
    }
    return *this;
}

KRStvStorageVariable::~KRStvStorageVariable() = default;

// Judges the record as it is now, so SetScope, SetValueType, SetPredefinitionType or SetProperties
// can change the answer.
bool KRStvStorageVariable::IsValid() const {
    return m_properties.IsValid();
}

// Returns a copy: edits to it reach the variable only when passed back through SetProperties.
Stv::Properties KRStvStorageVariable::GetProperties() const {
    return m_properties;
}

// Replaces every field, including the update kind and value type set by the derived constructors,
// which are not applied again here.
void KRStvStorageVariable::SetProperties(const Stv::Properties& properties) {
    // Built aside and moved in: a failed copy leaves the old definition whole.
    Stv::Properties copy(properties);
    m_properties = std::move(copy);
}

// The reference leads into the record: it shows later changes by SetName or SetProperties and must
// not outlive the variable.
const std::wstring& KRStvStorageVariable::GetName() const {
    return m_properties.m_strName;
}

void KRStvStorageVariable::SetName(const std::wstring& name) {
    m_properties.m_strName = name;
}

const std::wstring& KRStvStorageVariable::GetDescription() const {
    return m_properties.m_strDescription;
}

void KRStvStorageVariable::SetDescription(const std::wstring& description) {
    m_properties.m_strDescription = description;
}

const std::wstring& KRStvStorageVariable::GetValueUnit() const {
    return m_properties.m_strValueUnit;
}

void KRStvStorageVariable::SetValueUnit(const std::wstring& valueUnit) {
    m_properties.m_strValueUnit = valueUnit;
}

std::vector<std::wstring> KRStvStorageVariable::GetPredefinedString() const {
    return m_properties.m_vecPredefinedString;
}

// The copy comes first, so if it throws, the old list stays whole. The predefinition type is not
// adjusted to the new list; that takes a separate call of SetPredefinitionType.
void KRStvStorageVariable::SetPredefinedString(const std::vector<std::wstring>& predefined) {
    std::vector<std::wstring> copy(predefined);
    m_properties.m_vecPredefinedString = std::move(copy);
}

std::vector<double> KRStvStorageVariable::GetPredefinedDouble() const {
    return m_properties.m_vecPredefinedDouble;
}

// Copied aside as for the strings. The two lists are independent: filling one does not clear the
// other.
void KRStvStorageVariable::SetPredefinedDouble(const std::vector<double>& predefined) {
    std::vector<double> copy(predefined);
    m_properties.m_vecPredefinedDouble = std::move(copy);
}

Stv::EScope KRStvStorageVariable::GetScope() const {
    return m_properties.m_eScope;
}

void KRStvStorageVariable::SetScope(Stv::EScope scope) {
    m_properties.m_eScope = scope;
}

Stv::EValueType KRStvStorageVariable::GetValueType() const {
    return m_properties.m_eValueType;
}

// Changes the type alone. A format derived from the earlier type stays: going from eVtTime to
// another type keeps the date-time format until SetFormat replaces it.
void KRStvStorageVariable::SetValueType(Stv::EValueType valueType) {
    m_properties.m_eValueType = valueType;
}

Stv::EValueUpdate KRStvStorageVariable::GetValueUpdate() const {
    return m_properties.m_eValueUpdate;
}

void KRStvStorageVariable::SetValueUpdate(Stv::EValueUpdate valueUpdate) {
    m_properties.m_eValueUpdate = valueUpdate;
}

Stv::EPredefType KRStvStorageVariable::GetPredefinitionType() const {
    return m_properties.m_ePredefType;
}

void KRStvStorageVariable::SetPredefinitionType(Stv::EPredefType predefType) {
    m_properties.m_ePredefType = predefType;
}

Stv::Range KRStvStorageVariable::GetRange() const {
    return m_properties.m_range;
}

// The limits are not compared with the predefined values, and values already stored there are not
// filtered.
void KRStvStorageVariable::SetRange(const Stv::Range& range) {
    m_properties.m_range = range;
}

std::int32_t KRStvStorageVariable::GetPrecision() const {
    return m_properties.m_notation.m_lPrecision;
}

// Precision, the scientific flag and the format all live in the notation, so replacing the whole
// record replaces them together.
void KRStvStorageVariable::SetPrecision(const std::int32_t& precision) {
    m_properties.m_notation.m_lPrecision = precision;
}

bool KRStvStorageVariable::IsScientificNotation() const {
    return m_properties.m_notation.m_bScientific;
}

void KRStvStorageVariable::SetScientificNotation(bool scientific) {
    m_properties.m_notation.m_bScientific = scientific;
}

std::wstring KRStvStorageVariable::GetFormat() const {
    return m_properties.m_notation.m_strFormat;
}

void KRStvStorageVariable::SetFormat(const std::wstring& format) {
    m_properties.m_notation.m_strFormat = format;
}

bool KRStvStorageVariable::IsOtherValueAllowed() const {
    return m_properties.m_bOtherValueAllowed;
}

void KRStvStorageVariable::SetOtherValueAllowed(bool otherValueAllowed) {
    m_properties.m_bOtherValueAllowed = otherValueAllowed;
}

bool KRStvStorageVariable::IsEditable() const {
    return m_properties.m_bEditable;
}

// Stops at the first text that fails. Predefined strings and the format are not examined.
bool KRStvStorageVariable::IsValidASCII() const {
    // Through the virtual getters, so that a kind that supplies its own texts is judged by them.
    return Gen::has_ascii_only(GetName(), false) && Gen::has_ascii_only(GetDescription(), false) &&
           Gen::has_ascii_only(GetValueUnit(), false);
}

// KRStvUserDefinedVariable

KRStvUserDefinedVariable::KRStvUserDefinedVariable(const Stv::Properties& properties)
    : KRStvStorageVariable(properties) {}

KRStvUserDefinedVariable::~KRStvUserDefinedVariable() = default;

bool KRStvUserDefinedVariable::IsVisible() const {
    return true;
}

// A null visitor stops at the assertion when assertions are on; with NDEBUG the call returns
// without a visit.
void KRStvUserDefinedVariable::Accept(KRStvVisitor* pVisitor) {
    assert(pVisitor != nullptr && "Accept needs a visitor");
    if (pVisitor == nullptr) {
        return;
    }
    pVisitor->Visit(this);
}

// KRStvSystemVariable

KRStvSystemVariable::KRStvSystemVariable(Stv::ETypeSysv eTypeSysv,
                                         const Stv::Properties& properties, bool bVisible)
    : KRStvStorageVariable(properties), m_eTypeSysv(eTypeSysv), m_bVisible(bVisible) {
    // Runs after the base has copied the record, so the update kind in the caller's properties is
    // always replaced.
    KRStvStorageVariable::SetValueUpdate(Stv::eValueUpdateSystem);
}

KRStvSystemVariable::~KRStvSystemVariable() = default;

Stv::ETypeSysv KRStvSystemVariable::GetTypeSysv() const {
    return m_eTypeSysv;
}

// Decided per variable by the constructor argument, while the user-defined and stream kinds always
// answer true.
bool KRStvSystemVariable::IsVisible() const {
    return m_bVisible;
}

void KRStvSystemVariable::Accept(KRStvVisitor* pVisitor) {
    assert(pVisitor != nullptr && "Accept needs a visitor");
    if (pVisitor == nullptr) {
        return;
    }
    pVisitor->Visit(this);
}

// Passes the value on unchanged, so a later call can replace the update kind that the constructor
// set.
void KRStvSystemVariable::SetValueUpdate(Stv::EValueUpdate valueUpdate) {
    KRStvStorageVariable::SetValueUpdate(valueUpdate);
}

// KRStvStreamVariable

KRStvStreamVariable::KRStvStreamVariable(Stv::EStrvType eStrvType,
                                         const Stv::Properties& properties)
    : KRStvStorageVariable(properties), m_eStrvType(eStrvType) {
    // Both fields are forced after the base has copied the record: properties with eVtTime still
    // give a variable of type eVtStringFree. The notation is left as passed.
    KRStvStorageVariable::SetValueUpdate(Stv::eValueUpdateStream);
    KRStvStorageVariable::SetValueType(Stv::eVtStringFree);
}

KRStvStreamVariable::~KRStvStreamVariable() = default;

Stv::EStrvType KRStvStreamVariable::GetStrvType() const {
    return m_eStrvType;
}

bool KRStvStreamVariable::IsVisible() const {
    return true;
}

void KRStvStreamVariable::Accept(KRStvVisitor* pVisitor) {
    assert(pVisitor != nullptr && "Accept needs a visitor");
    if (pVisitor == nullptr) {
        return;
    }
    pVisitor->Visit(this);
}

// KRStvPhysStreamVariable

KRStvPhysStreamVariable::KRStvPhysStreamVariable(const std::wstring& physType,
                                                 const std::wstring& physUnit,
                                                 const Stv::Properties& properties)
    : KRStvStreamVariable(Stv::eStrvTypePhys, properties),
      m_strPhysType(physType),
      m_strPhysUnit(physUnit) {}

KRStvPhysStreamVariable::~KRStvPhysStreamVariable() = default;

const std::wstring& KRStvPhysStreamVariable::GetPhysType() const {
    return m_strPhysType;
}

const std::wstring& KRStvPhysStreamVariable::GetPhysUnit() const {
    return m_strPhysUnit;
}

// The physical type and unit stand outside the property record: GetProperties does not return them
// and SetProperties leaves them alone.
void KRStvPhysStreamVariable::SetPhysType(const std::wstring& physType) {
    m_strPhysType = physType;
}

// Separate from the value unit in the record; setting one does not change the other.
void KRStvPhysStreamVariable::SetPhysUnit(const std::wstring& physUnit) {
    m_strPhysUnit = physUnit;
}

// The body matches the stream version but is needed: here `this` has the derived type, so the
// overload for physical streams is chosen. Without this override a visitor would be given a plain
// stream.
void KRStvPhysStreamVariable::Accept(KRStvVisitor* pVisitor) {
    assert(pVisitor != nullptr && "Accept needs a visitor");
    if (pVisitor == nullptr) {
        return;
    }
    pVisitor->Visit(this);
}
