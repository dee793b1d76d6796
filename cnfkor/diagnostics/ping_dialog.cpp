#include "cnfkor/diagnostics/ping_dialog.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/diagnostics/ping.h"
#include "cnfkor/diagnostics/test_dialog_util.h"
#include "res/cnfkor/resource.h"

#include <atomic>

namespace
{
// The ping test's run state (one run at a time in the process).
std::atomic<bool> g_bPingStopRequested{false};
std::atomic<bool> g_bPingRunning{false};
HANDLE g_hPingThread = nullptr; // user-interface thread only

const UINT_PTR kPingAnimationTimer = 2;
} // namespace

BEGIN_COMMAND_MAP(CPingDialog, CDialog)
ON_BN_CLICKED(ID_PING_RUN, OnPing)
ON_COMMAND(ID_TEST_RUN_ENDED, OnRunEnded)
ON_COMMAND(ID_TEST_RUN_STOPPED, OnRunStopped)
END_COMMAND_MAP()

CPingDialog::CPingDialog(CWnd* pParentWnd) : CDialog(IDD_PING, pParentWnd) {}

CPingDialog::~CPingDialog()
{
    // The window went away under a run (its owner was destroyed): the worker is told to stop
    // and waited for, since it still uses this object. Its messages to the destroyed window
    // return at once.
    if (g_hPingThread) {
        g_bPingStopRequested = true;
        ::WaitForSingleObject(g_hPingThread, INFINITE);
        ::CloseHandle(g_hPingThread);
        g_hPingThread = nullptr;
        g_bPingRunning = false;
    }
}

BOOL CPingDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillStationList(GetDlgItem(IDC_PING_STATION));
    ::SendDlgItemMessageW(m_hWnd, IDC_PING_REPLY, LB_RESETCONTENT, 0, 0);
    g_bPingRunning = false;

    RECT rect;
    HWND hPicture = GetDlgItem(IDC_PING_PICTURE);
    ::GetWindowRect(hPicture, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    m_animation.Create(rect, this, g_TestAnimationBitmaps, 5, kPingAnimationTimer,
                       kTestAnimationPeriod);
    return TRUE;
}

void CPingDialog::OnPing()
{
    if (g_bPingRunning)
        return; // the button is disabled while a run is under way
    g_bPingStopRequested = false;
    g_bPingRunning = true;
    HANDLE hThread = ::CreateThread(nullptr, 0, &CPingDialog::WorkerThread, this, 0, nullptr);
    if (!hThread) {
        g_bPingRunning = false;
        return;
    }
    g_hPingThread = hThread;
    ::SetDlgItemTextW(m_hWnd, IDC_PING_SUMMARY, L"");
    ::EnableWindow(GetDlgItem(ID_PING_RUN), FALSE);
    ::EnableWindow(GetDlgItem(IDC_PING_STATION), FALSE);
    m_animation.StartTimer();
}

DWORD WINAPI CPingDialog::WorkerThread(LPVOID pParam)
{
    auto* pDlg = static_cast<CPingDialog*>(pParam);
    pDlg->Run();
    // The last touch of the dialog: from here on its thread owns the run's end.
    ::PostMessageW(pDlg->m_hWnd, WM_COMMAND,
                   g_bPingStopRequested ? ID_TEST_RUN_STOPPED : ID_TEST_RUN_ENDED, 0);
    return 0;
}

void CPingDialog::Run()
{
    m_summary.Clear();
    HWND hList = GetDlgItem(IDC_PING_REPLY);
    int selected =
        static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_PING_STATION, CB_GETCURSEL, 0, 0));
    _ADDRESSASSOC host = {};
    const bool haveHost = GetSelectedHost(selected, host);
    const int count = haveHost ? g_pDocument->m_wPingCount : 0;
    ::SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    if (!haveHost)
        return; // no station: nothing is sent

    const std::string target = HostTarget(host);
    const BOOL bResolve = host.UseDNS ? TRUE : FALSE;
    const WORD size = g_pDocument->m_wPingSize;
    const DWORD timeout = static_cast<DWORD>(g_pDocument->m_wPingTimeout) * 1000;
    CPing ping;
    CPingResults results;
    for (int i = 0; i < count; ++i) {
        if (g_bPingStopRequested)
            break;
        if (ping.Ping(target.c_str(), bResolve, &results, size, timeout)) {
            m_summary.AddAnswer(results.m_dwRoundTrip);
            AppendReplyLine(hList, cnfkor::PingReplyLine(results.m_strAddress,
                                                         results.m_dwRoundTrip, results.m_byTtl));
        } else {
            m_summary.AddLoss();
            AppendReplyLine(hList, cnfkor::ErrorLine(ping.LastErrorText()));
        }
    }
}

void CPingDialog::FinishRun()
{
    if (g_hPingThread) {
        // The worker posted its notice as its last step; it ends at once.
        ::WaitForSingleObject(g_hPingThread, INFINITE);
        ::CloseHandle(g_hPingThread);
        g_hPingThread = nullptr;
    }
    g_bPingRunning = false;
    m_animation.StopTimer();
}

void CPingDialog::OnRunEnded()
{
    if (!g_hPingThread)
        return; // not from a worker of this dialog
    if (g_bPingStopRequested) {
        OnRunStopped(); // Close came after the worker's last check
        return;
    }
    FinishRun();
    m_animation.Reset();
    ::SetDlgItemTextW(m_hWnd, IDC_PING_SUMMARY, RunSummaryText(m_summary).c_str());
    ::EnableWindow(GetDlgItem(ID_PING_RUN), TRUE);
    ::EnableWindow(GetDlgItem(IDC_PING_STATION), TRUE);
}

void CPingDialog::OnRunStopped()
{
    if (!g_hPingThread)
        return;
    FinishRun();
    EndDialog(IDOK);
}

void CPingDialog::CloseOrStop()
{
    if (g_bPingRunning) {
        g_bPingStopRequested = true; // the dialog closes on the worker's 3012
        return;
    }
    EndDialog(IDOK);
}

void CPingDialog::OnOK()
{
    CloseOrStop();
}

void CPingDialog::OnCancel()
{
    CloseOrStop();
}
