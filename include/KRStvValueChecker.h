/// @file
/// Value checkers: whether a value is acceptable for a storage variable, one checker per value
/// type, handed out by a process-wide container, which also takes an incoming text to a decision
/// in one call (CheckText). Checkers keep no state, so checks may run on many threads at once as
/// long as no thread changes the variable being read. A rejection is false, or a reason.
#ifndef KRSTV_VALUECHECKER_H_
#define KRSTV_VALUECHECKER_H_

#include "KRStvExport.h"
#include "KRStvFwd.h"

#include <cstdint>
#include <string>

namespace Stv {

/// The decision of KRStvValueCheckerContainer::CheckText on an incoming text. The numbers are
/// fixed, so that callers may store them.
enum ECheckResult : std::int32_t {
    eCheckAccepted = 0,    ///< the text reads as the value type and the variable accepts it
    eCheckUnreadable = 1,  ///< the text does not read as the variable's value type
    eCheckNotAllowed = 2,  ///< it reads, but the variable's predefinition refuses it
    eCheckNoVariable = 3,  ///< there is no variable (a null pointer)
};

/// The name of a check result, for messages and documents: "accepted", "unreadable",
/// "not-allowed", "no-variable"; null for a number without a name.
KRSTV_API const wchar_t* GetCheckResultName(ECheckResult result) noexcept;

}  // namespace Stv

/// Decides for one value type whether a value suits a variable. Check never changes the value
/// or the variable, and ignores the value type that the value carries.
class KRSTV_API KRStvValueChecker {
public:
    /// Checkers hold no state.
    KRStvValueChecker() = default;
    /// A copy decides as the original does.
    ///@{
    KRStvValueChecker(const KRStvValueChecker&) = default;
    KRStvValueChecker& operator=(const KRStvValueChecker&) = default;
    ///@}
    virtual ~KRStvValueChecker();

    /// Whether `value` is acceptable for `variable`: true to accept, false to refuse. Reads the
    /// value's payload as the checker's value type; the type that the value carries is ignored.
    virtual bool Check(const KRStvStorageVariable* variable, const KRStvValue& value) const = 0;
};

/// Accepts exactly the payloads that read as its own value type (KRStvValueDataUtil::IsType):
/// the empty payload always, every text for the text types. The variable is not looked at and
/// may be null. The value type is fixed at construction: copyable, not assignable.
class KRSTV_API KRStvValueCheckerDefault : public KRStvValueChecker {
public:
    /// The checker of value type `type`, any number (a number outside -1 to 7 accepts only the
    /// empty payload).
    explicit KRStvValueCheckerDefault(Stv::EValueType type) noexcept : m_eVt(type) {}
    /// A checker of the same value type.
    KRStvValueCheckerDefault(const KRStvValueCheckerDefault&) = default;
    KRStvValueCheckerDefault& operator=(const KRStvValueCheckerDefault&) = delete;
    ~KRStvValueCheckerDefault() override;

    bool Check(const KRStvStorageVariable* variable, const KRStvValue& value) const override;

private:
    const Stv::EValueType m_eVt;
};

/// Accepts a non-empty payload that reads as a double and meets the variable's predefinition:
///   list (2)  other values allowed, or an empty list of predefined strings, or a predefined
///             double equal to the number (exact comparison; NaN equals nothing);
///   range (3) an empty or inverted range, or a number within the inclusive bounds;
///   any other predefinition type: every number.
/// A null variable gives false.
class KRSTV_API KRStvValueCheckerDouble : public KRStvValueChecker {
public:
    /// The double checker; it holds no state.
    KRStvValueCheckerDouble() = default;
    /// Stateless: copies decide alike.
    ///@{
    KRStvValueCheckerDouble(const KRStvValueCheckerDouble&) = default;
    KRStvValueCheckerDouble& operator=(const KRStvValueCheckerDouble&) = default;
    ///@}
    ~KRStvValueCheckerDouble() override;

    bool Check(const KRStvStorageVariable* variable, const KRStvValue& value) const override;
};

/// Accepts a text when the variable allows other values, when its list of predefined strings is
/// empty, or when the text equals an entry code unit for code unit (case and blanks count). The
/// predefinition type is not asked for. A null variable gives false.
class KRSTV_API KRStvValueCheckerText : public KRStvValueChecker {
public:
    /// The text checker; it holds no state.
    KRStvValueCheckerText() = default;
    /// Stateless: copies decide alike.
    ///@{
    KRStvValueCheckerText(const KRStvValueCheckerText&) = default;
    KRStvValueCheckerText& operator=(const KRStvValueCheckerText&) = default;
    ///@}
    ~KRStvValueCheckerText() override;

    bool Check(const KRStvStorageVariable* variable, const KRStvValue& value) const override;
};

/// Accepts everything; looks at neither the variable nor the value.
class KRSTV_API KRStvValueCheckerNull : public KRStvValueChecker {
public:
    /// The checker that accepts everything.
    KRStvValueCheckerNull() = default;
    /// Stateless: copies decide alike.
    ///@{
    KRStvValueCheckerNull(const KRStvValueCheckerNull&) = default;
    KRStvValueCheckerNull& operator=(const KRStvValueCheckerNull&) = default;
    ///@}
    ~KRStvValueCheckerNull() override;

    bool Check(const KRStvStorageVariable* variable, const KRStvValue& value) const override;
};

/// One checker per value type, held by value. The process-wide container is built on the first
/// call of Instance (exactly once, also when first called from several threads) and lives until
/// the library is unloaded; a container built by a caller behaves the same. Copy and move both
/// copy every checker; there is no assignment.
class KRSTV_API KRStvValueCheckerContainer {
public:
    /// A container of its own with the nine checkers, independent of Instance.
    KRStvValueCheckerContainer();
    /// Copies every checker, keeping the value types of the default checkers.
    ///@{
    KRStvValueCheckerContainer(const KRStvValueCheckerContainer&) = default;
    KRStvValueCheckerContainer(KRStvValueCheckerContainer&&) = default;
    ///@}
    KRStvValueCheckerContainer& operator=(const KRStvValueCheckerContainer&) = delete;
    KRStvValueCheckerContainer& operator=(KRStvValueCheckerContainer&&) = delete;
    ~KRStvValueCheckerContainer();

    /// The process-wide container; never null.
    static KRStvValueCheckerContainer* Instance();

    /// The checker for `type`: the default checker of the type for 0, 1, 4, 5, 6 and 7, the
    /// double checker for 2, the text checker for 3, the null checker for -1 and every other
    /// number. Never null; borrowed from this container and valid as long as it lives.
    const KRStvValueChecker* GetChecker(Stv::EValueType type) const;

    /// From an incoming text to a decision in one call, beside GetChecker and Check. For a null
    /// variable eCheckNoVariable; for a text that does not read as the variable's value type
    /// (KRStvValueDataUtil::IsType: the empty text reads as every type, every text as -1, 3
    /// and 6, no other text as a number outside -1 to 7) eCheckUnreadable; in both cases
    /// *value is left alone. Otherwise *value becomes KRStvValue(type, text) and the checker of
    /// the type decides between eCheckAccepted and eCheckNotAllowed (an empty text is not
    /// allowed for a double). `value` may be null, for the decision alone. Equal to IsType,
    /// the value's constructor and Check in turn, but the text is parsed only once.
    Stv::ECheckResult CheckText(const KRStvStorageVariable* variable, const std::wstring& text,
                                KRStvValue* value) const;

    /// CheckText as above, and in the same reading the display text: when the result is
    /// eCheckAccepted and `display` is not null, *display becomes what
    /// KRStvValueFormatterContainer::Instance()->Format gives for the variable and the value
    /// (the text is not parsed again); otherwise *display is left alone. Equal to the
    /// three-argument form followed by Format, for every value type.
    Stv::ECheckResult CheckText(const KRStvStorageVariable* variable, const std::wstring& text,
                                KRStvValue* value, std::wstring* display) const;

private:
    KRStvValueCheckerNull m_checkerNull;
    KRStvValueCheckerDefault m_checkerBool;
    KRStvValueCheckerDefault m_checkerInt;
    KRStvValueCheckerDouble m_checkerDouble;
    KRStvValueCheckerText m_checkerString;
    KRStvValueCheckerDefault m_checkerTime;
    KRStvValueCheckerDefault m_checkerDuration;
    KRStvValueCheckerDefault m_checkerStringFree;
    KRStvValueCheckerDefault m_checkerIntOrNone;
};

#endif  // KRSTV_VALUECHECKER_H_
