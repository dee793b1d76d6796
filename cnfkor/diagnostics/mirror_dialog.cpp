#include "cnfkor/diagnostics/mirror_dialog.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/diagnostics/mirror_request.h"
#include "cnfkor/diagnostics/test_dialog_util.h"
#include "res/cnfkor/resource.h"

#include <atomic>

namespace
{
// The mirror test's run state (one run at a time in the process).
std::atomic<bool> g_bMirrorStopRequested{false};
std::atomic<bool> g_bMirrorRunning{false};
HANDLE g_hMirrorThread = nullptr; // user-interface thread only

const UINT_PTR kMirrorAnimationTimer = 3;
} // namespace

const CMirror::GateChoice CMirror::s_Gates[2] = {{L"SYS (0)", 0}, {L"CPL (4)", 4}};

BEGIN_COMMAND_MAP(CMirror, CDialog)
ON_BN_CLICKED(ID_MIRROR_RUN, OnMirror)
ON_COMMAND(ID_TEST_RUN_ENDED, OnRunEnded)
ON_COMMAND(ID_TEST_RUN_STOPPED, OnRunStopped)
END_COMMAND_MAP()

CMirror::CMirror(CWnd* pParentWnd) : CDialog(IDD_MIRROR, pParentWnd) {}

CMirror::~CMirror()
{
    // The window went away under a run (its owner was destroyed): the worker is told to stop
    // and waited for, since it still uses this object. Its messages to the destroyed window
    // return at once.
    if (g_hMirrorThread) {
        g_bMirrorStopRequested = true;
        ::WaitForSingleObject(g_hMirrorThread, INFINITE);
        ::CloseHandle(g_hMirrorThread);
        g_hMirrorThread = nullptr;
        g_bMirrorRunning = false;
    }
}

BOOL CMirror::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillStationList(GetDlgItem(IDC_MIRROR_STATION));
    HWND hGate = GetDlgItem(IDC_MIRROR_GATE);
    for (const GateChoice& gate : s_Gates)
        ::SendMessageW(hGate, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gate.text));
    ::SendMessageW(hGate, CB_SETCURSEL, 0, 0);
    ::SendDlgItemMessageW(m_hWnd, IDC_MIRROR_REPLY, LB_RESETCONTENT, 0, 0);
    g_bMirrorRunning = false;

    RECT rect;
    ::GetWindowRect(GetDlgItem(IDC_MIRROR_PICTURE), &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    m_animation.Create(rect, this, g_TestAnimationBitmaps, 5, kMirrorAnimationTimer,
                       kTestAnimationPeriod);
    return TRUE;
}

void CMirror::EnableControls(BOOL bEnable)
{
    ::EnableWindow(GetDlgItem(ID_MIRROR_RUN), bEnable);
    ::EnableWindow(GetDlgItem(IDC_MIRROR_STATION), bEnable);
    ::EnableWindow(GetDlgItem(IDC_MIRROR_GATE), bEnable);
}

void CMirror::OnMirror()
{
    if (g_bMirrorRunning)
        return; // the button is disabled while a run is under way
    g_bMirrorStopRequested = false;
    g_bMirrorRunning = true;
    HANDLE hThread = ::CreateThread(nullptr, 0, &CMirror::WorkerThread, this, 0, nullptr);
    if (!hThread) {
        g_bMirrorRunning = false;
        return;
    }
    g_hMirrorThread = hThread;
    ::SetDlgItemTextW(m_hWnd, IDC_MIRROR_SUMMARY, L"");
    EnableControls(FALSE);
    m_animation.StartTimer();
}

DWORD WINAPI CMirror::WorkerThread(LPVOID pParam)
{
    auto* pDlg = static_cast<CMirror*>(pParam);
    pDlg->Run();
    // The last touch of the dialog: from here on its thread owns the run's end.
    ::PostMessageW(pDlg->m_hWnd, WM_COMMAND,
                   g_bMirrorStopRequested ? ID_TEST_RUN_STOPPED : ID_TEST_RUN_ENDED, 0);
    return 0;
}

void CMirror::Run()
{
    m_summary.Clear();
    HWND hList = GetDlgItem(IDC_MIRROR_REPLY);
    int station =
        static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_MIRROR_STATION, CB_GETCURSEL, 0, 0));
    int gateIndex =
        static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_MIRROR_GATE, CB_GETCURSEL, 0, 0));
    if (gateIndex < 0 || gateIndex > 1)
        gateIndex = 0;
    const WORD gate = s_Gates[gateIndex].wGate;
    _ADDRESSASSOC host = {};
    const bool haveHost = GetSelectedHost(station, host);
    const int count = haveHost ? g_pDocument->m_wMirrorCount : 0;
    ::SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    if (!haveHost)
        return; // no station: nothing is sent

    const std::string target = HostTarget(host);
    const WORD localVelt = g_pDocument->m_wLocalVelt[g_nCurrentProfile];
    const WORD size = g_pDocument->m_wMirrorSize;
    const DWORD timeout = static_cast<DWORD>(g_pDocument->m_wMirrorTimeout) * 1000;
    CMirrorRequest request;
    for (int i = 0; i < count; ++i) {
        if (g_bMirrorStopRequested)
            break;
        if (request.Mirror(target.c_str(), host.UseDNS ? TRUE : FALSE, host.Velt, gate, localVelt,
                           size, timeout)) {
            m_summary.AddAnswer(request.GetRoundTrip());
            AppendReplyLine(hList, cnfkor::MirrorReplyLine(host.Velt & 0xFF, host.Velt >> 8, gate,
                                                           request.GetRoundTrip()));
        } else {
            m_summary.AddLoss();
            AppendReplyLine(
                hList, cnfkor::ErrorLine(CMirrorRequest::MirrorErrorText(request.GetErrorCode())));
        }
    }
}

void CMirror::FinishRun()
{
    if (g_hMirrorThread) {
        // The worker posted its notice as its last step; it ends at once.
        ::WaitForSingleObject(g_hMirrorThread, INFINITE);
        ::CloseHandle(g_hMirrorThread);
        g_hMirrorThread = nullptr;
    }
    g_bMirrorRunning = false;
    m_animation.StopTimer();
}

void CMirror::OnRunEnded()
{
    if (!g_hMirrorThread)
        return; // not from a worker of this dialog
    if (g_bMirrorStopRequested) {
        OnRunStopped(); // Close came after the worker's last check
        return;
    }
    FinishRun();
    m_animation.Reset();
    ::SetDlgItemTextW(m_hWnd, IDC_MIRROR_SUMMARY, RunSummaryText(m_summary).c_str());
    EnableControls(TRUE);
}

void CMirror::OnRunStopped()
{
    if (!g_hMirrorThread)
        return;
    FinishRun();
    EndDialog(IDOK);
}

void CMirror::CloseOrStop()
{
    if (!g_bMirrorRunning) {
        EndDialog(IDOK);
        return;
    }
    g_bMirrorStopRequested = true; // the dialog closes on the worker's 3012
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // A blocking call of the old sockets model in progress is cancelled (none under Winsock 2).
    if (::WSAIsBlocking())
        ::WSACancelBlockingCall();
#pragma GCC diagnostic pop
}

void CMirror::OnOK()
{
    CloseOrStop();
}

void CMirror::OnCancel()
{
    CloseOrStop();
}
