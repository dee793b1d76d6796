// The mirror frame: request bytes, reply checks in their order, error texts.
#include "cnfkor/diagnostics/mirror_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Returns the request as BuildMirrorRequest wrote it, cut to the returned length, so a refused
// request (length 0) gives an empty vector. The 0xCD fill means any byte inside the length that
// the builder left unwritten shows up as CD and fails the byte comparisons below.
Bytes Build(std::uint8_t local_net, std::uint8_t local_sta, std::uint8_t remote_net,
            std::uint8_t remote_sta, std::uint16_t gate, std::uint16_t n)
{
    Bytes frame(kMirrorFrameBufferSize, 0xCD);
    const std::size_t len = BuildMirrorRequest(local_net, local_sta, remote_net, remote_sta, gate,
                                               n, frame.data(), frame.size());
    frame.resize(len);
    return frame;
}

// The reply a well-behaved station sends for the example request (local 0.1, remote 0.5,
// gate 0, n = 4): the addresses swapped, then FB and the data bytes.
const Bytes kExampleReply = {0x00, 0x00, 0x00, 0x01, 0x00, 0x0B, 0x00, 0xF0, 0x05,
                             0x00, 0x01, 0x01, 0xFB, 0x00, 0x01, 0x02, 0x03};

TEST(MirrorFrame, ExampleRequestBytes)
{
    // Seven header bytes (transaction 0000, protocol 0001, length 000C, unit 00), then the 11-byte
    // datagram: the 5-byte address section F0 01 01 05 00, then FA 00, then the data 00 01 02 03.
    // The length 12 counts the unit byte plus the datagram.
    const Bytes expected = {0x00, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x00, 0xF0, 0x01,
                            0x01, 0x05, 0x00, 0xFA, 0x00, 0x00, 0x01, 0x02, 0x03};
    EXPECT_EQ(Build(0, 1, 0, 5, 0, 4), expected);
    // The reply is one byte shorter than the request (18 to 17), because the reply datagram has FB
    // followed directly by the data where the request has FA 00.
    EXPECT_EQ(MirrorReplyTotal(expected.size()), kExampleReply.size());
}

TEST(MirrorFrame, RequestSizesAndAddresses)
{
    // n = 1: payload FA 00 00.
    const Bytes one = Build(0, 1, 0, 5, 4, 1);
    // Gate 4 lands in the fifth address byte. The datagram is 5 + 2 + 1 = 8 bytes, so the length
    // field reads 9.
    const Bytes one_expected = {0x00, 0x00, 0x00, 0x01, 0x00, 0x09, 0x00, 0xF0,
                                0x01, 0x01, 0x05, 0x04, 0xFA, 0x00, 0x00};
    EXPECT_EQ(one, one_expected);

    // n = 1024: a 1031-byte datagram whose data run 00..FF four times.
    const Bytes big = Build(3, 2, 15, 63, 0, 1024);
    // 1031 = 5 address bytes + FA 00 + 1024 data bytes. Networks 3 and 15 and station 63 still use
    // the 5-byte section.
    ASSERT_EQ(big.size(), 7u + 1031u);
    EXPECT_EQ(big[4], 0x04);
    EXPECT_EQ(big[5], 0x08); // 1032 = unit byte + datagram
    // Data byte i comes after the 7-byte header, the 5-byte address section and FA 00.
    for (std::size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(big[7 + 5 + 2 + i], static_cast<std::uint8_t>(i % 256)) << i;

    // A network above 15 adds a 2-byte first-list entry, and the length field grows by 2.
    const Bytes far_local = Build(20, 1, 0, 5, 0, 4);
    // The first section byte becomes F1, and 29 14 follows the usual five bytes, 0x14 being
    // network 20. The length is 14 = 12 + 2.
    const Bytes far_local_expected = {0x00, 0x00, 0x00, 0x01, 0x00, 0x0E, 0x00, 0xF1, 0x01, 0x01,
                                      0x05, 0x00, 0x29, 0x14, 0xFA, 0x00, 0x00, 0x01, 0x02, 0x03};
    EXPECT_EQ(far_local, far_local_expected);
    const Bytes both_far = Build(20, 1, 127, 255, 4, 4);
    // With both networks above 15 the section grows to 9 bytes, so the frame is 22 bytes and the
    // length field reads 16.
    ASSERT_EQ(both_far.size(), 18u + 4u);
    EXPECT_EQ(both_far[5], 0x10);
    const Bytes both_far_section = {0xF1, 0x01, 0x01, 0xFF, 0x04, 0x21, 0x14, 0x39, 0x7F};
    EXPECT_EQ(Bytes(both_far.begin() + 7, both_far.begin() + 16), both_far_section);
}

TEST(MirrorFrame, RequestRefused)
{
    // Each case breaks one limit, or the datagram size, and takes the rest from the example
    // request. Every one must return 0 even though the buffer is full size.
    const struct {
        const char* name;
        std::uint8_t local_net, local_sta, remote_net, remote_sta;
        std::uint16_t gate, n;
    } cases[] = {
        {"local network 128", 128, 1, 0, 5, 0, 4},
        {"local station 64", 0, 64, 0, 5, 0, 4},
        {"local station 255", 0, 255, 0, 5, 0, 4},
        {"remote network 200", 0, 1, 200, 5, 0, 4},
        {"remote station 100", 0, 1, 0, 100, 0, 4},
        {"gate 256", 0, 1, 0, 5, 256, 4},
        {"gate 65535", 0, 1, 0, 5, 65535, 4},
        {"datagram one byte too large", 0, 1, 0, 5, 0, 1171},
        {"large with a long address section", 20, 1, 30, 5, 0, 1167},
        {"largest n", 0, 1, 0, 5, 0, 65535},
    };
    for (const auto& c : cases) {
        Bytes frame(kMirrorFrameBufferSize);
        EXPECT_EQ(BuildMirrorRequest(c.local_net, c.local_sta, c.remote_net, c.remote_sta, c.gate,
                                     c.n, frame.data(), frame.size()),
                  0u)
            << c.name;
    }
    // The largest datagrams that still fit the buffer.
    EXPECT_EQ(Build(0, 1, 0, 5, 0, 1170).size(), 7u + 1177u);
    // 1170 data bytes give a 5 + 2 + 1170 = 1177-byte datagram with the short section. With the
    // 9-byte section, 1166 bytes reach the same 1177. One byte more in either case is refused in
    // the table above.
    EXPECT_EQ(Build(20, 1, 30, 5, 0, 1166).size(), 7u + 1177u);
    // Station 254 on both sides, station 255 as the destination.
    EXPECT_EQ(Build(0, 254, 0, 254, 0, 4).size(), 18u);
    // Local stations 64 and 255 are refused above, while 254 is accepted on both sides. Station
    // 255 is accepted only as the remote station.
    EXPECT_EQ(Build(0, 1, 0, 255, 0, 4).size(), 18u);

    // A frame buffer one byte short of the request is refused and not written past.
    std::unique_ptr<std::uint8_t[]> small(new std::uint8_t[17]);
    // 17 bytes is one short of the 18-byte example and 18 fits exactly. A null buffer is refused
    // whatever size is claimed.
    EXPECT_EQ(BuildMirrorRequest(0, 1, 0, 5, 0, 4, small.get(), 17), 0u);
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[18]);
    EXPECT_EQ(BuildMirrorRequest(0, 1, 0, 5, 0, 4, exact.get(), 18), 18u);
    EXPECT_EQ(BuildMirrorRequest(0, 1, 0, 5, 0, 4, nullptr, 100), 0u);
}

TEST(MirrorFrame, ReplyHeaderChecksInOrder)
{
    const std::size_t total = kExampleReply.size();
    // An offset2 of 0 means there is no second change, since offset 0 is never a second target.
    // The paired cases break two fields and expect the code of the earlier check, which gives the
    // order length, transaction, protocol, unit.
    const struct {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        std::size_t offset2;
        std::uint8_t value2;
        std::uint32_t code;
    } cases[] = {
        {"good", 0, 0x00, 0, 0x00, 0},
        {"length one more", 5, 0x0C, 0, 0x00, kMirrorErrLength},
        {"length one less", 5, 0x0A, 0, 0x00, kMirrorErrLength},
        {"length high byte", 4, 0x01, 0, 0x00, kMirrorErrLength},
        {"transaction low byte", 1, 0x01, 0, 0x00, kMirrorErrTransaction},
        {"transaction high byte", 0, 0x80, 0, 0x00, kMirrorErrTransaction},
        {"protocol 0", 3, 0x00, 0, 0x00, kMirrorErrProtocol},
        {"protocol 0x0101", 2, 0x01, 0, 0x00, kMirrorErrProtocol},
        {"unit 1", 6, 0x01, 0, 0x00, kMirrorErrUnit},
        {"length before transaction", 5, 0x0C, 1, 0x01, kMirrorErrLength},
        {"transaction before protocol", 1, 0x01, 3, 0x02, kMirrorErrTransaction},
        {"protocol before unit", 3, 0x02, 6, 0xFF, kMirrorErrProtocol},
    };
    for (const auto& c : cases) {
        Bytes reply = kExampleReply;
        // The good case writes 00 over byte 0, which already holds 00.
        reply[c.offset] = c.value;
        if (c.offset2 != 0)
            reply[c.offset2] = c.value2;
        EXPECT_EQ(CheckMirrorReplyHeader(reply.data(), total), c.code) << c.name;
    }
    // The length field is compared with the expected total, not with what came in.
    EXPECT_EQ(CheckMirrorReplyHeader(kExampleReply.data(), total + 1), kMirrorErrLength);
    // The reply bytes are unchanged here, so the field's 11 mismatches an expected total of 18 and
    // one of 6 alike.
    EXPECT_EQ(CheckMirrorReplyHeader(kExampleReply.data(), 6), kMirrorErrLength);
}

TEST(MirrorFrame, ReplyDatagramChecks)
{
    // The example reply's datagram, taken after its 7 header bytes.
    const Bytes good(kExampleReply.begin() + 7, kExampleReply.end());
    // A broken address section gives the VELT address error before the code is looked at. A code
    // other than FB gives the reply-code error. Data that differ from 00 01 02 … or run short give
    // the echo error. Bytes after the n data bytes are accepted.
    const struct {
        const char* name;
        Bytes dtgr;
        std::uint16_t n;
        std::uint32_t code;
    } cases[] = {
        {"example reply", good, 4, 0},
        {"reply code FA",
         {0xF0, 0x05, 0x00, 0x01, 0x01, 0xFA, 0x00, 0x01, 0x02, 0x03},
         4,
         kMirrorErrReplyCode},
        {"one data byte changed",
         {0xF0, 0x05, 0x00, 0x01, 0x01, 0xFB, 0x00, 0x01, 0x07, 0x03},
         4,
         kMirrorErrEcho},
        {"request echoed as it was",
         {0xF0, 0x05, 0x00, 0x01, 0x01, 0xFB, 0x00, 0x00, 0x01, 0x02},
         4,
         kMirrorErrEcho},
        {"payload one byte short",
         {0xF0, 0x05, 0x00, 0x01, 0x01, 0xFB, 0x00, 0x01, 0x02},
         4,
         kMirrorErrEcho},
        {"code only", {0xF0, 0x05, 0x00, 0x01, 0x01, 0xFB}, 4, kMirrorErrEcho},
        {"no payload", {0xF0, 0x05, 0x00, 0x01, 0x01}, 4, kMirrorErrEcho},
        {"longer payload, data first",
         {0xF0, 0x05, 0x00, 0x01, 0x01, 0xFB, 0x00, 0x01, 0xEE},
         2,
         0},
        {"reply from a far network",
         {0xF1, 0x05, 0x00, 0x01, 0x01, 0x29, 0x14, 0xFB, 0x00, 0x01, 0x02, 0x03},
         4,
         0},
        {"address section cut short", {0xF0, 0x05, 0x00}, 4, kMirrorErrVeltAddress},
        {"first list without end",
         {0xF1, 0x05, 0x00, 0x01, 0x01, 0x21, 0x14, 0x31, 0x14},
         1,
         kMirrorErrVeltAddress},
        {"first list bad tag",
         {0xF1, 0x05, 0x00, 0x01, 0x01, 0x6A, 0x14, 0xFB, 0x00},
         1,
         kMirrorErrVeltAddress},
        {"prefix past the end", {0x10, 0x02, 0x40, 0xF0, 0x05}, 1, kMirrorErrVeltAddress},
        {"empty", {}, 1, kMirrorErrVeltAddress},
    };
    // The empty case still gets a one-byte allocation, but size 0 is what is passed.
    for (const auto& c : cases) {
        // Exactly the datagram's bytes on the heap: a read past them is caught.
        std::unique_ptr<std::uint8_t[]> dtgr(
            new std::uint8_t[c.dtgr.size() + (c.dtgr.empty() ? 1 : 0)]);
        std::copy(c.dtgr.begin(), c.dtgr.end(), dtgr.get());
        EXPECT_EQ(CheckMirrorReplyDatagram(dtgr.get(), c.dtgr.size(), c.n), c.code) << c.name;
    }
    // n = 1024: the data bytes wrap at 256.
    Bytes big = {0xF0, 0x05, 0x00, 0x01, 0x01, 0xFB};
    for (int i = 0; i < 1024; ++i)
        big.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(CheckMirrorReplyDatagram(big.data(), big.size(), 1024), 0u);
    // Data byte 256 must be 00 again after the wrap, so 01 there gives the echo error.
    big[6 + 256] = 0x01;
    EXPECT_EQ(CheckMirrorReplyDatagram(big.data(), big.size(), 1024), kMirrorErrEcho);
    // A null datagram of size 0 gives the same address error as the empty one.
    EXPECT_EQ(CheckMirrorReplyDatagram(nullptr, 0, 1), kMirrorErrVeltAddress);
}

TEST(MirrorFrame, ErrorTexts)
{
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {10060, "Request timed out"},
        {10061, "Connection refused by remote host"},
        {12000, "VELT address error"},
        {12201, "Invalid response"},
        {12202, "Invalid response"},
        {12203, "Invalid response"},
        {12204, "Invalid response"},
        {12205, "Invalid response"},
        {12206, "Invalid response"},
        {12207, "Connection closed by remote host"},
        {14, "Socket error #14"},
        {10049, "Socket error #10049"},
        {11001, "Socket error #11001"},
        {12200, "Socket error #12200"},
        {12208, "Socket error #12208"},
        {0, "Socket error #0"},
        {4294967295u, "Socket error #4294967295"},
    };
    // Codes 10060, 10061, 12000 and 12201 to 12207 have texts of their own. Every other code,
    // including the neighbours 12200 and 12208, 0 and the largest value, becomes "Socket error #"
    // followed by the decimal code.
    for (const auto& c : cases)
        EXPECT_EQ(MirrorErrorText(c.code), c.text) << c.code;
}

} // namespace
