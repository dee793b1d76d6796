#include "cnfkor/diagnostics/ping_dialog.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/diagnostics/ping.h"
#include "cnfkor/diagnostics/test_dialog_util.h"
#include "res/cnfkor/resource.h"

namespace
{
// The ping test's run state (one run at a time in the process).
CTestRun g_pingRun;

const CTestDialog::Layout kPingLayout = {ID_PING_RUN,
                                         IDC_PING_REPLY,
                                         IDC_PING_SUMMARY,
                                         IDC_PING_PICTURE,
                                         2, // animation timer
                                         {IDC_PING_STATION, 0}};
} // namespace

BEGIN_COMMAND_MAP(CPingDialog, CTestDialog)
ON_BN_CLICKED(ID_PING_RUN, OnPing)
END_COMMAND_MAP()

CPingDialog::CPingDialog(CWnd* pParentWnd)
    : CTestDialog(IDD_PING, pParentWnd, g_pingRun, kPingLayout)
{
}

BOOL CPingDialog::OnInitDialog()
{
    FillStationList(GetDlgItem(IDC_PING_STATION));
    return CTestDialog::OnInitDialog();
}

void CPingDialog::OnPing()
{
    StartRun();
}

void CPingDialog::Run(HWND hDlg)
{
    m_summary.Clear();
    HWND hList = ::GetDlgItem(hDlg, IDC_PING_REPLY);
    int selected =
        static_cast<int>(::SendDlgItemMessageW(hDlg, IDC_PING_STATION, CB_GETCURSEL, 0, 0));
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
        if (StopRequest())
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
