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
    KRStvVisitor() = default;
    KRStvVisitor(const KRStvVisitor& other) = default;
    KRStvVisitor& operator=(const KRStvVisitor& other) = default;
    virtual ~KRStvVisitor();

    virtual void Visit(KRStvPhysStreamVariable* pVariable) = 0;
    virtual void Visit(KRStvStreamVariable* pVariable) = 0;
    virtual void Visit(KRStvSystemVariable* pVariable) = 0;
    virtual void Visit(KRStvUserDefinedVariable* pVariable) = 0;
    virtual void Visit(KRStvStorageVariable* pVariable) = 0;
};

/// Typed view of a variable: the pointers matching its kind are set, all others null.
struct KRStvStorageVariableTypes {
    void Clear() noexcept { *this = KRStvStorageVariableTypes(); }
    bool IsValid() const noexcept {
        return m_pUdv != nullptr || m_pSysv != nullptr || m_pStrv != nullptr ||
               m_pPhysStrv != nullptr;
    }

    KRStvUserDefinedVariable* m_pUdv = nullptr;
    KRStvSystemVariable* m_pSysv = nullptr;
    KRStvStreamVariable* m_pStrv = nullptr;
    KRStvPhysStreamVariable* m_pPhysStrv = nullptr;
};

/// Typed view with pointers to constant variables.
struct KRStvStorageVariableTypesConst {
    void Clear() noexcept { *this = KRStvStorageVariableTypesConst(); }
    bool IsValid() const noexcept {
        return m_pUdv != nullptr || m_pSysv != nullptr || m_pStrv != nullptr ||
               m_pPhysStrv != nullptr;
    }

    const KRStvUserDefinedVariable* m_pUdv = nullptr;
    const KRStvSystemVariable* m_pSysv = nullptr;
    const KRStvStreamVariable* m_pStrv = nullptr;
    const KRStvPhysStreamVariable* m_pPhysStrv = nullptr;
};

/// Records the last visited variable in m_types; every Visit clears the view first. With
/// exactType false a physical stream variable is recorded as a stream variable too.
class KRSTV_API KRStvStorageVariableTypesVisitor : public KRStvVisitor {
public:
    explicit KRStvStorageVariableTypesVisitor(bool bExactType);
    KRStvStorageVariableTypesVisitor(const KRStvStorageVariableTypesVisitor& other) = default;
    KRStvStorageVariableTypesVisitor& operator=(const KRStvStorageVariableTypesVisitor& other) =
        default;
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
    explicit KRStvStorageVariableTypesConstVisitor(bool bExactType);
    KRStvStorageVariableTypesConstVisitor(const KRStvStorageVariableTypesConstVisitor& other) =
        default;
    KRStvStorageVariableTypesConstVisitor& operator=(
        const KRStvStorageVariableTypesConstVisitor& other) = default;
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
