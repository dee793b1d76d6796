#include "cnfkor/app/main_frame.h"

#include "cnfkor/about/about_box.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/diagnostics/mirror_dialog.h"
#include "cnfkor/diagnostics/options_sheet.h"
#include "cnfkor/diagnostics/ping_dialog.h"
#include "cnfkor/diagnostics/survey_dialog.h"
#include "cnfkor/control/driver_control.h"
#include "cnfkor/editor/properties.h"
#include "cnfkor/profiles/profile_dialogs.h"
#include "res/cnfkor/resource.h"
#include "shared/drv_names.h"

IMPLEMENT_DYNCREATE(CMainFrame)

const DWORD CMainFrame::s_StoppedIcons[8] = {IDI_STOPPED_0, IDI_STOPPED_1, IDI_STOPPED_2,
                                             IDI_STOPPED_3, IDI_STOPPED_4, IDI_STOPPED_5,
                                             IDI_STOPPED_6, IDI_STOPPED_7};
const DWORD CMainFrame::s_RunningIcons[8] = {IDI_RUNNING_0, IDI_RUNNING_1, IDI_RUNNING_2,
                                             IDI_RUNNING_3, IDI_RUNNING_4, IDI_RUNNING_5,
                                             IDI_RUNNING_6, IDI_RUNNING_7};

namespace
{
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_DRIVER};
const int kIconPaneWidth = 18;
const int kStatusBarMinHeight = 18;
} // namespace

BEGIN_COMMAND_MAP(CMainFrame, CFrameWnd)
ON_UPDATE_COMMAND_UI(ID_PROFILE_CREATE, OnUpdateProfileCreate)
ON_UPDATE_COMMAND_UI(ID_PROFILE_REMOVE, OnUpdateProfileRemove)
ON_UPDATE_COMMAND_UI(ID_KOR_START, OnUpdateKorStart)
ON_UPDATE_COMMAND_UI(ID_KOR_STOP, OnUpdateKorStop)
ON_UPDATE_COMMAND_UI(ID_KOR_RESET, OnUpdateKorReset)
ON_UPDATE_COMMAND_UI(ID_TEST_MIRROR, OnUpdateTestMirror)
ON_UPDATE_COMMAND_UI(ID_TEST_SURVEY, OnUpdateTestMirror) // it sends mirror requests too
ON_COMMAND(ID_UPDATE_STATE_ICON, UpdateStateIcon)
ON_COMMAND(ID_CV_CONFIG_FAILED, OnCvConfigFailed)
// Profiles.
ON_COMMAND(ID_PROFILE_CREATE, OnProfileCreate)
ON_COMMAND(ID_PROFILE_REMOVE, OnProfileRemove)
// Driver instance control.
ON_COMMAND(ID_KOR_START, OnKorStart)
ON_COMMAND(ID_KOR_STOP, OnKorStop)
ON_COMMAND(ID_KOR_RESET, OnKorReset)
// Import and export of the configuration (always enabled).
ON_COMMAND(ID_CONFIG_EXPORT_ALL, OnConfigExportAll)
ON_COMMAND(ID_CONFIG_IMPORT_ALL, OnConfigImportAll)
ON_COMMAND(ID_CONFIG_EXPORT_HOSTS, OnConfigExportHosts)
ON_COMMAND(ID_CONFIG_IMPORT_HOSTS, OnConfigImportHosts)
// Test menu and About.
ON_COMMAND(ID_TEST_MIRROR, OnTestMirror)
ON_COMMAND(ID_TEST_PING, OnTestPing)
ON_COMMAND(ID_TEST_SURVEY, OnTestSurvey)
ON_COMMAND(ID_TEST_OPTIONS, OnTestOptions)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_COMMAND_MAP()

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs)
{
    cs.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    cs.lpszClass = L"OVCnfKorClass";
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCTW lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, 2))
        return -1;

    // Which instances run. Which process runs which instance is read once the window shows
    // (every command reads it again before use).
    PostMessage(kShownMessage);
    for (int slot = 0; slot < kDrvInstanceCount; ++slot)
        m_DriverState[slot] = IsInstanceRunning(slot) ? 1 : 0;

    int iconPane = m_wndStatusBar.CommandToIndex(ID_INDICATOR_DRIVER);
    m_wndStatusBar.SetPaneInfo(iconPane, ID_INDICATOR_DRIVER, SBPS_NOBORDERS | SBPS_OWNERDRAW,
                               kIconPaneWidth);
    m_wndStatusBar.SetMinHeight(kStatusBarMinHeight);
    m_wndStatusBar.SetIconPane(iconPane);
    m_wndStatusBar.SetIconSequence(CurrentDriverState() ? s_RunningIcons : s_StoppedIcons, 8);

    // The driver monitors run with the user's rights; this tool runs elevated.
    ::ChangeWindowMessageFilter(WM_COMMAND, MSGFLT_ADD);
    return 0;
}

int CMainFrame::CurrentDriverState() const
{
    if (g_nCurrentProfile < 0 || g_nCurrentProfile >= kDrvInstanceCount)
        return 0; // no profile: shown as stopped
    return m_DriverState[g_nCurrentProfile];
}

void CMainFrame::UpdateStateIcon()
{
    m_wndStatusBar.StopIconTimer();
    m_wndStatusBar.SetIconSequence(CurrentDriverState() ? s_RunningIcons : s_StoppedIcons, 8);
    m_wndStatusBar.StartIconTimer();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kShownMessage) {
        // The work of the start-up that the window need not wait for.
        RefreshInstanceProcesses();
        ResumeCvConfig();
        return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int instance = 0;
    if (ParseDrvNotifyWParam(static_cast<std::uint32_t>(wParam), &instance)) {
        OnDriverStateNotify(instance, lParam != 0);
        return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::OnDriverStateNotify(int nInstance, bool bRunning)
{
    if (nInstance < 1 || nInstance > kDrvInstanceCount)
        return; // no such profile: ignored
    int slot = nInstance - 1;
    if (bRunning)
        m_DriverState[slot] = 1;
    else if (m_DriverState[slot] != 0)
        m_DriverState[slot] = 0;
    else
        return; // already stopped: nothing changes
    if (slot == g_nCurrentProfile)
        UpdateStateIcon();
}

void CMainFrame::OnUpdateProfileCreate(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_nProfileCount != kDrvInstanceCount);
}

void CMainFrame::OnUpdateProfileRemove(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_nProfileCount != 0);
}

void CMainFrame::OnUpdateKorStart(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CurrentDriverState() == 0 && g_nCurrentProfile >= 0);
    UpdateStateIcon();
}

void CMainFrame::OnUpdateKorStop(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CurrentDriverState() == 1);
    UpdateStateIcon();
}

void CMainFrame::OnUpdateKorReset(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CurrentDriverState() == 1);
    UpdateStateIcon();
}

void CMainFrame::OnUpdateTestMirror(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CurrentDriverState() == 0 && g_nCurrentProfile >= 0);
}

// --- Profiles ----------------------------------------------------------------------------

void CMainFrame::OnProfileCreate()
{
    if (!KeepEditsBeforeProfileChange())
        return;
    CCreateDeviceDialog dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog has declared the profile already; the frame declares it once more.
    QueueCvConfig(("+" + dlg.m_strProfileName).c_str());
    UpdateStateIcon(); // the new profile is current
    PostReloadProfiles();
}

void CMainFrame::OnProfileRemove()
{
    if (!KeepEditsBeforeProfileChange())
        return;
    CRemoveDeviceDialog dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // Nothing was removed when the driver was in use: nothing to withdraw.
    if (!dlg.m_strRemovedName.empty())
        QueueCvConfig(("-" + dlg.m_strRemovedName).c_str());
    UpdateStateIcon(); // the current profile may have changed
    PostReloadProfiles();
}

void CMainFrame::OnCvConfigFailed()
{
    ShowCvConfigFailure(m_hWnd);
}

bool CMainFrame::KeepEditsBeforeProfileChange()
{
    auto* pEditor = dynamic_cast<CProperties*>(GetActiveView());
    return !pEditor || pEditor->SaveEditsBeforeLeaving();
}

void CMainFrame::PostReloadProfiles()
{
    if (CView* pView = GetActiveView())
        pView->PostMessage(WM_COMMAND, ID_RELOAD_PROFILES, 0);
}

// --- Driver instance control -------------------------------------------------------------

namespace
{
const DWORD kAfterStartMs = 100;  // lets the service process open its port before the refresh
const DWORD kResetPauseMs = 3000; // between the stop and the new start of a reset

bool HasCurrentProfile()
{
    return g_nCurrentProfile >= 0 && g_nCurrentProfile < kDrvInstanceCount;
}
} // namespace

void CMainFrame::OnKorStart()
{
    RefreshInstanceProcesses();
    if (!HasCurrentProfile() || m_DriverState[g_nCurrentProfile] != 0)
        return;
    // The state becomes 1 when the new monitor reports that it has started.
    StartInstance(g_nCurrentProfile);
    ::Sleep(kAfterStartMs);
    RefreshInstanceProcesses();
}

void CMainFrame::OnKorStop()
{
    RefreshInstanceProcesses();
    if (!HasCurrentProfile() || m_DriverState[g_nCurrentProfile] != 1)
        return;
    if (StopUnlessInUse(g_nCurrentProfile) == kStopDone)
        m_DriverState[g_nCurrentProfile] = 0;
    UpdateStateIcon();
}

void CMainFrame::OnKorReset()
{
    RefreshInstanceProcesses();
    if (!HasCurrentProfile() || m_DriverState[g_nCurrentProfile] != 1)
        return;
    int index = g_nCurrentProfile;
    if (StopUnlessInUse(index) != kStopDone) {
        UpdateStateIcon(); // in use: not restarted
        return;
    }
    m_DriverState[index] = 0;
    UpdateStateIcon();
    ::Sleep(kResetPauseMs);
    StartInstance(index);
    ::Sleep(kAfterStartMs);
    RefreshInstanceProcesses();
}

// --- Test menu and About ---------------------------------------------------------------------

void CMainFrame::OnTestMirror()
{
    CMirror dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnTestPing()
{
    CPingDialog dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnTestSurvey()
{
    CSurveyDialog dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnTestOptions()
{
    // No parent of its own: the sheet is owned by the main window, which waits for it.
    COptionsSheet sheet(AfxLoadString(IDS_OPTIONS_CAPTION).c_str(), nullptr, 0);
    sheet.DoModal();
}

void CMainFrame::OnAppAbout()
{
    CAboutBox about(this);
    about.DoModal();
}
