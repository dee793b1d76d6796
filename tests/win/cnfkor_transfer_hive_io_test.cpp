// The hive layer of the import and export commands against the real registry: saves that
// never lose an older file, restores that really replace the target (and put it back when a
// step fails), the version subkey kept, and files that are refused before anything changes.
#include "cnfkor/transfer/hive_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

// KEY_WOW64_64KEY sends every create and open made with this access to the 64-bit view.
const REGSAM kAccess = KEY_READ | KEY_WRITE | KEY_WOW64_64KEY;
const char kRoot[] = "Software\\KorHiveIoTest";
const char kTargetPath[] = "Software\\KorHiveIoTest\\Target";

// Opens or creates the key under HKEY_LOCAL_MACHINE. It returns null on failure, and the caller
// closes a non-null handle.
HKEY Create(const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        kAccess, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// A failed ASSERT here returns only from this helper, while the calling test goes on running.
void SetDword(const std::string& path, const char* name, DWORD value)
{
    HKEY key = Create(path);
    ASSERT_NE(nullptr, key) << path;
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4));
    RegCloseKey(key);
}

// The size counts the terminating zero, so the stored REG_SZ carries it.
void SetText(const std::string& path, const char* name, const std::string& value)
{
    HKEY key = Create(path);
    ASSERT_NE(nullptr, key) << path;
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)));
    RegCloseKey(key);
}

void DeleteTree(const std::string& path)
{
    // Errors are ignored, so a path that does not exist is no failure.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, path.c_str()); // opens in the caller's view...
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, kAccess, &key) == ERROR_SUCCESS) {
        // With a null subkey, RegDeleteTreeA removes only the contents, so the key itself is
        // removed by the RegDeleteKeyExA that follows.
        RegDeleteTreeA(key, nullptr); // ...so the 64-bit one is emptied here
        RegCloseKey(key);
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_64KEY, 0);
    }
}

// Every key (by path below the dumped one) and value (type and bytes) of a tree.
using Tree = std::map<std::string, std::string>;

// The key is recorded as prefix plus "\\" with the text "key", and each value as its type number,
// a colon and its raw bytes, under prefix\name. Velt in Localhost5 thus appears as
// "\\Localhost5\\Velt". The map keeps entries sorted, so two trees compare equal whatever order
// enumeration returns.
void DumpInto(HKEY key, const std::string& prefix, Tree& tree)
{
    tree[prefix + "\\"] = "key";
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameLen = sizeof(name);
        BYTE data[1024];
        DWORD dataLen = sizeof(data);
        DWORD type = 0;
        // Enumeration stops at the first index that does not return ERROR_SUCCESS,
        // ERROR_NO_MORE_ITEMS included.
        if (RegEnumValueA(key, i, name, &nameLen, nullptr, &type, data, &dataLen) != ERROR_SUCCESS)
            break;
        tree[prefix + "\\" + name] =
            std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), dataLen);
    }
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameLen = sizeof(name);
        if (RegEnumKeyExA(key, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        // The subkey is opened relative to a handle already in the 64-bit view, so the recursion
        // stays in that view.
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            DumpInto(sub, prefix + "\\" + name, tree);
            RegCloseKey(sub);
        }
    }
}

// A missing key gives an empty tree, so two missing keys compare equal.
Tree Dump(const std::string& path)
{
    Tree tree;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
        DumpInto(key, "", tree);
        RegCloseKey(key);
    }
    return tree;
}

// The subkeys of a key whose name starts with prefix.
std::vector<std::string> SubkeysStartingWith(HKEY parent, const std::string& prefix)
{
    std::vector<std::string> found;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameLen = sizeof(name);
        if (RegEnumKeyExA(parent, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        // rfind from position 0 tests only whether the name starts with prefix.
        if (std::string(name).rfind(prefix, 0) == 0)
            found.push_back(name);
    }
    return found;
}

std::string ReadFileBytes(const std::wstring& path)
{
    // A missing file yields an empty string.
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    // trunc drops whatever the file held before.
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file names in a folder.
std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    // Directories, "." and ".." included, are skipped. A missing folder gives an empty list.
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return names;
}

class HiveIo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from an empty root.
        DeleteTree(kRoot);
        // What an earlier, failed run may have left.
        for (const std::string& name : SubkeysStartingWith(HKEY_LOCAL_MACHINE, "KorImport"))
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, name.c_str());
        // Privileges are turned on before any hive is saved or loaded.
        SetHivePrivileges(TRUE);
        wchar_t temp[MAX_PATH];
        ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
        // The process id keeps concurrent runs out of each other's folders.
        m_folder = std::wstring(temp) + L"KorHiveIoTest." + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_folder.c_str(), nullptr);
        // Empties a folder with the same name that an earlier run left behind.
        for (const auto& name : FilesIn(m_folder))
            DeleteFileW((m_folder + L"\\" + name).c_str());
        // Aside sits under the root and is handed to every import as hAsideParent.
        m_aside = Create(std::string(kRoot) + "\\Aside");
        ASSERT_NE(nullptr, m_aside);
    }
    void TearDown() override
    {
        // The Aside handle is closed before DeleteTree removes the root that contains it.
        if (m_aside)
            RegCloseKey(m_aside);
        SetHivePrivileges(FALSE);
        // The files go first, because RemoveDirectoryW removes only an empty folder.
        for (const auto& name : FilesIn(m_folder))
            DeleteFileW((m_folder + L"\\" + name).c_str());
        RemoveDirectoryW(m_folder.c_str());
        DeleteTree(kRoot);
    }

    std::wstring File(const wchar_t* name) const { return m_folder + L"\\" + name; }

    // A configuration as the tool stores it: two profiles, options and CurrentVersion.
    static void SeedConfiguration(const std::string& at, const char* version)
    {
        SetDword(at + "\\Localhost1", "Velt", 0x0101);
        SetText(at + "\\Localhost1", "AdapterName", "{ADAPTER-1}");
        SetDword(at + "\\Connections1", "Number", 1);
        SetText(at + "\\Connections1", "Id00", "HOST00");
        SetText(at + "\\Connections1", "Ip00", "10.0.1.1");
        SetDword(at + "\\Localhost3", "Velt", 0x0301);
        SetDword(at + "\\Connections3", "Number", 0);
        SetDword(at + "\\Ping", "Count", 5);
        if (version) {
            SetText(at + "\\CurrentVersion", "Version", version);
            SetDword(at + "\\CurrentVersion", "Build", 12);
        }
    }

    // Saves the key at `at` to file (as Export does).
    static LONG Export(const std::string& at, const std::wstring& file)
    {
        // The key is created if missing, so the save never depends on the target already existing.
        HKEY key = Create(at);
        LONG rc = SaveKeyToFile(key, file);
        RegCloseKey(key);
        return rc;
    }

    HiveImportResult Import(const std::string& at, const std::wstring& file, HiveKind kind,
                            const std::wstring& keepFile = L"")
    {
        HKEY key = Create(at);
        HiveImport import;
        import.hTarget = key;
        import.hAsideParent = m_aside;
        import.path = file;
        import.kind = kind;
        // The file to keep is used only when one is given, and it always stands for the
        // CurrentVersion subkey.
        if (!keepFile.empty()) {
            import.keepFile = keepFile;
            import.keepName = "CurrentVersion";
        }
        HiveImportResult result = ImportHiveFile(import);
        RegCloseKey(key);
        return result;
    }

    // Nothing left behind by an import: no aside copy, no loaded hive.
    void ExpectNothingLeft()
    {
        // Checks both places an import could leave something: a KorImportAside copy under Aside
        // and a KorImport key directly under HKEY_LOCAL_MACHINE.
        EXPECT_TRUE(SubkeysStartingWith(m_aside, "KorImportAside").empty());
        EXPECT_TRUE(SubkeysStartingWith(HKEY_LOCAL_MACHINE, "KorImport").empty());
    }

    std::wstring m_folder;
    HKEY m_aside = nullptr;
};

TEST_F(HiveIo, SetPrivilegeKnownAndUnknownNames)
{
    EXPECT_EQ(0, SetPrivilege("SeBackupPrivilege", TRUE));
    EXPECT_EQ(0, SetPrivilege("SeRestorePrivilege", FALSE));
    EXPECT_EQ(-1, SetPrivilege("SeNoSuchPrivilege", TRUE));
}

// A changed value, an added value, a deleted key and an added key must all come back as they were
// when exported.
TEST_F(HiveIo, RoundTripPutsBackChangedDeletedAndAddedKeys)
{
    SeedConfiguration(kTargetPath, "3.2");
    const Tree before = Dump(kTargetPath);
    const std::wstring file = File(L"KorConfigAll");
    ASSERT_EQ(ERROR_SUCCESS, Export(kTargetPath, file));

    SetDword(std::string(kTargetPath) + "\\Ping", "Count", 9);           // a value changed
    SetDword(std::string(kTargetPath) + "\\Connections1", "Extra", 1);   // a value added
    DeleteTree(std::string(kTargetPath) + "\\Localhost3");               // a key deleted
    SetDword(std::string(kTargetPath) + "\\Localhost7", "Velt", 0x0701); // a key added
    // Proves the changes took, so the final equality really shows the import.
    ASSERT_NE(before, Dump(kTargetPath));

    HiveImportResult r = Import(kTargetPath, file, HiveKind::WholeConfiguration);
    EXPECT_EQ(HiveFileState::Plausible, r.fileState);
    EXPECT_EQ(RestoreStatus::Done, r.restore.status);
    EXPECT_EQ(ERROR_SUCCESS, r.restore.code);
    EXPECT_EQ(before, Dump(kTargetPath));
    ExpectNothingLeft();
}

// Connections3 starts with only Number 0 and afterwards matches Connections1 exactly.
TEST_F(HiveIo, RemoteHostsGoFromOneProfileToAnother)
{
    SeedConfiguration(kTargetPath, nullptr);
    const std::string from = std::string(kTargetPath) + "\\Connections1";
    const std::string to = std::string(kTargetPath) + "\\Connections3";
    const std::wstring file = File(L"KorProfile");
    ASSERT_EQ(ERROR_SUCCESS, Export(from, file));
    HiveImportResult r = Import(to, file, HiveKind::RemoteHosts);
    EXPECT_EQ(RestoreStatus::Done, r.restore.status) << r.restore.code;
    EXPECT_EQ(Dump(from), Dump(to));
    ExpectNothingLeft();
}

// For either file, the target's CurrentVersion, saved aside to a temporary file, must come out
// unchanged. The file's own CurrentVersion, with its extra OnlyThere value, is dropped, while
// Localhost5 shows that everything else comes from the file.
TEST_F(HiveIo, CurrentVersionInstalledIsKept)
{
    // The files: one whose CurrentVersion differs (another installation), one without.
    const std::string other = std::string(kRoot) + "\\Other";
    SeedConfiguration(other, "9.9");
    SetDword(other + "\\Localhost5", "Velt", 0x0501); // only in the files
    SetDword(other + "\\CurrentVersion", "OnlyThere", 1);
    const std::wstring withVersion = File(L"WithVersion");
    ASSERT_EQ(ERROR_SUCCESS, Export(other, withVersion));
    DeleteTree(other + "\\CurrentVersion");
    const std::wstring withoutVersion = File(L"WithoutVersion");
    ASSERT_EQ(ERROR_SUCCESS, Export(other, withoutVersion));

    for (const std::wstring& file : {withVersion, withoutVersion}) {
        // Each file is imported into the same freshly seeded target.
        DeleteTree(kTargetPath);
        SeedConfiguration(kTargetPath, "3.2");
        const Tree installed = Dump(std::string(kTargetPath) + "\\CurrentVersion");
        HKEY version = Create(std::string(kTargetPath) + "\\CurrentVersion");
        std::wstring keep;
        ASSERT_EQ(ERROR_SUCCESS, SaveKeyToTempFile(version, keep));
        RegCloseKey(version);

        HiveImportResult r = Import(kTargetPath, file, HiveKind::WholeConfiguration, keep);
        EXPECT_EQ(RestoreStatus::Done, r.restore.status) << r.restore.code;
        EXPECT_EQ(installed, Dump(std::string(kTargetPath) + "\\CurrentVersion"));
        // The rest is the file's.
        Tree now = Dump(kTargetPath);
        EXPECT_EQ(1u, now.count("\\Localhost5\\Velt"));
        DeleteFileW(keep.c_str());
        ExpectNothingLeft();
    }
}

TEST_F(HiveIo, SaveToTempFileMakesUniqueLoadableFiles)
{
    SeedConfiguration(kTargetPath, "3.2");
    HKEY version = Create(std::string(kTargetPath) + "\\CurrentVersion");
    std::wstring first, second;
    ASSERT_EQ(ERROR_SUCCESS, SaveKeyToTempFile(version, first));
    ASSERT_EQ(ERROR_SUCCESS, SaveKeyToTempFile(version, second));
    RegCloseKey(version);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    EXPECT_EQ(0u, first.rfind(temp, 0)) << "not in the temporary folder";
    EXPECT_NE(first, second);
    // Presetting NotAnExport means the Plausible state must come from InspectHiveFile.
    HiveFileState state = HiveFileState::NotAnExport;
    EXPECT_EQ(ERROR_SUCCESS, InspectHiveFile(first, state));
    EXPECT_EQ(HiveFileState::Plausible, state);
    DeleteFileW(first.c_str());
    DeleteFileW(second.c_str());
}

TEST_F(HiveIo, ExportReplacesAnOlderFileOnlyWhenTheNewOneIsWritten)
{
    SeedConfiguration(kTargetPath, nullptr);
    const std::wstring file = File(L"KorConfigAll");
    WriteFileBytes(file, "older file");

    // A key that cannot be saved (closed handle): the older file stays, nothing else is left.
    HKEY closed = Create(kTargetPath);
    RegCloseKey(closed);
    EXPECT_NE(ERROR_SUCCESS, SaveKeyToFile(closed, file));
    EXPECT_EQ("older file", ReadFileBytes(file));
    // The failed save left no temporary or partial file beside the older one.
    EXPECT_EQ(std::vector<std::wstring>{L"KorConfigAll"}, FilesIn(m_folder));

    // A key that can: replaced.
    ASSERT_EQ(ERROR_SUCCESS, Export(kTargetPath, file));
    EXPECT_NE("older file", ReadFileBytes(file));
    EXPECT_EQ(std::vector<std::wstring>{L"KorConfigAll"}, FilesIn(m_folder));
}

// Export reports ERROR_PATH_NOT_FOUND and creates no file. Import fails with the same code and
// leaves the target as it was.
TEST_F(HiveIo, MissingFolderFailsAndChangesNothing)
{
    SeedConfiguration(kTargetPath, nullptr);
    const Tree before = Dump(kTargetPath);
    const std::wstring missing = m_folder + L"\\no such folder\\KorConfigAll";
    LONG rc = Export(kTargetPath, missing);
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, rc);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(missing.c_str()));

    HiveImportResult r = Import(kTargetPath, missing, HiveKind::WholeConfiguration);
    EXPECT_EQ(RestoreStatus::Failed, r.restore.status);
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, r.restore.code);
    EXPECT_EQ(before, Dump(kTargetPath));
    ExpectNothingLeft();
}

TEST_F(HiveIo, FilesThatAreNoCompleteExportAreRefusedBeforeAnythingChanges)
{
    SeedConfiguration(kTargetPath, "3.2");
    const Tree before = Dump(kTargetPath);
    const std::wstring good = File(L"Good");
    ASSERT_EQ(ERROR_SUCCESS, Export(kTargetPath, good));
    const std::string bytes = ReadFileBytes(good);
    // Ensures the file is long enough that half of it is a real cut.
    ASSERT_GT(bytes.size(), 100u);

    struct Case {
        const wchar_t* name;
        std::string bytes;
        HiveFileState state;
    };
    // Cases: an empty file is Empty; half the file or all but its last byte is CutShort; text or
    // 8192 zero bytes are NotAnExport.
    const Case cases[] = {
        {L"Empty", "", HiveFileState::Empty},
        {L"Half", bytes.substr(0, bytes.size() / 2), HiveFileState::CutShort},
        {L"AllButLastByte", bytes.substr(0, bytes.size() - 1), HiveFileState::CutShort},
        {L"Text", "Remote hosts of the lab:\r\nHOST00 10.0.1.1\r\n", HiveFileState::NotAnExport},
        {L"Zeros", std::string(8192, '\0'), HiveFileState::NotAnExport},
    };
    for (const Case& c : cases) {
        const std::wstring file = File(c.name);
        WriteFileBytes(file, c.bytes);
        HiveImportResult r = Import(kTargetPath, file, HiveKind::WholeConfiguration);
        EXPECT_EQ(c.state, r.fileState) << ::testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(before, Dump(kTargetPath)) << ::testing::PrintToString(std::wstring(c.name));
    }
    ExpectNothingLeft();
}

TEST_F(HiveIo, AFileOfTheWrongKindIsRefusedBeforeAnythingChanges)
{
    SeedConfiguration(kTargetPath, "3.2");
    const Tree before = Dump(kTargetPath);
    const std::wstring hosts = File(L"KorProfile");
    const std::wstring whole = File(L"KorConfigAll");
    ASSERT_EQ(ERROR_SUCCESS, Export(std::string(kTargetPath) + "\\Connections1", hosts));
    ASSERT_EQ(ERROR_SUCCESS, Export(kTargetPath, whole));

    // A remote-hosts file imported as a whole configuration, and a whole configuration imported as
    // remote hosts, are both WrongKind.
    HiveImportResult r = Import(kTargetPath, hosts, HiveKind::WholeConfiguration);
    EXPECT_EQ(RestoreStatus::WrongKind, r.restore.status);
    r = Import(std::string(kTargetPath) + "\\Connections3", whole, HiveKind::RemoteHosts);
    EXPECT_EQ(RestoreStatus::WrongKind, r.restore.status);
    EXPECT_EQ(before, Dump(kTargetPath));
    ExpectNothingLeft();
}

TEST_F(HiveIo, AFailureAfterTheCopyPutsTheTargetBack)
{
    // The version file to keep cannot be loaded: the step after the copy fails, so the whole
    // target must come back as it was, and nothing stays loaded or aside.
    SeedConfiguration(kTargetPath, "3.2");
    const Tree before = Dump(kTargetPath);
    const std::string other = std::string(kRoot) + "\\Other";
    SeedConfiguration(other, "9.9");
    SetDword(other + "\\Localhost5", "Velt", 0x0501);
    const std::wstring file = File(L"KorConfigAll");
    ASSERT_EQ(ERROR_SUCCESS, Export(other, file));
    const std::wstring badKeep = File(L"NotAHive");
    WriteFileBytes(badKeep, "not a hive\n");

    HiveImportResult r = Import(kTargetPath, file, HiveKind::WholeConfiguration, badKeep);
    EXPECT_EQ(RestoreStatus::Failed, r.restore.status);
    EXPECT_NE(ERROR_SUCCESS, r.restore.code);
    // putBackFailed false means that putting the original target back succeeded.
    EXPECT_FALSE(r.restore.putBackFailed);
    EXPECT_EQ(before, Dump(kTargetPath));
    ExpectNothingLeft();
}

} // namespace
