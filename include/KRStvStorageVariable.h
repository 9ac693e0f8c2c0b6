/// @file
/// Storage variables: one abstract base that owns a variable's definition and four kinds on it
/// (user-defined, system, stream, physical stream). Whoever creates a variable owns it and may
/// delete it through a base pointer; setters store what they are given and report nothing.
#ifndef KRSTV_STORAGEVARIABLE_H_
#define KRSTV_STORAGEVARIABLE_H_

#include "KRStvExport.h"
#include "KRStvFwd.h"
#include "KRStvProperties.h"
#include "KRStvValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Stv {

/// Kind of a system variable. The values are contributed by the modules that register system
/// variable creators; this library treats them as opaque keys ordered by their signed value.
enum ETypeSysv : std::int32_t {};

/// Kind of a stream. Only 3 is fixed here; all other values belong to the callers.
enum EStrvType : std::int32_t {
    eStrvTypePhys = 3,  ///< carried by every physical stream variable
};

}  // namespace Stv

/// Abstract base of all variable kinds: a getter and a setter for every part of the definition.
/// References returned by GetName, GetDescription and GetValueUnit stay valid until that field
/// is set again (by its setter or SetProperties) or the variable is destroyed.
class KRSTV_API KRStvStorageVariable {
public:
    explicit KRStvStorageVariable(const Stv::Properties& properties);
    KRStvStorageVariable(const KRStvStorageVariable& other) = default;
    /// Replaces the whole definition or, if copying it fails, leaves it as it was.
    KRStvStorageVariable& operator=(const KRStvStorageVariable& other);
    virtual ~KRStvStorageVariable();

    virtual bool IsValid() const;
    virtual Stv::Properties GetProperties() const;
    virtual void SetProperties(const Stv::Properties& properties);
    virtual const std::wstring& GetName() const;
    virtual void SetName(const std::wstring& name);
    virtual const std::wstring& GetDescription() const;
    virtual void SetDescription(const std::wstring& description);
    virtual const std::wstring& GetValueUnit() const;
    virtual void SetValueUnit(const std::wstring& valueUnit);
    virtual std::vector<std::wstring> GetPredefinedString() const;
    virtual void SetPredefinedString(const std::vector<std::wstring>& predefined);
    virtual std::vector<double> GetPredefinedDouble() const;
    virtual void SetPredefinedDouble(const std::vector<double>& predefined);
    virtual Stv::EScope GetScope() const;
    virtual void SetScope(Stv::EScope scope);
    virtual Stv::EValueType GetValueType() const;
    virtual void SetValueType(Stv::EValueType valueType);
    virtual Stv::EValueUpdate GetValueUpdate() const;
    virtual void SetValueUpdate(Stv::EValueUpdate valueUpdate);
    virtual Stv::EPredefType GetPredefinitionType() const;
    virtual void SetPredefinitionType(Stv::EPredefType predefType);
    virtual Stv::Range GetRange() const;
    virtual void SetRange(const Stv::Range& range);
    virtual std::int32_t GetPrecision() const;  ///< -1 = not set
    virtual void SetPrecision(const std::int32_t& precision);
    virtual bool IsScientificNotation() const;
    virtual void SetScientificNotation(bool scientific);
    virtual std::wstring GetFormat() const;  ///< a copy, unlike name, description and unit
    virtual void SetFormat(const std::wstring& format);
    virtual bool IsOtherValueAllowed() const;
    virtual void SetOtherValueAllowed(bool otherValueAllowed);
    virtual bool IsEditable() const;  ///< changes only with SetProperties
    virtual bool IsVisible() const = 0;

    /// True when name, description and unit (read through their virtual getters) hold ASCII
    /// characters only; no other text is examined.
    virtual bool IsValidASCII() const;

    /// Calls the visitor's Visit for the most derived kind of this variable. The visitor must
    /// not be null (checked in debug builds; release builds then do nothing).
    virtual void Accept(KRStvVisitor* pVisitor) = 0;

private:
    Stv::Properties m_properties;
};

/// A variable defined by the user: the definition is taken unchanged. Always visible.
class KRSTV_API KRStvUserDefinedVariable : public KRStvStorageVariable {
public:
    explicit KRStvUserDefinedVariable(const Stv::Properties& properties);
    KRStvUserDefinedVariable(const KRStvUserDefinedVariable& other) = default;
    KRStvUserDefinedVariable& operator=(const KRStvUserDefinedVariable& other) = default;
    ~KRStvUserDefinedVariable() override;

    bool IsVisible() const override;
    void Accept(KRStvVisitor* pVisitor) override;
};

/// A system variable of one kind, fixed for the object's life. Construction sets update mode 4
/// whatever the definition says; a copy keeps the source's definition unchanged. Not assignable.
class KRSTV_API KRStvSystemVariable : public KRStvStorageVariable {
public:
    KRStvSystemVariable(Stv::ETypeSysv eTypeSysv, const Stv::Properties& properties, bool bVisible);
    KRStvSystemVariable(const KRStvSystemVariable& other) = default;
    KRStvSystemVariable& operator=(const KRStvSystemVariable& other) = delete;
    ~KRStvSystemVariable() override;

    Stv::ETypeSysv GetTypeSysv() const;

    bool IsVisible() const override;
    void Accept(KRStvVisitor* pVisitor) override;

protected:
    /// Hidden from holders of a KRStvSystemVariable; through a KRStvStorageVariable it still
    /// stores the mode as the base does.
    void SetValueUpdate(Stv::EValueUpdate valueUpdate) override;

private:
    Stv::ETypeSysv m_eTypeSysv;
    bool m_bVisible;
};

/// A stream variable of one stream kind, fixed for the object's life. Construction sets update
/// mode 5 and value type 6 whatever the definition says; a copy keeps the source's definition
/// unchanged. Always visible; not assignable.
class KRSTV_API KRStvStreamVariable : public KRStvStorageVariable {
public:
    KRStvStreamVariable(Stv::EStrvType eStrvType, const Stv::Properties& properties);
    KRStvStreamVariable(const KRStvStreamVariable& other) = default;
    KRStvStreamVariable& operator=(const KRStvStreamVariable& other) = delete;
    ~KRStvStreamVariable() override;

    Stv::EStrvType GetStrvType() const;

    bool IsVisible() const override;
    void Accept(KRStvVisitor* pVisitor) override;

private:
    Stv::EStrvType m_eStrvType;
};

/// A stream variable of stream kind 3 with a physical type and unit. The references returned by
/// GetPhysType and GetPhysUnit stay valid until that field is set again. Not assignable.
class KRSTV_API KRStvPhysStreamVariable : public KRStvStreamVariable {
public:
    KRStvPhysStreamVariable(const std::wstring& physType, const std::wstring& physUnit,
                            const Stv::Properties& properties);
    KRStvPhysStreamVariable(const KRStvPhysStreamVariable& other) = default;
    KRStvPhysStreamVariable& operator=(const KRStvPhysStreamVariable& other) = delete;
    ~KRStvPhysStreamVariable() override;

    const std::wstring& GetPhysType() const;
    const std::wstring& GetPhysUnit() const;
    void SetPhysType(const std::wstring& physType);
    void SetPhysUnit(const std::wstring& physUnit);

    void Accept(KRStvVisitor* pVisitor) override;

private:
    std::wstring m_strPhysType;
    std::wstring m_strPhysUnit;
};

#endif  // KRSTV_STORAGEVARIABLE_H_
