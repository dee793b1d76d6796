// Which driver instance a listening TCP port belongs to, and which process therefore runs
// which instance. Portable: no <windows.h>.
//
// With `base` the family's base port, instances 1..5 listen on base, base+2, ... base+8 and
// instances 6..9 on base+40, base+42, ... base+46.
#pragma once

#include "shared/drv_block.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The port instance n (1..9) listens on; 0 for another n.
int InstancePort(int base, int instance);

// The instance (1..9) whose port this is, 0 when it is none. Only ports at an even distance
// from the base count (27721 or 27730 belong to no instance with the default base).
int InstanceForPort(int base, int port);

// A port as the listener table stores it (network order in the low 16 bits) in host order.
std::uint16_t PortFromNetworkOrder(std::uint32_t tablePort);

// One row of the system's listener table: local port as stored (network order) and the
// process that owns the socket.
struct LISTENER_ROW {
    std::uint32_t localPort;
    std::uint32_t owningPid;
};

// Fills table[0..8] (instance 1..9) with the owning process of the first listener on each
// instance's port, 0 where none listens. Every entry is written.
void SelectInstanceProcesses(int base, const LISTENER_ROW* rows, std::size_t count,
                             std::uint32_t table[kDrvInstanceCount]);

// "cannot start KOR0%x error %lx": the text shown when the launcher service refuses to start
// instance n; both numbers in hexadecimal.
std::string FormatStartRefusal(int instance, unsigned long error);
