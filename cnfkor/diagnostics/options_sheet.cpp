/*
 * Builds the mirror and ping option pages on one base page. Each base page takes a table of three
 * edit and up-down pairs with their ranges, plus references to three document words. It copies the
 * words into m_nValues when constructed, exchanges them with the edits while the dialog is open,
 * and writes them back only in OnApply. Options() gives the document, or a static default object
 * when there is none. The sheet adds the mirror page before the ping page.
 */
#include "cnfkor/diagnostics/options_sheet.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "res/cnfkor/resource.h"

namespace
{
// The row order (count, size, time-out) must match the order of the references passed to the base
// constructor, since both are paired by index.
const CTestOptionsPage::Field kMirrorFields[3] = {
    {IDC_MIRROR_OPT_COUNT, IDC_MIRROR_OPT_COUNT_SPIN, kMinRequestCount, kMaxRequestCount},
    {IDC_MIRROR_OPT_SIZE, IDC_MIRROR_OPT_SIZE_SPIN, kMinRequestSize, kMaxRequestSize},
    {IDC_MIRROR_OPT_TIMEOUT, IDC_MIRROR_OPT_TIMEOUT_SPIN, kMinTimeoutSeconds, kMaxTimeoutSeconds},
};
const CTestOptionsPage::Field kPingFields[3] = {
    {IDC_PING_OPT_COUNT, IDC_PING_OPT_COUNT_SPIN, kMinRequestCount, kMaxRequestCount},
    {IDC_PING_OPT_SIZE, IDC_PING_OPT_SIZE_SPIN, kMinRequestSize, kMaxRequestSize},
    {IDC_PING_OPT_TIMEOUT, IDC_PING_OPT_TIMEOUT_SPIN, kMinTimeoutSeconds, kMaxTimeoutSeconds},
};

// Options of a program without its document (never the case once the view is shown).
CKorConfigData& Options()
{
    // Lives for the whole program, so the pages' target pointers stay valid even without a
    // document.
    static CKorConfigData s_defaults;
    return g_pDocument ? static_cast<CKorConfigData&>(*g_pDocument) : s_defaults;
}
} // namespace

CTestOptionsPage::CTestOptionsPage(UINT nIDTemplate, const Field (&fields)[3],
                                   std::uint16_t& rCount, std::uint16_t& rSize,
                                   std::uint16_t& rTimeout)
    : CPropertyPage(nIDTemplate)
{
    std::uint16_t* targets[3] = {&rCount, &rSize, &rTimeout};
    for (int i = 0; i < 3; ++i) {
        m_fields[i] = fields[i];
        m_pTargets[i] = targets[i];
        // The allowed maximum of 1024 fits a 16-bit signed value, so the copy keeps its number.
        m_nValues[i] = static_cast<std::int16_t>(*targets[i]);
    }
}

BOOL CTestOptionsPage::OnInitDialog()
{
    for (const Field& field : m_fields)
        ::SendDlgItemMessageW(m_hWnd, field.nSpin, UDM_SETRANGE32, static_cast<WPARAM>(field.nMin),
                              static_cast<LPARAM>(field.nMax));
    // The ranges are set first, because the base OnInitDialog fills the edits. m_bFilled is set
    // after, so the EN_CHANGE messages from that filling do not mark the page modified.
    BOOL result = CPropertyPage::OnInitDialog();
    m_bFilled = true;
    return result;
}

void CTestOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    for (int i = 0; i < 3; ++i) {
        int value = m_nValues[i];
        DDX_Text(pDX, m_fields[i].nEdit, value);
        DDV_MinMaxInt(pDX, value, m_fields[i].nMin, m_fields[i].nMax);
        if (pDX->m_bFailed)
            return; // what was refused stays out of the members
        m_nValues[i] = static_cast<std::int16_t>(value);
    }
}

BOOL CTestOptionsPage::OnApply()
{
    // A page that was never shown has no window; its construction-time copies are written back
    // unchanged.
    if (m_hWnd && !UpdateData(TRUE))
        return FALSE;
    for (int i = 0; i < 3; ++i)
        *m_pTargets[i] = static_cast<std::uint16_t>(m_nValues[i]);
    return TRUE;
}

BOOL CTestOptionsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == EN_CHANGE && m_bFilled) {
        for (const Field& field : m_fields) {
            if (LOWORD(wParam) == field.nEdit) {
                ::SendMessageW(::GetParent(m_hWnd), PSM_CHANGED, reinterpret_cast<WPARAM>(m_hWnd),
                               0);
                return TRUE;
            }
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// Each Options() call returns the same object, so all three references point into one document or
// into the one default object.
CMirrorOptions::CMirrorOptions()
    : CTestOptionsPage(IDD_MIRROR_OPTIONS, kMirrorFields, Options().m_wMirrorCount,
                       Options().m_wMirrorSize, Options().m_wMirrorTimeout)
{
}

CPingOptions::CPingOptions()
    : CTestOptionsPage(IDD_PING_OPTIONS, kPingFields, Options().m_wPingCount, Options().m_wPingSize,
                       Options().m_wPingTimeout)
{
}

COptionsSheet::COptionsSheet(LPCWSTR lpszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(lpszCaption, pParentWnd, iSelectPage)
{
    AddPage(&m_mirrorPage);
    AddPage(&m_pingPage);
}
