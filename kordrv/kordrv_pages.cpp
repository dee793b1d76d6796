/*
 * Shows the instance's shared state block on the monitor's sheet pages and in the connection
 * status dialog, and lets the Tune page change the refresh period, switch the instance's log and
 * ask for a reset of its IP connections. Every page reaches the block through Block(). Counter
 * reads, the period store, the log switch and the progress read each happen under a BlockLock,
 * which RefreshLoop also takes. Values go into member fields first, and UpdateData(FALSE) then
 * pushes all of a page's fields to its controls in one step. Texts taken from the block are
 * widened from the system code page, while formats come from resources as UTF-8.
 */
#include "kordrv/kordrv_pages.h"

#include "kordrv/core/kordrv_ids.h"
#include "kordrv/core/kordrv_log.h"
#include "kordrv/core/kordrv_status_list.h"
#include "kordrv/core/kordrv_texts.h"
#include "kordrv/core/kordrv_tune.h"
#include "kordrv/monitor.h"
#include "shared/drv_block_ops.h"

#include <cstring>

using namespace kordrv;

namespace
{
// Assumes the block is attached, which InitInstance makes sure of before the sheet exists: a
// failed attach ends the process.
DRV_STATE_BLOCK& Block()
{
    return *Monitor().block.Block();
}

// Texts from the block (host and station names) are in the system's code page.
std::wstring WidenAnsi(const char* text)
{
    // Used for the host name, the log file name, the service-pack text and each status line.
    return AfxWiden(text, CP_ACP);
}

// Formats into a fixed buffer and widens the result. TCP/IP Refresh calls it on every refresh as
// well as at start, so a changed address shows up.
std::wstring DottedIp(const std::uint8_t ip[4])
{
    char text[kDottedIpSize];
    FormatDottedIp(text, sizeof(text), ip);
    return Widen(text);
}

// RefreshLoop posts WM_COMMAND with wParam equal to ID_SHEET_REFRESH, so its notification code is
// zero. A control notification that shares the low word but has a nonzero code is not taken as a
// refresh.
bool IsRefresh(WPARAM wParam)
{
    return LOWORD(wParam) == ID_SHEET_REFRESH && HIWORD(wParam) == 0;
}
} // namespace

// --- TCP/IP and VELT pages ------------------------------------------------------------------

BOOL CKorDrvCounterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // TRUE marks the command as handled, so it never reaches the command map.
    if (IsRefresh(wParam)) {
        Refresh();
        return TRUE;
    }
    // Button clicks continue through the base class to the page's command map.
    return CPropertyPage::OnCommand(wParam, lParam);
}

// Fields and ids pair by position, so swapping two ids in a page's table swaps what the two
// controls show.
void CKorDrvCounterPage::ExchangeCounters(CDataExchange* pDX, const int (&ids)[6])
{
    DDX_Text(pDX, ids[0], m_nConnections);
    DDX_Text(pDX, ids[1], m_nConnected);
    DDX_Text(pDX, ids[2], m_nSendTotal);
    DDX_Text(pDX, ids[3], m_nRecvTotal);
    DDX_Text(pDX, ids[4], m_nSendErrors);
    DDX_Text(pDX, ids[5], m_nRecvErrors);
}

// --- TCP/IP page -------------------------------------------------------------------------------

CKorDrvTcpIpPage::CKorDrvTcpIpPage() : CKorDrvCounterPage(IDD_TCPIP_PAGE) {}

// "+" opens the status dialog in IP mode.
BEGIN_COMMAND_MAP(CKorDrvTcpIpPage, CPropertyPage)
ON_BN_CLICKED(IDC_TCPIP_PLUS, OnPlus)
END_COMMAND_MAP()

void CKorDrvTcpIpPage::DoDataExchange(CDataExchange* pDX)
{
    // The order must follow ExchangeCounters: connections, connected, sent, received, send errors,
    // receive errors.
    static const int kCounterIds[6] = {IDC_TCPIP_CONNECTIONS, IDC_TCPIP_CONNECTED,
                                       IDC_TCPIP_SEND_TOTAL,  IDC_TCPIP_RECV_TOTAL,
                                       IDC_TCPIP_SEND_ERRORS, IDC_TCPIP_RECV_ERRORS};
    DDX_Text(pDX, IDC_TCPIP_HOST_NAME, m_strHostName);
    DDX_Text(pDX, IDC_TCPIP_ADDRESS, m_strAddress);
    DDX_Text(pDX, IDC_TCPIP_ADAPTER, m_nAdapter);
    ExchangeCounters(pDX, kCounterIds);
}

// The host name and adapter number are read only once, here. They reach the controls through the
// UpdateData(FALSE) at the end of Refresh.
BOOL CKorDrvTcpIpPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // One byte more than the field, so the text has room for its end even when the field is full.
    char host[sizeof(DRV_STATE_BLOCK::host_name) + 1];
    ReadTextField(Block().host_name, host);
    m_strHostName = WidenAnsi(host);
    m_strAddress = DottedIp(Block().local_ip);
    // Read without the lock, and never read again by Refresh.
    m_nAdapter = LoadShared(Block().adapter_number);
    Refresh();
    return TRUE;
}

// Copies the counters out of the block under the lock, then updates fields and controls after the
// lock is released. This keeps window work out of the section RefreshLoop also waits on.
void CKorDrvTcpIpPage::Refresh()
{
    IpPageCounters c;
    {
        BlockLock lock;
        c = ReadIpPageCounters(Block());
    }
    TakeCounters(c);
    m_strAddress = DottedIp(Block().local_ip);
    // Pushes every field, including the init-time host name and adapter.
    UpdateData(FALSE);
}

// Modal: the page takes no refresh until the dialog closes, because its message loop runs here.
void CKorDrvTcpIpPage::OnPlus()
{
    CKorDrvTcpIpPlus dlg(false, this);
    dlg.DoModal();
}

// --- VELT page ---------------------------------------------------------------------------------

CKorDrvVeltPage::CKorDrvVeltPage() : CKorDrvCounterPage(IDD_VELT_PAGE) {}

BEGIN_COMMAND_MAP(CKorDrvVeltPage, CPropertyPage)
ON_BN_CLICKED(IDC_VELT_PLUS, OnPlus)
END_COMMAND_MAP()

void CKorDrvVeltPage::DoDataExchange(CDataExchange* pDX)
{
    static const int kCounterIds[6] = {IDC_VELT_CONNECTIONS, IDC_VELT_CONNECTED,
                                       IDC_VELT_SEND_TOTAL,  IDC_VELT_RECV_TOTAL,
                                       IDC_VELT_SEND_ERRORS, IDC_VELT_RECV_ERRORS};
    DDX_Text(pDX, IDC_VELT_ADDRESS, m_strLocalAddress);
    DDX_Text(pDX, IDC_VELT_HANDLES_OPENED, m_nHandlesOpened);
    DDX_Text(pDX, IDC_VELT_SOCKETS_ATTACHED, m_nSocketsAttached);
    ExchangeCounters(pDX, kCounterIds);
}

// The VELT address is formatted once from the block's net and station numbers, using the
// resource's format, into a 32-byte buffer.
BOOL CKorDrvVeltPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    char address[32];
    FormatVeltAddress(address, sizeof(address), LoadUtf8(IDS_VELT_ADDRESS_FORMAT).c_str(),
                      LoadShared(Block().velt_net), LoadShared(Block().velt_station));
    m_strLocalAddress = Widen(address);
    Refresh();
    return TRUE;
}

// Besides the six shared counters, this page also shows the handle and socket counts taken from
// the same locked read.
void CKorDrvVeltPage::Refresh()
{
    VeltPageCounters c;
    {
        BlockLock lock;
        c = ReadVeltPageCounters(Block());
    }
    m_nHandlesOpened = c.handlesOpened;
    m_nSocketsAttached = c.socketsAttached;
    TakeCounters(c);
    UpdateData(FALSE);
}

void CKorDrvVeltPage::OnPlus()
{
    // true selects VELT mode, which sets the dialog's caption and which lines FillStatusList
    // lists.
    CKorDrvTcpIpPlus dlg(true, this);
    dlg.DoModal();
}

// --- About page --------------------------------------------------------------------------------

CKorDrvAboutPage::CKorDrvAboutPage() : CPropertyPage(IDD_ABOUT_PAGE) {}

void CKorDrvAboutPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_ABOUT_VERSION, m_strVersion);
    DDX_Text(pDX, IDC_ABOUT_SYSTEM, m_strSystem);
    DDX_Text(pDX, IDC_ABOUT_EXTENDED, m_strExtended);
    DDX_Text(pDX, IDC_ABOUT_SOCKETS, m_strSockets);
}

BOOL CKorDrvAboutPage::OnInitDialog()
{
    // Texts first: the framework's initialisation pushes them to the controls.
    const std::string versionFormat = LoadUtf8(IDS_VERSION_FORMAT);
    const std::string socketsFormat = LoadUtf8(IDS_SOCKETS_FORMAT);
    const std::string systemFormat = LoadUtf8(IDS_SYSTEM_FORMAT);
    const std::string extendedFormat = LoadUtf8(IDS_EXTENDED_FORMAT);
    const std::string none = LoadUtf8(IDS_EXTENDED_NONE);
    const std::string prerelease = LoadUtf8(IDS_KIND_PRERELEASE);
    const std::string debug = LoadUtf8(IDS_KIND_DEBUG);
    const std::string release = LoadUtf8(IDS_KIND_RELEASE);
    // The struct holds only pointers into the strings above, so those strings must stay alive
    // until the last Format call below.
    const AboutTexts texts = {versionFormat.c_str(),  socketsFormat.c_str(), systemFormat.c_str(),
                              extendedFormat.c_str(), none.c_str(),          prerelease.c_str(),
                              debug.c_str(),          release.c_str()};
    char line[kAboutLineSize];

    DRV_VERSION_INFO version;
    // The version was copied into the block by InitInstance before the sheet was created, so it is
    // read here without the lock.
    std::memcpy(&version, &Block().monitor_version, sizeof(version));
    FormatVersionLine(line, sizeof(line), texts, version);
    m_strVersion = Widen(line);

    OSVERSIONINFOA os = {};
    os.dwOSVersionInfoSize = sizeof(os);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // If the call fails, the struct is zeroed: the system line then shows zeros and the
    // service-pack text is empty.
    if (!::GetVersionExA(&os))
        os = OSVERSIONINFOA{};
#pragma GCC diagnostic pop
    FormatSystemLine(line, sizeof(line), texts, os.dwPlatformId, os.dwMajorVersion,
                     os.dwMinorVersion, os.dwBuildNumber);
    m_strSystem = Widen(line);
    // The service-pack text is in the system's code page, the format in UTF-8: one encoding.
    char servicePack[sizeof(os.szCSDVersion) + 1];
    ReadTextField(os.szCSDVersion, servicePack);
    const std::wstring wide = WidenAnsi(servicePack);
    // Each system code-page byte gives at most one UTF-16 unit, and each unit needs at most three
    // UTF-8 bytes. Passing one byte less than the size keeps the zeroed last byte as the end.
    char servicePack8[3 * sizeof(os.szCSDVersion) + 1] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, servicePack8, sizeof(servicePack8) - 1,
                          nullptr, nullptr);
    FormatExtendedLine(line, sizeof(line), texts, servicePack8, sizeof(servicePack8));
    m_strExtended = Widen(line);
    FormatSocketsLine(line, sizeof(line), texts, LoadShared(Block().winsock_version),
                      LoadShared(Block().winsock_detected));
    m_strSockets = Widen(line);

    return CPropertyPage::OnInitDialog();
}

// --- Connection status dialog -----------------------------------------------------------------

CKorDrvTcpIpPlus::CKorDrvTcpIpPlus(bool bVeltMode, CWnd* pParent)
    : CDialog(IDD_STATUS_DLG, pParent), m_bVeltMode(bVeltMode)
{
}

BEGIN_COMMAND_MAP(CKorDrvTcpIpPlus, CDialog)
ON_BN_CLICKED(IDC_STATUS_REFRESH, OnRefresh)
END_COMMAND_MAP()

void CKorDrvTcpIpPlus::DoDataExchange(CDataExchange*) {}

// The caption follows the mode. A fresh snapshot of the entries is taken before the list is
// filled, so the list shows the state at the moment the dialog opened.
BOOL CKorDrvTcpIpPlus::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(
        AfxLoadString(m_bVeltMode ? IDS_STATUS_CAPTION_VELT : IDS_STATUS_CAPTION_IP).c_str());
    Monitor().block.SnapshotEntries();
    FillStatusList();
    return TRUE;
}

// A new snapshot per click: the list shows the copies from the moment of the click, not live
// values.
void CKorDrvTcpIpPlus::OnRefresh()
{
    ::SendDlgItemMessageW(m_hWnd, IDC_STATUS_LIST, LB_RESETCONTENT, 0, 0);
    ::SendDlgItemMessageW(m_hWnd, IDC_STATUS_LIST, LB_SETHORIZONTALEXTENT, kStatusListExtentPx, 0);
    Monitor().block.SnapshotEntries();
    FillStatusList();
}

// Configured entries are listed first (cfg_count of them from the copies), then the added slots.
// Each line is formatted under the lock into the one shared buffer. The add then happens after the
// lock, so the list box is never fed while RefreshLoop could be waiting.
void CKorDrvTcpIpPlus::FillStatusList()
{
    HWND hList = GetDlgItem(IDC_STATUS_LIST);
    ::SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    ::SendMessageW(hList, LB_SETHORIZONTALEXTENT, kStatusListExtentPx, 0);
    MonitorState& m = Monitor();
    const DRV_ENTRY_COPIES& copies = m.block.Copies();
    const StatusMode mode = m_bVeltMode ? StatusMode::Velt : StatusMode::Ip;
    char line[kStatusLineSize];
    // Widens the shared buffer at once, so each line must be added before the next format
    // overwrites it. Every result except NotListed is added, including HeadMissing.
    auto add = [&](StatusLine result) {
        if (result != StatusLine::NotListed)
            ::SendMessageW(hList, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(WidenAnsi(line).c_str()));
    };
    for (std::uint32_t i = 0; i < copies.cfg_count; ++i) {
        StatusLine result;
        {
            BlockLock lock;
            result = FormatConfiguredStatusLine(copies, i, mode, line, sizeof(line));
        }
        add(result);
    }
    // The bound is the service's: read again for every slot.
    for (std::uint32_t slot = 0;
         slot < ClampAddedSlotBound(LoadShared(m.block.Block()->added_slot_bound)); ++slot) {
        StatusLine result;
        {
            BlockLock lock;
            // The formatter gets the live bound read again under the lock, which may differ from
            // the clamped bound that controls the loop.
            result =
                FormatAddedStatusLine(copies, slot, LoadShared(m.block.Block()->added_slot_bound),
                                      mode, line, sizeof(line));
            // The missing-redirection line is written inside the lock, and only when the monitor's
            // log is open.
            if (result == StatusLine::HeadMissing && m.log.IsOpen()) {
                const FormatArg args[] = {ArgS(kRedirectionNotFound)};
                m.log.WriteLogLine(kLogErrorFormat, args);
            }
        }
        add(result);
    }
}

// --- Tune page ---------------------------------------------------------------------------------

CKorDrvTunePage::CKorDrvTunePage() : CPropertyPage(IDD_TUNE_PAGE) {}

// The three Tune buttons: configure, reset connections, log on/off.
BEGIN_COMMAND_MAP(CKorDrvTunePage, CPropertyPage)
ON_BN_CLICKED(IDC_TUNE_CONFIGURE, OnConfigure)
ON_BN_CLICKED(IDC_TUNE_RESET, OnResetConnections)
ON_BN_CLICKED(IDC_TUNE_LOG, OnLog)
END_COMMAND_MAP()

BOOL CKorDrvTunePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // On this page a refresh only moves the log progress bar. The slider and the log name are not
    // read again.
    if (IsRefresh(wParam)) {
        UpdateLogProgress();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

void CKorDrvTunePage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_TUNE_PROGRESS, m_ctlProgress);
    DDX_Control(pDX, IDC_TUNE_SLIDER, m_ctlSlider);
    DDX_Text(pDX, IDC_TUNE_LOG_NAME, m_strLogFileName);
}

BOOL CKorDrvTunePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Stored for the monitor's use while the page exists; InitInstance clears it after the sheet
    // closes.
    Monitor().hTunePage = m_hWnd;
    m_ctlSlider.SendMessage(TBM_SETTICFREQ, kSliderTick, 0);
    m_ctlSlider.SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(kSliderMin, kSliderMax));
    // The thumb starts at the position that matches the block's current period, read without the
    // lock.
    m_ctlSlider.SendMessage(TBM_SETPOS, TRUE,
                            SliderPositionForPeriod(LoadShared(Block().refresh_period_ms)));
    char name[sizeof(DRV_STATE_BLOCK::log_file_name) + 1];
    ReadTextField(Block().log_file_name, name);
    m_strLogFileName = WidenAnsi(name);
    // The range is 0 to 100, matching the percentage that UpdateLogProgress sets.
    m_ctlProgress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    m_ctlProgress.SendMessage(PBM_SETSTEP, 10, 0);
    m_strStartLog = AfxLoadString(IDS_START_LOG);
    m_strStopLog = AfxLoadString(IDS_STOP_LOG);
    ::SetDlgItemTextW(
        m_hWnd, IDC_TUNE_LOG,
        (LogButtonCaptionId(Monitor().log.IsOpen()) == IDS_STOP_LOG ? m_strStopLog : m_strStartLog)
            .c_str());
    ::SendDlgItemMessageW(m_hWnd, IDC_TUNE_CONFIGURE, BCM_SETSHIELD, 0, TRUE);
    // Pushes the log name. The slider and progress bar were set directly by message.
    UpdateData(FALSE);
    UpdateLogProgress();
    return TRUE;
}

LRESULT CKorDrvTunePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The trackbar reports through WM_HSCROLL with its handle in lParam. The message still reaches
    // the base class afterwards.
    if (message == WM_HSCROLL)
        OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

void CKorDrvTunePage::OnHScroll(UINT nSBCode, UINT nPos, HWND hScrollBar)
{
    // Only the release of the dragged thumb sets the period; keys and page clicks only move.
    if (hScrollBar != m_ctlSlider.m_hWnd || nSBCode != TB_THUMBPOSITION)
        return;
    // The rounded value is set back as the thumb's position, so the thumb snaps to it.
    const std::uint32_t period = RoundRefreshPeriod(static_cast<int>(nPos));
    m_ctlSlider.SendMessage(TBM_SETPOS, TRUE, static_cast<LPARAM>(period));
    // The lock covers only the store. RefreshLoop reads the period under the same lock when it
    // counts down.
    BlockLock lock;
    StoreShared(Block().refresh_period_ms, period);
}

// Position and limit are read under one lock, so the percentage comes from a pair that belongs
// together.
void CKorDrvTunePage::UpdateLogProgress()
{
    unsigned percent;
    {
        BlockLock lock;
        percent = LogProgressPercent(LoadShared(Block().log_position),
                                     LoadShared(Block().log_size_limit));
    }
    m_ctlProgress.SendMessage(PBM_SETPOS, percent, 0);
}

void CKorDrvTunePage::OnConfigure()
{
    // The button carries the elevation shield set in OnInitDialog.
    LaunchConfigTool();
}

// Runs on the sheet's thread and blocks it: a queued KORDRV_WM_STOP is not handled until this
// returns. For that reason the loop checks stopRequested, which StopEventThread sets before it
// posts. Polls command_result every kResetPollMs after a first wait of kResetFirstWaitMs until
// ResetWaitDone accepts the result or the time waited.
void CKorDrvTunePage::OnResetConnections()
{
    if (AfxMessageBox(AfxLoadString(IDS_RESET_QUESTION).c_str(), MB_YESNO | MB_ICONWARNING) !=
        IDYES)
        return;
    MonitorState& m = Monitor();
    // No command is posted once a stop has been requested.
    if (m.stopRequested)
        return;
    m.block.PostDriverCommand(kDrvCommandCloseAllIp);
    ::Sleep(kResetFirstWaitMs);
    std::uint32_t waited = 0;
    for (;;) {
        // Read before each poll sleep; waited counts only poll time, not the first wait.
        const std::int32_t result = LoadShared(Block().command_result);
        ::Sleep(kResetPollMs);
        waited += kResetPollMs;
        // A stop request ends the wait: the monitor closes without the result.
        if (m.stopRequested)
            return;
        if (ResetWaitDone(result, waited))
            break;
    }
    char text[128];
    // The shown result is read again, so it may be newer than the value that ended the loop.
    FormatResetResult(text, sizeof(text), LoadUtf8(IDS_RESET_RESULT).c_str(),
                      LoadShared(Block().command_result));
    AfxMessageBox(Widen(text).c_str(), MB_OK | MB_ICONINFORMATION);
}

// Under one lock: when the switch is off, tries to create the named log file exclusively, to prove
// it can be opened. PressLogButton then turns the old switch and the open result into the new
// switch, the position reset, the error box and the caption.
void CKorDrvTunePage::OnLog()
{
    LogButtonOutcome outcome;
    {
        BlockLock lock;
        const bool switchOn = LoadShared(Block().log_switch) != 0;
        LogOpenResult opened = LogOpenResult::OtherFailure;
        if (!switchOn) {
            char name[sizeof(DRV_STATE_BLOCK::log_file_name) + 1];
            ReadTextField(Block().log_file_name, name);
            if (std::FILE* file = OpenLogFileExclusive(name, &opened))
                std::fclose(file); // left empty: the switch is what counts
        }
        outcome = PressLogButton(switchOn, opened);
        // The switch is stored as 1 or 0 in a 64-bit field.
        StoreShared(Block().log_switch, static_cast<std::uint64_t>(outcome.logSwitch ? 1 : 0));
        if (outcome.resetPosition)
            StoreShared(Block().log_position, 0u);
    }
    // The box comes after the lock: the refresh loop must not wait on the user.
    if (outcome.showOpenError)
        AfxMessageBox(IDS_LOG_FILE_ERROR, MB_OK | MB_ICONERROR);
    ::SetDlgItemTextW(m_hWnd, IDC_TUNE_LOG,
                      (outcome.captionId == IDS_STOP_LOG ? m_strStopLog : m_strStartLog).c_str());
    // Shows the reset position at once instead of waiting for the next refresh.
    UpdateLogProgress();
}
