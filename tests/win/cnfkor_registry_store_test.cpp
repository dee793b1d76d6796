// The registry store against Wine's real registry: profiles, the remote-host tables, the test
// options, profile deletion and the loading of all slots.
#include "cnfkor_registry_util.h"

#include "cnfkor/config/kor_globals.h"
#include "cnfkor/config/kor_model.h"
#include "tests/unit/cnfkor_memory_store.h"

#include <cstring>
#include <memory>
#include <string>

using namespace korregtest;
using kortest::Host;

namespace
{

// Writes an entry's values straight into the registry, as another program might have.
void StoreEntry(const std::string& path, int i, const char* id, DWORD useDns, DWORD velt,
                const char* ip)
{
    // Holds the two-digit index suffix: "%02i" turns 3 into "03", so the names come out as "Id03",
    // "UseDNS03" and so on, the same form the store's own save writes ("Id00", "Velt01" in the
    // first test).
    char n[8];
    std::snprintf(n, sizeof n, "%02i", i);
    // NoDyn is not written here; the caller writes or deletes it for each case, so one helper
    // covers both the present and the absent value.
    ASSERT_TRUE(SetText(path, std::string("Id") + n, id));
    ASSERT_TRUE(SetDword(path, std::string("UseDNS") + n, useDns));
    ASSERT_TRUE(SetDword(path, std::string("Velt") + n, velt));
    ASSERT_TRUE(SetText(path, std::string("Ip") + n, ip));
}

// Adds nothing to RegistryTest; it only gives these tests a fixture name of their own.
class KorRegistryStore : public RegistryTest
{
};

TEST_F(KorRegistryStore, SavedProfileLandsInTheLayoutAndLoadsBack)
{
    CKorConfigData doc;
    doc.m_wLocalVelt[4] = 0x0C01;
    doc.m_wAdapter[4] = 3;
    doc.m_dwIpFixed[4] = 0xA5A5A5A5;
    std::strcpy(doc.m_szAdapterName[4], "Realtek PCIe GbE Family Controller");
    doc.m_Connections[4].Add(Host("HOST1", 0, 1, 0x0705, 0xC0A8010A));
    doc.m_Connections[4].Add(Host("far.example.org", 1, 0, 0xFF02, 0));
    ASSERT_TRUE(registry.SaveProfile(doc, 4));

    struct Dword {
        const char* key;
        const char* name;
        DWORD value;
    };
    const Dword dwords[] = {
        {"Localhost5", "Velt", 0x0C01},        {"Localhost5", "Adapter", 3},
        {"Localhost5", "IpFixed", 0xA5A5A5A5}, {"Connections5", "Number", 2},
        {"Connections5", "NoDyn00", 0},        {"Connections5", "UseDNS00", 0},
        {"Connections5", "Velt00", 0x0705},    {"Connections5", "NoDyn01", 1},
        {"Connections5", "UseDNS01", 1},       {"Connections5", "Velt01", 0xFF02},
    };
    for (const Dword& d : dwords) {
        // The sentinel makes a value that GetDword did not fill in fail the EXPECT_EQ instead of
        // matching by chance.
        DWORD value = 0xDEADBEEF;
        EXPECT_TRUE(GetDword(Path(d.key), d.name, value)) << d.key << '\\' << d.name;
        EXPECT_EQ(d.value, value) << d.key << '\\' << d.name;
    }
    struct Text {
        const char* key;
        const char* name;
        const char* text;
    };
    const Text texts[] = {
        {"Localhost5", "AdapterName", "Realtek PCIe GbE Family Controller"},
        {"Connections5", "Id00", "HOST1"},
        {"Connections5", "Ip00", "192.168.1.10"},
        {"Connections5", "Id01", "far.example.org"},
        {"Connections5", "Ip01", "0.0.0.0"},
    };
    for (const Text& t : texts) {
        std::string text;
        EXPECT_TRUE(GetText(Path(t.key), t.name, text)) << t.key << '\\' << t.name;
        EXPECT_EQ(t.text, text) << t.key << '\\' << t.name;
    }

    // A fresh document, so every value checked below can only have come from the registry and not
    // from doc.
    CKorConfigData loaded;
    ASSERT_TRUE(registry.LoadProfile(loaded, 4));
    EXPECT_EQ(0x0C01, loaded.m_wLocalVelt[4]);
    EXPECT_EQ(3, loaded.m_wAdapter[4]);
    EXPECT_EQ(0xA5A5A5A5u, loaded.m_dwIpFixed[4]);
    EXPECT_STREQ("Realtek PCIe GbE Family Controller", loaded.m_szAdapterName[4]);
    ASSERT_EQ(2, loaded.m_Connections[4].GetSize());
    const _ADDRESSASSOC& b = loaded.m_Connections[4][1];
    EXPECT_STREQ("far.example.org", b.Id);
    EXPECT_EQ(1, b.UseDNS);
    EXPECT_EQ(0, b.Dynamic);
    EXPECT_EQ(0xFF02, b.Velt);
    EXPECT_EQ(0u, b.Ip);
    // The first host shows the inversion on the way back: NoDyn00 0 loads as Dynamic 1.
    EXPECT_EQ(0xC0A8010Au, loaded.m_Connections[4][0].Ip);
    EXPECT_EQ(1, loaded.m_Connections[4][0].Dynamic);
}

// With no application key, LoadProfile fails without creating the company key in either the 64-bit
// or the 32-bit view.
TEST_F(KorRegistryStore, MissingLocalhostLoadsAbsentAndCreatesNothing)
{
    CKorConfigData doc;
    // No application key at all.
    EXPECT_FALSE(registry.LoadProfile(doc, 0));
    EXPECT_FALSE(KeyExists(CompanyPath(), kView64));
    EXPECT_FALSE(KeyExists(CompanyPath(), kView32));
    // Application key present, profile 1 absent; profile 2 present.
    ASSERT_TRUE(registry.SaveTestOptions(doc));
    doc.m_wLocalVelt[1] = 7;
    ASSERT_TRUE(registry.SaveProfile(doc, 1));
    // A sentinel in slot 0: the failed load of the absent profile must leave it as it was.
    doc.m_wLocalVelt[0] = 0x1234;
    EXPECT_FALSE(registry.LoadProfile(doc, 0));
    EXPECT_EQ(0x1234, doc.m_wLocalVelt[0]);
    // Loading slot 0 neither created Localhost1 nor Connections1.
    EXPECT_FALSE(KeyExists(Path("Localhost1"), kView64));
    EXPECT_FALSE(KeyExists(Path("Connections1"), kView64));
    EXPECT_TRUE(registry.LoadProfile(doc, 1));
    EXPECT_EQ(7, doc.m_wLocalVelt[1]);
}

// The profile is read in steps. Localhost values are read before the Connections key, so a later
// failure keeps them, as m_wLocalVelt[0] shows. The existing remote-host table survives until
// Number has been read, and Number 0 then empties it.
TEST_F(KorRegistryStore, MissingNumberFailsTheProfile)
{
    ASSERT_TRUE(SetDword(Path("Localhost1"), "Velt", 0x0201));
    ASSERT_TRUE(SetDword(Path("Localhost1"), "Adapter", 1));
    CKorConfigData doc;
    // An entry that only a load which reached Number could remove.
    doc.m_Connections[0].Add(Host("KEPT", 0, 1, 1, 1));
    EXPECT_FALSE(registry.LoadProfile(doc, 0)); // no Connections1 key
    EXPECT_FALSE(KeyExists(Path("Connections1"), kView64));
    // Creates Connections1 with an unrelated value, so the key exists but still has no Number.
    ASSERT_TRUE(SetDword(Path("Connections1"), "Other", 1));
    EXPECT_FALSE(registry.LoadProfile(doc, 0)); // the key without Number
    EXPECT_EQ(0x0201, doc.m_wLocalVelt[0]);
    ASSERT_EQ(1, doc.m_Connections[0].GetSize()); // the table is emptied only after Number
    ASSERT_TRUE(SetDword(Path("Connections1"), "Number", 0));
    EXPECT_TRUE(registry.LoadProfile(doc, 0));
    EXPECT_EQ(0, doc.m_Connections[0].GetSize());
}

// Each case stores one entry as another program might. With no NoDyn00, Dynamic comes out as 1.
// "010" is read as octal 8, giving 0x08000001, and NoDyn 1 gives Dynamic 0. "0x7f" is read as hex
// 0x7F. Three numbers, a host name or an empty text fail the whole profile.
TEST_F(KorRegistryStore, EntryValuesStoredByAnotherProgram)
{
    struct Case {
        const char* ip;  // Ip00 text
        bool storeNoDyn; // NoDyn00 present
        DWORD noDyn;     // its value
        bool ok;
        DWORD expectedIp;
        int expectedDynamic;
    };
    const Case cases[] = {
        {"10.0.0.1", false, 0, true, 0x0A000001, 1}, // no NoDyn: automatic detection
        {"010.0.0.1", true, 1, true, 0x08000001, 0}, // octal first octet
        {"0x7f.0.0.1", true, 0, true, 0x7F000001, 1},
        {"10.0.1", true, 0, false, 0, 0}, // three numbers fail the profile
        {"host.example", true, 0, false, 0, 0},
        {"", true, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Every case rewrites the same keys. The NoDyn00 delete clears a value an earlier
        // iteration may have written, so "absent" is really absent.
        const std::string conn = Path("Connections2");
        ASSERT_TRUE(SetDword(Path("Localhost2"), "Velt", 1));
        ASSERT_TRUE(SetDword(Path("Localhost2"), "Adapter", 0));
        ASSERT_TRUE(SetDword(conn, "Number", 1));
        StoreEntry(conn, 0, "HOST", 0, 0x0203, c.ip);
        if (c.storeNoDyn) {
            ASSERT_TRUE(SetDword(conn, "NoDyn00", c.noDyn));
        } else {
            DeleteValue(conn, "NoDyn00");
        }
        // A fresh document per case; on failure the table must stay empty, so an entry that did
        // not parse is never added.
        CKorConfigData doc;
        EXPECT_EQ(c.ok, registry.LoadProfile(doc, 1) != FALSE) << c.ip;
        if (c.ok) {
            ASSERT_EQ(1, doc.m_Connections[1].GetSize()) << c.ip;
            EXPECT_EQ(c.expectedIp, doc.m_Connections[1][0].Ip) << c.ip;
            EXPECT_EQ(c.expectedDynamic, doc.m_Connections[1][0].Dynamic) << c.ip;
            EXPECT_EQ(0x0203, doc.m_Connections[1][0].Velt);
        } else {
            EXPECT_EQ(0, doc.m_Connections[1].GetSize()) << c.ip;
        }
    }
}

// Saving 5 entries and then 3 sets Number to 3 but leaves entries 03 and 04 in the key. The load
// reads only the first Number entries, so the stale ones are never seen.
TEST_F(KorRegistryStore, ShorterTableSavedOverALongerOneLeavesTheRestUnread)
{
    CKorConfigData doc;
    for (int i = 0; i < 5; ++i)
        doc.m_Connections[0].Add(
            Host(("H" + std::to_string(i)).c_str(), 0, 1, static_cast<WORD>(i), 0x0A000001u + i));
    ASSERT_TRUE(registry.SaveProfile(doc, 0));
    // Truncates the table to H0, H1 and H2.
    doc.m_Connections[0].SetSize(3);
    ASSERT_TRUE(registry.SaveProfile(doc, 0));

    DWORD number = 0;
    ASSERT_TRUE(GetDword(Path("Connections1"), "Number", number));
    EXPECT_EQ(3u, number);
    const char* const left[] = {"Id03", "NoDyn03", "UseDNS03", "Velt03", "Ip03",
                                "Id04", "NoDyn04", "UseDNS04", "Velt04", "Ip04"};
    for (const char* name : left)
        EXPECT_TRUE(ValueExists(Path("Connections1"), name)) << name;

    CKorConfigData loaded;
    ASSERT_TRUE(registry.LoadProfile(loaded, 0));
    ASSERT_EQ(3, loaded.m_Connections[0].GetSize());
    // The last entry read is index 2, H2, and not one of the stale entries left after it.
    EXPECT_STREQ("H2", loaded.m_Connections[0][2].Id);
}

// Six options in two keys, loaded all or nothing. In the control case all six are read. Removing
// one value (Mirror Count or Ping Timeout), writing the marker value into one (Mirror Timeout or
// Ping Count), or writing no Ping key at all makes LoadTestOptionsOrDefaults return false. In
// every such case all six fields get the defaults 2, 128 and 2 per group.
TEST_F(KorRegistryStore, TestOptionsAllOrNothing)
{
    const char* const names[6][2] = {{"Mirror", "Count"}, {"Mirror", "Size"}, {"Mirror", "Timeout"},
                                     {"Ping", "Count"},   {"Ping", "Size"},   {"Ping", "Timeout"}};
    const DWORD stored[6] = {5, 512, 4, 7, 256, 9};
    enum Change { None, Missing, Marker };
    struct Case {
        int which; // option changed, -1 none
        Change change;
        bool mirrorOnly; // the Ping key not written at all
        bool loaded;
    };
    const Case cases[] = {
        {-1, None, false, true},   {0, Missing, false, false}, {5, Missing, false, false},
        {2, Marker, false, false}, {3, Marker, false, false},  {-1, None, true, false},
    };
    for (const Case& c : cases) {
        // Clears the application key in the 64-bit view so no value from the previous case
        // survives.
        DeleteTree(AppPath(), kView64);
        for (int i = 0; i < 6; ++i) {
            if (c.mirrorOnly && i >= 3)
                continue;
            if (i == c.which && c.change == Missing)
                continue;
            // In the Marker case, this option's stored value is replaced by the marker.
            DWORD value = i == c.which && c.change == Marker ? 0xFFFFAAAA : stored[i];
            ASSERT_TRUE(SetDword(Path(names[i][0]), names[i][1], value));
        }
        CKorConfigData doc;
        // Presetting 77 shows that a failed load overwrites every field with its default instead
        // of leaving old or partly read values.
        doc.m_wMirrorCount = doc.m_wMirrorSize = doc.m_wMirrorTimeout = 77;
        doc.m_wPingCount = doc.m_wPingSize = doc.m_wPingTimeout = 77;
        EXPECT_EQ(c.loaded, LoadTestOptionsOrDefaults(doc, registry)) << c.which;
        const WORD got[6] = {doc.m_wMirrorCount, doc.m_wMirrorSize, doc.m_wMirrorTimeout,
                             doc.m_wPingCount,   doc.m_wPingSize,   doc.m_wPingTimeout};
        const WORD defaults[6] = {2, 128, 2, 2, 128, 2};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.loaded ? stored[i] : defaults[i], got[i]) << c.which << ' ' << i;
    }
}

// On an empty registry LoadTestOptions returns false, yet reading through the section key leaves
// the Mirror key behind.
TEST_F(KorRegistryStore, TestOptionsWrittenAsDwordsAndEmptyRegistryGivesDefaults)
{
    CKorConfigData doc;
    EXPECT_FALSE(registry.LoadTestOptions(doc));
    // The read went through the section key: it created the Mirror key.
    EXPECT_TRUE(KeyExists(Path("Mirror"), kView64));

    doc.m_wMirrorCount = 10;
    doc.m_wMirrorSize = 1024;
    doc.m_wMirrorTimeout = 1;
    doc.m_wPingCount = 1;
    doc.m_wPingSize = 1;
    doc.m_wPingTimeout = 10;
    // The WORD fields are written as REG_DWORD values, which GetDword reads back below.
    ASSERT_TRUE(registry.SaveTestOptions(doc));
    DWORD value = 0;
    ASSERT_TRUE(GetDword(Path("Mirror"), "Size", value));
    EXPECT_EQ(1024u, value);
    ASSERT_TRUE(GetDword(Path("Ping"), "Timeout", value));
    EXPECT_EQ(10u, value);
    CKorConfigData loaded;
    ASSERT_TRUE(registry.LoadTestOptions(loaded));
    EXPECT_EQ(1024, loaded.m_wMirrorSize);
    EXPECT_EQ(10, loaded.m_wPingTimeout);
    EXPECT_EQ(10, loaded.m_wMirrorCount);
}

// Slot 5 owns Localhost6 and Connections6. Both present: TRUE and both gone. Only Connections6:
// FALSE and Connections6 stays, so nothing is deleted once the Localhost step fails. Only
// Localhost6: FALSE, but Localhost6 is gone. Localhost6 with a subkey: FALSE and both keys stay.
TEST_F(KorRegistryStore, DeleteProfileKeys)
{
    struct Case {
        bool localhost, connections, localhostChild;
        BOOL ok;
        bool localhostLeft, connectionsLeft;
    };
    const Case cases[] = {
        {true, true, false, TRUE, false, false},
        {false, true, false, FALSE, false, true}, // Localhost already gone: Connections stays
        {true, false, false, FALSE, false, false},
        {true, true, true, FALSE, true, true}, // a key with a subkey is not deleted
    };
    for (const Case& c : cases) {
        DeleteTree(AppPath(), kView64);
        if (c.localhost) {
            ASSERT_TRUE(SetDword(Path("Localhost6"), "Velt", 1));
        }
        if (c.localhostChild) {
            ASSERT_TRUE(SetDword(Path("Localhost6\\Child"), "X", 1));
        }
        if (c.connections) {
            ASSERT_TRUE(SetDword(Path("Connections6"), "Number", 0));
        }
        // Localhost5 belongs to slot 4 and must survive every case.
        ASSERT_TRUE(SetDword(Path("Localhost5"), "Velt", 1)); // a neighbour, never touched
        EXPECT_EQ(c.ok, registry.DeleteProfileKeys(5));
        EXPECT_EQ(c.localhostLeft, KeyExists(Path("Localhost6"), kView64));
        EXPECT_EQ(c.connectionsLeft, KeyExists(Path("Connections6"), kView64));
        EXPECT_TRUE(KeyExists(Path("Localhost5"), kView64));
    }
    // Slot numbers below 0 and slot 9 are refused.
    EXPECT_FALSE(registry.DeleteProfileKeys(-1));
    EXPECT_FALSE(registry.DeleteProfileKeys(9));
}

// Slots 1 and 4 are saved in full. Slot 6 has Localhost7 but no Connections7, so it counts as
// absent while the Velt it read stays. The expected base port 30080 is FirstPort 30000 plus 80;
// with no FirstPort it is 27720. The current profile is the lowest present slot, 1, and the count
// is 2.
TEST_F(KorRegistryStore, LoadAllProfilesPicksTheLowestPresentSlot)
{
    CKorConfigData doc;
    doc.m_wLocalVelt[1] = 0x0102;
    doc.m_wLocalVelt[4] = 0x0105;
    ASSERT_TRUE(registry.SaveProfile(doc, 1));
    ASSERT_TRUE(registry.SaveProfile(doc, 4));
    // Slot 6 fails to load (no Connections7): absent, but what it read stays.
    ASSERT_TRUE(SetDword(Path("Localhost7"), "Velt", 0x0107));
    ASSERT_TRUE(SetDword(Path("Localhost7"), "Adapter", 1));
    // FirstPort is written under the driver family key in the 32-bit view, unlike the profile
    // keys.
    ASSERT_TRUE(SetDword(FamilyKey(), "FirstPort", 30000, kView32));

    CKorConfigData loaded;
    // Every present flag is preset to 1, so the checks below show that the load clears the flags
    // of absent slots.
    for (int slot = 0; slot < kDrvInstanceCount; ++slot)
        loaded.m_bPresent[slot] = 1;
    // The globals are preset to 77 so the expectations prove that LoadAllProfiles sets them.
    g_nCurrentProfile = 77;
    g_nProfileCount = 77;
    LoadAllProfiles(loaded, registry);
    EXPECT_EQ(2, g_nProfileCount);
    EXPECT_EQ(1, g_nCurrentProfile);
    EXPECT_EQ(30080, g_nBasePort);
    for (int slot = 0; slot < kDrvInstanceCount; ++slot)
        EXPECT_EQ(slot == 1 || slot == 4 ? 1 : 0, loaded.m_bPresent[slot]) << slot;
    EXPECT_EQ(0x0105, loaded.m_wLocalVelt[4]);
    EXPECT_EQ(0x0107, loaded.m_wLocalVelt[6]);
}

// The start-up's load on its worker thread hands over exactly what the document's own load
// reads: options, slots (with what a failed load left), base port and current profile.
TEST_F(KorRegistryStore, StartupLoadHandsOverWhatTheDirectLoadReads)
{
    // Before BeginStartupLoad there is nothing to take, and TakeStartupLoad returns false.
    EXPECT_FALSE(TakeStartupLoad(*std::make_unique<CKorConfigData>())); // nothing begun

    CKorConfigData stored;
    stored.m_wMirrorSize = 300;
    stored.m_wPingCount = 7;
    stored.m_wLocalVelt[2] = 0x0203;
    stored.m_Connections[2].Add(Host("ALPHA", 0, 1, 0x0105, 0x0A000001));
    stored.m_Connections[2].Add(Host("BETA", 1, 0, 0x0106, 0x0A000002));
    stored.m_wLocalVelt[5] = 0x0206;
    ASSERT_TRUE(registry.SaveTestOptions(stored));
    ASSERT_TRUE(registry.SaveProfile(stored, 2));
    ASSERT_TRUE(registry.SaveProfile(stored, 5));
    // Slot 7 (Localhost8) has no Connections8, so it fails after its Velt has been read.
    ASSERT_TRUE(SetDword(Path("Localhost8"), "Velt", 0x0108)); // slot 7 fails half-read
    ASSERT_TRUE(SetDword(Path("Localhost8"), "Adapter", 1));
    ASSERT_TRUE(SetDword(FamilyKey(), "FirstPort", 31000, kView32));

    // The direct, synchronous load is taken first as the reference.
    auto direct = std::make_unique<CKorConfigData>();
    LoadTestOptionsOrDefaults(*direct, registry);
    LoadAllProfiles(*direct, registry);
    const int basePort = g_nBasePort, count = g_nProfileCount, current = g_nCurrentProfile;

    // The globals are reset before BeginStartupLoad, so matching values afterwards come from the
    // startup load and not from the direct one.
    g_nBasePort = g_nProfileCount = 0;
    g_nCurrentProfile = -1;
    BeginStartupLoad(registry);
    auto taken = std::make_unique<CKorConfigData>();
    // Stale values, including a host in slot 0, which is absent from the store; the handover must
    // replace them with exactly what the direct load produced.
    taken->m_wMirrorSize = 1;
    taken->m_Connections[0].Add(Host("STALE", 0, 1, 0x0101, 1));
    ASSERT_TRUE(TakeStartupLoad(*taken));
    EXPECT_EQ(31080, basePort);
    EXPECT_EQ(basePort, g_nBasePort);
    EXPECT_EQ(2, count);
    EXPECT_EQ(count, g_nProfileCount);
    EXPECT_EQ(2, current);
    EXPECT_EQ(current, g_nCurrentProfile);
    EXPECT_EQ(300, taken->m_wMirrorSize);
    EXPECT_EQ(7, taken->m_wPingCount);
    for (int slot = 0; slot < kDrvInstanceCount; ++slot) {
        EXPECT_EQ(direct->m_bPresent[slot], taken->m_bPresent[slot]) << slot;
        EXPECT_EQ(direct->m_wLocalVelt[slot], taken->m_wLocalVelt[slot]) << slot;
        ASSERT_EQ(direct->m_Connections[slot].GetSize(), taken->m_Connections[slot].GetSize())
            << slot;
        for (int i = 0; i < direct->m_Connections[slot].GetSize(); ++i)
            EXPECT_EQ(0, std::memcmp(&direct->m_Connections[slot][i],
                                     &taken->m_Connections[slot][i], sizeof(_ADDRESSASSOC)));
    }
    EXPECT_EQ(0x0108, taken->m_wLocalVelt[7]);
    EXPECT_STREQ("BETA", taken->m_Connections[2][1].Id);
    // Handed over once: the next load reads the store itself.
    EXPECT_FALSE(TakeStartupLoad(*taken));
}

// The globals and two options are preset to nonzero values so the defaults below are known to be
// written. These are current profile -1, count 0, base port 27720, and 128 or 2 for each option.
TEST_F(KorRegistryStore, EmptyRegistryGivesNoProfileAndDefaultOptions)
{
    CKorConfigData doc;
    doc.m_wMirrorSize = doc.m_wPingCount = 9;
    g_nCurrentProfile = 0;
    g_nProfileCount = 5;
    g_nBasePort = 1;
    EXPECT_FALSE(LoadTestOptionsOrDefaults(doc, registry));
    LoadAllProfiles(doc, registry);
    EXPECT_EQ(-1, g_nCurrentProfile);
    EXPECT_EQ(0, g_nProfileCount);
    EXPECT_EQ(27720, g_nBasePort);
    for (int slot = 0; slot < kDrvInstanceCount; ++slot)
        EXPECT_EQ(0, doc.m_bPresent[slot]);
    EXPECT_EQ(128, doc.m_wMirrorSize);
    EXPECT_EQ(2, doc.m_wMirrorTimeout);
    EXPECT_EQ(2, doc.m_wMirrorCount);
    EXPECT_EQ(128, doc.m_wPingSize);
    EXPECT_EQ(2, doc.m_wPingTimeout);
    EXPECT_EQ(2, doc.m_wPingCount);
    // Loading the nine slots created no profile key.
    for (const char* key : {"Localhost1", "Connections1", "Localhost9", "Connections9"})
        EXPECT_FALSE(KeyExists(Path(key), kView64)) << key;
}

// The profile-style accessors map a section to a key and an entry to a value below the application
// path.
TEST_F(KorRegistryStore, ProfileSettingFunctions)
{
    // WriteProfileString writes text with its zero; GetProfileString reads REG_SZ only.
    ASSERT_TRUE(registry.WriteProfileString("Settings", "Name", "value one"));
    std::string text;
    ASSERT_TRUE(GetText(Path("Settings"), "Name", text));
    EXPECT_EQ("value one", text);
    EXPECT_EQ("value one", registry.GetProfileString("Settings", "Name", "dflt"));
    // Negative ints are stored as their DWORD bit pattern: -2 becomes 0xFFFFFFFE, and
    // GetProfileInt returns that unsigned value.
    ASSERT_TRUE(registry.WriteProfileInt("Settings", "Number", -2));
    DWORD value = 0;
    ASSERT_TRUE(GetDword(Path("Settings"), "Number", value));
    EXPECT_EQ(0xFFFFFFFEu, value);
    EXPECT_EQ(0xFFFFFFFEu, registry.GetProfileInt("Settings", "Number", 5));
    // The entry is a REG_DWORD, so GetProfileString returns the default; it reads only REG_SZ
    // values.
    EXPECT_EQ("dflt", registry.GetProfileString("Settings", "Number", "dflt"));
    EXPECT_EQ("", registry.GetProfileString("Settings", "Missing"));
    EXPECT_EQ(5u, registry.GetProfileInt("Settings", "Missing", 5));

    // Value null: the value goes. Entry null: the whole section goes.
    ASSERT_TRUE(registry.WriteProfileString("Settings", "Name", nullptr));
    EXPECT_FALSE(ValueExists(Path("Settings"), "Name"));
    EXPECT_TRUE(ValueExists(Path("Settings"), "Number"));
    // Deleting a value that no longer exists returns false, as does deleting a section key that no
    // longer exists two lines below.
    EXPECT_FALSE(registry.WriteProfileString("Settings", "Name", nullptr)); // already gone
    ASSERT_TRUE(registry.WriteProfileString("Settings", nullptr, nullptr));
    EXPECT_FALSE(KeyExists(Path("Settings"), kView64));
    EXPECT_FALSE(registry.WriteProfileString("Settings", nullptr, nullptr));

    // OpenSectionKey never creates; QueryString (through the section key) does.
    EXPECT_EQ(nullptr, registry.OpenSectionKey("Absent"));
    // The sentinel shows that a failed QueryDword leaves its output untouched and, unlike
    // QueryString, creates no key.
    DWORD number = 0x5A5A5A5A;
    EXPECT_FALSE(registry.QueryDword("Absent", "X", number));
    EXPECT_EQ(0x5A5A5A5Au, number);
    EXPECT_FALSE(KeyExists(Path("Absent"), kView64));
    std::string out = "unchanged";
    EXPECT_FALSE(registry.QueryString("Absent", "X", out));
    EXPECT_EQ("unchanged", out);
    EXPECT_TRUE(KeyExists(Path("Absent"), kView64));
    // After QueryString has created the section key, OpenSectionKey returns a handle that the
    // caller must close.
    HKEY key = registry.OpenSectionKey("Absent");
    EXPECT_NE(nullptr, key);
    if (key)
        RegCloseKey(key);
}

// Null or empty names, a company name containing a backslash and an empty driver family key are
// all refused.
TEST_F(KorRegistryStore, RefusedNames)
{
    EXPECT_FALSE(registry.SetRegistryNames(nullptr, "CNFKOR"));
    EXPECT_FALSE(registry.SetRegistryNames("", "CNFKOR"));
    EXPECT_FALSE(registry.SetRegistryNames("Orvanta", ""));
    EXPECT_FALSE(registry.SetRegistryNames("Software\\Other", "CNFKOR"));
    EXPECT_FALSE(registry.SetDriverFamilyKey(""));
    // The names in force are still the test's own.
    CKorConfigData doc;
    // The save still lands under the fixture's Path, so none of the refused calls changed the
    // names in force.
    ASSERT_TRUE(registry.SaveTestOptions(doc));
    EXPECT_TRUE(ValueExists(Path("Mirror"), "Count"));

    // A freshly constructed CKorRegistry reports its built-in names, whatever names the fixture's
    // registry was given.
    CKorRegistry fresh;
    EXPECT_EQ("Orvanta", fresh.GetRegistryCompany());
    EXPECT_EQ("CNFKOR", fresh.GetAppTitle());
    EXPECT_EQ("Software\\Orvanta\\Corvia", fresh.GetDriverFamilyKey());
}

} // namespace
