// CMainFrame: the tool's only main window. Menu, status bar with the driver-state icon of
// the current profile, the enabling rules of the commands, and the driver-state
// notifications that the driver monitors post.
#pragma once

#include "cnfkor/app/my_status_bar.h"
#include "cnfkor/config/kor_config_data.h"

class CMainFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CMainFrame)

public:
    // Restarts the icon animation with the sequence of the current profile's driver state.
    void UpdateStateIcon();

    CMyStatusBar m_wndStatusBar;
    // Per profile slot: 1 while its driver instance runs, 0 otherwise.
    int m_DriverState[kDrvInstanceCount] = {};

    // The icon sequences (8 frames each) of a stopped and of a running driver.
    static const DWORD s_StoppedIcons[8];
    static const DWORD s_RunningIcons[8];
    // The driver state of the current profile; 0 while there is no profile.
    int CurrentDriverState() const;

protected:
    // Posted at creation, taken once the window shows: the listener table is read and the
    // companion program's runs queued meanwhile are started.
    static constexpr UINT kShownMessage = WM_APP + 1;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Exactly WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, class "OVCnfKorClass".
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    int OnCreate(LPCREATESTRUCTW lpCreateStruct) override;
    // A driver-state notification (low word 0xFFFF), else the framework's command routing.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Command enabling.
    void OnUpdateProfileCreate(CCmdUI* pCmdUI);
    void OnUpdateProfileRemove(CCmdUI* pCmdUI);
    void OnUpdateKorStart(CCmdUI* pCmdUI);
    void OnUpdateKorStop(CCmdUI* pCmdUI);
    void OnUpdateKorReset(CCmdUI* pCmdUI);
    void OnUpdateTestMirror(CCmdUI* pCmdUI);

    // Profiles: creation and removal with their dialogs and the companion program.
    void OnProfileCreate();
    void OnProfileRemove();
    // The list reload after a creation or removal shows the profile as stored: unsaved edits
    // of the current profile are offered for saving first. False: the command does nothing.
    bool KeepEditsBeforeProfileChange();
    // Command 111 to the editor view: the profiles changed, reload its list.
    void PostReloadProfiles();
    // A queued run of the companion program failed: said once, in a box of this window.
    void OnCvConfigFailed();

    // Driver instance control: Start, Stop and Reset of the current profile's instance.
    void OnKorStart();
    void OnKorStop();
    void OnKorReset();

    // Import and export of the configuration (cnfkor/transfer/import_export.cpp).
    void OnConfigExportAll();   // 3003
    void OnConfigImportAll();   // 3002
    void OnConfigExportHosts(); // 3019
    void OnConfigImportHosts(); // 3018
    // After an import: the document reloads every profile, the view its profile list.
    void ReloadAfterImport();

    // Test menu and About (the ping test, the options and About are always enabled).
    void OnTestMirror();
    void OnTestPing();
    void OnTestSurvey(); // the survey of all remote hosts
    void OnTestOptions();
    void OnAppAbout();

    DECLARE_COMMAND_MAP()

private:
    // The driver-state notification of instance n (1..9; others are ignored).
    void OnDriverStateNotify(int nInstance, bool bRunning);
};
