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
#include <string_view>
#include <vector>

namespace Stv {

/// Kind of a system variable. The values are contributed by the modules that register system
/// variable creators; this library treats them as opaque keys ordered by their signed value.
enum ETypeSysv : std::int32_t {};

/// Kind of a stream. Only 3 is fixed here; all other values belong to the callers.
enum EStrvType : std::int32_t {
    eStrvTypePhys = 3,  ///< carried by every physical stream variable
};

/// The kind of a variable, as GetStvKind tells it. The numbers are fixed, so that callers may
/// store them.
enum EStvKind : std::int32_t {
    eStvKindInvalid = -1,    ///< none of the four: a class that visits as none of them
    eStvKindUser = 0,        ///< KRStvUserDefinedVariable
    eStvKindSystem = 1,      ///< KRStvSystemVariable
    eStvKindStream = 2,      ///< KRStvStreamVariable that is not a physical one
    eStvKindPhysStream = 3,  ///< KRStvPhysStreamVariable
};

/// The kind of `variable`, told by the visitor (KRStvVisitor) as the container tells kinds
/// apart: a physical stream variable is eStvKindPhysStream, not eStvKindStream; a class of its
/// own that visits as none of the four is eStvKindInvalid. Reads nothing else of the variable.
KRSTV_API EStvKind GetStvKind(const KRStvStorageVariable& variable);

/// The names of the kinds, as documents spell them: "user", "system", "stream", "physStream".
/// GetStvKindName gives null for eStvKindInvalid and every other number; FindStvKind matches
/// exactly (case counts) and, for an unknown name, gives false and leaves *kind alone.
///@{
KRSTV_API const wchar_t* GetStvKindName(EStvKind kind) noexcept;
KRSTV_API bool FindStvKind(std::wstring_view name, EStvKind* kind) noexcept;
///@}

}  // namespace Stv

/// Abstract base of all variable kinds: a getter and a setter for every part of the definition.
/// References returned by GetName, GetDescription and GetValueUnit stay valid until that field
/// is set again (by its setter or SetProperties) or the variable is destroyed.
class KRSTV_API KRStvStorageVariable {
public:
    /// A variable with a copy of `properties`, taken as they are (not validated).
    explicit KRStvStorageVariable(const Stv::Properties& properties);
    /// A variable with a copy of the other's definition.
    KRStvStorageVariable(const KRStvStorageVariable& other) = default;
    /// Replaces the whole definition or, if copying it fails, leaves it as it was.
    KRStvStorageVariable& operator=(const KRStvStorageVariable& other);
    /// Virtual: a variable may be deleted through this base, as its container does.
    virtual ~KRStvStorageVariable();

    /// Stv::Properties::IsValid of the definition: scope, value type and predefinition type set.
    virtual bool IsValid() const;
    /// A copy of the whole definition.
    virtual Stv::Properties GetProperties() const;
    /// Replaces the whole definition, the kind's own settings (update mode, value type) too;
    /// if copying fails, the definition stays as it was.
    virtual void SetProperties(const Stv::Properties& properties);
    /// The name (Stv::Properties::m_strName).
    ///@{
    virtual const std::wstring& GetName() const;
    virtual void SetName(const std::wstring& name);
    ///@}
    /// The description (Stv::Properties::m_strDescription).
    ///@{
    virtual const std::wstring& GetDescription() const;
    virtual void SetDescription(const std::wstring& description);
    ///@}
    /// The unit shown after a number; empty (Stv::g_ValueUnitInvalid): none.
    ///@{
    virtual const std::wstring& GetValueUnit() const;
    virtual void SetValueUnit(const std::wstring& valueUnit);
    ///@}
    /// The predefined texts (a copy): allowed texts, boolean labels (0 false, 1 true).
    ///@{
    virtual std::vector<std::wstring> GetPredefinedString() const;
    virtual void SetPredefinedString(const std::vector<std::wstring>& predefined);
    ///@}
    /// The predefined numbers (a copy): the allowed values of a double variable with a list.
    ///@{
    virtual std::vector<double> GetPredefinedDouble() const;
    virtual void SetPredefinedDouble(const std::vector<double>& predefined);
    ///@}
    /// The scope; 0 makes the definition invalid.
    ///@{
    virtual Stv::EScope GetScope() const;
    virtual void SetScope(Stv::EScope scope);
    ///@}
    /// The value type, which picks the checker and the formatter of the variable's values.
    ///@{
    virtual Stv::EValueType GetValueType() const;
    virtual void SetValueType(Stv::EValueType valueType);
    ///@}
    /// The update mode (4 for a system variable, 5 for a stream variable from construction).
    ///@{
    virtual Stv::EValueUpdate GetValueUpdate() const;
    virtual void SetValueUpdate(Stv::EValueUpdate valueUpdate);
    ///@}
    /// The predefinition type: none, the predefined lists, or the range.
    ///@{
    virtual Stv::EPredefType GetPredefinitionType() const;
    virtual void SetPredefinitionType(Stv::EPredefType predefType);
    ///@}
    /// The range of numbers, both bounds inclusive; Range(0, 0) is "not set".
    ///@{
    virtual Stv::Range GetRange() const;
    virtual void SetRange(const Stv::Range& range);
    ///@}
    /// The decimals with which numbers are shown; -1 = not set (shown as 0).
    ///@{
    virtual std::int32_t GetPrecision() const;
    virtual void SetPrecision(const std::int32_t& precision);
    ///@}
    /// Whether numbers are shown in scientific notation.
    ///@{
    virtual bool IsScientificNotation() const;
    virtual void SetScientificNotation(bool scientific);
    ///@}
    /// The format mask of times and durations; GetFormat returns a copy, unlike the getters of
    /// name, description and unit.
    ///@{
    virtual std::wstring GetFormat() const;
    virtual void SetFormat(const std::wstring& format);
    ///@}
    /// Whether values outside the predefined lists are accepted.
    ///@{
    virtual bool IsOtherValueAllowed() const;
    virtual void SetOtherValueAllowed(bool otherValueAllowed);
    ///@}
    virtual bool IsEditable() const;  ///< may be edited; changes only with SetProperties
    /// Whether the variable is shown to users: always for user-defined and stream variables, as
    /// registered for a system variable.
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
    /// A user-defined variable with a copy of `properties`.
    explicit KRStvUserDefinedVariable(const Stv::Properties& properties);
    /// Copies the definition.
    ///@{
    KRStvUserDefinedVariable(const KRStvUserDefinedVariable& other) = default;
    KRStvUserDefinedVariable& operator=(const KRStvUserDefinedVariable& other) = default;
    ///@}
    ~KRStvUserDefinedVariable() override;

    bool IsVisible() const override;
    void Accept(KRStvVisitor* pVisitor) override;
};

/// A system variable of one kind, fixed for the object's life. Construction sets update mode 4
/// whatever the definition says; a copy keeps the source's definition unchanged. Not assignable.
class KRSTV_API KRStvSystemVariable : public KRStvStorageVariable {
public:
    /// A system variable of kind `eTypeSysv` with a copy of `properties`, update mode 4, shown
    /// to users when `bVisible`.
    KRStvSystemVariable(Stv::ETypeSysv eTypeSysv, const Stv::Properties& properties, bool bVisible);
    /// Kind, visibility and definition of `other`, unchanged.
    KRStvSystemVariable(const KRStvSystemVariable& other) = default;
    KRStvSystemVariable& operator=(const KRStvSystemVariable& other) = delete;
    ~KRStvSystemVariable() override;

    /// The kind of system variable, fixed at construction.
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
    /// A stream variable of kind `eStrvType` with a copy of `properties`, update mode 5 and
    /// value type 6.
    KRStvStreamVariable(Stv::EStrvType eStrvType, const Stv::Properties& properties);
    /// Kind and definition of `other`, unchanged.
    KRStvStreamVariable(const KRStvStreamVariable& other) = default;
    KRStvStreamVariable& operator=(const KRStvStreamVariable& other) = delete;
    ~KRStvStreamVariable() override;

    /// The kind of stream, fixed at construction.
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
    /// A stream variable of kind 3 with the physical type and unit and a copy of `properties`.
    KRStvPhysStreamVariable(const std::wstring& physType, const std::wstring& physUnit,
                            const Stv::Properties& properties);
    /// Physical type and unit and definition of `other`, unchanged.
    KRStvPhysStreamVariable(const KRStvPhysStreamVariable& other) = default;
    KRStvPhysStreamVariable& operator=(const KRStvPhysStreamVariable& other) = delete;
    ~KRStvPhysStreamVariable() override;

    /// The physical type; empty (Stv::g_PhysTypeInvalid): not set.
    const std::wstring& GetPhysType() const;
    /// The physical unit; empty (Stv::g_PhysUnitInvalid): not set.
    const std::wstring& GetPhysUnit() const;
    /// Sets the physical type.
    void SetPhysType(const std::wstring& physType);
    /// Sets the physical unit.
    void SetPhysUnit(const std::wstring& physUnit);

    void Accept(KRStvVisitor* pVisitor) override;

private:
    std::wstring m_strPhysType;
    std::wstring m_strPhysUnit;
};

#endif  // KRSTV_STORAGEVARIABLE_H_
