// Running CnfKor for a scenario: its configuration in the registry, its start, its windows.
#pragma once

#include "tests/e2e/driver/e2e_driver.h"
#include "tests/e2e/e2e_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cnfkor_e2e
{
// The tool's application key below HKEY_LOCAL_MACHINE (64-bit view).
extern const wchar_t kAppKey[];
// Class of the tool's main window.
extern const wchar_t kMainClass[];

// Removes the tool's whole configuration.
bool ClearConfiguration();
// Writes profile n (1..9): local VELT address, adapter binding and hosts remote hosts
// (names HOSTnn, VELT 1.(i+1), IP 10.0.n.(i+1), automatic detection on).
bool SeedProfile(int n, int hosts = 0);
// Makes every profile write (and key deletion) fail from now on: the configuration is removed
// and the application key made volatile, below which no lasting key can be made.
bool MakeStoreRefuseWrites();
// Writes the six test options (0 for a value leaves it out).
bool SeedTestOptions(DWORD mirrorCount, DWORD mirrorSize, DWORD mirrorTimeout, DWORD pingCount,
                     DWORD pingSize, DWORD pingTimeout);

// Ends the companion-program stand-ins (cv_config.exe) still running in this Wine session, by
// process id, after a short grace: a tool ended with TerminateProcess while it started one can
// leave it stalled under Wine, holding the test runner's output open.
void EndCompanionRuns();

// A started tool and its windows.
struct Session {
    e2e::Program program;
    HWND frame = nullptr;     // main window
    HWND statusBar = nullptr; // its status bar
    HWND stateIcon = nullptr; // the driver-state animation in the status bar

    // Starts CnfKor.exe with the command line tail args (and, with a Unix locale, in that
    // language). Does not wait for anything.
    bool Start(const std::wstring& args = L"", const char* unixLocale = nullptr);
    // Waits until the main window is up, with its status bar and state icon.
    bool WaitForMainWindow(DWORD timeoutMs = 60000);
    // Closes the main window as the user does (WM_CLOSE) and waits for the program to end.
    bool Close(DWORD timeoutMs = 30000);
    // Waits until the state icon shows a frame of the running (or the stopped) sequence.
    bool ShowsDriverState(bool running, DWORD timeoutMs);
};

// The fixture of a scenario on the tool: no copy of it running and an empty configuration
// at the start; the configuration emptied again at the end.
class ScenarioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(e2e::GetOptions().cnfkor.empty()) << "--cnfkor=PATH missing";
        e2e::EndProgramsWithWindowClass(kMainClass);
        ASSERT_TRUE(ClearConfiguration());
    }
    void TearDown() override
    {
        EndCompanionRuns();
        ClearConfiguration();
    }
};

// The usual wait for one step of a scenario.
constexpr DWORD kStep = 15000;

// A remote host of a seeded profile.
struct Host {
    const wchar_t* id;
    bool dns;
    const wchar_t* ip; // dotted, for a host reached by address
    DWORD velt;
};
// Profile n with these remote hosts (local VELT address 0.1 unless given, adapter 0).
bool SeedHosts(int n, const std::vector<Host>& hosts, DWORD localVelt = 0x0100);

// A visible dialog of the program with this caption, or null.
HWND FindDialog(DWORD pid, const std::wstring& caption);
// Posts a menu command to the main window and waits for the dialog it opens.
HWND OpenDialog(Session& s, UINT command, const std::wstring& caption);
bool WaitClosed(HWND dialog, DWORD timeoutMs = kStep);
bool Enabled(HWND dialog, int id);
std::wstring ItemText(HWND dialog, int id);
// A way of closing a dialog, for the scenarios that close one in each way.
struct CloseWay {
    const char* name;
    void (*close)(HWND dialog);
};
// The name of a test of one way.
inline std::string CloseWayName(const ::testing::TestParamInfo<CloseWay>& param)
{
    return param.param.name;
}

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::wstring& path);
// ASCII for messages: other characters as "?".
std::string Narrow(const std::wstring& text);

// The remote-station stand-in (sim/RemoteStation.exe of the 64-bit build, KOR_SIM_DIR),
// logging to a file of its own; ended when the object goes.
class RemoteStations
{
public:
    // Whether the stand-in is there.
    bool Available() const;
    // Starts it with these ADDRESS=BEHAVIOUR arguments and waits until each address is ready.
    bool Start(const std::vector<std::wstring>& stations);
    std::string Log() const;
    DWORD ProcessId() const { return m_program.ProcessId(); }

private:
    std::wstring Exe() const;
    e2e::Program m_program;
    std::wstring m_log;
};

// Full path of a screenshot file named name (in the screenshots folder).
std::wstring ScreenshotPath(const wchar_t* name);
} // namespace cnfkor_e2e
