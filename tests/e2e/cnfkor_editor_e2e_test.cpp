// The remote-host editor seen from outside: typing into the real controls through the X server
// (xdotool, so that the focus moves as it does for a user), clicking buttons and list lines,
// reading the lists, the message boxes and the registry, in English and in French.
#include "tests/e2e/cnfkor_session.h"
#include "tests/e2e/e2e_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

using cnfkor_e2e::Session;

namespace
{
const DWORD kStart = 60000; // first start of a program in a fresh Wine can be slow
const DWORD kStep = 15000;

// Controls of the form.
enum : int {
    kHostList = 1000,
    kAdd = 1001,
    kDelete = 1002,
    kDeleteAll = 1003,
    kUpdate = 1004,
    kName = 1006,
    kNet = 1007,
    kStation = 1008,
    kIp1 = 1009,
    kIp2 = 1010,
    kIp3 = 1011,
    kIp4 = 1012,
    kIpSep1 = 1014,
    kLocalNet = 1024,
    kLocalStation = 1026,
    kDns = 1035,
    kProfiles = 1036,
    kAuto = 1037,
    kBind = 1049,
    kSave = 3006,
};

std::wstring Conn(int n)
{
    return std::wstring(cnfkor_e2e::kAppKey) + L"\\Connections" + std::to_wstring(n);
}
std::wstring Local(int n)
{
    return std::wstring(cnfkor_e2e::kAppKey) + L"\\Localhost" + std::to_wstring(n);
}

bool RegGetString64(const std::wstring& path, const std::wstring& name, std::wstring& value)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key))
        return false;
    wchar_t buffer[512] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t), type = 0;
    LONG rc = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                 &size);
    ::RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return false;
    value = buffer;
    return true;
}

using e2e::Xdo;

// A started tool with its form, worked through the X server.
class Editor
{
public:
    Session s;
    HWND form = nullptr;

    bool Open(const char* locale = nullptr)
    {
        if (!s.Start(L"", locale) || !s.WaitForMainWindow(kStart))
            return false;
        form = ::GetDlgItem(s.frame, 59648);
        return form && e2e::WaitUntil([&] { return C(kHostList) != nullptr; }, kStep) &&
               e2e::BringToFront(s.frame);
    }

    // Open, with a message box (the text expected) shown while the profile is first shown.
    bool OpenTold(const std::wstring& text, const wchar_t* screenshot = nullptr,
                  const char* locale = nullptr)
    {
        if (!s.Start(L"", locale))
            return false;
        HWND box = e2e::WaitForMessageBox(Pid(), kStart);
        if (!box)
            return false;
        std::wstring shown = e2e::MessageBoxText(box);
        if (screenshot) {
            ::Sleep(500);
            e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(screenshot), box);
        }
        EXPECT_EQ(shown, text);
        if (!e2e::AnswerMessageBox(box, IDOK) || !s.WaitForMainWindow(kStart))
            return false;
        form = ::GetDlgItem(s.frame, 59648);
        return form && e2e::WaitUntil([&] { return C(kHostList) != nullptr; }, kStep) &&
               e2e::BringToFront(s.frame);
    }

    HWND C(int id) const { return ::GetDlgItem(form, id); }
    DWORD Pid() { return s.program.ProcessId(); }

    // The control that has the keyboard focus in the tool.
    HWND Focus() const
    {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        DWORD tid = ::GetWindowThreadProcessId(s.frame, nullptr);
        return ::GetGUIThreadInfo(tid, &info) ? info.hwndFocus : nullptr;
    }

    bool WaitUntilFocus(int id) const
    {
        return e2e::WaitUntil([&] { return Focus() == C(id); }, kStep);
    }

    // A click with the mouse in the middle of a control (or at an offset from its top-left).
    bool Click(HWND control, int x = -1, int y = -1)
    {
        RECT r;
        ::GetWindowRect(control, &r);
        int px = x < 0 ? (r.left + r.right) / 2 : r.left + x;
        int py = y < 0 ? (r.top + r.bottom) / 2 : r.top + y;
        return Xdo("mousemove " + std::to_string(px) + " " + std::to_string(py) + " click 1");
    }
    bool ClickId(int id) { return Click(C(id)); }

    // Clicks into an edit, empties it with the keyboard and types text.
    bool Type(int id, const std::string& text)
    {
        if (!ClickId(id) || !Xdo("key --delay 20 End shift+Home BackSpace"))
            return false;
        return text.empty() || Xdo("type --delay 15 '" + text + "'");
    }
    bool Key(const std::string& keys) { return Xdo("key --delay 40 " + keys); }

    // Sets a control's text from outside (not typing: used to prepare valid fields).
    void Set(int id, const std::wstring& text)
    {
        ::SendMessageW(C(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    std::wstring Text(int id) const { return e2e::WindowText(C(id)); }
    bool Checked(int id) const { return ::SendMessageW(C(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool Enabled(int id) const { return ::IsWindowEnabled(C(id)) != FALSE; }

    // Fills the new host's fields from outside.
    void Fill(const std::wstring& name, const std::wstring& net, const std::wstring& station,
              const std::wstring& ip1, const std::wstring& ip2, const std::wstring& ip3,
              const std::wstring& ip4)
    {
        Set(kName, name);
        Set(kNet, net);
        Set(kStation, station);
        Set(kIp1, ip1);
        Set(kIp2, ip2);
        Set(kIp3, ip3);
        Set(kIp4, ip4);
    }

    std::vector<std::wstring> Hosts() const { return e2e::ListBoxLines(C(kHostList)); }
    int Selected() const
    {
        return static_cast<int>(::SendMessageW(C(kHostList), LB_GETCURSEL, 0, 0));
    }
    // Clicks line i of the host list with the mouse.
    bool ClickLine(int i)
    {
        HWND list = C(kHostList);
        ::SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(i), 0);
        int top = static_cast<int>(::SendMessageW(list, LB_GETTOPINDEX, 0, 0));
        int h = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        RECT client;
        ::GetClientRect(list, &client);
        POINT p = {client.right / 3, (i - top) * h + h / 2};
        ::ClientToScreen(list, &p);
        RECT w;
        ::GetWindowRect(list, &w);
        return Click(list, p.x - w.left, p.y - w.top) &&
               e2e::WaitUntil([&] { return Selected() == i; }, kStep);
    }

    // Waits for a message box; its text, or empty after the time-out.
    HWND Box(DWORD timeoutMs = kStep) { return e2e::WaitForMessageBox(Pid(), timeoutMs); }
    // Expects a box with this text, saves it as a screenshot when asked, answers it.
    ::testing::AssertionResult Expect(const std::wstring& text, int answer = IDOK,
                                      const wchar_t* screenshot = nullptr)
    {
        HWND box = Box();
        if (!box)
            return ::testing::AssertionFailure() << "no message box";
        std::wstring shown = e2e::MessageBoxText(box);
        if (screenshot) {
            ::Sleep(500); // a box just found may not be painted yet
            e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(screenshot), box);
        }
        if (!e2e::AnswerMessageBox(box, answer))
            return ::testing::AssertionFailure() << "cannot answer the box";
        if (shown != text)
            return ::testing::AssertionFailure() << "box says " << ::testing::PrintToString(shown);
        return ::testing::AssertionSuccess();
    }
    // No message box comes within the time.
    bool NoBox(DWORD ms = 1500) { return e2e::WaitForMessageBox(Pid(), ms) == nullptr; }

    // Picks a profile in the list as the user does (selection, then its notification).
    void PickProfile(int entry)
    {
        ::SendMessageW(C(kProfiles), CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        ::PostMessageW(form, WM_COMMAND, MAKEWPARAM(kProfiles, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(C(kProfiles)));
    }
    std::wstring CurrentProfileEntry() const
    {
        auto lines = e2e::ComboBoxLines(C(kProfiles));
        int sel = e2e::ComboBoxSelection(C(kProfiles));
        return sel >= 0 && sel < static_cast<int>(lines.size()) ? lines[sel] : L"";
    }
};

class CnfKorEditor : public cnfkor_e2e::ScenarioTest
{
};

// The notice of a stored profile of 70 hosts (64 of them stored).
const std::wstring kCutSeventy =
    L"Profile KOR01 is stored with more than the editor can hold, and is shown shortened:\n"
    L"- it lists 70 remote hosts: only the first 64 are shown;\n\n"
    L"Saving this profile writes it as shown.";

// Texts of the messages, English and French.
struct Texts {
    const char* locale;
    const wchar_t* suffix;
    const wchar_t* notInteger;
    const wchar_t* range; // %1, %2 filled by Range()
    const wchar_t* badStation;
    const wchar_t* broadcast;
    const wchar_t* full;
    const wchar_t* selectUpdate;
    const wchar_t* selectDelete;
    const wchar_t* duplicate;
    const wchar_t* saved;
    const wchar_t* saveFailed;
    const wchar_t* askSave;
    const wchar_t* tooLong;
    const wchar_t* codePage; // a station name outside the ANSI code page
    const wchar_t* cutKor01; // KOR01 stored with 70 hosts and 2 names over 128 characters

    std::wstring Range(int low, int high) const
    {
        std::wstring t = range;
        t.replace(t.find(L"%1"), 2, std::to_wstring(low));
        t.replace(t.find(L"%2"), 2, std::to_wstring(high));
        return t;
    }
};

const Texts kEnglish = {
    nullptr,
    L"en",
    L"Please enter an integer.",
    L"Please enter an integer between %1 and %2.",
    L"Invalid VELT station address.\nEnter a value between 0 and 254 or * for stations located "
    L"on a different network layer.",
    L"Invalid IP address 255.255.255.255",
    L"Unable to add remote host to list.\nMaximum number of remote hosts has been reached.",
    L"Select in the list the remote host property to update.",
    L"Select in the list the remote host to delete.",
    L"Warning :\nat least one field of the new remote host is already in use by an existing one.",
    L"The new configuration has been saved successfully.",
    L"Unable to save the new configuration.",
    L"Configuration has been changed.\nWould you like to save it now ?",
    L"Please enter no more than %1 characters.",
    L"The station name holds characters that the configuration cannot store.\nUse only "
    L"characters of the system's character set.",
    L"Profile KOR01 is stored with more than the editor can hold, and is shown shortened:\n"
    L"- it lists 70 remote hosts: only the first 64 are shown;\n"
    L"- 2 station names are longer than 128 characters: they are cut to 128;\n\n"
    L"Saving this profile writes it as shown.",
};

const Texts kFrench = {
    "fr_FR.UTF-8",
    L"fr",
    L"Entrez un nombre entier.",
    L"Entrez un nombre entier compris entre %1 et %2.",
    L"Adresse station VELT invalide.\nSaisir une valeur comprise entre 0 et 254 ou * pour les "
    L"stations accessibles sur un autre réseau.",
    L"Adresse IP 255.255.255.255 invalide.",
    L"Impossible d'ajouter une nouvelle connexion.\nLe nombre maximum de connexions "
    L"configurables a été atteint.",
    L"Sélectionner dans la liste la connexion à mettre à jour.",
    L"Sélectionner dans la liste la connexion à supprimer.",
    L"Avertissement :\nune des valeurs de la nouvelle connexion est déjà utilisée par une "
    L"connexion installée.",
    L"La nouvelle configuration a été enregistrée avec succès.",
    L"Impossible d'enregistrer la nouvelle configuration.",
    L"La configuration a été modifiée.\nVoulez-vous enregistrer ces changements?",
    L"Entrez au plus %1 caractères.",
    L"Le nom de la station contient des caractères que la configuration ne peut pas "
    L"enregistrer.\nN'utiliser que des caractères du jeu de caractères du système.",
    L"Le profil KOR01 enregistré dépasse ce que l'éditeur peut contenir ; il est affiché "
    L"raccourci :\n- il compte 70 connexions : seules les 64 premières sont affichées ;\n"
    L"- 2 noms de station dépassent 128 caractères : ils sont coupés à 128 ;\n\n"
    L"L'enregistrement de ce profil l'écrira tel qu'il est affiché.",
};

std::wstring Shot(const Texts& t, const wchar_t* name)
{
    return std::wstring(L"editor_") + name + L"_" + t.suffix + L".png";
}

// --- the field rules, typed as a user types them ----------------------------------------------

struct FieldCase {
    int id;
    const char* typed;
    int refusedLow, refusedHigh; // -1: accepted; -2: not an integer; -3: message 2009
};

TEST_F(CnfKorEditor, FieldRulesTypedWithTheKeyboardOnePromptAtATime)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1));
    Editor e;
    ASSERT_TRUE(e.Open());
    const Texts& t = kEnglish;
    const FieldCase cases[] = {
        {kNet, "127", -1, 0},
        {kNet, "128", 0, 127},
        {kNet, "", -2, 0},
        {kStation, "*", -1, 0},
        {kStation, " 12", -1, 0},
        {kStation, "63", -1, 0},
        {kStation, "64", 0, 63},
        {kStation, "ab", -3, 0},
        {kIp1, "255", -1, 0},
        {kIp1, "256", 0, 255},
        {kIp4, "", -2, 0},
        {kLocalNet, "128", 0, 127},
        {kLocalStation, "254", -1, 0},
        {kLocalStation, "255", 0, 254},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string("field ") + std::to_string(c.id) + " typed '" + c.typed + "'");
        e.Fill(L"", L"1", L"1", L"10", L"0", L"0", L"1");
        e.Set(kLocalNet, L"0");
        e.Set(kLocalStation, L"1");
        ASSERT_TRUE(e.Type(c.id, c.typed));
        ASSERT_TRUE(e.Key("Tab")); // the focus leaves the field
        if (c.refusedLow == -1) {
            EXPECT_TRUE(e.NoBox(800));
            continue;
        }
        std::wstring text = c.refusedLow == -2   ? t.notInteger
                            : c.refusedLow == -3 ? t.badStation
                                                 : t.Range(c.refusedLow, c.refusedHigh);
        EXPECT_TRUE(e.Expect(text));
        EXPECT_TRUE(e.WaitUntilFocus(c.id));
        EXPECT_TRUE(e.NoBox(800)) << "a second prompt for the same focus move";
        // Put a valid value back before the focus moves again.
        e.Set(c.id, L"1");
    }

    // The station typed as " 12" is stored as 12, "*" as 255; Enter is Add.
    e.Fill(L"", L"1", L"1", L"10", L"0", L"0", L"1");
    ASSERT_TRUE(e.Type(kName, "SPACED"));
    ASSERT_TRUE(e.Type(kStation, " 12"));
    ASSERT_TRUE(e.Key("Return"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 1; }, kStep));
    EXPECT_EQ(e.Hosts()[0], L"SPACED         001.012  010.000.000.001  *");
    ASSERT_TRUE(e.Type(kName, "STAR"));
    ASSERT_TRUE(e.Type(kStation, "*"));
    ASSERT_TRUE(e.Type(kIp4, "2"));
    ASSERT_TRUE(e.Key("Return"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 2; }, kStep));
    EXPECT_EQ(e.Hosts()[1], L"STAR           001.*    010.000.000.002  *");
    // Selecting it shows "*" in the station field, without any question.
    ASSERT_TRUE(e.ClickLine(1));
    EXPECT_EQ(e.Text(kStation), L"*");
    EXPECT_TRUE(e.NoBox(500));
    e.s.program.Terminate();
}

// --- the table: DNS, duplicates, Update, Delete, Delete all, the broadcast refusal ------------

TEST_F(CnfKorEditor, TableOperations)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 4));
    Editor e;
    ASSERT_TRUE(e.Open());
    const Texts& t = kEnglish;
    ASSERT_EQ(e.Hosts().size(), 4u);
    EXPECT_FALSE(e.Enabled(kSave));

    // Selecting fills the fields (station without leading zeros) and changes nothing.
    ASSERT_TRUE(e.ClickLine(1));
    EXPECT_EQ(e.Text(kName), L"HOST01");
    EXPECT_EQ(e.Text(kNet), L"1");
    EXPECT_EQ(e.Text(kStation), L"2");
    EXPECT_EQ(e.Text(kIp3), L"1");
    EXPECT_EQ(e.Text(kIp4), L"2");
    EXPECT_TRUE(e.Checked(kAuto));
    EXPECT_FALSE(e.Enabled(kSave));

    // Update replaces the line in place and leaves no selection.
    ASSERT_TRUE(e.Type(kIp4, "99"));
    ASSERT_TRUE(e.ClickId(kUpdate));
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return e.Hosts()[1].find(L"010.000.001.099") != std::wstring::npos; }, kStep));
    EXPECT_EQ(e.Hosts()[1], L"HOST01         001.002  010.000.001.099  *");
    EXPECT_EQ(e.Hosts().size(), 4u);
    EXPECT_EQ(e.Selected(), -1);
    EXPECT_TRUE(e.Enabled(kSave));

    // Without a selection: Update and Delete say so.
    ASSERT_TRUE(e.ClickId(kUpdate));
    EXPECT_TRUE(e.Expect(t.selectUpdate));
    ASSERT_TRUE(e.ClickId(kDelete));
    EXPECT_TRUE(e.Expect(t.selectDelete));

    // The same host again: a warning, and it is added all the same.
    ASSERT_TRUE(e.ClickId(kAdd));
    EXPECT_TRUE(e.Expect(t.duplicate));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 5; }, kStep));
    EXPECT_EQ(e.Hosts()[4], e.Hosts()[1]);

    // The broadcast address is refused, with DNS too.
    e.Fill(L"BCAST", L"9", L"9", L"255", L"255", L"255", L"255");
    ASSERT_TRUE(e.ClickId(kAdd));
    EXPECT_TRUE(e.Expect(t.broadcast));
    ASSERT_TRUE(e.ClickId(kDns));
    ASSERT_TRUE(e.ClickId(kAdd));
    EXPECT_TRUE(e.Expect(t.broadcast));
    EXPECT_EQ(e.Hosts().size(), 5u);

    // DNS greys the octets and the host is stored with 0.0.0.0.
    EXPECT_TRUE(e.Checked(kDns));
    EXPECT_FALSE(e.Enabled(kIp1));
    EXPECT_FALSE(e.Enabled(kIp4));
    ::Sleep(300);
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"editor_dns_en.png"), e.s.frame));
    e.Set(kIp4, L"7");
    e.Set(kName, L"dns.example");
    ASSERT_TRUE(e.ClickId(kAdd));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 6; }, kStep));
    EXPECT_EQ(e.Hosts()[5], L"dns.example    009.009  000.000.000.000  DNS *");
    // Clearing DNS enables them again; a host by IP 0.0.0.0 clashes with the DNS host.
    ASSERT_TRUE(e.ClickId(kDns));
    EXPECT_TRUE(e.Enabled(kIp1));
    e.Fill(L"ZERO", L"9", L"10", L"0", L"0", L"0", L"0");
    ASSERT_TRUE(e.ClickId(kAuto)); // automatic detection off
    ASSERT_TRUE(e.ClickId(kAdd));
    EXPECT_TRUE(e.Expect(t.duplicate));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 7; }, kStep));
    EXPECT_EQ(e.Hosts()[6], L"ZERO           009.010  000.000.000.000  ");

    // Delete the last line: the new last line is selected and shown in the fields.
    ASSERT_TRUE(e.ClickLine(6));
    ASSERT_TRUE(e.ClickId(kDelete));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 6; }, kStep));
    EXPECT_EQ(e.Selected(), 5);
    EXPECT_EQ(e.Text(kName), L"dns.example");
    EXPECT_TRUE(e.Checked(kDns));
    EXPECT_FALSE(e.Enabled(kIp1));
    // Delete the first: the line now first is selected.
    ASSERT_TRUE(e.ClickLine(0));
    ASSERT_TRUE(e.ClickId(kDelete));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 5; }, kStep));
    EXPECT_EQ(e.Selected(), 0);
    EXPECT_EQ(e.Text(kName), L"HOST01");
    EXPECT_TRUE(e.NoBox(300));

    // Delete all: no question.
    ASSERT_TRUE(e.ClickId(kDeleteAll));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().empty(); }, kStep));
    EXPECT_TRUE(e.NoBox(800));
    e.s.program.Terminate();
}

// --- 64 hosts, the full table -----------------------------------------------------------------

class CnfKorEditorLanguage : public CnfKorEditor, public ::testing::WithParamInterface<const Texts*>
{
};

TEST_P(CnfKorEditorLanguage, FullTableAndEveryMessage)
{
    const Texts& t = *GetParam();
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 64));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 1));
    Editor e;
    ASSERT_TRUE(e.Open(t.locale));
    ASSERT_EQ(e.Hosts().size(), 64u);
    EXPECT_EQ(e.Hosts()[63], L"HOST63         001.064  010.000.001.064  *");
    // Showing the profile marked nothing.
    EXPECT_FALSE(e.Enabled(kSave));
    // Every mnemonic of the form is used once.
    std::wstring mnemonics;
    for (HWND child = ::GetWindow(e.form, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        std::wstring text = e2e::WindowText(child);
        size_t amp = text.find(L'&');
        if (amp != std::wstring::npos && amp + 1 < text.size()) {
            wchar_t m = static_cast<wchar_t>(::towupper(text[amp + 1]));
            EXPECT_EQ(mnemonics.find(m), std::wstring::npos)
                << "mnemonic used twice: " << static_cast<char>(m);
            mnemonics += m;
        }
    }
    EXPECT_GE(mnemonics.size(), 5u);
    ASSERT_TRUE(e.ClickLine(63));
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(Shot(t, L"full_table").c_str()), e.s.frame));

    // Updating still works with 64; adding refuses a 65th.
    e.Set(kName, L"LAST");
    e.Set(kStation, L"*");
    ASSERT_TRUE(e.ClickId(kUpdate));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts()[63].rfind(L"LAST", 0) == 0; }, kStep));
    e.Fill(L"MORE", L"100", L"0", L"10", L"9", L"9", L"9");
    ASSERT_TRUE(e.ClickId(kAdd));
    EXPECT_TRUE(e.Expect(t.full, IDOK, Shot(t, L"2000").c_str()));
    EXPECT_EQ(e.Hosts().size(), 64u);

    // The prompts of the checks and the editor's messages.
    ASSERT_TRUE(e.Type(kNet, "200"));
    ASSERT_TRUE(e.Key("Tab"));
    EXPECT_TRUE(e.Expect(t.Range(0, 127), IDOK, Shot(t, L"61714").c_str()));
    e.Set(kNet, L"1");
    ASSERT_TRUE(e.Type(kIp2, ""));
    ASSERT_TRUE(e.Key("Tab"));
    EXPECT_TRUE(e.Expect(t.notInteger, IDOK, Shot(t, L"61712").c_str()));
    e.Set(kIp2, L"9");
    ASSERT_TRUE(e.Type(kStation, "x"));
    ASSERT_TRUE(e.Key("Tab"));
    EXPECT_TRUE(e.Expect(t.badStation, IDOK, Shot(t, L"2009").c_str()));
    EXPECT_TRUE(e.WaitUntilFocus(kStation));
    e.Set(kStation, L"5");
    e.Fill(L"B", L"1", L"1", L"255", L"255", L"255", L"255");
    ASSERT_TRUE(e.ClickId(kAdd));
    EXPECT_TRUE(e.Expect(t.broadcast, IDOK, Shot(t, L"57691").c_str()));
    e.Set(kIp1, L"10");
    ASSERT_TRUE(e.ClickId(kUpdate)); // the last Update left no selection
    EXPECT_TRUE(e.Expect(t.selectUpdate, IDOK, Shot(t, L"2001").c_str()));
    ASSERT_TRUE(e.ClickId(kDelete));
    EXPECT_TRUE(e.Expect(t.selectDelete, IDOK, Shot(t, L"2002").c_str()));
    ASSERT_TRUE(e.ClickLine(0));
    ASSERT_TRUE(e.ClickId(kDelete));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 63; }, kStep));
    e.Fill(L"HOST02", L"120", L"0", L"10", L"9", L"9", L"9"); // same name as a listed host
    ASSERT_TRUE(e.ClickId(kAdd));
    EXPECT_TRUE(e.Expect(t.duplicate, IDOK, Shot(t, L"2003").c_str()));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 64; }, kStep));
    ASSERT_TRUE(e.ClickId(kSave));
    EXPECT_TRUE(e.Expect(t.saved, IDOK, Shot(t, L"2007").c_str()));
    EXPECT_FALSE(e.Enabled(kSave));
    ASSERT_TRUE(e.ClickId(kDeleteAll));
    e.PickProfile(1);
    EXPECT_TRUE(e.Expect(t.askSave, IDCANCEL, Shot(t, L"57346").c_str()));
    EXPECT_EQ(e.CurrentProfileEntry(), L"KOR01");
    e.s.program.Terminate();
}

// The notices of this editor's own: a profile cut at load, a name outside the code page.
TEST_P(CnfKorEditorLanguage, ACutProfileAndANameOutsideTheCodePageAreTold)
{
    const Texts& t = *GetParam();
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 64));
    ASSERT_TRUE(e2e::RegSetDword64(Conn(1), L"Number", 70));
    ASSERT_TRUE(e2e::RegSetString64(Conn(1), L"Id05", std::wstring(129, L'a')));
    ASSERT_TRUE(e2e::RegSetString64(Conn(1), L"Id09", std::wstring(300, L'b')));
    Editor e;
    ASSERT_TRUE(e.OpenTold(t.cutKor01, Shot(t, L"profile_cut").c_str(), t.locale));
    ASSERT_EQ(e.Hosts().size(), 64u);
    // Set from outside: typing Greek needs a Unix locale of the language, which the French run
    // does not have (the English scenario types it).
    e.Fill(L"\u03a9mega", L"2", L"5", L"10", L"1", L"1", L"1");
    ASSERT_TRUE(e.ClickId(kAdd));
    EXPECT_TRUE(e.Expect(t.codePage, IDOK, Shot(t, L"name_code_page").c_str()));
    EXPECT_EQ(e.Hosts().size(), 64u);
    EXPECT_FALSE(e.Enabled(kSave));
    e.s.program.Terminate();
}

INSTANTIATE_TEST_SUITE_P(Languages, CnfKorEditorLanguage, ::testing::Values(&kEnglish, &kFrench),
                         [](const ::testing::TestParamInfo<const Texts*>& param) {
                             return std::string(param.param->locale ? "French" : "English");
                         });

// --- Save, restart and the registry layout ----------------------------------------------------

TEST_F(CnfKorEditor, SaveThenRestartShowsTheSameTable)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 5));
    std::vector<std::wstring> kept;
    {
        Editor e;
        ASSERT_TRUE(e.Open());
        // Typing in the local address marks the view modified at once.
        ASSERT_TRUE(e.Type(kLocalStation, "42"));
        EXPECT_TRUE(e.Enabled(kSave));
        ASSERT_TRUE(e.Type(kLocalNet, "7"));
        ASSERT_TRUE(e.ClickLine(4));
        ASSERT_TRUE(e.ClickId(kDelete));
        ASSERT_TRUE(e.ClickLine(0));
        ASSERT_TRUE(e.ClickId(kDelete));
        // A DNS host and one whose name is longer than the field's 128 characters.
        std::string longName(140, 'n');
        for (int i = 0; i < 140; i += 10)
            longName[i] = static_cast<char>('A' + i / 10);
        ASSERT_TRUE(e.Type(kName, longName));
        EXPECT_EQ(e.Text(kName).size(), 128u) << "the name field takes 128 characters";
        e.Fill(e.Text(kName), L"3", L"*", L"192", L"168", L"1", L"10");
        ASSERT_TRUE(e.ClickId(kAdd));
        ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 4; }, kStep));
        kept = e.Hosts();
        ASSERT_TRUE(e.ClickId(kSave));
        EXPECT_TRUE(e.Expect(kEnglish.saved));
        EXPECT_FALSE(e.Enabled(kSave));
        // Nothing unsaved: closing asks nothing.
        ASSERT_TRUE(e.s.Close(kStep));
        EXPECT_EQ(e.s.program.ExitCode(), 0u);
    }

    DWORD value = 0;
    EXPECT_TRUE(e2e::RegGetDword64(Local(1), L"Velt", value));
    EXPECT_EQ(value, 7u | (42u << 8));
    EXPECT_TRUE(e2e::RegGetDword64(Conn(1), L"Number", value));
    EXPECT_EQ(value, 4u);
    std::wstring text;
    EXPECT_TRUE(RegGetString64(Conn(1), L"Id00", text));
    EXPECT_EQ(text, L"HOST01");
    EXPECT_TRUE(RegGetString64(Conn(1), L"Id03", text));
    EXPECT_EQ(text.size(), 128u);
    EXPECT_TRUE(RegGetString64(Conn(1), L"Ip03", text));
    EXPECT_EQ(text, L"192.168.1.10");
    EXPECT_TRUE(e2e::RegGetDword64(Conn(1), L"Velt03", value));
    EXPECT_EQ(value, 3u | (255u << 8));
    EXPECT_TRUE(e2e::RegGetDword64(Conn(1), L"NoDyn03", value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(e2e::RegGetDword64(Conn(1), L"UseDNS03", value));
    EXPECT_EQ(value, 0u);
    // The fifth entry of the longer table saved before stays behind Number.
    EXPECT_TRUE(RegGetString64(Conn(1), L"Id04", text));
    EXPECT_EQ(text, L"HOST04");

    Editor again;
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Hosts(), kept);
    EXPECT_EQ(again.Text(kLocalNet), L"7");
    EXPECT_EQ(again.Text(kLocalStation), L"42");
    EXPECT_FALSE(again.Enabled(kSave));
    ASSERT_TRUE(again.s.Close(kStep));
}

// --- switching profiles -----------------------------------------------------------------------

TEST_F(CnfKorEditor, SwitchingProfilesAsksBeforeLeavingEdits)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 3));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3, 2));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(4, 1));
    Editor e;
    ASSERT_TRUE(e.Open());
    EXPECT_EQ(e2e::ComboBoxLines(e.C(kProfiles)),
              (std::vector<std::wstring>{L"KOR01", L"KOR03", L"KOR04"}));
    EXPECT_EQ(e.CurrentProfileEntry(), L"KOR01");

    // Unmodified: switching asks nothing.
    e.PickProfile(1);
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 2; }, kStep));
    EXPECT_TRUE(e.NoBox(800));
    EXPECT_EQ(e.Hosts()[0], L"HOST00         001.001  010.000.003.001  *");
    e.PickProfile(0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 3; }, kStep));

    // Cancel: KOR01 stays, with its edit, and the list names it again.
    ASSERT_TRUE(e.ClickId(kDeleteAll));
    e.PickProfile(1);
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDCANCEL));
    EXPECT_EQ(e.CurrentProfileEntry(), L"KOR01");
    EXPECT_TRUE(e.Hosts().empty());
    EXPECT_TRUE(e.Enabled(kSave));

    // No: the edit is dropped; coming back reloads KOR01 as stored.
    e.PickProfile(1);
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDNO));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 2; }, kStep));
    EXPECT_FALSE(e.Enabled(kSave));
    e.PickProfile(0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 3; }, kStep));
    EXPECT_TRUE(e.NoBox(800));

    // Yes: saved first (2007), then the other profile is shown.
    ASSERT_TRUE(e.ClickLine(0));
    ASSERT_TRUE(e.ClickId(kDelete));
    e.PickProfile(1);
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDYES));
    EXPECT_TRUE(e.Expect(kEnglish.saved));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 2; }, kStep));
    DWORD number = 0;
    EXPECT_TRUE(e2e::RegGetDword64(Conn(1), L"Number", number));
    EXPECT_EQ(number, 2u);

    // A profile whose stored data can no longer be read shows the LOCALHOST line.
    ASSERT_TRUE(e2e::RegDeleteValue64(Conn(4), L"Number"));
    e.PickProfile(2);
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return e.Hosts().size() == 1 && e.CurrentProfileEntry() == L"KOR04"; }, kStep));
    EXPECT_EQ(e.Hosts()[0], L"LOCALHOST      000.000  000.000.000.000  DNS *");
    EXPECT_EQ(e.Text(kLocalNet), L"0");
    EXPECT_EQ(e.Text(kLocalStation), L"0");
    EXPECT_FALSE(e.Enabled(kSave));
    EXPECT_TRUE(e.NoBox(500));
    ASSERT_TRUE(e.s.Close(kStep)) << "closing after a switch asked something";
}

// --- stored values the typing rules would not admit ------------------------------------------

TEST_F(CnfKorEditor, StoredValuesOutsideTheTypingRules)
{
    // 70 announced, 64 stored: the table holds at most 64, all of them shown.
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 64));
    ASSERT_TRUE(e2e::RegSetDword64(Conn(1), L"Number", 70));
    // Hosts 1 and 2 with station 100 (beyond the 0..63 of typing), host 1 with a name of 128
    // characters.
    ASSERT_TRUE(e2e::RegSetDword64(Conn(1), L"Velt01", 1 | (100 << 8)));
    ASSERT_TRUE(e2e::RegSetDword64(Conn(1), L"Velt02", 1 | (101 << 8)));
    ASSERT_TRUE(e2e::RegSetString64(Conn(1), L"Id01", std::wstring(128, L'w')));
    Editor e;
    ASSERT_TRUE(e.OpenTold(kCutSeventy));
    ASSERT_EQ(e.Hosts().size(), 64u);
    EXPECT_EQ(e.Hosts()[1], L"wwwwwwwwww...  001.100  010.000.001.002  *");
    // Delete uses no entry field and is never refused over one.
    ASSERT_TRUE(e.ClickLine(2));
    EXPECT_EQ(e.Text(kStation), L"101");
    ASSERT_TRUE(e.ClickId(kDelete));
    EXPECT_TRUE(e.NoBox(800));
    ASSERT_EQ(e.Hosts().size(), 63u);
    EXPECT_EQ(e.Selected(), 2);
    EXPECT_EQ(e.Hosts()[2], L"HOST03         001.004  010.000.001.004  *");
    // Update applies the typing rules to what the selection shows.
    ASSERT_TRUE(e.ClickLine(1));
    EXPECT_EQ(e.Text(kStation), L"100");
    EXPECT_EQ(e.Text(kName).size(), 128u);
    ASSERT_TRUE(e.ClickId(kUpdate));
    EXPECT_TRUE(e.Expect(kEnglish.Range(0, 63)));
    EXPECT_TRUE(e.WaitUntilFocus(kStation));
    EXPECT_EQ(e.Hosts()[1], L"wwwwwwwwww...  001.100  010.000.001.002  *");
    e.s.program.Terminate();
}

// --- keyboard: tab order, default button, mnemonics --------------------------------------------

TEST_F(CnfKorEditor, TabOrderFollowsTheLayout)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 1));
    Editor e;
    ASSERT_TRUE(e.Open());
    ASSERT_TRUE(e.ClickId(kLocalNet));
    ASSERT_TRUE(e.WaitUntilFocus(kLocalNet));
    // Save is disabled (nothing modified) and skipped.
    const int order[] = {kLocalStation, kName,   kDns,       kNet,      kStation,  kIp1,
                         kIp2,          kIp3,    kIp4,       kAuto,     kHostList, kAdd,
                         kUpdate,       kDelete, kDeleteAll, kProfiles, kBind,     kLocalNet};
    for (int id : order) {
        ASSERT_TRUE(e.Key("Tab"));
        EXPECT_TRUE(e.WaitUntilFocus(id))
            << "expected control " << id << ", focus on " << ::GetDlgCtrlID(e.Focus());
    }
    EXPECT_TRUE(e.NoBox(300));
    e.s.program.Terminate();
}

TEST_F(CnfKorEditor, SwitchShowsTheStateIconOfTheNewProfile)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 1));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3, 1));
    Editor e;
    ASSERT_TRUE(e.Open());
    auto shows = [&](bool running) { return e.s.ShowsDriverState(running, kStep); };
    EXPECT_TRUE(shows(false));
    // Instance 3 starts while KOR02 is current: nothing changes until KOR03 is shown.
    ::PostMessageW(e.s.frame, WM_COMMAND, MAKEWPARAM(0xFFFF, 3), 1);
    ::Sleep(600);
    EXPECT_TRUE(shows(false));
    e.PickProfile(1);
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            return e.Hosts().size() == 1 &&
                   e.Hosts()[0].find(L"010.000.003.001") != std::wstring::npos;
        },
        kStep));
    EXPECT_TRUE(shows(true));
    e.PickProfile(0);
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return e.Hosts()[0].find(L"010.000.002.001") != std::wstring::npos; }, kStep));
    EXPECT_TRUE(shows(false));
    e.s.program.Terminate();
}

// --- closing, and a save that fails ----------------------------------------------------------

TEST_F(CnfKorEditor, ClosingAsksForUnsavedEditsAndAFailedSaveKeepsThem)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    Editor e;
    ASSERT_TRUE(e.Open());
    // Showing and selecting ask nothing on close... after an edit, closing asks.
    ASSERT_TRUE(e.ClickLine(1));
    ASSERT_TRUE(e.ClickId(kDelete));
    ::PostMessageW(e.s.frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDCANCEL));
    EXPECT_FALSE(e.s.program.WaitForExit(1500)) << "Cancel closed the tool";

    // A save that fails says so and leaves the edits marked.
    ASSERT_TRUE(cnfkor_e2e::MakeStoreRefuseWrites());
    ASSERT_TRUE(e.ClickId(kSave));
    EXPECT_TRUE(e.Expect(kEnglish.saveFailed, IDOK, L"editor_2006_en.png"));
    EXPECT_TRUE(e.Enabled(kSave));
    // Closing with Alt+F4, Yes, and the save fails: the window stays, with the edits.
    ASSERT_TRUE(e.ClickLine(0));
    ASSERT_TRUE(e.Key("alt+F4"));
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDYES));
    EXPECT_TRUE(e.Expect(kEnglish.saveFailed));
    // (Asked of the window and of a fresh handle of the process: after this sequence the
    // handle kept since the start reads as ended under Wine while the tool still runs.)
    EXPECT_FALSE(e2e::WaitUntil([&] { return !::IsWindow(e.s.frame); }, 1500))
        << "a failed save closed the tool";
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, e.Pid());
    ASSERT_NE(process, nullptr) << "a failed save ended the tool";
    EXPECT_EQ(::WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(e.Enabled(kSave));
    EXPECT_EQ(e.Hosts().size(), 1u);
    // No leaves without saving.
    ASSERT_TRUE(e.ClickLine(0));
    ASSERT_TRUE(e.Key("alt+F4"));
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDNO));
    EXPECT_EQ(::WaitForSingleObject(process, kStep), static_cast<DWORD>(WAIT_OBJECT_0));
    ::CloseHandle(process);
}

TEST_F(CnfKorEditor, ClosingRightAfterTypingTheLocalAddressSavesWhatIsShown)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 1));
    Editor e;
    ASSERT_TRUE(e.Open());
    ASSERT_TRUE(e.Type(kLocalStation, "200"));
    EXPECT_TRUE(e.Enabled(kSave));
    // The focus is still in the field when the window is closed.
    ::PostMessageW(e.s.frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDYES));
    EXPECT_TRUE(e.Expect(kEnglish.saved));
    EXPECT_TRUE(e.s.program.WaitForExit(kStep));
    DWORD velt = 0;
    EXPECT_TRUE(e2e::RegGetDword64(Local(1), L"Velt", velt));
    EXPECT_EQ(velt, 1u | (200u << 8));
}

// --- the profile dialogs the editor opens, and unsaved edits before a profile command -------

// A visible dialog of the tool with this caption; null after the time-out.
HWND WaitForDialog(DWORD pid, const wchar_t* caption, DWORD timeoutMs = kStep)
{
    HWND found = nullptr;
    e2e::WaitUntil(
        [&] {
            for (HWND w : e2e::TopLevelWindows(L"#32770", pid)) {
                if (::IsWindowVisible(w) && e2e::WindowText(w) == caption)
                    found = w;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

const wchar_t kNoProfile[] =
    L"NO KOR PROFILE INSTALLED.\n\nYou must install at least one profile\nfor KOR driver to run.";

TEST_F(CnfKorEditor, NoProfileLeadsToTheCreationDialogWhoseCancelClosesTheTool)
{
    Session s;
    ASSERT_TRUE(s.Start());
    HWND box = e2e::WaitForMessageBox(s.program.ProcessId(), kStart);
    ASSERT_TRUE(box);
    EXPECT_EQ(e2e::MessageBoxText(box), kNoProfile);
    ASSERT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    HWND dlg = WaitForDialog(s.program.ProcessId(), L"New KOR profile creation");
    ASSERT_TRUE(dlg) << "no creation dialog after OK";
    EXPECT_EQ(e2e::WindowText(::GetDlgItem(dlg, 1047)), L"KOR01");
    ::Sleep(300);
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"editor_create_first_en.png"), dlg));
    e2e::ClickButton(::GetDlgItem(dlg, IDCANCEL));
    EXPECT_TRUE(s.program.WaitForExit(kStep)) << "the tool stays without a profile";
}

TEST_F(CnfKorEditor, NoProfileCreatedThroughTheDialogIsShown)
{
    Session s;
    ASSERT_TRUE(s.Start());
    HWND box = e2e::WaitForMessageBox(s.program.ProcessId(), kStart);
    ASSERT_TRUE(box);
    ASSERT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    HWND dlg = WaitForDialog(s.program.ProcessId(), L"New KOR profile creation");
    ASSERT_TRUE(dlg);
    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    ASSERT_TRUE(s.WaitForMainWindow(kStep));
    HWND form = ::GetDlgItem(s.frame, 59648);
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            return e2e::ComboBoxLines(::GetDlgItem(form, kProfiles)) ==
                   std::vector<std::wstring>{L"KOR01"};
        },
        kStep));
    EXPECT_EQ(e2e::ComboBoxSelection(::GetDlgItem(form, kProfiles)), 0);
    EXPECT_TRUE(e2e::ListBoxLines(::GetDlgItem(form, kHostList)).empty());
    EXPECT_EQ(e2e::WindowText(::GetDlgItem(form, kLocalStation)), L"63");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(form, kSave)));
    DWORD velt = 0;
    EXPECT_TRUE(e2e::RegGetDword64(Local(1), L"Velt", velt));
    EXPECT_EQ(velt, 63u << 8);
    EXPECT_TRUE(s.Close(kStep)) << "closing asked something";
}

TEST_F(CnfKorEditor, BindOpensTheDialogForTheListedProfile)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 1));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3, 1));
    Editor e;
    ASSERT_TRUE(e.Open());
    e.PickProfile(1);
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            return e.Hosts().size() == 1 &&
                   e.Hosts()[0].find(L"010.000.003.001") != std::wstring::npos;
        },
        kStep));
    ASSERT_TRUE(e.ClickId(kBind));
    HWND dlg = WaitForDialog(e.Pid(), L"KOR profil bind");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(e2e::WindowText(::GetDlgItem(dlg, 1047)), L"KOR03");
    e2e::ClickButton(::GetDlgItem(dlg, IDCANCEL));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStep));

    // After Cancel at the save prompt the list names the current profile again, and Bind...
    // acts on it.
    e.PickProfile(0);
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            return e.CurrentProfileEntry() == L"KOR01" &&
                   e.Hosts()[0].find(L"010.000.001.001") != std::wstring::npos;
        },
        kStep));
    ASSERT_TRUE(e.ClickId(kDeleteAll));
    e.PickProfile(1);
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDCANCEL));
    EXPECT_EQ(e.CurrentProfileEntry(), L"KOR01");
    ASSERT_TRUE(e.ClickId(kBind));
    // The edits are still unsaved: Bind... asks first (Yes keeps them for the bind's save).
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDYES));
    dlg = WaitForDialog(e.Pid(), L"KOR profil bind");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(e2e::WindowText(::GetDlgItem(dlg, 1047)), L"KOR01");
    e2e::ClickButton(::GetDlgItem(dlg, IDCANCEL));
    e.s.program.Terminate();
}

TEST_F(CnfKorEditor, ProfileCommandsOfferToSaveUnsavedEditsFirst)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    Editor e;
    ASSERT_TRUE(e.Open());
    ASSERT_TRUE(e.ClickId(kDeleteAll));
    ASSERT_TRUE(e.Enabled(kSave));

    // Cancel: the command does nothing, the edits stay.
    ::PostMessageW(e.s.frame, WM_COMMAND, 3014, 0);
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDCANCEL));
    EXPECT_TRUE(e.NoBox(1000)) << "the creation dialog opened after Cancel";
    EXPECT_TRUE(e.Enabled(kSave));
    EXPECT_TRUE(e.Hosts().empty());
    ::PostMessageW(e.s.frame, WM_COMMAND, 3015, 0);
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDCANCEL));
    EXPECT_TRUE(e.NoBox(1000)) << "the removal dialog opened after Cancel";

    // Yes: saved first, then the dialog.
    ::PostMessageW(e.s.frame, WM_COMMAND, 3015, 0);
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDYES));
    EXPECT_TRUE(e.Expect(kEnglish.saved));
    HWND dlg = WaitForDialog(e.Pid(), L"KOR profile removal");
    ASSERT_TRUE(dlg);
    e2e::ClickButton(::GetDlgItem(dlg, IDCANCEL));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStep));
    DWORD number = 99;
    EXPECT_TRUE(e2e::RegGetDword64(Conn(1), L"Number", number));
    EXPECT_EQ(number, 0u);
    EXPECT_FALSE(e.Enabled(kSave));

    // Nothing unsaved: no question before the dialog.
    ::PostMessageW(e.s.frame, WM_COMMAND, 3014, 0);
    dlg = WaitForDialog(e.Pid(), L"New KOR profile creation");
    ASSERT_TRUE(dlg);
    e2e::ClickButton(::GetDlgItem(dlg, IDCANCEL));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStep));
    EXPECT_TRUE(e.s.Close(kStep));
}

TEST_F(CnfKorEditor, ShowingAndSelectingNeverAsk)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 3));
    Editor e;
    ASSERT_TRUE(e.Open());
    ASSERT_TRUE(e.ClickLine(2));
    ASSERT_TRUE(e.ClickLine(0));
    EXPECT_FALSE(e.Enabled(kSave));
    EXPECT_TRUE(e.NoBox(500));
    ASSERT_TRUE(e.s.Close(kStep)) << "closing asked something";
}

// --- what the user typed is kept, or refused with a word, never changed behind their back ---

TEST_F(CnfKorEditor, TheLocalAddressIsTakenWhenLeftOrSavedNeverHalfTyped)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 1));
    const DWORD stored = 1u | (1u << 8); // 1.1 as seeded
    Editor e;
    ASSERT_TRUE(e.Open());
    DWORD velt = 0;
    // 42, then Backspace twice: the field is empty; closing takes nothing of it (not 4).
    ASSERT_TRUE(e.Type(kLocalStation, "42"));
    ASSERT_TRUE(e.Key("BackSpace BackSpace"));
    EXPECT_EQ(e.Text(kLocalStation), L"");
    EXPECT_TRUE(e.Enabled(kSave));
    ASSERT_TRUE(e.Key("alt+F4"));
    EXPECT_TRUE(e.Expect(kEnglish.notInteger, IDOK, L"editor_close_local_empty_en.png"));
    EXPECT_FALSE(e.s.program.WaitForExit(1000)) << "closed over an empty local station";
    EXPECT_TRUE(e.WaitUntilFocus(kLocalStation));
    EXPECT_TRUE(e.Enabled(kSave));
    EXPECT_TRUE(e2e::RegGetDword64(Local(1), L"Velt", velt));
    EXPECT_EQ(velt, stored);

    // 300: refused as a whole at every save request, 30 is not taken from it.
    ASSERT_TRUE(e.Type(kLocalStation, "300"));
    ASSERT_TRUE(e.Key("alt+F4"));
    EXPECT_TRUE(e.Expect(kEnglish.Range(0, 254)));
    EXPECT_FALSE(e.s.program.WaitForExit(1000));
    EXPECT_TRUE(e.WaitUntilFocus(kLocalStation));
    // Configuration > Create profile asks first, and stops at the field.
    ASSERT_TRUE(e.Key("alt+c"));
    ASSERT_TRUE(e.Key("c"));
    EXPECT_TRUE(e.Expect(kEnglish.Range(0, 254)));
    EXPECT_TRUE(e.NoBox(1000)) << "the creation dialog opened over an invalid address";
    EXPECT_TRUE(e.WaitUntilFocus(kLocalStation));
    // The profile switch asks first, and stops at the field: KOR01 stays.
    e.PickProfile(1);
    EXPECT_TRUE(e.Expect(kEnglish.Range(0, 254)));
    EXPECT_TRUE(e.NoBox(800));
    EXPECT_EQ(e.CurrentProfileEntry(), L"KOR01");
    EXPECT_EQ(e.Hosts().size(), 2u);
    EXPECT_TRUE(e.Enabled(kSave));
    EXPECT_TRUE(e2e::RegGetDword64(Local(1), L"Velt", velt));
    EXPECT_EQ(velt, stored);

    // 30 typed: the close prompt saves exactly that.
    ASSERT_TRUE(e.Type(kLocalStation, "30"));
    ASSERT_TRUE(e.Key("alt+F4"));
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDYES));
    EXPECT_TRUE(e.Expect(kEnglish.saved));
    EXPECT_TRUE(e.s.program.WaitForExit(kStep));
    EXPECT_TRUE(e2e::RegGetDword64(Local(1), L"Velt", velt));
    EXPECT_EQ(velt, 1u | (30u << 8));
}

// A message box of the tool other than dialog (which is a #32770 as well); null after the time.
HWND BoxOver(DWORD pid, HWND dialog, DWORD timeoutMs = kStep)
{
    HWND found = nullptr;
    e2e::WaitUntil(
        [&] {
            for (HWND w : e2e::TopLevelWindows(L"#32770", pid)) {
                if (w != dialog && ::IsWindowVisible(w) && ::GetWindow(w, GW_OWNER) == dialog)
                    found = w;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

TEST_F(CnfKorEditor, DeclinedEditsNeverComeBack)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 3));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3, 2));
    Editor e;
    ASSERT_TRUE(e.Open());
    // Edits of KOR01: HOST00 deleted, local station 9; the switch to KOR03 answered No.
    ASSERT_TRUE(e.ClickLine(0));
    ASSERT_TRUE(e.ClickId(kDelete));
    ASSERT_TRUE(e.Type(kLocalStation, "9"));
    e.PickProfile(1);
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDNO));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.CurrentProfileEntry() == L"KOR03"; }, kStep));

    // KOR03 removed (Configuration > Remove profile): KOR01 is shown again, as stored.
    ASSERT_TRUE(e.Key("alt+c"));
    ASSERT_TRUE(e.Key("r"));
    HWND dlg = WaitForDialog(e.Pid(), L"KOR profile removal");
    ASSERT_TRUE(dlg);
    HWND combo = ::GetDlgItem(dlg, 1046);
    ::SendMessageW(combo, CB_SETCURSEL, 1, 0);
    ASSERT_EQ(e2e::ComboBoxLines(combo)[1], L"KOR03");
    e2e::ClickButton(::GetDlgItem(dlg, IDOK));
    // The removal asks first.
    HWND question = BoxOver(e.Pid(), dlg);
    ASSERT_NE(nullptr, question);
    ASSERT_TRUE(e2e::AnswerMessageBox(question, IDYES));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStep));
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return e2e::ComboBoxLines(e.C(kProfiles)) == std::vector<std::wstring>{L"KOR01"}; },
        kStep));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 3; }, kStep));
    EXPECT_EQ(e.Hosts()[0].substr(0, 6), L"HOST00");
    EXPECT_EQ(e.Text(kLocalStation), L"1");
    EXPECT_FALSE(e.Enabled(kSave));
    ::Sleep(300);
    e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"editor_declined_edits_gone_en.png"),
                        e.s.frame);

    // The next save writes the stored table with the new edit only.
    ASSERT_TRUE(e.ClickLine(2));
    ASSERT_TRUE(e.ClickId(kDelete));
    ASSERT_TRUE(e.ClickId(kSave));
    EXPECT_TRUE(e.Expect(kEnglish.saved));
    DWORD value = 0;
    EXPECT_TRUE(e2e::RegGetDword64(Conn(1), L"Number", value));
    EXPECT_EQ(value, 2u);
    std::wstring text;
    EXPECT_TRUE(RegGetString64(Conn(1), L"Id00", text));
    EXPECT_EQ(text, L"HOST00");
    EXPECT_TRUE(e2e::RegGetDword64(Local(1), L"Velt", value));
    EXPECT_EQ(value, 1u | (1u << 8));
    ASSERT_TRUE(e.s.Close(kStep));
}

TEST_F(CnfKorEditor, AHostNameOutsideTheCodePageIsRefusedAndOneInsideItKept)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 0));
    const std::wstring refused =
        L"The station name holds characters that the configuration cannot store.\nUse only "
        L"characters of the system's character set.";
    {
        Editor e;
        ASSERT_TRUE(e.Open());
        e.Fill(L"", L"2", L"5", L"10", L"1", L"1", L"1");
        // Greek capital omega and a CJK character: not in the ANSI code page. Typed by their
        // key symbols, as a keyboard of that script sends them.
        const struct {
            const char* keys;
            size_t length;
        } outside[] = {{"Greek_OMEGA m e g a minus 1", 7}, {"U4E2D h o s t", 5}};
        for (const auto& name : outside) {
            ASSERT_TRUE(e.Type(kName, ""));
            ASSERT_TRUE(e.Key(name.keys));
            ASSERT_EQ(e.Text(kName).size(), name.length) << "xdotool did not type it";
            const std::wstring typed = e.Text(kName);
            EXPECT_GT(typed[0], 0xFF);
            ASSERT_TRUE(e.ClickId(kAdd));
            EXPECT_TRUE(e.Expect(refused, IDOK, L"editor_name_code_page_en.png"));
            EXPECT_TRUE(e.Hosts().empty());
            EXPECT_TRUE(e.WaitUntilFocus(kName));
            EXPECT_EQ(e.Text(kName), typed) << "the field was changed";
        }
        EXPECT_FALSE(e.Enabled(kSave));
        // Accented Latin letters are in the code page: added, saved, unchanged.
        ASSERT_TRUE(e.Type(kName, "Caf"));
        ASSERT_TRUE(e.Key("eacute minus Z udiaeresis r i c h"));
        ASSERT_EQ(e.Text(kName), L"Caf\u00e9-Z\u00fcrich");
        ASSERT_TRUE(e.ClickId(kAdd));
        ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 1; }, kStep));
        EXPECT_EQ(e.Hosts()[0].substr(0, 13), L"Caf\u00e9-Z\u00fcrich  ");
        ASSERT_TRUE(e.ClickId(kSave));
        EXPECT_TRUE(e.Expect(kEnglish.saved));
        ASSERT_TRUE(e.s.Close(kStep));
    }
    std::wstring text;
    EXPECT_TRUE(RegGetString64(Conn(1), L"Id00", text));
    EXPECT_EQ(text, L"Caf\u00e9-Z\u00fcrich");
    Editor again;
    ASSERT_TRUE(again.Open());
    ASSERT_EQ(again.Hosts().size(), 1u);
    EXPECT_EQ(again.Hosts()[0].substr(0, 13), L"Caf\u00e9-Z\u00fcrich  ");
    ASSERT_TRUE(again.ClickLine(0));
    EXPECT_EQ(again.Text(kName), L"Caf\u00e9-Z\u00fcrich");
    ASSERT_TRUE(again.s.Close(kStep));
}

TEST_F(CnfKorEditor, DeleteIsNotStoppedByTheFieldItLeaves)
{
    // Hosts 1 and 2 with stations 100 and 101, beyond the 0..63 of typing.
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 4));
    ASSERT_TRUE(e2e::RegSetDword64(Conn(1), L"Velt01", 1 | (100 << 8)));
    ASSERT_TRUE(e2e::RegSetDword64(Conn(1), L"Velt02", 1 | (101 << 8)));
    Editor e;
    ASSERT_TRUE(e.Open());
    // The focus in the station field showing 100; Delete clicked with the mouse.
    ASSERT_TRUE(e.ClickLine(1));
    ASSERT_TRUE(e.ClickId(kStation));
    ASSERT_TRUE(e.WaitUntilFocus(kStation));
    EXPECT_EQ(e.Text(kStation), L"100");
    ASSERT_TRUE(e.ClickId(kDelete));
    EXPECT_TRUE(e.NoBox(800));
    ASSERT_EQ(e.Hosts().size(), 3u);
    EXPECT_EQ(e.Text(kStation), L"101");
    // Again from the field with the access key Alt+D.
    ASSERT_TRUE(e.ClickId(kStation));
    ASSERT_TRUE(e.WaitUntilFocus(kStation));
    ASSERT_TRUE(e.Key("alt+d"));
    EXPECT_TRUE(e.NoBox(800));
    ASSERT_EQ(e.Hosts().size(), 2u);
    EXPECT_EQ(e.Hosts()[1].substr(0, 6), L"HOST03");
    // Leaving the field for another control still checks it.
    ASSERT_TRUE(e.ClickLine(0));
    ASSERT_TRUE(e.Type(kStation, "99"));
    ASSERT_TRUE(e.ClickId(kName));
    EXPECT_TRUE(e.Expect(kEnglish.Range(0, 63)));
    EXPECT_TRUE(e.WaitUntilFocus(kStation));
    e.s.program.Terminate();
}

TEST_F(CnfKorEditor, AProfileCutAtLoadIsToldBeforeItCanBeSaved)
{
    // 70 hosts announced, 64 stored; two names longer than the field's 128 characters.
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 64));
    ASSERT_TRUE(e2e::RegSetDword64(Conn(1), L"Number", 70));
    ASSERT_TRUE(e2e::RegSetString64(Conn(1), L"Id05", std::wstring(129, L'a')));
    ASSERT_TRUE(e2e::RegSetString64(Conn(1), L"Id09", std::wstring(300, L'b')));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 1));
    const std::wstring told =
        L"Profile KOR01 is stored with more than the editor can hold, and is shown shortened:\n"
        L"- it lists 70 remote hosts: only the first 64 are shown;\n"
        L"- 2 station names are longer than 128 characters: they are cut to 128;\n\n"
        L"Saving this profile writes it as shown.";
    Editor e;
    ASSERT_TRUE(e.OpenTold(told, L"editor_profile_cut_en.png"));
    ASSERT_EQ(e.Hosts().size(), 64u);
    EXPECT_FALSE(e.Enabled(kSave));
    // Each showing that read the store anew tells it; the other profile says nothing.
    e.PickProfile(1);
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 1; }, kStep));
    EXPECT_TRUE(e.NoBox(800));
    e.PickProfile(0);
    EXPECT_TRUE(e.Expect(told));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 64; }, kStep));
    // Nothing was written over it.
    DWORD number = 0;
    EXPECT_TRUE(e2e::RegGetDword64(Conn(1), L"Number", number));
    EXPECT_EQ(number, 70u);
    ASSERT_TRUE(e.s.Close(kStep));
}

TEST_F(CnfKorEditor, ACompanionProgramThatCannotRunIsToldOnce)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 1));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 1));
    // The stand-in out of the search path: the shell cannot find "cv_config.exe".
    wchar_t path[16384] = L"";
    ::GetEnvironmentVariableW(L"PATH", path, 16384);
    std::wstring withStandIn = path;
    std::wstring without = withStandIn;
    const std::wstring sim = e2e::GetOptions().sim + L";";
    if (!e2e::GetOptions().sim.empty() && without.find(sim) == 0)
        without = without.substr(sim.size());
    ::SetEnvironmentVariableW(L"PATH", without.c_str());
    Editor e;
    bool started = e.s.Start(L"");
    ::SetEnvironmentVariableW(L"PATH", withStandIn.c_str());
    ASSERT_TRUE(started && e.s.WaitForMainWindow(kStart));
    e.form = ::GetDlgItem(e.s.frame, 59648);
    // The start-up declares KOR01 and KOR02: the first failure is told, by the main window.
    HWND box = e.Box(30000);
    ASSERT_TRUE(box);
    EXPECT_EQ(::GetWindow(box, GW_OWNER), e.s.frame);
    std::wstring text = e2e::MessageBoxText(box);
    const std::wstring head = L"Unable to run the CV configuration program for +KOR01.\n";
    EXPECT_EQ(text.substr(0, head.size()), head) << "box says " << ::testing::PrintToString(text);
    EXPECT_GT(text.size(), head.size()) << "the platform's reason is missing";
    ::Sleep(500);
    e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"editor_cv_config_failed_en.png"), box);
    ASSERT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    // Later failures (a reload declares both again) say nothing more.
    ::PostMessageW(e.form, WM_COMMAND, 111, 0);
    EXPECT_TRUE(e.NoBox(3000));
    ASSERT_TRUE(e.s.Close(kStep));
}

// --- everyday keyboard use --------------------------------------------------------------------
// Scenarios that work the tool with the keyboard as a user does for an afternoon: access keys,
// where the focus lands after a box, the profile list, confirmations, the address edits.

class CnfKorKeyboard : public CnfKorEditor
{
};

// The language-dependent keys and texts of these scenarios.
struct KeyboardTexts {
    const Texts* t;
    const char* helpMenuKey;  // the menu bar's Help pop-up
    const char* addKey;       // the form's Add
    const char* deleteAllKey; // the form's Delete all
    const wchar_t* aboutCaption;
    const wchar_t* removeCaption;
    const wchar_t* confirmRemove; // %1 profile, %2 number of hosts
};
const KeyboardTexts kKeysEnglish = {&kEnglish,
                                    "h",
                                    "a",
                                    "e",
                                    L"About CNFKOR",
                                    L"KOR profile removal",
                                    L"Remove profile %1 and its remote hosts (%2)?\n"
                                    L"This cannot be undone."};
const KeyboardTexts kKeysFrench = {&kFrench,
                                   "a",
                                   "j",
                                   "u",
                                   L"A propos de CNFKOR",
                                   L"Suppression d'un profil KOR",
                                   L"Supprimer le profil %1 et ses connexions (%2) ?\n"
                                   L"Cette suppression est d\u00e9finitive."};

class CnfKorKeyboardLanguage : public CnfKorEditor,
                               public ::testing::WithParamInterface<const KeyboardTexts*>
{
};

std::wstring Fill2(std::wstring text, const std::wstring& a1, const std::wstring& a2)
{
    text.replace(text.find(L"%1"), 2, a1);
    text.replace(text.find(L"%2"), 2, a2);
    return text;
}

TEST_P(CnfKorKeyboardLanguage, MenuBarKeysOpenTheMenusAndTheFormKeysDoNotClashWithThem)
{
    const KeyboardTexts& k = *GetParam();
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 5));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 1));
    Editor e;
    ASSERT_TRUE(e.Open(k.t->locale));
    ASSERT_TRUE(e.ClickId(kName));
    ASSERT_TRUE(e.WaitUntilFocus(kName));

    // Alt+T opens the Test menu (its Options item), whatever the form's buttons are called.
    ASSERT_TRUE(e.Key("alt+t"));
    ASSERT_TRUE(e.Key("o"));
    HWND sheet = WaitForDialog(e.Pid(), L"Options");
    ASSERT_NE(nullptr, sheet) << "Alt+T did not open the Test menu";
    EXPECT_EQ(5u, e.Hosts().size()) << "Alt+T emptied the table";
    EXPECT_FALSE(e.Enabled(kSave));
    ASSERT_TRUE(e.Key("Escape"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(sheet); }, kStep));

    // The Help menu's key opens the Help menu (its About item).
    ASSERT_TRUE(e.Key(std::string("alt+") + k.helpMenuKey));
    ASSERT_TRUE(e.Key("Return"));
    HWND about = WaitForDialog(e.Pid(), k.aboutCaption);
    ASSERT_NE(nullptr, about) << "the Help menu's key did not open the Help menu";
    EXPECT_EQ(5u, e.Hosts().size()) << "the Help menu's key added a host";
    ASSERT_TRUE(e.Key("Escape"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(about); }, kStep));
    EXPECT_TRUE(e.NoBox(500));

    // The form's own keys: Add, then Delete all.
    e.Fill(L"KEYS", L"9", L"9", L"10", L"9", L"9", L"9");
    ASSERT_TRUE(e.Key(std::string("alt+") + k.addKey));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 6; }, kStep))
        << "Add by its access key";
    ASSERT_TRUE(e.Key("alt"));
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(Shot(*k.t, L"access_keys").c_str()),
                                    e.s.frame));
    ASSERT_TRUE(e.Key("Escape"));
    ASSERT_TRUE(e.Key(std::string("alt+") + k.deleteAllKey));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().empty(); }, kStep))
        << "Delete all by its access key";
    e.s.program.Terminate();
}

TEST_P(CnfKorKeyboardLanguage, RemovalAsksNamingTheProfileAndItsHostsWithNoAsTheDefault)
{
    const KeyboardTexts& k = *GetParam();
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 3));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 1));
    Editor e;
    ASSERT_TRUE(e.Open(k.t->locale));
    ::PostMessageW(e.s.frame, WM_COMMAND, 3015, 0);
    HWND dlg = WaitForDialog(e.Pid(), k.removeCaption);
    ASSERT_NE(nullptr, dlg);
    // Enter takes the preselected first line, KOR01: the question comes first.
    ASSERT_TRUE(e.Key("Return"));
    HWND box = BoxOver(e.Pid(), dlg);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(Fill2(k.confirmRemove, L"KOR01", L"3"), e2e::MessageBoxText(box));
    ::Sleep(500);
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(Shot(*k.t, L"confirm_remove").c_str())));
    // Enter again answers No, the default: nothing removed, the dialog stays.
    ASSERT_TRUE(e.Key("Return"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(box); }, kStep));
    ::Sleep(500);
    EXPECT_TRUE(::IsWindow(dlg));
    DWORD velt = 0;
    EXPECT_TRUE(e2e::RegGetDword64(Local(1), L"Velt", velt)) << "No removed the profile";
    // Yes removes it.
    ASSERT_TRUE(e.Key("Return"));
    box = BoxOver(e.Pid(), dlg);
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDYES));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStep));
    EXPECT_TRUE(
        e2e::WaitUntil([&] { return !e2e::RegGetDword64(Local(1), L"Velt", velt); }, kStep));
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return e2e::ComboBoxLines(e.C(kProfiles)) == std::vector<std::wstring>{L"KOR02"}; },
        kStep));
    e.s.program.Terminate();
}

INSTANTIATE_TEST_SUITE_P(Languages, CnfKorKeyboardLanguage,
                         ::testing::Values(&kKeysEnglish, &kKeysFrench),
                         [](const ::testing::TestParamInfo<const KeyboardTexts*>& p) {
                             return p.param->t->locale ? "French" : "English";
                         });

TEST_F(CnfKorKeyboard, FocusReturnsToTheFieldAfterABoxOrADialog)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 3));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 1));
    Editor e;
    ASSERT_TRUE(e.Open());
    // A host with the VELT address of HOST00, added with Enter from the last octet.
    e.Fill(L"TWIN", L"1", L"1", L"10", L"9", L"9", L"9");
    ASSERT_TRUE(e.ClickId(kIp4));
    ASSERT_TRUE(e.Key("Return"));
    HWND box = e.Box();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kEnglish.duplicate, e2e::MessageBoxText(box));
    ASSERT_TRUE(e.Key("Return"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(box); }, kStep));
    EXPECT_TRUE(e.WaitUntilFocus(kIp4)) << "focus on " << ::GetDlgCtrlID(e.Focus());
    ASSERT_EQ(4u, e.Hosts().size());
    // The next arrow key stays in the field: no profile switch, no question.
    ASSERT_TRUE(e.Key("Down"));
    EXPECT_TRUE(e.NoBox(1000)) << "an arrow key switched the profile";
    EXPECT_EQ(L"KOR01", e.CurrentProfileEntry());
    EXPECT_EQ(4u, e.Hosts().size());

    // A field prompt: the focus on the field it names.
    ASSERT_TRUE(e.Type(kNet, "200"));
    ASSERT_TRUE(e.Key("Tab"));
    EXPECT_TRUE(e.Expect(kEnglish.Range(0, 127)));
    EXPECT_TRUE(e.WaitUntilFocus(kNet)) << "focus on " << ::GetDlgCtrlID(e.Focus());
    ASSERT_TRUE(e.Type(kNet, "2"));

    // Dialogs: the options (Alt+T, O), the about box (F1) and the ping test (Alt+T, P).
    struct {
        int field;
        const char* keys;
        const wchar_t* caption;
    } const dialogs[] = {{kStation, "alt+t o", L"Options"},
                         {kName, "F1", L"About CNFKOR"},
                         {kLocalStation, "alt+t p", L"ICMP PING"}};
    for (const auto& d : dialogs) {
        ASSERT_TRUE(e.ClickId(d.field));
        ASSERT_TRUE(e.WaitUntilFocus(d.field));
        ASSERT_TRUE(e.Key(d.keys));
        HWND dlg = WaitForDialog(e.Pid(), d.caption);
        ASSERT_NE(nullptr, dlg) << d.keys;
        ASSERT_TRUE(e.Key("Escape"));
        ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(dlg); }, kStep)) << d.keys;
        EXPECT_TRUE(e.WaitUntilFocus(d.field))
            << d.keys << ": focus on " << ::GetDlgCtrlID(e.Focus());
    }
    ASSERT_TRUE(e.Key("Up"));
    EXPECT_TRUE(e.NoBox(1000)) << "an arrow key switched the profile";
    EXPECT_EQ(L"KOR01", e.CurrentProfileEntry());
    e.s.program.Terminate();
}

TEST_F(CnfKorKeyboard, BrowsingTheOpenProfileListSwitchesOnlyOnTheChoice)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 1));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(2, 2));
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(3, 3));
    Editor e;
    ASSERT_TRUE(e.Open());
    ASSERT_TRUE(e.ClickId(kDeleteAll)); // unsaved edits: a switch would ask
    ASSERT_TRUE(e.Enabled(kSave));
    auto dropped = [&] { return ::SendMessageW(e.C(kProfiles), CB_GETDROPPEDSTATE, 0, 0) != 0; };

    // Open the list with the mouse, browse it with the arrow keys: nothing switches.
    ASSERT_TRUE(e.ClickId(kProfiles));
    ASSERT_TRUE(e2e::WaitUntil(dropped, kStep));
    ASSERT_TRUE(e.Key("Down Down"));
    EXPECT_TRUE(e.NoBox(1000)) << "browsing asked to save";
    EXPECT_TRUE(e.Hosts().empty()) << "browsing switched the profile";
    EXPECT_TRUE(dropped());
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"editor_profile_browse_en.png"),
                                    e.s.frame));
    // Escape closes it without a choice: the current profile's entry again, no question.
    ASSERT_TRUE(e.Key("Escape"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !dropped(); }, kStep));
    EXPECT_TRUE(e.NoBox(1000));
    EXPECT_EQ(L"KOR01", e.CurrentProfileEntry());
    EXPECT_TRUE(e.Enabled(kSave));

    // Enter makes the choice: one question, then the chosen profile.
    ASSERT_TRUE(e.ClickId(kProfiles));
    ASSERT_TRUE(e2e::WaitUntil(dropped, kStep));
    ASSERT_TRUE(e.Key("Down Down Return"));
    EXPECT_TRUE(e.Expect(kEnglish.askSave, IDNO));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 3; }, kStep));
    EXPECT_EQ(L"KOR03", e.CurrentProfileEntry());
    EXPECT_TRUE(e.NoBox(800)) << "asked twice";

    // Nothing unsaved: browsing still switches nothing, Enter chooses without a question.
    ASSERT_TRUE(e.ClickId(kProfiles));
    ASSERT_TRUE(e2e::WaitUntil(dropped, kStep));
    ASSERT_TRUE(e.Key("Up"));
    ::Sleep(500);
    EXPECT_EQ(3u, e.Hosts().size()) << "browsing switched the profile";
    ASSERT_TRUE(e.Key("Return"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 2; }, kStep));
    EXPECT_EQ(L"KOR02", e.CurrentProfileEntry());
    EXPECT_TRUE(e.NoBox(500));
    e.s.program.Terminate();
}

// Puts text on the clipboard, as another program's Copy does.
bool SetClipboard(const std::wstring& text)
{
    if (!::OpenClipboard(nullptr))
        return false;
    ::EmptyClipboard();
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool ok = false;
    if (h) {
        std::memcpy(::GlobalLock(h), text.c_str(), bytes);
        ::GlobalUnlock(h);
        ok = ::SetClipboardData(CF_UNICODETEXT, h) != nullptr;
        if (!ok)
            ::GlobalFree(h);
    }
    ::CloseClipboard();
    return ok;
}

TEST_F(CnfKorKeyboard, AddressEditsTakeADotAndADottedPaste)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 1));
    Editor e;
    ASSERT_TRUE(e.Open());
    auto ip = [&] {
        return e.Text(kIp1) + L"." + e.Text(kIp2) + L"." + e.Text(kIp3) + L"." + e.Text(kIp4);
    };

    // "." moves on to the next field, whose text it selects.
    ASSERT_TRUE(e.Type(kIp1, "10.0.0.7"));
    EXPECT_EQ(L"10.0.0.7", ip());
    ASSERT_TRUE(e.Type(kNet, "2.5"));
    EXPECT_EQ(L"2", e.Text(kNet));
    EXPECT_EQ(L"5", e.Text(kStation));
    ASSERT_TRUE(e.Type(kLocalNet, "0.9"));
    EXPECT_EQ(L"0", e.Text(kLocalNet));
    EXPECT_EQ(L"9", e.Text(kLocalStation));
    EXPECT_TRUE(e.Enabled(kSave)) << "the typed local address is an edit";
    // In the last field, "." goes nowhere and is not inserted.
    ASSERT_TRUE(e.Key("period"));
    EXPECT_TRUE(e.WaitUntilFocus(kLocalStation));
    EXPECT_EQ(L"9", e.Text(kLocalStation));

    // A dotted address pasted into the first field fills them all.
    ASSERT_TRUE(SetClipboard(L"192.168.1.10"));
    ASSERT_TRUE(e.ClickId(kIp1));
    ASSERT_TRUE(e.Key("ctrl+v"));
    EXPECT_TRUE(e2e::WaitUntil([&] { return ip() == L"192.168.1.10"; }, kStep)) << ip().c_str();
    ASSERT_TRUE(SetClipboard(L"3.*"));
    ASSERT_TRUE(e.ClickId(kNet));
    ASSERT_TRUE(e.Key("ctrl+v"));
    EXPECT_TRUE(
        e2e::WaitUntil([&] { return e.Text(kNet) == L"3" && e.Text(kStation) == L"*"; }, kStep));

    // One that does not fit is refused whole, with the prompt of the field it breaks.
    ASSERT_TRUE(SetClipboard(L"300.1.1.1"));
    ASSERT_TRUE(e.ClickId(kIp1));
    ASSERT_TRUE(e.Key("ctrl+v"));
    EXPECT_TRUE(e.Expect(kEnglish.Range(0, 255), IDOK, L"editor_paste_refused_en.png"));
    EXPECT_EQ(L"192.168.1.10", ip());
    EXPECT_TRUE(e.WaitUntilFocus(kIp1));
    ASSERT_TRUE(SetClipboard(L"2.64"));
    ASSERT_TRUE(e.ClickId(kStation));
    ASSERT_TRUE(e.Key("ctrl+v"));
    EXPECT_TRUE(e.Expect(kEnglish.Range(0, 63)));
    EXPECT_EQ(L"3", e.Text(kNet));

    // What Add takes is the whole address the fields show.
    e.Set(kName, L"PASTED");
    ASSERT_TRUE(e.ClickId(kAdd));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 2; }, kStep));
    EXPECT_EQ(L"PASTED         003.*    192.168.001.010  *", e.Hosts()[1]);
    e.s.program.Terminate();
}

TEST_F(CnfKorKeyboard, AddAndUpdateShowTheirLine)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 30));
    Editor e;
    ASSERT_TRUE(e.Open());
    HWND list = e.C(kHostList);
    auto visible = [&](int line) {
        int top = static_cast<int>(::SendMessageW(list, LB_GETTOPINDEX, 0, 0));
        int h = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        RECT r;
        ::GetClientRect(list, &r);
        return h > 0 && line >= top && line < top + (r.bottom - r.top) / h;
    };
    ASSERT_TRUE(visible(0));
    ASSERT_FALSE(visible(29));

    e.Fill(L"LAST", L"9", L"9", L"10", L"9", L"9", L"9");
    ASSERT_TRUE(e.ClickId(kName));
    ASSERT_TRUE(e.Key("alt+a"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts().size() == 31; }, kStep));
    EXPECT_TRUE(visible(30)) << "the added line is out of sight";
    EXPECT_TRUE(
        e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"editor_added_visible_en.png"), e.s.frame));

    // Line 1 selected, the list scrolled away (the mouse wheel), then Update.
    ASSERT_TRUE(e.ClickLine(1));
    ::SendMessageW(list, LB_SETTOPINDEX, 20, 0);
    ASSERT_FALSE(visible(1));
    e.Set(kName, L"CHANGED");
    ASSERT_TRUE(e.ClickId(kName));
    ASSERT_TRUE(e.Key("alt+u"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Hosts()[1].find(L"CHANGED") == 0; }, kStep));
    EXPECT_TRUE(visible(1)) << "the updated line is out of sight";
    e.s.program.Terminate();
}

// Which standard icon a message box shows, told by its colours: 'i' (blue, information),
// '!' (yellow, warning), 'x' (red, error), '?' otherwise.
char BoxIcon(HWND box)
{
    HWND icon = nullptr;
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (e2e::ClassName(c) == L"Static" &&
            (::GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            icon = c;
    }
    if (!icon)
        return '?';
    RECT r;
    ::GetWindowRect(icon, &r);
    e2e::Image image = e2e::CaptureScreen(r);
    int blue = 0, yellow = 0, red = 0;
    for (std::uint32_t p : image.pixels) {
        int cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
        if (cb > 150 && cr < 110 && cg < 190)
            ++blue;
        else if (cr > 180 && cg > 150 && cb < 110)
            ++yellow;
        else if (cr > 170 && cg < 90 && cb < 90)
            ++red;
    }
    int most = std::max(blue, std::max(yellow, red));
    if (most < 20)
        return '?';
    return most == blue ? 'i' : most == yellow ? '!' : 'x';
}

TEST_F(CnfKorKeyboard, SaveOutcomeCarriesTheInformationOrTheErrorIcon)
{
    ASSERT_TRUE(cnfkor_e2e::SeedProfile(1, 2));
    Editor e;
    ASSERT_TRUE(e.Open());
    ASSERT_TRUE(e.ClickId(kDeleteAll));
    ASSERT_TRUE(e.ClickId(kName));
    ASSERT_TRUE(e.Key("alt+s"));
    HWND box = e.Box();
    ASSERT_NE(nullptr, box);
    ::Sleep(500);
    EXPECT_EQ(kEnglish.saved, e2e::MessageBoxText(box));
    EXPECT_EQ('i', BoxIcon(box));
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"editor_2007_icon_en.png"), box));
    ASSERT_TRUE(e.Key("Return"));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !::IsWindow(box); }, kStep));

    ASSERT_TRUE(cnfkor_e2e::MakeStoreRefuseWrites());
    e.Fill(L"ONE", L"9", L"9", L"10", L"9", L"9", L"9");
    ASSERT_TRUE(e.ClickId(kAdd));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e.Enabled(kSave); }, kStep));
    ASSERT_TRUE(e.ClickId(kSave));
    box = e.Box();
    ASSERT_NE(nullptr, box);
    ::Sleep(500);
    EXPECT_EQ(kEnglish.saveFailed, e2e::MessageBoxText(box));
    EXPECT_EQ('x', BoxIcon(box));
    EXPECT_TRUE(e2e::SaveScreenshot(cnfkor_e2e::ScreenshotPath(L"editor_2006_icon_en.png"), box));
    ASSERT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    e.s.program.Terminate();
}

} // namespace
