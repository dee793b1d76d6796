// CnfKor's Test menu and About box, driven as a user does: the ping dialog's runs, lines and
// summary, the options sheet with its range checks, Apply and Cancel, the about box, in
// English and in French; and, in a network namespace whose loopback ignores echo requests
// (tests/silent_net.sh), a run that times out and the ways of closing the dialog during a run.
#include "tests/e2e/cnfkor_session.h"
#include "tests/e2e/e2e_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

using cnfkor_e2e::Enabled;
using cnfkor_e2e::FindDialog;
using cnfkor_e2e::ItemText;
using cnfkor_e2e::Narrow;
using cnfkor_e2e::OpenDialog;
using cnfkor_e2e::SeedHosts;
using cnfkor_e2e::Session;
using cnfkor_e2e::WaitClosed;

namespace
{
const DWORD kStart = 60000;
const DWORD kStep = cnfkor_e2e::kStep;

const UINT kMirror = 3000, kPing = 3001, kOptions = 3004, kAbout = 57664;
const int kPingButton = 3007, kPingStation = 1017, kPingReply = 1018, kPingSummary = 1061,
          kPingPicture = 1038;
const int kApplyNow = 0x3021; // the property sheet's Apply button

bool SilentNetwork()
{
    const char* value = std::getenv("KOR_SILENT_NETWORK");
    return value && std::strcmp(value, "1") == 0;
}

// Id of the control with the keyboard focus in the dialog's thread; 0 when none has it.
int FocusedId(HWND dialog)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info) || !info.hwndFocus)
        return 0;
    // A drop-down list's focus may sit in its own child.
    HWND hWnd = info.hwndFocus;
    while (hWnd && ::GetParent(hWnd) && ::GetParent(hWnd) != dialog)
        hWnd = ::GetParent(hWnd);
    return hWnd && ::GetParent(hWnd) == dialog ? ::GetDlgCtrlID(hWnd) : 0;
}

bool WaitFocus(HWND dialog, int id)
{
    return e2e::WaitUntil([&] { return FocusedId(dialog) == id; }, kStep);
}

// Waits for the end of a run: the run button enabled again with the summary shown.
bool WaitRunEnded(HWND dialog, int button, int summary, DWORD timeoutMs = kStep)
{
    return e2e::WaitUntil(
        [&] { return Enabled(dialog, button) && !ItemText(dialog, summary).empty(); }, timeoutMs);
}

// Two runs of two requests each, started with a real Enter: the first from where the focus
// is, the second from the run button, which has the focus again at the end of each run.
void EnterStartsTwoRuns(HWND dlg, int button, int summary, int reply)
{
    for (int run = 0; run < 2; ++run) {
        ::SetDlgItemTextW(dlg, summary, L"");
        ASSERT_TRUE(e2e::Xdo("key Return"));
        ASSERT_TRUE(WaitRunEnded(dlg, button, summary)) << run;
        EXPECT_EQ(2u, e2e::ListBoxLines(::GetDlgItem(dlg, reply)).size()) << run;
        EXPECT_TRUE(WaitFocus(dlg, button)) << run << ": focus on " << FocusedId(dlg);
    }
}

class CnfKorTests : public cnfkor_e2e::ScenarioTest
{
protected:
    void Shot(const wchar_t* name, HWND window)
    {
        ::Sleep(400); // what was just changed is painted
        EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(name), window)) << Narrow(name);
    }
};

class CnfKorLoopback : public CnfKorTests
{
protected:
    void SetUp() override
    {
        if (SilentNetwork())
            GTEST_SKIP() << "runs on the machine's own loopback";
        CnfKorTests::SetUp();
    }
};

TEST_F(CnfKorLoopback, PingRunListsOneLinePerRequestThenTheSummary)
{
    ASSERT_TRUE(SeedHosts(
        1, {{L"LOOP", false, L"127.0.0.1", 0x0501}, {L"localhost", true, nullptr, 0x0601}}));
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(2, 128, 2, 3, 128, 2));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kPing, L"ICMP PING");
    ASSERT_NE(nullptr, dlg);
    HWND station = ::GetDlgItem(dlg, kPingStation);
    HWND reply = ::GetDlgItem(dlg, kPingReply);
    EXPECT_EQ((std::vector<std::wstring>{L"LOOP", L"localhost"}), e2e::ComboBoxLines(station));
    EXPECT_EQ(0, e2e::ComboBoxSelection(station));
    EXPECT_TRUE(e2e::ListBoxLines(reply).empty());
    EXPECT_EQ(L"&Ping", ItemText(dlg, kPingButton));
    EXPECT_EQ(L"&Close", ItemText(dlg, IDOK));
    EXPECT_EQ(L"", ItemText(dlg, kPingSummary));
    Shot(L"ping_en.png", dlg);

    const std::wregex line(L"Ping: 127\\.0\\.0\\.1 Round Trip [0-9]+ms TTL: [0-9]+");
    e2e::ClickButton(::GetDlgItem(dlg, kPingButton));
    ASSERT_TRUE(WaitRunEnded(dlg, kPingButton, kPingSummary));
    std::vector<std::wstring> lines = e2e::ListBoxLines(reply);
    ASSERT_EQ(3u, lines.size());
    for (const auto& l : lines)
        EXPECT_TRUE(std::regex_match(l, line)) << Narrow(l);
    const std::wregex summary(L"Requests: 3, answered: 3, lost: 0 \\(0%\\), round trip "
                              L"min/avg/max: [0-9]+/[0-9]+/[0-9]+ ms");
    EXPECT_TRUE(std::regex_match(ItemText(dlg, kPingSummary), summary))
        << Narrow(ItemText(dlg, kPingSummary));
    EXPECT_TRUE(Enabled(dlg, kPingStation));
    Shot(L"ping_run_en.png", dlg);

    // The DNS entry, looked up by name: a second run starts with an empty list.
    ::SendMessageW(station, CB_SETCURSEL, 1, 0);
    ::SendMessageW(station, CB_SETCURSEL, 1, 0);
    ::SetDlgItemTextW(dlg, kPingSummary, L"");
    e2e::ClickButton(::GetDlgItem(dlg, kPingButton));
    ASSERT_TRUE(WaitRunEnded(dlg, kPingButton, kPingSummary));
    lines = e2e::ListBoxLines(reply);
    ASSERT_EQ(3u, lines.size());
    for (const auto& l : lines)
        EXPECT_TRUE(std::regex_match(l, line)) << Narrow(l);

    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    EXPECT_TRUE(WaitClosed(dlg));
    EXPECT_TRUE(s.Close());
}

TEST_F(CnfKorLoopback, EmptyTableSendsNothingAndEndsTheRun)
{
    ASSERT_TRUE(SeedHosts(1, {}));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kPing, L"ICMP PING");
    ASSERT_NE(nullptr, dlg);
    EXPECT_TRUE(e2e::ComboBoxLines(::GetDlgItem(dlg, kPingStation)).empty());
    e2e::ClickButton(::GetDlgItem(dlg, kPingButton));
    ASSERT_TRUE(WaitRunEnded(dlg, kPingButton, kPingSummary));
    EXPECT_TRUE(e2e::ListBoxLines(::GetDlgItem(dlg, kPingReply)).empty());
    EXPECT_EQ(L"No request sent: no station selected", ItemText(dlg, kPingSummary));
    // Esc closes an idle dialog at once.
    ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitClosed(dlg));
    EXPECT_TRUE(s.Close());
}

TEST_F(CnfKorLoopback, PingRunsFromTheKeyboard)
{
    // Real key presses: Enter starts a run from the station list, the focus waits on Close
    // during the run and comes back to Ping at its end, so that Enter starts the next run and
    // Esc closes the dialog.
    ASSERT_TRUE(SeedHosts(1, {{L"LOOP", false, L"127.0.0.1", 0x0501}}));
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(2, 128, 2, 2, 128, 2));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kPing, L"ICMP PING");
    ASSERT_NE(nullptr, dlg);
    ASSERT_TRUE(e2e::BringToFront(dlg));
    ASSERT_TRUE(WaitFocus(dlg, kPingStation)) << FocusedId(dlg);
    EnterStartsTwoRuns(dlg, kPingButton, kPingSummary, kPingReply);
    Shot(L"ping_keyboard_en.png", dlg);
    ASSERT_TRUE(e2e::Xdo("key Escape"));
    EXPECT_TRUE(WaitClosed(dlg));
    EXPECT_TRUE(s.Close());
}

TEST_F(CnfKorLoopback, OptionsOutOfRangeInTheRegistryLoadAsTheirDefaults)
{
    // Stored by hand or by an older tool: a time-out of 0 (a request would wait for ever), a
    // count of 50, a size of 2000, a time-out of 11. Each takes its default; the values in
    // range are kept.
    ASSERT_TRUE(SeedHosts(1, {{L"LOOP", false, L"127.0.0.1", 0x0501}}));
    const std::wstring mirror = std::wstring(cnfkor_e2e::kAppKey) + L"\\Mirror";
    const std::wstring ping = std::wstring(cnfkor_e2e::kAppKey) + L"\\Ping";
    ASSERT_TRUE(
        e2e::RegSetDword64(mirror, L"Count", 50) && e2e::RegSetDword64(mirror, L"Size", 3) &&
        e2e::RegSetDword64(mirror, L"Timeout", 0) && e2e::RegSetDword64(ping, L"Count", 3) &&
        e2e::RegSetDword64(ping, L"Size", 2000) && e2e::RegSetDword64(ping, L"Timeout", 11));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND sheet = OpenDialog(s, kOptions, L"Options");
    ASSERT_NE(nullptr, sheet);
    auto page = [&] {
        return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    };
    ASSERT_TRUE(e2e::WaitUntil([&] { return page() != nullptr; }, kStep));
    EXPECT_EQ(L"2", ItemText(page(), 1020)) << "count 50";
    EXPECT_EQ(L"3", ItemText(page(), 1022));
    EXPECT_EQ(L"2", ItemText(page(), 1021)) << "time-out 0";
    Shot(L"options_out_of_range_en.png", sheet);
    ::SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ::GetDlgItem(page(), 1029) != nullptr; }, kStep));
    EXPECT_EQ(L"3", ItemText(page(), 1029));
    EXPECT_EQ(L"128", ItemText(page(), 1030)) << "size 2000";
    EXPECT_EQ(L"2", ItemText(page(), 1031)) << "time-out 11";
    e2e::ClickButton(::GetDlgItem(sheet, IDCANCEL));
    EXPECT_TRUE(WaitClosed(sheet));
    // A run sends the loaded count.
    HWND dlg = OpenDialog(s, kPing, L"ICMP PING");
    ASSERT_NE(nullptr, dlg);
    e2e::ClickButton(::GetDlgItem(dlg, kPingButton));
    ASSERT_TRUE(WaitRunEnded(dlg, kPingButton, kPingSummary));
    EXPECT_EQ(3u, e2e::ListBoxLines(::GetDlgItem(dlg, kPingReply)).size());
    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    EXPECT_TRUE(WaitClosed(dlg));
    // The tool writes back what it holds.
    EXPECT_TRUE(s.Close());
    DWORD value = 0;
    EXPECT_TRUE(e2e::RegGetDword64(mirror, L"Timeout", value));
    EXPECT_EQ(2u, value);
}

TEST_F(CnfKorLoopback, AboutBoxShowsTheVersions)
{
    ASSERT_TRUE(SeedHosts(1, {}));
    for (const char* locale : {static_cast<const char*>(nullptr), "fr_FR.UTF-8"}) {
        const bool french = locale != nullptr;
        Session s;
        ASSERT_TRUE(s.Start(L"", locale));
        ASSERT_TRUE(s.WaitForMainWindow(kStart));
        HWND dlg = OpenDialog(s, kAbout, french ? L"A propos de CNFKOR" : L"About CNFKOR");
        ASSERT_NE(nullptr, dlg) << french;
        // The product's one version (res/kor_version.h): the monitor's About page reads the same.
        EXPECT_EQ(L"Version 3.2 (IE12 - Build 12)", ItemText(dlg, 1041));
        EXPECT_TRUE(std::regex_match(
            ItemText(dlg, 1042), std::wregex(L"WINDOWS NT V[0-9]+\\.[0-9]+ \\(Build [0-9]+\\)")))
            << Narrow(ItemText(dlg, 1042));
        EXPECT_EQ(0u, ItemText(dlg, 1043).find(L"Extended Info : ")) << Narrow(ItemText(dlg, 1043));
        EXPECT_GT(ItemText(dlg, 1043).size(), std::wstring(L"Extended Info : ").size());
        // Sockets 1.1 asked for; the platform offers 2.2.
        EXPECT_EQ(L"WINDOWS Sockets V1.1 (V2.2 installed)", ItemText(dlg, 1044));
        Shot(french ? L"about_fr.png" : L"about_en.png", dlg);
        e2e::ClickButton(::GetDlgItem(dlg, IDOK));
        EXPECT_TRUE(WaitClosed(dlg));
        EXPECT_TRUE(s.Close());
    }
}

TEST_F(CnfKorLoopback, TestAndHelpCommandsFollowTheirRules)
{
    ASSERT_FALSE(e2e::GetOptions().probe.empty()) << "--probe=PATH missing";
    ASSERT_TRUE(SeedHosts(1, {}));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    e2e::MenuProbe probe;
    ASSERT_TRUE(probe.Attach(s.frame, e2e::GetOptions().probe));
    auto popup = [&](wchar_t key) {
        auto items = probe.OpenPopup(key);
        probe.CloseMenu();
        return items;
    };
    // Stopped driver: everything enabled.
    auto test = popup(L't');
    EXPECT_TRUE(e2e::FindMenuItem(test, kMirror).enabled);
    EXPECT_TRUE(e2e::FindMenuItem(test, kPing).enabled);
    EXPECT_TRUE(e2e::FindMenuItem(test, kOptions).enabled);
    EXPECT_TRUE(e2e::FindMenuItem(popup(L'h'), kAbout).enabled);
    // While the current profile's driver runs only the mirror test waits.
    ::PostMessageW(s.frame, WM_COMMAND, MAKEWPARAM(0xFFFF, 1), 1);
    test = popup(L't');
    EXPECT_FALSE(e2e::FindMenuItem(test, kMirror).enabled);
    EXPECT_TRUE(e2e::FindMenuItem(test, kPing).enabled);
    EXPECT_TRUE(e2e::FindMenuItem(test, kOptions).enabled);
    // A disabled command that arrives anyway opens nothing.
    ::PostMessageW(s.frame, WM_COMMAND, kMirror, 0);
    ::Sleep(500);
    EXPECT_EQ(nullptr, FindDialog(s.program.ProcessId(), L"KALDE MIRROR"));
    ::PostMessageW(s.frame, WM_COMMAND, MAKEWPARAM(0xFFFF, 1), 0);
    EXPECT_TRUE(e2e::FindMenuItem(popup(L't'), kMirror).enabled);
    EXPECT_TRUE(s.Close());
}

// The options sheet: the page's edit, and the box a refused value opens.
struct OptionsSheet {
    HWND sheet = nullptr;
    DWORD pid = 0;

    HWND Page() const
    {
        return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    void Set(int id, const wchar_t* text) const { ::SetDlgItemTextW(Page(), id, text); }
    std::wstring Get(int id) const { return e2e::WindowText(::GetDlgItem(Page(), id)); }
    void Press(int id) const { e2e::ClickButton(::GetDlgItem(sheet, id)); }
    // Id of the control with the keyboard focus in the sheet's thread, 0 when none.
    int FocusedId() const
    {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(sheet, nullptr), &info) ||
            !info.hwndFocus)
            return 0;
        return ::GetDlgCtrlID(info.hwndFocus);
    }
    // After OK or Apply with a refused value: the range prompt, answered; the sheet stays.
    std::wstring Refusal() const
    {
        HWND box = nullptr;
        e2e::WaitUntil(
            [&] {
                for (HWND w : e2e::TopLevelWindows(L"#32770", pid)) {
                    if (w != sheet && ::IsWindowVisible(w) && ::GetDlgItem(w, 0xFFFF))
                        box = w;
                }
                return box != nullptr;
            },
            kStep);
        if (!box)
            return L"(no box)";
        std::wstring text = e2e::MessageBoxText(box);
        e2e::AnswerMessageBox(box, IDOK);
        return text;
    }
};

TEST_F(CnfKorLoopback, OptionsRefuseValuesOutOfRangeAndApplyKeepsWhatWasApplied)
{
    ASSERT_TRUE(SeedHosts(1, {}));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    OptionsSheet o;
    o.pid = s.program.ProcessId();
    o.sheet = OpenDialog(s, kOptions, L"Options");
    ASSERT_NE(nullptr, o.sheet);
    ASSERT_TRUE(e2e::WaitUntil([&] { return o.Page() != nullptr; }, kStep));
    // The mirror page first, with the defaults.
    EXPECT_EQ(L"2", o.Get(1020));
    EXPECT_EQ(L"128", o.Get(1022));
    EXPECT_EQ(L"2", o.Get(1021));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(o.sheet, kApplyNow))) << "nothing changed yet";
    Shot(L"options_mirror_en.png", o.sheet);

    // Every bound, just outside and just inside.
    const struct {
        int id;
        const wchar_t* bad;
        const wchar_t* prompt;
        const wchar_t* good;
    } cases[] = {
        {1020, L"0", L"Please enter an integer between 1 and 10.", L"10"},
        {1020, L"11", L"Please enter an integer between 1 and 10.", L"1"},
        {1022, L"0", L"Please enter an integer between 1 and 1024.", L"1"},
        {1022, L"1025", L"Please enter an integer between 1 and 1024.", L"1024"},
        {1021, L"0", L"Please enter an integer between 1 and 10.", L"1"},
        {1021, L"11", L"Please enter an integer between 1 and 10.", L"10"},
        {1020, L"x", L"Please enter an integer.", L"5"},
    };
    for (const auto& c : cases) {
        o.Set(c.id, c.bad);
        o.Press(IDOK);
        EXPECT_EQ(c.prompt, o.Refusal()) << c.id << " " << Narrow(c.bad);
        ASSERT_TRUE(::IsWindowVisible(o.sheet)) << "a refused value closed the sheet";
        EXPECT_TRUE(e2e::WaitUntil([&] { return o.FocusedId() == c.id; }, kStep))
            << "focus on " << o.FocusedId() << " instead of " << c.id;
        o.Set(c.id, c.good);
    }
    // Values now 5, 1024, 10: Apply stores them, Cancel afterwards does not undo them.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(o.sheet, kApplyNow)));
    o.Press(kApplyNow);
    EXPECT_TRUE(e2e::WaitUntil([&] { return !::IsWindowEnabled(::GetDlgItem(o.sheet, kApplyNow)); },
                               kStep));

    // The up-down control steps the size without a thousands separator.
    o.Set(1022, L"999");
    HWND size = ::GetDlgItem(o.Page(), 1022);
    ASSERT_TRUE(e2e::BringToFront(o.sheet));
    e2e::ClickAt(size);
    e2e::PressKeys({VK_UP});
    EXPECT_TRUE(e2e::WaitUntil([&] { return o.Get(1022) == L"1000"; }, kStep))
        << Narrow(o.Get(1022));
    o.Set(1022, L"1024");

    // The ping page: a change made there and then cancelled is not kept.
    ::SendMessageW(o.sheet, PSM_SETCURSEL, 1, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ::GetDlgItem(o.Page(), 1029) != nullptr; }, kStep));
    EXPECT_EQ(L"2", o.Get(1029));
    EXPECT_EQ(L"128", o.Get(1030));
    EXPECT_EQ(L"2", o.Get(1031));
    Shot(L"options_ping_en.png", o.sheet);
    o.Set(1031, L"9");
    o.Press(IDCANCEL);
    EXPECT_TRUE(WaitClosed(o.sheet));

    // A second visit shows what was applied; OK on the ping page stores its values.
    o.sheet = OpenDialog(s, kOptions, L"Options");
    ASSERT_NE(nullptr, o.sheet);
    ASSERT_TRUE(e2e::WaitUntil([&] { return o.Page() != nullptr; }, kStep));
    EXPECT_EQ(L"5", o.Get(1020));
    EXPECT_EQ(L"1024", o.Get(1022));
    EXPECT_EQ(L"10", o.Get(1021));
    ::SendMessageW(o.sheet, PSM_SETCURSEL, 1, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ::GetDlgItem(o.Page(), 1029) != nullptr; }, kStep));
    EXPECT_EQ(L"2", o.Get(1031));
    o.Set(1029, L"0");
    o.Press(IDOK);
    EXPECT_EQ(L"Please enter an integer between 1 and 10.", o.Refusal());
    o.Set(1029, L"7");
    o.Set(1030, L"1");
    o.Press(IDOK);
    EXPECT_TRUE(WaitClosed(o.sheet));

    // Written to the registry when the tool closes.
    EXPECT_TRUE(s.Close());
    const struct {
        const wchar_t* key;
        const wchar_t* name;
        DWORD value;
    } stored[] = {{L"Mirror", L"Count", 5}, {L"Mirror", L"Size", 1024}, {L"Mirror", L"Timeout", 10},
                  {L"Ping", L"Count", 7},   {L"Ping", L"Size", 1},      {L"Ping", L"Timeout", 2}};
    for (const auto& v : stored) {
        DWORD value = 0;
        EXPECT_TRUE(
            e2e::RegGetDword64(std::wstring(cnfkor_e2e::kAppKey) + L"\\" + v.key, v.name, value));
        EXPECT_EQ(v.value, value) << Narrow(v.key) << " " << Narrow(v.name);
    }
}

TEST_F(CnfKorLoopback, FrenchDialogsAndSummary)
{
    ASSERT_TRUE(SeedHosts(1, {{L"LOOP", false, L"127.0.0.1", 0x0501}}));
    Session s;
    ASSERT_TRUE(s.Start(L"", "fr_FR.UTF-8"));
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kPing, L"ICMP PING");
    ASSERT_NE(nullptr, dlg);
    EXPECT_EQ(L"&Fermer", ItemText(dlg, IDOK));
    EXPECT_EQ(L"&Ping", ItemText(dlg, kPingButton));
    Shot(L"ping_fr.png", dlg);
    e2e::ClickButton(::GetDlgItem(dlg, kPingButton));
    ASSERT_TRUE(WaitRunEnded(dlg, kPingButton, kPingSummary));
    // The lines stay English; the summary is French.
    std::vector<std::wstring> lines = e2e::ListBoxLines(::GetDlgItem(dlg, kPingReply));
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0u, lines[0].find(L"Ping: 127.0.0.1 Round Trip "));
    EXPECT_TRUE(
        std::regex_match(ItemText(dlg, kPingSummary),
                         std::wregex(L"Requêtes : 2, réponses : 2, perdues : 0 \\(0 %\\), "
                                     L"aller-retour min/moy/max : [0-9]+/[0-9]+/[0-9]+ ms")))
        << Narrow(ItemText(dlg, kPingSummary));
    Shot(L"ping_run_fr.png", dlg);
    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    EXPECT_TRUE(WaitClosed(dlg));

    OptionsSheet o;
    o.pid = s.program.ProcessId();
    o.sheet = OpenDialog(s, kOptions, L"Options");
    ASSERT_NE(nullptr, o.sheet);
    ASSERT_TRUE(e2e::WaitUntil([&] { return o.Page() != nullptr; }, kStep));
    HWND tab = e2e::FindChild(o.sheet, L"SysTabControl32");
    ASSERT_NE(nullptr, tab);
    Shot(L"options_mirror_fr.png", o.sheet);
    o.Set(1020, L"11");
    o.Press(IDOK);
    EXPECT_EQ(L"Entrez un nombre entier compris entre 1 et 10.", o.Refusal());
    o.Set(1020, L"2");
    ::SendMessageW(o.sheet, PSM_SETCURSEL, 1, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ::GetDlgItem(o.Page(), 1029) != nullptr; }, kStep));
    Shot(L"options_ping_fr.png", o.sheet);
    o.Press(IDCANCEL);
    EXPECT_TRUE(WaitClosed(o.sheet));
    EXPECT_TRUE(s.Close());
}

// --- The mirror test against the remote-station stand-in -------------------------------------

const int kMirrorButton = 3005, kMirrorStation = 1005, kMirrorGate = 1037, kMirrorReply = 1019,
          kMirrorSummary = 1060;

// The remote-station stand-in (sim/RemoteStation.exe of the 64-bit build, KOR_SIM_DIR) on
// 127.0.0.2 (answers), 127.0.0.3 (never answers), 127.0.0.5 (sends half of each reply and
// stalls); 127.0.0.9 has no listener.
class CnfKorMirror : public CnfKorLoopback
{
protected:
    void SetUp() override
    {
        CnfKorLoopback::SetUp();
        if (IsSkipped())
            return;
        if (!m_stations.Available())
            GTEST_SKIP() << "no remote-station stand-in (KOR_SIM_DIR)";
        ASSERT_TRUE(m_stations.Start({L"127.0.0.2=good", L"127.0.0.3=silent", L"127.0.0.5=half"}))
            << m_stations.Log();
        ASSERT_TRUE(SeedHosts(1, {{L"GOOD", false, L"127.0.0.2", 0x0501},
                                  {L"SILENT", false, L"127.0.0.3", 0x0601},
                                  {L"REFUSED", false, L"127.0.0.9", 0x0701},
                                  {L"HALF", false, L"127.0.0.5", 0x0801}}));
        ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(2, 128, 1, 2, 128, 1));
    }
    cnfkor_e2e::RemoteStations m_stations;
};

TEST_F(CnfKorMirror, RunsListEveryOutcomeAndTheSummary)
{
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kMirror, L"KALDE MIRROR");
    ASSERT_NE(nullptr, dlg);
    HWND station = ::GetDlgItem(dlg, kMirrorStation);
    HWND gate = ::GetDlgItem(dlg, kMirrorGate);
    HWND reply = ::GetDlgItem(dlg, kMirrorReply);
    EXPECT_EQ((std::vector<std::wstring>{L"GOOD", L"SILENT", L"REFUSED", L"HALF"}),
              e2e::ComboBoxLines(station));
    EXPECT_EQ((std::vector<std::wstring>{L"SYS (0)", L"CPL (4)"}), e2e::ComboBoxLines(gate));
    EXPECT_EQ(0, e2e::ComboBoxSelection(station));
    EXPECT_EQ(0, e2e::ComboBoxSelection(gate));
    EXPECT_TRUE(e2e::ListBoxLines(reply).empty());
    EXPECT_EQ(L"&Mirror", ItemText(dlg, kMirrorButton));
    Shot(L"mirror_en.png", dlg);

    const struct {
        int station;
        int gate;
        const wchar_t* line; // a pattern
        const wchar_t* summary;
    } runs[] = {
        {0, 0, L"Mirror: 1\\.5\\.0 Round Trip [0-9]+ms",
         L"Requests: 2, answered: 2, lost: 0 \\(0%\\), round trip min/avg/max: "
         L"[0-9]+/[0-9]+/[0-9]+ ms"},
        {0, 1, L"Mirror: 1\\.5\\.4 Round Trip [0-9]+ms", L"Requests: 2, answered: 2, .*"},
        {2, 0, L"ERROR: Connection refused by remote host",
         L"Requests: 2, answered: 0, lost: 2 \\(100%\\)"},
        {1, 0, L"ERROR: Request timed out", L"Requests: 2, answered: 0, lost: 2 \\(100%\\)"},
    };
    for (const auto& run : runs) {
        ::SendMessageW(station, CB_SETCURSEL, static_cast<WPARAM>(run.station), 0);
        ::SendMessageW(gate, CB_SETCURSEL, static_cast<WPARAM>(run.gate), 0);
        ::SetDlgItemTextW(dlg, kMirrorSummary, L"");
        e2e::ClickButton(::GetDlgItem(dlg, kMirrorButton));
        ASSERT_TRUE(WaitRunEnded(dlg, kMirrorButton, kMirrorSummary)) << run.station;
        std::vector<std::wstring> lines = e2e::ListBoxLines(reply);
        ASSERT_EQ(2u, lines.size()) << run.station; // each run starts with an empty list
        for (const auto& l : lines)
            EXPECT_TRUE(std::regex_match(l, std::wregex(run.line))) << Narrow(l);
        EXPECT_TRUE(std::regex_match(ItemText(dlg, kMirrorSummary), std::wregex(run.summary)))
            << Narrow(ItemText(dlg, kMirrorSummary));
        EXPECT_TRUE(Enabled(dlg, kMirrorStation));
        EXPECT_TRUE(Enabled(dlg, kMirrorGate));
    }
    Shot(L"mirror_run_en.png", dlg);
    // The station saw the request bytes of the local address 0.1 to 1.5, gate 0 then 4.
    EXPECT_NE(std::string::npos, m_stations.Log().find("127.0.0.2 request #"));

    // During a run against the silent station the controls wait; Close ends the dialog
    // after the request in progress.
    ::SendMessageW(station, CB_SETCURSEL, 1, 0);
    e2e::ClickButton(::GetDlgItem(dlg, kMirrorButton));
    // The run disables its three controls one after the other: wait for the last.
    ASSERT_TRUE(e2e::WaitUntil([&] { return !Enabled(dlg, kMirrorGate); }, kStep));
    EXPECT_FALSE(Enabled(dlg, kMirrorButton));
    EXPECT_FALSE(Enabled(dlg, kMirrorStation));
    EXPECT_TRUE(Enabled(dlg, IDOK));
    // The worker empties the list as it starts; the silent station answers nothing before
    // the time-out, so no line of this run can be there yet.
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::ListBoxLines(reply).empty(); }, 1000))
        << "the list is emptied when a run starts";
    Shot(L"mirror_running_en.png", dlg);
    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    size_t lines = 0;
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            if (!::IsWindow(dlg) || !::IsWindowVisible(dlg))
                return true;
            lines = std::max(lines, e2e::ListBoxLines(reply).size());
            return false;
        },
        kStep, 20));
    EXPECT_LE(lines, 1u) << "a request was sent after the stop";
    EXPECT_TRUE(s.Close());
}

// The last request line the station logged for this address, without its connection number.
std::string LastRequest(const std::string& log, const std::string& address)
{
    std::string last;
    size_t at = 0;
    const std::string tag = address + " request #";
    while ((at = log.find(tag, at)) != std::string::npos) {
        size_t end = log.find('\n', at);
        std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t space = line.find(' ', tag.size());
        last = space == std::string::npos ? std::string() : line.substr(space + 1);
        at += tag.size();
    }
    return last;
}

TEST_F(CnfKorMirror, TheWireCarriesTheDialogsValues)
{
    // Local 2.7, remote 3.9, gate CPL (4), 3 bytes: every value differs from the others, so
    // that a swap of local and remote, of network and station, or a lost gate changes bytes.
    ASSERT_TRUE(SeedHosts(1, {{L"GOOD", false, L"127.0.0.2", 0x0903}}, 0x0702));
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(1, 3, 2, 2, 128, 1));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kMirror, L"KALDE MIRROR");
    ASSERT_NE(nullptr, dlg);
    ::SendMessageW(::GetDlgItem(dlg, kMirrorGate), CB_SETCURSEL, 1, 0);
    e2e::ClickButton(::GetDlgItem(dlg, kMirrorButton));
    ASSERT_TRUE(WaitRunEnded(dlg, kMirrorButton, kMirrorSummary));
    const std::vector<std::wstring> lines = e2e::ListBoxLines(::GetDlgItem(dlg, kMirrorReply));
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(std::regex_match(lines[0], std::wregex(L"Mirror: 3\\.9\\.4 Round Trip [0-9]+ms")))
        << Narrow(lines[0]);
    // Header: id 0, protocol 1, length 11, unit 0. Address: type F, then source station 7,
    // source network 2 with gate 1, destination station 9, destination network 3 with gate 4.
    // Payload: FA 00, then the data bytes 00 01 02.
    EXPECT_EQ("00 00 00 01 00 0B 00 F0 07 21 09 34 FA 00 00 01 02",
              LastRequest(m_stations.Log(), "127.0.0.2"))
        << m_stations.Log();
    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    EXPECT_TRUE(WaitClosed(dlg));
    EXPECT_TRUE(s.Close());
}

TEST_F(CnfKorMirror, KeyboardRunsAndEscDuringAStalledReply)
{
    // Real key presses. Enter starts a run from the station list; at its end the focus is on
    // Mirror again and Enter starts the next. Against a station that sends half a reply and
    // stalls, the focus waits on Close and Esc closes the dialog at once: the stalled request
    // is given up, well within its time-out plus one second.
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(2, 128, 3, 2, 128, 1));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kMirror, L"KALDE MIRROR");
    ASSERT_NE(nullptr, dlg);
    HWND reply = ::GetDlgItem(dlg, kMirrorReply);
    ASSERT_TRUE(e2e::BringToFront(dlg));
    ASSERT_TRUE(WaitFocus(dlg, kMirrorStation)) << FocusedId(dlg);
    EnterStartsTwoRuns(dlg, kMirrorButton, kMirrorSummary, kMirrorReply);
    Shot(L"mirror_keyboard_en.png", dlg);

    ::SendMessageW(::GetDlgItem(dlg, kMirrorStation), CB_SETCURSEL, 3, 0); // HALF
    const size_t halves = m_stations.Log().size();
    ASSERT_TRUE(e2e::Xdo("key Return"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !Enabled(dlg, kMirrorButton); }, kStep));
    EXPECT_TRUE(WaitFocus(dlg, IDOK)) << "focus on " << FocusedId(dlg) << " during the run";
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return m_stations.Log().find("127.0.0.5 half sent", halves) != std::string::npos; },
        kStep))
        << m_stations.Log();
    EXPECT_TRUE(e2e::ListBoxLines(reply).empty()) << "the first request is still waiting";
    Shot(L"mirror_stalled_en.png", dlg);
    const DWORD start = ::GetTickCount();
    ASSERT_TRUE(e2e::Xdo("key Escape"));
    EXPECT_TRUE(WaitClosed(dlg, 3000 + 1000)) << "still open after the time-out plus one second";
    EXPECT_LT(::GetTickCount() - start, 3000u) << "the stalled request was waited for";
    EXPECT_TRUE(s.Close());
}

TEST_F(CnfKorMirror, FrenchDialog)
{
    Session s;
    ASSERT_TRUE(s.Start(L"", "fr_FR.UTF-8"));
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kMirror, L"KALDE MIROIR");
    ASSERT_NE(nullptr, dlg);
    EXPECT_EQ(L"&Miroir", ItemText(dlg, kMirrorButton));
    EXPECT_EQ(L"&Fermer", ItemText(dlg, IDOK));
    e2e::ClickButton(::GetDlgItem(dlg, kMirrorButton));
    ASSERT_TRUE(WaitRunEnded(dlg, kMirrorButton, kMirrorSummary));
    EXPECT_EQ(0u, ItemText(dlg, kMirrorSummary).find(L"Requêtes : 2, réponses : 2, perdues : 0"))
        << Narrow(ItemText(dlg, kMirrorSummary));
    Shot(L"mirror_run_fr.png", dlg);
    ::PostMessageW(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitClosed(dlg));
    EXPECT_TRUE(s.Close());
}

// Last of its suite: under Wine, a French start of the tool right after this scenario found
// its dialog's window unanswering (WM_GETTEXT) in the driver; an English start does not.
TEST_F(CnfKorMirror, ClosingTheToolDuringAStalledReply)
{
    // The stored time-out is 0 (the request would wait for ever; it loads as 2 s). The main
    // window is closed while the request waits for the rest of a half reply: the tool ends
    // within the time-out plus one second, with its code 0.
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(2, 128, 2, 2, 128, 1));
    ASSERT_TRUE(e2e::RegSetDword64(std::wstring(cnfkor_e2e::kAppKey) + L"\\Mirror", L"Timeout", 0));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kMirror, L"KALDE MIRROR");
    ASSERT_NE(nullptr, dlg);
    ::SendMessageW(::GetDlgItem(dlg, kMirrorStation), CB_SETCURSEL, 3, 0); // HALF
    const size_t halves = m_stations.Log().size();
    e2e::ClickButton(::GetDlgItem(dlg, kMirrorButton));
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return m_stations.Log().find("127.0.0.5 half sent", halves) != std::string::npos; },
        kStep))
        << m_stations.Log();
    const DWORD start = ::GetTickCount();
    ::PostMessageW(s.frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(s.frame); }, 2000 + 1000))
        << "the main window is still there after the time-out plus one second";
    EXPECT_LT(::GetTickCount() - start, 2000u + 1000u);
    EXPECT_TRUE(s.program.WaitForExit(kStep));
    EXPECT_EQ(0u, s.program.ExitCode());
}

// --- In the silent network of tests/silent_net.sh -------------------------------------------

class CnfKorSilent : public CnfKorTests
{
protected:
    void SetUp() override
    {
        if (!SilentNetwork())
            GTEST_SKIP() << "needs the namespace of tests/silent_net.sh";
        CnfKorTests::SetUp();
    }
};

TEST_F(CnfKorSilent, UnansweredRunDisablesTheControlsAndListsTimeOuts)
{
    ASSERT_TRUE(SeedHosts(1, {{L"SILENT", false, L"127.0.0.1", 0x0501}}));
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(2, 128, 2, 2, 128, 1));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kPing, L"ICMP PING");
    ASSERT_NE(nullptr, dlg);
    RECT picture;
    ::GetWindowRect(::GetDlgItem(dlg, kPingPicture), &picture);
    ASSERT_TRUE(e2e::BringToFront(dlg));
    ::Sleep(400); // painted
    e2e::Image idle = e2e::CaptureScreen(picture);

    e2e::ClickButton(::GetDlgItem(dlg, kPingButton));
    // The run disables the button, then the station list: wait for the last.
    ASSERT_TRUE(e2e::WaitUntil([&] { return !Enabled(dlg, kPingStation); }, kStep));
    EXPECT_FALSE(Enabled(dlg, kPingButton));
    EXPECT_TRUE(Enabled(dlg, IDOK)) << "Close stays enabled during a run";
    // The picture moves while the run goes on.
    std::set<std::vector<std::uint32_t>> frames;
    for (int i = 0; i < 8; ++i) {
        frames.insert(e2e::CaptureScreen(picture).pixels);
        ::Sleep(60);
    }
    EXPECT_GT(frames.size(), 1u) << "the animation did not run";
    Shot(L"ping_running_en.png", dlg);

    ASSERT_TRUE(WaitRunEnded(dlg, kPingButton, kPingSummary));
    EXPECT_EQ((std::vector<std::wstring>{L"ERROR: Request timed out", L"ERROR: Request timed out"}),
              e2e::ListBoxLines(::GetDlgItem(dlg, kPingReply)));
    EXPECT_EQ(L"Requests: 2, answered: 0, lost: 2 (100%)", ItemText(dlg, kPingSummary));
    EXPECT_TRUE(Enabled(dlg, kPingStation));
    // Back at its first picture.
    EXPECT_TRUE(
        e2e::WaitUntil([&] { return e2e::CaptureScreen(picture).pixels == idle.pixels; }, kStep));
    Shot(L"ping_timeouts_en.png", dlg);
    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    EXPECT_TRUE(WaitClosed(dlg));
    EXPECT_TRUE(s.Close());
}

TEST_F(CnfKorSilent, ClosingTheToolDuringARunEndsItCleanly)
{
    ASSERT_TRUE(SeedHosts(1, {{L"SILENT", false, L"127.0.0.1", 0x0501}}));
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(2, 128, 2, 10, 128, 2));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kPing, L"ICMP PING");
    ASSERT_NE(nullptr, dlg);
    e2e::ClickButton(::GetDlgItem(dlg, kPingButton));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !Enabled(dlg, kPingButton); }, kStep));
    // The main window is told to close while the worker waits for its request.
    EXPECT_TRUE(s.Close());
    EXPECT_EQ(0u, s.program.ExitCode());
}

// Close, Esc and the close box during a run: the dialog closes after the request in progress,
// with no request after it.
using cnfkor_e2e::CloseWay;

class CnfKorSilentClose : public CnfKorSilent, public ::testing::WithParamInterface<CloseWay>
{
};

TEST_P(CnfKorSilentClose, ClosesAfterTheRequestInProgress)
{
    ASSERT_TRUE(SeedHosts(1, {{L"SILENT", false, L"127.0.0.1", 0x0501}}));
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(2, 128, 2, 10, 128, 3));
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kPing, L"ICMP PING");
    ASSERT_NE(nullptr, dlg);
    HWND reply = ::GetDlgItem(dlg, kPingReply);
    e2e::ClickButton(::GetDlgItem(dlg, kPingButton));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !Enabled(dlg, kPingButton); }, kStep));
    // First request timed out; the second one is in progress.
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::ListBoxLines(reply).size() == 1; }, kStep));
    GetParam().close(dlg);
    ::Sleep(500);
    EXPECT_TRUE(::IsWindowVisible(dlg)) << "closed before the request in progress ended";
    size_t lines = 0;
    bool closed = e2e::WaitUntil(
        [&] {
            if (!::IsWindow(dlg) || !::IsWindowVisible(dlg))
                return true;
            lines = std::max(lines, e2e::ListBoxLines(reply).size());
            return false;
        },
        kStep, 20);
    EXPECT_TRUE(closed);
    EXPECT_LE(lines, 2u) << "a request was sent after the stop";
    // The tool goes on: the dialog opens again and a run can start.
    HWND again = OpenDialog(s, kPing, L"ICMP PING");
    ASSERT_NE(nullptr, again);
    EXPECT_TRUE(Enabled(again, kPingButton));
    ::PostMessageW(again, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitClosed(again));
    EXPECT_TRUE(s.Close());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CnfKorSilentClose,
    ::testing::Values(
        CloseWay{"CloseButton", [](HWND d) { e2e::ClickButton(::GetDlgItem(d, IDOK)); }},
        CloseWay{"Escape", [](HWND d) { ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0); }},
        CloseWay{"CloseBox", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    cnfkor_e2e::CloseWayName);
} // namespace
