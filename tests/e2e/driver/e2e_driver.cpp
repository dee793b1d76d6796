/*
 * Lets a test process drive and inspect other programs' windows: it starts or adopts programs,
 * finds windows by class and owning process, reads text from controls, sends keyboard and mouse
 * input, captures the screen into PNG files, recognises icons by pixel matching, reads pop-up
 * menus through a hook DLL and edits the 64-bit registry view. WaitUntil is the polling step under
 * nearly every wait here, and TopLevelWindows with CollectWindow is the window search that the
 * program, dialog and message-box helpers share. CaptureScreen feeds both SaveScreenshot and
 * IconReader, which compares captures against references built by Load, so Load must run first.
 * List-view readers route their records through a RemoteBuffer in the control's own process.
 * MenuProbe needs Attach before OpenPopup, and the DLL and the caller communicate through a shared
 * named mapping whose sequence counter marks fresh data.
 */
#include "tests/e2e/driver/e2e_driver.h"

#include "tests/e2e/driver/menu_probe.h"
#include "tests/e2e/driver/png_writer.h"

#include <commctrl.h>

#include <cstdio>
#include <cwchar>

namespace e2e
{
// --- waiting -----------------------------------------------------------------------------

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD stepMs)
{
    DWORD start = ::GetTickCount();
    for (;;) {
        if (condition())
            return true;
        // The unsigned subtraction keeps the elapsed time right even when the tick count wraps;
        // after the timeout the condition gets one last check, so a change that happened during
        // the final sleep still counts as success.
        if (::GetTickCount() - start >= timeoutMs)
            return condition();
        ::Sleep(stepMs);
    }
}

// --- paths -------------------------------------------------------------------------------

std::wstring HostPathToWindows(const std::string& path)
{
    // Wine's kernel32 converts Unix paths; Windows has no such function and no such paths.
    typedef wchar_t*(CDECL * ToDos)(const char*);
    auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos && !path.empty() && path[0] == '/') {
        if (wchar_t* dos = toDos(path.c_str())) {
            std::wstring result(dos);
            ::HeapFree(::GetProcessHeap(), 0, dos);
            return result;
        }
    }
    // n counts the terminating zero, so wide holds it and the resize drops it: "out" gives n = 4,
    // then a length of 3. A failed conversion gives n = 0, a one-character buffer that is never
    // written, and an empty result.
    int n = ::MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

std::wstring ThisProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    // n is the number of characters copied, without the terminator, so folder holds exactly the
    // module path.
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    size_t slash = folder.find_last_of(L"\\/");
    // The cut falls at the last slash or backslash, so "C:\\t\\a.exe" gives "C:\\t"; a bare file
    // name yields ".".
    return slash == std::wstring::npos ? L"." : folder.substr(0, slash);
}

// --- programs ----------------------------------------------------------------------------

Program::~Program()
{
    // A Program that goes out of scope kills a program that is still running, and it releases the
    // handle in every case.
    if (IsRunning())
        Terminate();
    if (m_hProcess)
        ::CloseHandle(m_hProcess);
}

// Returns false only when CreateProcessW fails; with unixLocale the returned success means only
// that the Unix shell started, not that the program itself did.
bool Program::Start(const std::wstring& exe, const std::wstring& args, const char* unixLocale)
{
    std::wstring commandLine;
    if (unixLocale) {
        // A Unix program started from Wine runs outside it: `env` sets the locale for the
        // `wine` that starts the program.
        int n = ::MultiByteToWideChar(CP_UTF8, 0, unixLocale, -1, nullptr, 0);
        std::wstring locale(static_cast<size_t>(n > 0 ? n : 1), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, unixLocale, -1, &locale[0], n);
        locale.resize(wcslen(locale.c_str()));
        // Its standard streams are not the test's: a `wine` started from Wine can leave the
        // test's output unwritable (seen at 192 DPI), and the test's output is its own.
        commandLine = L"/bin/sh -c \"exec /usr/bin/env LC_ALL=" + locale + L" LANGUAGE= wine '" +
                      exe + L"'" + (args.empty() ? L"" : L" " + args) +
                      L" </dev/null >/dev/null 2>&1\"";
        // With this flag set, no process handle is kept, so IsRunning, WaitForExit and ExitCode
        // report nothing until WaitForWindow adopts the real process.
        m_bStartedByUnix = true;
    } else {
        commandLine = L"\"" + exe + L"\"";
        if (!args.empty())
            commandLine += L" " + args;
    }

    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into its command-line buffer, so the string's own writable storage
    // is passed rather than c_str().
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi))
        return false;
    ::CloseHandle(pi.hThread);
    if (m_bStartedByUnix) {
        // The handle is the Unix starter's: the program's own process comes with its window.
        ::CloseHandle(pi.hProcess);
    } else {
        // The handle and pid of a directly started program are kept for the waiting, querying and
        // terminating methods and for the destructor.
        m_hProcess = pi.hProcess;
        m_pid = pi.dwProcessId;
    }
    return true;
}

void Program::Adopt(DWORD pid)
{
    m_pid = pid;
    // If OpenProcess fails, m_hProcess stays null and the other methods behave as if no process
    // were held.
    m_hProcess =
        ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, pid);
}

// Returns the first visible window of the class that already has a child window; windows without
// children are passed over. Returns null on timeout.
HWND Program::WaitForWindow(const wchar_t* className, DWORD timeoutMs)
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            // When m_pid is 0, TopLevelWindows matches windows of any process, which is how a
            // program started through the Unix shell is found.
            for (HWND hWnd : TopLevelWindows(className, m_pid)) {
                if (::IsWindowVisible(hWnd) && ::GetWindow(hWnd, GW_CHILD)) {
                    found = hWnd;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    // Only a Program without a handle adopts the found window's process, so a directly started
    // program keeps its own handle.
    if (found && !m_hProcess) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(found, &pid);
        Adopt(pid);
    }
    return found;
}

bool Program::WaitForExit(DWORD timeoutMs)
{
    // Without a handle this reports false, even if the program has already ended.
    if (!m_hProcess)
        return false;
    return ::WaitForSingleObject(m_hProcess, timeoutMs) == WAIT_OBJECT_0;
}

bool Program::IsRunning() const
{
    // A zero-timeout wait times out only while the process is still alive, so a missing handle or
    // an ended process reads as not running.
    return m_hProcess && ::WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT;
}

DWORD Program::ExitCode() const
{
    // STILL_ACTIVE is returned when no handle is held, and it is also what GetExitCodeProcess
    // reports for a live process.
    DWORD code = STILL_ACTIVE;
    if (m_hProcess)
        ::GetExitCodeProcess(m_hProcess, &code);
    return code;
}

void Program::Terminate()
{
    if (!m_hProcess)
        return;
    ::TerminateProcess(m_hProcess, 1);
    ::WaitForSingleObject(m_hProcess, 10000);
}

void EndProgramsWithWindowClass(const wchar_t* className)
{
    for (HWND hWnd : TopLevelWindows(className)) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hWnd, &pid);
        // Windows with no known owner (pid 0) and the test's own windows are skipped, so the test
        // never kills itself.
        if (pid == 0 || pid == ::GetCurrentProcessId())
            continue;
        HANDLE hProcess = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (hProcess) {
            ::TerminateProcess(hProcess, 1);
            ::WaitForSingleObject(hProcess, 10000);
            ::CloseHandle(hProcess);
        }
    }
}

// --- windows -----------------------------------------------------------------------------

std::wstring WindowText(HWND hWnd)
{
    // Text beyond 1023 characters is cut off; SMTO_ABORTIFHUNG with a 5 s limit turns a hung
    // window into an empty string instead of a blocked test.
    wchar_t text[1024] = {};
    // WM_GETTEXT is marshalled between processes (GetWindowText would not ask the window).
    ::SendMessageTimeoutW(hWnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                          5000, nullptr);
    // The terminator is forced in case the reply filled the whole buffer.
    text[1023] = 0;
    return text;
}

std::wstring ClassName(HWND hWnd)
{
    wchar_t name[256] = {};
    ::GetClassNameW(hWnd, name, 256);
    return name;
}

namespace
{
// The filter is passed through the enumeration's LPARAM: a null className matches any class, a pid
// of 0 matches any process, and firstOnly stops the enumeration after the first hit.
struct WindowSearch {
    const wchar_t* className;
    DWORD pid;
    bool firstOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam)
{
    auto* s = reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hWnd, &owner);
    // Returning FALSE below ends EnumWindows or EnumChildWindows early; TRUE continues.
    if ((s->pid == 0 || owner == s->pid) && (!s->className || ClassName(hWnd) == s->className)) {
        s->found.push_back(hWnd);
        if (s->firstOnly)
            return FALSE;
    }
    return TRUE;
}
} // namespace

std::vector<HWND> TopLevelWindows(const wchar_t* className, DWORD pid)
{
    // Windows come back in EnumWindows' order, and every match is collected.
    WindowSearch search = {className, pid, false, {}};
    ::EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindChild(HWND parent, const wchar_t* className)
{
    // EnumChildWindows also walks grandchildren, so the first match may lie deeper than a direct
    // child; any process is accepted.
    WindowSearch search = {className, 0, true, {}};
    ::EnumChildWindows(parent, &CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found.empty() ? nullptr : search.found.front();
}

// --- message boxes -----------------------------------------------------------------------

HWND FindMessageBox(DWORD pid)
{
    // Any visible window of the dialog class counts, so an ordinary dialog of the same process is
    // returned too; the first one in enumeration order wins.
    for (HWND hWnd : TopLevelWindows(L"#32770", pid)) {
        if (::IsWindowVisible(hWnd))
            return hWnd;
    }
    return nullptr;
}

HWND WaitForMessageBox(DWORD pid, DWORD timeoutMs)
{
    HWND box = nullptr;
    // box holds the last value found, so a timeout returns null.
    WaitUntil([&] { return (box = FindMessageBox(pid)) != nullptr; }, timeoutMs);
    return box;
}

std::wstring MessageBoxText(HWND box)
{
    // Looks up the child with id 0xFFFF and returns an empty string when the box has no such
    // child.
    HWND text = ::GetDlgItem(box, 0xFFFF);
    return text ? WindowText(text) : std::wstring();
}

bool AnswerMessageBox(HWND box, int buttonId, DWORD timeoutMs)
{
    HWND button = ::GetDlgItem(box, buttonId);
    if (!button)
        return false;
    ::PostMessageW(button, BM_CLICK, 0, 0);
    return WaitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, timeoutMs);
}

// --- input -------------------------------------------------------------------------------

bool BringToFront(HWND hWnd, DWORD timeoutMs)
{
    // A foreground request can be refused, so it is repeated every 100 ms until the window really
    // is the foreground one or the time runs out.
    return WaitUntil(
        [&] {
            if (::GetForegroundWindow() == hWnd)
                return true;
            ::SetForegroundWindow(hWnd);
            return false;
        },
        timeoutMs, 100);
}

// Presses all keys in the given order, then releases them in reverse, all in one SendInput call:
// {VK_MENU, 'F'} gives Alt down, F down, F up, Alt up, a chord.
void PressKeys(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = key;
        inputs.push_back(in);
    }
    // The iterator starts at end() and is decremented before use, so the last key is released
    // first.
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *--it;
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void TypeText(const std::wstring& text)
{
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        // KEYEVENTF_UNICODE sends the UTF-16 unit itself in wScan, independent of the keyboard
        // layout; each unit gets a down and an up event.
        in.ki.wScan = c;
        in.ki.dwFlags = KEYEVENTF_UNICODE;
        inputs.push_back(in);
        in.ki.dwFlags |= KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    // An empty text sends nothing at all.
    if (!inputs.empty())
        ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The click is posted and this returns immediately; the button acts later on its own thread.
void ClickButton(HWND button)
{
    ::PostMessageW(button, BM_CLICK, 0, 0);
}

void ClickAt(HWND hWnd)
{
    RECT rect;
    ::GetWindowRect(hWnd, &rect);
    // Absolute coordinates run from 0 to 65535 over the screen.
    int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    // The centre of the window rectangle is scaled to the 0..65535 range: on a screen 1920 wide, x
    // = 960 gives 960 * 65535 / 1919 = 32784.
    LONG x = ((rect.left + rect.right) / 2) * 65535 / (cx - 1);
    LONG y = ((rect.top + rect.bottom) / 2) * 65535 / (cy - 1);
    INPUT inputs[3] = {};
    for (INPUT& in : inputs) {
        in.type = INPUT_MOUSE;
        in.mi.dx = x;
        in.mi.dy = y;
    }
    // Move, press and release all go in one SendInput call at the same absolute point, so the
    // click lands at the centre.
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(3, inputs, sizeof(INPUT));
}

// Wine starts Unix programs itself; the shell leaves a marker file once xdotool is done.
bool Xdo(const std::string& args)
{
    // The counter makes each call's marker unique within the process, and the pid keeps parallel
    // test processes apart.
    static int counter = 0;
    char marker[128];
    std::snprintf(marker, sizeof(marker), "/tmp/kor_e2e_xdo_%lu_%d",
                  static_cast<unsigned long>(::GetCurrentProcessId()), ++counter);
    std::wstring markerDos = e2e::HostPathToWindows(marker);
    ::DeleteFileW(markerDos.c_str());
    // The shell runs xdotool with args as given, then writes the marker; args reach the shell
    // without quoting.
    std::string command = "Z:\\bin\\sh -c \"xdotool " + args + "; echo done > " + marker + "\"";
    // Each char becomes one wchar_t by plain widening.
    std::wstring wide(command.begin(), command.end());
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi))
        return false;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // The marker is polled every 20 ms for up to 20 s; no marker means false, though xdotool may
    // still have run.
    bool done = e2e::WaitUntil(
        [&] { return ::GetFileAttributesW(markerDos.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000,
        20);
    ::DeleteFileW(markerDos.c_str());
    ::Sleep(150); // let the program handle the last events
    return done;
}

// --- reading -----------------------------------------------------------------------------

namespace
{
// Reads every item of a list or combo box through the given count, length and text messages; a
// negative length stops the read, and the lines read so far are returned.
std::vector<std::wstring> ReadLines(HWND control, UINT countMsg, UINT lengthMsg, UINT textMsg)
{
    std::vector<std::wstring> lines;
    LRESULT count = ::SendMessageW(control, countMsg, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = ::SendMessageW(control, lengthMsg, static_cast<WPARAM>(i), 0);
        if (length < 0)
            break;
        // The buffer has room for the terminator, and the resize trims to the text actually
        // written.
        std::wstring line(static_cast<size_t>(length) + 1, L'\0');
        ::SendMessageW(control, textMsg, static_cast<WPARAM>(i),
                       reinterpret_cast<LPARAM>(&line[0]));
        line.resize(wcslen(line.c_str()));
        lines.push_back(line);
    }
    return lines;
}
} // namespace

std::vector<std::wstring> ListBoxLines(HWND listBox)
{
    return ReadLines(listBox, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

std::vector<std::wstring> ComboBoxLines(HWND comboBox)
{
    return ReadLines(comboBox, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

int ComboBoxSelection(HWND comboBox)
{
    // Gives -1 when nothing is selected.
    return static_cast<int>(::SendMessageW(comboBox, CB_GETCURSEL, 0, 0));
}

namespace
{
// A buffer in the process owning a window: list views are not marshalled between processes,
// so their item and column records and texts live there while the message runs.
class RemoteBuffer
{
public:
    // Opens the window's owning process for memory access and commits read-write pages there; Ok
    // reports false if either step fails.
    RemoteBuffer(HWND hWnd, SIZE_T size)
    {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hWnd, &pid);
        m_hProcess =
            ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (m_hProcess)
            m_p = ::VirtualAllocEx(m_hProcess, nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                   PAGE_READWRITE);
    }
    ~RemoteBuffer()
    {
        if (m_p)
            ::VirtualFreeEx(m_hProcess, m_p, 0, MEM_RELEASE);
        if (m_hProcess)
            ::CloseHandle(m_hProcess);
    }
    bool Ok() const { return m_p != nullptr; }
    // The address is valid only in the other process: it is for messages and for Read and Write,
    // never to be dereferenced here.
    char* At(SIZE_T offset) const { return static_cast<char*>(m_p) + offset; }
    bool Write(SIZE_T offset, const void* data, SIZE_T size) const
    {
        return ::WriteProcessMemory(m_hProcess, At(offset), data, size, nullptr) != FALSE;
    }
    bool Read(SIZE_T offset, void* data, SIZE_T size) const
    {
        return ::ReadProcessMemory(m_hProcess, At(offset), data, size, nullptr) != FALSE;
    }

private:
    HANDLE m_hProcess = nullptr;
    void* m_p = nullptr;
};

// Longer cell texts are cut by the control to fit this buffer, terminator included.
const int kRemoteText = 1024; // characters of one cell
} // namespace

// The remote buffer holds one LVITEMW at offset 0 with the text area right after it, and pszText
// points at that area so the control writes each cell's text there. Without a header one column is
// read. Returns no rows if the remote buffer could not be set up.
std::vector<std::vector<std::wstring>> ListViewRows(HWND listView)
{
    std::vector<std::vector<std::wstring>> rows;
    HWND header = reinterpret_cast<HWND>(::SendMessageW(listView, LVM_GETHEADER, 0, 0));
    const int columns =
        header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    const int count = static_cast<int>(::SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
    RemoteBuffer remote(listView, sizeof(LVITEMW) + kRemoteText * sizeof(wchar_t));
    if (!remote.Ok())
        return rows;
    for (int i = 0; i < count; ++i) {
        std::vector<std::wstring> row;
        for (int c = 0; c < columns; ++c) {
            LVITEMW item = {};
            item.iSubItem = c;
            item.cchTextMax = kRemoteText;
            item.pszText = reinterpret_cast<LPWSTR>(remote.At(sizeof(LVITEMW)));
            // The record is written afresh for each cell, carrying that cell's subitem index.
            remote.Write(0, &item, sizeof(item));
            const LRESULT length =
                ::SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(remote.At(0)));
            // The message's result is the length of the text it copied, so exactly that many
            // characters are read back; a length of 0 gives an empty cell.
            std::wstring text(static_cast<size_t>(length > 0 ? length : 0), L'\0');
            if (length > 0)
                remote.Read(sizeof(LVITEMW), &text[0],
                            static_cast<SIZE_T>(length) * sizeof(wchar_t));
            row.push_back(text);
        }
        rows.push_back(row);
    }
    return rows;
}

// Reads each column title through the same remote layout as the rows; a list view without a
// header, or a failed remote buffer, gives no titles.
std::vector<std::wstring> ListViewColumns(HWND listView)
{
    std::vector<std::wstring> titles;
    HWND header = reinterpret_cast<HWND>(::SendMessageW(listView, LVM_GETHEADER, 0, 0));
    if (!header)
        return titles;
    const int columns = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    RemoteBuffer remote(listView, sizeof(LVCOLUMNW) + kRemoteText * sizeof(wchar_t));
    if (!remote.Ok())
        return titles;
    for (int c = 0; c < columns; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT;
        column.cchTextMax = kRemoteText;
        column.pszText = reinterpret_cast<LPWSTR>(remote.At(sizeof(LVCOLUMNW)));
        remote.Write(0, &column, sizeof(column));
        std::vector<wchar_t> text(kRemoteText, L'\0');
        // A failed LVM_GETCOLUMNW leaves the zeroed local buffer, so that column's title is empty.
        if (::SendMessageW(listView, LVM_GETCOLUMNW, static_cast<WPARAM>(c),
                           reinterpret_cast<LPARAM>(remote.At(0))))
            remote.Read(sizeof(LVCOLUMNW), text.data(), text.size() * sizeof(wchar_t));
        // The whole buffer is copied back, and the last character is forced to zero so the title
        // always ends within it.
        text.back() = L'\0';
        titles.push_back(text.data());
    }
    return titles;
}

RECT ListViewItemRect(HWND listView, int row)
{
    // The left field carries LVIR_BOUNDS into the message as the kind of rectangle asked for; the
    // control overwrites the whole RECT with the answer.
    RECT rect = {LVIR_BOUNDS, 0, 0, 0};
    RemoteBuffer remote(listView, sizeof(RECT));
    // Any failed step gives an all-zero rectangle.
    if (!remote.Ok() || !remote.Write(0, &rect, sizeof(rect)) ||
        !::SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(remote.At(0))) ||
        !remote.Read(0, &rect, sizeof(rect)))
        return RECT{0, 0, 0, 0};
    return rect;
}

int ListViewSelection(HWND listView)
{
    // Searching from -1 finds the first selected item; -1 means none is selected.
    return static_cast<int>(
        ::SendMessageW(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::wstring StatusBarText(HWND statusBar)
{
    return WindowText(statusBar); // a status bar's window text is its first pane's
}

// --- screen ------------------------------------------------------------------------------

Image CaptureScreen(const RECT& rect)
{
    Image image;
    // rect is in screen coordinates; an empty or inverted rectangle gives an empty Image.
    image.width = rect.right - rect.left;
    image.height = rect.bottom - rect.top;
    if (image.width <= 0 || image.height <= 0)
        return Image();
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = image.width;
    bmi.bmiHeader.biHeight = -image.height; // top row first
    bmi.bmiHeader.biPlanes = 1;
    // In a 32-bit DIB each pixel reads as 0x00RRGGBB in a uint32_t, rows top to bottom, so pixel
    // (x, y) sits at index y * width + x.
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, dib);
    ::BitBlt(memory, 0, 0, image.width, image.height, screen, rect.left, rect.top, SRCCOPY);
    ::GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    image.pixels.assign(p, p + static_cast<size_t>(image.width) * image.height);
    // The top byte is cleared so that comparisons see colour only, whatever the blit left there.
    for (auto& px : image.pixels)
        px &= 0x00FFFFFF;
    ::SelectObject(memory, old);
    ::DeleteObject(dib);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return image;
}

bool SaveScreenshot(const std::wstring& path, HWND window)
{
    // With no window the whole primary screen is taken; with one, its window rectangle, frame
    // included, exactly as it shows on screen, along with anything overlapping it.
    RECT rect = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (window)
        ::GetWindowRect(window, &rect);
    Image image = CaptureScreen(rect);
    if (image.pixels.empty())
        return false;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    // Each pixel is split into R, G, B bytes: 0x00336699 gives 0x33, 0x66, 0x99.
    for (std::uint32_t px : image.pixels) {
        rgb.push_back(static_cast<std::uint8_t>(px >> 16));
        rgb.push_back(static_cast<std::uint8_t>(px >> 8));
        rgb.push_back(static_cast<std::uint8_t>(px));
    }
    return WritePng(path, image.width, image.height, rgb);
}

// Builds one reference per icon id that loads at the given size; a missing id makes the result
// false, but the rest still load, so m_refs can be shorter than ids. The module is loaded as a
// data file, so none of its code runs.
bool IconReader::Load(const std::wstring& programFile, const std::vector<int>& ids, int size)
{
    m_refs.clear();
    m_size = size;
    HMODULE module = ::LoadLibraryExW(programFile.c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return false;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    bool ok = true;
    for (int id : ids) {
        HICON icon = static_cast<HICON>(
            ::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (!icon) {
            ok = false;
            continue;
        }
        // Drawn on black and on white: their difference gives coverage, so that the
        // reference can be put on whatever background the control has.
        Reference ref = {id, {}};
        std::vector<std::uint32_t> onBlack, onWhite;
        for (int pass = 0; pass < 2; ++pass) {
            BITMAPINFO bmi = {};
            bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
            bmi.bmiHeader.biWidth = size;
            bmi.bmiHeader.biHeight = -size;
            bmi.bmiHeader.biPlanes = 1;
            bmi.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            HBITMAP dib = ::CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
            HGDIOBJ old = ::SelectObject(memory, dib);
            RECT all = {0, 0, size, size};
            HBRUSH brush = ::CreateSolidBrush(pass == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
            ::FillRect(memory, &all, brush);
            ::DeleteObject(brush);
            ::DrawIconEx(memory, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
            ::GdiFlush();
            const auto* p = static_cast<const std::uint32_t*>(bits);
            (pass == 0 ? onBlack : onWhite).assign(p, p + size * size);
            ::SelectObject(memory, old);
            ::DeleteObject(dib);
        }
        // Premultiplied colour (the drawing on black) and alpha (255 - white + black) per pixel.
        for (int i = 0; i < size * size; ++i) {
            std::uint32_t b = onBlack[static_cast<size_t>(i)] & 0xFFFFFF;
            std::uint32_t w = onWhite[static_cast<size_t>(i)] & 0xFFFFFF;
            // The alpha comes from the blue channel: a blue of 200 at alpha 128 draws as 100 on
            // black and 227 on white, so 255 - 227 + 100 = 128. Opaque pixels give 255,
            // transparent ones 255 - 255 + 0 = 0.
            int alpha = 255 - static_cast<int>(w & 0xFF) + static_cast<int>(b & 0xFF);
            // Rounding can push the sum just outside 0..255, so it is clamped.
            alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
            // The colour drawn on black is already multiplied by alpha, and the alpha goes into
            // the top byte.
            ref.bgra.push_back(b | (static_cast<std::uint32_t>(alpha) << 24));
        }
        ::DestroyIcon(icon);
        m_refs.push_back(ref);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    ::FreeLibrary(module);
    return ok;
}

int IconReader::Identify(HWND control) const
{
    RECT rect;
    if (!::GetWindowRect(control, &rect))
        return 0;
    // SS_CENTERIMAGE: the icon sits in the middle of the control.
    int x = rect.left + (rect.right - rect.left - m_size) / 2;
    // A control 40 wide at x = 100, with icons of size 32, gives x = 100 + (40 - 32) / 2 = 104.
    int y = rect.top + (rect.bottom - rect.top - m_size) / 2;
    return IdentifyAt(x, y);
}

int IconReader::IdentifyNear(POINT centre, int slack) const
{
    // Tries every offset in a square of side 2 * slack + 1, row by row from the top left, and
    // returns the first match: a slack of 2 means up to 25 captures.
    for (int dy = -slack; dy <= slack; ++dy)
        for (int dx = -slack; dx <= slack; ++dx)
            if (int id = IdentifyAt(centre.x - m_size / 2 + dx, centre.y - m_size / 2 + dy))
                return id;
    return 0;
}

int IconReader::IdentifyAt(int x, int y) const
{
    RECT area = {x, y, x + m_size, y + m_size};
    Image seen = CaptureScreen(area);
    // A capture of the wrong size, for instance with m_size 0 or off the screen, matches nothing.
    if (seen.pixels.size() != static_cast<size_t>(m_size * m_size))
        return 0;
    // The background: the icons leave their corners empty.
    std::uint32_t bg = seen.pixels[0];
    int best = 0;
    long bestDistance = -1;
    for (const Reference& ref : m_refs) {
        long distance = 0;
        for (size_t i = 0; i < ref.bgra.size(); ++i) {
            std::uint32_t r = ref.bgra[i];
            int alpha = static_cast<int>(r >> 24);
            for (int shift = 0; shift <= 16; shift += 8) {
                int fore = static_cast<int>((r >> shift) & 0xFF);
                int back = static_cast<int>((bg >> shift) & 0xFF);
                // The expected value is the premultiplied foreground plus the background scaled by
                // 255 - alpha, summed as absolute differences over blue, green and red.
                int expected = fore + back * (255 - alpha) / 255;
                int actual = static_cast<int>((seen.pixels[i] >> shift) & 0xFF);
                distance += expected > actual ? expected - actual : actual - expected;
            }
        }
        // The strict comparison keeps the earlier reference on ties; with no references
        // bestDistance stays -1 and the result is 0.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = ref.id;
        }
    }
    // A good match differs by rounding only: at most a few levels per channel on average.
    const long tolerance = 4L * 3 * m_size * m_size;
    return bestDistance >= 0 && bestDistance <= tolerance ? best : 0;
}

// --- menus -------------------------------------------------------------------------------

MenuProbe::~MenuProbe()
{
    // The hook is removed before the shared view and the DLL are released, so the target does not
    // call into the DLL after it is gone.
    if (m_hHook)
        ::UnhookWindowsHookEx(m_hHook);
    if (m_pData)
        ::UnmapViewOfFile(m_pData);
    if (m_hMapping)
        ::CloseHandle(m_hMapping);
    if (m_hDll)
        ::FreeLibrary(m_hDll);
}

// Creates or opens the named mapping that the hook DLL in the target shares, and loads the DLL
// here as well, because SetWindowsHookExW needs its module handle. On a partial failure the
// members already set are left for the destructor to release.
bool MenuProbe::Attach(HWND hWnd, const std::wstring& probeDll)
{
    m_hWnd = hWnd;
    m_hMapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(MenuProbeData), kMenuProbeMapping);
    if (!m_hMapping)
        return false;
    m_pData = ::MapViewOfFile(m_hMapping, FILE_MAP_WRITE, 0, 0, sizeof(MenuProbeData));
    m_hDll = ::LoadLibraryW(probeDll.c_str());
    if (!m_pData || !m_hDll)
        return false;
    auto proc = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(::GetProcAddress(m_hDll, kMenuProbeProc)));
    DWORD thread = ::GetWindowThreadProcessId(hWnd, nullptr);
    if (!proc || !thread)
        return false;
    // A hook on another process's thread: the system loads the DLL into that process.
    m_hHook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, proc, m_hDll, thread);
    return m_hHook != nullptr;
}

// Needs a successful Attach. It returns an empty list if the window cannot be brought to the front
// or the DLL does not report within the timeout.
std::vector<MenuItem> MenuProbe::OpenPopup(wchar_t mnemonic, DWORD timeoutMs)
{
    std::vector<MenuItem> items;
    auto* data = static_cast<MenuProbeData*>(m_pData);
    if (!data || !BringToFront(m_hWnd))
        return items;
    // Activation also raises the window, some time after it became the foreground one; a
    // pop-up opened before that would end up beneath it.
    ::Sleep(250);
    // The counter is read before the key press, so only a report written after it counts.
    LONG before = data->sequence;
    // Only the low byte, the virtual key, is kept; the shift state in the high byte is dropped.
    WORD key = static_cast<WORD>(::VkKeyScanW(mnemonic) & 0xFF);
    PressKeys({VK_MENU, key});
    if (!WaitUntil([&] { return data->sequence != before; }, timeoutMs))
        return items;
    for (LONG i = 0; i < data->count; ++i) {
        const MenuProbeItem& item = data->items[i];
        // An item is enabled when neither MF_GRAYED nor MF_DISABLED is set in its state.
        items.push_back(
            {item.id, (item.state & (MF_GRAYED | MF_DISABLED)) == 0, std::wstring(item.text)});
    }
    return items;
}

void MenuProbe::CloseMenu()
{
    // Escape closes the pop-up, a second one leaves the menu bar.
    PressKeys({VK_ESCAPE});
    PressKeys({VK_ESCAPE});
}

MenuItem FindMenuItem(const std::vector<MenuItem>& items, UINT id)
{
    for (const MenuItem& item : items) {
        if (item.id == id)
            return item;
    }
    // The first item with the id is returned; when none has it, the result has id 0, is disabled
    // and has an empty text.
    return {0, false, std::wstring()};
}

// --- registry ----------------------------------------------------------------------------

namespace
{
// With KEY_WOW64_64KEY a 32-bit build reads and writes the 64-bit registry view, the same one a
// 64-bit program sees.
const REGSAM kView64 = KEY_WOW64_64KEY;

HKEY CreateKey64(const std::wstring& path)
{
    HKEY key = nullptr;
    // Creates any missing keys along path under HKEY_LOCAL_MACHINE; the caller closes the returned
    // key, which is null on failure.
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                          KEY_READ | KEY_WRITE | kView64, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}
} // namespace

bool RegDeleteTree64(const std::wstring& path)
{
    HKEY key = nullptr;
    LONG rc = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0,
                              KEY_READ | KEY_WRITE | DELETE | kView64, &key);
    // An absent key counts as already deleted.
    if (rc == ERROR_FILE_NOT_FOUND)
        return true;
    if (rc != ERROR_SUCCESS)
        return false;
    // RegDeleteTreeW with no subkey name removes the key's values and subkeys but not the key
    // itself, which is deleted next in the 64-bit view.
    rc = ::RegDeleteTreeW(key, nullptr);
    ::RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return false;
    rc = ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), kView64, 0);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

bool RegSetDword64(const std::wstring& path, const wchar_t* name, DWORD value)
{
    // The key is created if it is missing.
    HKEY key = CreateKey64(path);
    if (!key)
        return false;
    LONG rc = ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                               sizeof(value));
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool RegSetString64(const std::wstring& path, const wchar_t* name, const std::wstring& value)
{
    HKEY key = CreateKey64(path);
    if (!key)
        return false;
    // The size includes the terminating zero: "abc" is stored as 8 bytes.
    LONG rc = ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool RegDeleteValue64(const std::wstring& path, const wchar_t* name)
{
    HKEY key = nullptr;
    // Nothing is created here, so a missing key or a missing value both give false.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_WRITE | kView64, &key) !=
        ERROR_SUCCESS)
        return false;
    LONG rc = ::RegDeleteValueW(key, name);
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool RegGetDword64(const std::wstring& path, const wchar_t* name, DWORD& value)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | kView64, &key) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = 0, data = 0, size = sizeof(data);
    LONG rc = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    ::RegCloseKey(key);
    // value is left untouched unless the value exists as REG_DWORD of exactly 4 bytes; a larger
    // value does not fit and gives false.
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(data))
        return false;
    value = data;
    return true;
}

} // namespace e2e
