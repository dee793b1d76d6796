// The short tour of the run command (scripts/run) when nobody is there to try the system:
// it works the running configuration tool as a user would and saves a picture of each step
// into a folder:
//   1-main.png      the main window with the current profile's remote hosts
//   2-mirror.png    a mirror run against the first station, which answers
//   2-mirror-refused.png  a mirror run against a station that refuses the connection
//   3-ping.png      a ping run against the first station
//   3-survey.png    a survey pass over the profile's stations, the first one's plot shown
//   4-running.png   the main window after Start, with the running icon sequence
//   5-monitor.png   the monitor's sheet of the started instance
// then stops the instance again and closes the tool. It prints the name of each picture.
//
//   kor_demo_tour OUT_DIR [MIRROR_STATION_INDEX]
// Exit code 0 when every step was seen through, 1 otherwise (the pictures taken stay).
#include "tests/e2e/driver/e2e_driver.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const DWORD kWait = 20000;
std::wstring g_out;

DWORD WindowPid(HWND hWnd)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    return pid;
}

bool Shot(const wchar_t* name, HWND window)
{
    ::Sleep(400); // let it paint
    std::wstring path = g_out + L"\\" + name;
    if (!e2e::SaveScreenshot(path, window))
        return false;
    std::wprintf(L"tour: %ls\n", name);
    std::fflush(stdout);
    return true;
}

// A visible dialog of the process with this caption.
HWND WaitForDialog(DWORD pid, const wchar_t* caption)
{
    HWND found = nullptr;
    e2e::WaitUntil(
        [&] {
            for (HWND hWnd : e2e::TopLevelWindows(L"#32770", pid))
                if (::IsWindowVisible(hWnd) && e2e::WindowText(hWnd) == caption)
                    found = hWnd;
            return found != nullptr;
        },
        kWait);
    return found;
}

// Opens a test dialog, picks a station, runs it and waits until the run has ended (its run
// button is enabled again and the summary line below the replies is written); the picture is
// taken then.
bool TestRun(HWND frame, UINT command, const wchar_t* caption, int stationCombo, int runButton,
             int summary, int station, const wchar_t* shotName, DWORD runTimeoutMs)
{
    ::PostMessageW(frame, WM_COMMAND, command, 0);
    HWND dlg = WaitForDialog(WindowPid(frame), caption);
    if (!dlg) {
        std::fwprintf(stderr, L"tour: no \"%ls\" dialog\n", caption);
        return false;
    }
    HWND combo = ::GetDlgItem(dlg, stationCombo);
    if (station > 0 && ::SendMessageW(combo, CB_GETCOUNT, 0, 0) > station)
        ::SendMessageW(combo, CB_SETCURSEL, station, 0);
    HWND run = ::GetDlgItem(dlg, runButton);
    e2e::ClickButton(run);
    HWND line = ::GetDlgItem(dlg, summary);
    bool ended = e2e::WaitUntil(
        [&] { return ::IsWindowEnabled(run) && !e2e::WindowText(line).empty(); }, runTimeoutMs);
    bool shot = Shot(shotName, dlg);
    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kWait);
    if (!ended)
        std::fwprintf(stderr, L"tour: the %ls run did not end in time\n", caption);
    return ended && shot;
}

// Test > Survey: one pass over the profile's stations; the first row's plot shows.
bool SurveyPass(HWND frame)
{
    ::PostMessageW(frame, WM_COMMAND, 3100, 0);
    const DWORD pid = WindowPid(frame);
    HWND dlg = nullptr;
    e2e::WaitUntil(
        [&] {
            for (HWND hWnd : e2e::TopLevelWindows(L"#32770", pid))
                if (::IsWindowVisible(hWnd) && ::GetDlgItem(hWnd, 4101))
                    dlg = hWnd;
            return dlg != nullptr;
        },
        kWait);
    if (!dlg) {
        std::fwprintf(stderr, L"tour: no survey dialog\n");
        return false;
    }
    HWND start = ::GetDlgItem(dlg, 4106);
    e2e::ClickButton(start);
    // Running (Stop enabled), then ended (Start enabled again).
    e2e::WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(dlg, 4107)) != FALSE; }, kWait);
    const bool ended = e2e::WaitUntil([&] { return ::IsWindowEnabled(start) != FALSE; }, 60000);
    const bool shot = Shot(L"3-survey.png", dlg);
    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kWait);
    if (!ended)
        std::fwprintf(stderr, L"tour: the survey pass did not end in time\n");
    return ended && shot;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kor_demo_tour OUT_DIR [MIRROR_STATION_INDEX]\n");
        return 2;
    }
    g_out = e2e::HostPathToWindows(argv[1]);
    const int mirrorStation = argc > 2 ? std::atoi(argv[2]) : 0;
    ::CreateDirectoryW(g_out.c_str(), nullptr);

    HWND frame = nullptr;
    if (!e2e::WaitUntil(
            [&] {
                for (HWND hWnd : e2e::TopLevelWindows(L"OVCnfKorClass"))
                    if (::IsWindowVisible(hWnd))
                        frame = hWnd;
                return frame != nullptr;
            },
            60000)) {
        std::fprintf(stderr, "tour: the configuration tool's window did not appear\n");
        return 1;
    }
    // Away from the corner where Wine's notification area opens once a monitor runs.
    ::SetWindowPos(frame, nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    bool ok = Shot(L"1-main.png", frame);

    // Test menu: the mirror and ping dialogs (the mirror test needs the driver stopped).
    ok = TestRun(frame, 3000, L"KALDE MIRROR", 1005, 3005, 1060, 0, L"2-mirror.png", 60000) && ok;
    ok = TestRun(frame, 3000, L"KALDE MIRROR", 1005, 3005, 1060, mirrorStation,
                 L"2-mirror-refused.png", 60000) &&
         ok;
    ok = TestRun(frame, 3001, L"ICMP PING", 1017, 3007, 1061, 0, L"3-ping.png", 60000) && ok;
    ok = SurveyPass(frame) && ok;

    // Kor > Start: the launcher service starts the driver and its monitor, which reports.
    ::PostMessageW(frame, WM_COMMAND, 3008, 0);
    HWND sheet = nullptr;
    bool started = e2e::WaitUntil(
        [&] { return (sheet = ::FindWindowW(nullptr, L"KOR Driver - KOR01")) != nullptr; }, 60000);
    if (!started)
        std::fprintf(stderr, "tour: the driver instance of KOR01 did not start\n");
    ::Sleep(2000); // the monitor's notification, then a few frames of the running icons
    ok = Shot(L"4-running.png", frame) && started && ok;

    if (sheet) {
        ::PostMessageW(sheet, WM_COMMAND, 32773, 0); // the tray menu's TCP/IP page
        bool shown = e2e::WaitUntil([&] { return ::IsWindowVisible(sheet) != FALSE; }, kWait);
        ::Sleep(1200); // one refresh of the counters
        ok = Shot(L"5-monitor.png", sheet) && shown && ok;
        ::PostMessageW(sheet, WM_COMMAND, IDOK, 0); // "Hide"
        // Kor > Stop ends the monitor and the driver instance again.
        ::PostMessageW(frame, WM_COMMAND, 3009, 0);
        e2e::WaitUntil([] { return ::FindWindowW(nullptr, L"KOR Driver - KOR01") == nullptr; },
                       kWait);
    }
    // The tour ends the tool as a user would.
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    e2e::WaitUntil([&] { return !::IsWindow(frame); }, kWait);
    return ok ? 0 : 1;
}
