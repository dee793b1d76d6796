#include "cnfkor/diagnostics/mirror_dialog.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/diagnostics/mirror_request.h"
#include "cnfkor/diagnostics/test_dialog_util.h"
#include "res/cnfkor/resource.h"

namespace
{
// The mirror test's run state (one run at a time in the process).
CTestRun g_mirrorRun;

const CTestDialog::Layout kMirrorLayout = {ID_MIRROR_RUN,
                                           IDC_MIRROR_REPLY,
                                           IDC_MIRROR_SUMMARY,
                                           IDC_MIRROR_PICTURE,
                                           3, // animation timer
                                           {IDC_MIRROR_STATION, IDC_MIRROR_GATE}};
} // namespace

const CMirror::GateChoice CMirror::s_Gates[2] = {{L"SYS (0)", 0}, {L"CPL (4)", 4}};

BEGIN_COMMAND_MAP(CMirror, CTestDialog)
ON_BN_CLICKED(ID_MIRROR_RUN, OnMirror)
END_COMMAND_MAP()

CMirror::CMirror(CWnd* pParentWnd) : CTestDialog(IDD_MIRROR, pParentWnd, g_mirrorRun, kMirrorLayout)
{
}

BOOL CMirror::OnInitDialog()
{
    FillStationList(GetDlgItem(IDC_MIRROR_STATION));
    HWND hGate = GetDlgItem(IDC_MIRROR_GATE);
    for (const GateChoice& gate : s_Gates)
        ::SendMessageW(hGate, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gate.text));
    ::SendMessageW(hGate, CB_SETCURSEL, 0, 0);
    return CTestDialog::OnInitDialog();
}

void CMirror::OnMirror()
{
    StartRun();
}

void CMirror::Run(HWND hDlg)
{
    m_summary.Clear();
    HWND hList = ::GetDlgItem(hDlg, IDC_MIRROR_REPLY);
    int station =
        static_cast<int>(::SendDlgItemMessageW(hDlg, IDC_MIRROR_STATION, CB_GETCURSEL, 0, 0));
    int gateIndex =
        static_cast<int>(::SendDlgItemMessageW(hDlg, IDC_MIRROR_GATE, CB_GETCURSEL, 0, 0));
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
    request.SetStopFlag(&StopRequest());
    for (int i = 0; i < count; ++i) {
        if (StopRequest())
            break;
        if (request.Mirror(target.c_str(), host.UseDNS ? TRUE : FALSE, host.Velt, gate, localVelt,
                           size, timeout)) {
            m_summary.AddAnswer(request.GetRoundTrip());
            AppendReplyLine(hList, cnfkor::MirrorReplyLine(host.Velt & 0xFF, host.Velt >> 8, gate,
                                                           request.GetRoundTrip()));
        } else if (request.GetErrorCode() == CMirrorRequest::kErrStopped) {
            break; // the dialog is closing: the interrupted request is no result
        } else {
            m_summary.AddLoss();
            AppendReplyLine(
                hList, cnfkor::ErrorLine(CMirrorRequest::MirrorErrorText(request.GetErrorCode())));
        }
    }
}
