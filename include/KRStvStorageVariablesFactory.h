/// @file
/// The variable factory: creates variables of every kind, and keeps the process-wide registry
/// of system variable kinds that modules contribute through registrars. Every variable it
/// returns is new and owned by the caller. The registry has no lock: callers serialise
/// registration, unregistration and lookups; only the first call of Instance is thread-safe.
#ifndef KRSTV_STORAGEVARIABLESFACTORY_H_
#define KRSTV_STORAGEVARIABLESFACTORY_H_

#include "KRGenFactory.h"
#include "KRStvExport.h"
#include "KRStvFwd.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// The singleton that creates variables. All operations are static and reach the one object
/// through Instance, which exists from its first call (also during another library's static
/// initialisation) until this library is unloaded. Exhausted memory propagates as
/// std::bad_alloc; nothing else is thrown and nothing is logged.
class KRSTV_API KRStvStorageVariablesFactory {
public:
    /// Copy the whole registry: every type with a copy of its creator function. On
    /// std::bad_alloc the target keeps its registry; assignment to itself does nothing.
    ///@{
    KRStvStorageVariablesFactory(const KRStvStorageVariablesFactory& other);
    KRStvStorageVariablesFactory& operator=(const KRStvStorageVariablesFactory& other);
    ///@}

    /// The singleton; never null.
    static KRStvStorageVariablesFactory* Instance();

    /// A new user-defined variable with a copy of `properties` (not validated).
    static KRStvUserDefinedVariable* CreateUserDefinedVariable(const Stv::Properties& properties);

    /// A new variable from the creator registered for `eTypeSysv`; null when none is.
    static KRStvSystemVariable* CreateSystemVariable(Stv::ETypeSysv eTypeSysv);

    /// One new variable per registered type, ordered by ascending type. If a creation fails
    /// with std::bad_alloc, the variables made so far are deleted before it propagates.
    static std::vector<KRStvSystemVariable*> CreateAllSystemVariables();

    /// The registered types in ascending (signed) order.
    static std::vector<Stv::ETypeSysv> GetAllIdentifiers();

    /// A new stream variable of kind `eStrvType` with a copy of `properties`.
    static KRStvStreamVariable* CreateStreamVariable(Stv::EStrvType eStrvType,
                                                     const Stv::Properties& properties);

    /// A new physical stream variable with the given physical type and unit.
    static KRStvPhysStreamVariable* CreatePhysStreamVariable(const std::wstring& physType,
                                                             const std::wstring& physUnit,
                                                             const Stv::Properties& properties);

    /// Removes the creator registered for `eTypeSysv`; false when there was none.
    static bool Unregister(Stv::ETypeSysv eTypeSysv);

private:
    friend class KRStvSystemVariableRegistrar;

    // Starts with an empty registry, which allocates nothing.
    KRStvStorageVariablesFactory() noexcept;
    ~KRStvStorageVariablesFactory();

    KRStvUserDefinedVariable* CreateUserDefinedVariableImpl(const Stv::Properties& properties);
    KRStvSystemVariable* CreateSystemVariableImpl(Stv::ETypeSysv eTypeSysv);
    std::vector<KRStvSystemVariable*> CreateAllSystemVariablesImpl();
    std::vector<Stv::ETypeSysv> GetAllIdentifiersImpl() const;
    KRStvStreamVariable* CreateStreamVariableImpl(Stv::EStrvType eStrvType,
                                                  const Stv::Properties& properties);
    KRStvPhysStreamVariable* CreatePhysStreamVariableImpl(const std::wstring& physType,
                                                          const std::wstring& physUnit,
                                                          const Stv::Properties& properties);

    // Adds `creator` for `eTypeSysv` unless the type is registered already (then false and
    // `creator` is dropped).
    bool RegisterImpl(Stv::ETypeSysv eTypeSysv, std::function<KRStvSystemVariable*()> creator);

    KRGenFactory<KRStvSystemVariable*, Stv::ETypeSysv> m_factory;
};

/// Abstract base of the creators: holds the definition from which every created variable's
/// definition is made. Creators are held by value, never deleted through this base.
class KRSTV_API KRStvStorageVariableCreator {
public:
    /// A creator whose variables get copies of `properties` (taken over by the first form).
    ///@{
    explicit KRStvStorageVariableCreator(Stv::Properties&& properties);
    explicit KRStvStorageVariableCreator(const Stv::Properties& properties);
    ///@}
    /// Copies or takes over the template definition.
    ///@{
    KRStvStorageVariableCreator(const KRStvStorageVariableCreator& other) = default;
    KRStvStorageVariableCreator(KRStvStorageVariableCreator&& other) = default;
    KRStvStorageVariableCreator& operator=(const KRStvStorageVariableCreator& other) = default;
    KRStvStorageVariableCreator& operator=(KRStvStorageVariableCreator&& other) = default;
    ///@}

    /// Creates one new variable; the caller owns it.
    virtual KRStvStorageVariable* operator()() const = 0;

protected:
    /// Not virtual: creators are held by value, never deleted through this base.
    ~KRStvStorageVariableCreator() = default;

    Stv::Properties m_properties;  ///< the template of every created variable's definition
};

/// Creator of the system variables of one type. Each call looks the name and the description
/// up anew in the text-resource library (text identifier 0: the template's text stays), so
/// every variable gets the texts in force when it is made. A derived creator may override
/// Create to make a subclass of KRStvSystemVariable.
class KRSTV_API KRStvSystemVariableCreator : public KRStvStorageVariableCreator {
public:
    /// Takes `properties` unchanged as the template; no texts are looked up.
    KRStvSystemVariableCreator(Stv::ETypeSysv eTypeSysv, const Stv::Properties& properties,
                               bool bVisible);

    /// The template has an empty name and description and the given unit and notation
    /// (update mode 3, no restriction); name and description come from the text identifiers.
    KRStvSystemVariableCreator(Stv::ETypeSysv eTypeSysv, std::uint32_t uiNameTextId,
                               std::uint32_t uiDescriptionTextId, Stv::EScope eScope,
                               Stv::EValueType eValueType, const std::wstring& valueUnit,
                               const Stv::Notation& notation, bool bEditable,
                               bool bOtherValueAllowed, bool bVisible);

    /// As above with no unit and the default notation of the value type.
    KRStvSystemVariableCreator(Stv::ETypeSysv eTypeSysv, std::uint32_t uiNameTextId,
                               std::uint32_t uiDescriptionTextId, Stv::EScope eScope,
                               Stv::EValueType eValueType, bool bEditable, bool bOtherValueAllowed,
                               bool bVisible);

    /// Copies or takes over type, text identifiers, visibility and template.
    ///@{
    KRStvSystemVariableCreator(const KRStvSystemVariableCreator& other) = default;
    KRStvSystemVariableCreator(KRStvSystemVariableCreator&& other) = default;
    ///@}
    KRStvSystemVariableCreator& operator=(const KRStvSystemVariableCreator& other) = delete;
    KRStvSystemVariableCreator& operator=(KRStvSystemVariableCreator&& other) = delete;
    ~KRStvSystemVariableCreator() = default;

    /// Copies the template, fills in the texts of the non-zero text identifiers and returns
    /// Create of the result.
    KRStvSystemVariable* operator()() const override;

    /// The kind of system variable that this creator makes.
    Stv::ETypeSysv GetTypeSysv() const { return m_eTypeSysv; }

protected:
    /// A new KRStvSystemVariable of this creator's type and visibility with `properties`.
    virtual KRStvSystemVariable* Create(const Stv::Properties& properties) const;

    Stv::ETypeSysv m_eTypeSysv;           ///< the kind of the created variables
    std::uint32_t m_uiNameTextId;         ///< 0: the template's name stays
    std::uint32_t m_uiDescriptionTextId;  ///< 0: the template's description stays
    bool m_bVisible;                      ///< whether the created variables are visible
};

/// Registers a copy of a creator for its type while the registrar lives; the destructor
/// unregisters the type. When the type is registered already, the earlier creator stays and
/// this one is dropped silently, yet the destructor still removes the type's entry.
///
/// Typically a static object of the contributing module:
/// @code
///   static const KRStvSystemVariableRegistrar s_registrar(
///       KRStvSystemVariableCreator(kMyType, kNameId, kDescriptionId, kScope, Stv::eVtDouble,
///                                  false, false, true));
/// @endcode
class KRSTV_API KRStvSystemVariableRegistrar {
public:
    /// Copies `creator` as its full type `TCreator`, so that the Create of a derived creator
    /// stays in force. Pass a derived creator as itself, not through a base reference.
    template <class TCreator>
    explicit KRStvSystemVariableRegistrar(const TCreator& creator);

    /// A copy would unregister the type a second time.
    KRStvSystemVariableRegistrar(const KRStvSystemVariableRegistrar&) = delete;
    KRStvSystemVariableRegistrar& operator=(const KRStvSystemVariableRegistrar&) = delete;
    /// Unregisters the type, also when this registrar's creator was dropped for an earlier one.
    ~KRStvSystemVariableRegistrar();

    /// The kind that this registrar registered (and unregisters when it is destroyed).
    Stv::ETypeSysv GetTypeSysv() const { return m_eTypeSysv; }

private:
    Stv::ETypeSysv m_eTypeSysv;
};

/// Defined outside the class, not inline, so that the library's instance for the plain creator
/// is exported from a DLL as well.
template <class TCreator>
KRStvSystemVariableRegistrar::KRStvSystemVariableRegistrar(const TCreator& creator)
    : m_eTypeSysv(creator.GetTypeSysv()) {
    KRStvStorageVariablesFactory* const factory = KRStvStorageVariablesFactory::Instance();
    factory->RegisterImpl(
        m_eTypeSysv, std::function<KRStvSystemVariable*()>([copy = creator]() { return copy(); }));
}

/// @cond KRSTV_INSTANTIATIONS
extern template KRStvSystemVariableRegistrar::KRStvSystemVariableRegistrar(
    const KRStvSystemVariableCreator& creator);
/// @endcond

#endif  // KRSTV_STORAGEVARIABLESFACTORY_H_
