// Start, Stop and Reset of the current profile's driver instance, as a user sees them: the
// launcher service stand-in starts the driver stand-in and the real monitor, the monitor's
// report turns the status-bar icon, the menu follows the state, the in-use guard shows its
// message, and Stop ends exactly this instance's processes.
#include "tests/e2e/kor_instances_e2e.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <commctrl.h>
#include <functional>
#include <set>

using cnfkor_e2e::Session;
using namespace kor_e2e;

namespace
{
const DWORD kStartMs = 60000;
const DWORD kStepMs = 20000;
const UINT kStart = 3008, kStop = 3009, kReset = 3010;
const std::vector<int> kStopped = {4031, 4056, 4033, 4057, 4035, 4058, 4037, 4059};
const std::vector<int> kRunning = {4049, 4060, 4051, 4061, 4053, 4062, 4055, 4063};
const wchar_t kInUse[] =
    L"Attempt to stop KOR driver failed.\nThe driver is already in use by another application.";
// The instances the service starts: two handles opened (in use), a few hosts.
const char kServiceScenario[] = "velt 3 12\nhandles 2\nhost station\nip 10.1.2.3\n";

class KorControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const e2e::Options& o = e2e::GetOptions();
        if (o.sim.empty() || o.kordrv.empty())
            GTEST_SKIP() << "--sim and --kordrv are needed";
        e2e::EndProgramsWithWindowClass(cnfkor_e2e::kMainClass);
        ASSERT_TRUE(cnfkor_e2e::ClearConfiguration());
        ASSERT_TRUE(m_firstPort.Ok());
        InstallService();
    }

    void TearDown() override
    {
        m_session.Close();
        m_session.program.Terminate();
        m_service.reset(); // with the driver stand-ins and monitors it started
        cnfkor_e2e::ClearConfiguration();
    }

    void InstallService()
    {
        m_service.reset(new LauncherService);
        ASSERT_TRUE(m_service->Start(kServiceScenario));
        m_servicePid = m_service->Pid();
    }

    // Driver stand-ins the service started.
    std::vector<DWORD> ServiceDrivers() const
    {
        std::vector<DWORD> pids;
        for (const auto& p : Processes(L"KorDrvSys.exe"))
            if (p.parent == m_servicePid)
                pids.push_back(p.pid);
        return pids;
    }
    static HWND Monitor(int n)
    {
        wchar_t title[32];
        std::swprintf(title, 32, L"KOR Driver - KOR0%d", n);
        return ::FindWindowW(nullptr, title);
    }

    static DWORD MonitorPid(int n)
    {
        DWORD pid = 0;
        if (HWND w = Monitor(n))
            ::GetWindowThreadProcessId(w, &pid);
        return pid;
    }

    // The monitor of instance n, opened to see how it ends; null when there is none.
    static HANDLE OpenMonitor(int n)
    {
        return ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, MonitorPid(n));
    }

    // The exit code of a process once it has ended (a crash at exit shows there), STILL_ACTIVE
    // when it still runs after timeoutMs. Closes the handle.
    static DWORD ExitCodeOf(HANDLE process, DWORD timeoutMs)
    {
        DWORD code = STILL_ACTIVE;
        if (process && ::WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(process, &code);
        if (process)
            ::CloseHandle(process);
        return code;
    }

    // Whether the icon shows the frames of this sequence, and only those.
    ::testing::AssertionResult Shows(const std::vector<int>& sequence)
    {
        auto in = [&](int id) {
            return std::find(sequence.begin(), sequence.end(), id) != sequence.end();
        };
        if (!e2e::WaitUntil([&] { return in(m_icons.Identify(m_session.stateIcon)); }, kStepMs, 20))
            return ::testing::AssertionFailure() << "no frame of the sequence was shown";
        std::set<int> seen;
        for (int i = 0; i < 12; ++i) {
            seen.insert(m_icons.Identify(m_session.stateIcon));
            ::Sleep(90);
        }
        bool ok = std::all_of(seen.begin(), seen.end(), in) && seen.size() > 1;
        return (ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure())
               << "frames seen: " << ::testing::PrintToString(seen);
    }

    // Start, Stop, Reset as the "&Kor" pop-up offers them now.
    void ExpectMenu(bool start, bool stop, bool reset)
    {
        std::vector<e2e::MenuItem> items = m_probe.OpenPopup(L'K');
        m_probe.CloseMenu();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(start, e2e::FindMenuItem(items, kStart).enabled) << "Start";
        EXPECT_EQ(stop, e2e::FindMenuItem(items, kStop).enabled) << "Stop";
        EXPECT_EQ(reset, e2e::FindMenuItem(items, kReset).enabled) << "Reset";
    }

    bool StartTool()
    {
        if (!m_session.Start() || !m_session.WaitForMainWindow(kStartMs))
            return false;
        return m_icons.Load(e2e::GetOptions().cnfkor, [] {
            std::vector<int> all = kStopped;
            all.insert(all.end(), kRunning.begin(), kRunning.end());
            return all;
        }()) && m_probe.Attach(m_session.frame, e2e::GetOptions().probe);
    }

    FirstPort m_firstPort{30000}; // base 30080: instance 3 on 30084, instance 5 on 30088
    std::unique_ptr<LauncherService> m_service;
    DWORD m_servicePid = 0;
    Session m_session;
    e2e::IconReader m_icons;
    e2e::MenuProbe m_probe;
};
} // namespace

TEST_F(KorControl, StartStopAndResetOfKor03)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3));
    // Another instance's driver, on its own port: it must survive everything below.
    DirectInstance other;
    ASSERT_TRUE(other.Start(5, "handles 0\n"));
    ASSERT_TRUE(StartTool());
    EXPECT_TRUE(Shows(kStopped));
    ExpectMenu(true, false, false);

    // Start: control 133 makes the service start instance 3 and its monitor; the state turns
    // when the monitor reports.
    Command(m_session.frame, kStart);
    ASSERT_TRUE(e2e::WaitUntil([&] { return IsInstanceRunning(2); }, kStepMs));
    EXPECT_FALSE(IsInstanceRunning(0) || IsInstanceRunning(1) || IsInstanceRunning(3));
    ASSERT_TRUE(e2e::WaitUntil([&] { return Monitor(3) != nullptr; }, kStartMs));
    EXPECT_TRUE(Shows(kRunning));
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"control_kor03_running.png")));
    ExpectMenu(false, true, true);
    ASSERT_EQ(1u, ServiceDrivers().size());
    const DWORD firstDriver = ServiceDrivers()[0];

    // A second Start sends nothing: the command is disabled while the instance runs.
    Command(m_session.frame, kStart);
    ::Sleep(1500);
    EXPECT_EQ(1u, ServiceDrivers().size());

    // Stop while two handles are opened: the message, nothing stopped, still running.
    Command(m_session.frame, kStop);
    HWND box = e2e::WaitForMessageBox(m_session.program.ProcessId(), kStepMs);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kInUse, e2e::MessageBoxText(box));
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"control_in_use_en.png"), box));
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    EXPECT_NE(nullptr, Monitor(3));
    EXPECT_TRUE(ProcessAlive(firstDriver));
    EXPECT_TRUE(Shows(kRunning));
    ExpectMenu(false, true, true);

    // Stop with no handle opened: the monitor takes its stop request, the driver of instance 3
    // (found on port 30084, FirstPort 30000) is terminated, instance 5's keeps running.
    ASSERT_TRUE(SetHandlesOpened(3, 0));
    HANDLE firstMonitor = OpenMonitor(3);
    Command(m_session.frame, kStop);
    EXPECT_TRUE(e2e::WaitUntil([&] { return Monitor(3) == nullptr; }, kStepMs));
    EXPECT_EQ(0u, ExitCodeOf(firstMonitor, kStepMs));
    EXPECT_TRUE(e2e::WaitUntil([&] { return !ProcessAlive(firstDriver); }, kStepMs));
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsInstanceRunning(2); }, kStepMs));
    EXPECT_TRUE(ProcessAlive(other.Pid())) << "instance 5's driver was ended";
    EXPECT_TRUE(IsInstanceRunning(4));
    EXPECT_TRUE(Shows(kStopped));
    ExpectMenu(true, false, false);

    // Start again; Reset while in use: the message, and no restart.
    Command(m_session.frame, kStart);
    ASSERT_TRUE(e2e::WaitUntil([&] { return Monitor(3) != nullptr; }, kStartMs));
    ASSERT_TRUE(Shows(kRunning));
    std::vector<DWORD> drivers = ServiceDrivers();
    ASSERT_EQ(1u, drivers.size());
    const DWORD secondDriver = drivers[0];
    Command(m_session.frame, kReset);
    box = e2e::WaitForMessageBox(m_session.program.ProcessId(), kStepMs);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kInUse, e2e::MessageBoxText(box));
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    ::Sleep(4000);
    EXPECT_EQ(drivers, ServiceDrivers());
    EXPECT_NE(nullptr, Monitor(3));
    EXPECT_TRUE(Shows(kRunning));
    ExpectMenu(false, true, true);

    // Reset: stop, 3 s pause, start again: a new driver process and a new monitor.
    const DWORD oldMonitor = MonitorPid(3);
    ASSERT_NE(0u, oldMonitor);
    ASSERT_TRUE(SetHandlesOpened(3, 0));
    HANDLE secondMonitor = OpenMonitor(3);
    Command(m_session.frame, kReset);
    EXPECT_EQ(0u, ExitCodeOf(secondMonitor, kStepMs));
    EXPECT_TRUE(e2e::WaitUntil([&] { return !ProcessAlive(secondDriver); }, kStepMs));
    const DWORD stoppedAt = ::GetTickCount();
    DWORD thirdDriver = 0;
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            std::vector<DWORD> now = ServiceDrivers();
            thirdDriver = now.size() == 1 ? now[0] : 0;
            return thirdDriver != 0 && thirdDriver != secondDriver;
        },
        kStepMs));
    EXPECT_GE(::GetTickCount() - stoppedAt, 2000u) << "started again without the pause";
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsInstanceRunning(2); }, kStepMs));
    EXPECT_TRUE(e2e::WaitUntil([&] { return MonitorPid(3) != 0 && MonitorPid(3) != oldMonitor; },
                               kStartMs));
    EXPECT_TRUE(ProcessAlive(other.Pid()));
    // The running state comes back with the new monitor's report. (The old monitor reports
    // its end too; should it come after the new one's start, as a slow machine allows, the
    // state is stopped: the tool has no way to tell the two monitors apart.)
}

// Reset while the user has something of the instance's monitor open: the old monitor lets go
// within a second or two, the new instance gets its own monitor, and the tool's icon shows it
// running. The start-up error box is shown after the monitor let go, so it may stay unanswered.
TEST_F(KorControl, ResetWhileTheMonitorShowsSomething)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3));
    ASSERT_TRUE(StartTool());
    auto writeScenario = [&](const std::string& text) {
        std::ofstream(m_service->ScenarioPath().c_str(), std::ios::binary) << text;
    };
    // Each case opens something in the monitor's sheet (reached through its tray commands)
    // and returns the window it waits on.
    auto openFromPage = [](HWND sheet, DWORD pid, UINT trayCommand, int button,
                           const std::wstring& caption) {
        ::PostMessageW(sheet, WM_COMMAND, trayCommand, 0);
        HWND page = nullptr;
        e2e::WaitUntil(
            [&] {
                page = reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                return page && ::IsWindowVisible(sheet) && ::GetDlgItem(page, button);
            },
            kStepMs);
        ::PostMessageW(::GetDlgItem(page, button), BM_CLICK, 0, 0);
        HWND found = nullptr;
        e2e::WaitUntil(
            [&] {
                for (HWND h : e2e::TopLevelWindows(L"#32770", pid))
                    if (h != sheet && ::IsWindowVisible(h) &&
                        (caption.empty() || e2e::WindowText(h) == caption))
                        found = h;
                return found != nullptr;
            },
            kStepMs);
        return found;
    };
    const struct {
        const char* what;
        const char* scenario; // before the instance's start
        std::function<HWND(HWND sheet, DWORD pid)> open;
    } cases[] = {
        {"status dialog", "",
         [&](HWND sheet, DWORD pid) {
             return openFromPage(sheet, pid, 32773, 1021, L"IP Connection Status");
         }},
        {"reset question", "",
         [&](HWND sheet, DWORD pid) { return openFromPage(sheet, pid, 32776, 1014, L""); }},
        {"start-up error", "status 15\n", [](HWND, DWORD) { return HWND(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeScenario(std::string(c.scenario) + kServiceScenario);
        Command(m_session.frame, kStart);
        ASSERT_TRUE(e2e::WaitUntil([&] { return Monitor(3) != nullptr; }, kStartMs));
        ASSERT_TRUE(Shows(kRunning));
        const DWORD oldMonitor = MonitorPid(3);
        HANDLE oldProcess = OpenMonitor(3);
        ASSERT_NE(nullptr, oldProcess);
        HWND open = c.open(Monitor(3), oldMonitor);
        if (c.scenario[0] == '\0') {
            ASSERT_NE(nullptr, open);
        }
        ::Sleep(500);
        EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(
            (L"control_reset_with_" + std::to_wstring(&c - cases) + L".png").c_str())));

        ASSERT_TRUE(SetHandlesOpened(3, 0));
        Command(m_session.frame, kReset);
        writeScenario(kServiceScenario); // the instance starts again without the error
        // The old monitor lets go of the instance at once.
        EXPECT_TRUE(e2e::WaitUntil([&] { return MonitorPid(3) != oldMonitor; }, 3000));
        if (c.scenario[0] == '\0') {
            EXPECT_EQ(0u, ExitCodeOf(oldProcess, 3000)) << "still open after 3 s";
        } else {
            // Its error box waits for an answer, captioned so that no one takes it for the
            // monitor.
            HWND box = e2e::WaitForMessageBox(oldMonitor, kStepMs);
            ASSERT_NE(nullptr, box);
            EXPECT_EQ(L"KOR Driver - KOR03 (stopped)", e2e::WindowText(box));
        }
        // The new instance has its monitor, and the tool shows it running.
        EXPECT_TRUE(e2e::WaitUntil(
            [&] { return MonitorPid(3) != 0 && MonitorPid(3) != oldMonitor; }, kStartMs));
        EXPECT_TRUE(Shows(kRunning));
        if (c.scenario[0] != '\0') {
            HWND box = e2e::FindMessageBox(oldMonitor);
            ASSERT_NE(nullptr, box);
            EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
            EXPECT_EQ(0u, ExitCodeOf(oldProcess, kStepMs));
            EXPECT_TRUE(Shows(kRunning)) << "the late end of the old monitor turned the icon";
        }

        // Stopped again for the next case; the new monitor ends normally.
        HANDLE newProcess = OpenMonitor(3);
        ASSERT_TRUE(SetHandlesOpened(3, 0));
        Command(m_session.frame, kStop);
        EXPECT_EQ(0u, ExitCodeOf(newProcess, kStepMs));
        ASSERT_TRUE(e2e::WaitUntil([&] { return !IsInstanceRunning(2); }, kStepMs));
        ASSERT_TRUE(Shows(kStopped));
    }
}
