/*
 * Puts a problem into one line of text.
 */
#include "KRStvJson.h"

#include <string>

std::wstring KRStvJsonProblem::ToString() const {
    std::wstring text;
    if (m_lLine > 0) {
        text += L"line " + std::to_wstring(m_lLine) + L", column " + std::to_wstring(m_lColumn);
    }
    if (!m_strPointer.empty()) {
        text += (text.empty() ? L"" : L", ") + m_strPointer;
    }
    if (!text.empty()) {
        text += L": ";
    }
    if (m_eSeverity == Stv::eJsonWarning) {
        text += L"warning: ";
    }
    text += m_strMessage;
    return text;
}
