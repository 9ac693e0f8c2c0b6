/*
 * Makes variables of every kind and keeps the registry of creators for the system ones. The static
 * methods forward to one shared instance: user-defined and stream variables are built directly,
 * system variables by the creator registered for their type. A creator holds a property template
 * and optional text identifiers, whose texts it looks up on each call. A registrar takes its type
 * out of the registry when it is destroyed, so a system type can be created only while it is
 * registered. New variables come back as raw pointers that the caller must delete.
 */
#include "KRStvStorageVariablesFactory.h"

#include "KRGenStringDefines.h"
#include "Txts.h"

#include <cstddef>
#include <utility>

// --- KRStvStorageVariablesFactory ------------------------------------------------------------

KRStvStorageVariablesFactory::KRStvStorageVariablesFactory() noexcept = default;

KRStvStorageVariablesFactory::~KRStvStorageVariablesFactory() = default;

// The copy is a registry of its own; the static methods do not consult it, since they go to
// Instance().
KRStvStorageVariablesFactory::KRStvStorageVariablesFactory(
    const KRStvStorageVariablesFactory& other) = default;

KRStvStorageVariablesFactory& KRStvStorageVariablesFactory::operator=(
    const KRStvStorageVariablesFactory& other) {
    // KRGenFactory assigns through a copy: a failed copy leaves this registry as it was.
    if (this != &other) {
        m_factory = other.m_factory;
    }
    return *this;
}

KRStvStorageVariablesFactory* KRStvStorageVariablesFactory::Instance() {
    // The empty registry allocates nothing, so the first call only marks the object built and
    // arranges its destruction when the library is unloaded; the guard makes concurrent first
    // calls safe.
    static KRStvStorageVariablesFactory s_instance;
    return &s_instance;
}

KRStvUserDefinedVariable* KRStvStorageVariablesFactory::CreateUserDefinedVariable(
    const Stv::Properties& properties) {
    return Instance()->CreateUserDefinedVariableImpl(properties);
}

KRStvSystemVariable* KRStvStorageVariablesFactory::CreateSystemVariable(Stv::ETypeSysv eTypeSysv) {
    return Instance()->CreateSystemVariableImpl(eTypeSysv);
}

// The caller takes over each variable in the list; destroying the vector alone releases none of
// them.
std::vector<KRStvSystemVariable*> KRStvStorageVariablesFactory::CreateAllSystemVariables() {
    return Instance()->CreateAllSystemVariablesImpl();
}

std::vector<Stv::ETypeSysv> KRStvStorageVariablesFactory::GetAllIdentifiers() {
    return Instance()->GetAllIdentifiersImpl();
}

KRStvStreamVariable* KRStvStorageVariablesFactory::CreateStreamVariable(
    Stv::EStrvType eStrvType, const Stv::Properties& properties) {
    return Instance()->CreateStreamVariableImpl(eStrvType, properties);
}

KRStvPhysStreamVariable* KRStvStorageVariablesFactory::CreatePhysStreamVariable(
    const std::wstring& physType, const std::wstring& physUnit, const Stv::Properties& properties) {
    return Instance()->CreatePhysStreamVariableImpl(physType, physUnit, properties);
}

bool KRStvStorageVariablesFactory::Unregister(Stv::ETypeSysv eTypeSysv) {
    // True only if the registry reports exactly one removal; a count of 0 gives false. Variables
    // already made are not touched.
    return Instance()->m_factory.Unregister(eTypeSysv) == 1;
}

KRStvUserDefinedVariable* KRStvStorageVariablesFactory::CreateUserDefinedVariableImpl(
    const Stv::Properties& properties) {
    return new KRStvUserDefinedVariable(properties);
}

KRStvSystemVariable* KRStvStorageVariablesFactory::CreateSystemVariableImpl(
    Stv::ETypeSysv eTypeSysv) {
    // Nothing is checked here: what an unregistered type yields is up to the registry.
    return m_factory.Create(eTypeSysv);
}

std::vector<KRStvSystemVariable*> KRStvStorageVariablesFactory::CreateAllSystemVariablesImpl() {
    // The identifiers are fetched once, and the result keeps their order: variables[i] belongs to
    // types[i].
    const std::vector<Stv::ETypeSysv> types = GetAllIdentifiersImpl();
    // Sized in advance so that storing a pointer cannot fail for lack of memory after its variable
    // has been made. The nulls also let the handler delete every slot: if the third of five
    // creators throws, slots 0 and 1 hold variables and slots 2 to 4 are null, where delete does
    // nothing.
    std::vector<KRStvSystemVariable*> variables(types.size(), nullptr);
    try {
        for (std::size_t i = 0; i < types.size(); ++i) {
            variables[i] = CreateSystemVariableImpl(types[i]);
        }
    } catch (...) {
        // The caller never sees the vector, so nobody else could release these.
        for (KRStvSystemVariable* variable : variables) {
            delete variable;
        }
        // Passes on the original exception, so the caller gets either the complete list or the
        // creator's own failure.
        throw;
    }
    return variables;
}

std::vector<Stv::ETypeSysv> KRStvStorageVariablesFactory::GetAllIdentifiersImpl() const {
    return m_factory.GetIdentifiers();
}

KRStvStreamVariable* KRStvStorageVariablesFactory::CreateStreamVariableImpl(
    Stv::EStrvType eStrvType, const Stv::Properties& properties) {
    // The stream type is stored as passed. Even with eStrvTypePhys the result is a plain stream
    // variable without a physical type and unit, and visitors see it as such.
    return new KRStvStreamVariable(eStrvType, properties);
}

KRStvPhysStreamVariable* KRStvStorageVariablesFactory::CreatePhysStreamVariableImpl(
    const std::wstring& physType, const std::wstring& physUnit, const Stv::Properties& properties) {
    // Takes no stream type, because the constructor itself sets eStrvTypePhys.
    return new KRStvPhysStreamVariable(physType, physUnit, properties);
}

bool KRStvStorageVariablesFactory::RegisterImpl(Stv::ETypeSysv eTypeSysv,
                                                std::function<KRStvSystemVariable*()> creator) {
    // The creator arrives by value and is moved on, so whatever it captured is not copied again
    // here. The registry's answer goes back to the caller unchanged.
    return m_factory.Register(eTypeSysv, std::move(creator));
}

// --- KRStvStorageVariableCreator -------------------------------------------------------------

KRStvStorageVariableCreator::KRStvStorageVariableCreator(Stv::Properties&& properties)
    : m_properties(std::move(properties)) {}

// Keeps its own copy, so later changes to the caller's properties do not reach variables made from
// this template.
KRStvStorageVariableCreator::KRStvStorageVariableCreator(const Stv::Properties& properties)
    : m_properties(properties) {}

// --- KRStvSystemVariableCreator --------------------------------------------------------------

KRStvSystemVariableCreator::KRStvSystemVariableCreator(Stv::ETypeSysv eTypeSysv,
                                                       const Stv::Properties& properties,
                                                       bool bVisible)
    : KRStvStorageVariableCreator(properties),
      m_eTypeSysv(eTypeSysv),
      m_uiNameTextId(0),
      m_uiDescriptionTextId(0),
      m_bVisible(bVisible) {}

// The name and description in the template are placeholders: each call replaces them with the
// texts of the identifiers, and an identifier of 0 leaves its placeholder in place.
KRStvSystemVariableCreator::KRStvSystemVariableCreator(
    Stv::ETypeSysv eTypeSysv, std::uint32_t uiNameTextId, std::uint32_t uiDescriptionTextId,
    Stv::EScope eScope, Stv::EValueType eValueType, const std::wstring& valueUnit,
    const Stv::Notation& notation, bool bEditable, bool bOtherValueAllowed, bool bVisible)
    : KRStvStorageVariableCreator(Stv::Properties(KRGenStringDefinesTraits<wchar_t>::ms_strEmpty,
                                                  KRGenStringDefinesTraits<wchar_t>::ms_strEmpty,
                                                  eScope, eValueType, valueUnit, notation,
                                                  bEditable, bOtherValueAllowed)),
      m_eTypeSysv(eTypeSysv),
      m_uiNameTextId(uiNameTextId),
      m_uiDescriptionTextId(uiDescriptionTextId),
      m_bVisible(bVisible) {}

// Uses the Properties constructor that derives the format, so for times and durations the format
// follows the locale in force when the creator is built, while the texts follow the moment of each
// call.
KRStvSystemVariableCreator::KRStvSystemVariableCreator(Stv::ETypeSysv eTypeSysv,
                                                       std::uint32_t uiNameTextId,
                                                       std::uint32_t uiDescriptionTextId,
                                                       Stv::EScope eScope,
                                                       Stv::EValueType eValueType, bool bEditable,
                                                       bool bOtherValueAllowed, bool bVisible)
    : KRStvStorageVariableCreator(Stv::Properties(KRGenStringDefinesTraits<wchar_t>::ms_strEmpty,
                                                  KRGenStringDefinesTraits<wchar_t>::ms_strEmpty,
                                                  eScope, eValueType, bEditable,
                                                  bOtherValueAllowed)),
      m_eTypeSysv(eTypeSysv),
      m_uiNameTextId(uiNameTextId),
      m_uiDescriptionTextId(uiDescriptionTextId),
      m_bVisible(bVisible) {}

KRStvSystemVariable* KRStvSystemVariableCreator::operator()() const {
    // Without text identifiers the template is passed as it stands: Create copies it into the
    // new variable anyway, so a copy made here would only be thrown away.
    if (m_uiNameTextId == 0 && m_uiDescriptionTextId == 0) {
        return Create(m_properties);
    }
    // The texts are looked up on every call, never earlier: each variable gets the texts that
    // are in force when it is made.
    Stv::Properties properties(m_properties);
    // Each identifier counts by itself: with a name identifier of 0 and a description identifier
    // of 7, only the description is looked up and the template's name stays.
    if (m_uiNameTextId != 0) {
        properties.m_strName = Txts::GetString(m_uiNameTextId);
    }
    if (m_uiDescriptionTextId != 0) {
        properties.m_strDescription = Txts::GetString(m_uiDescriptionTextId);
    }
    return Create(properties);
}

// Both paths of the call operator end here. The variable's constructor replaces the template's
// update kind with eValueUpdateSystem, so setting another one in the template has no effect.
KRStvSystemVariable* KRStvSystemVariableCreator::Create(const Stv::Properties& properties) const {
    return new KRStvSystemVariable(m_eTypeSysv, properties, m_bVisible);
}

// --- KRStvSystemVariableRegistrar ------------------------------------------------------------

KRStvSystemVariableRegistrar::~KRStvSystemVariableRegistrar() {
    // Removes the type whichever creator stands for it now, so the registrar must live as long as
    // the type is to be available. A static registrar needs the shared instance to outlive it,
    // which holds if Instance() was first called before the registrar's construction finished.
    KRStvStorageVariablesFactory::Unregister(m_eTypeSysv);
}

// Modules that register plain system variable creators use this instantiation.
template KRSTV_API KRStvSystemVariableRegistrar::KRStvSystemVariableRegistrar(
    const KRStvSystemVariableCreator& creator);
