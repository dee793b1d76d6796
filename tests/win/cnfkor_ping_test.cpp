// The ping engine against Wine's real ICMP library: echo of a loopback address, of a DNS
// entry (by name and by address), the reply record kept and archived; and, run by
// tests/silent_net.sh in a network namespace of its own that ignores echo requests, the time-out
// and a name that cannot be resolved. Without ICMP.DLL (the library disabled for the test's
// process) every request fails with 487.
#include "cnfkor/diagnostics/mirror_frame.h"
#include "cnfkor/diagnostics/name_lookup.h"
#include "cnfkor/diagnostics/ping.h"
#include "cnfkor/diagnostics/test_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class SocketsStarted : public ::testing::Environment
{
public:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(0, ::WSAStartup(MAKEWORD(1, 1), &data));
    }
    void TearDown() override { ::WSACleanup(); }
};
const auto* const g_sockets = ::testing::AddGlobalTestEnvironment(new SocketsStarted);

bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && std::strcmp(value, "1") == 0;
}

// The line the ping dialog lists for one request.
std::string Line(CPing& ping, int replies, const CPingResults& results)
{
    return replies
               ? cnfkor::PingReplyLine(results.m_strAddress, results.m_dwRoundTrip, results.m_byTtl)
               : cnfkor::ErrorLine(ping.LastErrorText());
}

class PingLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (EnvSet("KOR_PING_NO_ICMP") || EnvSet("KOR_SILENT_NETWORK"))
            GTEST_SKIP() << "runs on the machine's own network with ICMP.DLL";
        ASSERT_TRUE(ping.IsLoaded()) << "ICMP.DLL or its entry points missing";
    }
    CPing ping;
};

TEST_F(PingLoopback, AnswersWithTheLineOfTheList)
{
    CPingResults results;
    results.m_strAddress = "stale";
    ASSERT_EQ(1, ping.Ping("127.0.0.1", FALSE, &results, 128, 2000)) << ping.GetLastError();
    EXPECT_EQ("127.0.0.1", results.m_strAddress);
    EXPECT_GT(results.m_byTtl, 0);
    EXPECT_LT(results.m_dwRoundTrip, 2000u);
    std::string line = Line(ping, 1, results);
    char expected[96];
    std::snprintf(expected, sizeof(expected), "Ping: 127.0.0.1 Round Trip %lums TTL: %d",
                  static_cast<unsigned long>(results.m_dwRoundTrip), results.m_byTtl);
    EXPECT_EQ(expected, line);
    EXPECT_EQ("127.0.0.1", ping.GetAddressText());
}

TEST_F(PingLoopback, EverySizeFromOneToTheMaximum)
{
    for (WORD size : {1, 2, 128, 1024}) {
        CPingResults results;
        EXPECT_EQ(1, ping.Ping("127.0.0.1", FALSE, &results, size, 2000)) << size;
        EXPECT_EQ("127.0.0.1", results.m_strAddress) << size;
    }
    // Without a result object the count alone tells.
    EXPECT_EQ(1, ping.Ping("127.0.0.1", FALSE, nullptr, 128, 2000));
}

TEST_F(PingLoopback, DnsEntryIsLookedUpByNameOrByAddress)
{
    CPingResults results;
    ASSERT_EQ(1, ping.Ping("localhost", TRUE, &results, 128, 2000)) << ping.GetLastError();
    EXPECT_EQ("127.0.0.1", ping.GetAddressText()); // first address of the answer
    EXPECT_EQ("127.0.0.1", results.m_strAddress);

    // Digits and dots: looked up by address, and the text itself is kept.
    ASSERT_EQ(1, ping.Ping("127.0.0.1", TRUE, &results, 64, 2000)) << ping.GetLastError();
    EXPECT_EQ("127.0.0.1", ping.GetAddressText());

    // A non-DNS entry is taken as it stands, never looked up.
    ASSERT_TRUE(ping.Resolve("127.0.0.1", FALSE));
    EXPECT_EQ("127.0.0.1", ping.GetAddressText());
    ASSERT_TRUE(ping.Resolve("not-an-address", FALSE));
    EXPECT_EQ("not-an-address", ping.GetAddressText());
    ASSERT_TRUE(ping.Resolve(nullptr, TRUE));
    EXPECT_EQ("", ping.GetAddressText());
}

TEST(PingResults, KeepsTheReplyAndArchivesIt)
{
    ICMP_ECHO_REPLY reply = {};
    const BYTE address[4] = {10, 1, 2, 250};
    std::memcpy(&reply.Address, address, 4);
    reply.RoundTripTime = 17;
    reply.Options.Ttl = 128;
    CPingResults a(&reply);
    EXPECT_EQ("10.1.2.250", a.m_strAddress);
    EXPECT_EQ(17u, a.m_dwRoundTrip);
    EXPECT_EQ(128, a.m_byTtl);

    CPingResults b(a);
    EXPECT_EQ("10.1.2.250", b.m_strAddress);
    CPingResults c;
    c = a;
    EXPECT_EQ(17u, c.m_dwRoundTrip);
    c.SetReply(nullptr);
    EXPECT_EQ("", c.m_strAddress);
    EXPECT_EQ(0u, c.m_dwRoundTrip);
    EXPECT_EQ(0, c.m_byTtl);
    c.SetResults(&b);
    EXPECT_EQ(128, c.m_byTtl);
    c.SetResults(nullptr);
    EXPECT_EQ("", c.m_strAddress);

    // Address text in the archive's string form, then 4 bytes of round trip, 1 of TTL.
    std::vector<BYTE> bytes;
    {
        CArchive ar(bytes, CArchive::store);
        a.Serialize(ar);
    }
    EXPECT_EQ(
        (std::vector<BYTE>{10, '1', '0', '.', '1', '.', '2', '.', '2', '5', '0', 17, 0, 0, 0, 128}),
        bytes);
    CPingResults d;
    {
        CArchive ar(bytes, CArchive::load);
        d.Serialize(ar);
    }
    EXPECT_EQ("10.1.2.250", d.m_strAddress);
    EXPECT_EQ(17u, d.m_dwRoundTrip);
    EXPECT_EQ(128, d.m_byTtl);

    // An archive cut short leaves the result reset.
    bytes.pop_back();
    CArchive cut(bytes, CArchive::load);
    d.Serialize(cut);
    EXPECT_EQ("", d.m_strAddress);
    EXPECT_EQ(0u, d.m_dwRoundTrip);

    EXPECT_STREQ("CPingResults", d.GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(1u, d.GetRuntimeClass()->m_wSchema);
}

// An ICMP library of the test's own: every echo request gets the reply record it chose.
struct FakeIcmp {
    static ICMP_ECHO_REPLY reply;
    static DWORD replies;
    static HANDLE WINAPI Create() { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x1C)); }
    static BOOL WINAPI Close(HANDLE) { return TRUE; }
    static DWORD WINAPI Send(HANDLE, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION, LPVOID area,
                             DWORD size, DWORD)
    {
        if (size < sizeof reply)
            return 0;
        std::memcpy(area, &reply, sizeof reply);
        return replies;
    }
};
ICMP_ECHO_REPLY FakeIcmp::reply;
DWORD FakeIcmp::replies;

TEST(PingReplyStatus, AReplyThatIsNoEchoCountsAsLost)
{
    // A router's answer (unreachable, TTL expired...) is stored as a reply whose status is
    // not a success: the request is lost, and its line names the status.
    const struct {
        ULONG status;
        int replies;
        const char* line;
    } cases[] = {
        {IP_SUCCESS, 1, "Ping: 10.1.2.3 Round Trip 5ms TTL: 64"},
        {IP_DEST_NET_UNREACHABLE, 0, "ERROR: Destination net unreachable"},
        {IP_DEST_HOST_UNREACHABLE, 0, "ERROR: Destination host unreachable"},
        {IP_DEST_PORT_UNREACHABLE, 0, "ERROR: Destination port unreachable"},
        {IP_TTL_EXPIRED_TRANSIT, 0, "ERROR: TTL expired transit"},
        {IP_REQ_TIMED_OUT, 0, "ERROR: Request timed out"},
    };
    CPing ping(&FakeIcmp::Create, &FakeIcmp::Close, &FakeIcmp::Send);
    EXPECT_TRUE(ping.IsLoaded());
    for (const auto& c : cases) {
        FakeIcmp::reply = {};
        const BYTE from[4] = {10, 1, 2, 3};
        std::memcpy(&FakeIcmp::reply.Address, from, 4);
        FakeIcmp::reply.Status = c.status;
        FakeIcmp::reply.RoundTripTime = 5;
        FakeIcmp::reply.Options.Ttl = 64;
        FakeIcmp::replies = 1;
        CPingResults results;
        const int replies = ping.Ping("10.1.2.3", FALSE, &results, 32, 1000);
        EXPECT_EQ(c.replies, replies) << c.status;
        EXPECT_EQ(c.line, Line(ping, replies, results)) << c.status;
        if (!replies) {
            EXPECT_EQ(c.status, ping.GetLastError());
            EXPECT_EQ("", results.m_strAddress) << "a lost request leaves no result";
        }
    }
}

TEST(NameLookup, NoCodeFromTheNameServiceReadsAsHostNotFound)
{
    ::WSASetLastError(0);
    EXPECT_EQ(11001u, LastLookupError());
    EXPECT_EQ("Socket error #11001", MirrorErrorText(LastLookupError()));
    ::WSASetLastError(WSANO_DATA);
    EXPECT_EQ(11004u, LastLookupError());
}

// Run by tests/silent_net.sh: the test's own Wine session in a network namespace whose loopback
// ignores echo requests and which has no name server.
TEST(PingSilentNetwork, TimesOutAndUnknownNamesSendNothing)
{
    if (!EnvSet("KOR_SILENT_NETWORK"))
        GTEST_SKIP() << "needs the namespace of tests/silent_net.sh";
    CPing ping;
    ASSERT_TRUE(ping.IsLoaded());
    CPingResults results;
    DWORD start = ::GetTickCount();
    EXPECT_EQ(0, ping.Ping("127.0.0.1", FALSE, &results, 128, 1000));
    DWORD elapsed = ::GetTickCount() - start;
    EXPECT_EQ(11010u, ping.GetLastError());
    EXPECT_EQ("ERROR: Request timed out", Line(ping, 0, results));
    EXPECT_GE(elapsed, 900u) << "the request did not wait for its time-out";
    EXPECT_EQ("", results.m_strAddress);

    // A name the name service does not know: nothing is sent, the line says so.
    EXPECT_EQ(0, ping.Ping("no-such-station.invalid", TRUE, &results, 128, 1000));
    EXPECT_TRUE(ping.LookupFailed());
    EXPECT_EQ("ERROR: Host not found", Line(ping, 0, results));
    EXPECT_NE(0u, ping.GetLastError());
    // The next request of the run is a request again.
    EXPECT_EQ(0, ping.Ping("127.0.0.1", FALSE, &results, 16, 500));
    EXPECT_FALSE(ping.LookupFailed());
    EXPECT_EQ("ERROR: Request timed out", Line(ping, 0, results));
}

// Run with ICMP.DLL disabled for the process (WINEDLLOVERRIDES icmp=d).
TEST(PingWithoutIcmpLibrary, EveryRequestFailsWith487)
{
    if (!EnvSet("KOR_PING_NO_ICMP"))
        GTEST_SKIP() << "needs ICMP.DLL disabled for the process";
    CPing ping;
    EXPECT_FALSE(ping.IsLoaded());
    CPingResults results;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0, ping.Ping("127.0.0.1", FALSE, &results, 128, 1000));
        EXPECT_EQ(487u, ping.GetLastError());
        EXPECT_EQ("ERROR: Socket error 487", Line(ping, 0, results));
    }
}
} // namespace
