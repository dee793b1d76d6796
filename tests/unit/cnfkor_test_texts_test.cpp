// The ping engine's pure pieces and the lines of the test dialogs.
#include "cnfkor/diagnostics/test_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cnfkor;

namespace
{
TEST(CnfKorPingTexts, StatusTable)
{
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {0, "Success"},
        {10060, "Request timed out"},
        {10061, "Connection refused by remote host"},
        {11001, "Buffer too small"},
        {11002, "Destination net unreachable"},
        {11003, "Destination host unreachable"},
        {11004, "Destination protocol unreachable"},
        {11005, "Destination port unreachable"},
        {11006, "No resources"},
        {11007, "Bad option"},
        {11008, "Hardware error"},
        {11009, "Packet too big"},
        {11010, "Request timed out"},
        {11011, "Bad request"},
        {11012, "Bad route"},
        {11013, "TTL expired transit"},
        {11014, "TTL expired reassembly"},
        {11015, "Parameter problem"},
        {11016, "Source quench"},
        {11017, "Option too big"},
        {11018, "Bad destination"},
        {11019, "Address deleted"},
        {11020, "Specific MTU change"},
        {11021, "MTU change"},
        {11050, "General failure"},
        {11255, "Pending"},
        // Engine-made codes and everything else.
        {487, "Socket error 487"},
        {6, "Socket error 6"},
        {1064, "Socket error 1064"},
        {11000, "Socket error 11000"},
        {11022, "Socket error 11022"},
        {11256, "Socket error 11256"},
        {0xFFFFFFFFu, "Socket error 4294967295"},
    };
    // Codes 0, 10060, 10061, 11001 to 11021, 11050 and 11255 have texts, and 11010 shares the
    // timed-out text of 10060. Any other code, including 11000, 11022 and 11256, becomes "Socket
    // error " followed by the decimal code, without the '#' of the mirror texts.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, PingStatusText(c.code)) << c.code;
}

TEST(CnfKorPingRequest, DataIsTheDigitsRepeatedWithoutTheLastByte)
{
    const std::uint8_t kCanary = 0xA5;
    for (std::uint16_t size : {1, 2, 10, 11, 128, 1024}) {
        std::vector<std::uint8_t> buf(size + 4u, kCanary);
        // FillPingRequest writes exactly size bytes: size - 1 digits cycling 0 to 9, then a 0
        // byte. The canary bytes past size show that nothing further is touched.
        FillPingRequest(buf.data(), size);
        std::string sent(buf.begin(), buf.begin() + static_cast<long>(PingDataLength(size)));
        std::string expected;
        for (std::size_t i = 0; i + 1 < size; ++i)
            expected += static_cast<char>('0' + i % 10);
        EXPECT_EQ(expected, sent) << size;
        EXPECT_EQ(0, buf[size - 1u]) << size;
        for (std::size_t i = size; i < buf.size(); ++i)
            EXPECT_EQ(kCanary, buf[i]) << size;
    }
    // The data length is the size less the closing byte, and 0 for sizes 0 and 1. Size 0 writes
    // nothing at all.
    EXPECT_EQ(127u, PingDataLength(128));
    EXPECT_EQ(0u, PingDataLength(1));
    EXPECT_EQ(0u, PingDataLength(0));
    std::uint8_t untouched = kCanary;
    FillPingRequest(&untouched, 0);
    EXPECT_EQ(kCanary, untouched);
    // 128 bytes: "0123456789" repeated, 127 of them.
    std::vector<std::uint8_t> req(128);
    FillPingRequest(req.data(), 128);
    // Byte 126 is '0' + 126 % 10 = '6'.
    EXPECT_EQ('6', req[126]);
}

TEST(CnfKorPingRequest, ReplyAreaHoldsRecordDataAndRoomForAnIcmpError)
{
    // The 28-byte reply record of the 32-bit platform.
    EXPECT_EQ(28u + 127u + 8u, PingReplyAreaSize(128, 28));
    EXPECT_EQ(28u + 0u + 8u, PingReplyAreaSize(1, 28));
    EXPECT_EQ(28u + 1023u + 8u, PingReplyAreaSize(1024, 28));
}

TEST(CnfKorHostLookup, DigitsAndDotsAreLookedUpByAddress)
{
    const struct {
        const char* text;
        bool byName;
    } cases[] = {
        {"127.0.0.1", false}, {"10.0.0", false},   {"", false},
        {"...", false},       {"localhost", true}, {"host-1", true},
        {"127.0.0.1 ", true}, {"1e3", true},       {"0x7f.1", true},
    };
    // Text made only of digits and dots, even empty or "...", is taken as an address. Any other
    // character, including a trailing space, needs a name lookup. Null needs none.
    for (const auto& c : cases)
        EXPECT_EQ(c.byName, NeedsNameLookup(c.text)) << c.text;
    EXPECT_FALSE(NeedsNameLookup(nullptr));
}

TEST(CnfKorTestLines, LinesOfTheReplyLists)
{
    // FormatHostIp prints the high byte first, and FormatWireAddress prints the bytes in memory
    // order.
    EXPECT_EQ("10.0.1.2", FormatHostIp(0x0A000102));
    EXPECT_EQ("255.255.255.255", FormatHostIp(0xFFFFFFFF));
    const std::uint8_t wire[4] = {127, 0, 0, 1};
    EXPECT_EQ("127.0.0.1", FormatWireAddress(wire));
    EXPECT_EQ("Ping: 127.0.0.1 Round Trip 0ms TTL: 64", PingReplyLine("127.0.0.1", 0, 64));
    EXPECT_EQ("Ping: 10.1.2.3 Round Trip 4294967295ms TTL: 255",
              PingReplyLine("10.1.2.3", 0xFFFFFFFF, 255));
    // The network, station and gate are joined by dots, followed by the round trip.
    EXPECT_EQ("Mirror: 0.5.0 Round Trip 16ms", MirrorReplyLine(0, 5, 0, 16));
    EXPECT_EQ("Mirror: 127.255.4 Round Trip 1ms", MirrorReplyLine(127, 255, 4, 1));
    EXPECT_EQ("ERROR: Request timed out", ErrorLine(PingStatusText(11010)));
    // A reply text is data, not a format.
    EXPECT_EQ("ERROR: %s %n", ErrorLine("%s %n"));
}

// Three formats: one with round trips when something was answered, one without them when every
// request was lost, and a text for when nothing was sent.
const SummaryTexts kSummary = {
    "Requests: %u, answered: %u, lost: %u (%u%%), round trip min/avg/max: %u/%u/%u ms",
    "Requests: %u, answered: %u, lost: %u (%u%%)",
    "No request sent",
};

TEST(CnfKorRunSummary, CountsAndRoundTrips)
{
    RunSummary s;
    EXPECT_EQ("No request sent", FormatRunSummary(kSummary, s));

    s.AddLoss();
    s.AddLoss();
    // With only losses the second format is used, since there are no round trips to show.
    EXPECT_EQ("Requests: 2, answered: 0, lost: 2 (100%)", FormatRunSummary(kSummary, s));

    s.Clear();
    s.AddAnswer(3);
    s.AddAnswer(1);
    s.AddLoss();
    s.AddAnswer(2);
    EXPECT_EQ(4u, s.Sent());
    EXPECT_EQ(3u, s.Answered());
    EXPECT_EQ(1u, s.Lost());
    // 1 of 4 lost is 25%, and the round trips 3, 1 and 2 give min 1, average 2 and max 3.
    EXPECT_EQ("Requests: 4, answered: 3, lost: 1 (25%), round trip min/avg/max: 1/2/3 ms",
              FormatRunSummary(kSummary, s));

    // Rounded to the nearest: 1 of 3 lost is 33 %, 2 of 3 is 67 %; average of 1 and 2 is 2.
    RunSummary t;
    t.AddAnswer(1);
    t.AddAnswer(2);
    t.AddLoss();
    EXPECT_EQ(33u, t.LostPercent());
    // The average of 1 and 2 is 1.5, which rounds up to 2.
    EXPECT_EQ(2u, t.AverageRoundTrip());
    RunSummary u;
    u.AddAnswer(0);
    u.AddLoss();
    u.AddLoss();
    EXPECT_EQ(67u, u.LostPercent());
    // A 0 ms answer still sets min and max, both to 0.
    EXPECT_EQ(0u, u.MinRoundTrip());
    EXPECT_EQ(0u, u.MaxRoundTrip());

    // Large round trips do not overflow the average.
    RunSummary v;
    for (int i = 0; i < 10; ++i)
        v.AddAnswer(0xFFFFFFF0u);
    // Ten round trips of 0xFFFFFFF0 would overflow a 32-bit sum, yet the average comes back as
    // that same value.
    EXPECT_EQ(0xFFFFFFF0u, v.AverageRoundTrip());
    EXPECT_EQ(0u, v.LostPercent());
}
} // namespace
