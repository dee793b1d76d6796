/*
 * Keeps the monitor's four pages in a sheet that lives in the tray: it hides instead of closing
 * and ends only on a stop request. OnInitDialog starts two workers. StopEventThread waits for the
 * process's stop-request event, and RefreshLoop counts down the block's period and posts
 * ID_SHEET_REFRESH while the sheet is visible. Both end on m_hQuit, which StopWorkers sets before
 * joining them. The visibility flag they share is written and read under BlockLock. With a
 * start-up error the sheet is restored and then sent a close, which only hides it; it gets no tray
 * icon or refresh loop, and its error box appears only when the stop request comes.
 */
#include "kordrv/kordrv_sheet.h"

#include "kordrv/core/kordrv_ids.h"
#include "kordrv/core/kordrv_log.h"
#include "kordrv/core/kordrv_texts.h"
#include "kordrv/monitor.h"
#include "shared/drv_block_ops.h"
#include "shared/drv_names.h"

using namespace kordrv;

namespace
{
// Page indices follow the AddPage order in the constructor.
const int kPageTcpIp = 0;
const int kPageVelt = 1;
const int kPageTune = 2;
const int kPageAbout = 3;
const UINT kApplyButton = 12321; // the sheet's Apply button
const UINT kHelpButton = 9;
} // namespace

// A failed quit event leaves m_hQuit null, and then no worker starts. A missing small icon falls
// back to the big one.
CKorDrvPropertySheet::CKorDrvPropertySheet(LPCWSTR caption, UINT nStartupError)
    : CPropertySheet(caption, nullptr, 0), m_nStartupError(nStartupError)
{
    // Zero on failure; WindowProc checks for that, since zero is also WM_NULL, which OnTrayNotify
    // posts.
    m_nTaskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");
    const HINSTANCE hInstance = ::GetModuleHandleW(nullptr);
    m_hIcon = ::LoadIconW(hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME));
    // The icon's own small image, not the big one shrunk by the shell.
    m_hSmallIcon = static_cast<HICON>(::LoadImageW(
        hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
    if (!m_hSmallIcon)
        m_hSmallIcon = m_hIcon;
    // Manual reset: once set, the event stays signalled for both workers and for later waits.
    m_hQuit = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_psh.dwFlags |= PSH_USEHICON;
    m_psh.hIcon = m_hIcon;
    AddPage(&m_tcpIpPage);
    AddPage(&m_veltPage);
    AddPage(&m_tunePage);
    AddPage(&m_aboutPage);
}

// Workers stop before the event they wait on is closed.
CKorDrvPropertySheet::~CKorDrvPropertySheet()
{
    StopWorkers();
    if (m_hQuit)
        ::CloseHandle(m_hQuit);
}

// Can be called again: the thread is no longer joinable, the stop handle is null, and setting the
// event twice has no effect.
void CKorDrvPropertySheet::StopWorkers()
{
    if (m_hQuit)
        ::SetEvent(m_hQuit);
    if (m_refreshThread.joinable())
        m_refreshThread.join();
    if (m_hStopThread) {
        ::WaitForSingleObject(m_hStopThread, INFINITE);
        ::CloseHandle(m_hStopThread);
        m_hStopThread = nullptr;
    }
}

BOOL CKorDrvPropertySheet::OnInitDialog()
{
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
    BOOL result = CPropertySheet::OnInitDialog();
    MonitorState& m = Monitor();
    m.hSheet = m_hWnd;

    // A member, so the pointer handed to the thread stays valid until StopWorkers has waited for
    // it.
    m_stopArgs = {m_hWnd, m_hQuit};
    if (m_hQuit)
        m_hStopThread = ::CreateThread(nullptr, 0, &StopEventThread, &m_stopArgs, 0, nullptr);

    // All four buttons are hidden; only OK comes back, as "Hide".
    for (UINT id :
         {static_cast<UINT>(IDCANCEL), kApplyButton, kHelpButton, static_cast<UINT>(IDOK)})
        ::ShowWindow(GetDlgItem(static_cast<int>(id)), SW_HIDE);
    // The OK button becomes "Hide", centred below the pages.
    HWND hOk = GetDlgItem(IDOK);
    // Centred using the sheet's window width, with the top kept. For example W=400 and w=80 gives
    // x=160.
    if (hOk) {
        RECT sheet, button;
        GetWindowRect(&sheet);
        ::GetWindowRect(hOk, &button);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&button), 2);
        const int W = sheet.right - sheet.left;
        const int w = button.right - button.left;
        ::MoveWindow(hOk, (W - w) / 2, button.top, w, button.bottom - button.top, TRUE);
        ::SetWindowTextW(hOk, AfxLoadString(IDS_HIDE_BUTTON).c_str());
        ::ShowWindow(hOk, SW_SHOW);
    }

    // The IDOK posted on a normal start reaches OnCommand, which hides the sheet, so the monitor
    // starts in the tray.
    if (m_nStartupError != 0) {
        ShowWindow(SW_RESTORE);
        PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
        PostMessage(WM_COMMAND, IDOK, 0);
        UpdateTrayIcon(NIM_ADD);
        if (m_hQuit)
            m_refreshThread = std::thread(RefreshLoop, m_hQuit);
    }
    return result;
}

// IDOK and IDCANCEL return TRUE, so the base class never ends the sheet through them. Tray menu
// items select a page and then show the sheet.
BOOL CKorDrvPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case IDOK:
    case IDCANCEL:
        ShowSheet(false);
        return TRUE;
    case ID_TRAY_RESTORE:
        ShowSheet(true);
        break;
    case ID_TRAY_TCPIP:
    case ID_TRAY_VELT:
    case ID_TRAY_TUNE:
    case ID_TRAY_ABOUT:
        SetActivePage(id == ID_TRAY_TCPIP  ? kPageTcpIp
                      : id == ID_TRAY_VELT ? kPageVelt
                      : id == ID_TRAY_TUNE ? kPageTune
                                           : kPageAbout);
        ShowSheet(true);
        break;
    default:
        break;
    }
    // Everything else goes on to the sheet control, which hands it to the active page.
    return CPropertySheet::OnCommand(wParam, lParam);
}

LRESULT CKorDrvPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Deletes first, so the add that follows succeeds whether the shell still knows the icon or
    // not.
    if (message == m_nTaskbarCreated && m_nTaskbarCreated != 0) {
        // The shell restarted, or says so: an icon it still knows would make the add fail.
        NOTIFYICONDATAA nid = {};
        nid.cbSize = sizeof(nid);
        nid.hWnd = m_hWnd;
        nid.uID = IDR_MAINFRAME;
        ::Shell_NotifyIconA(NIM_DELETE, &nid);
        UpdateTrayIcon(NIM_ADD);
    } else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    } else if (message == KORDRV_WM_TRAY) {
        OnTrayNotify(lParam);
        return 0;
    } else if (message == KORDRV_WM_STOP) {
        OnStopRequest();
        return 0;
    }
    return CPropertySheet::WindowProc(message, wParam, lParam);
}

// Minimised or hidden counts as not visible, so RefreshLoop stops posting refreshes.
void CKorDrvPropertySheet::OnSize(UINT nType, int cx, int cy)
{
    CPropertySheet::OnSize(nType, cx, cy);
    BlockLock lock;
    Monitor().sheetVisible = !(nType == SIZE_MINIMIZED || nType == SIZE_MAXHIDE);
}

void CKorDrvPropertySheet::OnSysCommand(UINT, LPARAM)
{
    // The close box, the window menu and Alt+F4 only hide the sheet, whatever lParam carries
    // (the mouse position of a close by mouse).
    ShowSheet(false);
}

// Ends open menus, then every standard dialog-class window owned by this thread except the sheet,
// message boxes included. Pages are children, so the thread-window walk does not reach them.
void CKorDrvPropertySheet::CloseOpenDialogs()
{
    ::EndMenu();
    struct Walk {
        static BOOL CALLBACK Close(HWND hWnd, LPARAM sheet)
        {
            wchar_t cls[16] = {};
            if (hWnd != reinterpret_cast<HWND>(sheet) && ::GetClassNameW(hWnd, cls, 16) &&
                std::wcscmp(cls, L"#32770") == 0)
                ::EndDialog(hWnd, IDCANCEL);
            return TRUE;
        }
    };
    ::EnumThreadWindows(::GetCurrentThreadId(), &Walk::Close, reinterpret_cast<LPARAM>(m_hWnd));
}

// m_bStopping blocks a second run while a box is open. The cancel path below clears it, so the
// sheet keeps running.
void CKorDrvPropertySheet::OnStopRequest()
{
    if (m_bStopping)
        return;
    m_bStopping = true;
    // The status list, a question or a result box would hold the sheet's end (and with it the
    // block, the title and the "ended" the tool waits for) until the user answers.
    CloseOpenDialogs();
    MonitorState& m = Monitor();
    if (m_nStartupError != 0) {
        // The box may wait long for an answer: let go of the instance first, so that a monitor
        // of the instance's next start can run meanwhile.
        StopWorkers();
        // The emptied caption means InitInstance's FindWindowA check of a new monitor no longer
        // finds this window while the box waits.
        SetWindowText(L"");
        EndMonitor();
        char caption[128];
        FormatStoppedCaption(caption, sizeof(caption), LoadUtf8(IDS_STOPPED_CAPTION).c_str(),
                             m.title.c_str());
        ::MessageBoxW(m_hWnd, AfxLoadString(m_nStartupError).c_str(), Widen(caption).c_str(),
                      MB_OK | MB_ICONERROR);
        if (StartupErrorLaunchesConfigTool(m_nStartupError))
            LaunchConfigTool();
    } else {
        // Asks only while the status isn't already a stop request and the driver still has handles
        // open; Cancel is the default.
        DRV_STATE_BLOCK& b = *m.block.Block();
        if (LoadShared(b.status) != kDrvStatusStopRequested && LoadShared(b.handles_opened) != 0 &&
            AfxMessageBox(IDS_DRIVER_IN_USE, MB_OKCANCEL | MB_ICONERROR | MB_DEFBUTTON2) != IDOK) {
            m_bStopping = false;
            return;
        }
        // The tray icon goes away before the sheet ends.
        UpdateTrayIcon(NIM_DELETE);
    }
    EndDialog(IDCANCEL);
}

// A double-click shows the sheet. A right click tracks the tray menu at the cursor, and its
// commands reach OnCommand. Making the sheet the foreground window first, and posting WM_NULL
// after, lets the menu close when the user clicks elsewhere.
void CKorDrvPropertySheet::OnTrayNotify(LPARAM lParam)
{
    switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONDBLCLK:
        ::BringWindowToTop(m_hWnd);
        if (!IsWindowVisible())
            ShowSheet(true);
        break;
    case WM_RBUTTONDOWN: {
        POINT pt;
        ::GetCursorPos(&pt);
        HMENU hMenu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
        HMENU hPopup = hMenu ? ::GetSubMenu(hMenu, 0) : nullptr;
        if (hPopup) {
            ::SetForegroundWindow(m_hWnd);
            ::TrackPopupMenu(hPopup, TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
            PostMessage(WM_NULL);
        }
        if (hMenu)
            ::DestroyMenu(hMenu);
        break;
    }
    default:
        break;
    }
}

// The flag is written under the lock because RefreshLoop reads it to decide whether to post
// refreshes.
void CKorDrvPropertySheet::ShowSheet(bool bShow)
{
    if (bShow) {
        ::BringWindowToTop(m_hWnd);
        ::SetFocus(m_hWnd);
        ShowWindow(SW_RESTORE);
    } else {
        ShowWindow(SW_HIDE);
    }
    BlockLock lock;
    Monitor().sheetVisible = bShow;
}

// Uses the same window and id as the delete in WindowProc. The shell's answer is kept and logged
// when the log is open.
void CKorDrvPropertySheet::UpdateTrayIcon(DWORD dwAction)
{
    NOTIFYICONDATAA nid = {};
    nid.cbSize = sizeof(nid);
    nid.hWnd = m_hWnd;
    nid.uID = IDR_MAINFRAME;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = KORDRV_WM_TRAY;
    nid.hIcon = m_hSmallIcon;
    FormatTrayTip(nid.szTip, sizeof(nid.szTip), Monitor().instance);
    m_bTrayResult = ::Shell_NotifyIconA(dwAction, &nid);
    if (Monitor().log.IsOpen()) {
        const FormatArg args[] = {ArgI(m_bTrayResult)};
        Monitor().log.WriteLogLine(kLogTrayResultFormat, args);
    }
}

// --- worker threads ----------------------------------------------------------------------------

void RefreshLoop(HANDLE hQuit)
{
    // In quiet mode, waits one second and then posts IDOK, which hides the sheet. After that, each
    // turn gets the period from RunCountdown under the lock, posts a refresh only while visible,
    // and waits that long or until quit.
    MonitorState& m = Monitor();
    DRV_STATE_BLOCK& b = *m.block.Block();
    if (LoadShared(b.quiet_mode) != 0) {
        if (::WaitForSingleObject(hQuit, 1000) == WAIT_OBJECT_0)
            return;
        ::PostMessageW(m.hSheet, WM_COMMAND, IDOK, 0);
    }
    for (;;) {
        std::uint32_t period;
        bool visible;
        {
            BlockLock lock;
            period = RunCountdown(&b);
            visible = m.sheetVisible;
        }
        if (visible)
            ::PostMessageW(m.hSheet, WM_COMMAND, ID_SHEET_REFRESH, 0);
        if (::WaitForSingleObject(hQuit, period) == WAIT_OBJECT_0)
            return;
    }
}

DWORD WINAPI StopEventThread(LPVOID param)
{
    const StopThreadArgs& args = *static_cast<const StopThreadArgs*>(param);
    // Without this event no stop request can arrive, and the thread simply ends.
    HANDLE hEvent = CreateStopRequestEvent(::GetCurrentProcessId());
    if (!hEvent)
        return 0;
    const HANDLE waits[] = {hEvent, args.hQuit};
    const DWORD woken = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    ::CloseHandle(hEvent);
    // Only the request event, index zero, continues; the quit event ends the thread.
    if (woken != WAIT_OBJECT_0)
        return 0; // the sheet ends: no request came
    MonitorState& m = Monitor();
    DRV_STATE_BLOCK& b = *m.block.Block();
    StoreShared(b.status, kDrvStatusStopRequested);
    SignalStopAck(LoadShared(b.instance));
    // Set before the post, so OnResetConnections' poll sees it even while the sheet's thread is
    // busy in that loop.
    m.stopRequested = true;
    ::PostMessageW(args.hSheet, KORDRV_WM_STOP, 0, 0);
    ::Sleep(10);
    return 0;
}
