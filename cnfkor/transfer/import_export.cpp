// CMainFrame's import and export commands. Each runs to its end on the user-interface thread:
// file dialog, privileges around the registry work, the report, and after an import the
// document reloaded from the store and the view told to rebuild its profile list.
#include "cnfkor/transfer/import_export.h"

#include "cnfkor/app/cnfkor_app.h"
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
// Replaces the first `token` of text with value.
std::wstring Fill(std::wstring text, const wchar_t* token, const std::wstring& value)
{
    std::wstring::size_type at = text.find(token);
    if (at != std::wstring::npos)
        text.replace(at, std::wcslen(token), value);
    return text;
}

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
HKEY OpenCompanyKey()
{
    std::string path = "Software\\" + theApp.GetRegistryCompany();
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, kAppKeyAccess, &hKey) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

// Tells the user how an import ended (the platform's text of the result, or why the file was
// refused).
void ReportImport(const HiveImportResult& result, HiveKind kind)
{
    UINT refusal = 0;
    switch (result.fileState) {
    case HiveFileState::Empty:
        refusal = IDS_HIVE_EMPTY;
        break;
    case HiveFileState::CutShort:
        refusal = IDS_HIVE_CUT_SHORT;
        break;
    case HiveFileState::NotAnExport:
        refusal = IDS_HIVE_NOT_AN_EXPORT;
        break;
    case HiveFileState::Plausible:
        if (result.restore.status == RestoreStatus::WrongKind)
            refusal =
                kind == HiveKind::WholeConfiguration ? IDS_HIVE_NOT_WHOLE : IDS_HIVE_NOT_HOSTS;
        break;
    }
    if (refusal) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::wstring text = ResultCodeText(result.restore.code);
    if (result.restore.putBackFailed)
        text +=
            L"\n\n" + Fill(AfxLoadString(IDS_HIVE_ASIDE_KEPT), L"%s",
                           L"HKEY_LOCAL_MACHINE\\Software\\" + Widen(theApp.GetRegistryCompany()) +
                               L"\\" + Widen(result.asideName));
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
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
        result = Fill(AfxLoadString(IDS_RESULT_CODE), L"%ld", std::to_wstring(code));
    return result;
}

namespace
{
// Asks for the file (proposing defaultName), then saves the key openKey gives into it under
// the backup privilege and shows the outcome; a key that cannot be opened has nothing to
// export.
template <class OpenKey> void ExportKey(HWND hOwner, const wchar_t* defaultName, OpenKey openKey)
{
    std::wstring path;
    if (!AskFileName(hOwner, true, defaultName, path))
        return;
    SetPrivilege("SeBackupPrivilege", TRUE);
    HKEY hKey = openKey();
    LONG rc = ERROR_SUCCESS;
    if (hKey) {
        rc = SaveKeyToFile(hKey, path);
        ::RegCloseKey(hKey);
    }
    SetPrivilege("SeBackupPrivilege", FALSE);
    if (hKey)
        ShowResult(rc);
    else
        AfxMessageBox(IDS_NOTHING_TO_EXPORT, MB_OK | MB_ICONEXCLAMATION);
}

// Imports the file at path over the key openTarget gives, under the hive privileges, with the
// aside copy made below the company key, and tells the user how it ended. keepFile, when not
// empty, holds the CurrentVersion values to keep over the import.
template <class OpenKey>
void ImportKey(const std::wstring& path, HiveKind kind, const std::wstring& keepFile,
               OpenKey openTarget)
{
    SetHivePrivileges(TRUE);
    HKEY hTarget = openTarget();
    HKEY hCompany = hTarget ? OpenCompanyKey() : nullptr;
    if (hTarget && hCompany) {
        HiveImport import;
        import.hTarget = hTarget;
        import.hAsideParent = hCompany;
        import.path = path;
        import.kind = kind;
        if (!keepFile.empty()) {
            import.keepFile = keepFile;
            import.keepName = kVersionKeyName;
        }
        HiveImportResult result = ImportHiveFile(import);
        SetHivePrivileges(FALSE);
        ReportImport(result, kind);
    } else {
        SetHivePrivileges(FALSE);
        AfxMessageBox(IDS_NOTHING_TO_IMPORT_INTO, MB_OK | MB_ICONEXCLAMATION);
    }
    if (hCompany)
        ::RegCloseKey(hCompany);
    if (hTarget)
        ::RegCloseKey(hTarget);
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
    // The installed version values, set aside in the user's temporary folder before anything
    // else; without that copy nothing is imported.
    std::wstring versionFile;
    if (HKEY hVersion = theApp.OpenSectionKey(kVersionKeyName)) {
        SetPrivilege("SeBackupPrivilege", TRUE);
        LONG rc = SaveKeyToTempFile(hVersion, versionFile);
        SetPrivilege("SeBackupPrivilege", FALSE);
        ::RegCloseKey(hVersion);
        if (rc != ERROR_SUCCESS) {
            std::wstring text = AfxLoadString(IDS_VERSION_NOT_KEPT) + L"\n\n" + ResultCodeText(rc);
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }

    std::wstring path;
    bool chosen = AskFileName(m_hWnd, false, kExportAllFileName, path);
    if (chosen)
        ImportKey(path, HiveKind::WholeConfiguration, versionFile,
                  [] { return theApp.OpenAppKey(); });
    if (!versionFile.empty())
        ::DeleteFileW(versionFile.c_str());
    if (chosen)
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
    std::wstring question = Fill(AfxLoadString(IDS_IMPORT_ERASES), L"%s",
                                 L"KOR" + std::to_wstring(g_nCurrentProfile + 1));
    if (AfxMessageBox(question.c_str(), MB_OKCANCEL) != IDOK)
        return;

    ImportKey(path, HiveKind::RemoteHosts, std::wstring(), [&keyName] {
        return g_nCurrentProfile >= 0 ? theApp.OpenSectionKey(keyName.c_str()) : nullptr;
    });
    ReloadAfterImport();
}

// The store changed (or may have): the document drops what it held, unsaved edits included,
// and the view rebuilds its profile list.
void CMainFrame::ReloadAfterImport()
{
    if (CKorDocument* pDoc = static_cast<CKorDocument*>(GetActiveDocument()))
        pDoc->LoadAllProfiles();
    PostReloadProfiles();
}
