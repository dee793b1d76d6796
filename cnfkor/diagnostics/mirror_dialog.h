// CMirror: the KALDE mirror test (dialog 105). The user picks a remote host of the current
// profile and a gate and presses Mirror; a worker thread sends the configured number of
// mirror requests (CMirrorRequest, one connection for the run until a request fails) and
// lists one line per request, then a summary of the run below the list.
//
// Run state, threads and closing work as in the ping test (ping_dialog.h), with the mirror
// test's own stop request, running flag and worker handle.
#pragma once

#include "cnfkor/about/animated_bmp.h"
#include "cnfkor/diagnostics/test_texts.h"

#include "framework/framework.h"

class CMirror : public CDialog
{
public:
    explicit CMirror(CWnd* pParentWnd = nullptr);
    // Waits for a worker still running (the dialog was destroyed with its owner).
    ~CMirror() override;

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
    // Close (button 1), Esc and the close box: stop the run, or end the dialog when idle.
    void OnOK() override;
    void OnCancel() override;

    // 3005: starts a run.
    void OnMirror();
    // 3011: the run ended; 3012: it ended on a stop request.
    void OnRunEnded();
    void OnRunStopped();

    DECLARE_COMMAND_MAP()

private:
    static DWORD WINAPI WorkerThread(LPVOID pParam);
    void Run();
    void CloseOrStop();
    void FinishRun();
    void EnableControls(BOOL bEnable);

    CAnimatedBmp m_animation;
    cnfkor::RunSummary m_summary; // written by the worker, read after its end notice
};
