// The installer's result, checked from inside the Wine prefix it installed into (the shell
// side, tests/install/install_test.sh, installs and uninstalls and picks the tests):
//   Installed.*    files (as packaged), Start-menu shortcut and uninstall entry are there and
//                  name the 32-bit system folder; the program the shortcut names starts, and
//                  the monitor's Tune page starts it too
//   Running.*      while a KOR program runs, a silent install or uninstall changes nothing
//                  and ends with exit code 2
//   Interactive.*  the installer's pages in the user's language, ending with the tool
//                  started in its installation mode
//   Uninstalled.*  files, shortcut, entry and the installation's version subkey are gone
// Options: --sim=DIR the driver-service stand-in's folder; --dist=DIR the packaged files and
// KorSetup.exe; --folder=DIR the program folder the install chose (default the usual one).
#include "kordrv/core/kordrv_ids.h"
#include "shared/drv_names.h"
#include "tests/e2e/driver/e2e_driver.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <cwctype>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::wstring g_simDir;
std::wstring g_distDir;
std::wstring g_folder;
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
    if (!g_folder.empty())
        return g_folder;
    wchar_t dir[MAX_PATH] = {};
    ::ExpandEnvironmentStringsW(L"%ProgramW6432%\\Orvanta\\KOR", dir, MAX_PATH);
    return dir;
}
std::wstring SetupProgram()
{
    return g_distDir + L"\\KorSetup.exe";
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

// A text value of the installation's version subkey of the configuration (64-bit view).
std::wstring VersionText(const wchar_t* name)
{
    wchar_t text[1024] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Orvanta\\CNFKOR\\CurrentVersion", name,
                       RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, text,
                       &size) != ERROR_SUCCESS)
        return std::wstring();
    return text;
}

// How many entries of the list of installed programs, in both registry views, are ours.
int OurEntryCount()
{
    int count = 0;
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY hList = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                            KEY_READ | view, &hList) != ERROR_SUCCESS)
            continue;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD len = 256;
            if (::RegEnumKeyExW(hList, i, name, &len, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            wchar_t text[512] = {};
            DWORD size = sizeof(text) - sizeof(wchar_t);
            if (::RegGetValueW(hList, name, L"Publisher", RRF_RT_REG_SZ, nullptr, text, &size) ==
                    ERROR_SUCCESS &&
                std::wstring(text) == L"Orvanta")
                ++count;
        }
        ::RegCloseKey(hList);
    }
    return count;
}

// The program a shortcut starts, as the shell resolves it (no search, no fix-up).
std::wstring ShortcutTarget(const std::wstring& lnk)
{
    std::wstring target;
    HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IShellLinkW, reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t path[MAX_PATH] = {};
            if (SUCCEEDED(file->Load(lnk.c_str(), STGM_READ)) &&
                SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)))
                target = path;
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(init))
        ::CoUninitialize();
    return target;
}

std::vector<char> FileBytes(const std::wstring& path)
{
    std::vector<char> bytes;
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    ::CloseHandle(h);
    return bytes;
}

// Runs the installer (or another program) with args and returns its exit code; ~0u when it
// did not end within the wait.
DWORD RunAndWait(const std::wstring& exe, const std::wstring& args, DWORD timeoutMs = 120000)
{
    e2e::Program program;
    if (!program.Start(exe, args) || !program.WaitForExit(timeoutMs))
        return ~0u;
    return program.ExitCode();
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

// Starts a driver instance (the stand-in) and the installed monitor beside it; returns the
// monitor's sheet, null when it did not come.
HWND StartMonitor(e2e::Program& service, e2e::Program& monitor)
{
    if (!service.Start(g_simDir + L"\\KorDrvSys.exe", L"-I1 -T 120 -Q"))
        return nullptr;
    bool published = e2e::WaitUntil(
        [] {
            HANDLE h = ::OpenFileMappingW(FILE_MAP_READ, FALSE, L"Global\\KORData01");
            if (h)
                ::CloseHandle(h);
            return h != nullptr;
        },
        kWait);
    if (!published || !monitor.Start(ProgramFolder() + L"\\KorDrv.exe", L"-I1"))
        return nullptr;
    HWND sheet = nullptr;
    e2e::WaitUntil(
        [&] { return (sheet = ::FindWindowW(nullptr, L"KOR Driver - KOR01")) != nullptr; }, kWait);
    return sheet;
}

// The monitor ends on its stop request; the stand-in is ended by its Program object.
void StopMonitor(e2e::Program& monitor)
{
    char name[kDrvNameBufferSize];
    ASSERT_TRUE(FormatStopRequestEventName(name, sizeof(name), monitor.ProcessId()));
    HANDLE stop = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (stop) {
        ::SetEvent(stop);
        ::CloseHandle(stop);
    }
    EXPECT_TRUE(monitor.WaitForExit(kWait));
}

TEST(Installed, FilesShortcutAndUninstallEntry)
{
    EXPECT_TRUE(Exists(InstalledTool())) << "the tool is in the 32-bit system folder";
    EXPECT_TRUE(Exists(ProgramFolder() + L"\\KorDrv.exe"));
    EXPECT_TRUE(Exists(ProgramFolder() + L"\\Uninstall.exe"));
    EXPECT_TRUE(Exists(Shortcut()));
    // An install over an older one replaces the programs.
    if (!g_distDir.empty()) {
        EXPECT_TRUE(FileBytes(InstalledTool()) == FileBytes(g_distDir + L"\\files\\CnfKor.exe"));
        EXPECT_TRUE(FileBytes(ProgramFolder() + L"\\KorDrv.exe") ==
                    FileBytes(g_distDir + L"\\files\\KorDrv.exe"));
    }

    EXPECT_FALSE(EntryText(L"DisplayName").empty());
    EXPECT_EQ(FileVersion(InstalledTool()), EntryText(L"DisplayVersion"));
    EXPECT_FALSE(EntryText(L"DisplayVersion").empty());
    EXPECT_EQ(L"Orvanta", EntryText(L"Publisher"));
    EXPECT_EQ(L"\"" + ProgramFolder() + L"\\Uninstall.exe\"", EntryText(L"UninstallString"));
    EXPECT_EQ(Lower(ProgramFolder()), Lower(EntryText(L"InstallLocation")));
    EXPECT_EQ(1, OurEntryCount()) << "one entry in the list of installed programs";
    // Stored paths are read by 64-bit programs, for which System32 is not redirected: they
    // name SysWOW64 itself.
    EXPECT_EQ(Lower(InstalledTool()), Lower(EntryText(L"DisplayIcon")));
    EXPECT_EQ(Lower(InstalledTool()), Lower(ShortcutTarget(Shortcut())));

    // The installation's version subkey of the configuration.
    EXPECT_EQ(EntryText(L"DisplayVersion"), VersionText(L"Version"));
    EXPECT_EQ(Lower(ProgramFolder()), Lower(VersionText(L"InstallDir")));
}

TEST(Installed, ShortcutStartsTheToolAndTheMonitorStartsIt)
{
    CloseTools();
    {
        // The program the shortcut names, not the .lnk file.
        std::wstring target = ShortcutTarget(Shortcut());
        ASSERT_FALSE(target.empty());
        e2e::Program tool;
        ASSERT_TRUE(tool.Start(target));
        HWND frame = tool.WaitForWindow(L"OVCnfKorClass", kWait);
        ASSERT_NE(nullptr, frame);
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
        EXPECT_TRUE(tool.WaitForExit(kWait));
    }

    // A driver instance and the installed monitor beside it.
    e2e::Program service;
    e2e::Program monitor;
    HWND sheet = StartMonitor(service, monitor);
    ASSERT_NE(nullptr, sheet);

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

    StopMonitor(monitor);
}

// Deployment: a silent install that then imports a whole-configuration file with the installed
// tool; a file of another kind is refused (exit code 3) and the configuration stays.
TEST(Installed, SilentInstallImportsAConfigurationFile)
{
    ASSERT_FALSE(g_distDir.empty()) << "--dist is needed";
    CloseTools();
    const std::wstring app = L"Software\\Orvanta\\CNFKOR";
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetTempPathW(MAX_PATH, temp));
    const std::wstring file = std::wstring(temp) + L"KorDeploy";
    const std::wstring notes = std::wstring(temp) + L"KorNotes.txt";
    ::DeleteFileW(file.c_str());
    // The configuration of this PC as a file, made by the installed tool without a window.
    ASSERT_EQ(0u, RunAndWait(InstalledTool(), L"/export \"" + file + L"\""));
    ASSERT_TRUE(Exists(file));

    // Another profile appears; the deployment brings the file's configuration back. The option
    // as written by hand, with its value quoted, and quoted as a whole.
    for (const std::wstring& option :
         {L"/CONFIG=" + file, L"/CONFIG=\"" + file + L"\"", L"\"/CONFIG=" + file + L"\""}) {
        ASSERT_TRUE(e2e::RegSetDword64(app + L"\\Localhost7", L"Velt", 0x0701));
        EXPECT_EQ(0u, RunAndWait(SetupProgram(), L"/S " + option));
        DWORD velt = 0;
        EXPECT_FALSE(e2e::RegGetDword64(app + L"\\Localhost7", L"Velt", velt))
            << "the file's configuration: " << std::string(option.begin(), option.end());
        EXPECT_TRUE(e2e::RegGetDword64(app + L"\\Localhost1", L"Velt", velt));
        EXPECT_EQ(EntryText(L"DisplayVersion"), VersionText(L"Version")) << "the installed one";
    }

    // Not a configuration export: refused, nothing changes.
    {
        std::ofstream out(notes.c_str(), std::ios::binary);
        out << "HOST00 10.0.1.1\r\n";
    }
    ASSERT_TRUE(e2e::RegSetDword64(app + L"\\Localhost7", L"Velt", 0x0701));
    EXPECT_EQ(3u, RunAndWait(SetupProgram(), L"/S /CONFIG=" + notes));
    DWORD velt = 0;
    EXPECT_TRUE(e2e::RegGetDword64(app + L"\\Localhost7", L"Velt", velt)) << "nothing changed";
    EXPECT_TRUE(Exists(InstalledTool()));
    EXPECT_TRUE(e2e::RegDeleteTree64(app + L"\\Localhost7"));
    ::DeleteFileW(file.c_str());
    ::DeleteFileW(notes.c_str());
}

// A running KOR program holds its files: a silent install or uninstall ends with exit code 2
// and changes nothing.
class Running : public ::testing::TestWithParam<const wchar_t*>
{
};

TEST_P(Running, SilentInstallAndUninstallChangeNothing)
{
    ASSERT_FALSE(g_distDir.empty()) << "--dist is needed";
    CloseTools();
    const std::wstring program = GetParam();
    e2e::Program service;
    e2e::Program running;
    if (program == L"CnfKor.exe") {
        ASSERT_TRUE(running.Start(InstalledTool()));
        ASSERT_NE(nullptr, running.WaitForWindow(L"OVCnfKorClass", kWait));
    } else {
        ASSERT_NE(nullptr, StartMonitor(service, running));
    }

    // A mark an install would overwrite.
    const std::wstring version = EntryText(L"DisplayVersion");
    ASSERT_TRUE(e2e::RegSetString64(kUninstallKey, L"DisplayVersion", L"0.0.0.1"));
    EXPECT_EQ(2u, RunAndWait(SetupProgram(), L"/S"));
    EXPECT_EQ(L"0.0.0.1", EntryText(L"DisplayVersion"));
    // The uninstaller run in place (_?=) gives its own exit code.
    EXPECT_EQ(2u, RunAndWait(ProgramFolder() + L"\\Uninstall.exe", L"/S _?=" + ProgramFolder()));
    EXPECT_TRUE(EntryExists());
    EXPECT_TRUE(Exists(InstalledTool()));
    EXPECT_TRUE(Exists(ProgramFolder() + L"\\KorDrv.exe"));
    EXPECT_TRUE(Exists(Shortcut()));
    EXPECT_TRUE(e2e::RegSetString64(kUninstallKey, L"DisplayVersion", version));

    if (program == L"CnfKor.exe")
        CloseTools();
    else
        StopMonitor(running);
}

INSTANTIATE_TEST_SUITE_P(Programs, Running, ::testing::Values(L"CnfKor.exe", L"KorDrv.exe"));

// A file the uninstaller cannot remove keeps the entry and the uninstaller (exit code 3); a
// later install repairs the whole.
TEST(Installed, UninstallKeepsItsEntryWhenAFileStays)
{
    ASSERT_FALSE(g_distDir.empty()) << "--dist is needed";
    CloseTools();
    const std::wstring monitorFile = ProgramFolder() + L"\\KorDrv.exe";
    // Held open without delete sharing, as a program using it would.
    HANDLE held = ::CreateFileW(monitorFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(3u, RunAndWait(ProgramFolder() + L"\\Uninstall.exe", L"/S _?=" + ProgramFolder()));
    ::CloseHandle(held);
    EXPECT_TRUE(Exists(monitorFile));
    EXPECT_TRUE(EntryExists());
    EXPECT_TRUE(Exists(ProgramFolder() + L"\\Uninstall.exe"));

    EXPECT_EQ(0u, RunAndWait(SetupProgram(), L"/S"));
    EXPECT_TRUE(Exists(InstalledTool()));
    EXPECT_TRUE(Exists(Shortcut()));
    EXPECT_EQ(1, OurEntryCount());
}

BOOL CALLBACK AddText(HWND hWnd, LPARAM lParam)
{
    *reinterpret_cast<std::wstring*>(lParam) += e2e::WindowText(hWnd) + L"\n";
    return TRUE;
}

// The texts of every window below parent, in one string.
std::wstring AllTexts(HWND parent)
{
    std::wstring all;
    ::EnumChildWindows(parent, AddText, reinterpret_cast<LPARAM>(&all));
    return all;
}

struct CheckBoxSearch {
    const std::wstring* text;
    HWND found;
};

BOOL CALLBACK MatchCheckBox(HWND hWnd, LPARAM lParam)
{
    auto* s = reinterpret_cast<CheckBoxSearch*>(lParam);
    if (::IsWindowVisible(hWnd) && e2e::ClassName(hWnd) == L"Button" &&
        e2e::WindowText(hWnd) == *s->text) {
        s->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The visible check box of the installer's window whose text is text; null when none.
HWND FindCheckBox(HWND parent, const std::wstring& text)
{
    CheckBoxSearch search = {&text, nullptr};
    ::EnumChildWindows(parent, MatchCheckBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct InstallerLanguage {
    const char* locale;
    const wchar_t* welcome;   // part of the welcome page's title
    const wchar_t* startTool; // the finish page's check box
    const wchar_t* notice;    // the start of the tool's installation notice
    const wchar_t* shot;      // screenshot name prefix
};

class Interactive : public ::testing::TestWithParam<InstallerLanguage>
{
};

std::wstring g_shotDir;
void Shot(const std::wstring& name, HWND window)
{
    if (!g_shotDir.empty()) {
        ::Sleep(700); // the page or box is drawn after its texts are set
        EXPECT_TRUE(e2e::SaveScreenshot(g_shotDir + L"\\" + name + L".png", window));
    }
}

// Welcome, folder, progress and finish pages in the user's language; Finish with the box
// ticked starts the tool in its installation mode.
TEST_P(Interactive, PagesInTheUsersLanguageThenTheTool)
{
    ASSERT_FALSE(g_distDir.empty()) << "--dist is needed";
    const InstallerLanguage& lang = GetParam();
    CloseTools();
    e2e::Program setup;
    ASSERT_TRUE(setup.Start(SetupProgram(), L"", lang.locale));
    HWND wizard = setup.WaitForWindow(L"#32770", kWait);
    ASSERT_NE(nullptr, wizard);
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return AllTexts(wizard).find(lang.welcome) != std::wstring::npos; }, kWait))
        << "no welcome page";
    Shot(std::wstring(lang.shot) + L"_1_welcome", wizard);

    ASSERT_TRUE(e2e::BringToFront(wizard));
    e2e::PressKeys({VK_RETURN});
    // The folder page proposes the folder of the earlier install.
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return Lower(AllTexts(wizard)).find(Lower(ProgramFolder())) != std::wstring::npos; },
        kWait));
    Shot(std::wstring(lang.shot) + L"_2_folder", wizard);

    e2e::PressKeys({VK_RETURN});
    HWND runBox = nullptr;
    ASSERT_TRUE(
        e2e::WaitUntil([&] { return (runBox = FindCheckBox(wizard, lang.startTool)); }, 60000));
    EXPECT_EQ(BST_CHECKED, ::SendMessageW(runBox, BM_GETCHECK, 0, 0));
    Shot(std::wstring(lang.shot) + L"_3_finish", wizard);

    ASSERT_TRUE(e2e::BringToFront(wizard));
    e2e::PressKeys({VK_RETURN});
    EXPECT_TRUE(setup.WaitForExit(kWait));
    // The tool, started with INSTALL, shows its installation notice.
    HWND frame = nullptr;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            for (HWND hWnd : e2e::TopLevelWindows(L"OVCnfKorClass"))
                if (::IsWindowVisible(hWnd))
                    frame = hWnd;
            return frame != nullptr;
        },
        kWait));
    HWND box = e2e::WaitForMessageBox(WindowPid(frame), kWait);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(0u, e2e::MessageBoxText(box).find(lang.notice)) << "the notice of INSTALL";
    EXPECT_EQ(Lower(InstalledTool()), Lower(ImageOf(WindowPid(frame))));
    Shot(std::wstring(lang.shot) + L"_4_tool", box);
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    CloseTools();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, Interactive,
    ::testing::Values(InstallerLanguage{"en_US.UTF-8", L"Welcome to",
                                        L"Start the configuration tool",
                                        L"INSTALLATION :\n\nthe local host", L"install_en"},
                      InstallerLanguage{"fr_FR.UTF-8", L"Bienvenue",
                                        L"D\u00e9marrer l'outil de configuration",
                                        L"INSTALLATION :\n\nil est imp\u00e9ratif", L"install_fr"}),
    [](const ::testing::TestParamInfo<InstallerLanguage>& param) {
        return std::string(param.param.locale).substr(0, 2);
    });

TEST(Uninstalled, FilesShortcutAndEntryAreGone)
{
    EXPECT_FALSE(Exists(InstalledTool()));
    EXPECT_FALSE(Exists(ProgramFolder() + L"\\KorDrv.exe"));
    EXPECT_FALSE(Exists(ProgramFolder() + L"\\Uninstall.exe"));
    EXPECT_FALSE(Exists(Shortcut()));
    EXPECT_FALSE(EntryExists());
    EXPECT_EQ(0, OurEntryCount());
    EXPECT_TRUE(VersionText(L"Version").empty()) << "nothing is installed any more";
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sim=", 6) == 0)
            g_simDir = e2e::HostPathToWindows(argv[i] + 6);
        else if (std::strncmp(argv[i], "--dist=", 7) == 0)
            g_distDir = e2e::HostPathToWindows(argv[i] + 7);
        else if (std::strncmp(argv[i], "--screenshots=", 14) == 0)
            g_shotDir = e2e::HostPathToWindows(argv[i] + 14);
        else if (std::strncmp(argv[i], "--folder=", 9) == 0) {
            std::string folder = argv[i] + 9;
            g_folder.assign(folder.begin(), folder.end()); // a Windows path, plain ASCII
        }
    }
    return RUN_ALL_TESTS();
}
