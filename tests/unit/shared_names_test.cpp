// Object names, window title and the driver-state notification.
#include "shared/drv_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{

// Fill byte spread over the whole buffer before each call; any byte still equal to it afterwards
// was never written, so it marks where the formatter's writes stopped.
constexpr char kCanary = static_cast<char>(0xA5);
// Room for the longest expected name plus spare bytes for the canary check. That name is the
// 23-character stop-request name for pid 4294967295, plus its terminator.
constexpr std::size_t kBufSize = 64;

using NameFn = bool (*)(char*, std::size_t, std::int64_t);

// These adapters give every formatter one signature so the table can hold them. The value travels
// as int64 so one field carries both -1 and 4294967295, and each adapter narrows it to its
// formatter's type.
bool Mapping(char* b, std::size_t s, std::int64_t v)
{
    return FormatMappingName(b, s, static_cast<int>(v));
}
bool Exchange(char* b, std::size_t s, std::int64_t v)
{
    return FormatExchangeEventName(b, s, static_cast<int>(v));
}
bool StopRequest(char* b, std::size_t s, std::int64_t v)
{
    return FormatStopRequestEventName(b, s, static_cast<std::uint32_t>(v));
}
bool StopAck(char* b, std::size_t s, std::int64_t v)
{
    return FormatStopAckEventName(b, s, static_cast<int>(v));
}
bool MonitorMutex(char* b, std::size_t s, std::int64_t v)
{
    return FormatMonitorMutexName(b, s, static_cast<int>(v));
}
bool Title(char* b, std::size_t s, std::int64_t v)
{
    return FormatMonitorTitle(b, s, static_cast<int>(v));
}

struct NameCase {
    const char* what;
    NameFn fn;
    std::int64_t number;
    const char* expected; // nullptr: the number is refused
};

// Mapping, exchange and monitor-mutex names print their number as two uppercase hex digits (10
// gives 0A, 255 gives FF; 256 and negatives are refused). Stop-ack names and the title take 0 to 9
// as two digits, so 10 is refused.
const NameCase kNameCases[] = {
    {"mapping 1", Mapping, 1, "Global\\KORData01"},
    {"mapping 9", Mapping, 9, "Global\\KORData09"},
    {"mapping 0", Mapping, 0, "Global\\KORData00"},
    {"mapping 10", Mapping, 10, "Global\\KORData0A"},
    {"mapping 255", Mapping, 255, "Global\\KORDataFF"},
    {"mapping 256", Mapping, 256, nullptr},
    {"mapping -1", Mapping, -1, nullptr},
    {"exchange 1", Exchange, 1, "Global\\KOREVENTEXCHANGE01"},
    {"exchange 0x1A", Exchange, 0x1A, "Global\\KOREVENTEXCHANGE1A"},
    {"exchange -56", Exchange, -56, nullptr},
    {"stop request pid 1234", StopRequest, 1234, "Global\\KorIhm1234"},
    {"stop request pid 0", StopRequest, 0, "Global\\KorIhm0"},
    {"stop request pid max", StopRequest, 4294967295LL, "Global\\KorIhm4294967295"},
    {"stop ack 1", StopAck, 1, "Global\\KOR_EVENTIN_01"},
    {"stop ack 9", StopAck, 9, "Global\\KOR_EVENTIN_09"},
    {"stop ack 10", StopAck, 10, nullptr},
    {"stop ack -1", StopAck, -1, nullptr},
    {"monitor mutex 1", MonitorMutex, 1, "Global\\KorDrvMonitor01"},
    {"monitor mutex 0x1A", MonitorMutex, 0x1A, "Global\\KorDrvMonitor1A"},
    {"monitor mutex -1", MonitorMutex, -1, nullptr},
    {"title 2", Title, 2, "KOR Driver - KOR02"},
    {"title 0", Title, 0, "KOR Driver - KOR00"},
    {"title 10", Title, 10, nullptr},
};

// Bytes from `from` to the end of the buffer still hold the canary.
bool CanaryIntact(const char* buf, std::size_t from)
{
    for (std::size_t i = from; i < kBufSize; ++i) {
        if (buf[i] != kCanary)
            return false;
    }
    return true;
}

TEST(SharedNames, FormatsNamesAndRefusesNumbersOutOfRange)
{
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.what);
        char buf[kBufSize];
        std::memset(buf, kCanary, sizeof(buf));
        const bool ok = c.fn(buf, sizeof(buf), c.number);
        if (c.expected) {
            ASSERT_TRUE(ok);
            EXPECT_STREQ(buf, c.expected);
            // Nothing may change past the terminator. Global\KORData01 has 16 characters, so it
            // and its terminator fill bytes 0 to 16, and bytes 17 to 63 must still be canary.
            EXPECT_TRUE(CanaryIntact(buf, std::strlen(c.expected) + 1));
        } else {
            EXPECT_FALSE(ok);
            // A refused number must still leave a terminated empty string and touch nothing beyond
            // byte 0.
            EXPECT_STREQ(buf, "");
            EXPECT_TRUE(CanaryIntact(buf, 1));
        }
    }
}

// Every name in a buffer of exactly its length + 1 fits; one byte less fails, leaves an empty
// string, and writes nothing past the size given.
TEST(SharedNames, BufferSizeEdgesNeverOverrun)
{
    for (const NameCase& c : kNameCases) {
        if (!c.expected)
            continue;
        SCOPED_TRACE(c.what);
        // Exact capacity is length plus terminator, 17 for the 16-character KORData01 name.
        const std::size_t need = std::strlen(c.expected) + 1;
        char buf[kBufSize];

        std::memset(buf, kCanary, sizeof(buf));
        ASSERT_TRUE(c.fn(buf, need, c.number));
        EXPECT_STREQ(buf, c.expected);
        EXPECT_TRUE(CanaryIntact(buf, need));

        // Two sizes are tried: one byte short of the name, and a single byte that fits only a
        // terminator. Both must fail, terminate at byte 0, and leave every byte from size onward
        // untouched.
        for (std::size_t size : {need - 1, std::size_t{1}}) {
            std::memset(buf, kCanary, sizeof(buf));
            EXPECT_FALSE(c.fn(buf, size, c.number)) << "size " << size;
            EXPECT_EQ(buf[0], '\0') << "size " << size;
            EXPECT_TRUE(CanaryIntact(buf, size)) << "size " << size;
        }

        std::memset(buf, kCanary, sizeof(buf));
        // With size 0 not even a terminator may be written, and a null buffer must be refused
        // outright.
        EXPECT_FALSE(c.fn(buf, 0, c.number));
        EXPECT_TRUE(CanaryIntact(buf, 0));
        EXPECT_FALSE(c.fn(nullptr, need, c.number));
    }
}

TEST(SharedNames, DriverStateNotification)
{
    // The instance sits in the high 16 bits and the low 16 bits are all ones, so instance 9 gives
    // 0x0009FFFF. Each value must also parse back to its instance.
    struct {
        int instance;
        std::uint32_t wParam;
    } const cases[] = {{1, 0x0001FFFFu}, {9, 0x0009FFFFu}, {0, 0x0000FFFFu}};
    for (const auto& c : cases) {
        EXPECT_EQ(MakeDrvNotifyWParam(c.instance), c.wParam) << c.instance;
        // Starts at -1 so a parse that reports success without writing the instance fails the next
        // check.
        int instance = -1;
        ASSERT_TRUE(ParseDrvNotifyWParam(c.wParam, &instance)) << c.instance;
        EXPECT_EQ(instance, c.instance);
    }
    // Other command ids are not notifications, and leave the instance alone.
    for (std::uint32_t wParam : {0x0001FFFEu, 0x00010000u, 0xFFFF0001u}) {
        int instance = -1;
        // Each of these has a low word other than 0xFFFF, so none may parse.
        EXPECT_FALSE(ParseDrvNotifyWParam(wParam, &instance)) << std::hex << wParam;
        EXPECT_EQ(instance, -1);
    }
}

} // namespace
