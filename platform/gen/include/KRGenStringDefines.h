/// @file
/// Text constants and character-range tests of the general support library. The constants
/// are constant-initialised: usable from any static initialisation.
#ifndef KRGEN_STRINGDEFINES_H_
#define KRGEN_STRINGDEFINES_H_

#include "KRGenExport.h"

#include <string>

/// Text constants per character type; defined for wchar_t only.
template <class TChar>
struct KRGenStringDefinesTraits;

/// The wide text constants.
template <>
struct KRGenStringDefinesTraits<wchar_t> {
    KRGEN_API static const std::wstring ms_strEmpty;  ///< ""
    KRGEN_API static const std::wstring ms_strSpace;  ///< " "
};

namespace Gen {

/// True when every character of `text` is below 0x80 (`latin1` false) or below 0x100 (true).
KRGEN_API bool has_ascii_only(const std::wstring& text, bool latin1) noexcept;

}  // namespace Gen

#endif  // KRGEN_STRINGDEFINES_H_
