// CMainFrame's import and export commands. Each runs to its end on the user-interface thread:
// file dialog, privileges around the registry work, the report, and after an import that
// changed the store the document reloaded from it and the view told to rebuild its profile
// list. The windowless import and export of the whole configuration share the same work.
#include "cnfkor/transfer/import_export.h"

#include "cnfkor/app/cnfkor_app.h"
#include "cnfkor/app/command_line.h"
#include "cnfkor/app/main_frame.h"
#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/transfer/hive_io.h"
#include "res/cnfkor/resource.h"

#include <commdlg.h>

#include <cstdio>
#include <cwchar>

namespace
{
std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end()); // names of our own: plain ASCII
}

// Shows the file dialog proposing defaultName; false when the user cancels.
bool AskFileName(HWND hOwner, bool bSave, const wchar_t* defaultName, std::wstring& path)
{
    wchar_t buffer[MAX_PATH] = {};
    std::swprintf(buffer, MAX_PATH, L"%ls", defaultName);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = hOwner;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    // No filter, no default extension.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | (bSave ? OFN_OVERWRITEPROMPT : 0);
    static const auto pGetSaveFileName =
        AfxSystemEntry<decltype(&::GetSaveFileNameW)>("comdlg32.dll", "GetSaveFileNameW");
    static const auto pGetOpenFileName =
        AfxSystemEntry<decltype(&::GetOpenFileNameW)>("comdlg32.dll", "GetOpenFileNameW");
    auto* pAsk = bSave ? pGetSaveFileName : pGetOpenFileName;
    BOOL ok = pAsk ? pAsk(&ofn) : FALSE;
    if (!ok)
        return false;
    path = buffer;
    return true;
}

void ShowResult(LONG code)
{
    AfxMessageBox(ResultCodeText(code).c_str(), MB_OK | MB_ICONINFORMATION);
}

// "Connections<n>" of the current profile.
std::string HostsKeyName()
{
    char name[32];
    std::snprintf(name, sizeof(name), "Connections%d", g_nCurrentProfile + 1);
    return name;
}

// HKLM\Software\<company> (64-bit view), where the aside copy of an import is made.
std::wstring CompanyKeyName()
{
    return L"HKEY_LOCAL_MACHINE\\Software\\" + Widen(theApp.GetRegistryCompany());
}

HKEY OpenCompanyKey()
{
    std::string path = "Software\\" + theApp.GetRegistryCompany();
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, kAppKeyAccess, &hKey) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

// How an import ended: the exit code of a windowless run, whether the store changed, and what
// to tell the user (the platform's text of the result, or why the file was refused, and what
// stayed behind).
struct ImportOutcome {
    int exitCode = kExitDone;
    bool changed = false;
    bool leftBehind = false;
    std::wstring text;
};

// The refusal text of a file the import did not take; 0 when it was taken.
UINT RefusalOf(const HiveImportResult& result, HiveKind kind)
{
    switch (result.fileState) {
    case HiveFileState::Empty:
        return IDS_HIVE_EMPTY;
    case HiveFileState::CutShort:
        return IDS_HIVE_CUT_SHORT;
    case HiveFileState::NotAnExport:
        return IDS_HIVE_NOT_AN_EXPORT;
    case HiveFileState::Plausible:
        break;
    }
    if (result.restore.status != RestoreStatus::WrongKind)
        return 0;
    if (kind == HiveKind::RemoteHosts)
        return IDS_HIVE_NOT_HOSTS;
    return result.restore.shape.hasNumberValue ? IDS_HIVE_NOT_WHOLE : IDS_HIVE_NO_LAYOUT_KEY;
}

ImportOutcome DescribeImport(const HiveImportResult& result, HiveKind kind)
{
    ImportOutcome outcome;
    if (result.copyCode != ERROR_SUCCESS) {
        outcome.exitCode = kExitFailed;
        outcome.text =
            AfxLoadString(IDS_IMPORT_NO_LOCAL_COPY) + L"\n\n" + ResultCodeText(result.copyCode);
    } else if (UINT refusal = RefusalOf(result, kind)) {
        outcome.exitCode = kExitRefused;
        outcome.text = AfxLoadString(refusal);
    } else {
        bool done = result.restore.status == RestoreStatus::Done;
        outcome.exitCode = done ? kExitDone : kExitFailed;
        // A failed put-back leaves the store changed too.
        outcome.changed = done || result.restore.putBackFailed;
        outcome.text = ResultCodeText(result.restore.code);
        if (result.restore.putBackFailed)
            outcome.text += L"\n\n" + AfxFillText(AfxLoadString(IDS_HIVE_ASIDE_KEPT), L"%s",
                                           CompanyKeyName() + L"\\" + Widen(result.asideName));
    }
    if (!result.leftBehind.empty()) {
        std::wstring names;
        for (const std::wstring& name : result.leftBehind)
            names += name + L"\n";
        names.pop_back();
        outcome.leftBehind = true;
        outcome.text += L"\n\n" + AfxFillText(AfxLoadString(IDS_IMPORT_LEFT_BEHIND), L"%s", names);
    }
    return outcome;
}

// Tells the user how an import ended.
void ShowImportOutcome(const ImportOutcome& outcome)
{
    UINT icon = outcome.exitCode == kExitDone || outcome.exitCode == kExitFailed
                    ? MB_ICONINFORMATION
                    : MB_ICONEXCLAMATION;
    AfxMessageBox(outcome.text.c_str(), MB_OK | icon);
}
} // namespace

std::wstring ResultCodeText(LONG code)
{
    wchar_t* text = nullptr;
    DWORD len = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring result;
    if (len && text)
        result.assign(text, len);
    if (text)
        ::LocalFree(text);
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r'))
        result.pop_back();
    if (result.empty())
        result = AfxFillText(AfxLoadString(IDS_RESULT_CODE), L"%ld", std::to_wstring(code));
    return result;
}

namespace
{
// Saves the key openKey gives into path under the backup privilege; opened tells whether
// there was a key to save.
template <class OpenKey>
LONG SaveKeyUnderBackup(const std::wstring& path, OpenKey openKey, bool& opened)
{
    SetPrivilege("SeBackupPrivilege", TRUE);
    HKEY hKey = openKey();
    LONG rc = ERROR_SUCCESS;
    if (hKey) {
        rc = SaveKeyToFile(hKey, path);
        ::RegCloseKey(hKey);
    }
    SetPrivilege("SeBackupPrivilege", FALSE);
    opened = hKey != nullptr;
    return rc;
}

// Asks for the file (proposing defaultName), then saves the key openKey gives into it under
// the backup privilege and shows the outcome; a key that cannot be opened has nothing to
// export.
template <class OpenKey> void ExportKey(HWND hOwner, const wchar_t* defaultName, OpenKey openKey)
{
    std::wstring path;
    if (!AskFileName(hOwner, true, defaultName, path))
        return;
    bool opened = false;
    LONG rc = SaveKeyUnderBackup(path, openKey, opened);
    if (opened)
        ShowResult(rc);
    else
        AfxMessageBox(IDS_NOTHING_TO_EXPORT, MB_OK | MB_ICONEXCLAMATION);
}

// Imports the file at path over the key openTarget gives, under the hive privileges, with the
// aside copy made below the company key, and says how it ended. keepFile, when not empty,
// holds the CurrentVersion values to keep over the import; it is removed afterwards.
template <class OpenKey>
ImportOutcome ImportKey(const std::wstring& path, HiveKind kind, const std::wstring& keepFile,
                        OpenKey openTarget)
{
    SetHivePrivileges(TRUE);
    HKEY hTarget = openTarget();
    HKEY hCompany = hTarget ? OpenCompanyKey() : nullptr;
    HiveImportResult result;
    bool imported = hTarget && hCompany;
    if (imported) {
        HiveImport import;
        import.hTarget = hTarget;
        import.hAsideParent = hCompany;
        import.asideParentName = CompanyKeyName();
        import.path = path;
        import.kind = kind;
        if (!keepFile.empty()) {
            import.keepFile = keepFile;
            import.keepName = kVersionKeyName;
        }
        result = ImportHiveFile(import);
    }
    SetHivePrivileges(FALSE);
    if (hCompany)
        ::RegCloseKey(hCompany);
    if (hTarget)
        ::RegCloseKey(hTarget);
    if (!keepFile.empty())
        RemoveHiveFile(keepFile, result.leftBehind);
    if (imported)
        return DescribeImport(result, kind);
    ImportOutcome outcome;
    outcome.exitCode = kExitFailed;
    outcome.text = AfxLoadString(IDS_NOTHING_TO_IMPORT_INTO);
    return outcome;
}

// Import all's work once the file is chosen: the installed version values set aside in the
// user's temporary folder (without that copy nothing is imported), then the file over the
// whole configuration.
ImportOutcome ImportWholeConfiguration(const std::wstring& path)
{
    std::wstring versionFile;
    if (HKEY hVersion = theApp.OpenSectionKey(kVersionKeyName)) {
        SetPrivilege("SeBackupPrivilege", TRUE);
        LONG rc = SaveKeyToTempFile(hVersion, versionFile);
        SetPrivilege("SeBackupPrivilege", FALSE);
        ::RegCloseKey(hVersion);
        if (rc != ERROR_SUCCESS) {
            ImportOutcome outcome;
            outcome.exitCode = kExitFailed;
            outcome.text = AfxLoadString(IDS_VERSION_NOT_KEPT) + L"\n\n" + ResultCodeText(rc);
            return outcome;
        }
    }
    return ImportKey(path, HiveKind::WholeConfiguration, versionFile,
                     [] { return theApp.OpenAppKey(); });
}
} // namespace

// Export all (3003): the application key and everything below it into a file.
void CMainFrame::OnConfigExportAll()
{
    ExportKey(m_hWnd, kExportAllFileName, [] { return theApp.OpenAppKey(); });
}

// Export remote hosts (3019): the current profile's Connections<n> key into a file.
void CMainFrame::OnConfigExportHosts()
{
    ExportKey(m_hWnd, kExportHostsFileName, [] {
        return g_nCurrentProfile >= 0 ? theApp.OpenSectionKey(HostsKeyName().c_str()) : nullptr;
    });
}

// Import all (3002): a file over the whole configuration, keeping the installed
// CurrentVersion subkey.
void CMainFrame::OnConfigImportAll()
{
    std::wstring path;
    if (!AskFileName(m_hWnd, false, kExportAllFileName, path))
        return;
    ImportOutcome outcome = ImportWholeConfiguration(path);
    ShowImportOutcome(outcome);
    if (outcome.changed)
        ReloadAfterImport();
}

// Import remote hosts (3018): a file over the current profile's Connections<n> key, after a
// confirmation.
void CMainFrame::OnConfigImportHosts()
{
    std::wstring path;
    if (!AskFileName(m_hWnd, false, kExportHostsFileName, path))
        return;
    std::string keyName = HostsKeyName();
    std::wstring question = AfxFillText(AfxLoadString(IDS_IMPORT_ERASES), L"%s",
                                        L"KOR" + std::to_wstring(g_nCurrentProfile + 1));
    if (AfxMessageBox(question.c_str(), MB_OKCANCEL) != IDOK)
        return;
    ImportOutcome outcome = ImportKey(path, HiveKind::RemoteHosts, std::wstring(), [&keyName] {
        return g_nCurrentProfile >= 0 ? theApp.OpenSectionKey(keyName.c_str()) : nullptr;
    });
    ShowImportOutcome(outcome);
    if (outcome.changed)
        ReloadAfterImport();
}

int ImportAllFromFile(const std::wstring& path, std::wstring& reason)
{
    ImportOutcome outcome = ImportWholeConfiguration(path);
    reason = outcome.exitCode != kExitDone || outcome.leftBehind ? outcome.text : std::wstring();
    return outcome.exitCode;
}

int ExportAllToFile(const std::wstring& path, std::wstring& reason)
{
    bool opened = false;
    LONG rc = SaveKeyUnderBackup(
        path, [] { return theApp.OpenAppKey(); }, opened);
    if (!opened) {
        reason = AfxLoadString(IDS_NOTHING_TO_EXPORT);
        return kExitFailed;
    }
    reason = rc == ERROR_SUCCESS ? std::wstring() : ResultCodeText(rc);
    return rc == ERROR_SUCCESS ? kExitDone : kExitFailed;
}

// The store changed (or may have): the document drops what it held, unsaved edits included,
// and the view rebuilds its profile list.
void CMainFrame::ReloadAfterImport()
{
    if (CKorDocument* pDoc = static_cast<CKorDocument*>(GetActiveDocument()))
        pDoc->LoadAllProfiles();
    PostReloadProfiles();
}
