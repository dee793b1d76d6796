// The rules behind the profile dialogs that need no window: which slot a new profile takes,
// which profile becomes current after a removal, the adapter lines and the adapter matching.
// Portable: no <windows.h>.
#pragma once

#include "shared/drv_block.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Lines (and kept adapter names) a dialog's adapter list holds at most.
constexpr int kMaxAdapterLines = 256;

// "KOR%02u" of n; empty for n outside 1..9.
std::string ProfileName(int n);

// The lowest slot whose present flag is 0; -1 when all nine are taken.
int LowestFreeSlot(const std::int32_t present[kDrvInstanceCount]);

// The current slot after `removed` was taken out (present[] already says so): -1 when no
// profile is left, the lowest present slot when the removed one was current, else `current`.
int CurrentAfterRemoval(const std::int32_t present[kDrvInstanceCount], int current, int removed);

// The line of one adapter: its first IP address, "/", then the description in parentheses,
// e.g. "192.168.0.10/(Fast Ethernet Adapter)".
std::string FormatAdapterLine(const char* ipAddress, const char* description);

// A line of the host-address fallback: "ADAPTER%02u (%u.%u.%u.%u)" of number and the four
// octets, first octet first.
std::string FormatHostAddressLine(unsigned number, const std::uint8_t octets[4]);

// The position of the first of `count` names equal to `stored` (case-sensitive); -1 when
// none is, or when `stored` is empty.
int FindAdapterByName(const char* const* names, std::size_t count, const char* stored);
