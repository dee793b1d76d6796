// CPingDialog: the ICMP ping test (dialog 101). The user picks a remote host of the current
// profile and presses Ping; a worker thread sends the configured number of echo requests one
// after the other and lists one line per request, then a summary of the run below the list.
//
// The run, its end, closing and the focus are handled by CTestDialog, with the ping test's
// own stop request, running flag and worker handle. An echo request cannot be interrupted: a
// stop takes effect when the request in progress ends, within its time-out.
#pragma once

#include "cnfkor/diagnostics/test_dialog.h"

class CPingDialog : public CTestDialog
{
public:
    explicit CPingDialog(CWnd* pParentWnd = nullptr);

protected:
    // Stations of the current profile (first selected), empty reply list, the animation.
    BOOL OnInitDialog() override;

    // 3007: starts a run.
    void OnPing();

    // Reads the selection and the options, sends the requests.
    void Run(HWND hDlg) override;

    DECLARE_COMMAND_MAP()
};
