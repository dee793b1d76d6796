// CMirrorRequest against the remote-station stand-in (RemoteStation.exe, port 502 of
// 127.0.0.x, one behaviour per address): every error text, one connection per good run and
// a new one after each failure, the time-out bound, the request bytes the station sees.
#include "cnfkor/diagnostics/mirror_request.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"

#include "../win_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using kortest::ChildProcess;
using kortest::EnvPath;
using kortest::WaitUntil;

// Remote VELT address 0.5, local 0.1 (low byte network, high byte station).
constexpr WORD kRemoteVelt = 0x0500;
constexpr WORD kLocalVelt = 0x0100;
constexpr DWORD kTimeout = 1000;
// The slow station answers after this many milliseconds.
constexpr DWORD kSlowDelay = 2500;

const struct {
    const char* address;
    const char* behaviour;
} kStations[] = {
    {"127.0.0.1", "good"},   {"127.0.0.2", "good"},   {"127.0.0.3", "slow"},
    {"127.0.0.4", "silent"}, {"127.0.0.5", "close"},  {"127.0.0.6", "tid"},
    {"127.0.0.7", "proto"},  {"127.0.0.8", "length"}, {"127.0.0.9", "unit"},
    {"127.0.0.10", "code"},  {"127.0.0.11", "data"},  {"127.0.0.12", "pieces"},
    {"127.0.0.14", "half"},  {"127.0.0.15", "deaf"},
};
// No station listens here.
const char kNoListener[] = "127.0.0.13";

std::string StationExe()
{
    const std::string dir = EnvPath("KOR_SIM_DIR");
    return dir.empty() ? std::string() : dir + "\\RemoteStation.exe";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lines of the station's log that start with `prefix`.
int CountLines(const std::string& log, const std::string& prefix)
{
    int count = 0;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            ++count;
    return count;
}

class MirrorRequestTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        WSADATA wsa;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
        const std::string exe = StationExe();
        if (exe.empty())
            return;
        char dir[MAX_PATH], path[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        GetTempFileNameA(dir, "sta", 0, path);
        s_log = path;
        std::string args = "-L \"" + s_log + "\" -D " + std::to_string(kSlowDelay);
        for (const auto& s : kStations)
            args += std::string(" ") + s.address + "=" + s.behaviour;
        s_station.reset(new ChildProcess);
        ASSERT_TRUE(s_station->Start(exe, args)) << exe;
        const int stations = sizeof kStations / sizeof kStations[0];
        const bool ready = WaitUntil(
            [] {
                return CountLines(Log(), "127.") >= stations || s_station->Wait(0) != STILL_ACTIVE;
            },
            20000);
        ASSERT_TRUE(ready) << Log();
        ASSERT_EQ(s_station->Wait(0), static_cast<DWORD>(STILL_ACTIVE))
            << "the station could not listen (port 502 needs root):\n"
            << Log();
    }
    static void TearDownTestSuite()
    {
        s_station.reset();
        if (!s_log.empty())
            DeleteFileA(s_log.c_str());
        g_pDocument = nullptr;
        WSACleanup();
    }
    void SetUp() override
    {
        if (!s_station)
            GTEST_SKIP() << "KOR_SIM_DIR not set: the stand-ins' folder is unknown";
        g_pDocument = nullptr;
        g_nCurrentProfile = 0;
    }

    static std::string Log() { return ReadFile(s_log); }
    static int Opens(const std::string& address) { return CountLines(Log(), address + " open"); }
    static int Ends(const std::string& address) { return CountLines(Log(), address + " end"); }
    static int Requests(const std::string& address)
    {
        return CountLines(Log(), address + " request");
    }

    static std::unique_ptr<ChildProcess> s_station;
    static std::string s_log;
};

std::unique_ptr<ChildProcess> MirrorRequestTest::s_station;
std::string MirrorRequestTest::s_log;

BOOL MirrorOnce(CMirrorRequest& request, const char* host, WORD size = 16, DWORD timeout = kTimeout)
{
    return request.Mirror(host, FALSE, kRemoteVelt, 0, kLocalVelt, size, timeout);
}

TEST_F(MirrorRequestTest, EveryFailureHasItsCodeAndText)
{
    const struct {
        const char* host;
        DWORD code;
        const char* text;
    } cases[] = {
        {"127.0.0.3", 10060, "Request timed out"},
        {"127.0.0.4", 10060, "Request timed out"},
        {kNoListener, 10061, "Connection refused by remote host"},
        {"127.0.0.5", 12207, "Connection closed by remote host"},
        {"127.0.0.8", 12201, "Invalid response"},
        {"127.0.0.6", 12202, "Invalid response"},
        {"127.0.0.7", 12203, "Invalid response"},
        {"127.0.0.9", 12204, "Invalid response"},
        {"127.0.0.10", 12205, "Invalid response"},
        {"127.0.0.11", 12206, "Invalid response"},
    };
    for (const auto& c : cases) {
        CMirrorRequest request;
        EXPECT_FALSE(MirrorOnce(request, c.host)) << c.host;
        EXPECT_EQ(request.GetErrorCode(), c.code) << c.host;
        EXPECT_EQ(CMirrorRequest::MirrorErrorText(request.GetErrorCode()), c.text) << c.host;
        EXPECT_EQ(request.GetRoundTrip(), 0u) << c.host;
        EXPECT_FALSE(request.IsConnected()) << c.host;
    }
}

TEST_F(MirrorRequestTest, VeltAddressErrorSendsNothing)
{
    const int opens = Opens("127.0.0.2");
    CMirrorRequest request;
    // Local station 64 and remote network 128 cannot be written into the address.
    EXPECT_FALSE(request.Mirror("127.0.0.2", FALSE, kRemoteVelt, 0, 0x4000, 16, kTimeout));
    EXPECT_EQ(request.GetErrorCode(), 12000u);
    EXPECT_EQ(CMirrorRequest::MirrorErrorText(12000), "VELT address error");
    EXPECT_FALSE(request.Mirror("127.0.0.2", FALSE, 0x0580, 0, kLocalVelt, 16, kTimeout));
    EXPECT_EQ(request.GetErrorCode(), 12000u);
    // A datagram too large for the request buffer.
    EXPECT_FALSE(request.Mirror("127.0.0.2", FALSE, kRemoteVelt, 0, kLocalVelt, 1171, kTimeout));
    EXPECT_EQ(request.GetErrorCode(), 12000u);
    EXPECT_FALSE(request.IsConnected());
    Sleep(200);
    EXPECT_EQ(Opens("127.0.0.2"), opens);
}

TEST_F(MirrorRequestTest, SocketErrorTexts)
{
    // The profile's adapter is not among the local host's addresses.
    CKorDocument document;
    document.m_wAdapter[2] = 200;
    g_pDocument = &document;
    g_nCurrentProfile = 2;
    CMirrorRequest request;
    EXPECT_FALSE(MirrorOnce(request, "127.0.0.2"));
    EXPECT_EQ(request.GetErrorCode(), 10049u);
    EXPECT_EQ(CMirrorRequest::MirrorErrorText(request.GetErrorCode()), "Socket error #10049");

    // A host name that cannot be resolved ends the attempt with the name service's code. (A
    // label over 63 characters is refused before any query leaves the machine.)
    g_pDocument = nullptr;
    const std::string unknown = std::string(70, 'q') + ".invalid";
    EXPECT_FALSE(request.Mirror(unknown.c_str(), TRUE, kRemoteVelt, 0, kLocalVelt, 16, kTimeout));
    EXPECT_NE(request.GetErrorCode(), 0u);
    EXPECT_NE(request.GetErrorCode(), 10060u);
    EXPECT_NE(request.GetErrorCode(), 10061u);
    // A name service that gives no code of its own reads as "host not found", not as the
    // bare "system call failure" (10107).
    EXPECT_NE(request.GetErrorCode(), 10107u);
    EXPECT_EQ(CMirrorRequest::MirrorErrorText(request.GetErrorCode()),
              "Socket error #" + std::to_string(request.GetErrorCode()));
    EXPECT_FALSE(request.IsConnected());
}

TEST_F(MirrorRequestTest, AdapterCheck)
{
    // Adapter 0 passes even though "0 - 1" is below every count; adapter 1 is the first
    // local address; far beyond the addresses fails.
    CKorDocument document;
    g_pDocument = &document;
    g_nCurrentProfile = 0;
    const struct {
        WORD adapter;
        BOOL ok;
    } cases[] = {{0, TRUE}, {1, TRUE}, {200, FALSE}, {65535, FALSE}};
    for (const auto& c : cases) {
        document.m_wAdapter[0] = c.adapter;
        CMirrorRequest request;
        EXPECT_EQ(MirrorOnce(request, "127.0.0.2"), c.ok) << c.adapter;
        if (!c.ok) {
            EXPECT_EQ(request.GetErrorCode(), 10049u) << c.adapter;
        }
    }
}

TEST_F(MirrorRequestTest, GoodRunUsesOneConnection)
{
    const int opens = Opens("127.0.0.2");
    const int requests = Requests("127.0.0.2");
    {
        CMirrorRequest request;
        for (WORD size : {WORD(1), WORD(128), WORD(1024), WORD(4)}) {
            ASSERT_TRUE(MirrorOnce(request, "127.0.0.2", size))
                << size << ": " << request.GetErrorCode();
            EXPECT_LT(request.GetRoundTrip(), kTimeout);
            EXPECT_TRUE(request.IsConnected());
        }
        EXPECT_TRUE(WaitUntil([&] { return Requests("127.0.0.2") == requests + 4; }, 5000));
        EXPECT_EQ(Opens("127.0.0.2"), opens + 1);
    }
    // Deleting the request closes its connection.
    EXPECT_TRUE(WaitUntil([&] { return Ends("127.0.0.2") == opens + 1; }, 5000)) << Log();
}

TEST_F(MirrorRequestTest, EachRequestAfterAFailureConnectsAgain)
{
    // A station that spoils every echo: each request fails and the next connects again.
    const int spoiled = Opens("127.0.0.11");
    CMirrorRequest bad;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(MirrorOnce(bad, "127.0.0.11"));
        EXPECT_EQ(bad.GetErrorCode(), 12206u);
    }
    EXPECT_TRUE(WaitUntil([&] { return Opens("127.0.0.11") == spoiled + 3; }, 5000)) << Log();

    // On one host: good, failed (the address cannot be written), good again on a new
    // connection.
    const int opens = Opens("127.0.0.2");
    CMirrorRequest request;
    EXPECT_TRUE(MirrorOnce(request, "127.0.0.2"));
    EXPECT_FALSE(request.Mirror("127.0.0.2", FALSE, kRemoteVelt, 0, 0x4000, 16, kTimeout));
    EXPECT_FALSE(request.IsConnected());
    EXPECT_TRUE(MirrorOnce(request, "127.0.0.2"));
    EXPECT_TRUE(MirrorOnce(request, "127.0.0.2"));
    EXPECT_TRUE(WaitUntil([&] { return Opens("127.0.0.2") == opens + 2; }, 5000)) << Log();
}

TEST_F(MirrorRequestTest, TimeOutEndsWithinOneSecondMore)
{
    // Silent station, a reply that comes too late, half a reply and then nothing, and a host
    // that never answers the connection, each with 1 s and 2 s: the failure comes after the
    // time-out and before the time-out plus one second.
    for (const char* host : {"127.0.0.4", "127.0.0.3", "127.0.0.14", "127.0.0.15"}) {
        for (DWORD timeout : {DWORD(1000), DWORD(2000)}) {
            CMirrorRequest request;
            const DWORD start = GetTickCount();
            EXPECT_FALSE(MirrorOnce(request, host, 16, timeout));
            const DWORD elapsed = GetTickCount() - start;
            EXPECT_EQ(request.GetErrorCode(), 10060u) << host;
            EXPECT_GE(elapsed + 50, timeout) << host;
            EXPECT_LT(elapsed, timeout + 1000) << host;
        }
    }
    // The slow station within a longer time-out answers.
    CMirrorRequest request;
    EXPECT_TRUE(MirrorOnce(request, "127.0.0.3", 16, kSlowDelay + 2000)) << request.GetErrorCode();
    EXPECT_GE(request.GetRoundTrip() + 50, kSlowDelay);
}

TEST_F(MirrorRequestTest, TimeOutOfZeroStillEnds)
{
    // The engine holds every wait to at least one second, whatever its caller passes.
    for (const char* host : {"127.0.0.4", "127.0.0.14", "127.0.0.15"}) {
        CMirrorRequest request;
        const DWORD start = GetTickCount();
        EXPECT_FALSE(MirrorOnce(request, host, 16, 0));
        EXPECT_EQ(request.GetErrorCode(), 10060u) << host;
        EXPECT_LT(GetTickCount() - start, 2000u) << host;
    }
}

TEST_F(MirrorRequestTest, StopFlagEndsTheWaitInProgress)
{
    // Another thread sets the flag while the request waits for a reply that never comes
    // whole, or for a connection that is never answered: the request fails at once with the
    // interrupted-call code, long before its 10 s time-out.
    for (const char* host : {"127.0.0.4", "127.0.0.14", "127.0.0.15"}) {
        std::atomic<bool> stop{false};
        CMirrorRequest request;
        request.SetStopFlag(&stop);
        std::thread timer([&stop] {
            Sleep(500);
            stop = true;
        });
        const DWORD start = GetTickCount();
        EXPECT_FALSE(MirrorOnce(request, host, 16, 10000));
        const DWORD elapsed = GetTickCount() - start;
        timer.join();
        EXPECT_EQ(request.GetErrorCode(), CMirrorRequest::kErrStopped) << host;
        EXPECT_EQ(CMirrorRequest::MirrorErrorText(request.GetErrorCode()), "Socket error #10004");
        EXPECT_GE(elapsed + 50, 500u) << host;
        EXPECT_LT(elapsed, 500 + CMirrorRequest::kStopPollMs + 400) << host;
        EXPECT_FALSE(request.IsConnected()) << host;
        // Stopped before it starts: nothing is waited for.
        EXPECT_FALSE(MirrorOnce(request, host, 16, 10000));
        EXPECT_EQ(request.GetErrorCode(), CMirrorRequest::kErrStopped) << host;
    }
    // A flag that stays clear changes nothing.
    std::atomic<bool> clear{false};
    CMirrorRequest request;
    request.SetStopFlag(&clear);
    EXPECT_TRUE(MirrorOnce(request, "127.0.0.12", 600)) << request.GetErrorCode();
}

TEST_F(MirrorRequestTest, ReplyInPieces)
{
    CMirrorRequest request;
    for (WORD size : {WORD(1), WORD(600)})
        EXPECT_TRUE(MirrorOnce(request, "127.0.0.12", size)) << request.GetErrorCode();
}

TEST_F(MirrorRequestTest, StationSeesTheRequestBytes)
{
    const std::string expected =
        "127.0.0.2 request #* 00 00 00 01 00 0C 00 F0 01 01 05 00 FA 00 00 01 02 03";
    const int before = Requests("127.0.0.2");
    CMirrorRequest request;
    ASSERT_TRUE(request.Mirror("127.0.0.2", FALSE, 0x0500, 0, 0x0100, 4, kTimeout));
    ASSERT_TRUE(WaitUntil([&] { return Requests("127.0.0.2") == before + 1; }, 5000));
    // The last request line of that station, without its connection number.
    std::istringstream lines(Log());
    std::string line, last;
    while (std::getline(lines, line))
        if (line.compare(0, 17, "127.0.0.2 request") == 0)
            last = line;
    const std::size_t hash = last.find('#');
    ASSERT_NE(hash, std::string::npos);
    last.replace(hash + 1, last.find(' ', hash) - hash - 1, "*");
    if (!last.empty() && last.back() == '\r')
        last.pop_back();
    EXPECT_EQ(last, expected);
}

TEST_F(MirrorRequestTest, HostNames)
{
    // A name looked up, and a text of digits and dots looked up by address; both reach the
    // station on 127.0.0.1 (from the hosts file: no query leaves the machine).
    for (const char* host : {"localhost", "127.0.0.1"}) {
        CMirrorRequest request;
        EXPECT_TRUE(request.Mirror(host, TRUE, kRemoteVelt, 4, kLocalVelt, 8, kTimeout))
            << host << ": " << request.GetErrorCode();
    }
    // Without the name flag the text is the address itself.
    CMirrorRequest request;
    EXPECT_FALSE(request.Mirror("localhost", FALSE, kRemoteVelt, 4, kLocalVelt, 8, kTimeout));
    EXPECT_EQ(request.GetErrorCode(), 10049u);
}

TEST_F(MirrorRequestTest, StationUsageOnAWrongArgument)
{
    for (const char* args : {"", "127.0.0.2=bogus", "10.0.0.1", "-D", "-D x 127.0.0.2"}) {
        ChildProcess bad;
        ASSERT_TRUE(bad.Start(StationExe(), args));
        EXPECT_EQ(bad.Wait(10000), 2u) << args;
    }
}

} // namespace
