// The registry store given values it did not write: other types and sizes than the layout's,
// texts longer than their fields, entry counts beyond the table, unreadable addresses.
// Whatever is stored, a load never writes past a field and never fails by a crash.
#include "cnfkor_registry_util.h"

#include <cstring>
#include <memory>
#include <string>

using namespace korregtest;

namespace
{

// Each test starts from a valid profile written through SaveProfile and then overwrites single
// values with SetRaw or SetText, so any failure points to the one altered value.
class KorRegistryBadInput : public RegistryTest
{
protected:
    // A valid profile of `entries` remote hosts in slot 0 (profile 1).
    void StoreProfile(int entries)
    {
        // Entry i gets Id "H0", "H1" and so on, Dynamic 1, Velt i and Ip 0x0A000000 + i, so entry
        // 0 holds exactly the Ip 0x0A000000 that the over-long text test checks.
        CKorConfigData doc;
        for (int i = 0; i < entries; ++i) {
            _ADDRESSASSOC h{};
            std::snprintf(h.Id, sizeof h.Id, "H%d", i);
            h.Dynamic = 1;
            h.Velt = static_cast<WORD>(i);
            h.Ip = 0x0A000000u + static_cast<DWORD>(i);
            doc.m_Connections[0].Add(h);
        }
        // An ASSERT inside this void helper only leaves the helper, so a failed save is reported
        // but the calling test still runs on.
        ASSERT_TRUE(registry.SaveProfile(doc, 0));
    }
};

TEST_F(KorRegistryBadInput, NumbersAreReadFromAnyTypeOfAtMostFourBytes)
{
    struct Case {
        const char* what;
        DWORD type;
        std::string bytes;
        bool ok;
        DWORD value;
    };
    // Numbers come from at most four bytes, read little-endian, whatever the type. The text "12"
    // with its zero is 3 bytes, 0x31 0x32 0x00, so it reads as 0x00003231. An empty binary reads
    // as 0, while six bytes of text or an eight-byte QWORD are refused.
    const Case cases[] = {
        {"DWORD", REG_DWORD, std::string("\x78\x56\x34\x12", 4), true, 0x12345678},
        {"text \"12\" (3 bytes)", REG_SZ, std::string("12", 3), true, 0x00003231},
        {"binary of 1 byte", REG_BINARY, std::string("\x05", 1), true, 5},
        {"binary of 2 bytes", REG_BINARY, std::string("\x01\x0C", 2), true, 0x0C01},
        {"DWORD of 2 bytes", REG_DWORD, std::string("\xAB\xCD", 2), true, 0xCDAB},
        {"empty binary", REG_BINARY, std::string(), true, 0},
        {"text \"27640\" (6 bytes)", REG_SZ, std::string("27640", 6), false, 0},
        {"QWORD", REG_QWORD, std::string("\x01\0\0\0\0\0\0\0", 8), false, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetRaw(Path("Values"), "V", c.type, c.bytes.data(),
                           static_cast<DWORD>(c.bytes.size())));
        // The sentinel shows that a refused read leaves the output untouched rather than zeroing
        // it.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(c.ok, registry.QueryDword("Values", "V", value) != FALSE) << c.what;
        EXPECT_EQ(c.ok ? c.value : 0xDEADBEEF, value) << c.what;
        // When the read is refused, GetProfileInt returns the default it was given, 0xFEED here.
        EXPECT_EQ(c.ok ? c.value : 0xFEEDu, registry.GetProfileInt("Values", "V", 0xFEED))
            << c.what;
    }
}

TEST_F(KorRegistryBadInput, NumericProfileValuesOfOtherTypes)
{
    StoreProfile(1);
    // A local address stored as a short text reads as its bytes; a longer text is unreadable,
    // and without it the profile does not load.
    ASSERT_TRUE(SetText(Path("Localhost1"), "Velt", "5"));
    CKorConfigData doc;
    EXPECT_TRUE(registry.LoadProfile(doc, 0));
    EXPECT_EQ(0x0035, doc.m_wLocalVelt[0]);
    ASSERT_TRUE(SetText(Path("Localhost1"), "Velt", "1.12"));
    EXPECT_FALSE(registry.LoadProfile(doc, 0));
    // Number stored as the text "3": its bytes read as 51, more entries than stored.
    StoreProfile(3);
    // The bytes of "3" read as 0x33, which is 51. The load fails at entry 3, but the three entries
    // already read stay in the document.
    ASSERT_TRUE(SetText(Path("Connections1"), "Number", "3"));
    EXPECT_FALSE(registry.LoadProfile(doc, 0));
    EXPECT_EQ(3, doc.m_Connections[0].GetSize());
}

TEST_F(KorRegistryBadInput, TextsAreReadFromAnyTypeUpToTheFirstZero)
{
    struct Case {
        const char* what;
        DWORD type;
        std::string bytes;
        std::string text;
    };
    // A value of any type yields the bytes before its first zero. A value with no zero at all, or
    // with no bytes at all, still reads successfully.
    const Case cases[] = {
        {"text", REG_SZ, std::string("abc", 4), "abc"},
        {"text without its zero", REG_SZ, std::string("abc", 3), "abc"},
        {"empty text", REG_SZ, std::string("", 1), ""},
        {"no bytes at all", REG_SZ, std::string(), ""},
        {"DWORD", REG_DWORD, std::string("ABC\0", 4), "ABC"},
        {"multi-text", REG_MULTI_SZ, std::string("one\0two\0\0", 9), "one"},
        {"binary", REG_BINARY, std::string("x\0y", 3), "x"},
        {"long text", REG_SZ, std::string(70000, 'L') + '\0', std::string(70000, 'L')},
        // Around the size that one read takes in; longer texts take a second read.
        {"255 bytes and the zero", REG_SZ, std::string(255, 'a') + '\0', std::string(255, 'a')},
        {"256 bytes without zero", REG_SZ, std::string(256, 'b'), std::string(256, 'b')},
        {"256 bytes and the zero", REG_SZ, std::string(256, 'c') + '\0', std::string(256, 'c')},
        {"257 bytes without zero", REG_BINARY, std::string(257, 'd'), std::string(257, 'd')},
        {"long, zero inside", REG_BINARY, std::string(300, 'e') + '\0' + "tail",
         std::string(300, 'e')},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetRaw(Path("Values"), "T", c.type, c.bytes.data(),
                           static_cast<DWORD>(c.bytes.size())));
        std::string text = "unchanged";
        EXPECT_TRUE(registry.QueryString("Values", "T", text)) << c.what;
        EXPECT_EQ(c.text, text) << c.what;
    }
    std::string text = "unchanged";
    // A value that does not exist returns false and leaves the caller's string as it was.
    EXPECT_FALSE(registry.QueryString("Values", "Missing", text));
    EXPECT_EQ("unchanged", text);
}

TEST_F(KorRegistryBadInput, OverlongTextsAreCutToTheirFields)
{
    struct Case {
        const char* what;
        std::string adapterName;
        std::string id;
        std::string expectedName;
        std::string expectedId;
    };
    // AdapterName keeps at most 259 characters and an Id at most 128. One character over is cut by
    // exactly one, and 70000 characters are cut to the same limits.
    const Case cases[] = {
        {"fit exactly", std::string(259, 'a'), std::string(128, 'i'), std::string(259, 'a'),
         std::string(128, 'i')},
        {"one over", std::string(260, 'b'), std::string(129, 'j'), std::string(259, 'b'),
         std::string(128, 'j')},
        {"300 / 200", std::string(300, 'c'), std::string(200, 'k'), std::string(259, 'c'),
         std::string(128, 'k')},
        {"70000", std::string(70000, 'd'), std::string(70000, 'l'), std::string(259, 'd'),
         std::string(128, 'l')},
    };
    for (const Case& c : cases) {
        // Each case starts again from a valid two-entry profile before its over-long texts replace
        // AdapterName and the first Id.
        StoreProfile(2);
        ASSERT_TRUE(SetText(Path("Localhost1"), "AdapterName", c.adapterName));
        ASSERT_TRUE(SetText(Path("Connections1"), "Id00", c.id));

        // Canaries: guards around the document and the neighbouring slot's name.
        struct Guarded {
            char before[32];
            CKorConfigData doc;
            char after[32];
        };
        // The document sits between two 32-byte guard arrays inside one heap object. Bytes of 0x5A
        // that change would show a write outside the document.
        std::unique_ptr<Guarded> g(new Guarded);
        std::memset(g->before, 0x5A, sizeof g->before);
        std::memset(g->after, 0x5A, sizeof g->after);
        // Slot 1's name is the field after slot 0's, so a write past slot 0 would overwrite
        // "neighbour".
        std::strcpy(g->doc.m_szAdapterName[1], "neighbour");
        EXPECT_TRUE(registry.LoadProfile(g->doc, 0)) << c.what;
        EXPECT_EQ(c.expectedName, g->doc.m_szAdapterName[0]) << c.what;
        EXPECT_STREQ("neighbour", g->doc.m_szAdapterName[1]) << c.what;
        ASSERT_EQ(2, g->doc.m_Connections[0].GetSize()) << c.what;
        const _ADDRESSASSOC& first = g->doc.m_Connections[0][0];
        EXPECT_EQ(c.expectedId, first.Id) << c.what;
        // These fields follow Id in the entry. If they kept their stored values, the cut Id did
        // not spill into them.
        EXPECT_EQ(0, first.UseDNS) << c.what; // the fields after Id hold their own values
        EXPECT_EQ(1, first.Dynamic) << c.what;
        EXPECT_EQ(0x0A000000u, first.Ip) << c.what;
        EXPECT_STREQ("H1", g->doc.m_Connections[0][1].Id) << c.what;
        for (unsigned char b : g->before)
            ASSERT_EQ(0x5A, b) << c.what;
        for (unsigned char b : g->after)
            ASSERT_EQ(0x5A, b) << c.what;

        // Saved again, the cut texts are what is written.
        ASSERT_TRUE(registry.SaveProfile(g->doc, 0));
        std::string stored;
        ASSERT_TRUE(GetText(Path("Localhost1"), "AdapterName", stored));
        EXPECT_EQ(c.expectedName, stored) << c.what;
        // The application tree is cleared so that the next case's values are not mixed with this
        // one's.
        DeleteTree(AppPath(), kView64);
    }
}

TEST_F(KorRegistryBadInput, EntryCountsOutsideTheTable)
{
    struct Case {
        const char* what;
        int stored;   // entries stored (with values for entry 64 when more than 64)
        DWORD number; // Number then stored
        bool ok;
        int loaded;
    };
    // A Number above 64 loads 64 entries and succeeds, as long as the entries exist. 1000 over
    // three stored entries fails after loading those three. Numbers that are negative as signed
    // values, such as -1 or 0x80000000, load no entries and succeed, as 0 does.
    const Case cases[] = {
        {"1000 over 65 stored", 65, 1000, true, 64}, {"65 over 65 stored", 65, 65, true, 64},
        {"1000 over 3 stored", 3, 1000, false, 3},   {"-1", 3, 0xFFFFFFFF, true, 0},
        {"most negative", 3, 0x80000000, true, 0},   {"0", 3, 0, true, 0},
    };
    for (const Case& c : cases) {
        // The tree is deleted first so that entry 64 from a 65-entry case cannot linger into a
        // three-entry case.
        DeleteTree(AppPath(), kView64);
        // The profile is saved with at most 64 entries, and a 65th entry, index 64, is then
        // written value by value. The load still stops at 64.
        StoreProfile(c.stored > 64 ? 64 : c.stored);
        if (c.stored > 64) {
            ASSERT_TRUE(SetText(Path("Connections1"), "Id64", "H64"));
            ASSERT_TRUE(SetDword(Path("Connections1"), "UseDNS64", 0));
            ASSERT_TRUE(SetDword(Path("Connections1"), "Velt64", 64));
            ASSERT_TRUE(SetText(Path("Connections1"), "Ip64", "10.0.0.64"));
        }
        ASSERT_TRUE(SetDword(Path("Connections1"), "Number", c.number));
        CKorConfigData doc;
        EXPECT_EQ(c.ok, registry.LoadProfile(doc, 0) != FALSE) << c.what;
        EXPECT_EQ(c.loaded, doc.m_Connections[0].GetSize()) << c.what;
    }
}

TEST_F(KorRegistryBadInput, UnreadableAddressesFailTheProfile)
{
    struct Case {
        const char* what;
        DWORD type;
        std::string bytes;
    };
    // Each case makes the second entry's address unreadable: a host name, only three numbers, a
    // DWORD instead of text, or blanks.
    const Case cases[] = {
        {"host name", REG_SZ, std::string("host.example", 13)},
        {"three numbers", REG_SZ, std::string("10.0.1", 7)},
        {"DWORD", REG_DWORD, std::string("\x01\0\0\x0A", 4)},
        {"blank", REG_SZ, std::string("   ", 4)},
    };
    for (const Case& c : cases) {
        StoreProfile(2);
        ASSERT_TRUE(SetRaw(Path("Connections1"), "Ip01", c.type, c.bytes.data(),
                           static_cast<DWORD>(c.bytes.size())));
        CKorConfigData doc;
        EXPECT_FALSE(registry.LoadProfile(doc, 0)) << c.what;
        // Entry 0 loads before Ip01 fails, so exactly one entry stays in the table.
        EXPECT_EQ(1, doc.m_Connections[0].GetSize()) << c.what; // entries read so far stay
    }
}

TEST_F(KorRegistryBadInput, OutOfRangeSlotsTouchNothing)
{
    CKorConfigData doc;
    // Slot 9 is refused as well as negative slots. INT_MIN is spelled -2147483647 - 1 because the
    // literal 2147483648 does not fit in an int.
    const int slots[] = {-1, 9, 1000, -2147483647 - 1};
    for (int slot : slots) {
        EXPECT_FALSE(registry.SaveProfile(doc, slot)) << slot;
        EXPECT_FALSE(registry.LoadProfile(doc, slot)) << slot;
        EXPECT_FALSE(registry.DeleteProfileKeys(slot)) << slot;
    }
    // No failed call created even the company key, so nothing was written for these slots.
    EXPECT_FALSE(KeyExists(CompanyPath(), kView64));
}

} // namespace
