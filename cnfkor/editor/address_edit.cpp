/*
 * Subclasses one edit of the form so that a typed "." and a paste holding a "." reach the owner
 * instead of the edit, and reads the clipboard's first line for those pastes.
 */
#include "cnfkor/editor/address_edit.h"

BOOL CAddressEdit::SubclassField(CWnd* pForm, int nID, CAddressEditOwner* pOwner)
{
    m_pOwner = pOwner;
    m_nID = nID;
    return SubclassDlgItem(static_cast<UINT>(nID), pForm);
}

LRESULT CAddressEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returning 0 swallows the dot, so it never enters the edit's own text.
    if (m_pOwner && message == WM_CHAR && wParam == L'.') {
        m_pOwner->OnAddressDot(m_nID);
        return 0;
    }
    if (m_pOwner && message == WM_PASTE) {
        std::wstring text = ClipboardText(m_hWnd);
        if (text.find(L'.') != std::wstring::npos && m_pOwner->OnAddressPaste(m_nID, text))
            return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

std::wstring ClipboardText(HWND hOwner)
{
    std::wstring text;
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(hOwner))
        return text;
    if (HANDLE hData = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(hData))) {
            // At most one line of a sensible length: an address, not a document.
            size_t size = ::GlobalSize(hData) / sizeof(wchar_t);
            size_t n = 0;
            while (n < size && n < 256 && p[n] && p[n] != L'\r' && p[n] != L'\n')
                ++n;
            text.assign(p, n);
            ::GlobalUnlock(hData);
        }
    }
    ::CloseClipboard();
    return text;
}
