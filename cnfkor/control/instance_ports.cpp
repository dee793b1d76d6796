#include "cnfkor/control/instance_ports.h"

#include <cstdio>

namespace
{
// Instances 1..5 from the base, 6..9 from base + 40, two ports apart.
constexpr int kLowInstances = 5;
constexpr int kHighOffset = 40;
} // namespace

int InstancePort(int base, int instance)
{
    if (instance < 1 || instance > kDrvInstanceCount)
        return 0;
    if (instance <= kLowInstances)
        return base + 2 * (instance - 1);
    return base + kHighOffset + 2 * (instance - kLowInstances - 1);
}

int InstanceForPort(int base, int port)
{
    int offset = port - base;
    if (offset < 0 || offset % 2 != 0)
        return 0;
    if (offset < 2 * kLowInstances)
        return offset / 2 + 1;
    if (offset >= kHighOffset && offset < kHighOffset + 2 * (kDrvInstanceCount - kLowInstances))
        return (offset - kHighOffset) / 2 + kLowInstances + 1;
    return 0;
}

std::uint16_t PortFromNetworkOrder(std::uint32_t tablePort)
{
    return static_cast<std::uint16_t>(((tablePort & 0xFFu) << 8) | ((tablePort >> 8) & 0xFFu));
}

void SelectInstanceProcesses(int base, const LISTENER_ROW* rows, std::size_t count,
                             std::uint32_t table[kDrvInstanceCount])
{
    for (int i = 0; i < kDrvInstanceCount; ++i)
        table[i] = 0;
    for (std::size_t r = 0; rows && r < count; ++r) {
        int instance = InstanceForPort(base, PortFromNetworkOrder(rows[r].localPort));
        if (instance != 0 && table[instance - 1] == 0)
            table[instance - 1] = rows[r].owningPid; // the first listener wins
    }
}

std::string FormatStartRefusal(int instance, unsigned long error)
{
    char text[64];
    std::snprintf(text, sizeof(text), "cannot start KOR0%x error %lx",
                  static_cast<unsigned>(instance), error);
    return text;
}
