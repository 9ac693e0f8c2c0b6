// Text constants and character-range tests of the general support library.
#include "KRGenStringDefines.h"

#include <string>

// Constant-initialised (both fit the short-string buffer), so that they can be used from any
// other static initialisation, whatever the order of loading.
KRGEN_CONSTINIT_TEXT const std::wstring KRGenStringDefinesTraits<wchar_t>::ms_strEmpty{};
KRGEN_CONSTINIT_TEXT const std::wstring KRGenStringDefinesTraits<wchar_t>::ms_strSpace{L" "};

namespace Gen {

bool has_ascii_only(const std::wstring& text, bool latin1) noexcept {
    const char32_t limit = latin1 ? 0x100 : 0x80;
    for (const wchar_t c : text) {
        // Unsigned, so that a negative (invalid) wchar_t counts as out of range.
        if (static_cast<char32_t>(c) >= limit) {
            return false;
        }
    }
    return true;
}

}  // namespace Gen
