// The CnfKor round: the tool with the stand-ins of the run command (the launcher service that
// starts the driver stand-in and the real monitor, remote stations on the loopback, the
// companion program), worked through its menus, its editor and every dialog it opens.
#include "tests/exerciser/config_check.h"
#include "tests/exerciser/exerciser.h"

#include "tests/e2e/kor_instances_e2e.h"

#include "res/cnfkor/resource.h"

#include <cstdio>

namespace exerciser
{
namespace
{
// The demo configuration of the run command: KOR01 with a station that answers, one that
// answers too late and one nobody listens for; KOR02 with two hosts; short test time-outs.
bool SeedDemo()
{
    using cnfkor_e2e::kAppKey;
    const std::wstring app = kAppKey;
    bool ok = cnfkor_e2e::ClearConfiguration();
    for (int n = 1; ok && n <= 2; ++n) {
        std::wstring local = app + L"\\Localhost" + std::to_wstring(n);
        std::wstring conn = app + L"\\Connections" + std::to_wstring(n);
        ok = e2e::RegSetDword64(local, L"Velt", static_cast<DWORD>((n << 8) | 1)) &&
             e2e::RegSetDword64(local, L"Adapter", 0) && e2e::RegSetDword64(local, L"IpFixed", 0) &&
             e2e::RegSetString64(local, L"AdapterName", L"") &&
             e2e::RegSetDword64(conn, L"Number", 3);
        for (int i = 0; ok && i < 3; ++i) {
            wchar_t name[32], id[32], ip[32];
            std::swprintf(id, 32, L"STATION%d%d", n, i);
            std::swprintf(ip, 32, L"127.0.0.%d", i + 2);
            auto value = [&](const wchar_t* prefix) {
                std::swprintf(name, 32, L"%ls%02d", prefix, i);
                return std::wstring(name);
            };
            ok = e2e::RegSetString64(conn, value(L"Id").c_str(), id) &&
                 e2e::RegSetDword64(conn, value(L"NoDyn").c_str(), 0) &&
                 e2e::RegSetDword64(conn, value(L"UseDNS").c_str(), 0) &&
                 e2e::RegSetDword64(conn, value(L"Velt").c_str(),
                                    static_cast<DWORD>(((i + 2) << 8) | n)) &&
                 e2e::RegSetString64(conn, value(L"Ip").c_str(), ip);
        }
    }
    return ok && cnfkor_e2e::SeedTestOptions(2, 128, 1, 2, 128, 1);
}

bool HasProfile()
{
    for (int n = 1; n <= 9; ++n)
        if (kor_e2e::KeyExists(std::wstring(cnfkor_e2e::kAppKey) + L"\\Localhost" +
                               std::to_wstring(n)))
            return true;
    return false;
}

struct MenuCommand {
    UINT id;
    const char* name;
};
const MenuCommand kCommands[] = {
    {ID_TEST_MIRROR, "Test > Mirror"},
    {ID_TEST_PING, "Test > Ping"},
    {ID_TEST_OPTIONS, "Test > Options"},
    {ID_KOR_START, "Kor > Start"},
    {ID_KOR_STOP, "Kor > Stop"},
    {ID_KOR_RESET, "Kor > Reset"},
    {ID_PROFILE_CREATE, "Create profile"},
    {ID_PROFILE_REMOVE, "Remove profile"},
    {ID_CONFIG_IMPORT_ALL, "Import all"},
    {ID_CONFIG_EXPORT_ALL, "Export all"},
    {ID_CONFIG_IMPORT_HOSTS, "Import hosts"},
    {ID_CONFIG_EXPORT_HOSTS, "Export hosts"},
    {ID_APP_ABOUT, "Help > About"},
};

// Answers a file dialog: mostly a file of the run's folder (one written before, or a new
// one), sometimes a name that is no file, sometimes Cancel.
void AnswerFileDialog(Run& run, HWND dialog, const std::wstring& work)
{
    Rng& rng = run.Rng();
    static const wchar_t* const names[] = {L"all1.reg",   L"all2.reg",    L"hosts1.reg",
                                           L"hosts2.reg", L"missing.reg", L"\u00e9t\u00e9.reg"};
    if (rng.Below(5) == 0) {
        run.Act("file dialog: Cancel");
        e2e::ClickButton(::GetDlgItem(dialog, IDCANCEL));
        return;
    }
    std::wstring path = rng.Below(8) ? work + L"\\" + names[rng.Below(6)] : RandomText(rng);
    HWND edit = ::GetDlgItem(dialog, 0x480);
    if (!edit)
        edit = e2e::FindChild(::GetDlgItem(dialog, 0x47C), L"Edit");
    run.Act("file dialog: \"" + Narrow(path) + "\" and OK");
    if (edit)
        ::SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()),
                              SMTO_ABORTIFHUNG, 5000, nullptr);
    e2e::ClickButton(::GetDlgItem(dialog, IDOK));
}

// One action on the main window while no dialog is open.
// Returns true when the action may end the program (closing the window, a menu command).
bool WorkMainWindow(Run& run, HWND frame)
{
    Rng& rng = run.Rng();
    HWND view = ::GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    const int pick = rng.Below(100);
    if (pick < 25) {
        const MenuCommand& c = kCommands[rng.Below(sizeof(kCommands) / sizeof(kCommands[0]))];
        run.Act(std::string("menu ") + c.name);
        kor_e2e::Command(frame, c.id);
    } else if (pick < 32) {
        // The menu bar through the keyboard: Alt, some moves, Enter or Esc.
        e2e::BringToFront(frame, 2000);
        std::string keys = "Alt";
        e2e::PressKeys({VK_MENU});
        for (int i = 0, n = rng.Below(3); i < n; ++i) {
            e2e::PressKeys({VK_RIGHT});
            keys += " Right";
        }
        e2e::PressKeys({VK_DOWN});
        keys += " Down";
        for (int i = 0, n = rng.Below(5); i < n; ++i) {
            e2e::PressKeys({VK_DOWN});
            keys += " Down";
        }
        // Exit is the last line of the first menu: keep it out of the keyboard walk (closing
        // has its own action).
        if (rng.Below(3) && keys.find("Right") != std::string::npos) {
            e2e::PressKeys({VK_RETURN});
            keys += " Enter";
        } else {
            e2e::PressKeys({VK_ESCAPE});
            e2e::PressKeys({VK_ESCAPE});
            keys += " Esc Esc";
        }
        run.Act("menu keys: " + keys);
        return true;
    } else if (pick < 52) {
        std::vector<HWND> edits;
        for (HWND e : ChildrenOf(view, L"Edit"))
            if (::GetWindowLongW(e, GWL_STYLE) & WS_TABSTOP)
                edits.push_back(e);
        if (edits.empty())
            return false;
        TypeInto(run, edits[rng.Below(static_cast<int>(edits.size()))], frame);
    } else if (pick < 67) {
        std::vector<HWND> buttons = ChildrenOf(view, nullptr);
        if (buttons.empty())
            return false;
        HWND b = buttons[rng.Below(static_cast<int>(buttons.size()))];
        run.Act("click " + Describe(b));
        e2e::ClickButton(b);
    } else if (pick < 85) {
        std::vector<HWND> lists = ChildrenOf(view, L"ComboBox");
        for (HWND l : ChildrenOf(view, L"ListBox"))
            lists.push_back(l);
        for (HWND l : ChildrenOf(view, L"SysListView32"))
            lists.push_back(l);
        if (lists.empty())
            return false;
        HWND l = lists[rng.Below(static_cast<int>(lists.size()))];
        e2e::BringToFront(frame, 2000);
        e2e::ClickAt(l);
        ::Sleep(100);
        const bool up = rng.Below(2) != 0;
        int moves = rng.Below(4);
        for (int i = 0; i < moves; ++i)
            e2e::PressKeys({static_cast<WORD>(up ? VK_UP : VK_DOWN)});
        const bool enter = rng.Below(3) != 0;
        e2e::PressKeys({static_cast<WORD>(enter ? VK_RETURN : VK_ESCAPE)});
        run.Act("select in " + Describe(l) + ": " + std::to_string(moves) + (up ? " up" : " down") +
                (enter ? ", Enter" : ", Esc"));
    } else if (pick < 97) {
        PressRandomKeys(run, frame);
    } else {
        run.Act("close the main window");
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}
} // namespace

void ExerciseCnfKor(Run& run, const Settings& s)
{
    e2e::EndProgramsWithWindowClass(cnfkor_e2e::kMainClass);
    if (!SeedDemo()) {
        run.Fail("could not write the demo configuration");
        return;
    }
    kor_e2e::FirstPort firstPort(27640); // instance ports away from the machine's defaults
    kor_e2e::CvConfigLog companion;      // the companion program on the search path
    e2e::Program stations;
    stations.Start(e2e::GetOptions().sim + L"\\RemoteStation.exe",
                   L"-L \"" + s.work + L"\\stations.log\" 127.0.0.2=good 127.0.0.3=slow");
    // Instances that live as long as a long run.
    kor_e2e::LauncherService service;
    if (!service.Start("velt 3 12\nhandles 0\nhost station\nip 127.0.0.1\n", 7200)) {
        run.Fail("the launcher-service stand-in did not start");
        return;
    }

    cnfkor_e2e::Session session;
    // Started, and up: its main window shown, or a question on its way up (no profile left),
    // which the rounds answer as any other.
    auto start = [&]() {
        session.frame = nullptr;
        if (!session.Start() ||
            !e2e::WaitUntil(
                [&] {
                    const DWORD pid = session.program.ProcessId();
                    return !session.program.IsRunning() || (pid && !VisibleDialogs(pid).empty()) ||
                           (pid && !e2e::TopLevelWindows(cnfkor_e2e::kMainClass, pid).empty() &&
                            session.WaitForMainWindow(1000));
                },
                60000, 200)) {
            run.Fail("CnfKor did not show its main window");
            return false;
        }
        return true;
    };
    // After a failure, or when the tool ended: a fresh program, no driver instance left; the
    // demo configuration again when the configuration is invalid or holds no profile.
    auto restart = [&](bool reseed) {
        session.program.Terminate();
        e2e::EndProgramsWithWindowClass(cnfkor_e2e::kMainClass);
        service.EndChildren();
        if (reseed || !HasProfile()) {
            run.Note("demo configuration written again");
            SeedDemo();
        }
        return start();
    };
    if (!start())
        return;

    int restarts = 0;
    while (run.Done() < s.actions && restarts < 50) {
        const DWORD pid = session.program.ProcessId();
        bool mayEnd = false;
        std::vector<HWND> dialogs = VisibleDialogs(pid);
        HWND active = nullptr;
        for (HWND d : dialogs)
            if (IsMessageBox(d) && ::IsWindowEnabled(d))
                active = d;
        if (!active)
            for (HWND d : dialogs)
                if (::IsWindowEnabled(d))
                    active = d;
        if (active && IsMessageBox(active)) {
            mayEnd = true; // the save prompt of a close
            if (!AnswerBox(run, active) && ::IsWindow(active) && ::IsWindowVisible(active)) {
                e2e::SaveScreenshot(s.work + L"\\box_stays.png");
                run.Fail("the message box stays after its answer (screen: box_stays.png; " +
                         std::to_string(VisibleDialogs(pid).size()) + " dialogs shown)");
            }
        } else if (active && IsFileDialog(active)) {
            AnswerFileDialog(run, active, s.work);
        } else if (active) {
            mayEnd = true; // cancelling the creation of a first profile ends the tool
            WorkDialog(run, active);
        } else if (!dialogs.empty()) {
            // Only disabled dialogs: something is on its way; wait for it.
            run.Note("waiting: dialogs shown but none enabled");
            ::Sleep(300);
            continue;
        } else {
            if (!session.frame || !::IsWindow(session.frame))
                session.WaitForMainWindow(5000);
            mayEnd = WorkMainWindow(run, session.frame);
        }
        Settle(pid, 150 + run.Rng().Below(250));

        // --- the checks ---
        if (!session.program.IsRunning()) {
            const DWORD code = session.program.ExitCode();
            if (mayEnd && code == 0) {
                run.Note("the tool ended (closed by the user)");
            } else {
                run.Fail("CnfKor " + DescribeExit(code));
            }
            std::string findings = CheckConfiguration();
            if (!findings.empty())
                run.Fail("the configuration does not read back as a valid one:\n" + findings);
            ++restarts;
            if (!restart(!findings.empty()))
                return;
            continue;
        }
        std::string hang = CheckResponsive(pid);
        if (!hang.empty()) {
            run.Fail(hang);
            ++restarts;
            if (!restart(false))
                return;
            continue;
        }
        if (VisibleDialogs(pid).empty()) {
            // Idle: whatever was saved is complete.
            std::string findings = CheckConfiguration();
            if (!findings.empty()) {
                run.Fail("the configuration does not read back as a valid one:\n" + findings);
                ++restarts;
                if (!restart(true))
                    return;
                continue;
            }
        }
        run.Progress();
    }
    // The end: the program closes as a user closes it: the open boxes and dialogs answered
    // first, one at a time, then the window closed once no dialog is open (a user cannot close
    // it behind a modal box), and what that asks answered in turn.
    if (session.program.IsRunning()) {
        const DWORD pid = session.program.ProcessId();
        for (int i = 0; i < 60 && session.program.IsRunning(); ++i) {
            HWND active = nullptr;
            for (HWND d : VisibleDialogs(pid))
                if (::IsWindowEnabled(d))
                    active = d;
            if (active && IsMessageBox(active)) {
                const int id = ::GetDlgItem(active, IDNO) ? IDNO : IDOK;
                run.Note("closing: answer " + std::string(id == IDNO ? "No" : "OK") + " to \"" +
                         Narrow(e2e::MessageBoxText(active)) + "\"");
                e2e::AnswerMessageBox(active, id, 5000);
            } else if (active) {
                run.Note("closing: Cancel \"" + Narrow(e2e::WindowText(active)) + "\"");
                ::PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
            } else if (VisibleDialogs(pid).empty()) {
                run.Note("closing the main window");
                ::PostMessageW(session.frame, WM_CLOSE, 0, 0);
            }
            if (session.program.WaitForExit(1000))
                break;
        }
        if (session.program.IsRunning()) {
            e2e::SaveScreenshot(s.work + L"\\not_closed.png");
            run.Fail("CnfKor did not end when closed (screen: not_closed.png)");
            session.program.Terminate();
        } else if (session.program.ExitCode() != 0) {
            run.Fail("CnfKor " + DescribeExit(session.program.ExitCode()) + " when closed");
        }
    }
    stations.Terminate();
    cnfkor_e2e::ClearConfiguration();
}
} // namespace exerciser
