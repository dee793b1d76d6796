/*
 * Reads the tool's stored configuration back from the 64-bit registry view through the tool's own
 * profile loader and returns findings as text, one line per problem, empty when all reads as
 * valid. A read-only store adapts registry sections to the loader's value-store interface.
 * CheckConfiguration walks every driver instance and loads each instance that has both its
 * Localhost and Connections sections. It range-checks addresses, host counts and host name
 * lengths, then checks the stored Mirror and Ping test options.
 */
#include "tests/exerciser/config_check.h"

#include "cnfkor/config/kor_profile_io.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace exerciser
{
namespace
{
const char kAppKey[] = "Software\\Orvanta\\CNFKOR";

HKEY OpenSection(const char* section)
{
    std::string path = std::string(kAppKey) + "\\" + section;
    HKEY key = nullptr;
    // Any nonzero status, a missing section included, gives nullptr, which callers take as "not
    // stored".
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key))
        return nullptr;
    return key;
}

// The store the tool's loading algorithm reads through, over the registry, read-only: it
// never creates a key (the tool's own store does for texts), so checking changes nothing.
// It remembers the longest host name it read, since loading cuts over-long names.
class ReadOnlyStore : public CKorValueStore
{
public:
    size_t longestId = 0;

    bool ReadDword(const char* section, const char* entry, std::uint32_t& value) override
    {
        HKEY key = OpenSection(section);
        if (!key)
            return false;
        // The buffer is eight bytes and zeroed, so a value shorter than four bytes keeps zero high
        // bytes. Anything longer than four bytes is refused below.
        BYTE data[8] = {};
        DWORD size = sizeof(data), type = 0;
        LONG rc = ::RegQueryValueExA(key, entry, nullptr, &type, data, &size);
        ::RegCloseKey(key);
        if (rc != ERROR_SUCCESS || size > 4)
            return false;
        // Assembled little-endian: stored bytes 01 02 00 00 give 0x0201.
        value = data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t(data[3]) << 24);
        return true;
    }
    bool ReadText(const char* section, const char* entry, std::string& text) override
    {
        HKEY key = OpenSection(section);
        if (!key)
            return false;
        DWORD size = 0, type = 0;
        LONG rc = ::RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
        // One zeroed byte more than the reported size, so the text ends even when the stored
        // string has no terminator. If the size query failed, rc already holds its error and no
        // second read happens.
        std::vector<char> data(size + 1, 0);
        if (rc == ERROR_SUCCESS)
            rc = ::RegQueryValueExA(key, entry, nullptr, &type,
                                    reinterpret_cast<BYTE*>(data.data()), &size);
        ::RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return false;
        text = data.data();
        // Counted from the raw stored text, before loading can cut it, so an over-long Id is still
        // reported by the check below.
        if (std::strncmp(entry, "Id", 2) == 0 && text.size() > longestId)
            longestId = text.size();
        return true;
    }
    std::uint32_t ReadIntOrDefault(const char* section, const char* entry,
                                   std::uint32_t def) override
    {
        std::uint32_t value = def;
        return ReadDword(section, entry, value) ? value : def;
    }
    bool WriteDword(const char*, const char*, std::uint32_t) override { return false; }
    bool WriteText(const char*, const char*, const char*) override { return false; }
};

bool SectionExists(const char* section)
{
    HKEY key = OpenSection(section);
    if (key)
        ::RegCloseKey(key);
    return key != nullptr;
}
} // namespace

std::string CheckConfiguration()
{
    std::string findings;
    // Each finding reads like "KOR01: host 2: UseDNS 5". The format takes at most two unsigned
    // arguments, and unused ones default to 0.
    auto note = [&](int n, const char* format, unsigned a = 0, unsigned b = 0) {
        char line[200];
        std::snprintf(line, sizeof(line), "KOR%02d: ", n);
        findings += line;
        std::snprintf(line, sizeof(line), format, a, b);
        findings += line;
        findings += "\n";
    };
    for (int index = 0; index < kDrvInstanceCount; ++index) {
        const int n = index + 1;
        char local[32], conn[32];
        std::snprintf(local, sizeof(local), "Localhost%d", n);
        std::snprintf(conn, sizeof(conn), "Connections%d", n);
        const bool hasLocal = SectionExists(local), hasConn = SectionExists(conn);
        // An instance with neither section is unused and skipped. One section alone is reported
        // and not loaded.
        if (!hasLocal && !hasConn)
            continue;
        if (hasLocal != hasConn) {
            note(n, hasLocal ? "Localhost key without its Connections key"
                             : "Connections key without its Localhost key");
            continue;
        }
        // A fresh store per instance, so longestId covers only this instance's host names.
        ReadOnlyStore store;
        CKorConfigData doc;
        if (!LoadProfileFrom(store, doc, index)) {
            note(n, "does not load");
            continue;
        }
        std::uint32_t number = 0;
        // The stored count is read straight from the registry; a missing Number leaves 0, which
        // passes.
        store.ReadDword(conn, "Number", number);
        if (number > static_cast<std::uint32_t>(kMaxRemoteHosts))
            note(n, "%u remote hosts (at most %u)", number, kMaxRemoteHosts);
        // The low byte is the network and the high byte the station: 0x0201 gives network 1,
        // station 2, printed as 1.2.
        const unsigned localNet = doc.m_wLocalVelt[index] & 0xFF,
                       localSta = doc.m_wLocalVelt[index] >> 8;
        if (localNet > 127 || localSta > 254)
            note(n, "local VELT address %u.%u out of range", localNet, localSta);
        const CAddressAssocArray& hosts = doc.m_Connections[index];
        for (int i = 0; i < hosts.GetSize(); ++i) {
            const _ADDRESSASSOC& h = hosts[i];
            if ((h.Velt & 0xFF) > 127)
                note(n, "host %u: network %u out of range", i, h.Velt & 0xFF);
            if (h.UseDNS != 0 && h.UseDNS != 1)
                note(n, "host %u: UseDNS %u", i, static_cast<unsigned>(h.UseDNS));
        }
        if (store.longestId > static_cast<size_t>(kHostIdMaxChars))
            note(n, "a host name of %u characters (at most %u)",
                 static_cast<unsigned>(store.longestId), kHostIdMaxChars);
    }
    // The six test options, when stored, within their ranges.
    struct {
        const char* section;
        const char* entry;
        std::uint32_t low, high;
    } const options[] = {{"Mirror", "Count", kMinRequestCount, kMaxRequestCount},
                         {"Mirror", "Size", kMinRequestSize, kMaxRequestSize},
                         {"Mirror", "Timeout", kMinTimeoutSeconds, kMaxTimeoutSeconds},
                         {"Ping", "Count", kMinRequestCount, kMaxRequestCount},
                         {"Ping", "Size", kMinRequestSize, kMaxRequestSize},
                         {"Ping", "Timeout", kMinTimeoutSeconds, kMaxTimeoutSeconds}};
    ReadOnlyStore store;
    // Only options present and readable are checked; an absent option gives no finding.
    for (const auto& o : options) {
        std::uint32_t value = 0;
        if (store.ReadDword(o.section, o.entry, value) && (value < o.low || value > o.high)) {
            char line[160];
            std::snprintf(line, sizeof(line), "%s %s = %u (range %u-%u)\n", o.section, o.entry,
                          value, o.low, o.high);
            findings += line;
        }
    }
    return findings;
}
} // namespace exerciser
