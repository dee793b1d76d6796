// The KorDrv round: the monitor of instance 1 beside the driver stand-in with moving counters
// and connection tables, worked through its tray commands, its sheet's pages and buttons, the
// status lists, the Tune page's period, log and reset, hiding, and stop requests.
#include "tests/exerciser/exerciser.h"

#include "res/kordrv/resource.h"
#include "shared/drv_block_win.h"

#include <commctrl.h>

#include <fstream>

namespace exerciser
{
namespace
{
// start() finds the monitor's sheet only by this exact window title.
const wchar_t kSheetTitle[] = L"KOR Driver - KOR01";

std::string Scenario(const std::wstring& work)
{
    return "velt 3 12\nhandles 0\nhost station-host\nip 10.1.2.3\nmoving 1\n"
           "cfg 0 0 1 3 5 192.168.1.10 alpha\n"
           "cfg 1 1 0 3 6 192.168.1.11 beta\n"
           "cfg 2 0 0 3 7 192.168.1.10 gamma\n"
           "added 21 21 1 4 1 192.168.2.20 delta\n"
           "added 5 77 0 4 3 192.168.2.21 orphan\n"
           "logfile " +
           Narrow(work) + "\\kordrv_exerciser_log.txt\nloglimit 20000\n";
}

// On a timeout or a hung sheet, page stays 0, so callers get null and skip the slider or use no
// page.
HWND ActivePage(HWND sheet)
{
    DWORD_PTR page = 0;
    ::SendMessageTimeoutW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_ABORTIFHUNG, 5000, &page);
    return reinterpret_cast<HWND>(page);
}

// Wine's notification area: the icons in a row from its top-left corner.
void ClickTrayIcon(bool right)
{
    HWND tray = ::FindWindowW(nullptr, L"Wine System Tray");
    if (!tray)
        return;
    // A fixed point in the tray's client area, turned into screen coordinates for the absolute
    // input below.
    POINT pt = {12, 10};
    ::ClientToScreen(tray, &pt);
    int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    std::vector<DWORD> flags = {MOUSEEVENTF_MOVE};
    // A left click is two down-up pairs, a double click; a right click is one pair.
    if (right)
        flags.insert(flags.end(), {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP});
    else
        flags.insert(flags.end(), {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN,
                                   MOUSEEVENTF_LEFTUP});
    std::vector<INPUT> in(flags.size());
    for (size_t i = 0; i < in.size(); ++i) {
        in[i].type = INPUT_MOUSE;
        // Absolute coordinates run from 0 to 65535 across the screen: on a screen 1024 pixels
        // wide, x = 100 gives 100 * 65535 / 1023 = 6406.
        in[i].mi.dx = pt.x * 65535 / (cx - 1);
        in[i].mi.dy = pt.y * 65535 / (cy - 1);
        // Every input also carries MOVE, so each button event lands on the same point even if the
        // pointer moved in between.
        in[i].mi.dwFlags = flags[i] | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

struct TrayCommand {
    UINT id;
    const char* name;
};
// WorkSheet posts these ids to the sheet as WM_COMMAND; the tray menu itself is not opened for
// them.
const TrayCommand kTray[] = {{ID_TRAY_RESTORE, "tray Restore"},
                             {ID_TRAY_TCPIP, "tray show tcp/Ip"},
                             {ID_TRAY_VELT, "tray show vElt"},
                             {ID_TRAY_TUNE, "tray show Tune"},
                             {ID_TRAY_ABOUT, "tray About"}};

// One action on the sheet while no other dialog of the monitor is open. Returns true for a
// stop request (the monitor is to end).
bool WorkSheet(Run& run, HWND sheet, DWORD pid)
{
    Rng& rng = run.Rng();
    // pick 0 to 24 is a tray action, 25 to 32 Hide, 33 to 37 Ctrl+Tab, 38 to 49 the Tune slider,
    // 50 to 94 a button, 95 to 97 keys and 98 and 99 a stop request. While the sheet is hidden,
    // the tray branch is always taken.
    const int pick = rng.Below(100);
    const bool shown = ::IsWindowVisible(sheet) != FALSE;
    if (pick < 25 || !shown) {
        // While hidden: 1 in 4 a double click on the icon, 3 in 32 (about 9 %) a right click
        // closed with Esc, and the remaining 21 in 32 a tray command.
        if (!shown && rng.Below(4) == 0) {
            run.Act("double-click the tray icon");
            ClickTrayIcon(false);
        } else if (!shown && rng.Below(8) == 0) {
            run.Act("right-click the tray icon, Esc");
            ClickTrayIcon(true);
            ::Sleep(300);
            e2e::PressKeys({VK_ESCAPE});
        } else {
            const TrayCommand& c = kTray[rng.Below(sizeof(kTray) / sizeof(kTray[0]))];
            run.Act(c.name);
            ::PostMessageW(sheet, WM_COMMAND, c.id, 0);
        }
    } else if (pick < 33) {
        run.Act("Hide");
        ::PostMessageW(sheet, WM_COMMAND, IDOK, 0);
    } else if (pick < 38) {
        e2e::BringToFront(sheet, 2000);
        e2e::PressKeys({VK_CONTROL, VK_TAB});
        run.Act("Ctrl+Tab");
    } else if (pick < 50) {
        HWND page = ActivePage(sheet);
        HWND slider = page ? ::GetDlgItem(page, IDC_TUNE_SLIDER) : nullptr;
        // No slider on the current page: the pass returns without an action, so it adds nothing to
        // the count.
        if (!slider)
            return false;
        if (rng.Below(2)) {
            // A thumb position from 0 to 1000, posted with the slider as lParam, as a trackbar
            // reports a released thumb to its parent.
            int thumb = rng.Below(1001);
            run.Act("Tune: thumb released at " + std::to_string(thumb));
            ::PostMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, thumb),
                           reinterpret_cast<LPARAM>(slider));
        } else {
            static const WORD keys[] = {VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END};
            WORD key = keys[rng.Below(6)];
            e2e::BringToFront(sheet, 2000);
            e2e::ClickAt(slider);
            e2e::PressKeys({key});
            // The key is listed as its virtual-key number.
            run.Act("Tune: click the slider, key " + std::to_string(key));
        }
    } else if (pick < 95) {
        HWND page = ActivePage(sheet);
        std::vector<HWND> buttons;
        // Through the sheet, ChildrenOf also reaches the pages' controls; only a Configure control
        // on the current page is left out.
        for (HWND b : ChildrenOf(sheet, nullptr))
            // Configure starts the tool elevated: not the monitor's own behaviour.
            if (::GetDlgCtrlID(b) != IDC_TUNE_CONFIGURE || ::GetParent(b) != page)
                buttons.push_back(b);
        if (buttons.empty())
            return false;
        HWND b = buttons[rng.Below(static_cast<int>(buttons.size()))];
        run.Act("click " + Describe(b) + " on \"" + Narrow(e2e::WindowText(page)) + "\"");
        e2e::ClickButton(b);
    } else if (pick < 98) {
        PressRandomKeys(run, sheet);
    } else {
        run.Act("stop request");
        // true makes the loop wait for the monitor's exit instead of settling and checking it.
        SignalStopRequest(pid);
        return true;
    }
    return false;
}
} // namespace

void ExerciseKorDrv(Run& run, const Settings& s)
{
    const e2e::Options& o = e2e::GetOptions();
    const std::wstring scenario = s.work + L"\\kordrv_scenario.txt";
    // Written afresh each round, so the scenario's log path follows the current work folder.
    std::ofstream(scenario.c_str(), std::ios::binary) << Scenario(s.work);
    e2e::Program driver;
    // The round also waits up to 10 s for IsInstanceRunning(0) before it starts the monitor.
    if (!driver.Start(o.sim + L"\\KorDrvSys.exe", L"-I1 -F \"" + scenario + L"\" -T 7200 -Q") ||
        !e2e::WaitUntil([] { return IsInstanceRunning(0); }, 10000)) {
        run.Fail("the driver stand-in did not start");
        return;
    }
    e2e::Program monitor;
    HWND sheet = nullptr;
    // Ends any earlier monitor first, then waits up to 30 s for the sheet's title; on false every
    // caller ends the round.
    auto start = [&]() {
        monitor.Terminate();
        sheet = nullptr;
        if (!monitor.Start(o.kordrv, L"-I1") ||
            !e2e::WaitUntil(
                [&] { return (sheet = ::FindWindowW(nullptr, kSheetTitle)) != nullptr; }, 30000)) {
            run.Fail("KorDrv did not make its sheet");
            return false;
        }
        return true;
    };
    if (!start())
        return;

    // Restarts after stop requests count toward the cap of 50 as well as restarts after failures;
    // at the cap the loop ends even with actions left.
    int restarts = 0;
    while (run.Done() < s.actions && restarts < 50) {
        const DWORD pid = monitor.ProcessId();
        bool stopping = false;
        HWND other = nullptr;
        // The last visible, enabled dialog other than the sheet is worked; a window that owns an
        // open modal box is disabled and so is passed over.
        for (HWND d : VisibleDialogs(pid))
            if (d != sheet && ::IsWindowEnabled(d))
                other = d;
        if (other && IsMessageBox(other)) {
            // Counted as a failure only when the box still exists and is visible after the answer.
            if (!AnswerBox(run, other) && ::IsWindow(other) && ::IsWindowVisible(other))
                run.Fail("the message box stays after its answer");
        } else if (other) {
            WorkDialog(run, other);
        } else {
            stopping = WorkSheet(run, sheet, pid);
        }
        if (stopping) {
            // A stop request ends the monitor at once, and with exit code 0.
            if (!monitor.WaitForExit(15000)) {
                run.Fail("KorDrv did not end within 15 s of a stop request");
            } else if (monitor.ExitCode() != 0) {
                run.Fail("KorDrv " + DescribeExit(monitor.ExitCode()) + " on a stop request");
            } else {
                run.Note("the monitor ended on the stop request; started again");
            }
            ++restarts;
            if (!start())
                return;
            continue;
        }
        // Between 150 and 399 ms, drawn from the run's generator, so the timing also repeats with
        // the seed.
        Settle(pid, 150 + run.Rng().Below(250));
        if (!monitor.IsRunning()) {
            run.Fail("KorDrv " + DescribeExit(monitor.ExitCode()));
            ++restarts;
            if (!start())
                return;
            continue;
        }
        std::string hang = CheckResponsive(pid);
        if (!hang.empty()) {
            run.Fail(hang);
            ++restarts;
            if (!start())
                return;
            continue;
        }
        if (!driver.IsRunning()) {
            run.Fail("the driver stand-in ended");
            return;
        }
        run.Progress();
    }
    // The end: a stop request, as the service gives it.
    SignalStopRequest(monitor.ProcessId());
    // First 15 s for the monitor to end, then IDCANCEL is posted to every other visible dialog of
    // it and 10 s more are allowed before it is terminated.
    if (!monitor.WaitForExit(15000)) {
        // A box may be open: answer it, then it ends.
        for (HWND d : VisibleDialogs(monitor.ProcessId()))
            if (d != sheet)
                ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        if (!monitor.WaitForExit(10000)) {
            run.Fail("KorDrv did not end on the final stop request");
            monitor.Terminate();
        }
    }
    driver.Terminate();
    ::DeleteFileW(scenario.c_str());
}
} // namespace exerciser
