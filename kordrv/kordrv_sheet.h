// The monitor's only window: a modal property sheet that lives hidden behind its
// notification-area icon, refreshed by RefreshLoop while visible, and closed only by a stop
// request (StopEventThread posts KORDRV_WM_STOP).
#pragma once

#include "kordrv/kordrv_pages.h"

#include <shellapi.h>

#include <thread>

struct StopThreadArgs {
    HWND hSheet;
    HANDLE hQuit;
};

class CKorDrvPropertySheet : public CPropertySheet
{
public:
    // caption: the application title; nStartupError: a string id or 0.
    CKorDrvPropertySheet(LPCWSTR caption, UINT nStartupError);
    // Ends the worker threads and waits for them: they use the monitor's state.
    ~CKorDrvPropertySheet() override;

    CKorDrvTcpIpPage m_tcpIpPage;
    CKorDrvVeltPage m_veltPage;
    CKorDrvTunePage m_tunePage;
    CKorDrvAboutPage m_aboutPage;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnSize(UINT nType, int cx, int cy) override;
    void OnTrayNotify(LPARAM lParam);
    // KORDRV_WM_STOP: closes what the user has open, then the sheet (after the start-up error
    // box, or message 103 when the driver is still in use).
    void OnStopRequest();
    // Ends the tray menu and every box and dialog of this thread but the sheet, each with
    // IDCANCEL; the code that opened them sees Monitor().stopRequested when it continues.
    void CloseOpenDialogs();
    // Signals the worker threads to end and waits for them.
    void StopWorkers();

    // Shows (restored, in front, focused) or hides the sheet; keeps the visible flag.
    void ShowSheet(bool bShow);
    // NIM_ADD or NIM_DELETE of the icon; the result is kept and logged.
    void UpdateTrayIcon(DWORD dwAction);

    HICON m_hIcon;      // 32 x 32: the sheet's big icon
    HICON m_hSmallIcon; // the system's small-icon size: caption and notification area
    UINT m_nTaskbarCreated;
    UINT m_nStartupError;
    BOOL m_bTrayResult = FALSE;
    bool m_bStopping = false;       // inside OnStopRequest
    HANDLE m_hQuit = nullptr;       // manual-reset: the worker threads end
    HANDLE m_hStopThread = nullptr; // StopEventThread
    StopThreadArgs m_stopArgs = {};
    std::thread m_refreshThread; // RefreshLoop
};

// The worker threads of the sheet (started by OnInitDialog); both end when hQuit is set.
DWORD WINAPI StopEventThread(LPVOID args); // args: a StopThreadArgs that outlives the thread
void RefreshLoop(HANDLE hQuit);
