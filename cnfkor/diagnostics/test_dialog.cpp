#include "cnfkor/diagnostics/test_dialog.h"

#include "cnfkor/diagnostics/test_dialog_util.h"
#include "res/cnfkor/resource.h"

BEGIN_COMMAND_MAP(CTestDialog, CDialog)
ON_COMMAND(ID_TEST_RUN_ENDED, OnRunEnded)
ON_COMMAND(ID_TEST_RUN_STOPPED, OnRunStopped)
END_COMMAND_MAP()

CTestDialog::CTestDialog(UINT nIDTemplate, CWnd* pParentWnd, CTestRun& run, const Layout& layout)
    : CDialog(nIDTemplate, pParentWnd), m_run(run), m_layout(layout)
{
}

CTestDialog::~CTestDialog()
{
    StopAndWait(); // done already when the window went away under the run
}

BOOL CTestDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::SendDlgItemMessageW(m_hWnd, m_layout.nReplyList, LB_RESETCONTENT, 0, 0);
    m_run.bRunning = false;

    RECT rect;
    ::GetWindowRect(GetDlgItem(m_layout.nPicture), &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    m_animation.Create(rect, this, g_TestAnimationBitmaps, 5, m_layout.nTimer,
                       kTestAnimationPeriod);
    return TRUE;
}

void CTestDialog::EnableRunControls(BOOL bEnable)
{
    ::EnableWindow(GetDlgItem(m_layout.nRunButton), bEnable);
    for (int id : m_layout.nChoices) {
        if (id)
            ::EnableWindow(GetDlgItem(id), bEnable);
    }
}

void CTestDialog::StartRun()
{
    if (m_run.bRunning)
        return; // the run button is disabled while a run is under way
    m_run.bStopRequested = false;
    m_run.bRunning = true;
    m_hRunWnd = m_hWnd;
    HANDLE hThread = ::CreateThread(nullptr, 0, &CTestDialog::WorkerThread, this, 0, nullptr);
    if (!hThread) {
        m_run.bRunning = false;
        return;
    }
    m_run.hThread = hThread;
    ::SetDlgItemTextW(m_hWnd, m_layout.nSummary, L"");
    // The control with the focus is about to be disabled (the station list when Enter started
    // the run, the run button when it was clicked): Close takes the focus, so that the keys
    // keep working during the run.
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(IDOK)), TRUE);
    EnableRunControls(FALSE);
    m_animation.StartTimer();
}

DWORD WINAPI CTestDialog::WorkerThread(LPVOID pParam)
{
    auto* pDlg = static_cast<CTestDialog*>(pParam);
    const HWND hDlg = pDlg->m_hRunWnd; // set before the thread started
    pDlg->Run(hDlg);
    // The last touch of the dialog: from here on its thread owns the run's end.
    ::PostMessageW(hDlg, WM_COMMAND,
                   pDlg->m_run.bStopRequested ? ID_TEST_RUN_STOPPED : ID_TEST_RUN_ENDED, 0);
    return 0;
}

void CTestDialog::FinishRun()
{
    if (m_run.hThread) {
        // The worker posted its notice as its last step; it ends at once.
        ::WaitForSingleObject(m_run.hThread, INFINITE);
        ::CloseHandle(m_run.hThread);
        m_run.hThread = nullptr;
    }
    m_run.bRunning = false;
    m_animation.StopTimer();
}

void CTestDialog::OnRunEnded()
{
    if (!m_run.hThread)
        return; // not from a worker of this dialog
    if (m_run.bStopRequested) {
        OnRunStopped(); // Close came after the worker's last check
        return;
    }
    FinishRun();
    m_animation.Reset();
    ::SetDlgItemTextW(m_hWnd, m_layout.nSummary, RunSummaryText(m_summary).c_str());
    EnableRunControls(TRUE);
    // Enter starts the next run.
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_layout.nRunButton)),
                   TRUE);
}

void CTestDialog::OnRunStopped()
{
    if (!m_run.hThread)
        return;
    FinishRun();
    EndDialog(IDOK);
}

void CTestDialog::CloseOrStop()
{
    if (m_run.bRunning) {
        m_run.bStopRequested = true; // the dialog closes on the worker's 3012
        return;
    }
    EndDialog(IDOK);
}

void CTestDialog::OnOK()
{
    CloseOrStop();
}

void CTestDialog::OnCancel()
{
    CloseOrStop();
}

void CTestDialog::OnDestroy()
{
    StopAndWait();
    CDialog::OnDestroy();
}

void CTestDialog::StopAndWait()
{
    if (!m_run.hThread)
        return;
    m_run.bStopRequested = true;
    // Only what the worker sends and the paint messages are served here: posted commands
    // and input wait, since the window is on its way out.
    for (;;) {
        const DWORD wait = ::MsgWaitForMultipleObjects(1, &m_run.hThread, FALSE, INFINITE,
                                                       QS_SENDMESSAGE | QS_PAINT);
        if (wait != WAIT_OBJECT_0 + 1)
            break; // the worker ended (or the wait failed: nothing more to wait for)
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT))
            ::DispatchMessageW(&msg);
    }
    ::CloseHandle(m_run.hThread);
    m_run.hThread = nullptr;
    m_run.bRunning = false;
}
