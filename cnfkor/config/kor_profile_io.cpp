// Moving one profile, or the test options, between the model and the store.
#include "cnfkor/config/kor_profile_io.h"

#include "cnfkor/config/kor_reg_layout.h"

namespace
{

// Holds the names of a profile's two keys: its local settings and its remote-host table.
struct ProfileKeys {
    char localhost[kRegNameSize];
    char connections[kRegNameSize];
};

bool MakeProfileKeys(int index, ProfileKeys& keys)
{
    // Only slot indexes 0 to kDrvInstanceCount-1 are accepted. The key names carry index+1, so
    // slot 0 becomes profile 1.
    if (index < 0 || index >= kDrvInstanceCount)
        return false;
    return FormatProfileKeyName(keys.localhost, sizeof keys.localhost, kLocalhostKeyPrefix,
                                index + 1) &&
           FormatProfileKeyName(keys.connections, sizeof keys.connections, kConnectionsKeyPrefix,
                                index + 1);
}

// The six options in their store order, with their ranges and defaults.
struct TestOption {
    const char* section;
    const char* entry;
    std::uint16_t CKorConfigData::*member;
    std::uint16_t min;
    std::uint16_t max;
    std::uint16_t fallback;
};

// Save and load both walk this order: mirror count, size and timeout, then the same three for
// ping. A load that stops at a missing entry has already set the options before it;
// LoadTestOptionsOrDefaults then resets all six.
const TestOption kTestOptions[] = {
    {kMirrorKey, kCountValue, &CKorConfigData::m_wMirrorCount, kMinRequestCount, kMaxRequestCount,
     kDefaultRequestCount},
    {kMirrorKey, kSizeValue, &CKorConfigData::m_wMirrorSize, kMinRequestSize, kMaxRequestSize,
     kDefaultRequestSize},
    {kMirrorKey, kTimeoutValue, &CKorConfigData::m_wMirrorTimeout, kMinTimeoutSeconds,
     kMaxTimeoutSeconds, kDefaultTimeoutSeconds},
    {kPingKey, kCountValue, &CKorConfigData::m_wPingCount, kMinRequestCount, kMaxRequestCount,
     kDefaultRequestCount},
    {kPingKey, kSizeValue, &CKorConfigData::m_wPingSize, kMinRequestSize, kMaxRequestSize,
     kDefaultRequestSize},
    {kPingKey, kTimeoutValue, &CKorConfigData::m_wPingTimeout, kMinTimeoutSeconds,
     kMaxTimeoutSeconds, kDefaultTimeoutSeconds},
};

// A field's text up to its terminator, never past the field (a field filled to the last byte
// without a zero is cut to its size - 1 characters, as a load would cut it).
template <std::size_t N> std::string FieldText(const char (&field)[N])
{
    char copy[N];
    // The copy has N bytes, so it holds at most N-1 characters plus the terminating zero.
    CopyFieldText(copy, N, field, N);
    return copy;
}

bool SaveEntry(CKorValueStore& store, const char* section, int i, const _ADDRESSASSOC& entry)
{
    char name[kRegNameSize];
    char ip[kIpTextSize];
    // The && chain stops at the first failing format or write, and the values written before it
    // stay in the store. Dynamic 1 is stored as NoDyn 0; any other Dynamic is stored as NoDyn 1.
    return FormatEntryValueName(name, sizeof name, kEntryIdPrefix, i) &&
           store.WriteText(section, name, FieldText(entry.Id).c_str()) &&
           FormatEntryValueName(name, sizeof name, kEntryNoDynPrefix, i) &&
           store.WriteDword(section, name, entry.Dynamic == 1 ? 0u : 1u) &&
           FormatEntryValueName(name, sizeof name, kEntryUseDnsPrefix, i) &&
           store.WriteDword(section, name, static_cast<std::uint32_t>(entry.UseDNS)) &&
           FormatEntryValueName(name, sizeof name, kEntryVeltPrefix, i) &&
           store.WriteDword(section, name, entry.Velt) &&
           FormatEntryValueName(name, sizeof name, kEntryIpPrefix, i) &&
           FormatHostIpText(ip, sizeof ip, entry.Ip) && store.WriteText(section, name, ip);
}

// Reads entry i; false when a value it needs is missing or unusable. `entry` may be partly
// filled on failure. nameCut is set when the stored name was longer than the field.
bool LoadEntry(CKorValueStore& store, const char* section, int i, _ADDRESSASSOC& entry,
               bool& nameCut)
{
    char name[kRegNameSize];
    std::string text;
    std::uint32_t value = 0;

    // The Id value is required: without it the entry fails.
    if (!FormatEntryValueName(name, sizeof name, kEntryIdPrefix, i) ||
        !store.ReadText(section, name, text))
        return false;
    CopyFieldText(entry.Id, sizeof entry.Id, text.data(), text.size());
    // Example: if kHostIdMaxChars were 15, a stored 20-character name would be copied cut and
    // flagged.
    nameCut = text.size() > static_cast<std::size_t>(kHostIdMaxChars);

    // NoDyn holds the inverse: automatic detection unless it is exactly 1.
    if (!FormatEntryValueName(name, sizeof name, kEntryNoDynPrefix, i))
        return false;
    // A missing NoDyn value does not fail the entry; it loads as Dynamic 1, the same as a stored
    // 0.
    entry.Dynamic = store.ReadDword(section, name, value) ? (value != 1 ? 1 : 0) : 1;

    if (!FormatEntryValueName(name, sizeof name, kEntryUseDnsPrefix, i) ||
        !store.ReadDword(section, name, value))
        return false;
    entry.UseDNS = static_cast<std::int32_t>(value);

    if (!FormatEntryValueName(name, sizeof name, kEntryVeltPrefix, i) ||
        !store.ReadDword(section, name, value))
        return false;
    // Only the low 16 bits are kept, so a stored 0x10203 loads as 0x0203.
    entry.Velt = static_cast<std::uint16_t>(value);

    if (!FormatEntryValueName(name, sizeof name, kEntryIpPrefix, i) ||
        !store.ReadText(section, name, text))
        return false;
    // The entry succeeds only if the IP text parses into entry.Ip.
    return ParseHostIpText(text.c_str(), &entry.Ip);
}

} // namespace

bool SaveProfileTo(CKorValueStore& store, const CKorConfigData& doc, int index)
{
    ProfileKeys keys;
    if (!MakeProfileKeys(index, keys))
        return false;
    const CAddressAssocArray& table = doc.m_Connections[index];
    // A table longer than kMaxRemoteHosts is refused before anything is written.
    if (table.GetSize() > kMaxRemoteHosts)
        return false;

    // The local values are written first. A failure part-way leaves the values already written in
    // the store and returns false.
    if (!store.WriteDword(keys.localhost, kLocalVeltValue, doc.m_wLocalVelt[index]) ||
        !store.WriteDword(keys.localhost, kAdapterValue, doc.m_wAdapter[index]) ||
        !store.WriteDword(keys.localhost, kIpFixedValue, doc.m_dwIpFixed[index]) ||
        !store.WriteText(keys.localhost, kAdapterNameValue,
                         FieldText(doc.m_szAdapterName[index]).c_str()))
        return false;

    const int count = static_cast<int>(table.GetSize());
    // Number is written before the entries, so a failure in the loop below leaves Number counting
    // entries that were not all written.
    if (!store.WriteDword(keys.connections, kNumberValue, static_cast<std::uint32_t>(count)))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!SaveEntry(store, keys.connections, i, table[i]))
            return false;
    }
    return true;
}

bool LoadProfileFrom(CKorValueStore& store, CKorConfigData& doc, int index)
{
    ProfileKeys keys;
    if (!MakeProfileKeys(index, keys))
        return false;
    ProfileLoadCut& cut = doc.m_LoadCut[index];
    // The cut record is cleared at the start of every load of the slot, including loads that fail
    // later.
    cut = ProfileLoadCut();

    std::uint32_t value = 0;
    if (!store.ReadDword(keys.localhost, kLocalVeltValue, value))
        return false;
    doc.m_wLocalVelt[index] = static_cast<std::uint16_t>(value);

    if (!store.ReadDword(keys.localhost, kAdapterValue, value))
        return false;
    doc.m_wAdapter[index] = static_cast<std::uint16_t>(value);

    // IpFixed is optional and loads as 0 when absent; the adapter name below is also optional and
    // loads as empty. LocalVelt and Adapter are required.
    doc.m_dwIpFixed[index] = store.ReadDword(keys.localhost, kIpFixedValue, value) ? value : 0;

    std::string text;
    if (store.ReadText(keys.localhost, kAdapterNameValue, text))
        CopyFieldText(doc.m_szAdapterName[index], kAdapterNameSize, text.data(), text.size());
    else
        doc.m_szAdapterName[index][0] = '\0';

    // Number is required. The old table is cleared only after Number reads, so a failure here
    // leaves the previous table in place.
    if (!store.ReadDword(keys.connections, kNumberValue, value))
        return false;
    CAddressAssocArray& table = doc.m_Connections[index];
    table.RemoveAll();

    const int count = RemoteHostsToLoad(value);
    // If the stored Number was above the maximum and the load count came out at the maximum, the
    // stored Number is kept so the editor can report the cut.
    if (count == kMaxRemoteHosts && value > static_cast<std::uint32_t>(kMaxRemoteHosts))
        cut.storedHosts = value;
    for (int i = 0; i < count; ++i) {
        _ADDRESSASSOC entry{};
        bool nameCut = false;
        // A failing entry ends the load with false; the entries added before it stay in the table.
        if (!LoadEntry(store, keys.connections, i, entry, nameCut))
            return false;
        if (nameCut)
            ++cut.cutNames;
        table.Add(entry);
    }
    return true;
}

bool SaveTestOptionsTo(CKorValueStore& store, const CKorConfigData& doc)
{
    for (const TestOption& option : kTestOptions) {
        // The options are written in table order, and writing stops at the first failed write.
        if (!store.WriteDword(option.section, option.entry, doc.*option.member))
            return false;
    }
    return true;
}

bool LoadTestOptionsFrom(CKorValueStore& store, CKorConfigData& doc)
{
    for (const TestOption& option : kTestOptions) {
        // The sentinel kMissingTestOption stands for an absent value, and the load fails on the
        // first one.
        std::uint32_t value =
            store.ReadIntOrDefault(option.section, option.entry, kMissingTestOption);
        if (value == kMissingTestOption)
            return false;
        // A value the options page would refuse (a time-out of 0 would let a request wait
        // for ever) is read as the option's default; the whole 32 bits are checked.
        if (value < option.min || value > option.max)
            value = option.fallback;
        // Here value lies within min..max, so it is at most 1024 and fits 16 bits. Example: a
        // stored timeout of 0 or 5000 becomes 2.
        doc.*option.member = static_cast<std::uint16_t>(value);
    }
    return true;
}

void PickCurrentProfile(const CKorConfigData& doc, std::uint16_t& count, int& current)
{
    // Any nonzero m_bPresent counts as present. Example: present slots 2 and 5 give count 2 and
    // current 2; no present slot gives 0 and -1.
    count = 0;
    current = -1;
    for (int slot = 0; slot < kDrvInstanceCount; ++slot) {
        if (doc.m_bPresent[slot] == 0)
            continue;
        ++count;
        if (current < 0)
            current = slot;
    }
}
