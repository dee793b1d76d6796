// Test fixtures of the configuration layer shared by the native tests, the fuzz targets and
// the tests under Wine: a value store in memory and a remote-host record.
#pragma once

#include "cnfkor/config/kor_profile_io.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kortest
{

// A store in memory: keys of values that are either numbers or texts. A number read from a
// text value (or the reverse) fails; the registry's own handling of types is tested under Wine.
class MemoryStore : public CKorValueStore
{
public:
    struct Value {
        bool isText;
        std::uint32_t number;
        std::string text;
    };
    std::map<std::string, std::map<std::string, Value>> keys;
    std::vector<std::string> writes; // "section\entry" of each successful write, in order
    int writeAttempts = 0;
    int failWriteAt = -1; // the attempt (0-based) that fails

    bool ReadDword(const char* section, const char* entry, std::uint32_t& value) override
    {
        const Value* v = Find(section, entry);
        if (v == nullptr || v->isText)
            return false;
        value = v->number;
        return true;
    }
    bool ReadText(const char* section, const char* entry, std::string& text) override
    {
        keys[section];
        const Value* v = Find(section, entry);
        if (v == nullptr || !v->isText)
            return false;
        text = v->text;
        return true;
    }
    std::uint32_t ReadIntOrDefault(const char* section, const char* entry,
                                   std::uint32_t def) override
    {
        keys[section];
        std::uint32_t value = 0;
        return ReadDword(section, entry, value) ? value : def;
    }
    bool WriteDword(const char* section, const char* entry, std::uint32_t value) override
    {
        return Write(section, entry, Value{false, value, std::string()});
    }
    bool WriteText(const char* section, const char* entry, const char* value) override
    {
        return Write(section, entry, Value{true, 0, value});
    }

    void SetNumber(const std::string& section, const std::string& entry, std::uint32_t value)
    {
        keys[section][entry] = Value{false, value, std::string()};
    }
    void SetText(const std::string& section, const std::string& entry, const std::string& text)
    {
        keys[section][entry] = Value{true, 0, text};
    }
    void Erase(const std::string& section, const std::string& entry) { keys[section].erase(entry); }
    const Value* Find(const std::string& section, const std::string& entry) const
    {
        auto key = keys.find(section);
        if (key == keys.end())
            return nullptr;
        auto value = key->second.find(entry);
        return value == key->second.end() ? nullptr : &value->second;
    }

private:
    bool Write(const char* section, const char* entry, const Value& value)
    {
        if (writeAttempts++ == failWriteAt)
            return false;
        keys[section][entry] = value;
        writes.push_back(std::string(section) + "\\" + entry);
        return true;
    }
};

inline _ADDRESSASSOC Host(const char* id, int useDns, int dynamic, std::uint16_t velt, std::uint32_t ip)
{
    _ADDRESSASSOC h{};
    std::strncpy(h.Id, id, kHostIdMaxChars);
    h.UseDNS = useDns;
    h.Dynamic = dynamic;
    h.Velt = velt;
    h.Ip = ip;
    return h;
}

} // namespace kortest
