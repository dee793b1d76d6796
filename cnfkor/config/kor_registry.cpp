// The registry store of the configuration.
#include "cnfkor/config/kor_registry.h"

#include "cnfkor/config/kor_profile_io.h"
#include "cnfkor/config/kor_reg_layout.h"

#include <cstring>
#include <vector>

namespace
{

// A name must be a single, non-empty path component; a backslash would reach keys deeper below
// Software.
bool IsKeyName(LPCSTR name)
{
    return name != nullptr && name[0] != '\0' && std::strchr(name, '\\') == nullptr;
}

const DWORD kSmallTextSize = 256;

// Reads a value as a 32-bit number without looking at its type: at most 4 bytes are read
// into a zeroed buffer, so a shorter value is zero-extended and a longer one fails.
bool ReadDwordValue(HKEY key, LPCSTR entry, DWORD& value)
{
    // size goes in as 4, so RegQueryValueExA fails a longer value with ERROR_MORE_DATA, and for a
    // shorter one it reports the real size.
    unsigned char bytes[4] = {0, 0, 0, 0};
    DWORD size = sizeof bytes;
    if (RegQueryValueExA(key, entry, nullptr, nullptr, bytes, &size) != ERROR_SUCCESS)
        return false;
    value = DwordFromValueBytes(bytes, size < sizeof bytes ? size : sizeof bytes);
    return true;
}

// Reads a value as text into a buffer one byte longer than the data, so the text is
// terminated even when the stored data is not. Most texts fit a small buffer and take one
// call; a longer one is read at the size the first call reports.
bool ReadTextValue(HKEY key, LPCSTR entry, std::string& text, DWORD* type)
{
    char small[kSmallTextSize + 1];
    // The size passed is one less than the buffer, which leaves room for the terminator added
    // below.
    DWORD size = kSmallTextSize;
    LONG rc = RegQueryValueExA(key, entry, nullptr, type, reinterpret_cast<BYTE*>(small), &size);
    if (rc == ERROR_SUCCESS) {
        if (size > kSmallTextSize)
            size = kSmallTextSize;
        small[size] = '\0';
        // strnlen stops at the first zero, so a REG_SZ stored with its terminator yields the text
        // without it.
        text.assign(small, strnlen(small, size));
        return true;
    }
    // Any error other than a too-small buffer ends here, such as a missing value; ERROR_MORE_DATA
    // has set size to the length needed.
    if (rc != ERROR_MORE_DATA)
        return false;
    // One extra zero byte, so the text is terminated even when the data is not.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    DWORD read = size;
    if (RegQueryValueExA(key, entry, nullptr, type, reinterpret_cast<BYTE*>(buffer.data()),
                         &read) != ERROR_SUCCESS)
        return false; // also when the value grew in between (ERROR_MORE_DATA)
    if (read > size)
        read = size;
    text.assign(buffer.data(), strnlen(buffer.data(), read));
    return true;
}

// Creates (create) or opens `name` below `parent` with the application key access.
HKEY OpenChild(HKEY parent, LPCSTR name, bool create)
{
    HKEY key = nullptr;
    LONG rc;
    // RegCreateKeyExA opens an existing key or creates a missing one, while RegOpenKeyExA only
    // opens, so a missing key fails there.
    if (create) {
        DWORD disposition = 0;
        rc = RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, kAppKeyAccess,
                             nullptr, &key, &disposition);
    } else {
        rc = RegOpenKeyExA(parent, name, 0, kAppKeyAccess, &key);
    }
    return rc == ERROR_SUCCESS ? key : nullptr;
}

bool ProfileKeyNames(int index, char (&localhost)[kRegNameSize], char (&connections)[kRegNameSize])
{
    // index is 0-based and the key names use index + 1, so profile 0 lives in the keys numbered 1.
    return index >= 0 && index < kDrvInstanceCount &&
           FormatProfileKeyName(localhost, kRegNameSize, kLocalhostKeyPrefix, index + 1) &&
           FormatProfileKeyName(connections, kRegNameSize, kConnectionsKeyPrefix, index + 1);
}

// The store seen by the profile algorithms. Each routine of the class uses one of these
// for its whole run: the application key and each section are opened once, on first use,
// and closed when the routine ends. A key is opened with creation exactly where the
// per-value routine would create it (reads of numbers never create anything), so the keys
// that exist afterwards, the values written and every result stay as they are when each
// value walks the key chain anew.
class RegistryValueStore : public CKorValueStore
{
public:
    explicit RegistryValueStore(CKorRegistry& registry) : m_registry(registry) {}
    // The object owns the handles it caches, so a copy would close them a second time.
    RegistryValueStore(const RegistryValueStore&) = delete;
    RegistryValueStore& operator=(const RegistryValueStore&) = delete;
    ~RegistryValueStore() override
    {
        // Each cached section is closed before the application key.
        for (auto& section : m_sections)
            RegCloseKey(section.second);
        if (m_app != nullptr)
            RegCloseKey(m_app);
    }

    bool ReadDword(const char* section, const char* entry, std::uint32_t& value) override
    {
        // Numbers are read without creating the section, so a read from a missing section fails
        // and leaves the registry unchanged.
        HKEY key = Section(section, false);
        DWORD read = 0;
        if (key == nullptr || !ReadDwordValue(key, entry, read))
            return false;
        value = read;
        return true;
    }
    bool ReadText(const char* section, const char* entry, std::string& text) override
    {
        // Text reads do create the section, so reading a missing text still leaves an empty key
        // behind.
        HKEY key = Section(section, true);
        std::string read;
        if (key == nullptr || !ReadTextValue(key, entry, read, nullptr))
            return false;
        // The caller's text changes only after a successful read.
        text.swap(read);
        return true;
    }
    std::uint32_t ReadIntOrDefault(const char* section, const char* entry,
                                   std::uint32_t def) override
    {
        HKEY key = Section(section, true);
        DWORD value = 0;
        return key != nullptr && ReadDwordValue(key, entry, value) ? value : def;
    }
    bool WriteDword(const char* section, const char* entry, std::uint32_t value) override
    {
        HKEY key = Section(section, true);
        DWORD data = value;
        return key != nullptr &&
               RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                              sizeof data) == ERROR_SUCCESS;
    }
    bool WriteText(const char* section, const char* entry, const char* value) override
    {
        HKEY key = Section(section, true);
        if (key == nullptr)
            return false;
        // A null text deletes the value instead of writing one, as WriteProfileString does.
        if (value == nullptr)
            return RegDeleteValueA(key, entry) == ERROR_SUCCESS;
        std::size_t length = std::strlen(value);
        // The length plus its terminator must fit in the DWORD size argument.
        return length < 0xFFFFFFFFu &&
               RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                              static_cast<DWORD>(length + 1)) == ERROR_SUCCESS;
    }

private:
    // The application key; a key opened without creation serves later creating calls too
    // (it exists). A failed open is not remembered: a later creating call creates the chain.
    HKEY App(bool create)
    {
        if (m_app == nullptr)
            m_app = m_registry.OpenAppKeyChain(create);
        return m_app;
    }
    HKEY Section(const char* section, bool create)
    {
        if (section == nullptr)
            return nullptr;
        // Sections are looked up by name in a short list; a key cached from either kind of call
        // also serves later calls of the other kind.
        for (auto& known : m_sections) {
            if (known.first == section)
                return known.second;
        }
        HKEY app = App(create);
        if (app == nullptr)
            return nullptr;
        HKEY key = OpenChild(app, section, create);
        // A failed open is not cached, so a later creating call on the same section can still
        // create it.
        if (key != nullptr)
            m_sections.emplace_back(section, key);
        return key;
    }

    CKorRegistry& m_registry;
    HKEY m_app = nullptr;
    std::vector<std::pair<std::string, HKEY>> m_sections;
};

} // namespace

CKorRegistry::CKorRegistry()
    : m_company(kDefaultRegistryCompany), m_appTitle(kDefaultAppTitle),
      m_familyKey(kDefaultDriverFamilyKey)
{
}

BOOL CKorRegistry::SetRegistryNames(LPCSTR company, LPCSTR appTitle)
{
    // Both names are checked before either is stored, so a rejected call keeps the earlier pair.
    if (!IsKeyName(company) || !IsKeyName(appTitle))
        return FALSE;
    m_company = company;
    m_appTitle = appTitle;
    return TRUE;
}

BOOL CKorRegistry::SetDriverFamilyKey(LPCSTR path)
{
    if (path == nullptr || path[0] == '\0')
        return FALSE;
    m_familyKey = path;
    return TRUE;
}

HKEY CKorRegistry::OpenAppKeyChain(bool create)
{
    // Software itself is never created; only the company and title keys below it are.
    HKEY software = OpenChild(HKEY_LOCAL_MACHINE, "Software", false);
    if (software == nullptr)
        return nullptr;
    HKEY company = OpenChild(software, m_company.c_str(), create);
    // Each parent handle is closed as soon as its child is open, because the child handle stays
    // valid on its own.
    RegCloseKey(software);
    if (company == nullptr)
        return nullptr;
    HKEY app = OpenChild(company, m_appTitle.c_str(), create);
    RegCloseKey(company);
    return app;
}

HKEY CKorRegistry::GetAppRegistryKey()
{
    return OpenAppKeyChain(true);
}

HKEY CKorRegistry::OpenSectionKeyChain(LPCSTR section, bool create)
{
    if (section == nullptr)
        return nullptr;
    HKEY app = OpenAppKeyChain(create);
    if (app == nullptr)
        return nullptr;
    HKEY key = OpenChild(app, section, create);
    RegCloseKey(app);
    return key;
}

HKEY CKorRegistry::GetSectionKey(LPCSTR section)
{
    return OpenSectionKeyChain(section, true);
}

UINT CKorRegistry::GetProfileInt(LPCSTR section, LPCSTR entry, int nDefault)
{
    // GetSectionKey creates the chain even for this read, so asking for a value in a missing
    // section leaves empty keys behind.
    HKEY key = GetSectionKey(section);
    if (key == nullptr)
        return static_cast<UINT>(nDefault);
    DWORD value = 0;
    bool read = ReadDwordValue(key, entry, value);
    RegCloseKey(key);
    return read ? static_cast<UINT>(value) : static_cast<UINT>(nDefault);
}

BOOL CKorRegistry::WriteProfileInt(LPCSTR section, LPCSTR entry, int nValue)
{
    HKEY key = GetSectionKey(section);
    if (key == nullptr)
        return FALSE;
    // The bit pattern of the int is stored, so -1 becomes 0xFFFFFFFF.
    DWORD value = static_cast<DWORD>(nValue);
    LONG rc = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                             sizeof value);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL CKorRegistry::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value)
{
    if (section == nullptr)
        return FALSE;
    if (entry == nullptr) {
        HKEY app = GetAppRegistryKey();
        if (app == nullptr)
            return FALSE;
        // Deleted in the 64-bit view, the same view in which kAppKeyAccess opens the chain.
        LONG rc = RegDeleteKeyExA(app, section, KEY_WOW64_64KEY, 0);
        RegCloseKey(app);
        return rc == ERROR_SUCCESS;
    }
    HKEY key = GetSectionKey(section);
    if (key == nullptr)
        return FALSE;
    LONG rc;
    if (value == nullptr) {
        rc = RegDeleteValueA(key, entry);
    } else {
        std::size_t length = std::strlen(value);
        rc = length < 0xFFFFFFFFu
                 ? RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                  static_cast<DWORD>(length + 1))
                 : ERROR_INVALID_PARAMETER;
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::string CKorRegistry::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR lpszDefault)
{
    std::string result = lpszDefault != nullptr ? lpszDefault : "";
    HKEY key = GetSectionKey(section);
    if (key == nullptr)
        return result;
    std::string text;
    DWORD type = REG_NONE;
    // The type is fetched so that data of any type other than REG_SZ leaves the default in place.
    if (ReadTextValue(key, entry, text, &type) && type == REG_SZ)
        result = text;
    RegCloseKey(key);
    return result;
}

HKEY CKorRegistry::OpenAppKey()
{
    return OpenAppKeyChain(true);
}

HKEY CKorRegistry::OpenSectionKey(LPCSTR section)
{
    return OpenSectionKeyChain(section, false);
}

BOOL CKorRegistry::QueryDword(LPCSTR section, LPCSTR entry, DWORD& value)
{
    // Unlike GetProfileInt, this opens without creating, so a failed query leaves the registry as
    // it was.
    HKEY key = OpenSectionKey(section);
    if (key == nullptr)
        return FALSE;
    bool read = ReadDwordValue(key, entry, value);
    RegCloseKey(key);
    return read;
}

BOOL CKorRegistry::QueryString(LPCSTR section, LPCSTR entry, std::string& text)
{
    // This read does create the section, unlike QueryDword.
    HKEY key = GetSectionKey(section);
    if (key == nullptr)
        return FALSE;
    std::string read;
    bool ok = ReadTextValue(key, entry, read, nullptr);
    RegCloseKey(key);
    if (ok)
        text.swap(read);
    return ok;
}

BOOL CKorRegistry::SaveProfile(const CKorConfigData& doc, int index)
{
    // One store for each call: its keys are opened on first use and closed when it goes out of
    // scope at the return.
    RegistryValueStore store(*this);
    return SaveProfileTo(store, doc, index);
}

BOOL CKorRegistry::LoadProfile(CKorConfigData& doc, int index)
{
    RegistryValueStore store(*this);
    return LoadProfileFrom(store, doc, index);
}

BOOL CKorRegistry::DeleteProfileKeys(int index)
{
    char localhost[kRegNameSize];
    char connections[kRegNameSize];
    if (!ProfileKeyNames(index, localhost, connections))
        return FALSE;
    // OpenAppKey creates the application chain when it is missing, even though this call only
    // deletes.
    HKEY app = OpenAppKey();
    if (app == nullptr)
        return FALSE;
    bool deleted = RegDeleteKeyExA(app, localhost, KEY_WOW64_64KEY, 0) == ERROR_SUCCESS &&
                   RegDeleteKeyExA(app, connections, KEY_WOW64_64KEY, 0) == ERROR_SUCCESS;
    RegCloseKey(app);
    return deleted;
}

BOOL CKorRegistry::SaveTestOptions(const CKorConfigData& doc)
{
    RegistryValueStore store(*this);
    return SaveTestOptionsTo(store, doc);
}

BOOL CKorRegistry::LoadTestOptions(CKorConfigData& doc)
{
    RegistryValueStore store(*this);
    return LoadTestOptionsFrom(store, doc);
}

int CKorRegistry::ReadBasePort()
{
    HKEY key = nullptr;
    // RegOpenKeyA takes no access mask and so no view flag, so this key is read in the process's
    // own view, unlike the application key.
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, m_familyKey.c_str(), &key) != ERROR_SUCCESS)
        return BasePortFromFirstPort(false, 0);
    // A zeroed 4-byte buffer: a longer value fails the query, and a shorter one is rejected by the
    // size check below.
    unsigned char bytes[4] = {0, 0, 0, 0};
    DWORD size = sizeof bytes;
    DWORD type = REG_NONE;
    LONG rc = RegQueryValueExA(key, kFirstPortValue, nullptr, &type, bytes, &size);
    RegCloseKey(key);
    // Only a REG_DWORD of exactly 4 bytes counts; otherwise the bytes are ignored and the default
    // base port is returned.
    bool usable = rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof bytes;
    return BasePortFromFirstPort(usable, DwordFromValueBytes(bytes, sizeof bytes));
}
