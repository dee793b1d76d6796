// CPingDialog: the ICMP ping test (dialog 101). The user picks a remote host of the current
// profile and presses Ping; a worker thread sends the configured number of echo requests one
// after the other and lists one line per request, then a summary of the run below the list.
//
// One run at a time in the process: the stop request, the running flag and the worker's
// handle are the ping test's own. The worker talks to the dialog by synchronous messages to
// its controls and posts 3011 (run ended) or 3012 (run ended on a stop request); the dialog's
// thread then clears the running flag and closes the handle, so a new run never overlaps the
// end of the last one. Every way of closing the dialog during a run only asks the worker to
// stop: the dialog closes on 3012, after the request in progress.
#pragma once

#include "cnfkor/about/animated_bmp.h"
#include "cnfkor/diagnostics/test_texts.h"

#include "framework/framework.h"

class CPingDialog : public CDialog
{
public:
    explicit CPingDialog(CWnd* pParentWnd = nullptr);
    // Waits for a worker still running (the dialog was destroyed with its owner).
    ~CPingDialog() override;

protected:
    // Stations of the current profile (first selected), empty reply list, the animation.
    BOOL OnInitDialog() override;
    // Close (button 1), Esc and the close box: stop the run, or end the dialog when idle.
    void OnOK() override;
    void OnCancel() override;

    // 3007: starts a run.
    void OnPing();
    // 3011: the run ended; 3012: it ended on a stop request.
    void OnRunEnded();
    void OnRunStopped();

    DECLARE_COMMAND_MAP()

private:
    static DWORD WINAPI WorkerThread(LPVOID pParam);
    // The worker's run: reads the selection and the options, sends the requests.
    void Run();
    void CloseOrStop();
    // After 3011 or 3012: the worker is done with the dialog.
    void FinishRun();

    CAnimatedBmp m_animation;
    cnfkor::RunSummary m_summary; // written by the worker, read after its end notice
};
