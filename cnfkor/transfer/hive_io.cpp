#include "cnfkor/transfer/hive_io.h"

#include <atomic>
#include <initializer_list>
#include <cstdio>
#include <vector>

int SetPrivilege(LPCSTR lpszPrivilege, BOOL bEnablePrivilege)
{
    HANDLE hToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                            &hToken)) {
        std::printf("Failed OpenProcessToken\n");
        return -1;
    }
    LUID luid;
    if (!::LookupPrivilegeValueA(nullptr, lpszPrivilege, &luid)) {
        ::CloseHandle(hToken);
        std::printf("Failed LookupPrivilegeValue\n");
        return -1;
    }
    TOKEN_PRIVILEGES tp = {};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Luid = luid;
    tp.Privileges[0].Attributes = bEnablePrivilege ? SE_PRIVILEGE_ENABLED : 0;
    // AdjustTokenPrivileges succeeds also when the token lacks the privilege; that case is
    // ERROR_NOT_ALL_ASSIGNED.
    BOOL ok = ::AdjustTokenPrivileges(hToken, FALSE, &tp, sizeof(tp), nullptr, nullptr);
    if (!ok || ::GetLastError() != ERROR_SUCCESS) {
        std::printf("Failed AdjustTokenPrivileges\n");
        ::CloseHandle(hToken);
        return -1;
    }
    ::CloseHandle(hToken);
    return 0;
}

void SetHivePrivileges(BOOL bEnable)
{
    SetPrivilege("SeBackupPrivilege", bEnable);
    SetPrivilege("SeRestorePrivilege", bEnable);
}

namespace
{
// The folder part of a path ("." when it has none).
std::wstring FolderOf(const std::wstring& path)
{
    std::wstring::size_type slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return L".";
    if (slash == 0 || (slash == 2 && path[1] == L':'))
        return path.substr(0, slash + 1); // the root keeps its separator
    return path.substr(0, slash);
}

// A new, unused file name in folder (the name is reserved by creating an empty file, which
// is then removed: the platform's save refuses to write over a file).
LONG NewFileName(const std::wstring& folder, const wchar_t* prefix, std::wstring& name)
{
    wchar_t buffer[MAX_PATH];
    if (::GetTempFileNameW(folder.c_str(), prefix, 0, buffer) == 0) {
        LONG rc = static_cast<LONG>(::GetLastError());
        // A folder that does not exist is reported as such, not as an invalid folder name.
        if (rc == ERROR_DIRECTORY &&
            ::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
            rc = ERROR_PATH_NOT_FOUND;
        return rc;
    }
    ::DeleteFileW(buffer);
    name = buffer;
    return ERROR_SUCCESS;
}

// A new, unused file name in the user's temporary folder.
LONG NewTempFileName(const wchar_t* prefix, std::wstring& name)
{
    wchar_t folder[MAX_PATH];
    DWORD len = ::GetTempPathW(MAX_PATH, folder);
    if (len == 0 || len >= MAX_PATH)
        return len == 0 ? static_cast<LONG>(::GetLastError()) : ERROR_BUFFER_OVERFLOW;
    return NewFileName(folder, prefix, name);
}

LONG SaveToNewFile(HKEY hKey, const std::wstring& name)
{
    LONG rc = ::RegSaveKeyW(hKey, name.c_str(), nullptr);
    if (rc != ERROR_SUCCESS)
        ::DeleteFileW(name.c_str()); // whatever a failed save left
    return rc;
}

// A name not used by another load of this process or another process.
std::wstring UniqueName(const wchar_t* prefix)
{
    static std::atomic<unsigned> counter{0};
    wchar_t name[64];
    std::swprintf(name, 64, L"%ls.%lu.%u", prefix, ::GetCurrentProcessId(), ++counter);
    return name;
}

const REGSAM kAccess = KEY_ALL_ACCESS | KEY_WOW64_64KEY;

// A hive file loaded below HKEY_LOCAL_MACHINE for as long as the object lives. A hive that
// does not unload (or the empty key a refused load leaves) is named in leftBehind.
class CLoadedHive
{
public:
    explicit CLoadedHive(std::vector<std::wstring>& leftBehind) : m_leftBehind(leftBehind) {}
    ~CLoadedHive() { Unload(); }
    LONG Load(const std::wstring& path)
    {
        m_name = UniqueName(L"KorImport");
        LONG rc = ::RegLoadKeyW(HKEY_LOCAL_MACHINE, m_name.c_str(), path.c_str());
        if (rc != ERROR_SUCCESS) {
            // Some registries leave an empty key of that name behind a refused file.
            ::RegUnLoadKeyW(HKEY_LOCAL_MACHINE, m_name.c_str());
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_name.c_str());
            HKEY hStill = nullptr;
            if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_name.c_str(), 0, KEY_READ, &hStill) ==
                ERROR_SUCCESS) {
                ::RegCloseKey(hStill);
                m_leftBehind.push_back(L"HKEY_LOCAL_MACHINE\\" + m_name);
            }
            m_name.clear();
            return rc;
        }
        rc = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_name.c_str(), 0, KEY_READ, &m_hKey);
        if (rc != ERROR_SUCCESS)
            Unload();
        return rc;
    }
    void Unload()
    {
        if (m_hKey)
            ::RegCloseKey(m_hKey);
        m_hKey = nullptr;
        if (!m_name.empty() && ::RegUnLoadKeyW(HKEY_LOCAL_MACHINE, m_name.c_str()) != ERROR_SUCCESS)
            m_leftBehind.push_back(L"HKEY_LOCAL_MACHINE\\" + m_name);
        m_name.clear();
    }
    HKEY Key() const { return m_hKey; }

private:
    std::vector<std::wstring>& m_leftBehind;
    std::wstring m_name;
    HKEY m_hKey = nullptr;
};

class CRegistryRestoreSteps : public CHiveRestoreSteps
{
public:
    CRegistryRestoreSteps(const HiveImport& import, const std::wstring& localFile,
                          std::vector<std::wstring>& leftBehind)
        : m_import(import), m_localFile(localFile), m_leftBehind(leftBehind), m_file(leftBehind)
    {
    }
    ~CRegistryRestoreSteps() override
    {
        if (m_hAside)
            ::RegCloseKey(m_hAside);
    }

    long LoadFile() override { return m_file.Load(m_localFile); }

    long ReadShape(HiveShape& shape) override
    {
        DWORD subkeys = 0;
        LONG rc = ::RegQueryInfoKeyW(m_file.Key(), nullptr, nullptr, nullptr, &subkeys, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS)
            return rc;
        shape.subkeyCount = subkeys;
        for (DWORD i = 0; i < subkeys && !shape.hasLayoutKey; ++i) {
            wchar_t name[256];
            DWORD len = 256;
            rc = ::RegEnumKeyExW(m_file.Key(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            if (rc == ERROR_MORE_DATA)
                continue; // a name longer than any of the layout
            if (rc != ERROR_SUCCESS)
                return rc;
            shape.hasLayoutKey = IsLayoutKeyName(name);
        }
        rc = ::RegQueryValueExW(m_file.Key(), L"Number", nullptr, nullptr, nullptr, nullptr);
        shape.hasNumberValue = rc == ERROR_SUCCESS;
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }

    long CopyTargetAside() override
    {
        std::wstring name = UniqueName(L"KorImportAside");
        m_asideName.assign(name.begin(), name.end()); // plain ASCII
        DWORD disposition = 0;
        LONG rc =
            ::RegCreateKeyExW(m_import.hAsideParent, name.c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, kAccess, nullptr, &m_hAside, &disposition);
        if (rc != ERROR_SUCCESS) {
            m_hAside = nullptr;
            return rc;
        }
        if (disposition != REG_CREATED_NEW_KEY) {
            ::RegCloseKey(m_hAside); // someone else's key: left alone
            m_hAside = nullptr;
            return ERROR_ALREADY_EXISTS;
        }
        return ::RegCopyTreeW(m_import.hTarget, nullptr, m_hAside);
    }

    long ClearTarget() override { return ::RegDeleteTreeW(m_import.hTarget, nullptr); }

    long CopyIntoTarget() override
    {
        return ::RegCopyTreeW(m_file.Key(), nullptr, m_import.hTarget);
    }

    long AfterCopy() override
    {
        if (m_import.keepFile.empty())
            return ERROR_SUCCESS;
        CLoadedHive kept(m_leftBehind);
        LONG rc = kept.Load(m_import.keepFile);
        if (rc != ERROR_SUCCESS)
            return rc;
        HKEY hKeep = nullptr;
        rc = ::RegCreateKeyExA(m_import.hTarget, m_import.keepName.c_str(), 0, nullptr,
                               REG_OPTION_NON_VOLATILE, kAccess, nullptr, &hKeep, nullptr);
        if (rc != ERROR_SUCCESS)
            return rc;
        rc = ::RegDeleteTreeW(hKeep, nullptr);
        if (rc == ERROR_SUCCESS)
            rc = ::RegCopyTreeW(kept.Key(), nullptr, hKeep);
        ::RegCloseKey(hKeep);
        return rc;
    }

    long PutTargetBack() override
    {
        LONG rc = ::RegDeleteTreeW(m_import.hTarget, nullptr);
        if (rc == ERROR_SUCCESS)
            rc = ::RegCopyTreeW(m_hAside, nullptr, m_import.hTarget);
        return rc;
    }

    void DropAside() override
    {
        if (!m_hAside)
            return;
        LONG rc = ::RegDeleteTreeW(m_hAside, nullptr);
        ::RegCloseKey(m_hAside);
        m_hAside = nullptr;
        LONG rcKey =
            ::RegDeleteKeyExA(m_import.hAsideParent, m_asideName.c_str(), KEY_WOW64_64KEY, 0);
        if (rc != ERROR_SUCCESS || rcKey != ERROR_SUCCESS)
            m_leftBehind.push_back(m_import.asideParentName + L"\\" +
                                   std::wstring(m_asideName.begin(), m_asideName.end()));
    }

    void UnloadFile() override { m_file.Unload(); }

    const std::string& AsideName() const { return m_asideName; }

private:
    const HiveImport& m_import;
    const std::wstring& m_localFile;
    std::vector<std::wstring>& m_leftBehind;
    CLoadedHive m_file;
    HKEY m_hAside = nullptr;
    std::string m_asideName;
};
} // namespace

LONG SaveKeyToFile(HKEY hKey, const std::wstring& path)
{
    std::wstring fresh;
    LONG rc = NewFileName(FolderOf(path), L"kor", fresh);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = SaveToNewFile(hKey, fresh);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!::MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        rc = static_cast<LONG>(::GetLastError());
        ::DeleteFileW(fresh.c_str());
    }
    return rc;
}

LONG SaveKeyToTempFile(HKEY hKey, std::wstring& path)
{
    std::wstring name;
    LONG rc = NewTempFileName(L"kvr", name);
    if (rc == ERROR_SUCCESS)
        rc = SaveToNewFile(hKey, name);
    if (rc == ERROR_SUCCESS)
        path = name;
    return rc;
}

LONG InspectHiveFile(const std::wstring& path, HiveFileState& state)
{
    HANDLE hFile = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return static_cast<LONG>(::GetLastError());
    LARGE_INTEGER size = {};
    std::vector<unsigned char> head(kHiveFileHeadBytes);
    DWORD got = 0;
    unsigned char last = 0;
    LONG rc = ERROR_SUCCESS;
    if (!::GetFileSizeEx(hFile, &size) ||
        !::ReadFile(hFile, head.data(), static_cast<DWORD>(head.size()), &got, nullptr)) {
        rc = static_cast<LONG>(::GetLastError());
    } else if (size.QuadPart > 0) {
        LARGE_INTEGER at;
        at.QuadPart = size.QuadPart - 1;
        DWORD one = 0;
        if (!::SetFilePointerEx(hFile, at, nullptr, FILE_BEGIN) ||
            !::ReadFile(hFile, &last, 1, &one, nullptr))
            rc = static_cast<LONG>(::GetLastError());
    }
    ::CloseHandle(hFile);
    if (rc == ERROR_SUCCESS)
        state = CheckHiveFile(head.data(), got, static_cast<std::uint64_t>(size.QuadPart), last);
    return rc;
}

namespace
{
// Deletes the file when it is there; when it stays, names it in leftBehind.
void RemoveIfThere(const std::wstring& name, std::vector<std::wstring>& leftBehind)
{
    if (::DeleteFileW(name.c_str()))
        return;
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        leftBehind.push_back(name);
}

// The transaction logs the platform writes beside a hive file it loads.
void RemoveHiveLogs(const std::wstring& path, std::vector<std::wstring>& leftBehind)
{
    for (const wchar_t* suffix : {L".LOG", L".LOG1", L".LOG2"})
        RemoveIfThere(path + suffix, leftBehind);
}
} // namespace

void RemoveHiveFile(const std::wstring& path, std::vector<std::wstring>& leftBehind)
{
    RemoveIfThere(path, leftBehind);
    RemoveHiveLogs(path, leftBehind);
}

namespace
{
// Copies the file to a new file of the user's temporary folder, writable whatever the
// original's attributes; local receives its name.
LONG CopyToLocalFile(const std::wstring& path, std::wstring& local)
{
    std::wstring name;
    LONG rc = NewTempFileName(L"kim", name);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!::CopyFileW(path.c_str(), name.c_str(), FALSE)) {
        rc = static_cast<LONG>(::GetLastError());
        ::DeleteFileW(name.c_str());
        return rc;
    }
    ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    local = name;
    return ERROR_SUCCESS;
}

void RestoreFromLocalFile(const HiveImport& import, const std::wstring& local,
                          HiveImportResult& result)
{
    LONG rc = InspectHiveFile(local, result.fileState);
    if (rc != ERROR_SUCCESS) {
        result.fileState = HiveFileState::Plausible;
        result.restore.code = rc;
        return;
    }
    if (result.fileState != HiveFileState::Plausible)
        return;
    // Deleting a tree needs more than read and write access: a handle of the target with
    // full access, when one can be had.
    HiveImport full = import;
    HKEY hFull = nullptr;
    if (::RegOpenKeyExW(import.hTarget, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &hFull) ==
        ERROR_SUCCESS)
        full.hTarget = hFull;
    {
        CRegistryRestoreSteps steps(full, local, result.leftBehind);
        result.restore = RunSafeRestore(steps, full.kind);
        if (result.restore.putBackFailed)
            result.asideName = steps.AsideName();
    }
    if (hFull)
        ::RegCloseKey(hFull);
}
} // namespace

HiveImportResult ImportHiveFile(const HiveImport& import)
{
    HiveImportResult result;
    std::wstring local;
    LONG rc = CopyToLocalFile(import.path, local);
    if (rc != ERROR_SUCCESS) {
        // A file that is not there is reported as for any read; others as a failed copy.
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) {
            result.fileState = HiveFileState::Plausible;
            result.restore.code = rc;
        } else {
            result.copyCode = rc;
        }
        return result;
    }
    RestoreFromLocalFile(import, local, result);
    // Once every hive is unloaded: the copy, and whatever logs the loads wrote.
    RemoveHiveFile(local, result.leftBehind);
    if (!import.keepFile.empty())
        RemoveHiveLogs(import.keepFile, result.leftBehind);
    return result;
}
