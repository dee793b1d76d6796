// The remote-host editor's rules: list lines, the entry fields and their checks in exchange
// order, the record built from them, the duplicate test, the selection after a delete and the
// profile names.
#include "cnfkor/editor/editor_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Builds a host record the way the table stores it: the network goes in the low byte of Velt and
// the station in the high byte, so network 5, station 7 gives 5 | (7 << 8) = 0x0705.
_ADDRESSASSOC Host(const char* id, int net, int station, std::uint32_t ip, int dns, int dyn)
{
    _ADDRESSASSOC h{};
    // snprintf cuts the name to fit Id and still ends it with a zero, so a long name yields a
    // terminated prefix.
    std::snprintf(h.Id, sizeof(h.Id), "%s", id);
    h.Velt = static_cast<std::uint16_t>(net | (station << 8));
    h.Ip = ip;
    h.UseDNS = dns;
    h.Dynamic = dyn;
    return h;
}

// Packs the four octets with the first in the top byte, so Ip(192, 168, 1, 10) is 0xC0A8010A; the
// results are compared against Ip fields and against Ip >> 24.
std::uint32_t Ip(int a, int b, int c, int d)
{
    return (static_cast<std::uint32_t>(a) << 24) | (b << 16) | (c << 8) | d;
}

// --- host line -----------------------------------------------------------------------------

struct LineCase {
    // Label printed with a failing case, so a broken expectation names its rule.
    const char* what;
    _ADDRESSASSOC host;
    const char* line;
};

// Each line has a 15-column name, the VELT as two three-digit groups, the IP as four three-digit
// octets, then "DNS" and/or "*" for automatic detection. Two spaces separate the columns even when
// no flag follows. Names of up to 13 characters show whole; longer ones become 10 characters plus
// "...". Station 255 prints as "*" padded to the width of a full group.
TEST(EditorHostLine, FormatsEachColumn)
{
    const LineCase cases[] = {
        {"the example host", Host("HOST1", 5, 7, Ip(192, 168, 1, 10), 0, 1),
         "HOST1          005.007  192.168.001.010  *"},
        {"13 characters shown whole", Host("ABCDEFGHIJKLM", 0, 0, 0, 0, 0),
         "ABCDEFGHIJKLM  000.000  000.000.000.000  "},
        {"14 characters cut to 10 and ...", Host("ABCDEFGHIJKLMN", 0, 0, 0, 0, 0),
         "ABCDEFGHIJ...  000.000  000.000.000.000  "},
        {"station * shown with two spaces", Host("S", 127, 255, Ip(10, 0, 0, 1), 0, 0),
         "S              127.*    010.000.000.001  "},
        {"DNS and automatic detection", Host("LOCALHOST", 0, 0, 0, 1, 1),
         "LOCALHOST      000.000  000.000.000.000  DNS *"},
        {"DNS alone", Host("dns.example", 1, 63, 0, 1, 0),
         "dns.example    001.063  000.000.000.000  DNS"},
        {"empty name", Host("", 3, 4, Ip(255, 255, 255, 254), 0, 1),
         "               003.004  255.255.255.254  *"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(FormatHostLine(c.host), c.line) << c.what;
}

TEST(EditorHostLine, LongestNameAndUnterminatedFieldStayBounded)
{
    _ADDRESSASSOC h = Host("", 1, 2, 0, 0, 0);
    // Fills every byte of Id with no zero at all; the expected line shows the name is still cut to
    // 10 characters plus "..." instead of running past the field.
    std::memset(h.Id, 'x', sizeof(h.Id)); // no terminating zero at all
    std::string line = FormatHostLine(h);
    EXPECT_EQ(line, "xxxxxxxxxx...  001.002  000.000.000.000  ");
}

// --- entry fields --------------------------------------------------------------------------

EditorFormTexts ValidForm()
{
    // Baseline form that passes every check; each case changes only one or two texts, so the
    // reported fault comes from that change.
    EditorFormTexts t;
    t.hostName = "HOST1";
    t.hostNet = "5";
    t.localNet = "0";
    t.localStation = "1";
    t.ip[0] = "192";
    t.ip[1] = "168";
    t.ip[2] = "1";
    t.ip[3] = "10";
    t.stationText = "7";
    return t;
}

struct FormCase {
    const char* what;
    std::function<void(EditorFormTexts&)> change;
    // For TooLong, low carries the allowed length (128, 1 or 3) and high is 0. For OutOfRange, low
    // and high are the accepted range. For NotInteger and BadStation both are 0.
    EditorFault fault;
    EditorField field;
    int low, high;
};

TEST(EditorForm, EachRuleAndTheFirstBrokenRuleInExchangeOrder)
{
    using F = EditorField;
    using E = EditorFault;
    // Rules these cases pin down: the name may be empty or at most 128 characters; networks run
    // 0..127, local stations 0..254 and octets 0..255. With DNS, an octet need not be in range but
    // must still be an integer. The station is "*" or an integer 0..63 of at most 3 characters,
    // blanks allowed around it. "40000" is reported as NotInteger, not OutOfRange. When several
    // fields are wrong, the one earliest in the exchange is reported.
    const FormCase cases[] = {
        {"valid", [](EditorFormTexts&) {}, E::None, F::HostName, 0, 0},
        {"name of 128", [](EditorFormTexts& t) { t.hostName.assign(128, 'n'); }, E::None,
         F::HostName, 0, 0},
        {"name of 129", [](EditorFormTexts& t) { t.hostName.assign(129, 'n'); }, E::TooLong,
         F::HostName, 128, 0},
        {"empty name is allowed", [](EditorFormTexts& t) { t.hostName.clear(); }, E::None,
         F::HostName, 0, 0},
        {"network 127", [](EditorFormTexts& t) { t.hostNet = "127"; }, E::None, F::HostName, 0, 0},
        {"network 128", [](EditorFormTexts& t) { t.hostNet = "128"; }, E::OutOfRange, F::HostNet, 0,
         127},
        {"network empty", [](EditorFormTexts& t) { t.hostNet = ""; }, E::NotInteger, F::HostNet, 0,
         0},
        {"network letters", [](EditorFormTexts& t) { t.hostNet = "1a"; }, E::NotInteger, F::HostNet,
         0, 0},
        {"network beyond 16 bits", [](EditorFormTexts& t) { t.hostNet = "40000"; }, E::NotInteger,
         F::HostNet, 0, 0},
        {"separator of two", [](EditorFormTexts& t) { t.ipSep[1] = ".."; }, E::TooLong, F::IpSep2,
         1, 0},
        {"local network 128", [](EditorFormTexts& t) { t.localNet = "128"; }, E::OutOfRange,
         F::LocalNet, 0, 127},
        {"local station 254", [](EditorFormTexts& t) { t.localStation = "254"; }, E::None,
         F::HostName, 0, 0},
        {"local station 255", [](EditorFormTexts& t) { t.localStation = "255"; }, E::OutOfRange,
         F::LocalStation, 0, 254},
        {"octet 256", [](EditorFormTexts& t) { t.ip[2] = "256"; }, E::OutOfRange, F::Ip3, 0, 255},
        {"octet -1", [](EditorFormTexts& t) { t.ip[0] = "-1"; }, E::OutOfRange, F::Ip1, 0, 255},
        {"octet 256 with DNS", [](EditorFormTexts& t) { t.ip[2] = "256", t.dns = true; }, E::None,
         F::HostName, 0, 0},
        {"octet empty with DNS", [](EditorFormTexts& t) { t.ip[3] = "", t.dns = true; },
         E::NotInteger, F::Ip4, 0, 0},
        {"station *", [](EditorFormTexts& t) { t.stationText = "*"; }, E::None, F::HostName, 0, 0},
        {"station ' 12'", [](EditorFormTexts& t) { t.stationText = " 12"; }, E::None, F::HostName,
         0, 0},
        {"station 63", [](EditorFormTexts& t) { t.stationText = "63"; }, E::None, F::HostName, 0,
         0},
        {"station 64", [](EditorFormTexts& t) { t.stationText = "64"; }, E::OutOfRange,
         F::StationText, 0, 63},
        {"station 254", [](EditorFormTexts& t) { t.stationText = "254"; }, E::OutOfRange,
         F::StationText, 0, 63},
        {"station -1", [](EditorFormTexts& t) { t.stationText = "-1"; }, E::OutOfRange,
         F::StationText, 0, 63},
        {"station letters", [](EditorFormTexts& t) { t.stationText = "ab"; }, E::BadStation,
         F::StationText, 0, 0},
        {"station empty", [](EditorFormTexts& t) { t.stationText = ""; }, E::BadStation,
         F::StationText, 0, 0},
        {"station ' * '", [](EditorFormTexts& t) { t.stationText = " * "; }, E::None, F::HostName,
         0, 0},
        {"station '**'", [](EditorFormTexts& t) { t.stationText = "**"; }, E::BadStation,
         F::StationText, 0, 0},
        {"station of 4", [](EditorFormTexts& t) { t.stationText = "1234"; }, E::TooLong,
         F::StationText, 3, 0},
        // Order: the earlier field in the exchange is the one reported.
        {"network before station",
         [](EditorFormTexts& t) { t.hostNet = "999", t.stationText = "x"; }, E::OutOfRange,
         F::HostNet, 0, 127},
        {"local station before octets",
         [](EditorFormTexts& t) { t.localStation = "300", t.ip[0] = "300"; }, E::OutOfRange,
         F::LocalStation, 0, 254},
        {"octets before station", [](EditorFormTexts& t) { t.ip[3] = "x", t.stationText = "x"; },
         E::NotInteger, F::Ip4, 0, 0},
        {"name before network",
         [](EditorFormTexts& t) { t.hostName.assign(200, 'a'), t.hostNet = ""; }, E::TooLong,
         F::HostName, 128, 0},
    };
    for (const FormCase& c : cases) {
        // A fresh baseline per case, so no change leaks into the next one.
        EditorFormTexts texts = ValidForm();
        c.change(texts);
        EditorFields fields;
        EditorCheck check = ReadEditorForm(texts, fields);
        EXPECT_EQ(check.fault, c.fault) << c.what;
        // Field and bounds are compared only on failure; the successful cases carry HostName, 0, 0
        // just as fillers.
        if (c.fault != E::None) {
            EXPECT_EQ(check.field, c.field) << c.what;
            EXPECT_EQ(check.low, c.low) << c.what;
            EXPECT_EQ(check.high, c.high) << c.what;
        }
    }
}

TEST(EditorForm, ValuesReadAndFieldsAfterAFailureKeptAsTheyWere)
{
    EditorFormTexts texts = ValidForm();
    // The station keeps its text as typed (" 12") while its number comes out as 12.
    texts.stationText = " 12";
    texts.dns = true;
    texts.autoDetect = false;
    EditorFields fields;
    ASSERT_TRUE(ReadEditorForm(texts, fields).ok());
    EXPECT_EQ(fields.hostName, "HOST1");
    EXPECT_EQ(fields.hostNet, 5);
    EXPECT_EQ(fields.station, 12);
    EXPECT_EQ(fields.stationText, " 12");
    EXPECT_TRUE(fields.dns);
    EXPECT_FALSE(fields.autoDetect);
    EXPECT_EQ(fields.localStation, 1);
    EXPECT_EQ(fields.ip[0], 192);
    EXPECT_EQ(fields.ip[3], 10);

    // Octet 2 is refused: the fields before it are read, octets 2..4 and the station not.
    EditorFields before;
    // Values set beforehand that a stopped read must leave alone.
    before.ip[2] = 77;
    before.stationText = "9";
    EditorFormTexts bad = ValidForm();
    // Fields are read in exchange order until one is refused. Local station 200 is in range and
    // stored, octet 1 is stored, and octet 2 is stored as 999 before its range check fails. Octets
    // 3 and 4 and the station text keep their old values: 77 and "9".
    bad.localStation = "200";
    bad.ip[1] = "999";
    bad.ip[2] = "3";
    EditorCheck check = ReadEditorForm(bad, before);
    EXPECT_EQ(check.field, EditorField::Ip2);
    EXPECT_EQ(before.localStation, 200);
    EXPECT_EQ(before.ip[0], 192);
    EXPECT_EQ(before.ip[1], 999); // read, then refused by its range
    EXPECT_EQ(before.ip[2], 77);
    EXPECT_EQ(before.stationText, "9");
}

TEST(EditorForm, WrittenTextsReadBackToTheSameFields)
{
    EditorFields fields;
    fields.hostName = "name";
    fields.hostNet = 12;
    fields.localNet = 3;
    fields.localStation = 254;
    fields.ip[0] = 10;
    fields.ip[3] = 255;
    fields.stationText = "*";
    // Numbers are written as plain decimal and the host separator as "."; reading the texts back
    // turns station text "*" into station 255.
    EditorFormTexts texts = WriteEditorForm(fields);
    EXPECT_EQ(texts.hostNet, "12");
    EXPECT_EQ(texts.localStation, "254");
    EXPECT_EQ(texts.ip[3], "255");
    EXPECT_EQ(texts.hostSep, ".");
    EditorFields back;
    ASSERT_TRUE(ReadEditorForm(texts, back).ok());
    EXPECT_EQ(back.station, 255);
    EXPECT_EQ(back.localStation, 254);
}

TEST(EditorForm, LocalAddressAsTyped)
{
    EditorFields fields;
    fields.localNet = -1;
    fields.localStation = -1;
    // The pair is taken only when both halves pass: network 0..127, station 0..254.
    EXPECT_TRUE(ReadLocalAddressFields("127", "254", fields).ok());
    EXPECT_EQ(fields.localNet, 127);
    EXPECT_EQ(fields.localStation, 254);
    // Each refusal names the field and the prompt the form's exchange gives it; nothing of a
    // refused address is taken, not even its valid half.
    struct Bad {
        const char* net;
        const char* station;
        EditorField field;
        EditorFault fault;
        int low, high;
    };
    // "-1" is an integer refused by its range, not a NotInteger. In the last case the network is
    // checked first, so "x" is reported before the out-of-range station.
    const Bad bad[] = {
        {"128", "1", EditorField::LocalNet, EditorFault::OutOfRange, 0, 127},
        {"1", "255", EditorField::LocalStation, EditorFault::OutOfRange, 0, 254},
        {"1", "300", EditorField::LocalStation, EditorFault::OutOfRange, 0, 254},
        {"", "1", EditorField::LocalNet, EditorFault::NotInteger, 0, 0},
        {"1", "", EditorField::LocalStation, EditorFault::NotInteger, 0, 0},
        {"-1", "1", EditorField::LocalNet, EditorFault::OutOfRange, 0, 127},
        {"1x", "1", EditorField::LocalNet, EditorFault::NotInteger, 0, 0},
        {"x", "999", EditorField::LocalNet, EditorFault::NotInteger, 0, 0}, // the first wins
    };
    for (const Bad& b : bad) {
        EditorCheck check = ReadLocalAddressFields(b.net, b.station, fields);
        EXPECT_EQ(check.fault, b.fault) << b.net << "." << b.station;
        EXPECT_EQ(check.field, b.field) << b.net << "." << b.station;
        EXPECT_EQ(check.low, b.low) << b.net << "." << b.station;
        EXPECT_EQ(check.high, b.high) << b.net << "." << b.station;
        // Still the last accepted pair, proving a refused pair changes neither half.
        EXPECT_EQ(fields.localNet, 127);
        EXPECT_EQ(fields.localStation, 254);
    }
}

TEST(EditorForm, BroadcastNeedsAllFourOctetsAt255)
{
    EditorFields f;
    // Broadcast means all four octets are 255; the DNS flag does not change the answer.
    f.ip[0] = f.ip[1] = f.ip[2] = f.ip[3] = 255;
    EXPECT_TRUE(IsBroadcastEntry(f));
    f.dns = true; // whatever the DNS state
    EXPECT_TRUE(IsBroadcastEntry(f));
    f.ip[3] = 254;
    EXPECT_FALSE(IsBroadcastEntry(f));
}

// --- record --------------------------------------------------------------------------------

TEST(EditorPaste, DottedAddressFillsItsGroupOrNamesTheRefusingField)
{
    struct Case {
        const char* name;
        AddressGroup group;
        const char* text;
        EditorFault fault;
        EditorField field;
        int low, high;
        // Part texts expected on success; only as many entries as listed are compared.
        std::vector<std::string> parts; // when accepted
    };
    using F = EditorField;
    using E = EditorFault;
    using G = AddressGroup;
    // HostIp needs exactly four integer parts after blanks are trimmed; a wrong part count is
    // reported at Ip4 as NotInteger. HostVelt is network.station, where the station may be "*" and
    // any station fault other than range is BadStation. LocalVelt takes no "*": "0.*" is
    // NotInteger at LocalStation.
    const Case cases[] = {
        {"full IP", G::HostIp, "192.168.1.10", E::None, F::Ip1, 0, 0, {"192", "168", "1", "10"}},
        {"blanks around parts",
         G::HostIp,
         " 10 . 0.0 .255 ",
         E::None,
         F::Ip1,
         0,
         0,
         {"10", "0", "0", "255"}},
        {"octet over 255", G::HostIp, "10.256.1.1", E::OutOfRange, F::Ip2, 0, 255, {}},
        {"three octets", G::HostIp, "10.1.1", E::NotInteger, F::Ip4, 0, 0, {}},
        {"five octets", G::HostIp, "1.2.3.4.5", E::NotInteger, F::Ip4, 0, 0, {}},
        {"letters", G::HostIp, "a.b.c.d", E::NotInteger, F::Ip1, 0, 0, {}},
        {"empty octet", G::HostIp, "1..3.4", E::NotInteger, F::Ip2, 0, 0, {}},
        {"VELT", G::HostVelt, "2.5", E::None, F::HostNet, 0, 0, {"2", "5"}},
        {"VELT other layer", G::HostVelt, "127.*", E::None, F::HostNet, 0, 0, {"127", "*"}},
        {"VELT network over 127", G::HostVelt, "128.5", E::OutOfRange, F::HostNet, 0, 127, {}},
        {"remote station over 63", G::HostVelt, "2.64", E::OutOfRange, F::StationText, 0, 63, {}},
        {"remote station letters", G::HostVelt, "2.x", E::BadStation, F::StationText, 0, 0, {}},
        {"remote station with tail", G::HostVelt, "2.5.1", E::BadStation, F::StationText, 0, 0, {}},
        {"no station", G::HostVelt, "2.", E::BadStation, F::StationText, 0, 0, {}},
        {"local", G::LocalVelt, "0.254", E::None, F::LocalNet, 0, 0, {"0", "254"}},
        {"local station over 254",
         G::LocalVelt,
         "0.255",
         E::OutOfRange,
         F::LocalStation,
         0,
         254,
         {}},
        {"local station star", G::LocalVelt, "0.*", E::NotInteger, F::LocalStation, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // "old" marks parts the split must not touch; the split has four slots to write.
        std::string parts[kMaxAddressParts] = {"old", "old", "old", "old"};
        EditorCheck check = SplitDottedAddress(c.text, c.group, parts);
        EXPECT_EQ(c.fault, check.fault) << c.name;
        if (c.fault == E::None) {
            for (size_t i = 0; i < c.parts.size(); ++i)
                EXPECT_EQ(c.parts[i], parts[i]) << c.name << " part " << i;
            continue;
        }
        EXPECT_EQ(c.field, check.field) << c.name;
        EXPECT_EQ(c.low, check.low) << c.name;
        EXPECT_EQ(c.high, check.high) << c.name;
        // A refused paste is checked on the first part only: it still holds "old".
        EXPECT_EQ("old", parts[0]) << c.name << ": a refused paste changes no field";
    }
}

TEST(EditorRecord, BuiltFromTheFields)
{
    EditorFormTexts texts = ValidForm();
    texts.stationText = "*";
    EditorFields f;
    // Station text "*" is read as 255, so the record's Velt becomes 5 | (255 << 8) = 0xFF05.
    ASSERT_TRUE(ReadEditorForm(texts, f).ok());
    _ADDRESSASSOC h = BuildHostRecord(f);
    EXPECT_STREQ(h.Id, "HOST1");
    EXPECT_EQ(h.Velt, 5 | (255 << 8));
    EXPECT_EQ(h.Ip, Ip(192, 168, 1, 10));
    EXPECT_EQ(h.UseDNS, 0);
    EXPECT_EQ(h.Dynamic, 1);

    // The record takes its station from stationText, not from the station number, and keeps only
    // the low 8 bits of the network and of each octet. Here network 0x1FF gives 0xFF, so Velt =
    // 0xFF | (12 << 8) = 0x0CFF, and octet 0x107 leaves 7 in the top byte.
    f.stationText = " 12";
    f.hostNet = 0x1FF; // low 8 bits only
    f.ip[0] = 0x100 | 7;
    EXPECT_EQ(BuildHostRecord(f).Velt, 0xFF | (12 << 8));
    EXPECT_EQ(BuildHostRecord(f).Ip >> 24, 7u);
}

TEST(EditorRecord, DnsRecordStoredWithIpZero)
{
    EditorFields f;
    f.hostName = "dns.host";
    f.dns = true;
    f.ip[0] = 300; // any integer with DNS
    f.ip[1] = 1;
    CAddressAssocArray table;
    bool clash = true;
    // With DNS the IP is stored as 0 whatever the octets hold. Skip -1 compares against every row,
    // and the empty table gives no clash.
    _ADDRESSASSOC h = PrepareHostRecord(f, table, -1, &clash);
    EXPECT_FALSE(clash);
    EXPECT_EQ(h.Ip, 0u);
    EXPECT_EQ(h.UseDNS, 1);
}

TEST(EditorRecord, SelectionFillsTheEntryFields)
{
    EditorFields f;
    f.localNet = 9;
    f.localStation = 8;
    // Station 255 loads as "*"; UseDNS and Dynamic fill dns and autoDetect, and the local network
    // and station are left alone.
    LoadHostIntoFields(Host("far", 4, 255, Ip(1, 2, 3, 4), 1, 0), f);
    EXPECT_EQ(f.stationText, "*");
    EXPECT_EQ(f.hostNet, 4);
    EXPECT_EQ(f.ip[0], 1);
    EXPECT_EQ(f.ip[3], 4);
    EXPECT_EQ(f.hostName, "far");
    EXPECT_TRUE(f.dns);
    EXPECT_FALSE(f.autoDetect);
    EXPECT_EQ(f.localNet, 9); // the local address is not touched
    EXPECT_EQ(f.localStation, 8);
    LoadHostIntoFields(Host("near", 0, 7, 0, 0, 1), f);
    // Other stations load as plain decimal without the three-digit padding of the list line.
    EXPECT_EQ(f.stationText, "7"); // no leading zeros
    LoadHostIntoFields(Host("big", 0, 100, 0, 0, 1), f);
    EXPECT_EQ(f.stationText, "100");
    EXPECT_TRUE(f.autoDetect);
}

// --- duplicates ----------------------------------------------------------------------------

struct DupCase {
    const char* what;
    _ADDRESSASSOC candidate;
    // Index of the row being replaced, which the duplicate test ignores; -1 ignores none.
    int skip;
    bool clash;
};

TEST(EditorDuplicates, RulesAgainstATable)
{
    CAddressAssocArray table;
    table.Add(Host("alpha", 1, 1, Ip(10, 0, 0, 1), 0, 1));   // 0
    table.Add(Host("dns.host", 1, 2, 0, 1, 1));              // 1: DNS, stored with 0.0.0.0
    table.Add(Host("gamma", 2, 255, Ip(10, 0, 0, 3), 0, 0)); // 2
    const DupCase cases[] = {
        {"nothing in common", Host("new", 3, 3, Ip(10, 0, 0, 9), 0, 1), -1, false},
        {"same VELT", Host("new", 1, 1, Ip(10, 0, 0, 9), 0, 1), -1, true},
        {"same VELT *", Host("new", 2, 255, Ip(10, 0, 0, 9), 0, 1), -1, true},
        {"same network, other station", Host("new", 1, 3, Ip(10, 0, 0, 9), 0, 1), -1, false},
        {"by IP: same IP", Host("new", 3, 3, Ip(10, 0, 0, 3), 0, 1), -1, true},
        {"by IP: same name", Host("gamma", 3, 3, Ip(10, 0, 0, 9), 0, 1), -1, true},
        {"by IP: name differs in case", Host("Gamma", 3, 3, Ip(10, 0, 0, 9), 0, 1), -1, false},
        {"by IP: 0.0.0.0 against the DNS host", Host("new", 3, 3, 0, 0, 1), -1, true},
        {"DNS: same name", Host("alpha", 3, 3, 0, 1, 1), -1, true},
        {"DNS: same IP is no clash", Host("new", 3, 3, Ip(10, 0, 0, 1), 1, 1), -1, false},
        {"DNS: 0.0.0.0 against the DNS host", Host("other.dns", 3, 3, 0, 1, 1), -1, false},
        {"replacing itself", Host("alpha", 1, 1, Ip(10, 0, 0, 1), 0, 1), 0, false},
        {"replacing another", Host("alpha", 1, 1, Ip(10, 0, 0, 1), 0, 1), 2, true},
    };
    for (const DupCase& c : cases)
        EXPECT_EQ(IsDuplicateHost(c.candidate, table, c.skip), c.clash) << c.what;
}

TEST(EditorDuplicates, DnsHostThenLaterHostWithIpZero)
{
    CAddressAssocArray table;
    EditorFields dns;
    dns.hostName = "srv";
    dns.dns = true;
    dns.ip[0] = 192; // shown in the octets, not stored
    dns.stationText = "1";
    bool clash = true;
    // The DNS host goes in with IP 0 although octet 1 shows 192.
    table.Add(PrepareHostRecord(dns, table, -1, &clash));
    EXPECT_FALSE(clash);
    EditorFields later;
    later.hostName = "plain";
    later.stationText = "2";
    PrepareHostRecord(later, table, -1, &clash);
    EXPECT_TRUE(clash);
}

TEST(EditorDelete, SelectionAfterRemovingALine)
{
    // The first argument is the removed index, the second the rows left. The index is kept while a
    // row still sits there, moved back to the new last row otherwise (removing index 2 with 2 left
    // selects 1), and -1 when none remain.
    EXPECT_EQ(SelectionAfterDelete(0, 2), 0);
    EXPECT_EQ(SelectionAfterDelete(1, 2), 1);
    EXPECT_EQ(SelectionAfterDelete(2, 2), 1); // the last was removed: the new last
    EXPECT_EQ(SelectionAfterDelete(0, 0), -1);
}

// --- profiles ------------------------------------------------------------------------------

TEST(EditorProfiles, NamesAndNumbers)
{
    // Profile numbers print with two digits, 1 becoming "KOR01".
    EXPECT_EQ(FormatProfileName(1), "KOR01");
    EXPECT_EQ(FormatProfileName(9), "KOR09");
    int n = 0;
    EXPECT_TRUE(ParseProfileName("KOR03", n));
    EXPECT_EQ(n, 3);
    // Only KOR01..KOR09 parse; a failed parse leaves n unchanged, so it still holds 3.
    EXPECT_FALSE(ParseProfileName("KOR00", n));
    EXPECT_FALSE(ParseProfileName("KOR10", n));
    EXPECT_FALSE(ParseProfileName("", n));
    EXPECT_FALSE(ParseProfileName("XYZ01", n));
    EXPECT_EQ(n, 3);
}

TEST(EditorProfiles, UnloadableProfileGetsTheLocalhostLine)
{
    CKorConfigData doc;
    // Values that the reset must replace.
    doc.m_wLocalVelt[4] = 0x1234;
    doc.m_Connections[4].Add(Host("old", 1, 1, 1, 0, 0));
    // The reset clears the local VELT to 0, sets the adapter to 5 and replaces every line with a
    // single LOCALHOST line marked DNS and automatic. Indexes 9 and -1 are refused.
    ASSERT_TRUE(ResetUnloadableProfile(doc, 4));
    EXPECT_EQ(doc.m_wLocalVelt[4], 0);
    EXPECT_EQ(doc.m_wAdapter[4], 5);
    ASSERT_EQ(doc.m_Connections[4].GetSize(), 1);
    EXPECT_EQ(FormatHostLine(doc.m_Connections[4][0]),
              "LOCALHOST      000.000  000.000.000.000  DNS *");
    EXPECT_FALSE(ResetUnloadableProfile(doc, 9));
    EXPECT_FALSE(ResetUnloadableProfile(doc, -1));
}

} // namespace
