// The installer's result, checked from inside the Wine prefix it installed into (the shell
// side, tests/install/install_test.sh, installs and uninstalls and picks the tests):
//   Installed.*    files, Start-menu shortcut and uninstall entry are there; the installed
//                  tool starts, and the monitor's Tune page starts it too
//   Uninstalled.*  files, shortcut and entry are gone
// --sim=DIR names the folder of the driver-service stand-in.
#include "kordrv/core/kordrv_ids.h"
#include "shared/drv_names.h"
#include "tests/e2e/driver/e2e_driver.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <cwctype>
#include <string>

namespace
{

std::wstring g_simDir;
const DWORD kWait = 20000;
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KOR";

std::wstring SysWow64Dir()
{
    wchar_t dir[MAX_PATH] = {};
    UINT n = ::GetSystemWow64DirectoryW(dir, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(dir) : std::wstring();
}
std::wstring InstalledTool()
{
    return SysWow64Dir() + L"\\CnfKor.exe";
}
std::wstring ProgramFolder()
{
    wchar_t dir[MAX_PATH] = {};
    ::ExpandEnvironmentStringsW(L"%ProgramW6432%\\Orvanta\\KOR", dir, MAX_PATH);
    return dir;
}
std::wstring Shortcut()
{
    wchar_t dir[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, 0, dir);
    return std::wstring(dir) + L"\\KOR\\CnfKor.lnk";
}
bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A text of the uninstall entry (64-bit view); empty when missing.
std::wstring EntryText(const wchar_t* name)
{
    wchar_t text[1024] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, name,
                       RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, text,
                       &size) != ERROR_SUCCESS)
        return std::wstring();
    return text;
}
bool EntryExists()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// "a.b.c.d" of a program's version resource.
std::wstring FileVersion(const std::wstring& path)
{
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        return std::wstring();
    std::string data(size, '\0');
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, &data[0]) ||
        !::VerQueryValueW(&data[0], L"\\", reinterpret_cast<void**>(&info), &len) || !info)
        return std::wstring();
    return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." +
           std::to_wstring(LOWORD(info->dwFileVersionMS)) + L"." +
           std::to_wstring(HIWORD(info->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(info->dwFileVersionLS));
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring ImageOf(DWORD pid)
{
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return std::wstring();
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    BOOL ok = ::QueryFullProcessImageNameW(process, 0, path, &size);
    ::CloseHandle(process);
    return ok ? std::wstring(path, size) : std::wstring();
}

DWORD WindowPid(HWND hWnd)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    return pid;
}

// Closes every window of the configuration tool and waits until none is left.
void CloseTools()
{
    for (HWND hWnd : e2e::TopLevelWindows(L"OVCnfKorClass"))
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    e2e::WaitUntil([] { return e2e::TopLevelWindows(L"OVCnfKorClass").empty(); }, kWait);
}

TEST(Installed, FilesShortcutAndUninstallEntry)
{
    EXPECT_TRUE(Exists(InstalledTool())) << "the tool is in the 32-bit system folder";
    EXPECT_TRUE(Exists(ProgramFolder() + L"\\KorDrv.exe"));
    EXPECT_TRUE(Exists(ProgramFolder() + L"\\Uninstall.exe"));
    EXPECT_TRUE(Exists(Shortcut()));

    EXPECT_FALSE(EntryText(L"DisplayName").empty());
    EXPECT_EQ(FileVersion(InstalledTool()), EntryText(L"DisplayVersion"));
    EXPECT_FALSE(EntryText(L"DisplayVersion").empty());
    EXPECT_EQ(L"Orvanta", EntryText(L"Publisher"));
    EXPECT_EQ(L"\"" + ProgramFolder() + L"\\Uninstall.exe\"", EntryText(L"UninstallString"));
}

TEST(Installed, ToolStartsFromItsFolderAndTheMonitorStartsIt)
{
    CloseTools();
    {
        e2e::Program tool;
        ASSERT_TRUE(tool.Start(InstalledTool()));
        HWND frame = tool.WaitForWindow(L"OVCnfKorClass", kWait);
        ASSERT_NE(nullptr, frame);
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
        EXPECT_TRUE(tool.WaitForExit(kWait));
    }

    // A driver instance and the installed monitor beside it.
    e2e::Program service;
    ASSERT_TRUE(service.Start(g_simDir + L"\\KorDrvSys.exe", L"-I1 -T 120 -Q"));
    ASSERT_TRUE(e2e::WaitUntil(
        [] {
            HANDLE h = ::OpenFileMappingW(FILE_MAP_READ, FALSE, L"Global\\KORData01");
            if (h)
                ::CloseHandle(h);
            return h != nullptr;
        },
        kWait));
    e2e::Program monitor;
    ASSERT_TRUE(monitor.Start(ProgramFolder() + L"\\KorDrv.exe", L"-I1"));
    HWND sheet = nullptr;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return (sheet = ::FindWindowW(nullptr, L"KOR Driver - KOR01")) != nullptr; }, kWait));

    // The sheet starts hidden behind its tray icon; once there, show the Tune page, whose
    // button starts the configuration tool where the monitor expects it.
    ASSERT_TRUE(e2e::WaitUntil(
        [] { return ::FindWindowW(nullptr, L"Wine System Tray") != nullptr; }, kWait));
    ::Sleep(1500);
    ::PostMessageW(sheet, WM_COMMAND, ID_TRAY_TUNE, 0);
    HWND page = nullptr;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            page = reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            return page && ::GetDlgItem(page, IDC_TUNE_CONFIGURE) && ::IsWindowVisible(sheet);
        },
        kWait));
    e2e::ClickButton(::GetDlgItem(page, IDC_TUNE_CONFIGURE));
    HWND started = nullptr;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            for (HWND hWnd : e2e::TopLevelWindows(L"OVCnfKorClass"))
                if (::IsWindowVisible(hWnd))
                    started = hWnd;
            return started != nullptr;
        },
        kWait));
    EXPECT_EQ(Lower(InstalledTool()), Lower(ImageOf(WindowPid(started))));
    CloseTools();

    // The monitor ends on its stop request; the stand-in is ended by the Program objects.
    char name[kDrvNameBufferSize];
    ASSERT_TRUE(FormatStopRequestEventName(name, sizeof(name), monitor.ProcessId()));
    HANDLE stop = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (stop) {
        ::SetEvent(stop);
        ::CloseHandle(stop);
    }
    EXPECT_TRUE(monitor.WaitForExit(kWait));
}

TEST(Uninstalled, FilesShortcutAndEntryAreGone)
{
    EXPECT_FALSE(Exists(InstalledTool()));
    EXPECT_FALSE(Exists(ProgramFolder() + L"\\KorDrv.exe"));
    EXPECT_FALSE(Exists(ProgramFolder() + L"\\Uninstall.exe"));
    EXPECT_FALSE(Exists(Shortcut()));
    EXPECT_FALSE(EntryExists());
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sim=", 6) == 0)
            g_simDir = e2e::HostPathToWindows(argv[i] + 6);
    }
    return RUN_ALL_TESTS();
}
