// The exerciser: works one of the two programs with a long run of random user actions drawn
// from a seed, and after each one checks that the program still runs, that its windows still
// answer, that no message box stays open once answered and (for CnfKor) that the configuration
// in the registry reads back as a valid one.
//
//   kor_exerciser cnfkor|kordrv --actions=N --seed=S --sim=DIR --cnfkor=PATH --kordrv=PATH
//                 [--work=DIR]
//
// A failure prints the seed and the actions up to it; the same seed draws the same actions
// again. After a failure the program is started afresh and the run goes on. The last line
// reads "exerciser: <program> N actions, K failures"; the exit code is 0 only without failure.
#include "tests/exerciser/config_check.h"
#include "tests/exerciser/exerciser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2e
{
// Filled in by main from --sim, --cnfkor and --kordrv before either round starts; the rounds read
// it only through GetOptions.
Options g_options;
// Returns the global by reference, so it holds main's values only once argument parsing is done.
const Options& GetOptions()
{
    return g_options;
}
} // namespace e2e

namespace exerciser
{
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// The generator starts from the same seed that Fail prints, so a rerun with that seed repeats the
// draws; the actions repeat as far as the program shows the same windows again.
Run::Run(const char* program, std::uint32_t seed) : m_program(program), m_seed(seed), m_rng(seed) {}

// m_done is raised before the line is made, so the first action is 1; it is both the number Fail
// reports and the count main compares with --actions. The width of 5 keeps the list aligned, e.g.
// action 7 becomes "    7 click ...".
void Run::Act(const std::string& what)
{
    char line[32];
    std::snprintf(line, sizeof(line), "%5d ", ++m_done);
    m_actions.push_back(line + what);
}

// Note lines are indented past the number column and leave m_done alone, so they never count
// toward --actions.
void Run::Note(const std::string& what)
{
    m_actions.push_back("      . " + what);
}

// Only prints and counts; the run goes on, and the caller decides whether to restart the program.
void Run::Fail(const std::string& what)
{
    ++m_failures;
    std::printf("exerciser: %s FAILURE after action %d: %s\n", m_program, m_done, what.c_str());
    std::printf("exerciser: seed %u replays it (%s --seed=%u --actions=%d); the actions:\n", m_seed,
                m_program, m_seed, m_done);
    // The last actions are what matter; the whole list is long in a long run.
    size_t from = m_actions.size() > 400 ? m_actions.size() - 400 : 0;
    if (from)
        std::printf("  ... %u earlier lines\n", static_cast<unsigned>(from));
    for (size_t i = from; i < m_actions.size(); ++i)
        std::printf("  %s\n", m_actions[i].c_str());
    std::fflush(stdout);
}

void Run::Progress()
{
    // Called once per loop pass, not per action, so a pass that adds no action while the count
    // sits on a multiple of 100 prints the same line again, including "0 actions".
    if (m_done % 100 == 0) {
        std::printf("exerciser: %s %d actions, %d failures so far\n", m_program, m_done,
                    m_failures);
        std::fflush(stdout);
    }
}

// --- random text -----------------------------------------------------------------------------

std::wstring RandomText(Rng& rng)
{
    // Boundary numbers, separators, non-ASCII text, a tab and printf directives; drawn two times
    // in five, while the other draws build text.
    static const wchar_t* const samples[] = {
        L"1",      L"0",      L"127",  L"128",           L"254",
        L"255",    L"*",      L"-1",   L"65536",         L"999999",
        L"3",      L"12",     L"abc",  L"STATION",       L"127.0.0.2",
        L"10",     L"00",     L" ",    L"\u00e9t\u00e9", L"\u4e2d\u6587",
        L"\u0416", L"\u20ac", L"x\ty", L"%s%n"};
    // Below(5): 0 and 1 take a sample, 2 builds digits, 3 long text, 4 a mixture, each one in
    // five.
    switch (rng.Below(5)) {
    case 0:
    case 1:
        return samples[rng.Below(sizeof(samples) / sizeof(samples[0]))];
    case 2: { // digits
        std::wstring t;
        // One to four digits, leading zeros allowed, e.g. "007".
        for (int i = 0, n = 1 + rng.Below(4); i < n; ++i)
            t += static_cast<wchar_t>(L'0' + rng.Below(10));
        return t;
    }
    case 3: { // long text
        std::wstring t;
        // 100 to 299 capital letters, longer than most fields take.
        for (int i = 0, n = 100 + rng.Below(200); i < n; ++i)
            t += static_cast<wchar_t>(L'A' + rng.Below(26));
        return t;
    }
    default: { // a mixture, some characters outside the code page
        std::wstring t;
        for (int i = 0, n = 1 + rng.Below(12); i < n; ++i) {
            // k of 0 to 5 gives a lowercase letter, 6 or 7 a digit, 8 one of 20 characters from
            // 0x3B1 and 9 one of 500 from 0x4E00, so about 6 in 10 characters are letters.
            int k = rng.Below(10);
            t += k < 6   ? static_cast<wchar_t>(L'a' + rng.Below(26))
                 : k < 8 ? static_cast<wchar_t>(L'0' + rng.Below(10))
                 : k < 9 ? static_cast<wchar_t>(0x3b1 + rng.Below(20))
                         : static_cast<wchar_t>(0x4e00 + rng.Below(500));
        }
        return t;
    }
    }
}

// --- windows ---------------------------------------------------------------------------------

BOOL CALLBACK AddWindow(HWND h, LPARAM l)
{
    // EnumChildWindows hands the vector's address through lParam; returning TRUE keeps the
    // enumeration going, so every window is collected.
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    return TRUE;
}

std::vector<HWND> Descendants(HWND parent)
{
    // EnumChildWindows walks the whole tree below parent, not just direct children, so the
    // controls on a property sheet's pages are found from the sheet itself.
    std::vector<HWND> list;
    ::EnumChildWindows(parent, AddWindow, reinterpret_cast<LPARAM>(&list));
    return list;
}

bool Usable(HWND h)
{
    // Hidden controls, such as those on sheet pages not shown, and disabled ones are left out, so
    // input goes only where a user could reach.
    return ::IsWindowVisible(h) && ::IsWindowEnabled(h);
}

bool IsPushButton(HWND h)
{
    if (e2e::ClassName(h) != L"Button")
        return false;
    // The type bits alone decide: group boxes, non-automatic radio buttons, three-state boxes and
    // owner-drawn buttons are not picked.
    LONG type = ::GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_CHECKBOX ||
           type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON;
}

std::vector<HWND> ChildrenOf(HWND parent, const wchar_t* className)
{
    std::vector<HWND> list;
    // A null class selects buttons through IsPushButton; otherwise the class name must match
    // exactly.
    for (HWND h : Descendants(parent))
        if (Usable(h) && (className ? e2e::ClassName(h) == className : IsPushButton(h)))
            list.push_back(h);
    return list;
}

std::string Describe(HWND h)
{
    char line[300];
    // The id and at most 60 characters of text, e.g. `1 "OK"`; 300 bytes leave room for both.
    std::snprintf(line, sizeof(line), "%d \"%s\"", ::GetDlgCtrlID(h),
                  Narrow(e2e::WindowText(h)).substr(0, 60).c_str());
    return line;
}

std::vector<HWND> VisibleDialogs(DWORD pid)
{
    std::vector<HWND> list;
    // #32770 is the dialog class; hidden dialogs of the process are not worked.
    for (HWND h : e2e::TopLevelWindows(L"#32770", pid))
        if (::IsWindowVisible(h))
            list.push_back(h);
    return list;
}

bool IsMessageBox(HWND h)
{
    // The box's text is looked for in a Static with this id; the absence of edit, tab, list and
    // combo controls keeps ordinary dialogs with such a static from being answered as boxes.
    HWND text = ::GetDlgItem(h, 0xFFFF);
    return text && e2e::ClassName(text) == L"Static" && !e2e::FindChild(h, L"Edit") &&
           !e2e::FindChild(h, L"SysTabControl32") && !e2e::FindChild(h, L"ListBox") &&
           !e2e::FindChild(h, L"ComboBox");
}

bool IsFileDialog(HWND h)
{
    return ::GetDlgItem(h, 0x480) || ::GetDlgItem(h, 0x47C); // edt1, cmb13
}

std::string CheckResponsive(DWORD pid)
{
    // WM_NULL does nothing itself; the reply only shows that the window's thread still handles
    // messages. SMTO_ABORTIFHUNG returns at once for a window the system already deems hung, so
    // the wait can be shorter than 5 s. The first window that fails ends the check.
    for (HWND h : e2e::TopLevelWindows(nullptr, pid)) {
        DWORD_PTR result = 0;
        if (!::SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result))
            return "window " + Narrow(e2e::ClassName(h)) + " \"" + Narrow(e2e::WindowText(h)) +
                   "\" did not answer within 5 s";
    }
    return std::string();
}

void TypeInto(Run& run, HWND edit, HWND front)
{
    // Brought to the front first, since the clicks and keys that follow go to the foreground
    // window.
    e2e::BringToFront(front, 2000);
    e2e::ClickAt(edit);
    ::Sleep(50);
    // Below(4) is nonzero three times in four: End, then Shift+Home, then Delete clear the current
    // line before typing. On a zero the text goes in wherever the click left the caret.
    std::wstring text = RandomText(run.Rng());
    // Sometimes add to what is there, mostly replace it.
    if (run.Rng().Below(4))
        e2e::PressKeys({VK_END}), e2e::PressKeys({VK_SHIFT, VK_HOME}), e2e::PressKeys({VK_DELETE});
    e2e::TypeText(text);
    // At most 40 characters of the narrowed text are listed, with "..." after a longer text.
    run.Act("type into " + Describe(edit) + ": \"" + Narrow(text).substr(0, 40) + "\"" +
            (text.size() > 40 ? "..." : ""));
}

void PressRandomKeys(Run& run, HWND front)
{
    static const struct {
        WORD key;
        bool shift;
        const char* name;
    } keys[] = {{VK_TAB, false, "Tab"},    {VK_TAB, true, "Shift+Tab"}, {VK_RETURN, false, "Enter"},
                {VK_ESCAPE, false, "Esc"}, {VK_SPACE, false, "Space"},  {VK_DOWN, false, "Down"},
                {VK_UP, false, "Up"},      {VK_HOME, false, "Home"},    {VK_END, false, "End"}};
    // One of nine entries, chosen evenly; Shift+Tab is the only one pressed with a modifier.
    const auto& k = keys[run.Rng().Below(sizeof(keys) / sizeof(keys[0]))];
    e2e::BringToFront(front, 2000);
    if (k.shift)
        e2e::PressKeys({VK_SHIFT, k.key});
    else
        e2e::PressKeys({k.key});
    run.Act(std::string("key ") + k.name + " on \"" + Narrow(e2e::WindowText(front)) + "\"");
}

// Answers a message box with one of its buttons, at random; false when it stays.
bool AnswerBox(Run& run, HWND box)
{
    static const struct {
        int id;
        const char* name;
    } buttons[] = {{IDOK, "OK"},       {IDCANCEL, "Cancel"}, {IDYES, "Yes"},      {IDNO, "No"},
                   {IDABORT, "Abort"}, {IDRETRY, "Retry"},   {IDIGNORE, "Ignore"}};
    // present holds indexes into buttons rather than ids, so the chosen entry gives both the id to
    // press and the name to list. Only buttons the box really has can be drawn.
    std::vector<int> present;
    for (const auto& b : buttons)
        if (::GetDlgItem(box, b.id))
            present.push_back(static_cast<int>(&b - buttons));
    const std::string text = Narrow(e2e::MessageBoxText(box));
    // A box without any known button is listed as an action and left open; false lets the caller
    // test whether it is still shown.
    if (present.empty()) {
        run.Act("message box without buttons: \"" + text + "\"");
        return false;
    }
    const auto& b = buttons[present[run.Rng().Below(static_cast<int>(present.size()))]];
    run.Act(std::string("answer ") + b.name + " to \"" + text.substr(0, 120) + "\"");
    return e2e::AnswerMessageBox(box, b.id, 10000);
}

// One action on a dialog other than a message box: a button, typing, a list, keys.
void WorkDialog(Run& run, HWND dialog)
{
    Rng& rng = run.Rng();
    // 0 to 2 click a button, 3 and 4 type, 5 works a list, 6 switches pages, 7 posts IDOK or
    // IDCANCEL, 8 and 9 press keys. A case whose controls are missing breaks out to the keys as
    // well, so every call records exactly one action.
    switch (rng.Below(10)) {
    case 0:
    case 1:
    case 2: {
        std::vector<HWND> buttons = ChildrenOf(dialog, nullptr);
        if (!buttons.empty()) {
            HWND b = buttons[rng.Below(static_cast<int>(buttons.size()))];
            run.Act("click " + Describe(b) + " of \"" + Narrow(e2e::WindowText(dialog)) + "\"");
            // Listed before the click, so a failure the click brings about shows this action last.
            e2e::ClickButton(b);
            return;
        }
        break;
    }
    case 3:
    case 4: {
        std::vector<HWND> edits = ChildrenOf(dialog, L"Edit");
        if (!edits.empty()) {
            TypeInto(run, edits[rng.Below(static_cast<int>(edits.size()))], dialog);
            return;
        }
        break;
    }
    case 5: {
        std::vector<HWND> lists = ChildrenOf(dialog, L"ComboBox");
        for (HWND l : ChildrenOf(dialog, L"ListBox"))
            lists.push_back(l);
        for (HWND l : ChildrenOf(dialog, L"SysListView32"))
            lists.push_back(l);
        if (!lists.empty()) {
            HWND l = lists[rng.Below(static_cast<int>(lists.size()))];
            e2e::BringToFront(dialog, 2000);
            e2e::ClickAt(l);
            ::Sleep(100);
            // Zero to three Down presses, then Enter or Esc, so a dropped-down list is closed
            // either way.
            int downs = rng.Below(4);
            for (int i = 0; i < downs; ++i)
                e2e::PressKeys({VK_DOWN});
            e2e::PressKeys({static_cast<WORD>(rng.Below(2) ? VK_RETURN : VK_ESCAPE)});
            run.Act("select in list " + Describe(l) + ": " + std::to_string(downs) + " down");
            return;
        }
        break;
    }
    case 6: {
        // The pages of a property sheet: Ctrl+Tab.
        if (e2e::FindChild(dialog, L"SysTabControl32")) {
            e2e::BringToFront(dialog, 2000);
            e2e::PressKeys({VK_CONTROL, VK_TAB});
            run.Act("Ctrl+Tab on \"" + Narrow(e2e::WindowText(dialog)) + "\"");
            return;
        }
        break;
    }
    case 7: {
        // Posted rather than sent, so the exerciser does not wait for the dialog; the command
        // arrives even when the dialog has no button with that id.
        int id = rng.Below(2) ? IDOK : IDCANCEL;
        run.Act(std::string("post ") + (id == IDOK ? "IDOK" : "IDCANCEL") + " to \"" +
                Narrow(e2e::WindowText(dialog)) + "\"");
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return;
    }
    default:
        break;
    }
    PressRandomKeys(run, dialog);
}

// Waits a little for what an action started to show, and for the program to be idle again.
void Settle(DWORD pid, DWORD ms)
{
    ::Sleep(ms);
    // The replies are ignored: this only waits for the windows to handle their queues, while hangs
    // are reported by CheckResponsive afterwards.
    for (HWND h : e2e::TopLevelWindows(nullptr, pid)) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result);
    }
}

std::string DescribeExit(DWORD code)
{
    char text[64];
    // All eight hex digits are shown, e.g. code 1 gives "ended with exit code 0x00000001".
    std::snprintf(text, sizeof(text), "ended with exit code 0x%08lX",
                  static_cast<unsigned long>(code));
    return text;
}
} // namespace exerciser

int main(int argc, char** argv)
{
    using namespace exerciser;
    // The reports also call fflush after printing, so lines appear as they are written.
    std::setvbuf(stdout, nullptr, _IOLBF, 4096);
    // argv[1] must name the program; the options after it may come in any order.
    if (argc < 2) {
        std::fprintf(stderr, "usage: kor_exerciser cnfkor|kordrv --actions=N --seed=S --sim=DIR "
                             "--cnfkor=PATH --kordrv=PATH [--work=DIR]\n");
        return 2;
    }
    Settings s;
    s.program = argv[1];
    // Unknown arguments are ignored and a repeated option takes its last value. atoi and strtoul
    // give 0 for text without digits, so --actions=x asks for no actions and --seed=x seeds with
    // 0.
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strncmp(a, "--actions=", 10))
            s.actions = std::atoi(a + 10);
        else if (!std::strncmp(a, "--seed=", 7))
            s.seed = static_cast<std::uint32_t>(std::strtoul(a + 7, nullptr, 10));
        else if (!std::strncmp(a, "--sim=", 6))
            e2e::g_options.sim = e2e::HostPathToWindows(a + 6);
        else if (!std::strncmp(a, "--cnfkor=", 9))
            e2e::g_options.cnfkor = e2e::HostPathToWindows(a + 9);
        else if (!std::strncmp(a, "--kordrv=", 9))
            e2e::g_options.kordrv = e2e::HostPathToWindows(a + 9);
        else if (!std::strncmp(a, "--work=", 7))
            s.work = e2e::HostPathToWindows(a + 7);
    }
    // GetTempPathW returns a path ending in a backslash, so the folder name is appended directly.
    if (s.work.empty()) {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        s.work = std::wstring(temp) + L"kor_exerciser";
    }
    ::CreateDirectoryW(s.work.c_str(), nullptr);
    std::printf("exerciser: %s, seed %u, %d actions\n", s.program.c_str(), s.seed, s.actions);
    std::fflush(stdout);
    // Run keeps only the pointer to the name; s.program lives until main returns, so it stays
    // valid for the whole run.
    Run run(s.program.c_str(), s.seed);
    if (s.program == "cnfkor")
        ExerciseCnfKor(run, s);
    else if (s.program == "kordrv")
        ExerciseKorDrv(run, s);
    else {
        std::fprintf(stderr, "exerciser: unknown program %s\n", s.program.c_str());
        return 2;
    }
    std::printf("exerciser: %s %d actions, %d failures\n", s.program.c_str(), run.Done(),
                run.Failures());
    // Exit 0 needs both no failure and the full count of actions; a round that ends early, e.g.
    // after 50 restarts caused by stop requests alone, returns 1 without any failure.
    return run.Failures() == 0 && run.Done() >= s.actions ? 0 : 1;
}
