// CMirror: the KALDE mirror test (dialog 105). The user picks a remote host of the current
// profile and a gate and presses Mirror; a worker thread sends the configured number of
// mirror requests (CMirrorRequest, one connection for the run until a request fails) and
// lists one line per request, then a summary of the run below the list.
//
// The run, its end, closing and the focus are handled by CTestDialog, with the mirror test's
// own stop request, running flag and worker handle. A stop request ends the wait of the
// request in progress at once (the request's socket waits watch it).
#pragma once

#include "cnfkor/diagnostics/test_dialog.h"

class CMirror : public CTestDialog
{
public:
    explicit CMirror(CWnd* pParentWnd = nullptr);

    // The gate choices: display text and gate value.
    struct GateChoice {
        const wchar_t* text;
        WORD wGate;
    };
    static const GateChoice s_Gates[2];

protected:
    // Stations (first selected), gates "SYS (0)" and "CPL (4)" (first selected), empty reply
    // list, the animation.
    BOOL OnInitDialog() override;

    // 3005: starts a run.
    void OnMirror();

    void Run(HWND hDlg) override;

    DECLARE_COMMAND_MAP()
};
