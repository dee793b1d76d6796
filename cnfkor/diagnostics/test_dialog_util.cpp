/*
 * Fills a dialog's station combo box from the current profile's remote host table and looks up a
 * host by position. It also formats what the ping and mirror workers show: the address a request
 * targets, reply lines appended to a list box, and the run's summary in the user's language.
 */
#include "cnfkor/diagnostics/test_dialog_util.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/diagnostics/wide_text.h"
#include "res/cnfkor/resource.h"

// Five bitmaps, the count the dialog passes along with this table when it creates its animation.
const DWORD g_TestAnimationBitmaps[5] = {IDB_TEST_ANIM_0, IDB_TEST_ANIM_1, IDB_TEST_ANIM_2,
                                         IDB_TEST_ANIM_3, IDB_TEST_ANIM_4};

namespace
{
// Returns a pointer into the document's table, or null without a document or with an out-of-range
// profile index.
const CAddressAssocArray* CurrentHosts()
{
    if (!g_pDocument || g_nCurrentProfile < 0 || g_nCurrentProfile >= kDrvInstanceCount)
        return nullptr;
    return &g_pDocument->m_Connections[g_nCurrentProfile];
}
} // namespace

void FillStationList(HWND hCombo)
{
    ::SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    // The box is emptied first, so a refill or a missing profile leaves no stale entries.
    const CAddressAssocArray* hosts = CurrentHosts();
    if (!hosts)
        return;
    for (INT_PTR i = 0; i < hosts->GetSize(); ++i) {
        std::wstring id = FromAnsi(hosts->GetAt(i).Id);
        ::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(id.c_str()));
    }
    if (hosts->GetSize() > 0)
        ::SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
}

bool GetSelectedHost(int nIndex, _ADDRESSASSOC& host)
{
    const CAddressAssocArray* hosts = CurrentHosts();
    if (!hosts || nIndex < 0 || nIndex >= hosts->GetSize())
        return false;
    host = hosts->GetAt(nIndex);
    return true;
}

std::string HostTarget(const _ADDRESSASSOC& host)
{
    // The name is read up to the first zero or the end of the Id array, so an Id that fills the
    // whole array still yields a bounded string.
    if (host.UseDNS)
        return std::string(host.Id, strnlen(host.Id, sizeof(host.Id)));
    return cnfkor::FormatHostIp(host.Ip);
}

void AppendReplyLine(HWND hList, const std::string& line)
{
    std::wstring text = FromUtf8(line);
    ::SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (!(::GetWindowLongW(hList, GWL_STYLE) & WS_HSCROLL))
        return;
    HDC hDC = ::GetDC(hList);
    if (!hDC)
        return;
    // The list's own font is selected before measuring, or the width would be that of the DC's
    // default font; the old object goes back in before the DC is released.
    HGDIOBJ hOld =
        ::SelectObject(hDC, reinterpret_cast<HFONT>(::SendMessageW(hList, WM_GETFONT, 0, 0)));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(hDC, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(hList, hDC);
    LRESULT extent = ::SendMessageW(hList, LB_GETHORIZONTALEXTENT, 0, 0);
    // The extent only grows, with an 8-pixel margin. A 300-pixel line over an extent of 250 sets
    // 308, and a later 200-pixel line leaves 308.
    if (size.cx + 8 > extent)
        ::SendMessageW(hList, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(size.cx + 8), 0);
}

std::wstring RunSummaryText(const cnfkor::RunSummary& summary)
{
    const std::string answered = ToUtf8(AfxLoadString(IDS_SUMMARY_ANSWERED));
    const std::string noAnswer = ToUtf8(AfxLoadString(IDS_SUMMARY_NO_ANSWER));
    const std::string nothing = ToUtf8(AfxLoadString(IDS_SUMMARY_NOTHING));
    // SummaryTexts holds raw pointers, so the three strings stay alive as locals until
    // FormatRunSummary has returned.
    const cnfkor::SummaryTexts texts = {answered.c_str(), noAnswer.c_str(), nothing.c_str()};
    return FromUtf8(cnfkor::FormatRunSummary(texts, summary));
}
