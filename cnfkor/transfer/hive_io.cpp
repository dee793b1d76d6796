/*
 * Saves registry keys to hive files and imports a hive file into a target key. Saves go to a
 * freshly reserved file name, and the result is then moved into place. An import first inspects
 * the file's head, size and last byte. A plausible file is then loaded under HKEY_LOCAL_MACHINE
 * and handed, through CRegistryRestoreSteps, to RunSafeRestore. Each step wraps one registry
 * operation and returns its error code. Loading and saving hives rely on the backup and restore
 * privileges enabled by SetHivePrivileges.
 */
#include "cnfkor/transfer/hive_io.h"

#include <atomic>
#include <cstdio>
#include <vector>

// Returns 0 when the privilege was set, and -1 after printing which call failed. The token handle
// is closed on every path after it was opened.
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
    // The error code is read even when the call returned success, because that is the only way the
    // missing-privilege case shows.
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
    // The results are not checked here, so a caller learns of a missing privilege only when a
    // later load or save fails.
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
    // The root keeps its separator: "C:\x.hiv" gives "C:\" and "\x.hiv" gives "\", while
    // "dir\sub\f.hiv" gives "dir\sub".
    if (slash == 0 || (slash == 2 && path[1] == L':'))
        return path.substr(0, slash + 1); // the root keeps its separator
    return path.substr(0, slash);
}

// A new, unused file name in folder (the name is reserved by creating an empty file, which
// is then removed: the platform's save refuses to write over a file).
LONG NewFileName(const std::wstring& folder, const wchar_t* prefix, std::wstring& name)
{
    wchar_t buffer[MAX_PATH];
    // GetTempFileNameW with a unique value of 0 creates the file in order to reserve its name. The
    // file is deleted right away, so the save can create it again.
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
    // The name is formed as prefix, process id and counter, e.g. "KorImport.1234.1". The
    // pre-increment makes 1 the first value, and the atomic keeps concurrent calls from sharing a
    // number.
    std::swprintf(name, 64, L"%ls.%lu.%u", prefix, ::GetCurrentProcessId(), ++counter);
    return name;
}

const REGSAM kAccess = KEY_ALL_ACCESS | KEY_WOW64_64KEY;

// A hive file loaded below HKEY_LOCAL_MACHINE for as long as the object lives.
class CLoadedHive
{
public:
    ~CLoadedHive() { Unload(); }
    LONG Load(const std::wstring& path)
    {
        m_name = UniqueName(L"KorImport");
        LONG rc = ::RegLoadKeyW(HKEY_LOCAL_MACHINE, m_name.c_str(), path.c_str());
        // The load can fail after an empty key of that name was created. Both the unload and the
        // delete are tried, and the name is cleared so that Unload does nothing more.
        if (rc != ERROR_SUCCESS) {
            // Some registries leave an empty key of that name behind a refused file.
            ::RegUnLoadKeyW(HKEY_LOCAL_MACHINE, m_name.c_str());
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_name.c_str());
            m_name.clear();
            return rc;
        }
        // The hive stays loaded only while a readable handle of its root is held. If the open
        // fails, the hive is unloaded again at once.
        rc = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_name.c_str(), 0, KEY_READ, &m_hKey);
        if (rc != ERROR_SUCCESS)
            Unload();
        return rc;
    }
    // Unload is repeatable: it clears the handle and the name, so a second call, such as the one
    // from the destructor, does nothing.
    void Unload()
    {
        if (m_hKey)
            ::RegCloseKey(m_hKey);
        m_hKey = nullptr;
        if (!m_name.empty())
            ::RegUnLoadKeyW(HKEY_LOCAL_MACHINE, m_name.c_str());
        m_name.clear();
    }
    HKEY Key() const { return m_hKey; }

private:
    std::wstring m_name;
    HKEY m_hKey = nullptr;
};

// The HiveImport is held by reference and must outlive the steps object. In ImportHiveFile it is a
// local declared before the steps.
class CRegistryRestoreSteps : public CHiveRestoreSteps
{
public:
    explicit CRegistryRestoreSteps(const HiveImport& import) : m_import(import) {}
    ~CRegistryRestoreSteps() override
    {
        if (m_hAside)
            ::RegCloseKey(m_hAside);
    }

    long LoadFile() override { return m_file.Load(m_import.path); }

    long ReadShape(HiveShape& shape) override
    {
        DWORD subkeys = 0;
        LONG rc = ::RegQueryInfoKeyW(m_file.Key(), nullptr, nullptr, nullptr, &subkeys, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS)
            return rc;
        shape.subkeyCount = subkeys;
        rc = ::RegQueryValueExW(m_file.Key(), L"Number", nullptr, nullptr, nullptr, nullptr);
        shape.hasNumberValue = rc == ERROR_SUCCESS;
        // A missing "Number" value is not an error: it only sets hasNumberValue to false. Any
        // other failure is returned.
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }

    long CopyTargetAside() override
    {
        std::wstring name = UniqueName(L"KorImportAside");
        // The narrow copy is used later by RegDeleteKeyExA and returned by AsideName.
        m_asideName.assign(name.begin(), name.end()); // plain ASCII
        DWORD disposition = 0;
        LONG rc =
            ::RegCreateKeyExW(m_import.hAsideParent, name.c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, kAccess, nullptr, &m_hAside, &disposition);
        if (rc != ERROR_SUCCESS) {
            m_hAside = nullptr;
            return rc;
        }
        // If the key already existed, it is neither copied into nor deleted, and the step fails.
        if (disposition != REG_CREATED_NEW_KEY) {
            ::RegCloseKey(m_hAside); // someone else's key: left alone
            m_hAside = nullptr;
            return ERROR_ALREADY_EXISTS;
        }
        return ::RegCopyTreeW(m_import.hTarget, nullptr, m_hAside);
    }

    // With a null subkey, RegDeleteTreeW removes the target's values and subkeys but keeps the key
    // itself, so its handle stays usable.
    long ClearTarget() override { return ::RegDeleteTreeW(m_import.hTarget, nullptr); }

    long CopyIntoTarget() override
    {
        return ::RegCopyTreeW(m_file.Key(), nullptr, m_import.hTarget);
    }

    // When a keep file is given, its hive replaces the contents of the subkey keepName under the
    // target, which is created if missing. The local CLoadedHive unloads that second hive when the
    // step returns.
    long AfterCopy() override
    {
        if (m_import.keepFile.empty())
            return ERROR_SUCCESS;
        CLoadedHive kept;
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

    // The target is emptied before the aside copy goes back, so no part of the imported contents
    // stays mixed in.
    long PutTargetBack() override
    {
        LONG rc = ::RegDeleteTreeW(m_import.hTarget, nullptr);
        if (rc == ERROR_SUCCESS)
            rc = ::RegCopyTreeW(m_hAside, nullptr, m_import.hTarget);
        return rc;
    }

    // Errors are ignored here. The aside key is emptied, closed, and then deleted by name under
    // its parent in the 64-bit view.
    void DropAside() override
    {
        if (!m_hAside)
            return;
        ::RegDeleteTreeW(m_hAside, nullptr);
        ::RegCloseKey(m_hAside);
        m_hAside = nullptr;
        ::RegDeleteKeyExA(m_import.hAsideParent, m_asideName.c_str(), KEY_WOW64_64KEY, 0);
    }

    void UnloadFile() override { m_file.Unload(); }

    const std::string& AsideName() const { return m_asideName; }

private:
    const HiveImport& m_import;
    CLoadedHive m_file;
    HKEY m_hAside = nullptr;
    std::string m_asideName;
};
} // namespace

LONG SaveKeyToFile(HKEY hKey, const std::wstring& path)
{
    std::wstring fresh;
    // The fresh file is made in the same folder as path, so the final move stays a rename within
    // one volume. The path is only replaced by a save that completed.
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
    wchar_t folder[MAX_PATH];
    DWORD len = ::GetTempPathW(MAX_PATH, folder);
    // A length of 0 is a failure of GetTempPathW, and a length of MAX_PATH or more means the
    // buffer was too small.
    if (len == 0 || len >= MAX_PATH)
        return len == 0 ? static_cast<LONG>(::GetLastError()) : ERROR_BUFFER_OVERFLOW;
    std::wstring name;
    LONG rc = NewFileName(folder, L"kvr", name);
    if (rc == ERROR_SUCCESS)
        rc = SaveToNewFile(hKey, name);
    // path is set only on success.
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
    // The head read may return fewer bytes than asked for; got carries the real count on to
    // CheckHiveFile.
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
    // state is written only when every read succeeded.
    if (rc == ERROR_SUCCESS)
        state = CheckHiveFile(head.data(), got, static_cast<std::uint64_t>(size.QuadPart), last);
    return rc;
}

HiveImportResult ImportHiveFile(const HiveImport& import)
{
    HiveImportResult result;
    LONG rc = InspectHiveFile(import.path, result.fileState);
    if (rc != ERROR_SUCCESS) {
        // A file that cannot be read is reported through restore.code, with the file state left as
        // Plausible so that the code is what the caller looks at.
        result.fileState = HiveFileState::Plausible;
        result.restore.code = rc;
        return result;
    }
    // A file judged implausible is returned without the registry being touched.
    if (result.fileState != HiveFileState::Plausible)
        return result;
    // Deleting a tree needs more than read and write access: a handle of the target with
    // full access, when one can be had.
    HiveImport full = import;
    HKEY hFull = nullptr;
    // If the full-access open fails, the caller's handle is used as it is.
    if (::RegOpenKeyExW(import.hTarget, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &hFull) ==
        ERROR_SUCCESS)
        full.hTarget = hFull;
    CRegistryRestoreSteps steps(full);
    result.restore = RunSafeRestore(steps, full.kind);
    // The aside name is returned only when putting the target back failed, since that key then
    // holds the old contents.
    if (result.restore.putBackFailed)
        result.asideName = steps.AsideName();
    if (hFull)
        ::RegCloseKey(hFull);
    return result;
}
