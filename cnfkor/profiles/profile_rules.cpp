/*
 * Window-free helpers for the profile dialogs: naming a slot, choosing a new slot and the current
 * profile after a removal, building adapter lines, and matching a stored adapter name against the
 * kept ones.
 */
#include "cnfkor/profiles/profile_rules.h"

#include <cstdio>
#include <cstring>

std::string ProfileName(int n)
{
    if (n < 1 || n > kDrvInstanceCount)
        return std::string();
    char name[16];
    // n is known to be in 1..9 here, so "%02u" pads to two digits: 3 gives "KOR03".
    std::snprintf(name, sizeof(name), "KOR%02u", static_cast<unsigned>(n));
    return name;
}

int LowestFreeSlot(const std::int32_t present[kDrvInstanceCount])
{
    for (int slot = 0; slot < kDrvInstanceCount; ++slot)
        if (!present[slot])
            return slot;
    return -1;
}

int CurrentAfterRemoval(const std::int32_t present[kDrvInstanceCount], int current, int removed)
{
    int lowest = -1;
    // Walking down from the top slot leaves lowest at the smallest present slot. With only slots 2
    // and 5 present, it ends at 2.
    for (int slot = kDrvInstanceCount - 1; slot >= 0; --slot)
        if (present[slot])
            lowest = slot;
    if (lowest < 0)
        return -1;
    // A current slot that is out of range or no longer present also falls back to lowest.
    if (current == removed || current < 0 || current >= kDrvInstanceCount || !present[current])
        return lowest;
    return current;
}

std::string FormatAdapterLine(const char* ipAddress, const char* description)
{
    std::string address = std::string(ipAddress ? ipAddress : "") + "/";
    return address + "(" + (description ? description : "") + ")";
}

std::string FormatHostAddressLine(unsigned number, const std::uint8_t octets[4])
{
    char line[48];
    std::snprintf(line, sizeof(line), "ADAPTER%02u (%u.%u.%u.%u)", number, octets[0], octets[1],
                  octets[2], octets[3]);
    return line;
}

int FindAdapterByName(const char* const* names, std::size_t count, const char* stored)
{
    // An empty stored text never matches, not even an empty kept name.
    if (!names || !stored || !*stored)
        return -1;
    for (std::size_t i = 0; i < count; ++i)
        if (names[i] && std::strcmp(names[i], stored) == 0)
            return static_cast<int>(i);
    return -1;
}
