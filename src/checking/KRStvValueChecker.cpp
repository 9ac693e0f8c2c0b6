#include "KRStvValueChecker.h"

#include "KRGenConvert.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "values/KRStvValueDetail.h"

namespace {

// The value's payload, read in place: a check only reads it.
const KRStvValueData& PayloadOf(const KRStvValue& value) noexcept {
    return Stv::detail::KRStvValuePayload::Of(value);
}

}  // namespace

KRStvValueChecker::~KRStvValueChecker() = default;

KRStvValueCheckerDefault::~KRStvValueCheckerDefault() = default;

bool KRStvValueCheckerDefault::Check(const KRStvStorageVariable* /*variable*/,
                                     const KRStvValue& value) const {
    return KRStvValueDataUtil::IsType(m_eVt, PayloadOf(value));
}

KRStvValueCheckerDouble::~KRStvValueCheckerDouble() = default;

bool KRStvValueCheckerDouble::Check(const KRStvStorageVariable* variable,
                                    const KRStvValue& value) const {
    const std::wstring& text = PayloadOf(value).m_str;
    if (text.empty()) {
        return false;
    }
    double number = 0.0;
    if (!Gen::convert<double>(text, &number)) {
        return false;
    }
    switch (variable->GetPredefinitionType()) {
        case Stv::ePredefTypeList: {
            if (variable->IsOtherValueAllowed()) {
                return true;
            }
            // The emptiness of the STRING list decides here, not that of the double list: a
            // variable without predefined labels accepts every number.
            if (variable->GetPredefinedString().empty()) {
                return true;
            }
            const std::vector<double> doubles = variable->GetPredefinedDouble();
            return std::find(doubles.begin(), doubles.end(), number) != doubles.end();
        }
        case Stv::ePredefTypeRange: {
            const Stv::Range range = variable->GetRange();
            if (range.IsEmpty() || !range.IsValid()) {
                return true;
            }
            return range.IsInRange(number);
        }
        default:
            return true;
    }
}

KRStvValueCheckerText::~KRStvValueCheckerText() = default;

bool KRStvValueCheckerText::Check(const KRStvStorageVariable* variable,
                                  const KRStvValue& value) const {
    // Reading a payload as text never fails and gives the text itself.
    const std::wstring& text = PayloadOf(value).m_str;
    if (variable->IsOtherValueAllowed()) {
        return true;
    }
    const std::vector<std::wstring> strings = variable->GetPredefinedString();
    if (strings.empty()) {
        return true;
    }
    return std::find(strings.begin(), strings.end(), text) != strings.end();
}

KRStvValueCheckerNull::~KRStvValueCheckerNull() = default;

bool KRStvValueCheckerNull::Check(const KRStvStorageVariable* /*variable*/,
                                  const KRStvValue& /*value*/) const {
    return true;
}

KRStvValueCheckerContainer::KRStvValueCheckerContainer()
    : m_checkerBool(Stv::eVtBool),
      m_checkerInt(Stv::eVtInt),
      m_checkerTime(Stv::eVtTime),
      m_checkerDuration(Stv::eVtDuration),
      m_checkerStringFree(Stv::eVtStringFree),
      m_checkerIntOrNone(Stv::eVtIntOrNone) {}

KRStvValueCheckerContainer::~KRStvValueCheckerContainer() = default;

KRStvValueCheckerContainer* KRStvValueCheckerContainer::Instance() {
    // Built on first use; the compiler guards the construction against concurrent first calls.
    static KRStvValueCheckerContainer s_container;
    return &s_container;
}

const KRStvValueChecker* KRStvValueCheckerContainer::GetChecker(Stv::EValueType type) const {
    switch (type) {
        case Stv::eVtBool:
            return &m_checkerBool;
        case Stv::eVtInt:
            return &m_checkerInt;
        case Stv::eVtDouble:
            return &m_checkerDouble;
        case Stv::eVtString:
            return &m_checkerString;
        case Stv::eVtTime:
            return &m_checkerTime;
        case Stv::eVtDuration:
            return &m_checkerDuration;
        case Stv::eVtStringFree:
            return &m_checkerStringFree;
        case Stv::eVtIntOrNone:
            return &m_checkerIntOrNone;
        default:
            return &m_checkerNull;
    }
}
