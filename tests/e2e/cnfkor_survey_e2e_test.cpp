// CnfKor's survey of all remote hosts, driven as a user does, against the remote-station
// stand-in's mixed behaviours: each state and error text in its row, the colours, Repeat with
// its statistics accumulating, Stop, Close and Esc during a pass, the CSV read back, English
// and French, 100 % and 200 % scaling; and the windowless command line with its exit codes,
// its console lines and its CSV.
#include "tests/e2e/cnfkor_session.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

using cnfkor_e2e::Enabled;
using cnfkor_e2e::ItemText;
using cnfkor_e2e::Narrow;
using cnfkor_e2e::OpenDialog;
using cnfkor_e2e::SeedHosts;
using cnfkor_e2e::Session;
using cnfkor_e2e::WaitClosed;

namespace
{
// Drives the CnfKor survey dialog through clicks, keys and window messages, and runs its
// command-line form, checking rows, colours, status texts, timing and CSV files against the
// outcomes kHosts expects for each host. The fixture's SetUp starts remote stations on five
// loopback addresses, seeds profile 1 with the hosts of kHosts in that order and sets one ping and
// two mirror requests per host, so each row index in the tests stands for one known host. Each
// test starts its own Session, opens the dialog through command kSurvey, acts on it and closes the
// dialog before the tool. Waits poll with e2e::WaitUntil under a time limit rather than sleeping a
// fixed time.
const DWORD kStart = 60000;
const DWORD kStep = cnfkor_e2e::kStep;

// The main window's command that opens the survey dialog.
const UINT kSurvey = 3100;
// Identifiers of the survey dialog's controls, passed to GetDlgItem and the Enabled and ItemText
// helpers.
const int kList = 4101, kPlot = 4102, kProgress = 4103, kStatus = 4104, kRepeat = 4105,
          kStartButton = 4106, kStopButton = 4107, kExport = 4108;
// Columns of the list.
enum {
    cStation,
    cState,
    cVelt,
    cTarget,
    cPing,
    cMirror,
    cSent,
    cAnswered,
    cLost,
    cMin,
    cAvg,
    cMax
};

// True only when KOR_SILENT_NETWORK is exactly "1"; an unset variable or any other value, such as
// "0" or "yes", gives false.
bool SilentNetwork()
{
    const char* value = std::getenv("KOR_SILENT_NETWORK");
    return value && std::strcmp(value, "1") == 0;
}

// The hosts and what their rows show after one pass with one ping and two mirror requests:
// every outcome of a mirror request the stand-in can give, and a host that answers nothing
// (the loopback's broadcast address takes neither an echo request nor a connection).
struct Expected {
    // The host as seeded into the profile.
    cnfkor_e2e::Host host;
    const wchar_t* ping;   // pattern
    const wchar_t* mirror; // pattern
    // Exact text of the Lost column after one pass. Example: SILENT is sent three requests (one
    // ping, two mirror requests) and answers only the ping, so 2 of 3 are lost, shown as "2
    // (67%)".
    const wchar_t* lost;
    // Exact State text; the first test also uses it to decide whether the Min, Avg and Max cells
    // must be filled, leaving them empty only for "No answer".
    const wchar_t* state;
};
// A whole number of milliseconds such as "7 ms"; regex_match needs the entire cell to match, so "7
// ms late" would fail.
const wchar_t kMs[] = L"[0-9]+ ms";
const Expected kHosts[] = {
    {{L"GOOD", false, L"127.0.0.2", 0x0501}, kMs, kMs, L"0 (0%)", L"Answered"},
    {{L"SILENT", false, L"127.0.0.3", 0x0601}, kMs, L"Request timed out", L"2 (67%)", L"Some lost"},
    {{L"CODE", false, L"127.0.0.4", 0x0701}, kMs, L"Invalid response", L"2 (67%)", L"Some lost"},
    {{L"CLOSING", false, L"127.0.0.5", 0x0801},
     kMs,
     L"Connection closed by remote host",
     L"2 (67%)",
     L"Some lost"},
    {{L"PIECES", false, L"127.0.0.6", 0x0901}, kMs, kMs, L"0 (0%)", L"Answered"},
    {{L"REFUSED", false, L"127.0.0.9", 0x0A01},
     kMs,
     L"Connection refused by remote host",
     L"2 (67%)",
     L"Some lost"},
    {{L"localhost", true, nullptr, 0xFF02},
     kMs,
     L"Connection refused by remote host",
     L"2 (67%)",
     L"Some lost"},
    {{L"NOWHERE", false, L"127.255.255.255", 0x0B01},
     L".+",
     L"Socket error #[0-9]+",
     L"3 (100%)",
     L"No answer"},
};

// Copies the host part of every kHosts entry in order, for SeedHosts; the expected texts stay in
// kHosts.
std::vector<cnfkor_e2e::Host> Hosts()
{
    std::vector<cnfkor_e2e::Host> hosts;
    for (const Expected& e : kHosts)
        hosts.push_back(e.host);
    return hosts;
}

bool Matches(const std::wstring& text, const wchar_t* pattern)
{
    // The pattern is compiled on each call and must cover the whole text, not just a part of it.
    return std::regex_match(text, std::wregex(pattern));
}

unsigned Number(const std::wstring& text)
{
    // Reads leading decimal digits and stops at the first other character: "12 ms" gives 12, " 4"
    // gives 4 after the space is skipped, and an empty or non-numeric text gives 0.
    return static_cast<unsigned>(std::wcstoul(text.c_str(), nullptr, 10));
}

// Splits on CRLF only: "a\r\nb\r\n" gives {"a", "b"} with no empty last line, a text without a
// final CRLF keeps its last piece, and a lone "\n" stays inside its line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        // Steps over the two separator characters; when end was text.size() this passes the end
        // and stops the loop.
        at = end + 2;
    }
    return lines;
}

// GetTempPathW returns the folder with its trailing backslash, so the name is appended directly.
std::wstring TempFile(const wchar_t* name)
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name;
}

class CnfKorSurvey : public cnfkor_e2e::ScenarioTest
{
protected:
    // A silent network skips the test before the base SetUp runs. A failed ASSERT here ends SetUp,
    // and gtest then does not run the test body.
    void SetUp() override
    {
        if (SilentNetwork())
            GTEST_SKIP() << "runs on the machine's own loopback";
        cnfkor_e2e::ScenarioTest::SetUp();
        if (!m_stations.Available())
            GTEST_SKIP() << "no remote-station stand-in (KOR_SIM_DIR)";
        // Five addresses get a station, each with the behaviour named after its '='; the remaining
        // hosts of kHosts get none.
        ASSERT_TRUE(m_stations.Start({L"127.0.0.2=good", L"127.0.0.3=silent", L"127.0.0.4=code",
                                      L"127.0.0.5=close", L"127.0.0.6=pieces"}))
            << m_stations.Log();
        ASSERT_TRUE(SeedHosts(1, Hosts()));
        // Mirror: 2 requests, 1 s; ping: 1 request, 1 s.
        ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(2, 128, 1, 1, 128, 1));
    }

    // A failed save is reported as a non-fatal failure carrying the name, so the test goes on.
    void Shot(const wchar_t* name, HWND window)
    {
        ::Sleep(400); // what was just changed is painted
        EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(name), window)) << Narrow(name);
    }

    // Starts the tool, opens the survey and starts a pass; returns once the silent station's
    // first mirror request has timed out, so that its second is in flight.
    HWND StartUntilSilentTimedOut(Session& s)
    {
        // Any failure returns nullptr, which every caller asserts against.
        if (!s.Start() || !s.WaitForMainWindow(kStart))
            return nullptr;
        HWND dlg = OpenDialog(s, kSurvey, L"STATIONS SURVEY");
        if (!dlg)
            return nullptr;
        HWND list = ::GetDlgItem(dlg, kList);
        e2e::ClickButton(::GetDlgItem(dlg, kStartButton));
        // rows[1] is SILENT; its mirror cell shows the time-out text once its first request has
        // gone unanswered. Without a match within kStep the method returns nullptr.
        const bool inFlight = e2e::WaitUntil(
            [&] {
                const auto rows = e2e::ListViewRows(list);
                return rows.size() > 1 && rows[1][cMirror] == L"Request timed out";
            },
            kStep);
        return inFlight ? dlg : nullptr;
    }

    // Export CSV through the save dialog, into path; true once the file is written.
    static bool ExportCsv(Session& s, HWND dlg, const std::wstring& path)
    {
        ::DeleteFileW(path.c_str());
        // The earlier delete makes the final wait for a non-empty file prove that this export
        // wrote it.
        e2e::ClickButton(::GetDlgItem(dlg, kExport));
        HWND save = nullptr;
        e2e::WaitUntil(
            [&] {
                // Any visible dialog-class window of the tool's process other than the survey
                // itself is taken as the save dialog; when there are several, the last one listed
                // wins.
                for (HWND h : e2e::TopLevelWindows(L"#32770", s.program.ProcessId()))
                    if (h != dlg && ::IsWindowVisible(h))
                        save = h;
                return save != nullptr;
            },
            kStep);
        HWND nameBox = save ? ::GetDlgItem(save, 0x47C) : nullptr; // the file-name box
        // Falls back to the first Edit child when the box cannot be found by its identifier.
        if (save && !nameBox)
            nameBox = e2e::FindChild(save, L"Edit");
        if (!nameBox)
            return false;
        ::SendMessageW(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        ::PostMessageW(save, WM_COMMAND, IDOK, 0);
        // Succeeds only when the save dialog has gone and the file has content, each within kStep.
        return e2e::WaitUntil([&] { return !::IsWindow(save); }, kStep) &&
               e2e::WaitUntil([&] { return !cnfkor_e2e::ReadWholeFile(path).empty(); }, kStep);
    }

    // Waits until a run has ended: Start enabled again.
    static bool WaitEnded(HWND dlg, DWORD timeoutMs = kStep)
    {
        return e2e::WaitUntil([&] { return Enabled(dlg, kStartButton); }, timeoutMs);
    }

    // The colour of row i's background: the colour most of the row's pixels have.
    static COLORREF RowColour(HWND list, int row)
    {
        // The row rectangle is clipped to the list's client width so pixels outside the list are
        // not counted, then mapped to screen coordinates for the capture.
        RECT r = e2e::ListViewItemRect(list, row);
        RECT client;
        ::GetClientRect(list, &client);
        r.right = std::min(r.right, client.right);
        ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
        const e2e::Image image = e2e::CaptureScreen(r);
        std::map<std::uint32_t, int> counts;
        for (std::uint32_t pixel : image.pixels)
            ++counts[pixel];
        // A tie keeps the first colour in ascending map order, because only a strictly larger
        // count replaces it.
        std::uint32_t rgb = 0;
        int most = 0;
        for (const auto& c : counts) {
            if (c.second > most) {
                most = c.second;
                rgb = c.first;
            }
        }
        // Pixels are read as 0xRRGGBB, bits 16 to 23 being red, and repacked because a COLORREF
        // keeps red in its low byte.
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }

    // Started in SetUp; its Log is printed when starting fails.
    cnfkor_e2e::RemoteStations m_stations;
};

// One session walks the idle dialog, a single pass, the colours, keyboard selection, CSV export
// and Repeat, so each step begins from the state the previous one left.
TEST_F(CnfKorSurvey, OnePassShowsEveryStateAndErrorTextThenRepeatAccumulatesAndCsvReadsBack)
{
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kSurvey, L"STATIONS SURVEY");
    ASSERT_NE(nullptr, dlg);
    HWND list = ::GetDlgItem(dlg, kList);
    EXPECT_EQ(
        (std::vector<std::wstring>{L"Station", L"State", L"VELT address", L"IP address or name",
                                   L"Last ping", L"Last mirror request", L"Sent", L"Answered",
                                   L"Lost", L"Min (ms)", L"Avg (ms)", L"Max (ms)"}),
        e2e::ListViewColumns(list));
    std::vector<std::vector<std::wstring>> rows = e2e::ListViewRows(list);
    // Before any pass there is one row per seeded host, each untested and white.
    ASSERT_EQ(std::size(kHosts), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(kHosts[i].host.id, rows[i][cStation]);
        EXPECT_EQ(L"Not yet tested", rows[i][cState]);
        EXPECT_EQ(L"0", rows[i][cSent]);
        EXPECT_EQ(RGB(255, 255, 255), RowColour(list, static_cast<int>(i))) << i;
    }
    EXPECT_EQ(L"1.5", rows[0][cVelt]);
    EXPECT_EQ(L"2.*", rows[6][cVelt]);
    EXPECT_EQ(L"127.0.0.2", rows[0][cTarget]);
    EXPECT_EQ(L"localhost", rows[6][cTarget]);
    EXPECT_EQ(L"&Start", ItemText(dlg, kStartButton));
    EXPECT_FALSE(Enabled(dlg, kStopButton));

    // One pass.
    e2e::ClickButton(::GetDlgItem(dlg, kStartButton));
    // An enabled Stop shows that the pass has started; while it runs, Start and Repeat stay
    // disabled.
    ASSERT_TRUE(e2e::WaitUntil([&] { return Enabled(dlg, kStopButton); }, kStep));
    EXPECT_FALSE(Enabled(dlg, kStartButton));
    EXPECT_FALSE(Enabled(dlg, kRepeat));
    ASSERT_TRUE(WaitEnded(dlg));
    EXPECT_EQ(L"Passes run: 1", ItemText(dlg, kStatus));
    // After one pass the progress bar stands at the host count, 8.
    EXPECT_EQ(static_cast<LRESULT>(std::size(kHosts)),
              ::SendMessageW(::GetDlgItem(dlg, kProgress), PBM_GETPOS, 0, 0));
    rows = e2e::ListViewRows(list);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = kHosts[i];
        const std::string who = Narrow(rows[i][cStation]);
        EXPECT_TRUE(Matches(rows[i][cPing], e.ping)) << who << ": " << Narrow(rows[i][cPing]);
        EXPECT_TRUE(Matches(rows[i][cMirror], e.mirror)) << who << ": " << Narrow(rows[i][cMirror]);
        // Each pass sends every host three requests: one ping and two mirror requests.
        EXPECT_EQ(L"3", rows[i][cSent]) << who;
        EXPECT_EQ(e.lost, rows[i][cLost]) << who;
        EXPECT_EQ(e.state, rows[i][cState]) << who;
        // Apart from rows with no answer at all, every row fills Min, and its smallest time may
        // not exceed its largest.
        const bool answered = std::wstring(e.state) != L"No answer";
        EXPECT_EQ(answered, !rows[i][cMin].empty()) << who;
        if (answered) {
            EXPECT_LE(Number(rows[i][cMin]), Number(rows[i][cMax])) << who;
        }
    }
    // Each state its colour: answered green, some lost yellow, none red.
    const COLORREF green = RowColour(list, 0), yellow = RowColour(list, 1),
                   red = RowColour(list, 7);
    // Rows 0, 1 and 7 are GOOD, SILENT and NOWHERE, one for each state.
    EXPECT_EQ(RGB(198, 239, 206), green);
    EXPECT_EQ(RGB(255, 235, 156), yellow);
    EXPECT_EQ(RGB(255, 199, 206), red);
    Shot(L"survey_en.png", dlg);

    // The selected row's plot: the second row chosen with the keyboard.
    ASSERT_TRUE(e2e::BringToFront(dlg));
    ::SetForegroundWindow(dlg);
    // The click gives the list keyboard focus; Home and then Down move the selection to index 1,
    // SILENT.
    e2e::ClickAt(list);
    ::Sleep(300);
    e2e::PressKeys({VK_HOME});
    e2e::PressKeys({VK_DOWN});
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::ListViewSelection(list) == 1; }, kStep));
    Shot(L"survey_plot_en.png", dlg);

    // The rows as CSV, through the save dialog.
    const std::wstring csv = TempFile(L"kor_survey_e2e.csv");
    ASSERT_TRUE(ExportCsv(s, dlg, csv));
    const std::vector<std::string> lines = Lines(cnfkor_e2e::ReadWholeFile(csv));
    // A title line plus one line per host.
    ASSERT_EQ(std::size(kHosts) + 1, lines.size());
    EXPECT_EQ(0u, lines[0].find("\xEF\xBB\xBFTime,Profile,Station,VELT address,IP address or name,"
                                "Last ping,Last mirror request,Sent,Answered,Lost,Lost %,"
                                "Min (ms),Avg (ms),Max (ms),State"))
        << lines[0];
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},KOR01,GOOD,"
                             "1\\.5,127\\.0\\.0\\.2,[0-9]+ ms,[0-9]+ ms,3,3,0,0,[0-9]+,[0-9]+,"
                             "[0-9]+,Answered")))
        << lines[1];
    // SILENT's line: 3 sent, 1 answered (the ping), 2 lost, 67 percent.
    EXPECT_NE(std::string::npos, lines[2].find(",KOR01,SILENT,1.6,127.0.0.3,")) << lines[2];
    EXPECT_NE(std::string::npos, lines[2].find(",Request timed out,3,1,2,67,")) << lines[2];
    // lines[8] is NOWHERE: nothing was answered, so its three time columns are empty between the
    // commas.
    EXPECT_NE(std::string::npos, lines[8].find(",3,0,3,100,,,,No answer")) << lines[8];
    ::DeleteFileW(csv.c_str());

    // Repeat until stopped: the passes follow one another and the counts accumulate.
    e2e::ClickButton(::GetDlgItem(dlg, kRepeat));
    // Repeat is checked before Start, so the run goes on pass after pass until Stop.
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return ::SendDlgItemMessageW(dlg, kRepeat, BM_GETCHECK, 0, 0) == BST_CHECKED; },
        kStep));
    e2e::ClickButton(::GetDlgItem(dlg, kStartButton));
    // The third pass beginning proves that at least two whole passes ran, within three times
    // kStep.
    ASSERT_TRUE(
        e2e::WaitUntil([&] { return ItemText(dlg, kStatus).find(L"Pass 3:") == 0; }, 3 * kStep))
        << Narrow(ItemText(dlg, kStatus));
    e2e::ClickButton(::GetDlgItem(dlg, kStopButton));
    ASSERT_TRUE(WaitEnded(dlg));
    const std::wstring status = ItemText(dlg, kStatus);
    ASSERT_TRUE(Matches(status, L"Passes run: [0-9]+")) << Narrow(status);
    // Reads the number after the colon: "Passes run: 4" gives 4.
    const unsigned passes = Number(status.substr(status.find(L':') + 1));
    EXPECT_GE(passes, 3u);
    rows = e2e::ListViewRows(list);
    // The first host is taken first in every pass: its requests of each pass are counted.
    const unsigned sent = Number(rows[0][cSent]);
    // With 4 passes, GOOD's Sent lies between 9 and 12, because the pass cut short by Stop may
    // have sent it none, some or all of its three requests.
    EXPECT_GE(sent, 3 * (passes - 1));
    EXPECT_LE(sent, 3 * passes);
    // GOOD answers every request, so Answered equals Sent.
    EXPECT_EQ(rows[0][cSent], rows[0][cAnswered]);
    const unsigned silentSent = Number(rows[1][cSent]);
    // More than one pass reached SILENT, and it kept losing its mirror requests.
    EXPECT_GT(silentSent, 3u);
    EXPECT_EQ(L"Some lost", rows[1][cState]);
    Shot(L"survey_repeat_en.png", dlg);

    // IDOK is the dialog's Close button.
    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    EXPECT_TRUE(WaitClosed(dlg));
    EXPECT_TRUE(s.Close());
}

// Close, Esc and the close box during a pass: the dialog closes after the requests in flight,
// within the longest time-out and a second, and sends nothing after.
using cnfkor_e2e::CloseWay;

class CnfKorSurveyClose : public CnfKorSurvey, public ::testing::WithParamInterface<CloseWay>
{
};

// The close lands early in a pass of about 30 s, so the dialog has to end the pass rather than
// finish it.
TEST_P(CnfKorSurveyClose, DuringAPass)
{
    // Ten mirror requests of 3 s to the silent station: a pass of 30 s.
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(10, 128, 3, 1, 128, 1));
    Session s;
    HWND dlg = StartUntilSilentTimedOut(s);
    ASSERT_NE(nullptr, dlg);
    HWND list = ::GetDlgItem(dlg, kList);
    // Timing starts at the close request.
    const DWORD begin = ::GetTickCount();
    GetParam().close(dlg);
    size_t sent = 0;
    const bool closed = e2e::WaitUntil(
        [&] {
            // A hidden window counts as closed, as does a destroyed one.
            if (!::IsWindow(dlg) || !::IsWindowVisible(dlg))
                return true;
            const auto rows = e2e::ListViewRows(list);
            if (rows.size() > 1)
                sent = std::max<size_t>(sent, Number(rows[1][cSent]));
            return false;
        },
        kStep, 20);
    const DWORD took = ::GetTickCount() - begin;
    EXPECT_TRUE(closed);
    // 4500 ms: the 3 s time-out of the request in flight, one second, and half a second of slack.
    EXPECT_LE(took, 3000u + 1000u + 500u) << "longer than the time-out and a second";
    // When waiting began, SILENT had been sent its ping and two mirror requests, the second still
    // in flight: three in all.
    EXPECT_LE(sent, 3u) << "a request was sent after the stop";
    // The tool goes on: the survey opens again, idle.
    HWND again = OpenDialog(s, kSurvey, L"STATIONS SURVEY");
    ASSERT_NE(nullptr, again);
    EXPECT_TRUE(Enabled(again, kStartButton));
    ::PostMessageW(again, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitClosed(again));
    EXPECT_TRUE(s.Close());
}

// Closes three ways: the Close button, Esc sent to the dialog once it is brought to the front, and
// SC_CLOSE as the close box sends; CloseWayName names each instance.
INSTANTIATE_TEST_SUITE_P(
    Ways, CnfKorSurveyClose,
    ::testing::Values(
        CloseWay{"CloseButton", [](HWND d) { e2e::ClickButton(::GetDlgItem(d, IDOK)); }},
        CloseWay{"EscapeKey",
                 [](HWND d) {
                     e2e::BringToFront(d);
                     e2e::PressKeys({VK_ESCAPE});
                 }},
        CloseWay{"CloseBox", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    cnfkor_e2e::CloseWayName);

TEST_F(CnfKorSurvey, StopEndsAfterTheRequestsInFlight)
{
    // Ten mirror requests of 2 s each, so Stop lands in the middle of a pass.
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(10, 128, 2, 1, 128, 1));
    Session s;
    HWND dlg = StartUntilSilentTimedOut(s);
    ASSERT_NE(nullptr, dlg);
    HWND list = ::GetDlgItem(dlg, kList);
    EXPECT_TRUE(Enabled(dlg, kStopButton));
    e2e::ClickButton(::GetDlgItem(dlg, kStopButton));
    // Stop disables itself at once, before the run has ended.
    EXPECT_TRUE(e2e::WaitUntil([&] { return !Enabled(dlg, kStopButton); }, kStep));
    // The run must end within the 2 s time-out of the request in flight plus 1.5 s.
    ASSERT_TRUE(WaitEnded(dlg, 2000 + 1500));
    EXPECT_TRUE(::IsWindowVisible(dlg)) << "Stop keeps the dialog";
    const auto rows = e2e::ListViewRows(list);
    EXPECT_LE(Number(rows[1][cSent]), 3u) << "a request was sent after the stop";
    // The stopped pass still counts as run.
    EXPECT_EQ(L"Passes run: 1", ItemText(dlg, kStatus));
    ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitClosed(dlg));
    EXPECT_TRUE(s.Close());
}

TEST_F(CnfKorSurvey, FrenchDialogAndCsvSeparator)
{
    Session s;
    // Started with a French locale, which switches the dialog texts, the state words and the CSV
    // separator.
    ASSERT_TRUE(s.Start(L"", "fr_FR.UTF-8"));
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kSurvey, L"RELEVÉ DES STATIONS");
    ASSERT_NE(nullptr, dlg);
    HWND list = ::GetDlgItem(dlg, kList);
    EXPECT_EQ(L"&Démarrer", ItemText(dlg, kStartButton));
    EXPECT_EQ(L"&Fermer", ItemText(dlg, IDOK));
    EXPECT_EQ(L"État", e2e::ListViewColumns(list)[cState]);
    e2e::ClickButton(::GetDlgItem(dlg, kStartButton));
    ASSERT_TRUE(e2e::WaitUntil([&] { return Enabled(dlg, kStopButton); }, kStep));
    ASSERT_TRUE(WaitEnded(dlg));
    const auto rows = e2e::ListViewRows(list);
    EXPECT_EQ(L"Répond", rows[0][cState]);
    EXPECT_EQ(L"Pertes", rows[1][cState]);
    EXPECT_EQ(L"Aucune réponse", rows[7][cState]);
    EXPECT_EQ(L"Passes effectuées : 1", ItemText(dlg, kStatus));
    // The CSV with the French titles and words, separated by the French list separator.
    const std::wstring csv = TempFile(L"kor_survey_e2e_fr.csv");
    ASSERT_TRUE(ExportCsv(s, dlg, csv));
    const std::vector<std::string> lines = Lines(cnfkor_e2e::ReadWholeFile(csv));
    ASSERT_EQ(std::size(kHosts) + 1, lines.size());
    EXPECT_EQ(0u, lines[0].find("\xEF\xBB\xBFHeure;Profil;Station;Adresse VELT;Adresse IP ou nom;"))
        << lines[0];
    // Fields are separated by ';', while the VELT address keeps its point.
    EXPECT_NE(std::string::npos, lines[1].find(";KOR01;GOOD;1.5;127.0.0.2;")) << lines[1];
    EXPECT_NE(std::string::npos, lines[1].find(";3;3;0;0;")) << lines[1];
    EXPECT_NE(std::string::npos, lines[1].find(";R\xC3\xA9pond")) << lines[1];
    ::DeleteFileW(csv.c_str());
    ::PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0); // the second row, for the plot
    Shot(L"survey_fr.png", dlg);
    ::PostMessageW(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitClosed(dlg));
    EXPECT_TRUE(s.Close());
}

// At 200 % scaling (96 -> 192 pixels per inch for the programs started from now on): the
// dialog fits the screen, its texts and plot grow with it.
class CnfKorSurveyScaled : public CnfKorSurvey, public ::testing::WithParamInterface<const char*>
{
protected:
    // DPI is written only after the base SetUp has neither skipped nor failed; TearDown removes
    // the value again in every case.
    void SetUp() override
    {
        CnfKorSurvey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(SetDpi(192));
    }
    void TearDown() override
    {
        SetDpi(0);
        CnfKorSurvey::TearDown();
    }

    // Writes (or, with 0, removes) the scaling the programs read when they start.
    static bool SetDpi(DWORD dpi)
    {
        // Both keys are tried even if one fails; ok ends false when either cannot be opened or
        // written. Removal ignores whether a value was present.
        bool ok = true;
        const struct {
            HKEY root;
            const wchar_t* key;
        } places[] = {{HKEY_CURRENT_USER, L"Control Panel\\Desktop"},
                      {HKEY_CURRENT_CONFIG, L"Software\\Fonts"}};
        for (const auto& place : places) {
            HKEY h = nullptr;
            if (::RegCreateKeyExW(place.root, place.key, 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                                  nullptr) != ERROR_SUCCESS) {
                ok = false;
                continue;
            }
            // The DWORD's four bytes are stored as REG_DWORD.
            if (dpi)
                ok = ::RegSetValueExW(h, L"LogPixels", 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&dpi),
                                      sizeof(dpi)) == ERROR_SUCCESS &&
                     ok;
            else
                ::RegDeleteValueW(h, L"LogPixels");
            ::RegCloseKey(h);
        }
        return ok;
    }
};

TEST_P(CnfKorSurveyScaled, DialogAt200Percent)
{
    // "fr" selects French; any other parameter runs in English.
    const bool french = std::strcmp(GetParam(), "fr") == 0;
    Session s;
    ASSERT_TRUE(s.Start(L"", french ? "fr_FR.UTF-8" : nullptr));
    ASSERT_TRUE(s.WaitForMainWindow(kStart));
    HWND dlg = OpenDialog(s, kSurvey, french ? L"RELEVÉ DES STATIONS" : L"STATIONS SURVEY");
    ASSERT_NE(nullptr, dlg);
    RECT button, window,
        screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::GetWindowRect(::GetDlgItem(dlg, kStartButton), &button);
    ::GetWindowRect(dlg, &window);
    // 36 pixels is the smallest Start button height accepted as having grown with the scaling.
    EXPECT_GE(button.bottom - button.top, 36) << "the dialog did not grow with the scaling";
    // The whole window must lie inside the primary screen's size.
    EXPECT_GE(window.left, screen.left);
    EXPECT_GE(window.top, screen.top);
    EXPECT_LE(window.right, screen.right) << "wider than the screen";
    EXPECT_LE(window.bottom, screen.bottom) << "taller than the screen";
    RECT plot;
    ::GetWindowRect(::GetDlgItem(dlg, kPlot), &plot);
    EXPECT_GT(plot.bottom - plot.top, 100);
    e2e::ClickButton(::GetDlgItem(dlg, kStartButton));
    ASSERT_TRUE(e2e::WaitUntil([&] { return Enabled(dlg, kStopButton); }, kStep));
    ASSERT_TRUE(WaitEnded(dlg));
    ::PostMessageW(::GetDlgItem(dlg, kList), WM_KEYDOWN, VK_DOWN, 0);
    Shot(french ? L"survey_200_fr.png" : L"survey_200_en.png", dlg);
    ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitClosed(dlg));
    EXPECT_TRUE(s.Close());
}

INSTANTIATE_TEST_SUITE_P(Languages, CnfKorSurveyScaled, ::testing::Values("en", "fr"));

// --- The command line ---------------------------------------------------------------------

struct Outcome {
    // STILL_ACTIVE remains when the pipe or the process cannot be created, so the checks expecting
    // 0, 1 or 2 fail.
    DWORD exitCode = STILL_ACTIVE;
    // Standard output and standard error, together, in the order written.
    std::string output;
};

// Runs CnfKor.exe with this command line tail, its standard output into a pipe.
Outcome RunCommandLine(const std::wstring& args, DWORD timeoutMs = 4 * kStep)
{
    Outcome outcome;
    // An inheritable pipe lets the child use the write end; the read end is then made
    // non-inheritable so the child does not hold it.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE hRead = nullptr, hWrite = nullptr;
    if (!::CreatePipe(&hRead, &hWrite, &inherit, 0))
        return outcome;
    ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hWrite;
    si.hStdError = hWrite;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    // The program path is quoted because it may contain spaces.
    std::wstring line = L"\"" + e2e::GetOptions().cnfkor + L"\" " + args;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                          &pi)) {
        ::CloseHandle(hRead);
        ::CloseHandle(hWrite);
        return outcome;
    }
    ::CloseHandle(hWrite);
    char buf[4096];
    DWORD got = 0;
    // Output is read to its end before waiting, so the child cannot block on a full pipe.
    while (::ReadFile(hRead, buf, sizeof(buf), &got, nullptr) && got)
        outcome.output.append(buf, got);
    // After timeoutMs the process is ended with code 99.
    if (::WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0)
        ::TerminateProcess(pi.hProcess, 99);
    ::GetExitCodeProcess(pi.hProcess, &outcome.exitCode);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(hRead);
    return outcome;
}

TEST_F(CnfKorSurvey, CommandLineExitCodesLinesAndCsv)
{
    const std::wstring csv = TempFile(L"kor_survey_cli.csv");
    ::DeleteFileW(csv.c_str());

    // Some hosts do not answer: 1, a line per host, the CSV.
    Outcome run = RunCommandLine(L"/survey /csv \"" + csv + L"\"");
    EXPECT_EQ(1u, run.exitCode) << run.output;
    const std::vector<std::string> out = Lines(run.output);
    ASSERT_EQ(std::size(kHosts) + 1, out.size()) << run.output;
    // A title line and then one line per host.
    EXPECT_EQ("Survey of KOR01: 8 hosts, 1 passes", out[0]);
    EXPECT_EQ(0u, out[1].find("GOOD  1.5  127.0.0.2  Answered  ping: ")) << out[1];
    EXPECT_NE(std::string::npos, out[2].find("SILENT  1.6  127.0.0.3  Some lost")) << out[2];
    EXPECT_NE(std::string::npos, out[2].find("mirror: Request timed out  sent 3, answered 1, "
                                             "lost 2 (67%)"))
        << out[2];
    EXPECT_NE(std::string::npos, out[8].find("NOWHERE  1.11  127.255.255.255  No answer"))
        << out[8];
    std::vector<std::string> lines = Lines(cnfkor_e2e::ReadWholeFile(csv));
    ASSERT_EQ(std::size(kHosts) + 1, lines.size());
    EXPECT_EQ(0u, lines[0].find("\xEF\xBB\xBFTime,Profile,Station,"));
    EXPECT_NE(std::string::npos, lines[1].find(",KOR01,GOOD,1.5,127.0.0.2,"));

    // Two passes of a profile whose hosts all answer: 0; the counts of both passes.
    ASSERT_TRUE(SeedHosts(3, {kHosts[0].host, kHosts[4].host}));
    run = RunCommandLine(L"/survey kor03 /passes 2 /csv \"" + csv + L"\"");
    EXPECT_EQ(0u, run.exitCode) << run.output;
    lines = Lines(cnfkor_e2e::ReadWholeFile(csv));
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::string::npos, lines[1].find(",KOR03,GOOD,1.5,127.0.0.2,")) << lines[1];
    // Two passes of three requests each: 6 sent, 6 answered, 0 lost, 0 percent.
    EXPECT_NE(std::string::npos, lines[1].find(",6,6,0,0,")) << lines[1];
    EXPECT_NE(std::string::npos, lines[2].find(",6,6,0,0,")) << lines[2];

    // Could not run: 2.
    const struct {
        const wchar_t* args;
        const char* output;
    } refused[] = {
        {L"/survey KOR05", "Survey: the profile KOR05 does not exist."},
        {L"/survey /passes 0", "Survey: /passes is not understood."},
        {L"/survey /csv", "Survey: /csv is not understood."},
        {L"/survey KOR01 /csv Z:\\no\\such\\folder\\x.csv",
         "Survey: the file Z:\\no\\such\\folder\\x.csv could not be written."},
    };
    // Each refused command line must exit with 2 and print its own message.
    for (const auto& r : refused) {
        run = RunCommandLine(r.args);
        EXPECT_EQ(2u, run.exitCode) << Narrow(r.args) << ": " << run.output;
        EXPECT_NE(std::string::npos, run.output.find(r.output)) << run.output;
    }
    // Another copy running.
    {
        // With a copy of the tool already running, the command line refuses to start a survey.
        Session s;
        ASSERT_TRUE(s.Start());
        ASSERT_TRUE(s.WaitForMainWindow(kStart));
        run = RunCommandLine(L"/survey");
        EXPECT_EQ(2u, run.exitCode) << run.output;
        EXPECT_EQ("Survey: CnfKor is already running.\r\n", run.output);
        // The running copy is left alone: no window of the survey, still one main window.
        EXPECT_EQ(1u, e2e::TopLevelWindows(cnfkor_e2e::kMainClass).size());
        EXPECT_TRUE(s.Close());
    }
    // No profile at all.
    ASSERT_TRUE(cnfkor_e2e::ClearConfiguration());
    // With the configuration cleared, no profile exists to survey.
    run = RunCommandLine(L"/survey");
    EXPECT_EQ(2u, run.exitCode) << run.output;
    EXPECT_EQ("Survey: no profile exists.\r\n", run.output);
    ::DeleteFileW(csv.c_str());
}
} // namespace
