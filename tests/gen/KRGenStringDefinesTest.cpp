// Text constants and the character-range test.
#include "KRGenStringDefines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Read during static initialisation of this test program: constant initialisation makes
// them valid whatever the order in which the libraries' initialisers run.
const std::wstring g_strSeenEarly =
    KRGenStringDefinesTraits<wchar_t>::ms_strSpace + KRGenStringDefinesTraits<wchar_t>::ms_strEmpty;

TEST(KRGenStringDefines, ConstantsAreTheEmptyTextAndOneBlank) {
    EXPECT_EQ(KRGenStringDefinesTraits<wchar_t>::ms_strEmpty, L"");
    EXPECT_EQ(KRGenStringDefinesTraits<wchar_t>::ms_strSpace, L" ");
    EXPECT_EQ(g_strSeenEarly, L" ");
}

TEST(KRGenStringDefines, HasAsciiOnlyChecksTheRange) {
    struct Row {
        std::wstring text;
        bool ascii;
        bool latin1;
    };
    const Row rows[] = {
        {L"", true, true},
        {L"plain text 0123 ~", true, true},
        {std::wstring(1, L'\0'), true, true},
        {std::wstring(1, wchar_t{0x7f}), true, true},
        {std::wstring(1, wchar_t{0x80}), false, true},
        {L"caf\u00e9", false, true},
        {std::wstring(1, wchar_t{0xff}), false, true},
        {std::wstring(1, wchar_t{0x100}), false, false},
        {L"a\u0131", false, false},  // U+0131 ends in 0x31 but is no ASCII digit
        {L"\uFF11", false, false},
        {L"x\U0001F600", false, false},
        {std::wstring(1, static_cast<wchar_t>(-1)), false, false},  // invalid, never in range
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Gen::has_ascii_only(row.text, false), row.ascii) << row.text;
        EXPECT_EQ(Gen::has_ascii_only(row.text, true), row.latin1) << row.text;
    }
}

}  // namespace
