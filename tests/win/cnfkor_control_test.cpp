// Driver instance control against the stand-ins: the listener table read with a base port
// from FirstPort, the stop sequence (stop request, monitor termination, service process of
// this instance and of no other), the in-use guard, the start control and the companion
// program's run.
#include "cnfkor/control/driver_control.h"

#include "driver_instance.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
const char kFamilyKey[] = "Software\\Orvanta\\Corvia";

// FirstPort in the tool's own (32-bit) view, removed afterwards.
class FirstPortValue
{
public:
    explicit FirstPortValue(DWORD value)
    {
        HKEY key;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kFamilyKey, 0, nullptr, 0,
                            KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            m_ok = RegSetValueExA(key, "FirstPort", 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
    }
    ~FirstPortValue()
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFamilyKey, 0, KEY_WRITE | KEY_WOW64_32KEY, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, "FirstPort");
            RegCloseKey(key);
        }
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// Answers the first message box of this process that appears, remembering its texts.
class BoxWatcher
{
public:
    BoxWatcher()
        : m_thread([this] {
              DWORD start = GetTickCount();
              while (!m_stop && GetTickCount() - start < 20000) {
                  HWND box = FindBox();
                  if (box) {
                      char text[256] = "", caption[128] = "";
                      GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
                      GetWindowTextA(box, caption, sizeof(caption));
                      m_text = text;
                      m_caption = caption;
                      m_seen = true;
                      PostMessageA(box, WM_COMMAND, IDOK, 0);
                      return;
                  }
                  Sleep(20);
              }
          })
    {
    }
    ~BoxWatcher()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Seen()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_seen;
    }
    std::string m_text, m_caption;

private:
    static BOOL CALLBACK MatchBox(HWND w, LPARAM lp)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        char cls[32] = "";
        GetClassNameA(w, cls, sizeof(cls));
        if (pid == GetCurrentProcessId() && std::strcmp(cls, "#32770") == 0 && IsWindowVisible(w)) {
            *reinterpret_cast<HWND*>(lp) = w;
            return FALSE;
        }
        return TRUE;
    }
    static HWND FindBox()
    {
        HWND found = nullptr;
        EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&found));
        return found;
    }
    std::atomic<bool> m_stop{false};
    bool m_seen = false;
    std::thread m_thread;
};

std::string Peer()
{
    return kortest::EnvPath("KOR_PEER64");
}

// Listener table call that fails as a broken system would.
DWORD WINAPI FailingTable(PVOID, PDWORD size, BOOL, ULONG, TCP_TABLE_CLASS, ULONG)
{
    if (size && *size == 0) {
        *size = 64;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    return ERROR_NOT_SUPPORTED;
}

// A table that claims more rows than its buffer holds; the rows it has are instance 2's.
DWORD WINAPI LyingTable(PVOID buffer, PDWORD size, BOOL, ULONG, TCP_TABLE_CLASS, ULONG)
{
    const DWORD need = sizeof(DWORD) + 2 * sizeof(MIB_TCPROW_OWNER_PID);
    if (!buffer || *size < need) {
        *size = need;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    auto* t = static_cast<MIB_TCPTABLE_OWNER_PID*>(buffer);
    t->dwNumEntries = 100000;
    for (int i = 0; i < 2; ++i) {
        t->table[i] = MIB_TCPROW_OWNER_PID{};
        t->table[i].dwLocalPort = htons(27722);
        t->table[i].dwOwningPid = 4242 + i;
    }
    return NO_ERROR;
}

// A table that gains one listener between every size query and read, `growths` times (then
// holds still); its last row is instance 4's, owned by process 5000 + the rows before it.
int g_growths = 0;
int g_tableCalls = 0;
DWORD WINAPI GrowingTable(PVOID buffer, PDWORD size, BOOL, ULONG, TCP_TABLE_CLASS, ULONG)
{
    const DWORD rows = 1 + static_cast<DWORD>(g_tableCalls < g_growths ? g_tableCalls : g_growths);
    ++g_tableCalls;
    const DWORD need = sizeof(DWORD) + rows * sizeof(MIB_TCPROW_OWNER_PID);
    if (!buffer || *size < need) {
        *size = need;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    auto* t = static_cast<MIB_TCPTABLE_OWNER_PID*>(buffer);
    t->dwNumEntries = rows;
    for (DWORD i = 0; i < rows; ++i) {
        t->table[i] = MIB_TCPROW_OWNER_PID{};
        t->table[i].dwLocalPort = htons(static_cast<u_short>(i + 1 == rows ? 27726 : 1000 + i));
        t->table[i].dwOwningPid = 5000 + i;
    }
    return NO_ERROR;
}

std::string ReadAll(FILE* f)
{
    std::string text;
    std::rewind(f);
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    return text;
}
} // namespace

TEST(InstanceProcesses, FoundOnTheirPortsFromFirstPort)
{
    KOR_REQUIRE_SIM();
    FirstPortValue firstPort(30000); // base 30080: instance 3 on 30084, instance 7 on 30122
    ASSERT_TRUE(firstPort.Ok());
    kortest::DriverInstance three, seven;
    ASSERT_TRUE(three.Start(3, kortest::kScenario, ""));
    ASSERT_TRUE(seven.Start(7, kortest::kScenario, ""));
    EXPECT_TRUE(kortest::WaitUntil(
        [&] {
            RefreshInstanceProcesses();
            return InstanceProcessTable[2] != 0 && InstanceProcessTable[6] != 0;
        },
        5000));
    for (int i = 0; i < 9; ++i) {
        DWORD expected = i == 2 ? three.Pid() : i == 6 ? seven.Pid() : 0;
        EXPECT_EQ(expected, InstanceProcessTable[i]) << "instance " << i + 1;
    }
}

// RefreshInstanceProcessesWith(27720, call) over records all 77; what it wrote.
std::string RefreshOverOldRecords(GetExtendedTcpTableFn call)
{
    for (auto& pid : InstanceProcessTable)
        pid = 77;
    FILE* out = std::tmpfile();
    if (!out)
        return "no temporary file";
    RefreshInstanceProcessesWith(27720, call, out);
    std::string text = ReadAll(out);
    std::fclose(out);
    return text;
}

TEST(InstanceProcesses, UnreadableTableLeavesEveryRecordEmpty)
{
    // A call that fails, and no such call in the system at all: the same two lines.
    for (GetExtendedTcpTableFn call : {static_cast<GetExtendedTcpTableFn>(FailingTable),
                                       static_cast<GetExtendedTcpTableFn>(nullptr)}) {
        std::string text = RefreshOverOldRecords(call);
        for (auto pid : InstanceProcessTable)
            EXPECT_EQ(0u, pid);
        EXPECT_EQ(0u, text.find("\tCall to GetTcpTable failed.\n\tError: ")) << text;
    }
}

TEST(InstanceProcesses, ATableThatGrowsMeanwhileIsReadAgain)
{
    struct Case {
        int growths;
        bool found;
    };
    // Grown once or a few times: read again with the size asked for. Growing without end:
    // given up after a few reads, as an unreadable table.
    const Case cases[] = {{0, true}, {1, true}, {3, true}, {1000, false}};
    for (const Case& c : cases) {
        g_growths = c.growths;
        g_tableCalls = 0;
        std::string text = RefreshOverOldRecords(GrowingTable);
        EXPECT_LE(g_tableCalls, 12) << c.growths;
        if (c.found) {
            EXPECT_EQ("", text) << c.growths;
            EXPECT_EQ(5000u + static_cast<DWORD>(c.growths), InstanceProcessTable[3]) << c.growths;
        } else {
            EXPECT_EQ(0u, text.find("\tCall to GetTcpTable failed.\n")) << text;
            EXPECT_EQ(0u, InstanceProcessTable[3]);
        }
        for (int i = 0; i < 9; ++i) {
            if (i != 3) {
                EXPECT_EQ(0u, InstanceProcessTable[i]) << c.growths << " instance " << i + 1;
            }
        }
    }
}

TEST(InstanceProcesses, RowCountBeyondTheBufferIsNotTrusted)
{
    FILE* out = std::tmpfile();
    ASSERT_NE(nullptr, out);
    RefreshInstanceProcessesWith(27720, LyingTable, out);
    EXPECT_EQ("", ReadAll(out));
    std::fclose(out);
    EXPECT_EQ(4242u, InstanceProcessTable[1]); // the first of the two rows
    EXPECT_EQ(0u, InstanceProcessTable[0]);
}

class StopSequence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KOR_REQUIRE_SIM();
        if (Peer().empty())
            GTEST_SKIP() << "KOR_PEER64 not set: no 64-bit peer program";
        ASSERT_TRUE(m_three.Start(3, kortest::kScenario, ""));
        ASSERT_TRUE(m_four.Start(4, kortest::kScenario, ""));
        ASSERT_TRUE(kortest::WaitUntil(
            [&] {
                RefreshInstanceProcesses();
                return InstanceProcessTable[2] == m_three.Pid() &&
                       InstanceProcessTable[3] == m_four.Pid();
            },
            5000));
    }
    // The peer's monitor window of instance 3, found as the tool finds it.
    bool StartMonitor(kortest::ChildProcess& monitor, bool withEvent)
    {
        if (!monitor.Start(Peer(), withEvent ? "monitor 3 20000" : "monitor 3 20000 noevent"))
            return false;
        return kortest::WaitUntil([] { return FindWindowA(nullptr, "KOR Driver - KOR03") != 0; },
                                  10000);
    }
    // The stand-in processes by their own handles (DriverInstance keeps them private).
    static bool Alive(DWORD pid)
    {
        HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (!h)
            return false;
        bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
        CloseHandle(h);
        return alive;
    }
    kortest::DriverInstance m_three, m_four;
};

TEST_F(StopSequence, StopRequestToTheMonitorThenOnlyThisInstancesProcess)
{
    kortest::ChildProcess monitor;
    ASSERT_TRUE(StartMonitor(monitor, true));
    StopInstance(2);
    EXPECT_EQ(0u, monitor.Wait(10000)) << "the monitor did not get its stop request";
    EXPECT_TRUE(kortest::WaitUntil([&] { return !Alive(m_three.Pid()); }, 5000));
    EXPECT_TRUE(Alive(m_four.Pid())) << "another instance's process was ended";
}

TEST_F(StopSequence, MonitorWithoutItsEventIsTerminated)
{
    kortest::ChildProcess monitor;
    ASSERT_TRUE(StartMonitor(monitor, false));
    StopInstance(2);
    // Its own end would be code 3 after 20 s; terminated, it ends at once with code 0.
    EXPECT_EQ(0u, monitor.Wait(5000));
    EXPECT_TRUE(kortest::WaitUntil([&] { return !Alive(m_three.Pid()); }, 5000));
    EXPECT_TRUE(Alive(m_four.Pid()));
}

TEST_F(StopSequence, NoMonitorWindowTerminatesNothing)
{
    StopInstance(2);
    Sleep(300);
    EXPECT_TRUE(Alive(m_three.Pid()));
    EXPECT_TRUE(Alive(m_four.Pid()));
}

TEST_F(StopSequence, ProcessNotInTheTableIsNotTerminated)
{
    kortest::ChildProcess monitor;
    ASSERT_TRUE(StartMonitor(monitor, true));
    InstanceProcessTable[2] = 0; // as after an unreadable listener table
    StopInstance(2);
    EXPECT_EQ(0u, monitor.Wait(10000));
    Sleep(300);
    EXPECT_TRUE(Alive(m_three.Pid()));
    EXPECT_TRUE(Alive(m_four.Pid()));
}

TEST_F(StopSequence, InUseGuard)
{
    // Instance 3's scenario has 2 handles opened: message, answer 2, nothing stopped.
    kortest::ChildProcess monitor;
    ASSERT_TRUE(StartMonitor(monitor, true));
    {
        BoxWatcher box;
        EXPECT_EQ(kStopInUse, StopUnlessInUse(2));
        EXPECT_TRUE(box.Seen());
    }
    EXPECT_EQ(STILL_ACTIVE, monitor.Wait(300));
    EXPECT_TRUE(Alive(m_three.Pid()));
    monitor.Kill();

    // No block: nothing to stop, no message.
    BoxWatcher none;
    EXPECT_EQ(kStopDone, StopUnlessInUse(5));
    EXPECT_FALSE(none.Seen());
}

TEST(StopUnused, DriverWithoutHandlesIsStopped)
{
    KOR_REQUIRE_SIM();
    if (Peer().empty())
        GTEST_SKIP() << "KOR_PEER64 not set";
    kortest::DriverInstance six;
    ASSERT_TRUE(six.Start(6, "handles 0\n", ""));
    ASSERT_TRUE(kortest::WaitUntil(
        [&] {
            RefreshInstanceProcesses();
            return InstanceProcessTable[5] == six.Pid();
        },
        5000));
    kortest::ChildProcess monitor;
    ASSERT_TRUE(monitor.Start(Peer(), "monitor 6 20000"));
    ASSERT_TRUE(
        kortest::WaitUntil([] { return FindWindowA(nullptr, "KOR Driver - KOR06") != 0; }, 10000));
    BoxWatcher none;
    EXPECT_EQ(kStopDone, StopUnlessInUse(5));
    EXPECT_FALSE(none.Seen());
    EXPECT_EQ(0u, monitor.Wait(10000));
    EXPECT_TRUE(kortest::WaitUntil([&] { return !IsInstanceRunning(5); }, 5000));
}

// The companion program's log (one line per run) once it holds `lines` lines, else what it
// holds after 10 s.
std::string WaitForCompanionLog(const char* log, std::size_t lines)
{
    std::string text;
    kortest::WaitUntil(
        [&] {
            std::ifstream in(log, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            text = s.str();
            return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
        },
        10000);
    return text;
}

// A temporary log for the companion program, and the stand-in found through the shell's
// search while the object lives.
class CompanionProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char dir[MAX_PATH];
        GetTempPathA(sizeof(dir), dir);
        GetTempFileNameA(dir, "cvc", 0, m_log);
        DeleteFileA(m_log);
        GetEnvironmentVariableA("PATH", m_oldPath, sizeof(m_oldPath));
        SetEnvironmentVariableA("KOR_CV_CONFIG_LOG", m_log);
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("PATH", m_oldPath);
        SetEnvironmentVariableA("KOR_CV_CONFIG_LOG", nullptr);
        DeleteFileA(m_log);
    }
    void FindTheStandIn()
    {
        std::string path = kortest::SimDir() + ";" + m_oldPath;
        SetEnvironmentVariableA("PATH", path.c_str());
    }

    char m_log[MAX_PATH] = "";
    char m_oldPath[8192] = "";
};

TEST_F(CompanionProgram, RunHiddenWithTheArgumentsAndNoBoxWhenMissing)
{
    KOR_REQUIRE_SIM();
    // Not found: failure returned, no system box.
    {
        BoxWatcher none;
        EXPECT_FALSE(RunCvConfig("+KOR05"));
        Sleep(500);
        EXPECT_FALSE(none.Seen());
    }
    // Found through the shell's search.
    FindTheStandIn();
    EXPECT_TRUE(RunCvConfig("+KOR05"));
    EXPECT_TRUE(RunCvConfig("-KOR05"));
    std::string text = WaitForCompanionLog(m_log, 2);
    // Both ran; they ran at once, so in either order.
    EXPECT_TRUE(text == "+KOR05\r\n-KOR05\r\n" || text == "-KOR05\r\n+KOR05\r\n") << text;
}

// The queued runs wait for ResumeCvConfig; FlushCvConfig returns once every one was made.
TEST_F(CompanionProgram, QueuedRunsWaitForTheResumeAndAllAreMade)
{
    KOR_REQUIRE_SIM();
    FindTheStandIn();
    QueueCvConfig("+KOR06");
    QueueCvConfig("-KOR06");
    QueueCvConfig("+KOR07");
    Sleep(700);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(m_log)) << "ran before the resume";
    ResumeCvConfig();
    FlushCvConfig();
    std::string text = WaitForCompanionLog(m_log, 3);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ((std::vector<std::string>{"+KOR06\r", "+KOR07\r", "-KOR06\r"}), lines) << text;
    // Resumed: a new call runs without further ado.
    DeleteFileA(m_log);
    QueueCvConfig("-KOR07");
    FlushCvConfig();
    EXPECT_EQ("-KOR07\r\n", WaitForCompanionLog(m_log, 1));
}

// The launcher service as the tool meets it: missing (silent) or refusing the start control
// (message). Wine reports a user control as accepted whatever the service's handler answers,
// so the refusal here is the one of a service that is installed and not running.
class StartControl : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_service) {
            SERVICE_STATUS st;
            ControlService(m_service, SERVICE_CONTROL_STOP, &st);
            DeleteService(m_service);
            CloseServiceHandle(m_service);
        }
        if (m_manager)
            CloseServiceHandle(m_manager);
    }
    // The service stand-in, installed and not started: it refuses every control.
    void InstallStoppedService()
    {
        std::string sim = kortest::SimDir();
        kortest::ChildProcess install;
        ASSERT_TRUE(
            install.Start(sim + "\\ZaZazuvor.exe", "install \"" + sim + "\\KorDrvSys.exe\""));
        ASSERT_EQ(0u, install.Wait(20000));
        m_manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
        ASSERT_NE(nullptr, m_manager);
        kortest::WaitUntil(
            [&] {
                m_service =
                    OpenServiceA(m_manager, "ZA_Zazuvor",
                                 SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE);
                return m_service != nullptr;
            },
            10000);
        ASSERT_NE(nullptr, m_service);
    }
    SC_HANDLE m_manager = nullptr;
    SC_HANDLE m_service = nullptr;
};

TEST_F(StartControl, MissingServiceIsSilentAndARefusalIsShown)
{
    KOR_REQUIRE_SIM();
    {
        BoxWatcher none;
        StartInstance(2); // no service "ZA_Zazuvor" in this prefix now
        Sleep(300);
        EXPECT_FALSE(none.Seen());
    }
    InstallStoppedService();
    BoxWatcher box;
    StartInstance(2);
    ASSERT_TRUE(box.Seen());
    EXPECT_EQ("CNFKOR", box.m_caption);
    EXPECT_EQ("cannot start KOR03 error 426", box.m_text); // ERROR_SERVICE_NOT_ACTIVE
    EXPECT_FALSE(IsInstanceRunning(2));
}

TEST(StopUnused, BlockTooSmallForTheToolsViewEndsNoWrongProcess)
{
    KOR_REQUIRE_SIM();
    if (Peer().empty())
        GTEST_SKIP() << "KOR_PEER64 not set";
    kortest::DriverInstance bystander;
    ASSERT_TRUE(bystander.Start(4, kortest::kScenario, ""));
    // A block of instance 9 far smaller than the head the tool maps.
    HANDLE small = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64,
                                      "Global\\KORData09");
    ASSERT_NE(nullptr, small);
    kortest::ChildProcess monitor;
    ASSERT_TRUE(monitor.Start(Peer(), "monitor 9 20000"));
    ASSERT_TRUE(
        kortest::WaitUntil([] { return FindWindowA(nullptr, "KOR Driver - KOR09") != 0; }, 10000));
    std::uint16_t handles = 0xABCD;
    const int read = ReadInstanceHandlesOpened(8, &handles);
    {
        BoxWatcher none;
        RefreshInstanceProcesses();
        EXPECT_EQ(kStopDone, StopUnlessInUse(8));
        EXPECT_FALSE(none.Seen());
    }
    if (read == -1) {
        // Not mappable: treated as not in use, nothing stopped.
        EXPECT_EQ(0xABCD, handles);
        EXPECT_EQ(STILL_ACTIVE, monitor.Wait(500));
    } else {
        // Wine maps a whole page whatever the section's size: the head reads as zeros, so
        // the instance counts as unused and its monitor gets the stop request.
        EXPECT_EQ(1, read);
        EXPECT_EQ(0, handles);
        EXPECT_EQ(0u, monitor.Wait(10000));
    }
    // No instance process listens for instance 9: nobody else was ended.
    Sleep(300);
    EXPECT_TRUE(IsInstanceRunning(3));
    HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, bystander.Pid());
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(p, 0));
    CloseHandle(p);
    CloseHandle(small);
}
