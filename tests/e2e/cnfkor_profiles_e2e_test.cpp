// Profile creation, removal and binding as a user sees them: the dialogs, what lands in the
// registry, what the companion program is told, and the tool's profile list afterwards. The
// TwoAdapters scenarios run on a machine with exactly two adapters (tests/e2e/run-in-netns).
#include "tests/e2e/kor_instances_e2e.h"

#include <gtest/gtest.h>

#include <iphlpapi.h>

using cnfkor_e2e::Session;
using namespace kor_e2e;

namespace
{
const DWORD kStartMs = 60000;
const DWORD kStepMs = 20000;
const UINT kCreate = 3014, kRemove = 3015;
const int kBindButton = 1049;
const wchar_t kInUse[] =
    L"Attempt to stop KOR driver failed.\nThe driver is already in use by another application.";

struct Captions {
    const char* locale;
    const wchar_t* suffix;
    const wchar_t* create;
    const wchar_t* remove;
    const wchar_t* bind;
};
const Captions kEnglish = {nullptr, L"en", L"New KOR profile creation", L"KOR profile removal",
                           L"KOR profil bind"};
const Captions kFrench = {"fr_FR.UTF-8", L"fr", L"Création d'un nouveau profil KOR",
                          L"Suppression d'un profil KOR", L"Association d'un profil KOR"};

std::wstring Key(const wchar_t* name, int n)
{
    return std::wstring(cnfkor_e2e::kAppKey) + L"\\" + name + std::to_wstring(n);
}

// The adapters as the system lists them to any program: name and line of each.
struct Adapter {
    std::wstring name, line;
};
std::vector<Adapter> SystemAdapters()
{
    std::vector<Adapter> list;
    std::vector<unsigned char> buf(165888);
    ULONG size = static_cast<ULONG>(buf.size());
    auto* p = reinterpret_cast<IP_ADAPTER_INFO*>(buf.data());
    if (::GetAdaptersInfo(p, &size) != ERROR_SUCCESS)
        return list;
    for (; p; p = p->Next) {
        std::string line =
            std::string(p->IpAddressList.IpAddress.String) + "/(" + p->Description + ")";
        list.push_back({std::wstring(p->AdapterName, p->AdapterName + std::strlen(p->AdapterName)),
                        std::wstring(line.begin(), line.end())});
    }
    return list;
}

class KorProfiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (e2e::GetOptions().sim.empty())
            GTEST_SKIP() << "--sim is needed";
        e2e::EndProgramsWithWindowClass(cnfkor_e2e::kMainClass);
        ASSERT_TRUE(cnfkor_e2e::ClearConfiguration());
        m_log.reset(new CvConfigLog());
    }
    void TearDown() override
    {
        if (m_session.frame && ::IsWindow(m_session.frame)) {
            // Close any dialog or box first, then the tool.
            while (HWND box = e2e::FindMessageBox(m_session.program.ProcessId())) {
                if (!e2e::AnswerMessageBox(box, IDCANCEL, 3000) &&
                    !e2e::AnswerMessageBox(box, IDOK, 3000))
                    break;
            }
            m_session.Close();
        }
        m_session.program.Terminate();
        cnfkor_e2e::ClearConfiguration();
        m_log.reset();
    }
    void StartTool(const char* locale = nullptr)
    {
        ASSERT_TRUE(m_session.Start(L"", locale));
        ASSERT_TRUE(m_session.WaitForMainWindow(kStartMs));
        // The editor declares each listed profile when it fills its list; the scenarios
        // look at what comes after.
        std::vector<std::string> declared;
        for (const std::wstring& name : ToolProfiles())
            declared.push_back("+" + std::string(name.begin(), name.end()));
        EXPECT_TRUE(m_log->WaitForLines(declared)) << "start-up declarations";
        m_log->Mark();
    }
    HWND Open(UINT command, const wchar_t* caption)
    {
        Command(m_session.frame, command);
        return WaitForDialog(m_session.program.ProcessId(), caption, kStepMs);
    }
    HWND OpenBind(const wchar_t* caption)
    {
        HWND view = ::GetDlgItem(m_session.frame, 59648);
        e2e::ClickButton(::GetDlgItem(view, kBindButton));
        return WaitForDialog(m_session.program.ProcessId(), caption, kStepMs);
    }
    static bool Press(HWND dialog, int id)
    {
        e2e::ClickButton(::GetDlgItem(dialog, id));
        return e2e::WaitUntil([&] { return !::IsWindow(dialog); }, kStepMs);
    }
    // Chooses a line of a dialog's list as the user does (selection, then the notification).
    static void Choose(HWND dialog, int comboId, int line)
    {
        HWND combo = ::GetDlgItem(dialog, comboId);
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
    }
    // A message box of the tool other than `dialog`; null after the time-out.
    HWND WaitForMessage(HWND dialog)
    {
        HWND found = nullptr;
        e2e::WaitUntil(
            [&] {
                for (HWND h : e2e::TopLevelWindows(L"#32770", m_session.program.ProcessId()))
                    if (h != dialog && ::IsWindowVisible(h) && ::GetDlgItem(h, 0xFFFF)) {
                        found = h;
                        return true;
                    }
                return false;
            },
            kStepMs);
        return found;
    }
    // OK of the removal dialog, then Yes to its question (which names the profile and its
    // number of remote hosts); false when the question does not come or says otherwise.
    bool ConfirmRemoval(HWND dialog, const wchar_t* profile, int hosts)
    {
        e2e::ClickButton(::GetDlgItem(dialog, IDOK));
        HWND box = WaitForMessage(dialog);
        std::wstring expected = std::wstring(L"Remove profile ") + profile +
                                L" and its remote hosts (" + std::to_wstring(hosts) +
                                L")?\nThis cannot be undone.";
        return box && e2e::MessageBoxText(box) == expected && e2e::AnswerMessageBox(box, IDYES);
    }
    std::vector<std::wstring> ToolProfiles() const
    {
        return e2e::ComboBoxLines(ProfileList(m_session.frame));
    }

    Session m_session;
    std::unique_ptr<CvConfigLog> m_log;
};

class KorTwoAdapters : public KorProfiles
{
protected:
    void SetUp() override
    {
        m_adapters = SystemAdapters();
        if (m_adapters.size() != 2)
            GTEST_SKIP() << "needs a machine with exactly two adapters (tests/e2e/run-in-netns); "
                         << m_adapters.size() << " here";
        KorProfiles::SetUp();
    }
    std::vector<Adapter> m_adapters;
};
class KorNoAdapter : public KorProfiles
{
protected:
    void SetUp() override
    {
        std::vector<unsigned char> buf(165888);
        ULONG size = static_cast<ULONG>(buf.size());
        if (::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buf.data()), &size) ==
            ERROR_SUCCESS)
            GTEST_SKIP() << "needs a machine without adapters (tests/e2e/run-in-netns)";
        KorProfiles::SetUp();
    }
};

// The address the session's hosts file gives the host name ("none": it does not resolve);
// empty outside such a session.
std::string FixedHostAddress()
{
    char value[64] = "";
    DWORD n = ::GetEnvironmentVariableA("KOR_NETNS_HOST_ADDRESS", value, sizeof(value));
    return n > 0 && n < sizeof(value) ? value : "";
}
} // namespace

TEST_F(KorNoAdapter, CreationOffersTheHostAddressesWithoutAdapterName)
{
    const std::string address = FixedHostAddress();
    ASSERT_FALSE(address.empty()) << "needs KOR_NETNS_HOST_ADDRESS (tests/e2e/run-in-netns)";
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1));
    StartTool();
    Command(m_session.frame, kCreate);
    if (address == "none") {
        // The host name does not resolve: "TCP/IP not installed", the dialog ends cancelled.
        HWND box = WaitForMessage(nullptr);
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(L"TCP/IP not installed.\nYou must install TCP/IP protocol before KOR driver.",
                  e2e::MessageBoxText(box));
        ::Sleep(500);
        EXPECT_TRUE(e2e::SaveScreenshot(
            cnfkor_e2e::ScreenshotPath(L"profile_create_no_tcpip_en.png"), box));
        EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
        ::Sleep(1000);
        EXPECT_EQ(nullptr, e2e::FindMessageBox(m_session.program.ProcessId()));
        EXPECT_TRUE(WaitForDialog(m_session.program.ProcessId(), kEnglish.create, 500) == nullptr);
        EXPECT_FALSE(KeyExists(Key(L"Localhost", 2)));
        EXPECT_EQ("", m_log->Text());
        return;
    }
    HWND dlg = WaitForDialog(m_session.program.ProcessId(), kEnglish.create, kStepMs);
    ASSERT_NE(nullptr, dlg);
    const std::wstring line = L"ADAPTER01 (" + std::wstring(address.begin(), address.end()) + L")";
    EXPECT_EQ(std::vector<std::wstring>{line}, e2e::ComboBoxLines(::GetDlgItem(dlg, 1045)));
    EXPECT_EQ(0, e2e::ComboBoxSelection(::GetDlgItem(dlg, 1045)));
    ::Sleep(500); // a dialog just found may not be painted yet
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"profile_create_host_en.png"), dlg));
    ASSERT_TRUE(Press(dlg, IDOK));
    // Declared by the dialog and once more by the frame, then with every profile by the list
    // reload (the companion programs run side by side: their lines come in any order).
    EXPECT_TRUE(m_log->WaitForLines({"+KOR02", "+KOR02", "+KOR01", "+KOR02"})) << m_log->Text();
    DWORD value = 0xDEAD;
    EXPECT_TRUE(e2e::RegGetDword64(Key(L"Localhost", 2), L"Adapter", value));
    EXPECT_EQ(0u, value);
    EXPECT_EQ(L"", GetString64(Key(L"Localhost", 2), L"AdapterName"));
}

TEST_F(KorProfiles, CreationProposesTheLowestFreeSlot)
{
    for (int n : {1, 2, 4})
        ASSERT_TRUE(cnfkor_e2e::SeedProfile(n));
    StartTool();
    HWND dlg = Open(kCreate, kEnglish.create);
    ASSERT_NE(nullptr, dlg);
    EXPECT_EQ(L"KOR03", e2e::WindowText(::GetDlgItem(dlg, 1047)));
    // Whatever this machine offers, the first line is chosen.
    HWND list = ::GetDlgItem(dlg, 1045);
    EXPECT_FALSE(e2e::ComboBoxLines(list).empty());
    EXPECT_EQ(0, e2e::ComboBoxSelection(list));
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"profile_create_en.png"), dlg));
    // Cancel changes nothing.
    ASSERT_TRUE(Press(dlg, IDCANCEL));
    ::Sleep(1000);
    EXPECT_FALSE(KeyExists(Key(L"Localhost", 3)));
    EXPECT_EQ("", m_log->Text());
    EXPECT_EQ((std::vector<std::wstring>{L"KOR01", L"KOR02", L"KOR04"}), ToolProfiles());
}

TEST_F(KorProfiles, RemovingTheCurrentProfileMakesTheLowestRemainingCurrent)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3, 1));
    StartTool();
    ASSERT_EQ(0, e2e::ComboBoxSelection(ProfileList(m_session.frame))); // KOR01 current
    HWND dlg = Open(kRemove, kEnglish.remove);
    ASSERT_NE(nullptr, dlg);
    HWND list = ::GetDlgItem(dlg, 1046);
    EXPECT_EQ((std::vector<std::wstring>{L"KOR01", L"KOR03"}), e2e::ComboBoxLines(list));
    EXPECT_EQ(0, e2e::ComboBoxSelection(list));
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"profile_remove_en.png"), dlg));
    ASSERT_TRUE(ConfirmRemoval(dlg, L"KOR01", 2));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStepMs));

    // Withdrawn, then the remaining profile declared again by the list reload.
    EXPECT_TRUE(m_log->WaitForLines({"-KOR01", "+KOR03"})) << m_log->Text();
    EXPECT_FALSE(KeyExists(Key(L"Localhost", 1)));
    EXPECT_FALSE(KeyExists(Key(L"Connections", 1)));
    EXPECT_TRUE(KeyExists(Key(L"Localhost", 3)));
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return ToolProfiles() == std::vector<std::wstring>{L"KOR03"}; }, kStepMs));
    EXPECT_EQ(0, e2e::ComboBoxSelection(ProfileList(m_session.frame)));
}

TEST_F(KorProfiles, RemovalKeepsAProfileWhoseDriverIsInUse)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 1));
    DirectInstance driver;
    ASSERT_TRUE(driver.Start(2, "handles 2\n"));
    StartTool();
    HWND dlg = Open(kRemove, kEnglish.remove);
    ASSERT_NE(nullptr, dlg);
    ASSERT_TRUE(ConfirmRemoval(dlg, L"KOR02", 1));
    // The message comes over the dialog, which ends once it is answered.
    HWND box = WaitForMessage(dlg);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kInUse, e2e::MessageBoxText(box));
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"profile_remove_in_use_en.png")));
    // Owned by the dialog, which stays disabled under it: no second OK can run the removal.
    EXPECT_EQ(::GetWindow(box, GW_OWNER), dlg);
    EXPECT_FALSE(::IsWindowEnabled(dlg));
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    EXPECT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStepMs));
    ::Sleep(1500);
    EXPECT_TRUE(KeyExists(Key(L"Localhost", 2)));
    EXPECT_TRUE(KeyExists(Key(L"Connections", 2)));
    EXPECT_TRUE(ProcessAlive(driver.Pid()));
    // Only the list reload's declaration: nothing withdrawn.
    EXPECT_TRUE(m_log->WaitForLines({"+KOR02"}))
        << "a profile that stays was withdrawn: " << m_log->Text();
    EXPECT_EQ(std::vector<std::wstring>{L"KOR02"}, ToolProfiles());
}

TEST_F(KorProfiles, RemovalStopsADriverThatRunsUnused)
{
    if (e2e::GetOptions().kordrv.empty())
        GTEST_SKIP() << "--kordrv is needed";
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(4));
    StartTool();
    // Started after the tool came up and without its Start command: the tool has not seen
    // this instance's process before the removal.
    DirectInstance driver;
    ASSERT_TRUE(driver.Start(2, "handles 0\n"));
    e2e::Program monitor;
    ASSERT_TRUE(monitor.Start(e2e::GetOptions().kordrv, L"-I2"));
    ASSERT_TRUE(e2e::WaitUntil(
        [] { return ::FindWindowW(nullptr, L"KOR Driver - KOR02") != nullptr; }, kStartMs));
    HWND dlg = Open(kRemove, kEnglish.remove);
    ASSERT_NE(nullptr, dlg);
    ASSERT_EQ(L"KOR02", e2e::ComboBoxLines(::GetDlgItem(dlg, 1046)).at(0));
    ASSERT_TRUE(ConfirmRemoval(dlg, L"KOR02", 0));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStepMs));

    EXPECT_TRUE(monitor.WaitForExit(kStepMs)) << "the monitor did not end";
    EXPECT_TRUE(e2e::WaitUntil([&] { return !ProcessAlive(driver.Pid()); }, kStepMs))
        << "the instance's driver still runs without its keys";
    EXPECT_TRUE(m_log->WaitForLines({"-KOR02", "+KOR04"})) << m_log->Text();
    EXPECT_FALSE(KeyExists(Key(L"Localhost", 2)));
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return ToolProfiles() == std::vector<std::wstring>{L"KOR04"}; }, kStepMs));
}

// The three dialogs in each language, for the eye.
class KorProfileDialogs : public KorProfiles, public ::testing::WithParamInterface<Captions>
{
};

TEST_P(KorProfileDialogs, ShownInTheUsersLanguage)
{
    const Captions& c = GetParam();
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2));
    StartTool(c.locale);
    struct {
        UINT command; // 0: the editor's "Bind..." button
        const wchar_t* caption;
        const wchar_t* file;
    } const steps[] = {{kCreate, c.create, L"profile_create"},
                       {kRemove, c.remove, L"profile_remove"},
                       {0, c.bind, L"profile_bind"}};
    for (const auto& s : steps) {
        HWND dlg = s.command ? Open(s.command, s.caption) : OpenBind(s.caption);
        ASSERT_NE(nullptr, dlg) << ::testing::PrintToString(std::wstring(s.caption));
        EXPECT_TRUE(e2e::SaveScreenshot(
            cnfkor_e2e::ScreenshotPath((std::wstring(s.file) + L"_" + c.suffix + L".png").c_str()),
            dlg));
        EXPECT_EQ(std::wstring(c.locale ? L"Annuler" : L"Cancel"),
                  e2e::WindowText(::GetDlgItem(dlg, IDCANCEL)));
        ASSERT_TRUE(Press(dlg, IDCANCEL));
    }
    EXPECT_EQ("", m_log->Text());
}

INSTANTIATE_TEST_SUITE_P(Languages, KorProfileDialogs, ::testing::Values(kEnglish, kFrench),
                         [](const ::testing::TestParamInfo<Captions>& p) {
                             return p.param.locale ? "French" : "English";
                         });

TEST_F(KorTwoAdapters, CreationListsBothAndStoresTheChosenOne)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2));
    StartTool();
    HWND dlg = Open(kCreate, kEnglish.create);
    ASSERT_NE(nullptr, dlg);
    EXPECT_EQ(L"KOR01", e2e::WindowText(::GetDlgItem(dlg, 1047)));
    HWND list = ::GetDlgItem(dlg, 1045);
    std::vector<std::wstring> lines = e2e::ComboBoxLines(list);
    ASSERT_EQ(2u, lines.size());
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(m_adapters[i].line, lines[i]) << "unsorted, in the system's order";
    bool both = (lines[0].find(L"10.77.0.1/(") == 0 && lines[1].find(L"10.77.1.1/(") == 0) ||
                (lines[0].find(L"10.77.1.1/(") == 0 && lines[1].find(L"10.77.0.1/(") == 0);
    EXPECT_TRUE(both) << ::testing::PrintToString(lines);
    EXPECT_EQ(0, e2e::ComboBoxSelection(list));
    Choose(dlg, 1045, 1);
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"profile_create_two_en.png"), dlg));
    ASSERT_TRUE(Press(dlg, IDOK));

    // Declared by the dialog and once more by the frame, then with every profile by the list
    // reload.
    EXPECT_TRUE(m_log->WaitForLines({"+KOR01", "+KOR01", "+KOR01", "+KOR02"})) << m_log->Text();
    DWORD value = 0xDEAD;
    EXPECT_TRUE(e2e::RegGetDword64(Key(L"Localhost", 1), L"Adapter", value));
    EXPECT_EQ(1u, value);
    EXPECT_TRUE(e2e::RegGetDword64(Key(L"Localhost", 1), L"Velt", value));
    EXPECT_EQ(63u << 8, value); // network 0, station 63
    EXPECT_TRUE(e2e::RegGetDword64(Key(L"Localhost", 1), L"IpFixed", value));
    EXPECT_EQ(0u, value);
    EXPECT_EQ(m_adapters[1].name, GetString64(Key(L"Localhost", 1), L"AdapterName"));
    EXPECT_TRUE(e2e::RegGetDword64(Key(L"Connections", 1), L"Number", value));
    EXPECT_EQ(0u, value);
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            return ToolProfiles() == std::vector<std::wstring>{L"KOR01", L"KOR02"};
        },
        kStepMs));
}

TEST_F(KorTwoAdapters, BindWithUnsavedEditsAsksFirstAndLeavesNothingUnsaved)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    const std::wstring local = Key(L"Localhost", 1), conn = Key(L"Connections", 1);
    const wchar_t ask[] = L"Configuration has been changed.\nWould you like to save it now ?";
    StartTool();
    HWND view = ::GetDlgItem(m_session.frame, 59648);
    auto hosts = [&] { return e2e::ListBoxLines(::GetDlgItem(view, 1000)).size(); };
    auto saveEnabled = [&] { return ::IsWindowEnabled(::GetDlgItem(view, 3006)) != FALSE; };
    auto stored = [&] {
        DWORD n = 99;
        return e2e::RegGetDword64(conn, L"Number", n) ? n : 99u;
    };
    // An unsaved edit: Delete all.
    auto edit = [&] {
        e2e::ClickButton(::GetDlgItem(view, 1003));
        return e2e::WaitUntil([&] { return hosts() == 0 && saveEnabled(); }, kStepMs);
    };
    // Bind... and its question, answered.
    auto bindAnswering = [&](int answer) {
        e2e::ClickButton(::GetDlgItem(view, kBindButton));
        HWND box = WaitForMessage(nullptr);
        return box && e2e::MessageBoxText(box) == ask && e2e::AnswerMessageBox(box, answer);
    };

    // Cancel: no dialog, the edits stay unsaved.
    ASSERT_TRUE(edit());
    ASSERT_TRUE(bindAnswering(IDCANCEL));
    EXPECT_EQ(nullptr, WaitForDialog(m_session.program.ProcessId(), kEnglish.bind, 1500));
    EXPECT_EQ(0u, hosts());
    EXPECT_TRUE(saveEnabled());

    // No: the stored profile is read again, and the bind saves only the binding.
    ASSERT_TRUE(bindAnswering(IDNO));
    HWND dlg = WaitForDialog(m_session.program.ProcessId(), kEnglish.bind, kStepMs);
    ASSERT_NE(nullptr, dlg);
    EXPECT_TRUE(e2e::WaitUntil([&] { return hosts() == 2 && !saveEnabled(); }, kStepMs));
    Choose(dlg, 1045, 1);
    ASSERT_TRUE(Press(dlg, IDOK));
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return GetString64(local, L"AdapterName") == m_adapters[1].name; }, kStepMs));
    EXPECT_EQ(2u, stored());
    EXPECT_FALSE(saveEnabled());

    // Yes: the edits are saved with the binding, and nothing is left unsaved.
    ASSERT_TRUE(edit());
    ASSERT_TRUE(bindAnswering(IDYES));
    dlg = WaitForDialog(m_session.program.ProcessId(), kEnglish.bind, kStepMs);
    ASSERT_NE(nullptr, dlg);
    Choose(dlg, 1045, 0);
    ASSERT_TRUE(Press(dlg, IDOK));
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return GetString64(local, L"AdapterName") == m_adapters[0].name; }, kStepMs));
    EXPECT_EQ(0u, stored());
    EXPECT_TRUE(e2e::WaitUntil([&] { return !saveEnabled(); }, kStepMs));
    EXPECT_EQ(0u, hosts());
    // Closing asks nothing more.
    EXPECT_TRUE(m_session.Close());
}

TEST_F(KorTwoAdapters, BindingPreselectsTheStoredAdapterAndStoresOnlyItsName)
{
    // KOR01 bound to the second adapter, with values the bind must leave alone.
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 1));
    const std::wstring local = Key(L"Localhost", 1);
    ASSERT_TRUE(e2e::RegSetString64(local, L"AdapterName", m_adapters[1].name));
    ASSERT_TRUE(e2e::RegSetDword64(local, L"Adapter", 5));
    ASSERT_TRUE(e2e::RegSetDword64(local, L"IpFixed", 7));
    DWORD veltBefore = 0;
    ASSERT_TRUE(e2e::RegGetDword64(local, L"Velt", veltBefore));
    StartTool();

    HWND dlg = OpenBind(kEnglish.bind);
    ASSERT_NE(nullptr, dlg);
    EXPECT_EQ(L"KOR01", e2e::WindowText(::GetDlgItem(dlg, 1047)));
    HWND list = ::GetDlgItem(dlg, 1045);
    ASSERT_EQ(2u, e2e::ComboBoxLines(list).size());
    EXPECT_EQ(1, e2e::ComboBoxSelection(list));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg, IDOK)));
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"profile_bind_two_en.png"), dlg));
    Choose(dlg, 1045, 0);
    ASSERT_TRUE(Press(dlg, IDOK));
    ::Sleep(500);
    EXPECT_EQ(m_adapters[0].name, GetString64(local, L"AdapterName"));
    DWORD value = 0;
    EXPECT_TRUE(e2e::RegGetDword64(local, L"Adapter", value));
    EXPECT_EQ(5u, value);
    EXPECT_TRUE(e2e::RegGetDword64(local, L"IpFixed", value));
    EXPECT_EQ(7u, value);
    EXPECT_TRUE(e2e::RegGetDword64(local, L"Velt", value));
    EXPECT_EQ(veltBefore, value);
    EXPECT_EQ("", m_log->Text()) << "binding tells the companion program nothing";

    // A stored name that matches no adapter: no line chosen, OK refused until one is.
    ASSERT_TRUE(e2e::RegSetString64(local, L"AdapterName", L"{gone}"));
    m_session.Close();
    StartTool();
    dlg = OpenBind(kEnglish.bind);
    ASSERT_NE(nullptr, dlg);
    list = ::GetDlgItem(dlg, 1045);
    EXPECT_EQ(-1, e2e::ComboBoxSelection(list));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg, IDOK)));
    Choose(dlg, 1045, 1);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg, IDOK)));
    ASSERT_TRUE(Press(dlg, IDCANCEL));
    ::Sleep(500);
    EXPECT_EQ(L"{gone}", GetString64(local, L"AdapterName")) << "Cancel stored something";

    // An empty stored name: the first line.
    ASSERT_TRUE(e2e::RegSetString64(local, L"AdapterName", L""));
    m_session.Close();
    StartTool();
    dlg = OpenBind(kEnglish.bind);
    ASSERT_NE(nullptr, dlg);
    EXPECT_EQ(0, e2e::ComboBoxSelection(::GetDlgItem(dlg, 1045)));
    ASSERT_TRUE(Press(dlg, IDCANCEL));
}

TEST_F(KorProfiles, RemovingTheOnlyProfileLeavesNoneAndTheKorCommandsReadNoSlot)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1));
    StartTool();
    HWND dlg = Open(kRemove, kEnglish.remove);
    ASSERT_NE(nullptr, dlg);
    ASSERT_TRUE(ConfirmRemoval(dlg, L"KOR01", 0));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStepMs));
    EXPECT_TRUE(m_log->WaitFor("-KOR01\r\n")) << m_log->Text();
    EXPECT_FALSE(KeyExists(Key(L"Localhost", 1)));
    // The list's reload asks for a profile; meanwhile the Kor commands find no current one.
    HWND box = WaitForMessage(nullptr);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(0u, e2e::MessageBoxText(box).find(L"NO KOR PROFILE INSTALLED."));
    for (UINT command : {3008u, 3009u, 3010u})
        Command(m_session.frame, command);
    ::Sleep(1000);
    EXPECT_TRUE(m_session.program.IsRunning());
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDCANCEL));
    EXPECT_TRUE(m_session.program.WaitForExit(kStepMs)) << "Cancel closes the tool";
}

// --- boxes raised over a profile dialog, and a store that fails ------------------------------

namespace
{
// A left click with the mouse in the middle of a window (through the X server).
bool MouseClick(HWND window)
{
    RECT r;
    ::GetWindowRect(window, &r);
    return e2e::Xdo("mousemove " + std::to_string((r.left + r.right) / 2) + " " +
                    std::to_string((r.top + r.bottom) / 2) + " click 1");
}

// A point of the dialog's OK or Cancel button that the box does not cover, in screen
// coordinates; false when the box covers both.
bool UncoveredButtonPoint(HWND dialog, HWND box, POINT& point)
{
    RECT boxRect;
    ::GetWindowRect(box, &boxRect);
    for (int id : {IDOK, IDCANCEL}) {
        RECT r;
        ::GetWindowRect(::GetDlgItem(dialog, id), &r);
        for (int y = r.top + 2; y < r.bottom - 1; y += 3) {
            for (int x = r.left + 2; x < r.right - 1; x += 3) {
                POINT p = {x, y};
                if (!::PtInRect(&boxRect, p)) {
                    point = p;
                    return true;
                }
            }
        }
    }
    return false;
}

// The box of the tool is owned by the dialog, which stays disabled under it: a click with the
// mouse on the dialog's OK (or Cancel) where the box leaves it visible does nothing (no second
// box, no end of the dialog).
void ExpectOwnedAndRefusingClicks(HWND box, HWND dialog, DWORD pid)
{
    EXPECT_EQ(::GetWindow(box, GW_OWNER), dialog);
    EXPECT_FALSE(::IsWindowEnabled(dialog));
    POINT p;
    if (!UncoveredButtonPoint(dialog, box, p)) {
        // The box hides the small dialog: moved below it, as a user drags it aside.
        RECT d, b;
        ::GetWindowRect(dialog, &d);
        ::GetWindowRect(box, &b);
        ::SetWindowPos(box, nullptr, b.left, d.bottom + 10, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::Sleep(300);
    }
    ASSERT_TRUE(UncoveredButtonPoint(dialog, box, p)) << "the box covers both buttons";
    ASSERT_TRUE(
        e2e::Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"));
    ::Sleep(800);
    int boxes = 0;
    for (HWND h : e2e::TopLevelWindows(L"#32770", pid))
        if (::IsWindowVisible(h) && ::GetDlgItem(h, 0xFFFF))
            ++boxes;
    EXPECT_EQ(1, boxes) << "the dialog under the box took the click";
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_TRUE(::IsWindow(box));
}

// The box answered with Enter: the dialog under it is live again; Escape cancels it.
void AnswerThenCancelTheDialog(HWND box, HWND dialog)
{
    ASSERT_TRUE(e2e::Xdo("key Return"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(box); }, kStepMs));
    ASSERT_TRUE(e2e::WaitUntil([&] { return ::IsWindowEnabled(dialog) != FALSE; }, kStepMs));
    ASSERT_TRUE(e2e::Xdo("key Escape"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dialog); }, kStepMs));
}
} // namespace

TEST_F(KorTwoAdapters, AFailedSaveInCreationAndBindIsToldByTheDialogThatStaysOpen)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1));
    StartTool();
    const DWORD pid = m_session.program.ProcessId();
    ASSERT_TRUE(cnfkor_e2e::MakeStoreRefuseWrites());
    const std::wstring saveFailed = L"Unable to save the new configuration.";

    // Configuration > Create profile, OK with Enter: the save fails.
    ASSERT_TRUE(e2e::BringToFront(m_session.frame));
    ASSERT_TRUE(e2e::Xdo("key --delay 40 alt+c c"));
    HWND dlg = WaitForDialog(pid, kEnglish.create, kStepMs);
    ASSERT_NE(nullptr, dlg);
    ASSERT_TRUE(e2e::Xdo("key Return"));
    HWND box = WaitForMessage(dlg);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(saveFailed, e2e::MessageBoxText(box));
    ::Sleep(500);
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"profile_create_save_failed_en.png")));
    ExpectOwnedAndRefusingClicks(box, dlg, pid);
    // The dialog stays; cancelled, nothing is created, nothing declared.
    AnswerThenCancelTheDialog(box, dlg);
    ::Sleep(1000);
    EXPECT_EQ(std::vector<std::wstring>{L"KOR01"}, ToolProfiles());
    EXPECT_EQ("", m_log->Text());
    EXPECT_EQ(nullptr, e2e::FindMessageBox(pid));

    // Bind..., an adapter chosen with the keyboard, Enter: the save fails the same way.
    HWND view = ::GetDlgItem(m_session.frame, 59648);
    ASSERT_TRUE(MouseClick(::GetDlgItem(view, kBindButton)));
    dlg = WaitForDialog(pid, kEnglish.bind, kStepMs);
    ASSERT_NE(nullptr, dlg);
    ASSERT_TRUE(e2e::Xdo("key Down"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(dlg, IDOK)) != FALSE; },
                               kStepMs));
    ASSERT_TRUE(e2e::Xdo("key Return"));
    box = WaitForMessage(dlg);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(saveFailed, e2e::MessageBoxText(box));
    ExpectOwnedAndRefusingClicks(box, dlg, pid);
    AnswerThenCancelTheDialog(box, dlg);
    EXPECT_FALSE(KeyExists(Key(L"Localhost", 1)));
}

TEST_F(KorTwoAdapters, AFailedKeyDeletionKeepsTheProfileAndWithdrawsNothing)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2));
    // Another tool's key below Localhost2: the key cannot be deleted.
    ASSERT_TRUE(e2e::RegSetDword64(Key(L"Localhost", 2) + L"\\Other", L"Kept", 1));
    StartTool();
    const DWORD pid = m_session.program.ProcessId();
    ASSERT_TRUE(e2e::BringToFront(m_session.frame));
    ASSERT_TRUE(e2e::Xdo("key --delay 40 alt+c r"));
    HWND dlg = WaitForDialog(pid, kEnglish.remove, kStepMs);
    ASSERT_NE(nullptr, dlg);
    // KOR02 chosen with the keyboard, removed with Enter.
    ASSERT_TRUE(e2e::Xdo("key Down"));
    ASSERT_EQ(1, e2e::ComboBoxSelection(::GetDlgItem(dlg, 1046)));
    ASSERT_TRUE(e2e::Xdo("key Return"));
    // The removal asks first: Yes.
    HWND question = WaitForMessage(dlg);
    ASSERT_NE(nullptr, question);
    ASSERT_TRUE(e2e::AnswerMessageBox(question, IDYES));
    HWND box = WaitForMessage(dlg);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"Unable to remove profile KOR02 from the configuration.\nThe profile is kept.",
              e2e::MessageBoxText(box));
    ::Sleep(500);
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"profile_remove_failed_en.png")));
    ExpectOwnedAndRefusingClicks(box, dlg, pid);
    ASSERT_TRUE(e2e::Xdo("key Return"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStepMs));
    // The profile stays, in the tool and in the store, and is not withdrawn.
    ::Sleep(1500);
    EXPECT_EQ((std::vector<std::wstring>{L"KOR01", L"KOR02"}), ToolProfiles());
    EXPECT_TRUE(KeyExists(Key(L"Localhost", 2)));
    EXPECT_TRUE(KeyExists(Key(L"Connections", 2)));
    EXPECT_EQ(std::string::npos, m_log->Text().find("-KOR02")) << m_log->Text();
    EXPECT_EQ(nullptr, e2e::FindMessageBox(pid));
    EXPECT_TRUE(e2e::RegDeleteTree64(Key(L"Localhost", 2) + L"\\Other"));
}

TEST_F(KorTwoAdapters, ACreatedProfileShowsItsDriverStateAtOnce)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2));
    StartTool();
    // Instance 1 runs (left over from an earlier profile KOR01) while KOR02 is current.
    ::PostMessageW(m_session.frame, WM_COMMAND, MAKEWPARAM(0xFFFF, 1), 1);
    ::Sleep(600);
    EXPECT_TRUE(m_session.ShowsDriverState(false, kStepMs));
    // KOR01 created with the keyboard: it is current, and the status bar shows it running.
    ASSERT_TRUE(e2e::BringToFront(m_session.frame));
    ASSERT_TRUE(e2e::Xdo("key --delay 40 alt+c c"));
    HWND dlg = WaitForDialog(m_session.program.ProcessId(), kEnglish.create, kStepMs);
    ASSERT_NE(nullptr, dlg);
    ASSERT_TRUE(e2e::Xdo("key Return"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStepMs));
    EXPECT_TRUE(m_session.ShowsDriverState(true, kStepMs));
}
