// Rules of the profile dialogs: the new profile's slot, the current profile after a removal,
// the adapter lines and the adapter matching of the bind dialog.
#include "cnfkor/profiles/profile_rules.h"

#include <gtest/gtest.h>

TEST(ProfileRules, Names)
{
    EXPECT_EQ("KOR01", ProfileName(1));
    EXPECT_EQ("KOR09", ProfileName(9));
    EXPECT_EQ("", ProfileName(0));
    EXPECT_EQ("", ProfileName(10));
    EXPECT_EQ("", ProfileName(-1));
}

TEST(ProfileRules, NewProfileTakesTheLowestFreeSlot)
{
    const struct {
        std::int32_t present[9];
        int slot;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{1, 1, 0, 1, 0, 0, 0, 0, 0}, 2}, // KOR01, KOR02, KOR04: KOR03
        {{1, 1, 1, 1, 1, 1, 1, 1, 0}, 8},
        {{0, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, LowestFreeSlot(c.present));
}

TEST(ProfileRules, CurrentProfileAfterARemoval)
{
    const struct {
        std::int32_t present[9]; // after the removal
        int current, removed, expected;
    } cases[] = {
        {{0, 0, 1, 0, 0, 0, 0, 0, 0}, 0, 0, 2},  // KOR01 current removed, KOR03 left
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, -1}, // the only profile
        {{1, 0, 1, 0, 0, 0, 0, 0, 0}, 2, 1, 2},  // another one removed: current stays
        {{0, 1, 0, 0, 0, 1, 0, 0, 0}, 8, 8, 1},
        {{0, 0, 0, 1, 0, 0, 0, 0, 0}, -1, 0, 3}, // no valid current before: lowest
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CurrentAfterRemoval(c.present, c.current, c.removed))
            << c.current << " " << c.removed;
}

TEST(ProfileRules, AdapterLines)
{
    EXPECT_EQ("192.168.0.10/(Fast Ethernet Adapter)",
              FormatAdapterLine("192.168.0.10", "Fast Ethernet Adapter"));
    EXPECT_EQ("0.0.0.0/()", FormatAdapterLine("0.0.0.0", ""));
    EXPECT_EQ("/()", FormatAdapterLine(nullptr, nullptr));
    const std::uint8_t a[4] = {10, 0, 0, 63};
    EXPECT_EQ("ADAPTER01 (10.0.0.63)", FormatHostAddressLine(1, a));
    const std::uint8_t b[4] = {255, 255, 255, 255};
    EXPECT_EQ("ADAPTER12 (255.255.255.255)", FormatHostAddressLine(12, b));
}

TEST(ProfileRules, StoredAdapterNameSelectsItsLine)
{
    const char* names[] = {"{AAA}", "{BBB}", "{CCC}", "{CCC}"};
    EXPECT_EQ(2, FindAdapterByName(names, 4, "{CCC}"));  // the first equal one
    EXPECT_EQ(-1, FindAdapterByName(names, 4, "{ccc}")); // case counts
    EXPECT_EQ(-1, FindAdapterByName(names, 4, "{CC"));
    EXPECT_EQ(-1, FindAdapterByName(names, 4, ""));
    EXPECT_EQ(-1, FindAdapterByName(names, 2, "{CCC}")); // beyond the count: not looked at
    EXPECT_EQ(-1, FindAdapterByName(nullptr, 4, "{AAA}"));
}
