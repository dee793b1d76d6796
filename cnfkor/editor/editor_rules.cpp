/*
 * Turns host records into fixed-column list lines and back into entry fields, and checks typed
 * texts field by field. FormReader records the first refused field in an EditorCheck, and every
 * later step then does nothing, so callers chain steps without testing each one. The same field
 * rules check pasted dotted addresses, which are split into parts first. Duplicate tests, record
 * building and profile-slot helpers work on the _ADDRESSASSOC and CKorConfigData types and keep no
 * state between calls.
 */
#include "cnfkor/editor/editor_rules.h"

#include <cstdio>
#include <cstring>

// --- host line -----------------------------------------------------------------------------

std::string FormatHostLine(const _ADDRESSASSOC& host)
{
    // The name: the field is always terminated, but a record from elsewhere may not be.
    size_t length = strnlen(host.Id, sizeof(host.Id));
    // A 14-character name becomes its first 10 characters and "..." (13 in all). A 5-character
    // name is padded with 8 blanks, so the columns after it line up in the fixed-pitch list.
    std::string name(host.Id, length);
    if (name.size() > static_cast<size_t>(kHostLineNameWidth))
        name = name.substr(0, kHostLineNameCut) + "...";
    else
        name.resize(kHostLineNameWidth, ' ');

    // Velt keeps the network in its low byte and the station in its high byte: 0x0502 reads as
    // network 2, station 5 and shows as "002.005".
    int net = host.Velt & 0xFF;
    int station = (host.Velt >> 8) & 0xFF;
    char stationText[8];
    // "*  " is three characters wide, like "%03i", so the IP column stays in place for a station
    // on another layer.
    if (station == kStationOtherLayer)
        std::snprintf(stationText, sizeof(stationText), "*  ");
    else
        std::snprintf(stationText, sizeof(stationText), "%03i", station);

    const char* flags = "";
    if (host.UseDNS && host.Dynamic)
        flags = "DNS *";
    else if (host.UseDNS)
        flags = "DNS";
    else if (host.Dynamic)
        flags = "*";

    char rest[64];
    std::snprintf(rest, sizeof(rest), "  %03i.%s  %03i.%03i.%03i.%03i  %s", net, stationText,
                  static_cast<int>((host.Ip >> 24) & 0xFF),
                  static_cast<int>((host.Ip >> 16) & 0xFF), static_cast<int>((host.Ip >> 8) & 0xFF),
                  static_cast<int>(host.Ip & 0xFF), flags);
    return name + rest;
}

// --- entry fields ------------------------------------------------------------------------

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// An optional sign and at least one digit at text[i]; i moves past them. The value stops
// growing once it passes 100000, so a long run of digits reads as a large number, never as an
// overflow.
bool ScanSignedNumber(const std::string& text, size_t& i, long& value)
{
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    // A digit is added only while the value is below 100000, so it peaks at six digits. "1234567"
    // reads as 123456, which ParseShort then refuses as out of range.
    long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (v < 100000)
            v = v * 10 + (text[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

// A whole decimal number (optional sign, blanks around allowed) within the 16-bit range.
bool ParseShort(const std::string& text, std::int16_t& value)
{
    // " -12 " gives -12. "12a" fails on the trailing text. "40000" fails the range -32768..32767.
    // An empty or all-blank text fails because no digit follows.
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    long v = 0;
    if (!ScanSignedNumber(text, i, v))
        return false;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i != text.size() || v < -0x8000 || v > 0x7FFF)
        return false;
    value = static_cast<std::int16_t>(v);
    return true;
}

// One step of the exchange; each returns false once a check has failed.
class FormReader
{
public:
    // Each step first tests the shared check, so once a step has failed, the later steps in a
    // chain leave their fields untouched and report false.
    explicit FormReader(EditorCheck& check) : m_check(check) {}

    bool Text(EditorField field, const std::string& text, std::string& value, int maxChars)
    {
        if (!m_check.ok())
            return false;
        // The field takes the text before the length test, so an over-long text is kept in the
        // field even though the check fails.
        value = text;
        if (text.size() > static_cast<size_t>(maxChars))
            return Fail(field, EditorFault::TooLong, maxChars, 0);
        return true;
    }

    bool Number(EditorField field, const std::string& text, std::int16_t& value, bool ranged,
                int low, int high)
    {
        if (!m_check.ok())
            return false;
        std::int16_t v = 0;
        if (!ParseShort(text, v))
            return Fail(field, EditorFault::NotInteger, 0, 0);
        // The parsed value is stored before the range test: 300 for an octet stays in the field
        // while the check reports OutOfRange. When ranged is false, only the integer rule applies.
        value = v;
        if (ranged && (v < low || v > high))
            return Fail(field, EditorFault::OutOfRange, low, high);
        return true;
    }

    bool Flag(bool text, bool& value)
    {
        if (!m_check.ok())
            return false;
        value = text;
        return true;
    }

    // low and high carry the prompt's numbers: the range for OutOfRange, or the limit in low for
    // TooLong. Both are 0 for the other faults.
    bool Fail(EditorField field, EditorFault fault, int low, int high)
    {
        m_check.fault = fault;
        m_check.field = field;
        m_check.low = low;
        m_check.high = high;
        return false;
    }

private:
    EditorCheck& m_check;
};
} // namespace

std::string TrimBlanks(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool ParseStationText(const std::string& text, int& station)
{
    std::string trimmed = TrimBlanks(text);
    if (trimmed == "*") {
        station = kStationOtherLayer;
        return true;
    }
    size_t i = 0;
    long v = 0;
    // Only the leading number counts: " 12x" gives 12, because text after the digits is not
    // examined. A lone "-" or an empty text fails.
    if (!ScanSignedNumber(trimmed, i, v))
        return false;
    station = static_cast<int>(v);
    return true;
}

// The fields are read in EditorField order, so the first faulty field in that order is the one the
// prompt names.
EditorCheck ReadEditorForm(const EditorFormTexts& texts, EditorFields& fields)
{
    EditorCheck check;
    FormReader r(check);
    r.Text(EditorField::HostName, texts.hostName, fields.hostName, kHostNameMaxChars);
    r.Number(EditorField::HostNet, texts.hostNet, fields.hostNet, true, 0, kVeltNetMax);
    r.Text(EditorField::HostSep, texts.hostSep, fields.hostSep, kSeparatorMaxChars);
    r.Text(EditorField::IpSep1, texts.ipSep[0], fields.ipSep[0], kSeparatorMaxChars);
    r.Text(EditorField::IpSep2, texts.ipSep[1], fields.ipSep[1], kSeparatorMaxChars);
    r.Text(EditorField::IpSep3, texts.ipSep[2], fields.ipSep[2], kSeparatorMaxChars);
    // The DNS flag is read before the octets because it decides, through fields.dns, whether the
    // octets are range-tested at all.
    r.Flag(texts.dns, fields.dns);
    r.Text(EditorField::LocalSep, texts.localSep, fields.localSep, kSeparatorMaxChars);
    r.Number(EditorField::LocalNet, texts.localNet, fields.localNet, true, 0, kVeltNetMax);
    r.Number(EditorField::LocalStation, texts.localStation, fields.localStation, true, 0,
             kLocalStationMax);
    r.Flag(texts.autoDetect, fields.autoDetect);
    static const EditorField octets[4] = {EditorField::Ip1, EditorField::Ip2, EditorField::Ip3,
                                          EditorField::Ip4};
    for (int i = 0; i < 4; ++i)
        r.Number(octets[i], texts.ip[i], fields.ip[i], !fields.dns, 0, kIpOctetMax);
    // The station text is read last. A failure in any earlier step makes this step return false,
    // so the function returns the earlier fault and leaves station unchanged.
    if (!r.Text(EditorField::StationText, texts.stationText, fields.stationText,
                kStationTextMaxChars))
        return check;
    int station = 0;
    if (!ParseStationText(fields.stationText, station)) {
        r.Fail(EditorField::StationText, EditorFault::BadStation, 0, 0);
        return check;
    }
    // A parsed 255 stands only for "*". Any other value must lie in 0..63. For example, "70" is
    // refused with the range 0..63.
    if (station != kStationOtherLayer && (station < 0 || station > kRemoteStationMax)) {
        r.Fail(EditorField::StationText, EditorFault::OutOfRange, 0, kRemoteStationMax);
        return check;
    }
    fields.station = static_cast<std::int16_t>(station);
    return check;
}

EditorCheck ReadLocalAddressFields(const std::string& netText, const std::string& stationText,
                                   EditorFields& fields)
{
    EditorCheck check;
    FormReader r(check);
    // The values are parsed into locals so that a refused station leaves both fields.localNet and
    // fields.localStation as they were.
    std::int16_t net = 0, station = 0;
    r.Number(EditorField::LocalNet, netText, net, true, 0, kVeltNetMax);
    r.Number(EditorField::LocalStation, stationText, station, true, 0, kLocalStationMax);
    if (check.ok()) {
        fields.localNet = net;
        fields.localStation = station;
    }
    return check;
}

// Any value outside the three enumerators yields 0 fields, and SplitDottedAddress then accepts the
// text without filling any part.
int AddressGroupFields(AddressGroup group, EditorField fields[kMaxAddressParts])
{
    switch (group) {
    case AddressGroup::HostVelt:
        fields[0] = EditorField::HostNet;
        fields[1] = EditorField::StationText;
        return 2;
    case AddressGroup::HostIp:
        fields[0] = EditorField::Ip1;
        fields[1] = EditorField::Ip2;
        fields[2] = EditorField::Ip3;
        fields[3] = EditorField::Ip4;
        return 4;
    case AddressGroup::LocalVelt:
        fields[0] = EditorField::LocalNet;
        fields[1] = EditorField::LocalStation;
        return 2;
    }
    return 0;
}

EditorCheck SplitDottedAddress(const std::string& text, AddressGroup group,
                               std::string parts[kMaxAddressParts])
{
    EditorField fields[kMaxAddressParts];
    const int count = AddressGroupFields(group, fields);
    // Split at the dots; what follows the last field's dot stays in the last field.
    std::string pieces[kMaxAddressParts];
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
        // Only the fields before the last one look for a dot. For HostIp, "192.168.1" leaves Ip4
        // empty, so it is refused as not an integer. "1.2.3.4.5" puts "4.5" into Ip4, which fails
        // the same way.
        size_t dot = i + 1 < count ? text.find('.', start) : std::string::npos;
        pieces[i] = TrimBlanks(
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            start = text.size();
            for (int rest = i + 1; rest < count; ++rest)
                pieces[rest].clear(); // missing parts
            break;
        }
        start = dot + 1;
    }

    EditorCheck check;
    FormReader r(check);
    // The loop ends at the first refused part, so the check names the leftmost field that fails.
    for (int i = 0; i < count && check.ok(); ++i) {
        std::int16_t value = 0;
        switch (fields[i]) {
        case EditorField::HostNet:
        case EditorField::LocalNet:
            r.Number(fields[i], pieces[i], value, true, 0, kVeltNetMax);
            break;
        case EditorField::LocalStation:
            r.Number(fields[i], pieces[i], value, true, 0, kLocalStationMax);
            break;
        // ParseShort needs the whole part to be a number, unlike ParseStationText. For HostVelt,
        // "2" leaves the station empty and is refused as BadStation, while "2.7x" is refused as
        // BadStation too.
        case EditorField::StationText:
            // "*" or a whole number: a pasted part is one address field, no trailing text.
            if (pieces[i] == "*")
                break;
            if (!ParseShort(pieces[i], value))
                r.Fail(fields[i], EditorFault::BadStation, 0, 0);
            else if (value < 0 || value > kRemoteStationMax)
                r.Fail(fields[i], EditorFault::OutOfRange, 0, kRemoteStationMax);
            break;
        default:
            r.Number(fields[i], pieces[i], value, true, 0, kIpOctetMax);
            break;
        }
    }
    // Parts are written only when every part passes, so a refused paste leaves all the caller's
    // strings unchanged.
    if (check.ok()) {
        for (int i = 0; i < count; ++i)
            parts[i] = pieces[i];
    }
    return check;
}

EditorFormTexts WriteEditorForm(const EditorFields& fields)
{
    EditorFormTexts texts;
    texts.hostName = fields.hostName;
    // std::to_string writes no leading zeros or blanks, so an octet stored as 7 shows as "7".
    texts.hostNet = std::to_string(fields.hostNet);
    texts.hostSep = fields.hostSep;
    for (int i = 0; i < 3; ++i)
        texts.ipSep[i] = fields.ipSep[i];
    texts.dns = fields.dns;
    texts.localSep = fields.localSep;
    texts.localNet = std::to_string(fields.localNet);
    texts.localStation = std::to_string(fields.localStation);
    texts.autoDetect = fields.autoDetect;
    for (int i = 0; i < 4; ++i)
        texts.ip[i] = std::to_string(fields.ip[i]);
    texts.stationText = fields.stationText;
    return texts;
}

bool IsBroadcastEntry(const EditorFields& fields)
{
    for (int i = 0; i < 4; ++i) {
        if (fields.ip[i] != 255)
            return false;
    }
    return true;
}

_ADDRESSASSOC BuildHostRecord(const EditorFields& fields)
{
    // The record is zero-initialised, so the bytes of Id after the terminator and any fields not
    // set here are zero.
    _ADDRESSASSOC host{};
    size_t length = fields.hostName.size();
    if (length > static_cast<size_t>(kHostIdMaxChars))
        length = kHostIdMaxChars;
    std::memcpy(host.Id, fields.hostName.data(), length);
    host.Id[length] = '\0';
    host.UseDNS = fields.dns ? 1 : 0;
    host.Dynamic = fields.autoDetect ? 1 : 0;
    int station = 0;
    // An unparseable station text gives station 0, and a parsed "*" gives 255.
    if (!ParseStationText(fields.stationText, station))
        station = 0;
    // Only the low 8 bits of each part are kept: network 2 with station "*" packs to 0xFF02.
    host.Velt = static_cast<std::uint16_t>((fields.hostNet & 0xFF) | ((station & 0xFF) << 8));
    host.Ip = (static_cast<std::uint32_t>(fields.ip[0] & 0xFF) << 24) |
              (static_cast<std::uint32_t>(fields.ip[1] & 0xFF) << 16) |
              (static_cast<std::uint32_t>(fields.ip[2] & 0xFF) << 8) |
              static_cast<std::uint32_t>(fields.ip[3] & 0xFF);
    return host;
}

void LoadHostIntoFields(const _ADDRESSASSOC& host, EditorFields& fields)
{
    fields.hostNet = static_cast<std::int16_t>(host.Velt & 0xFF);
    // This is the reverse of the packing in BuildHostRecord. Velt 0xFF02 gives network 2 and
    // station text "*", while 0x0502 gives "5".
    int station = (host.Velt >> 8) & 0xFF;
    fields.station = static_cast<std::int16_t>(station);
    fields.stationText = station == kStationOtherLayer ? "*" : std::to_string(station);
    for (int i = 0; i < 4; ++i)
        fields.ip[i] = static_cast<std::int16_t>((host.Ip >> (24 - 8 * i)) & 0xFF);
    fields.hostName.assign(host.Id, strnlen(host.Id, sizeof(host.Id)));
    fields.autoDetect = host.Dynamic != 0;
    fields.dns = host.UseDNS != 0;
}

// --- duplicates ----------------------------------------------------------------------------

namespace
{
bool SameName(const _ADDRESSASSOC& a, const _ADDRESSASSOC& b)
{
    return std::strncmp(a.Id, b.Id, sizeof(a.Id)) == 0;
}
} // namespace

bool IsDuplicateHost(const _ADDRESSASSOC& candidate, const CAddressAssocArray& table, int skipIndex)
{
    // Equal Velt clashes whatever the DNS state. After that, a DNS candidate compares only names,
    // and a candidate by IP also compares Ip. The first clash found ends the scan.
    for (int i = 0; i < table.GetSize(); ++i) {
        if (i == skipIndex)
            continue;
        const _ADDRESSASSOC& other = table[i];
        if (other.Velt == candidate.Velt)
            return true;
        if (candidate.UseDNS) {
            if (SameName(candidate, other))
                return true;
        } else if (other.Ip == candidate.Ip || SameName(candidate, other)) {
            return true;
        }
    }
    return false;
}

_ADDRESSASSOC PrepareHostRecord(const EditorFields& fields, const CAddressAssocArray& table,
                                int skipIndex, bool* clash)
{
    _ADDRESSASSOC host = BuildHostRecord(fields);
    bool duplicate = IsDuplicateHost(host, table, skipIndex);
    if (clash)
        *clash = duplicate;
    // The duplicate test above runs on the octets as typed. The Ip of a DNS record is cleared only
    // after the test.
    if (host.UseDNS)
        host.Ip = 0;
    return host;
}

int SelectionAfterDelete(int removed, int remaining)
{
    if (remaining <= 0)
        return -1;
    if (removed < 0)
        return 0;
    return removed < remaining ? removed : remaining - 1;
}

// --- profiles ------------------------------------------------------------------------------

std::string FormatProfileName(int number)
{
    char name[16];
    // For example, 3 gives "KOR03".
    std::snprintf(name, sizeof(name), "KOR%02i", number);
    return name;
}

bool ParseProfileName(const std::string& name, int& number)
{
    unsigned value = 0;
    // "%02u" reads at most two digits and ignores any text after them: "KOR5" gives 5, and
    // "KOR123" reads 12 before the range test. A text without the "KOR" prefix, or a number
    // outside 1..kDrvInstanceCount, gives false and leaves number unchanged.
    if (std::sscanf(name.c_str(), "KOR%02u", &value) != 1 || value < 1 ||
        value > static_cast<unsigned>(kDrvInstanceCount))
        return false;
    number = static_cast<int>(value);
    return true;
}

bool ResetUnloadableProfile(CKorConfigData& doc, int slot)
{
    if (slot < 0 || slot >= kDrvInstanceCount)
        return false;
    doc.m_wLocalVelt[slot] = 0;
    // The adapter number is the slot plus 1: slot 0 gets adapter 1.
    doc.m_wAdapter[slot] = static_cast<std::uint16_t>(slot + 1);
    doc.m_Connections[slot].RemoveAll();
    doc.m_LoadCut[slot] = ProfileLoadCut(); // nothing of the store is shown
    // The adapter name and the fixed IP of the slot are left as they are. Only the local address,
    // the adapter number, the load cut and the host table are reset here.
    _ADDRESSASSOC host{};
    std::snprintf(host.Id, sizeof(host.Id), "LOCALHOST");
    host.UseDNS = 1;
    host.Dynamic = 1;
    host.Velt = 0;
    host.Ip = 0;
    doc.m_Connections[slot].Add(host);
    return true;
}
