/*
 * Moves values between a dialog's controls and its members, and runs modal and modeless dialogs.
 * UpdateData builds one CDataExchange and hands it to DoDataExchange. Each DDX_ call records its
 * control in that exchange, and the DDV_ call that follows checks the member just read. The first
 * failure sets m_bFailed, and every later call in the same exchange does nothing. OnOK closes the
 * dialog only when saving succeeds. OnCommand sends IDOK and IDCANCEL to OnOK and OnCancel only
 * when the command map leaves them unhandled.
 */
#include "framework/dialog.h"

#include "framework/framework_ids.h"
#include "framework/winapp.h"

#include <cwchar>

// --- data exchange -------------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    // Fail and DDV_MaxChars act on this id, so each DDV_ check must come right after the DDX_ call
    // it checks.
    m_idLastControl = nIDC;
    return ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
}

void CDataExchange::Fail(UINT nIDPrompt, const std::wstring& arg1, const std::wstring& arg2)
{
    std::wstring text = AfxFormatString(nIDPrompt, arg1, arg2);
    // The message box comes first. Then the control gets the focus with all its text selected, so
    // the user can retype at once.
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    HWND hCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl);
    if (hCtrl) {
        ::SetFocus(hCtrl);
        ::SendMessageW(hCtrl, EM_SETSEL, 0, -1);
    }
    m_bFailed = true;
}

std::wstring ControlText(HWND hCtrl)
{
    int length = ::GetWindowTextLengthW(hCtrl);
    // The buffer is one wider than the reported length, to hold the terminator. It is then cut to
    // the count actually copied, which may be smaller. A length of 0 gives an empty string.
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    int got = ::GetWindowTextW(hCtrl, &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

namespace
{

// A whole decimal number (blanks around it allowed); false for anything else.
bool ParseNumber(const std::wstring& text, bool allowSign, long long* value)
{
    const wchar_t* p = text.c_str();
    while (*p == L' ' || *p == L'\t')
        ++p;
    bool negative = false;
    // Only the int form accepts a sign. A digit must follow, so an empty text or a lone "-" fails.
    if (allowSign && (*p == L'-' || *p == L'+'))
        negative = *p++ == L'-';
    if (*p < L'0' || *p > L'9')
        return false;
    long long v = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        v = v * 10 + (*p - L'0');
        // The loop stops as soon as the value passes 0xFFFFFFFF, so a long run of digits cannot
        // overflow v, and the caller checks the exact bounds. "4294967296" fails here.
        // "-2147483649" passes here, but its value is below the int low bound, so ExchangeNumber
        // rejects it.
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    // Text after the number and its trailing blanks fails, for example "12a".
    if (*p)
        return false;
    *value = negative ? -v : v;
    return true;
}
// Writes a control's text only when it differs from what the control shows, so that a
// value that did not change is neither repainted nor flickers on a periodic refresh.
void SetControlText(HWND hCtrl, const wchar_t* text)
{
    if (ControlText(hCtrl) != text)
        ::SetWindowTextW(hCtrl, text);
}

// The body of the number forms of DDX_Text: *value to the control, or the control's number,
// within [low, high], to *value (true; a text that is no such number fails with 61712).
bool ExchangeNumber(CDataExchange* pDX, int nIDC, bool allowSign, long long low, long long high,
                    long long* value)
{
    HWND hCtrl = pDX->PrepareCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(hCtrl, std::to_wstring(*value).c_str());
        // Filling the controls returns false, so the caller leaves its member as it was.
        return false;
    }
    long long v = 0;
    // An out-of-range number gets the same prompt as a non-number. The min/max prompt belongs to
    // the DDV_ checks.
    if (!ParseNumber(ControlText(hCtrl), allowSign, &v) || v < low || v > high) {
        pDX->Fail(AFX_IDP_PARSE_INT);
        return false;
    }
    *value = v;
    return true;
}
} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, std::wstring& value)
{
    if (pDX->m_bFailed)
        return;
    HWND hCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(hCtrl);
    else
        SetControlText(hCtrl, value.c_str());
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    if (pDX->m_bFailed)
        return;
    // The value is widened so that UINT and int share one parser. The bounds passed make the cast
    // back always fit.
    long long v = value;
    if (ExchangeNumber(pDX, nIDC, false, 0, 0xFFFFFFFFLL, &v))
        value = static_cast<UINT>(v);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_bFailed)
        return;
    long long v = value;
    if (ExchangeNumber(pDX, nIDC, true, -0x7FFFFFFFLL - 1, 0x7FFFFFFF, &v))
        value = static_cast<int>(v);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (pDX->m_bFailed)
        return;
    HWND hCtrl = pDX->PrepareCtrl(nIDC);
    // The control is subclassed only on the first exchange. An attached rControl, or a missing
    // control, is left alone.
    if (!rControl.m_hWnd && hCtrl)
        rControl.SubclassWindow(hCtrl);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    // The check runs only while saving and only if nothing has failed yet. Filling the controls
    // never fails on an out-of-range member.
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    pDX->Fail(AFX_IDP_PARSE_INT_RANGE, std::to_wstring(minVal), std::to_wstring(maxVal));
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    pDX->Fail(AFX_IDP_PARSE_INT_RANGE, std::to_wstring(minVal), std::to_wstring(maxVal));
}

void DDV_MaxChars(CDataExchange* pDX, const std::wstring& value, int nChars)
{
    if (pDX->m_bFailed || nChars < 0)
        return;
    if (!pDX->m_bSaveAndValidate) {
        // When filling the controls, the edit control itself stops at the limit.
        HWND hCtrl = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, pDX->m_idLastControl);
        if (hCtrl)
            ::SendMessageW(hCtrl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
        return;
    }
    // Length is counted in wchar_t units, the same units the edit limit above uses.
    if (value.size() > static_cast<size_t>(nChars))
        pDX->Fail(AFX_IDP_PARSE_STRING_SIZE, std::to_wstring(nChars));
}

// --- CDialog -------------------------------------------------------------------------------

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

INT_PTR CALLBACK CDialog::DialogProc(HWND, UINT, WPARAM, LPARAM)
{
    // The window is subclassed by the framework: every message has been seen by WindowProc
    // already, and what reaches here needs the dialog manager's default.
    return FALSE;
}

INT_PTR CDialog::DoModal()
{
    HWND hParent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // A dialog with no explicit parent is owned by the main window. This does not apply when the
    // dialog is itself the main window, or when that window no longer exists.
    if (!hParent) {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain && pMain != this && ::IsWindow(pMain->m_hWnd))
            hParent = pMain->m_hWnd;
    }
    // The flag is set before the window exists, so an EndDialog from OnInitDialog or a handler
    // takes the modal path.
    m_bModal = true;
    INT_PTR result = WithCreationHook([&] {
        return ::DialogBoxParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), hParent,
                                 &CDialog::DialogProc, 0);
    });
    m_bModal = false;
    return result;
}

BOOL CDialog::Create(CWnd* pParentWnd)
{
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    m_bModal = false;
    HWND hWnd = WithCreationHook([&] {
        return ::CreateDialogParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_nIDTemplate),
                                    m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr,
                                    &CDialog::DialogProc, 0);
    });
    if (!hWnd)
        return FALSE;
    m_bCreated = true;
    return TRUE;
}

void CDialog::EndDialog(int nResult)
{
    if (m_bModal)
        ::EndDialog(m_hWnd, nResult);
    else
        DestroyWindow();
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK()
{
    // When a check fails the dialog stays open, with the focus already on the offending control.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The command map comes first, so a derived ON_BN_CLICKED(IDOK, ...) replaces the default
    // OnOK.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // Only clicks and plain commands (code 0) reach OK and Cancel. Other notifications from those
    // ids fall through unhandled.
    if (HIWORD(wParam) != BN_CLICKED && HIWORD(wParam) != 0)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}
