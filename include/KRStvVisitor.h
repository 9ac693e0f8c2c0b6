/// @file
/// Visitors of storage variables: the abstract visitor that tells the variable kinds apart by
/// double dispatch, and visitors that record the visited variable in a typed view. Views hold
/// borrowed pointers, valid only while the visited variable lives.
#ifndef KRSTV_VISITOR_H_
#define KRSTV_VISITOR_H_

#include "KRStvExport.h"
#include "KRStvFwd.h"

/// Abstract visitor: a variable's Accept calls the Visit for its own most derived kind.
class KRSTV_API KRStvVisitor {
public:
    /// The base holds nothing.
    KRStvVisitor() = default;
    /// Visitors are copyable; the base holds nothing.
    ///@{
    KRStvVisitor(const KRStvVisitor& other) = default;
    KRStvVisitor& operator=(const KRStvVisitor& other) = default;
    ///@}
    virtual ~KRStvVisitor();

    /// Called by KRStvPhysStreamVariable::Accept.
    virtual void Visit(KRStvPhysStreamVariable* pVariable) = 0;
    /// Called by KRStvStreamVariable::Accept (not for a physical stream variable).
    virtual void Visit(KRStvStreamVariable* pVariable) = 0;
    /// Called by KRStvSystemVariable::Accept.
    virtual void Visit(KRStvSystemVariable* pVariable) = 0;
    /// Called by KRStvUserDefinedVariable::Accept.
    virtual void Visit(KRStvUserDefinedVariable* pVariable) = 0;
    /// Called by no kind of this library: for callers that visit a variable through its base.
    virtual void Visit(KRStvStorageVariable* pVariable) = 0;
};

/// Typed view of a variable: the pointers matching its kind are set, all others null.
struct KRStvStorageVariableTypes {
    /// Sets every pointer to null.
    void Clear() noexcept { *this = KRStvStorageVariableTypes(); }
    /// Whether a pointer is set: the view shows a variable.
    bool IsValid() const noexcept {
        return m_pUdv != nullptr || m_pSysv != nullptr || m_pStrv != nullptr ||
               m_pPhysStrv != nullptr;
    }

    KRStvUserDefinedVariable* m_pUdv = nullptr;      ///< a user-defined variable
    KRStvSystemVariable* m_pSysv = nullptr;          ///< a system variable
    KRStvStreamVariable* m_pStrv = nullptr;          ///< a stream variable
    KRStvPhysStreamVariable* m_pPhysStrv = nullptr;  ///< a physical stream variable
};

/// Typed view with pointers to constant variables.
struct KRStvStorageVariableTypesConst {
    /// Sets every pointer to null.
    void Clear() noexcept { *this = KRStvStorageVariableTypesConst(); }
    /// Whether a pointer is set: the view shows a variable.
    bool IsValid() const noexcept {
        return m_pUdv != nullptr || m_pSysv != nullptr || m_pStrv != nullptr ||
               m_pPhysStrv != nullptr;
    }

    const KRStvUserDefinedVariable* m_pUdv = nullptr;      ///< a user-defined variable
    const KRStvSystemVariable* m_pSysv = nullptr;          ///< a system variable
    const KRStvStreamVariable* m_pStrv = nullptr;          ///< a stream variable
    const KRStvPhysStreamVariable* m_pPhysStrv = nullptr;  ///< a physical stream variable
};

/// Records the last visited variable in m_types; every Visit clears the view first. With
/// exactType false a physical stream variable is recorded as a stream variable too.
class KRSTV_API KRStvStorageVariableTypesVisitor : public KRStvVisitor {
public:
    /// With `bExactType` false a physical stream variable sets m_pStrv as well as m_pPhysStrv.
    explicit KRStvStorageVariableTypesVisitor(bool bExactType);
    /// Copies the view and the flag.
    ///@{
    KRStvStorageVariableTypesVisitor(const KRStvStorageVariableTypesVisitor& other) = default;
    KRStvStorageVariableTypesVisitor& operator=(const KRStvStorageVariableTypesVisitor& other) =
        default;
    ///@}
    ~KRStvStorageVariableTypesVisitor() override;

    void Visit(KRStvPhysStreamVariable* pVariable) override;
    void Visit(KRStvStreamVariable* pVariable) override;
    void Visit(KRStvSystemVariable* pVariable) override;
    void Visit(KRStvUserDefinedVariable* pVariable) override;
    void Visit(KRStvStorageVariable* pVariable) override;  ///< only clears the view

    KRStvStorageVariableTypes m_types;  ///< view of the last visited variable

private:
    bool m_bExactType;
};

/// Like KRStvStorageVariableTypesVisitor, with a view of constant variables.
class KRSTV_API KRStvStorageVariableTypesConstVisitor : public KRStvVisitor {
public:
    /// With `bExactType` false a physical stream variable sets m_pStrv as well as m_pPhysStrv.
    explicit KRStvStorageVariableTypesConstVisitor(bool bExactType);
    /// Copies the view and the flag.
    ///@{
    KRStvStorageVariableTypesConstVisitor(const KRStvStorageVariableTypesConstVisitor& other) =
        default;
    KRStvStorageVariableTypesConstVisitor& operator=(
        const KRStvStorageVariableTypesConstVisitor& other) = default;
    ///@}
    ~KRStvStorageVariableTypesConstVisitor() override;

    void Visit(KRStvPhysStreamVariable* pVariable) override;
    void Visit(KRStvStreamVariable* pVariable) override;
    void Visit(KRStvSystemVariable* pVariable) override;
    void Visit(KRStvUserDefinedVariable* pVariable) override;
    void Visit(KRStvStorageVariable* pVariable) override;  ///< only clears the view

    KRStvStorageVariableTypesConst m_types;  ///< view of the last visited variable

private:
    bool m_bExactType;
};

#endif  // KRSTV_VISITOR_H_
