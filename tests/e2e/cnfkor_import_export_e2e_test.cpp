// Import and export of the configuration as a user does them: the Configuration menu's
// commands, the real file dialogs (typing the file name), the overwrite question, the
// confirmation and the reports, and what lands in the registry; in English and in French.
#include "cnfkor/transfer/hive_io.h"
#include "tests/e2e/cnfkor_session.h"
#include "tests/e2e/e2e_options.h"
#include "tests/e2e/kor_instances_e2e.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

using cnfkor_e2e::Session;

namespace
{
const DWORD kStart = 60000;
const DWORD kStep = 15000;

const UINT kImportAll = 3002, kExportAll = 3003, kImportHosts = 3018, kExportHosts = 3019;
const int kFileNameCombo = 0x47C; // the file dialogs' file-name box

const std::wstring kApp = cnfkor_e2e::kAppKey;

// --- registry ----------------------------------------------------------------------------

// Every key and value (type and bytes) below a key of the 64-bit view.
using Tree = std::map<std::wstring, std::wstring>;

void DumpInto(HKEY key, const std::wstring& prefix, Tree& tree)
{
    tree[prefix + L"\\"] = L"key";
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLen = 256;
        BYTE data[2048];
        DWORD dataLen = sizeof(data);
        DWORD type = 0;
        if (::RegEnumValueW(key, i, name, &nameLen, nullptr, &type, data, &dataLen) !=
            ERROR_SUCCESS)
            break;
        std::wstring bytes;
        for (DWORD b = 0; b < dataLen; ++b)
            bytes += static_cast<wchar_t>(data[b]);
        tree[prefix + L"\\" + name] = std::to_wstring(type) + L":" + bytes;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLen = 256;
        if (::RegEnumKeyExW(key, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (::RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            DumpInto(sub, prefix + L"\\" + name, tree);
            ::RegCloseKey(sub);
        }
    }
}

Tree Dump(const std::wstring& path = kApp)
{
    Tree tree;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
        DumpInto(key, L"", tree);
        ::RegCloseKey(key);
    }
    return tree;
}

// Saves a key of the 64-bit view to a file, as an export of another installation would.
LONG SaveKey(const std::wstring& path, const std::wstring& file)
{
    HKEY key = nullptr;
    LONG rc =
        ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    SetPrivilege("SeBackupPrivilege", TRUE);
    rc = SaveKeyToFile(key, file);
    SetPrivilege("SeBackupPrivilege", FALSE);
    ::RegCloseKey(key);
    return rc;
}

bool SetVersion(const wchar_t* version, DWORD build)
{
    return e2e::RegSetString64(kApp + L"\\CurrentVersion", L"Version", version) &&
           e2e::RegSetDword64(kApp + L"\\CurrentVersion", L"Build", build);
}

// --- files -------------------------------------------------------------------------------

std::string ReadBytes(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The files of the temporary folder (the tool keeps its copy of CurrentVersion there).
std::vector<std::wstring> TempFiles()
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW((std::wstring(temp) + L"*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
    return names;
}

// The platform's text for a result code, as the tool shows it (in French: French).
const LANGID kEnglish = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
const LANGID kFrench = MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH);
std::wstring PlatformText(LONG code, LANGID language = kEnglish)
{
    wchar_t buffer[512] = {};
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               static_cast<DWORD>(code), language, buffer, 512, nullptr);
    std::wstring text(buffer, n);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}

// --- dialogs -----------------------------------------------------------------------------

bool IsFileDialog(HWND hWnd)
{
    return ::GetDlgItem(hWnd, kFileNameCombo) != nullptr;
}

// The visible file dialog of the program, once it is filled and drawn; null after the
// time-out.
HWND WaitForFileDialog(DWORD pid, DWORD timeoutMs = kStep)
{
    HWND found = nullptr;
    e2e::WaitUntil(
        [&] {
            for (HWND h : e2e::TopLevelWindows(L"#32770", pid)) {
                HWND combo = ::GetDlgItem(h, kFileNameCombo);
                if (::IsWindowVisible(h) && combo && ::IsWindowVisible(combo) &&
                    e2e::FindChild(h, L"SysListView32"))
                    return (found = h) != nullptr;
            }
            return false;
        },
        timeoutMs);
    if (found)
        ::Sleep(700); // its folder listed and painted
    return found;
}

// A visible message box of the program (not a file dialog), or null after the time-out.
HWND WaitForBox(DWORD pid, DWORD timeoutMs = kStep)
{
    HWND found = nullptr;
    e2e::WaitUntil(
        [&] {
            for (HWND h : e2e::TopLevelWindows(L"#32770", pid)) {
                if (::IsWindowVisible(h) && !IsFileDialog(h) && ::GetDlgItem(h, 0xFFFF))
                    return (found = h) != nullptr;
            }
            return false;
        },
        timeoutMs);
    return found;
}

// The text of the file-name box.
std::wstring FileNameText(HWND dialog)
{
    HWND combo = ::GetDlgItem(dialog, kFileNameCombo);
    HWND edit = e2e::FindChild(combo, L"Edit");
    return e2e::WindowText(edit ? edit : combo);
}

// Types path into the file-name box over what it proposes and presses Enter.
::testing::AssertionResult ChooseFile(HWND dialog, const std::wstring& path)
{
    HWND combo = ::GetDlgItem(dialog, kFileNameCombo);
    HWND edit = e2e::FindChild(combo, L"Edit");
    if (!edit || !e2e::BringToFront(dialog))
        return ::testing::AssertionFailure() << "no file-name box";
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Click into the box, select its whole line from the keyboard, type over it: all
        // through the one input queue, so in this order.
        e2e::ClickAt(edit);
        e2e::PressKeys({VK_END});
        e2e::PressKeys({VK_SHIFT, VK_HOME});
        e2e::TypeText(path);
        if (e2e::WaitUntil([&] { return e2e::WindowText(edit) == path; }, 3000)) {
            e2e::PressKeys({VK_RETURN});
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure()
           << "the box holds " << ::testing::PrintToString(e2e::WindowText(edit));
}

// Presses Cancel in the file dialog.
bool CancelFileDialog(HWND dialog)
{
    HWND cancel = ::GetDlgItem(dialog, IDCANCEL);
    if (!cancel)
        return false;
    e2e::ClickButton(cancel);
    return e2e::WaitUntil([&] { return !::IsWindowVisible(dialog); }, kStep);
}

class CnfKorImportExport : public cnfkor_e2e::ScenarioTest
{
protected:
    void SetUp() override
    {
        cnfkor_e2e::ScenarioTest::SetUp();
        if (HasFatalFailure())
            return;
        m_folder = e2e::ThisProgramFolder() + L"\\import_export_files";
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
        WIN32_FIND_DATAW data;
        HANDLE h = ::FindFirstFileW((m_folder + L"\\*").c_str(), &data);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                ::DeleteFileW((m_folder + L"\\" + data.cFileName).c_str());
            } while (::FindNextFileW(h, &data));
            ::FindClose(h);
        }
    }

    std::wstring File(const wchar_t* name) const { return m_folder + L"\\" + name; }

    bool Start(const char* locale = nullptr)
    {
        // A new session each time: a program object follows one process only.
        m_pSession.reset(new Session);
        return Current().Start(L"", locale) && Current().WaitForMainWindow(kStart);
    }
    DWORD Pid() const { return m_pSession->program.ProcessId(); }

    // Chooses the menu command (as its menu item does) and waits for its file dialog.
    HWND Command(UINT id)
    {
        ::PostMessageW(Current().frame, WM_COMMAND, id, 0);
        return WaitForFileDialog(Pid());
    }

    // Waits for the report box, checks its caption and text, optionally saves a screenshot,
    // and presses OK.
    void ExpectBox(const std::wstring& text, const wchar_t* screenshot = nullptr,
                   const wchar_t* caption = L"CNFKOR")
    {
        HWND box = WaitForBox(Pid());
        ASSERT_NE(nullptr, box) << "no message box";
        EXPECT_EQ(caption, e2e::WindowText(box));
        EXPECT_EQ(text, e2e::MessageBoxText(box));
        if (screenshot) {
            EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(screenshot), box));
        }
        EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    }

    // One whole command with a file: dialog, file typed, report checked.
    void RunWithFile(UINT id, const std::wstring& file, const std::wstring& report,
                     const wchar_t* screenshot = nullptr)
    {
        HWND dialog = Command(id);
        ASSERT_NE(nullptr, dialog) << "no file dialog for " << id;
        ASSERT_TRUE(ChooseFile(dialog, file));
        ExpectBox(report, screenshot);
    }

    // The lines of the view's profile list once it shows `expected`.
    bool ProfileListBecomes(const std::vector<std::wstring>& expected)
    {
        HWND list = ::GetDlgItem(::GetDlgItem(Current().frame, 59648), 1036);
        return e2e::WaitUntil([&] { return e2e::ComboBoxLines(list) == expected; }, kStep);
    }

    std::wstring m_folder;
    std::unique_ptr<Session> m_pSession{new Session};
    Session& Current() { return *m_pSession; }
};

TEST_F(CnfKorImportExport, ExportAllThenImportAllPutsTheWholeTreeBack)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3, 1));
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(5, 512, 7, 3, 64, 9));
    ASSERT_TRUE(SetVersion(L"3.2", 12));
    ASSERT_TRUE(Start());
    const Tree saved = Dump();
    const std::wstring file = File(L"KorConfigAll");

    HWND dialog = Command(kExportAll);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"KorConfigAll", FileNameText(dialog));
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"export_all_dialog_en.png"), dialog));
    ASSERT_TRUE(ChooseFile(dialog, file));
    ExpectBox(PlatformText(ERROR_SUCCESS), L"export_all_done_en.png");
    ASSERT_FALSE(ReadBytes(file).empty());

    // Between export and import: a value changed, a profile deleted, one added.
    ASSERT_TRUE(e2e::RegSetDword64(kApp + L"\\Localhost1", L"Velt", 0x0909));
    ASSERT_TRUE(e2e::RegDeleteTree64(kApp + L"\\Localhost3"));
    ASSERT_TRUE(e2e::RegDeleteTree64(kApp + L"\\Connections3"));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(5, 4));
    ASSERT_NE(saved, Dump());
    const auto tempBefore = TempFiles();

    dialog = Command(kImportAll);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"KorConfigAll", FileNameText(dialog));
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"import_all_dialog_en.png"), dialog));
    ASSERT_TRUE(ChooseFile(dialog, file));
    ExpectBox(PlatformText(ERROR_SUCCESS), L"import_all_done_en.png");

    EXPECT_EQ(saved, Dump());
    EXPECT_TRUE(ProfileListBecomes({L"KOR01", L"KOR03"})) << "the view was not rebuilt";
    EXPECT_EQ(tempBefore, TempFiles()) << "the copy of CurrentVersion was left behind";

    // Exporting again over the file asks first, then replaces it.
    ASSERT_TRUE(e2e::RegSetDword64(kApp + L"\\Localhost1", L"Velt", 0x0808));
    const std::string first = ReadBytes(file);
    dialog = Command(kExportAll);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(ChooseFile(dialog, file));
    HWND question = WaitForBox(Pid());
    ASSERT_NE(nullptr, question) << "no overwrite question";
    EXPECT_NE(nullptr, ::GetDlgItem(question, IDYES));
    EXPECT_NE(nullptr, ::GetDlgItem(question, IDNO));
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"export_overwrite_en.png"), question));
    ASSERT_TRUE(e2e::AnswerMessageBox(question, IDYES));
    ExpectBox(PlatformText(ERROR_SUCCESS));
    EXPECT_NE(first, ReadBytes(file));
    EXPECT_TRUE(Current().Close());
}

struct VersionCase {
    const char* name;
    bool fileHasVersion;
};

class CnfKorImportAllVersion : public CnfKorImportExport,
                               public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(CnfKorImportAllVersion, InstalledCurrentVersionSurvives)
{
    // The file of another installation: profile 2, its test options and, maybe, its own
    // CurrentVersion.
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 3));
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(4, 256, 4, 5, 32, 5));
    if (GetParam().fileHasVersion) {
        ASSERT_TRUE(SetVersion(L"9.9", 99));
        ASSERT_TRUE(e2e::RegSetDword64(kApp + L"\\CurrentVersion", L"OnlyThere", 1));
    }
    const std::wstring file = File(L"OtherInstallation");
    ASSERT_EQ(ERROR_SUCCESS, SaveKey(kApp, file));
    const Tree other = Dump();

    // This installation.
    ASSERT_TRUE(cnfkor_e2e::ClearConfiguration());
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 1));
    ASSERT_TRUE(cnfkor_e2e::SeedTestOptions(2, 128, 2, 2, 128, 2));
    ASSERT_TRUE(SetVersion(L"3.2", 12));
    const Tree installed = Dump(kApp + L"\\CurrentVersion");
    ASSERT_TRUE(Start());

    RunWithFile(kImportAll, file, PlatformText(ERROR_SUCCESS));
    EXPECT_EQ(installed, Dump(kApp + L"\\CurrentVersion"));
    // Everything else is the file's.
    Tree now = Dump();
    Tree expected = other;
    for (auto it = expected.begin(); it != expected.end();)
        it = it->first.rfind(L"\\CurrentVersion\\", 0) == 0 ? expected.erase(it) : std::next(it);
    for (auto it = now.begin(); it != now.end();)
        it = it->first.rfind(L"\\CurrentVersion\\", 0) == 0 ? now.erase(it) : std::next(it);
    EXPECT_EQ(expected, now);
    EXPECT_TRUE(ProfileListBecomes({L"KOR02"}));
    // The test options the tool holds are written over the imported ones when it closes.
    EXPECT_TRUE(Current().Close());
    DWORD pingCount = 0;
    EXPECT_TRUE(e2e::RegGetDword64(kApp + L"\\Ping", L"Count", pingCount));
    EXPECT_EQ(2u, pingCount);
}

INSTANTIATE_TEST_SUITE_P(File, CnfKorImportAllVersion,
                         ::testing::Values(VersionCase{"WithOtherVersion", true},
                                           VersionCase{"WithoutVersion", false}),
                         [](const ::testing::TestParamInfo<VersionCase>& p) {
                             return p.param.name;
                         });

TEST_F(CnfKorImportExport, CancelChangesNothing)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    ASSERT_TRUE(SetVersion(L"3.2", 12));
    // A remote-host file from elsewhere.
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(4, 5));
    const std::wstring hosts = File(L"KorProfile");
    ASSERT_EQ(ERROR_SUCCESS, SaveKey(kApp + L"\\Connections4", hosts));
    ASSERT_TRUE(e2e::RegDeleteTree64(kApp + L"\\Localhost4"));
    ASSERT_TRUE(e2e::RegDeleteTree64(kApp + L"\\Connections4"));
    ASSERT_TRUE(Start());
    const Tree before = Dump();
    const auto tempBefore = TempFiles();

    // Cancel in the file dialog of Import all: nothing changes, no copy of CurrentVersion stays.
    HWND dialog = Command(kImportAll);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(CancelFileDialog(dialog));
    EXPECT_EQ(tempBefore, TempFiles());

    // Cancel at the confirmation of Import remote hosts.
    dialog = Command(kImportHosts);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"KorProfile", FileNameText(dialog));
    ASSERT_TRUE(ChooseFile(dialog, hosts));
    HWND box = WaitForBox(Pid());
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"Import will erase KOR1 configuration ", e2e::MessageBoxText(box));
    EXPECT_EQ(L"CNFKOR", e2e::WindowText(box));
    EXPECT_NE(nullptr, ::GetDlgItem(box, IDCANCEL));
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"import_hosts_confirm_en.png"), box));
    ASSERT_TRUE(e2e::AnswerMessageBox(box, IDCANCEL));
    EXPECT_EQ(nullptr, WaitForBox(Pid(), 1500)) << "a box after Cancel";
    EXPECT_EQ(before, Dump());
    EXPECT_TRUE(Current().Close());
}

TEST_F(CnfKorImportExport, RemoteHostsFromKor01IntoKor03InFrench)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 3));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3, 1));
    const Tree kor01 = Dump(kApp + L"\\Connections1");
    const std::wstring file = File(L"KorProfile");
    ASSERT_TRUE(Start("fr_FR.UTF-8"));

    // KOR01 is current (the lowest profile): its remote hosts go to the file.
    HWND dialog = Command(kExportHosts);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"KorProfile", FileNameText(dialog));
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"export_hosts_dialog_fr.png"), dialog));
    ASSERT_TRUE(ChooseFile(dialog, file));
    ExpectBox(PlatformText(ERROR_SUCCESS, kFrench), L"export_hosts_done_fr.png");
    EXPECT_TRUE(Current().Close());

    // Without KOR01, KOR03 is current in the next run.
    ASSERT_TRUE(e2e::RegDeleteTree64(kApp + L"\\Localhost1"));
    ASSERT_TRUE(Start("fr_FR.UTF-8"));
    dialog = Command(kImportHosts);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"import_hosts_dialog_fr.png"), dialog));
    ASSERT_TRUE(ChooseFile(dialog, file));
    HWND box = WaitForBox(Pid());
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"La fonction Import détruira la configuration KOR3", e2e::MessageBoxText(box));
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"import_hosts_confirm_fr.png"), box));
    ASSERT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    ExpectBox(PlatformText(ERROR_SUCCESS, kFrench), L"import_hosts_done_fr.png");
    EXPECT_EQ(kor01, Dump(kApp + L"\\Connections3"));
    EXPECT_TRUE(ProfileListBecomes({L"KOR03"}));
    EXPECT_TRUE(Current().Close());
}

TEST_F(CnfKorImportExport, UnsavedEditsAreDroppedByAnImportWithoutAQuestion)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 3));
    const std::wstring file = File(L"KorProfile");
    ASSERT_EQ(ERROR_SUCCESS, SaveKey(kApp + L"\\Connections1", file));
    ASSERT_TRUE(Start());
    HWND view = ::GetDlgItem(Current().frame, 59648);
    HWND hosts = ::GetDlgItem(view, 1000);
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::ListBoxLines(hosts).size() == 3; }, kStep));

    // Delete all empties the table in the editor only: an unsaved edit.
    e2e::ClickButton(::GetDlgItem(view, 1003));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::ListBoxLines(hosts).empty(); }, kStep));
    ASSERT_TRUE(e2e::WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(view, 3006)); }, kStep))
        << "Save is offered";

    // The import asks only its own question and reports; no save prompt comes in between.
    HWND dialog = Command(kImportHosts);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(ChooseFile(dialog, file));
    ExpectBox(L"Import will erase KOR1 configuration ");
    ExpectBox(PlatformText(ERROR_SUCCESS));
    // The stored table is shown again, and nothing is left to save.
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::ListBoxLines(hosts).size() == 3; }, kStep));
    EXPECT_TRUE(
        e2e::WaitUntil([&] { return !::IsWindowEnabled(::GetDlgItem(view, 3006)); }, kStep));
    EXPECT_TRUE(Current().Close()) << "closing asks nothing";
}

struct BadFileCase {
    const char* name;
    UINT command;
    const wchar_t* file;  // in the test's folder; a path below "missing\" does not exist
    const char* contents; // null: made by the test (see below)
    std::wstring message; // English
};

class CnfKorImportBadFile : public CnfKorImportExport,
                            public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(CnfKorImportBadFile, ShowsAMessageAndChangesNothing)
{
    const BadFileCase& c = GetParam();
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 1));
    ASSERT_TRUE(SetVersion(L"3.2", 12));
    const std::wstring file = File(c.file);
    const std::string name = c.name;
    if (c.contents) {
        WriteBytes(file, c.contents);
    } else if (name == "WholeAsHosts" || name == "Truncated") {
        ASSERT_EQ(ERROR_SUCCESS, SaveKey(kApp, file));
        if (name == "Truncated") {
            std::string bytes = ReadBytes(file);
            WriteBytes(file, bytes.substr(0, bytes.size() * 2 / 3));
        }
    } else if (name == "HostsAsWhole") {
        ASSERT_EQ(ERROR_SUCCESS, SaveKey(kApp + L"\\Connections2", file));
    } else if (name == "EmptyHive" || name == "ForeignHive") {
        // An empty tree, or another program's: neither holds a key of the configuration.
        const std::wstring other = L"Software\\KorE2eOtherProgram";
        e2e::RegDeleteTree64(other);
        ASSERT_TRUE(e2e::RegSetDword64(other, L"Marker", 1));
        ASSERT_TRUE(e2e::RegDeleteValue64(other, L"Marker"));
        if (name == "ForeignHive") {
            ASSERT_TRUE(e2e::RegSetDword64(other + L"\\Settings", L"Width", 640));
            ASSERT_TRUE(e2e::RegSetString64(other + L"\\Recent", L"File1", L"C:\\x"));
        }
        ASSERT_EQ(ERROR_SUCCESS, SaveKey(other, file));
        e2e::RegDeleteTree64(other);
    }
    ASSERT_TRUE(Start());
    const Tree before = Dump();
    const auto tempBefore = TempFiles();

    std::wstring screenshot = L"bad_file_" + std::wstring(name.begin(), name.end()) + L"_en.png";
    HWND dialog = Command(c.command);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(ChooseFile(dialog, file));
    if (c.command == kImportHosts) {
        HWND box = WaitForBox(Pid());
        ASSERT_NE(nullptr, box);
        ASSERT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    }
    ExpectBox(c.message, screenshot.c_str());
    EXPECT_EQ(before, Dump());
    EXPECT_EQ(tempBefore, TempFiles());
    EXPECT_TRUE(Current().program.IsRunning());
    EXPECT_TRUE(ProfileListBecomes({L"KOR01", L"KOR02"}));
    EXPECT_TRUE(Current().Close());
}

const std::wstring kNothingChanged = L"\nNothing has been changed.";

INSTANTIATE_TEST_SUITE_P(
    Files, CnfKorImportBadFile,
    ::testing::Values(
        BadFileCase{"NotAHive", kImportAll, L"notes.txt", "HOST00 10.0.1.1\r\nHOST01 10.0.1.2\r\n",
                    L"This file is not a configuration export." + kNothingChanged},
        BadFileCase{"Empty", kImportAll, L"empty", "",
                    L"This file is empty: it is not a configuration export." + kNothingChanged},
        BadFileCase{"Truncated", kImportAll, L"KorConfigAll", nullptr,
                    L"This file is cut short: it is an incomplete configuration export." +
                        kNothingChanged},
        BadFileCase{"HostsAsWhole", kImportAll, L"KorProfile", nullptr,
                    L"This file holds the remote hosts of one profile, not a whole "
                    L"configuration." +
                        kNothingChanged},
        BadFileCase{"EmptyHive", kImportAll, L"empty.hiv", nullptr,
                    L"This file holds no key of a KOR configuration (no profile, no test "
                    L"options): it is not a whole configuration." +
                        kNothingChanged},
        BadFileCase{"ForeignHive", kImportAll, L"other.hiv", nullptr,
                    L"This file holds no key of a KOR configuration (no profile, no test "
                    L"options): it is not a whole configuration." +
                        kNothingChanged},
        BadFileCase{"WholeAsHosts", kImportHosts, L"KorConfigAll", nullptr,
                    L"This file does not hold the remote hosts of one profile (it may be a "
                    L"whole configuration)." +
                        kNothingChanged},
        BadFileCase{"MissingFolder", kImportAll, L"missing\\KorConfigAll", nullptr,
                    PlatformText(ERROR_PATH_NOT_FOUND)}),
    [](const ::testing::TestParamInfo<BadFileCase>& p) { return p.param.name; });

TEST_F(CnfKorImportExport, ExportToAMissingFolderSaysSoAndWritesNothing)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 1));
    ASSERT_TRUE(Start("fr_FR.UTF-8"));
    const std::wstring file = File(L"missing\\KorConfigAll");
    HWND dialog = Command(kExportAll);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(ChooseFile(dialog, file));
    HWND box = WaitForBox(Pid());
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"CNFKOR", e2e::WindowText(box));
    EXPECT_EQ(PlatformText(ERROR_PATH_NOT_FOUND, kFrench), e2e::MessageBoxText(box));
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"export_missing_folder_fr.png"), box));
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(file.c_str()));
    EXPECT_TRUE(Current().program.IsRunning());
    EXPECT_TRUE(Current().Close());
}

// A refused import changes nothing, not even the editor: its unsaved edits stay.
TEST_F(CnfKorImportExport, ARefusedImportKeepsUnsavedEdits)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 3));
    const std::wstring file = File(L"notes.txt");
    WriteBytes(file, "HOST00 10.0.1.1\r\n");
    ASSERT_TRUE(Start());
    HWND view = ::GetDlgItem(Current().frame, 59648);
    HWND hosts = ::GetDlgItem(view, 1000);
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::ListBoxLines(hosts).size() == 3; }, kStep));
    e2e::ClickButton(::GetDlgItem(view, 1003)); // Delete all: an unsaved edit
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::ListBoxLines(hosts).empty(); }, kStep));

    for (UINT command : {kImportAll, kImportHosts}) {
        HWND dialog = Command(command);
        ASSERT_NE(nullptr, dialog);
        ASSERT_TRUE(ChooseFile(dialog, file));
        if (command == kImportHosts)
            ExpectBox(L"Import will erase KOR1 configuration ");
        ExpectBox(L"This file is not a configuration export." + kNothingChanged);
        ::Sleep(500); // a reload would come now
        EXPECT_TRUE(e2e::ListBoxLines(hosts).empty()) << command;
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(view, 3006))) << "Save is still offered";
    }
    // Cancelling the file dialog keeps them too.
    HWND dialog = Command(kImportAll);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(CancelFileDialog(dialog));
    ::Sleep(500);
    EXPECT_TRUE(e2e::ListBoxLines(hosts).empty());

    // Closing asks to save them; No leaves the stored table as it was.
    ::PostMessageW(Current().frame, WM_CLOSE, 0, 0);
    HWND box = WaitForBox(Pid());
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDNO));
    EXPECT_TRUE(Current().program.WaitForExit(kStep));
}

// --- the windowless command line -------------------------------------------------------

// Runs CnfKor.exe with args, standard error into a file; returns the exit code (~0u when it
// did not end) and the text written there. No window of the tool may appear meanwhile.
DWORD RunWindowless(const std::wstring& args, std::string& errorText, bool& windowSeen)
{
    const std::wstring errFile = e2e::ThisProgramFolder() + L"\\windowless_stderr.txt";
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hErr = ::CreateFileW(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                                0, nullptr);
    if (hErr == INVALID_HANDLE_VALUE)
        return ~0u;
    std::wstring line = L"\"" + e2e::GetOptions().cnfkor + L"\" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdError = hErr;
    PROCESS_INFORMATION pi = {};
    BOOL started =
        ::CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(hErr);
    if (!started)
        return ~0u;
    windowSeen = false;
    DWORD code = ~0u;
    e2e::WaitUntil(
        [&] {
            if (!e2e::TopLevelWindows(L"OVCnfKorClass").empty() ||
                e2e::FindMessageBox(pi.dwProcessId))
                windowSeen = true;
            return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
        },
        kStep, 10);
    if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(pi.hProcess, &code);
    else
        ::TerminateProcess(pi.hProcess, 99);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    errorText = ReadBytes(errFile);
    return code;
}

// Export and import of the whole configuration for scripts: exit codes, the reason on
// standard error, no window, and the same checks as Import all.
TEST_F(CnfKorImportExport, WindowlessExportAndImport)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3, 1));
    ASSERT_TRUE(SetVersion(L"3.2", 12));
    Tree stored = Dump();
    const std::wstring file = File(L"KorConfigAll");
    std::string err;
    bool window = true;
    EXPECT_EQ(0u, RunWindowless(L"/export \"" + file + L"\"", err, window));
    EXPECT_FALSE(window);
    EXPECT_EQ("", err);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(file.c_str()));

    // Another configuration, then the file back over it; the installed version is kept.
    e2e::RegDeleteTree64(kApp + L"\\Localhost3");
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(5, 4));
    ASSERT_TRUE(SetVersion(L"4.0", 20));
    const Tree installed = Dump(kApp + L"\\CurrentVersion");
    // The companion program's log is a temporary file of the test's own, removed before the
    // temporary folder is compared.
    const auto tempBefore = TempFiles();
    std::unique_ptr<kor_e2e::CvConfigLog> cvConfig;
    if (!e2e::GetOptions().sim.empty())
        cvConfig.reset(new kor_e2e::CvConfigLog());
    EXPECT_EQ(0u, RunWindowless(L"/IMPORT " + file, err, window));
    EXPECT_FALSE(window);
    EXPECT_EQ("", err);
    // The file's configuration, with the installed version values.
    Tree now = Dump();
    EXPECT_EQ(installed, Dump(kApp + L"\\CurrentVersion"));
    for (Tree* tree : {&now, &stored})
        for (auto it = tree->begin(); it != tree->end();)
            it = it->first.rfind(L"\\CurrentVersion\\", 0) == 0 ? tree->erase(it) : ++it;
    EXPECT_EQ(stored, now);
    // The companion program learns the imported profiles, as from the window's profile list.
    if (cvConfig) {
        EXPECT_TRUE(cvConfig->WaitForLines({"+KOR01", "+KOR03"})) << cvConfig->Text();
    }
    cvConfig.reset(); // its log goes with it
    EXPECT_EQ(tempBefore, TempFiles());

    // Files that are not a whole configuration: exit code 3, the reason, nothing changed.
    const std::wstring hosts = File(L"KorProfile");
    ASSERT_EQ(ERROR_SUCCESS, SaveKey(kApp + L"\\Connections1", hosts));
    const std::wstring notes = File(L"notes.txt");
    WriteBytes(notes, "HOST00 10.0.1.1\r\n");
    const Tree before = Dump();
    const struct {
        std::wstring file;
        const char* reason;
    } refused[] = {
        {hosts, "This file holds the remote hosts of one profile, not a whole configuration."},
        {notes, "This file is not a configuration export."},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(3u, RunWindowless(L"/import \"" + c.file + L"\"", err, window));
        EXPECT_FALSE(window);
        EXPECT_EQ(0u, err.find(c.reason)) << err;
        EXPECT_EQ(before, Dump());
    }
    // A file that is not there: exit code 4 and the platform's words.
    EXPECT_EQ(4u, RunWindowless(L"/import \"" + File(L"missing\\x") + L"\"", err, window));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(before, Dump());
    // A command line not understood: 1 and the usage.
    EXPECT_EQ(1u, RunWindowless(L"/import", err, window));
    EXPECT_EQ(0u, err.find("Usage: CnfKor.exe /import FILE")) << err;
    EXPECT_FALSE(window);
}

// While the tool runs, a windowless run does nothing and says why; the running copy is left
// as it is.
TEST_F(CnfKorImportExport, WindowlessRefusesWhileTheToolRuns)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    const std::wstring file = File(L"KorConfigAll");
    ASSERT_EQ(ERROR_SUCCESS, SaveKey(kApp, file));
    ASSERT_TRUE(Start());
    const Tree before = Dump();
    std::string err;
    bool window = false;
    EXPECT_EQ(2u, RunWindowless(L"/import \"" + file + L"\"", err, window));
    EXPECT_EQ(0u, err.find("The configuration tool is already running")) << err;
    const std::wstring other = File(L"Other");
    EXPECT_EQ(2u, RunWindowless(L"/export \"" + other + L"\"", err, window));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(other.c_str()));
    EXPECT_EQ(before, Dump());
    EXPECT_TRUE(Current().program.IsRunning());
    EXPECT_TRUE(Current().Close());
}

} // namespace
