/*
 * Runs the survey window. A CSurveyRun, made from the profile's hosts, does the testing and posts
 * kMsgRowsChanged and kMsgRunEnded to the dialog. The dialog keeps its own copy of the rows,
 * m_rows, for the list, the row colours and the export when idle. It pulls changed rows from the
 * run through TakeChanged and CopyRow, at most once per refresh period, while the plot copies the
 * selected row from the run each time it paints. Closing during a run first stops the run and
 * waits for its end notice or a timer, then detaches the run and ends the dialog.
 */
#include "cnfkor/diagnostics/survey_dialog.h"

#include "cnfkor/app/cnfkor_app.h"
#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/diagnostics/survey_plot.h"
#include "cnfkor/diagnostics/survey_support.h"
#include "cnfkor/diagnostics/wide_text.h"
#include "res/cnfkor/resource.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

namespace
{
// Private messages the run posts to this window; WindowProc handles both before the base class
// sees them.
const UINT kMsgRowsChanged = WM_APP + 40;
const UINT kMsgRunEnded = WM_APP + 41;
const UINT_PTR kCloseTimer = 7;   // closes the dialog when the run is slow to end
const UINT_PTR kRefreshTimer = 8; // a refresh put off
const DWORD kRefreshPeriod = 100; // ms between two refreshes of the rows

// The list's columns: the CSV columns without the time and the profile, lost with its share,
// and the state in words beside the station's name, where it is seen without scrolling.
const UINT kColumnTitles[] = {
    IDS_SURVEY_COL_STATION, IDS_SURVEY_COL_STATE,  IDS_SURVEY_COL_VELT,    IDS_SURVEY_COL_TARGET,
    IDS_SURVEY_COL_PING,    IDS_SURVEY_COL_MIRROR, IDS_SURVEY_COL_SENT,    IDS_SURVEY_COL_ANSWERED,
    IDS_SURVEY_COL_LOST,    IDS_SURVEY_COL_MIN,    IDS_SURVEY_COL_AVERAGE, IDS_SURVEY_COL_MAX};
// Twelve columns. RowTexts, kColumnSamples and the right alignment from column 6 on all depend on
// this order.
const int kColumnCount = sizeof(kColumnTitles) / sizeof(kColumnTitles[0]);
// The widest text each column usually holds, besides its title: the columns show their texts
// whole in every language.
const wchar_t* const kColumnSamples[kColumnCount] = {L"STATION01",
                                                     L"Not yet tested",
                                                     L"127.254",
                                                     L"255.255.255.255",
                                                     L"Request timed out",
                                                     L"Connection refused by remote host",
                                                     L"00000",
                                                     L"00000",
                                                     L"00000 (100%)",
                                                     L"00000",
                                                     L"00000",
                                                     L"00000"};

// Row backgrounds by state (text stays black): not yet tested, answered, some lost, none.
const COLORREF kStateColours[cnfkor::kSurveyStateCount] = {RGB(255, 255, 255), RGB(198, 239, 206),
                                                           RGB(255, 235, 156), RGB(255, 199, 206)};

// One row's texts in the list's column order; ShowRow compares them cell by cell with what the
// list already shows.
std::vector<std::string> RowTexts(const cnfkor::SurveyHostRow& row)
{
    const cnfkor::RunSummary& s = row.stats;
    return {row.station,
            SurveyStateWord(cnfkor::StateOf(s)),
            row.velt,
            row.target,
            row.lastPing,
            row.lastMirror,
            std::to_string(s.Sent()),
            std::to_string(s.Answered()),
            cnfkor::LostText(s),
            cnfkor::MinText(s),
            cnfkor::AverageText(s),
            cnfkor::MaxText(s)};
}

} // namespace

BEGIN_COMMAND_MAP(CSurveyDialog, CDialog)
ON_BN_CLICKED(ID_SURVEY_START, OnStart)
ON_BN_CLICKED(ID_SURVEY_STOP, OnStop)
ON_BN_CLICKED(ID_SURVEY_EXPORT, OnExport)
END_COMMAND_MAP()

CSurveyDialog::CSurveyDialog(CWnd* pParentWnd) : CDialog(IDD_SURVEY, pParentWnd) {}

// The bold font belongs to the dialog. A run still held is detached, then stopped, in the same
// order as CloseNow.
CSurveyDialog::~CSurveyDialog()
{
    if (m_hBoldFont)
        ::DeleteObject(m_hBoldFont);
    if (m_run) {
        m_run->Detach();
        m_run->Stop();
    }
}

BOOL CSurveyDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The hosts are read once per dialog; each Start builds its run from this list.
    m_hosts = CurrentProfileHosts();
    HWND hList = GetDlgItem(IDC_SURVEY_LIST);
    LOGFONTW font = {};
    if (::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(hList, WM_GETFONT, 0, 0)), sizeof(font),
                     &font)) {
        // A bold copy of the list's own font, used for the selected row in OnCustomDraw; if the
        // font cannot be read, no row is drawn bold.
        font.lfWeight = FW_BOLD;
        m_hBoldFont = ::CreateFontIndirectW(&font);
    }
    ListView_SetExtendedListViewStyle(hList, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                                                 LVS_EX_DOUBLEBUFFER);
    for (int i = 0; i < kColumnCount; ++i) {
        std::wstring title = AfxLoadString(kColumnTitles[i]);
        std::wstring sample = kColumnSamples[i];
        // The state column's sample is the longest state word by character count, so its width
        // follows the user's language.
        if (i == 1) {
            for (int state = 0; state < cnfkor::kSurveyStateCount; ++state) {
                std::wstring word =
                    FromUtf8(SurveyStateWord(static_cast<cnfkor::SurveyState>(state)));
                sample = word.size() > sample.size() ? word : sample;
            }
        }
        const int textWidth = static_cast<int>(std::max(
            ::SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.c_str())),
            ::SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0,
                           reinterpret_cast<LPARAM>(sample.c_str()))));
        // 10 dialog units of padding, converted to pixels so that the gap grows with the dialog
        // font.
        RECT padding = {0, 0, 10, 0};
        ::MapDialogRect(m_hWnd, &padding);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        // The counts, from Sent on, are right-aligned; names and texts are left-aligned.
        column.fmt = i >= 6 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = textWidth + padding.right;
        column.pszText = &title[0];
        ::SendMessageW(hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                       reinterpret_cast<LPARAM>(&column));
    }
    // The rows before any request: from a run that is not started.
    CSurveyRun fresh(m_hosts, SurveySettings());
    // A run that is never started supplies the rows' initial texts, so each host is listed before
    // any request.
    m_rows = fresh.CopyRows();
    // Items are inserted with empty text; ShowRow then writes their cells, because m_shown starts
    // out filled with a placeholder.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<wchar_t*>(L"");
        ::SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        ShowRow(static_cast<int>(i));
    }
    // The first host is selected so the plot has a row to draw.
    if (!m_rows.empty())
        ListView_SetItemState(hList, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SetDlgItemTextW(m_hWnd, IDC_SURVEY_STATUS, AfxLoadString(IDS_SURVEY_IDLE).c_str());

    RECT window;
    GetWindowRect(&window);
    // The user can drag the dialog down to half the template's size and no smaller.
    m_minSize = {(window.right - window.left) / 2, (window.bottom - window.top) / 2};
    // Never larger than the screen's work area (at a high scaling the template may be).
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // If the dialog is larger than the work area, it is shrunk to fit and centred, and the minimum
    // is lowered so that it never exceeds the new size.
    if (window.right - window.left > work.right - work.left ||
        window.bottom - window.top > work.bottom - work.top) {
        const int w =
            std::min(window.right - window.left, static_cast<LONG>(work.right - work.left));
        const int h =
            std::min(window.bottom - window.top, static_cast<LONG>(work.bottom - work.top));
        ::SetWindowPos(m_hWnd, nullptr, work.left + (work.right - work.left - w) / 2,
                       work.top + (work.bottom - work.top - h) / 2, w, h,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(&window);
        m_minSize = {std::min<LONG>(m_minSize.cx, w), std::min<LONG>(m_minSize.cy, h)};
    }
    // The size the user left it at.
    const int width = static_cast<int>(theApp.GetProfileInt("Survey", "Width", 0));
    const int height = static_cast<int>(theApp.GetProfileInt("Survey", "Height", 0));
    // The saved size is used only when it lies between the minimum and the work area. It is
    // centred on the current position, without going above or left of the work area: a
    // 600-pixel-wide window at x 100 restored to 800 pixels moves to x 0.
    if (width >= m_minSize.cx && height >= m_minSize.cy && width <= work.right - work.left &&
        height <= work.bottom - work.top) {
        const int x = window.left - (width - (window.right - window.left)) / 2;
        const int y = window.top - (height - (window.bottom - window.top)) / 2;
        ::SetWindowPos(m_hWnd, nullptr, std::max(static_cast<int>(work.left), x),
                       std::max(static_cast<int>(work.top), y), width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client;
    GetClientRect(&client);
    // Places the controls even when neither SetWindowPos above ran.
    Layout(client.right, client.bottom);
    UpdateButtons();
    return TRUE;
}

void CSurveyDialog::Layout(int cx, int cy)
{
    // MapDialogRect turns these four numbers into pixels; the RECT only carries them.
    RECT u = {7, 14, 4, 8}; // margin, button height, gap, text height in dialog units
    ::MapDialogRect(m_hWnd, &u);
    const int margin = u.left, buttonHeight = u.top, gap = u.right, textHeight = u.bottom;
    const int width = cx - 2 * margin;
    const int buttonsTop = cy - margin - buttonHeight;
    const int statusTop = buttonsTop - gap - textHeight - 2;
    const int listPlot = statusTop - gap - margin;
    // The list takes 55% of the height above the status line, at least 40 pixels, and the plot
    // takes the rest, at least 20. With 400 pixels there, the list gets 220.
    const int listHeight = std::max(40, listPlot * 55 / 100);
    const int plotTop = margin + listHeight + gap;
    const int plotHeight = std::max(20, statusTop - gap - plotTop);
    auto place = [&](int id, int x, int y, int w, int h) {
        ::SetWindowPos(GetDlgItem(id), nullptr, x, y, std::max(0, w), std::max(0, h),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(IDC_SURVEY_LIST, margin, margin, width, listHeight);
    place(IDC_SURVEY_PLOT, margin, plotTop, width, plotHeight);
    place(IDC_SURVEY_STATUS, margin, statusTop + 1, width / 2 - gap, textHeight);
    place(IDC_SURVEY_PROGRESS, margin + width / 2, statusTop, width - width / 2, textHeight + 2);
    // Buttons from the right: Close, Export, Stop, Start; the check box at the left.
    const int ids[] = {IDOK, ID_SURVEY_EXPORT, ID_SURVEY_STOP, ID_SURVEY_START};
    // Each button keeps its present width and is placed leftwards from the right edge, one gap
    // apart; right ends at Start's left edge.
    int right = cx - margin;
    for (int id : ids) {
        RECT r;
        ::GetWindowRect(GetDlgItem(id), &r);
        const int w = r.right - r.left;
        place(id, right - w, buttonsTop, w, buttonHeight);
        right -= w + gap;
    }
    // The Repeat box fills the space between the margin and Start.
    place(IDC_SURVEY_REPEAT, margin, buttonsTop + 1, right - margin, buttonHeight - 2);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSurveyDialog::ShowRow(int nIndex)
{
    HWND hList = GetDlgItem(IDC_SURVEY_LIST);
    const std::vector<std::string> texts = RowTexts(m_rows[static_cast<size_t>(nIndex)]);
    // The cache is rebuilt when the row count differs, filled with a one-character placeholder, so
    // any cell whose text differs from it is written.
    if (m_shown.size() != m_rows.size())
        m_shown.assign(m_rows.size(), std::vector<std::string>(kColumnCount, std::string(1, '\1')));
    std::vector<std::string>& shown = m_shown[static_cast<size_t>(nIndex)];
    for (int column = 0; column < kColumnCount; ++column) {
        // Only the cells whose text changed: each change redraws its cell.
        if (shown[static_cast<size_t>(column)] == texts[static_cast<size_t>(column)])
            continue;
        shown[static_cast<size_t>(column)] = texts[static_cast<size_t>(column)];
        std::wstring text = FromUtf8(texts[static_cast<size_t>(column)]);
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = &text[0];
        ::SendMessageW(hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(nIndex),
                       reinterpret_cast<LPARAM>(&item));
    }
}

void CSurveyDialog::ShowProgress()
{
    if (!m_run)
        return;
    // The bar's range is at least 1, so a run without hosts still sets a valid range.
    HWND hProgress = GetDlgItem(IDC_SURVEY_PROGRESS);
    ::SendMessageW(hProgress, PBM_SETRANGE32, 0, std::max(1, m_run->HostCount()));
    ::SendMessageW(hProgress, PBM_SETPOS, static_cast<WPARAM>(m_run->HostsDone()), 0);
    std::wstring status;
    // Three texts: stopping while a stop waits for the run to end, the pass and host counts while
    // running, and the ended text afterwards.
    if (m_run->IsRunning() && m_run->StopRequested())
        status = AfxLoadString(IDS_SURVEY_STOPPING);
    else if (m_run->IsRunning())
        status = SurveyProgressText(m_run->Pass(), static_cast<unsigned>(m_run->HostsDone()),
                                    static_cast<unsigned>(m_run->HostCount()));
    else
        status = SurveyEndedText(m_run->Pass());
    wchar_t current[256] = {};
    ::GetDlgItemTextW(m_hWnd, IDC_SURVEY_STATUS, current, 256);
    // Set only when the text differs, so refreshes every 100 ms leave an unchanged status alone.
    if (status != current)
        ::SetDlgItemTextW(m_hWnd, IDC_SURVEY_STATUS, status.c_str());
}

void CSurveyDialog::UpdateButtons()
{
    // Start needs an idle dialog and at least one host; Stop turns off once a stop was asked;
    // Repeat can change only between runs; Export needs rows, whether running or not.
    const bool running = m_run && m_run->IsRunning();
    ::EnableWindow(GetDlgItem(ID_SURVEY_START), !running && !m_hosts.empty());
    ::EnableWindow(GetDlgItem(ID_SURVEY_STOP), running && !m_run->StopRequested());
    ::EnableWindow(GetDlgItem(IDC_SURVEY_REPEAT), !running);
    ::EnableWindow(GetDlgItem(ID_SURVEY_EXPORT), !m_rows.empty());
}

void CSurveyDialog::OnStart()
{
    if ((m_run && m_run->IsRunning()) || m_hosts.empty())
        return;
    // Start gets 0 when Repeat is checked and 1 when it is not.
    const bool repeat =
        ::SendDlgItemMessageW(m_hWnd, IDC_SURVEY_REPEAT, BM_GETCHECK, 0, 0) == BST_CHECKED;
    m_run = std::make_shared<CSurveyRun>(m_hosts, CurrentSurveySettings());
    // If the run fails to start, it is dropped and the dialog stays as it was.
    if (!m_run->Start(repeat ? 0 : 1, m_hWnd, kMsgRowsChanged, kMsgRunEnded)) {
        m_run.reset();
        return;
    }
    // A new survey: every row starts again.
    m_rows = m_run->CopyRows();
    // The new run's rows replace every shown row, and the plot is redrawn.
    for (size_t i = 0; i < m_rows.size(); ++i)
        ShowRow(static_cast<int>(i));
    ::InvalidateRect(GetDlgItem(IDC_SURVEY_PLOT), nullptr, FALSE);
    ShowProgress();
    UpdateButtons();
    // The focus leaves the disabled Start for Stop.
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(ID_SURVEY_STOP)),
                   TRUE);
}

void CSurveyDialog::OnStop()
{
    if (!m_run || !m_run->IsRunning())
        return;
    // Stop only asks; OnRunEnded handles the run's later end notice.
    m_run->Stop();
    ShowProgress();
    UpdateButtons();
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(ID_SURVEY_START)),
                   TRUE);
}

void CSurveyDialog::OnRowsChanged()
{
    if (!m_run)
        return;
    // The time of this refresh, which WindowProc's throttle measures from.
    m_dwLastRefresh = ::GetTickCount();
    const int selected = SelectedRow();
    bool plotChanged = false;
    // Only rows the run marks as changed are copied and shown, and the plot is redrawn only when
    // one of them is the selected row.
    for (int index : m_run->TakeChanged()) {
        m_run->CopyRow(index, m_rows[static_cast<size_t>(index)], false);
        ShowRow(index);
        plotChanged = plotChanged || index == selected;
    }
    if (plotChanged)
        ::InvalidateRect(GetDlgItem(IDC_SURVEY_PLOT), nullptr, FALSE);
    ShowProgress();
}

void CSurveyDialog::OnRunEnded()
{
    // A notice while the run still reports running is ignored.
    if (!m_run || m_run->IsRunning())
        return;
    // A last refresh takes in the changes made before the end.
    OnRowsChanged();
    ShowProgress();
    UpdateButtons();
    // A close asked during the run completes now; otherwise, if the focus was lost or sits on a
    // disabled control such as Stop, it moves to Start.
    if (m_bClosing)
        CloseNow();
    else if (::GetFocus() == nullptr || !::IsWindowEnabled(::GetFocus()))
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(ID_SURVEY_START)),
                       TRUE);
}

void CSurveyDialog::OnOK()
{
    // Further closes while the dialog waits for the run do nothing.
    if (m_bClosing)
        return;
    if (!m_run || !m_run->IsRunning()) {
        CloseNow();
        return;
    }
    // The dialog closes when the run has ended, at the latest after the longest wait of a
    // request and one second.
    m_bClosing = true;
    m_run->Stop();
    ShowProgress();
    UpdateButtons();
    // With a longest wait of 5000 ms, the dialog closes after 6000 ms at the latest, even if the
    // end notice never comes.
    SetTimer(kCloseTimer, m_run->LongestWait() + 1000);
}

void CSurveyDialog::OnCancel()
{
    // Esc and the close box take the same path as Close.
    OnOK();
}

void CSurveyDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kCloseTimer) {
        CloseNow();
        return;
    }
    if (nIDEvent == kRefreshTimer) {
        // The refresh timer fires once: it is killed and the pending flag cleared, so WindowProc
        // can set it again.
        KillTimer(kRefreshTimer);
        m_bRefreshPending = false;
        OnRowsChanged();
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

void CSurveyDialog::CloseNow()
{
    // The close timer is no longer needed, whether the run ended or the timer fired.
    KillTimer(kCloseTimer);
    if (m_run) {
        m_run->Detach(); // a run still under way ends alone
        m_run->Stop();
    }
    // The size is saved before EndDialog, while the window still exists.
    SaveSize();
    EndDialog(IDOK);
}

void CSurveyDialog::SaveSize()
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    // rcNormalPosition is the restored size, so a maximized dialog saves its normal size.
    if (!::GetWindowPlacement(m_hWnd, &placement))
        return;
    const RECT& r = placement.rcNormalPosition;
    theApp.WriteProfileInt("Survey", "Width", r.right - r.left);
    theApp.WriteProfileInt("Survey", "Height", r.bottom - r.top);
}

void CSurveyDialog::OnExport()
{
    // During a run, the rows come straight from the run, including changes not yet refreshed into
    // m_rows.
    std::vector<cnfkor::SurveyHostRow> rows = m_run ? m_run->CopyRows() : m_rows;
    std::wstring path;
    if (!AskSurveyCsvPath(m_hWnd, path))
        return;
    // A failed write is reported to the user; a cancelled file choice is not.
    if (!WriteSurveyCsv(path, rows, CurrentProfileName()))
        AfxMessageBox(IDS_SURVEY_EXPORT_FAILED, MB_OK | MB_ICONEXCLAMATION);
}

int CSurveyDialog::SelectedRow() const
{
    // Returns -1 when no row is selected.
    return static_cast<int>(::SendMessageW(GetDlgItem(IDC_SURVEY_LIST), LVM_GETNEXTITEM,
                                           static_cast<WPARAM>(-1), LVNI_SELECTED));
}

LRESULT CSurveyDialog::OnCustomDraw(NMLVCUSTOMDRAW* pDraw)
{
    // The list sends item-level notices only after CDRF_NOTIFYITEMDRAW is returned at the prepaint
    // stage.
    switch (pDraw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        // dwItemSpec is the row index; a row outside m_rows keeps the default colours.
        const size_t index = static_cast<size_t>(pDraw->nmcd.dwItemSpec);
        if (index < m_rows.size()) {
            pDraw->clrTextBk =
                kStateColours[static_cast<int>(cnfkor::StateOf(m_rows[index].stats))];
            pDraw->clrText = RGB(0, 0, 0);
            // The selected row keeps its state's colour and is shown in bold instead of the
            // system's highlight.
            if (::SendMessageW(pDraw->nmcd.hdr.hwndFrom, LVM_GETITEMSTATE, index, LVIS_SELECTED) &
                LVIS_SELECTED) {
                // Clearing the selected and focus flags keeps the list from painting its highlight
                // over the state colour.
                pDraw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
                if (m_hBoldFont)
                    ::SelectObject(pDraw->nmcd.hdc, m_hBoldFont);
            }
        }
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

LRESULT CSurveyDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kMsgRowsChanged: {
        // At most one refresh per period: the rows of many hosts change at once.
        const DWORD since = ::GetTickCount() - m_dwLastRefresh;
        // Unsigned subtraction stays correct across the tick count's wraparound. A notice 30 ms
        // after the last refresh sets a 70 ms timer, and further notices while it is pending add
        // nothing.
        if (since >= kRefreshPeriod)
            OnRowsChanged();
        else if (!m_bRefreshPending && SetTimer(kRefreshTimer, kRefreshPeriod - since))
            m_bRefreshPending = true;
        return 0;
    }
    case kMsgRunEnded:
        OnRunEnded();
        return 0;
    case WM_SIZE:
        // A minimized dialog reports a zero client size, so the layout is left as it was.
        if (wParam != SIZE_MINIMIZED)
            Layout(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_GETMINMAXINFO: {
        auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
        // Until OnInitDialog sets the minimum, the system's default tracking size applies.
        if (m_minSize.cx > 0) {
            pInfo->ptMinTrackSize.x = m_minSize.cx;
            pInfo->ptMinTrackSize.y = m_minSize.cy;
        }
        return 0;
    }
    case WM_DRAWITEM:
        // The plot is owner-drawn; its painting goes to DrawPlot.
        if (wParam == IDC_SURVEY_PLOT) {
            DrawPlot(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader->idFrom == IDC_SURVEY_LIST) {
            if (pHeader->code == NM_CUSTOMDRAW)
                return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
            // A change of selection redraws the plot for the newly selected row.
            if (pHeader->code == LVN_ITEMCHANGED) {
                const auto* pChange = reinterpret_cast<const NMLISTVIEW*>(lParam);
                if (pChange->uChanged & LVIF_STATE)
                    ::InvalidateRect(GetDlgItem(IDC_SURVEY_PLOT), nullptr, FALSE);
            }
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CSurveyDialog::DrawPlot(const DRAWITEMSTRUCT& item)
{
    // With no run or no selected row, the row stays default-built and its empty history is drawn.
    cnfkor::SurveyHostRow row;
    const int selected = SelectedRow();
    if (m_run && selected >= 0)
        m_run->CopyRow(selected, row, true);
    const RECT& bounds = item.rcItem;
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0)
        return;
    // Drawn off screen, then copied: no flicker while the rows change.
    HDC hDC = ::CreateCompatibleDC(item.hDC);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(item.hDC, width, height);
    // The old bitmap and font are selected back into the memory DC before the bitmap and the DC
    // are deleted.
    HGDIOBJ hOldBitmap = ::SelectObject(hDC, hBitmap);
    HGDIOBJ hOldFont =
        ::SelectObject(hDC, reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
    DrawSurveyPlot(hDC, RECT{0, 0, width, height}, row.history, LoadSurveyPlotTexts());
    ::BitBlt(item.hDC, bounds.left, bounds.top, width, height, hDC, 0, 0, SRCCOPY);
    ::SelectObject(hDC, hOldFont);
    ::SelectObject(hDC, hOldBitmap);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hDC);
}
