/// @file
/// Storage variable info: a small value record (handle, text, flag) for passing descriptions of
/// storage variables around, singly or as std::vector<KRStvStorageVariableInfo>, which the
/// library exports whole. The library gives the text and the flag no meaning.
#ifndef KRSTV_STORAGEVARIABLEINFO_H_
#define KRSTV_STORAGEVARIABLEINFO_H_

#include "KRStvExport.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// A handle with a text and a flag; every field is stored as given.
struct KRSTV_API KRStvStorageVariableInfo {
    /// Handle -1, the empty text, the flag false.
    KRStvStorageVariableInfo() = default;
    /// The three fields as given.
    KRStvStorageVariableInfo(std::int32_t hstv, const std::wstring& strText, bool bFlag)
        : m_hstv(hstv), m_strText(strText), m_bFlag(bFlag) {}
    /// Copies every field.
    ///@{
    KRStvStorageVariableInfo(const KRStvStorageVariableInfo&) = default;
    KRStvStorageVariableInfo& operator=(const KRStvStorageVariableInfo&) = default;
    ///@}
    /// A moved-from record keeps its handle and flag; its text is empty.
    ///@{
    KRStvStorageVariableInfo(KRStvStorageVariableInfo&& other) noexcept
        : m_hstv(other.m_hstv),
          m_strText(std::exchange(other.m_strText, {})),
          m_bFlag(other.m_bFlag) {}
    KRStvStorageVariableInfo& operator=(KRStvStorageVariableInfo&& other) noexcept {
        if (this != &other) {
            m_hstv = other.m_hstv;
            m_strText = std::exchange(other.m_strText, {});
            m_bFlag = other.m_bFlag;
        }
        return *this;
    }
    ///@}
    ~KRStvStorageVariableInfo() = default;

    std::int32_t m_hstv = -1;  ///< handle of a storage variable; -1: none
    std::wstring m_strText;    ///< a text of the caller's
    bool m_bFlag = false;      ///< a flag of the caller's
};

/// @cond KRSTV_INSTANTIATIONS
// Built once, in the library.
extern template class KRSTV_API std::vector<KRStvStorageVariableInfo>;
/// @endcond

#endif  // KRSTV_STORAGEVARIABLEINFO_H_
