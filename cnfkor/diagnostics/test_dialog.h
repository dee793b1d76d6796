// CTestDialog: what the mirror and ping dialogs share around a test run: starting the worker,
// the stop request, the keyboard focus, the end of a run and the destruction under a run.
//
// One run at a time per test in the process: each test keeps its stop request, running flag
// and worker handle in a CTestRun of its own. The worker talks to the dialog by synchronous
// messages to its controls and posts 3011 (run ended) or 3012 (run ended on a stop request) as
// its last touch; the dialog's thread then closes the handle, so a new run never overlaps the
// end of the last one. Every way of closing the dialog during a run only asks the worker to
// stop: the dialog closes on 3012, after the request in progress.
//
// Keyboard: a run disables the run button and the choices, so the focus moves to Close first
// (Esc, Enter and Tab keep working during the run) and back to the run button at its end.
#pragma once

#include "cnfkor/about/animated_bmp.h"
#include "cnfkor/diagnostics/test_texts.h"

#include "framework/framework.h"

#include <atomic>

// The run state of one test, shared by its dialog and its worker.
struct CTestRun {
    std::atomic<bool> bStopRequested{false};
    std::atomic<bool> bRunning{false};
    HANDLE hThread = nullptr; // user-interface thread only
};

class CTestDialog : public CDialog
{
public:
    // The dialog's controls the run handling needs.
    struct Layout {
        int nRunButton;
        int nReplyList;
        int nSummary;
        int nPicture;    // its rectangle hosts the animation
        UINT_PTR nTimer; // the animation's timer id
        int nChoices[2]; // disabled during a run with the run button (0: none)
    };

protected:
    CTestDialog(UINT nIDTemplate, CWnd* pParentWnd, CTestRun& run, const Layout& layout);
    // Stops and waits for a worker still running (see OnDestroy).
    ~CTestDialog() override;

    // Empty reply list, not running, the animation at its first picture.
    BOOL OnInitDialog() override;
    // Close (button 1), Esc and the close box: stop the run, or end the dialog when idle.
    void OnOK() override;
    void OnCancel() override;
    // The window goes away under a run (its owner is being destroyed): the worker is told to
    // stop and waited for here, before the owner's document goes, while the windows keep
    // painting. The wait is bounded by the request in progress.
    void OnDestroy() override;

    // Starts a run: the worker, the focus on Close, the controls disabled, the animation.
    void StartRun();
    // 3011: the run ended; 3012: it ended on a stop request.
    void OnRunEnded();
    void OnRunStopped();

    // The worker's run. hDlg: the dialog's window, taken when the run started (the dialog's
    // thread may destroy the window meanwhile; messages to a destroyed window return at once).
    virtual void Run(HWND hDlg) = 0;

    // The stop request of the run, for the worker and the engines it drives.
    const std::atomic<bool>& StopRequest() const { return m_run.bStopRequested; }

    cnfkor::RunSummary m_summary; // written by the worker, read after its end notice

    DECLARE_COMMAND_MAP()

private:
    static DWORD WINAPI WorkerThread(LPVOID pParam);
    void CloseOrStop();
    // After 3011 or 3012: the worker is done with the dialog.
    void FinishRun();
    void EnableRunControls(BOOL bEnable);
    // Tells a worker still running to stop and waits for its end, serving the messages it
    // sends and the paint messages meanwhile.
    void StopAndWait();

    CTestRun& m_run;
    const Layout m_layout;
    HWND m_hRunWnd = nullptr; // the window the worker reports to
    CAnimatedBmp m_animation;
};
