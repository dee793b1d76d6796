// Fuzz target: a profile loaded from whatever values the store holds. The input is a list of
// values, each: a key byte (Localhost or Connections of which profile), an entry byte (which
// value name, with an entry number for the remote-host values), a kind byte (number or text)
// and the value (4 bytes, or a length byte and that many characters, cut at a zero as the
// registry's text read cuts it). Checked: the load never leaves a text unterminated in its
// field, never holds more than 64 remote hosts, and a loaded profile saved and loaded again
// reads back the same.
#include "cnfkor/config/kor_profile_io.h"
#include "cnfkor/config/kor_reg_layout.h"
#include "tests/unit/cnfkor_memory_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

void check(bool ok)
{
    if (!ok)
        std::abort();
}

const char* const kProfileValues[] = {"Velt", "Adapter", "IpFixed", "AdapterName", "Number"};
const char* const kEntryValues[] = {"Id", "NoDyn", "UseDNS", "Velt", "Ip"};

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Byte(uint8_t& b)
    {
        if (m_pos >= m_size)
            return false;
        b = m_data[m_pos++];
        return true;
    }
    size_t Take(size_t n, const uint8_t*& p)
    {
        if (n > m_size - m_pos)
            n = m_size - m_pos;
        p = m_data + m_pos;
        m_pos += n;
        return n;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

bool Terminated(const char* field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

void ExpectSameProfile(const CKorConfigData& a, const CKorConfigData& b, int slot)
{
    check(a.m_wLocalVelt[slot] == b.m_wLocalVelt[slot]);
    check(a.m_wAdapter[slot] == b.m_wAdapter[slot]);
    check(a.m_dwIpFixed[slot] == b.m_dwIpFixed[slot]);
    check(std::strcmp(a.m_szAdapterName[slot], b.m_szAdapterName[slot]) == 0);
    const CAddressAssocArray& ta = a.m_Connections[slot];
    const CAddressAssocArray& tb = b.m_Connections[slot];
    check(ta.GetSize() == tb.GetSize());
    for (int i = 0; i < static_cast<int>(ta.GetSize()); ++i) {
        check(std::strcmp(ta[i].Id, tb[i].Id) == 0);
        check(ta[i].UseDNS == tb[i].UseDNS && ta[i].Dynamic == tb[i].Dynamic);
        check(ta[i].Velt == tb[i].Velt && ta[i].Ip == tb[i].Ip);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Reader in(data, size);
    uint8_t slotByte = 0;
    in.Byte(slotByte);
    const int slot = slotByte % kDrvInstanceCount;

    kortest::MemoryStore store;
    uint8_t keyByte, entryByte, kind;
    while (in.Byte(keyByte) && in.Byte(entryByte) && in.Byte(kind)) {
        // Mostly the profile under test, now and then a neighbour.
        const int n =
            (keyByte & 0x70) == 0x70 ? (keyByte & 0x0F) % kDrvInstanceCount + 1 : slot + 1;
        const bool connections = (keyByte & 0x80) != 0;
        std::string key = (connections ? "Connections" : "Localhost") + std::to_string(n);
        std::string entry;
        if ((entryByte & 0x80) == 0) {
            entry = kProfileValues[entryByte % 5];
        } else {
            uint8_t index = 0;
            in.Byte(index);
            char number[8];
            std::snprintf(number, sizeof number, "%02u", index % 100u);
            entry = std::string(kEntryValues[entryByte % 5]) + number;
        }
        if ((kind & 1) == 0) {
            const uint8_t* p = nullptr;
            uint8_t bytes[4] = {0, 0, 0, 0};
            size_t got = in.Take(4, p);
            std::memcpy(bytes, p, got);
            store.SetNumber(key, entry, DwordFromValueBytes(bytes, 4));
        } else {
            uint8_t length = 0;
            in.Byte(length);
            const uint8_t* p = nullptr;
            size_t got = in.Take(length, p);
            std::string text(reinterpret_cast<const char*>(p), got);
            text = text.substr(0, text.find('\0'));
            // A long text (kind bit 1): the value repeated past every field's size.
            if (kind & 2)
                text = std::string(300, text.empty() ? 'x' : text[0]) + text;
            store.SetText(key, entry, text);
        }
    }

    CKorConfigData doc;
    const bool loaded = LoadProfileFrom(store, doc, slot);
    check(doc.m_Connections[slot].GetSize() <= kMaxRemoteHosts);
    check(Terminated(doc.m_szAdapterName[slot], kAdapterNameSize));
    for (int i = 0; i < static_cast<int>(doc.m_Connections[slot].GetSize()); ++i)
        check(Terminated(doc.m_Connections[slot][i].Id, sizeof doc.m_Connections[slot][i].Id));
    if (!loaded)
        return 0;

    kortest::MemoryStore copy;
    check(SaveProfileTo(copy, doc, slot));
    CKorConfigData again;
    check(LoadProfileFrom(copy, again, slot));
    ExpectSameProfile(doc, again, slot);
    return 0;
}
