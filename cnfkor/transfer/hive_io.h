// Saving registry keys to files and bringing them back: the Win32 layer of the import and
// export commands. Every routine returns the platform's result code (ERROR_SUCCESS on
// success) and shows nothing; the commands (import_export.cpp) report.
//
// A restore really replaces the target: the file is loaded as a temporary hive below
// HKEY_LOCAL_MACHINE, checked, the target's content is copied aside, deleted, and the loaded
// tree is copied in; on a failure after the copy aside the target is put back, and the
// temporary hive is unloaded on every path. (RegRestoreKey is not used: some registries
// report success without changing anything.)
#pragma once

#include <windows.h>

#include "cnfkor/transfer/hive_rules.h"

#include <string>

// Enables or disables one privilege of the process's own token. Returns 0, or -1 after
// writing "Failed OpenProcessToken\n", "Failed LookupPrivilegeValue\n" or "Failed
// AdjustTokenPrivileges\n" to standard output.
int SetPrivilege(LPCSTR lpszPrivilege, BOOL bEnablePrivilege);

// Enables (or disables) both privileges that loading a hive file needs, the backup and the
// restore privilege.
void SetHivePrivileges(BOOL bEnable);

// Saves hKey with all its subkeys to path. The tree is first written to a new file in the
// same folder, which then replaces any file at path: a file already there is kept when
// nothing new can be written. The backup privilege must be enabled.
LONG SaveKeyToFile(HKEY hKey, const std::wstring& path);

// Saves hKey to a new file of a unique name in the user's temporary folder; path receives
// its name. On failure no file is left. The backup privilege must be enabled.
LONG SaveKeyToTempFile(HKEY hKey, std::wstring& path);

// Reads the first bytes and the size of the file at path and checks them (CheckHiveFile).
// Returns ERROR_SUCCESS and the state, or the code of the failed read.
LONG InspectHiveFile(const std::wstring& path, HiveFileState& state);

// What to replace with what.
struct HiveImport {
    HKEY hTarget = nullptr;      // the key to replace, opened with read and write access
    HKEY hAsideParent = nullptr; // where the aside copy is made: neither the target nor below it
    std::wstring path;           // the file to bring in
    HiveKind kind = HiveKind::WholeConfiguration;
    // Optional: a hive file (from SaveKeyToTempFile) whose tree replaces the subkey keepName
    // of the target once the file is in, created when the file brought none. Part of the
    // same restore: when it fails, the whole target is put back.
    std::wstring keepFile;
    std::string keepName;
};

struct HiveImportResult {
    // The file as read before loading; when not Plausible nothing was done.
    HiveFileState fileState = HiveFileState::NotAnExport;
    RestoreResult restore;
    // Where the aside copy is kept when putting it back failed (below hAsideParent).
    std::string asideName;
};

// Brings the file in (see the top of this file). The backup and the restore privilege must be
// enabled. A file that cannot be read gives fileState Plausible and restore Failed with the
// read's code.
HiveImportResult ImportHiveFile(const HiveImport& import);
