/*
 * Wraps PropertySheetW in a modal property sheet whose pages are dialog objects. Each
 * CPropertyPage fills its own PROPSHEETPAGEW with a static dialog procedure and a pointer to
 * itself. On the page's WM_INITDIALOG that procedure attaches the object to the new window, after
 * which the page's WindowProc turns the sheet's PSN notifications into virtual calls. DoModal
 * copies the pages' headers into a local array, completes the sheet header (instance, owner,
 * caption, pages) and runs PropertySheetW under a creation hook, so the sheet window reaches its
 * object from its first message. EndDialog ends the sheet through the sheet's own Cancel handling.
 */
#include "framework/propsheet.h"

#include "framework/winapp.h"

// --- CPropertyPage ---------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT nIDTemplate) : CDialog(nIDTemplate), m_psp()
{
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = MAKEINTRESOURCEW(nIDTemplate);
    // The procedure is static, so lParam carries the object; the control hands that value back at
    // WM_INITDIALOG.
    m_psp.pfnDlgProc = &CPropertyPage::PageDialogProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

INT_PTR CALLBACK CPropertyPage::PageDialogProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // Messages before WM_INITDIALOG have no object to go to; FALSE leaves them to the dialog
    // manager's default handling.
    if (message != WM_INITDIALOG)
        return FALSE;
    // The control hands over its copy of the page's header; its lParam is the object.
    auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    // A missing header or object means nothing is attached; TRUE lets the dialog manager set the
    // default focus.
    auto* pPage = psp ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
    if (!pPage || !pPage->SubclassWindow(hWnd))
        return TRUE;
    return pPage->OnInitDialog();
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    return TRUE;
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

LRESULT CPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Only notifications from the sheet (the page's parent) are translated; a control's
        // notification with the same code passes on to CDialog.
        if (hdr && hdr->hwndFrom == ::GetParent(m_hWnd)) {
            switch (hdr->code) {
            case PSN_SETACTIVE:
                // 0 accepts the activation and -1 refuses it.
                return OnSetActive() ? 0 : -1;
            case PSN_KILLACTIVE:
                // FALSE lets the page be left; TRUE keeps it active, for example when
                // UpdateData(TRUE) failed in the default OnKillActive.
                return OnKillActive() ? FALSE : TRUE;
            case PSN_APPLY:
                // A refused apply keeps this page shown so the user can correct it.
                return OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
            case PSN_QUERYCANCEL:
                return OnQueryCancel() ? FALSE : TRUE;
            default:
                break;
            }
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// --- CPropertySheet --------------------------------------------------------------------------

CPropertySheet::CPropertySheet(LPCWSTR lpszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_psh(), m_strCaption(lpszCaption ? lpszCaption : L""), m_pParentWnd(pParentWnd)
{
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.nStartPage = iSelectPage;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (pPage)
        m_pages.push_back(pPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    // An out-of-range index gives null, and SetActivePage relies on this for its bounds check.
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd)
        return -1;
    // A page never shown has no window, so it never matches; a null answer gives -1.
    HWND hPage = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    for (int i = 0; i < GetPageCount(); ++i) {
        if (hPage && m_pages[static_cast<size_t>(i)]->m_hWnd == hPage)
            return i;
    }
    return -1;
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (!m_hWnd || !GetPage(nPage))
        return FALSE;
    return ::SendMessageW(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0) ? TRUE : FALSE;
}

INT_PTR CPropertySheet::DoModal()
{
    // ppsp points into this vector, so it must outlive the PropertySheetW call. Each copy takes
    // the instance handle so its template is looked up in the program's resources.
    std::vector<PROPSHEETPAGEW> pages;
    for (CPropertyPage* pPage : m_pages) {
        pPage->m_psp.hInstance = AfxGetInstanceHandle();
        pages.push_back(pPage->m_psp);
    }
    m_psh.hInstance = AfxGetInstanceHandle();
    // Without a parent of its own the sheet is owned by the main window, as a dialog is, so
    // that the main window waits for it.
    HWND hParent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!hParent) {
        CWnd* pMain = AfxGetMainWnd();
        // The sheet is not its own owner, and a destroyed main window is skipped.
        if (pMain && pMain != this && ::IsWindow(pMain->m_hWnd))
            hParent = pMain->m_hWnd;
    }
    m_psh.hwndParent = hParent;
    m_psh.pszCaption = m_strCaption.c_str();
    m_psh.nPages = static_cast<UINT>(pages.size());
    m_psh.ppsp = pages.data();
    // PSH_PROPSHEETPAGE makes ppsp an array of page headers. Clearing PSH_MODELESS makes
    // PropertySheetW run its own loop and return only when the sheet ends. Flags the caller added
    // stay.
    m_psh.dwFlags |= PSH_PROPSHEETPAGE;
    m_psh.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);
    // Reset so a sheet that was ended earlier handles commands again in a new run.
    m_bEnding = false;
    // The first window PropertySheetW makes on this thread is the sheet itself.
    INT_PTR result = WithCreationHook([&] { return ::PropertySheetW(&m_psh); });
    m_bCreated = false;
    return result;
}

void CPropertySheet::EndDialog(int)
{
    if (!m_hWnd)
        return;
    // Set before the send, so WindowProc hands this IDCANCEL to DefWindowProc rather than to the
    // program's OnCommand.
    m_bEnding = true;
    ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

BOOL CPropertySheet::OnInitDialog()
{
    // Default passes the message on so the control can build the tabs and the first page.
    return static_cast<BOOL>(Default());
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    // While ending, the control's own Cancel handling runs, not the program's commands.
    if (message == WM_COMMAND && m_bEnding)
        return DefWindowProc(message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}
