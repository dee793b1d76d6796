// Instance ports and the choice of each instance's process from the listener table.
#include "cnfkor/control/instance_ports.h"

#include <gtest/gtest.h>

namespace
{
// A port as the system's table stores it: network order in the low 16 bits.
std::uint32_t Net(int port)
{
    return ((static_cast<std::uint32_t>(port) & 0xFF) << 8) | ((port >> 8) & 0xFF);
}
} // namespace

TEST(InstancePorts, PortOfEachInstanceFromTheBase)
{
    const int expected[] = {27720, 27722, 27724, 27726, 27728, 27760, 27762, 27764, 27766};
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(expected[n - 1], InstancePort(27720, n)) << n;
        EXPECT_EQ(n, InstanceForPort(27720, expected[n - 1])) << n;
        EXPECT_EQ(n, InstanceForPort(30080, InstancePort(30080, n))) << n;
    }
    EXPECT_EQ(0, InstancePort(27720, 0));
    EXPECT_EQ(0, InstancePort(27720, 10));
}

TEST(InstancePorts, PortsOfNoInstance)
{
    const struct {
        int base, port;
    } cases[] = {
        {27720, 27721}, {27720, 27730}, {27720, 27719}, {27720, 27759},
        {27720, 27761}, {27720, 27768}, {27720, 27740}, {27720, 0},
        {27720, 65535}, {27720, 27767}, {27721, 27722}, // odd base: its instances are at odd ports,
                                                        // never at this even one
    };
    for (const auto& c : cases)
        EXPECT_EQ(0, InstanceForPort(c.base, c.port)) << c.base << " " << c.port;
    // A base at an odd port still finds its instances two ports apart.
    EXPECT_EQ(1, InstanceForPort(27721, 27721));
    EXPECT_EQ(6, InstanceForPort(27721, 27761));
}

TEST(InstancePorts, TablePortsAreInNetworkOrder)
{
    EXPECT_EQ(27720, PortFromNetworkOrder(Net(27720)));
    EXPECT_EQ(0x1234, PortFromNetworkOrder(0x3412));
    // Only the low 16 bits carry the port.
    EXPECT_EQ(0x1234, PortFromNetworkOrder(0xABCD3412u));
}

TEST(InstanceProcesses, FirstListenerOfEachInstanceWins)
{
    const LISTENER_ROW rows[] = {
        {Net(135), 4},     {Net(27720), 100}, {Net(27720), 101}, // two on instance 1
        {Net(27721), 7},   {Net(27728), 105}, {Net(27730), 8},   {Net(27760), 106},
        {Net(27766), 109}, {Net(27724), 0},   {Net(27724), 103}, // no owner known, then one
    };
    std::uint32_t table[9];
    for (auto& t : table)
        t = 0xDEADBEEF;
    SelectInstanceProcesses(27720, rows, sizeof(rows) / sizeof(rows[0]), table);
    const std::uint32_t expected[9] = {100, 0, 103, 0, 105, 106, 0, 0, 109};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(expected[i], table[i]) << "instance " << i + 1;
}

TEST(InstanceProcesses, ReadAgainEachTimeFromTheBaseGiven)
{
    const LISTENER_ROW rows[] = {{Net(27720), 100}, {Net(30000), 200}};
    std::uint32_t table[9];
    SelectInstanceProcesses(30000, rows, 2, table);
    EXPECT_EQ(200u, table[0]);
    SelectInstanceProcesses(27720, rows, 2, table);
    EXPECT_EQ(100u, table[0]);
    // No rows: everything cleared.
    SelectInstanceProcesses(27720, nullptr, 5, table);
    for (auto t : table)
        EXPECT_EQ(0u, t);
}

TEST(InstanceControl, StartRefusalText)
{
    EXPECT_EQ("cannot start KOR03 error 2", FormatStartRefusal(3, 2));
    EXPECT_EQ("cannot start KOR09 error 41d", FormatStartRefusal(9, 1053));
    EXPECT_EQ("cannot start KOR01 error ffffffff", FormatStartRefusal(1, 0xFFFFFFFFul));
}
