#include "cnfkor/app/cnfkor_app.h"

#include "cnfkor/app/main_frame.h"
#include "cnfkor/app/windowless.h"
#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_model.h"
#include "cnfkor/control/driver_control.h"
#include "cnfkor/editor/editor_rules.h"
#include "cnfkor/editor/properties.h"
#include "cnfkor/transfer/import_export.h"
#include "res/cnfkor/resource.h"

#include <string>

CCnfKorApp theApp;

namespace
{
// A string of the string table in the program's code page (the registry names are ANSI).
std::string LoadNarrowString(UINT nID)
{
    return AfxNarrow(AfxLoadString(nID), CP_ACP);
}

// The system's text for an error code, in an OK box.
void ShowSystemError(DWORD error)
{
    wchar_t* text = nullptr;
    DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                        FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    AfxMessageBox(length && text ? text : L"", MB_OK);
    if (text)
        ::LocalFree(text);
}
} // namespace

bool CCnfKorApp::TakeSingleCopy()
{
    m_hInstanceEvent = ::CreateEventA(nullptr, FALSE, FALSE, kInstanceEventName);
    return ::GetLastError() != ERROR_ALREADY_EXISTS;
}

bool CCnfKorApp::InitSockets()
{
    return AfxSocketInit(&m_wsaData) != FALSE;
}

BOOL CCnfKorApp::ActivateRunningCopy()
{
    if (TakeSingleCopy())
        return FALSE;
    HWND hWnd = ::FindWindowA(kMainWindowClass, nullptr);
    if (hWnd) {
        ::ShowWindow(hWnd, SW_RESTORE);
        ::SetForegroundWindow(::GetLastActivePopup(hWnd));
    }
    return TRUE;
}

BOOL CCnfKorApp::RegisterMainWindowClass()
{
    WNDCLASSA wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = m_hInstance;
    wc.hIcon = ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(IDR_MAINFRAME));
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kMainWindowClass;
    return AfxRegisterClass(&wc);
}

void CCnfKorApp::SetUpRegistryNames()
{
    SetRegistryKey(IDS_REGISTRY_COMPANY);
    SetRegistryNames(LoadNarrowString(IDS_REGISTRY_COMPANY).c_str(),
                     LoadNarrowString(AFX_IDS_APP_TITLE).c_str());
}

BOOL CCnfKorApp::InitInstance()
{
    // Scripts, deployment tools and the Task Scheduler: a run without a window.
    const ToolCommandLine line = ParseToolCommandLine(CommandLineTail(::GetCommandLineW()));
    if (line.command != ToolCommand::Window && line.command != ToolCommand::Install) {
        m_bWindowless = true;
        m_nWindowlessExitCode = RunWithoutWindow(*this, line);
        return FALSE;
    }

    // 1. One copy only: a second start shows the first one and ends quietly.
    if (ActivateRunningCopy())
        return FALSE;

    // 2. The class other programs find the main window by.
    if (!RegisterMainWindowClass()) {
        ::MessageBoxA(nullptr, "FATAL Error: AfxRegisterClass failed", "CnfKor",
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }

    // 3. Not on the old 16/32-bit systems (not NT, below version 4).
    DWORD version = ::GetVersion();
    if ((version & 0x80000000u) && LOBYTE(LOWORD(version)) < 4) {
        AfxMessageBox(IDS_WIN32_ONLY);
        return FALSE;
    }

    // 4. Windows Sockets.
    if (!InitSockets()) {
        ShowSystemError(::GetLastError());
        return FALSE;
    }

    // 5. Settings below HKLM\Software\<string 2005>\<string 57344>.
    SetUpRegistryNames();
    // The configuration is read on a worker thread while the window is made.
    BeginStartupLoad(*this);

    // 6. and 7. The document with its frame and view; the view's first update asks for a
    // profile when there is none.
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CKorDocument),
                                          RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CProperties)));
    OnFileNew();
    if (!m_pMainWnd)
        return FALSE;

    // 8. After an installation.
    if (line.command == ToolCommand::Install)
        AfxMessageBox(IDS_INSTALL_NOTICE, MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

int CCnfKorApp::ExitInstance()
{
    // The companion program's queued runs are made before the tool ends.
    FlushCvConfig();
    if (m_hInstanceEvent) {
        ::CloseHandle(m_hInstanceEvent);
        m_hInstanceEvent = nullptr;
    }
    int code = CWinApp::ExitInstance();
    return m_bWindowless ? m_nWindowlessExitCode : code;
}
