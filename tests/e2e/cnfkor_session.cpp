#include "tests/e2e/cnfkor_session.h"

#include "tests/e2e/e2e_options.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cnfkor_e2e
{
const wchar_t kAppKey[] = L"Software\\Orvanta\\CNFKOR";
const wchar_t kMainClass[] = L"OVCnfKorClass";

namespace
{
// Builds a subkey path from a one-int format, e.g. Key(L"Localhost%i", 3) gives
// Software\Orvanta\CNFKOR\Localhost3.
std::wstring Key(const wchar_t* format, int n)
{
    wchar_t name[64];
    std::swprintf(name, 64, format, n);
    return std::wstring(kAppKey) + L"\\" + name;
}

// Names a per-host value: Value(L"Ip", 4) gives "Ip04"; an index of 100 or more widens to three
// digits.
std::wstring Value(const wchar_t* prefix, int i)
{
    wchar_t name[32];
    std::swprintf(name, 32, L"%ls%02i", prefix, i);
    return name;
}
} // namespace

bool ClearConfiguration()
{
    return e2e::RegDeleteTree64(kAppKey);
}

bool SeedProfile(int n, int hosts)
{
    std::wstring local = Key(L"Localhost%i", n);
    std::wstring conn = Key(L"Connections%i", n);
    // The local Velt packs the profile number above a low byte of 1, so profile 2 stores 0x0201.
    bool ok =
        e2e::RegSetDword64(local, L"Velt", static_cast<DWORD>((n << 8) | 1)) &&
        e2e::RegSetDword64(local, L"Adapter", 0) && e2e::RegSetDword64(local, L"IpFixed", 0) &&
        e2e::RegSetString64(local, L"AdapterName", L"{4D36E972-E325-11CE-BFC1-08002BE10318}") &&
        e2e::RegSetDword64(conn, L"Number", static_cast<DWORD>(hosts));
    // The loop stops at the first failed write, and the function then returns false with the
    // profile half written.
    for (int i = 0; ok && i < hosts; ++i) {
        wchar_t text[32];
        std::swprintf(text, 32, L"HOST%02i", i);
        // The id is copied out before text is reused for the address.
        std::wstring id = text;
        std::swprintf(text, 32, L"10.0.%i.%i", n, i + 1);
        ok = e2e::RegSetString64(conn, Value(L"Id", i).c_str(), id) &&
             e2e::RegSetDword64(conn, Value(L"NoDyn", i).c_str(), 0) &&
             e2e::RegSetDword64(conn, Value(L"UseDNS", i).c_str(), 0) &&
             e2e::RegSetDword64(conn, Value(L"Velt", i).c_str(),
                                static_cast<DWORD>(((i + 1) << 8) | 1)) &&
             e2e::RegSetString64(conn, Value(L"Ip", i).c_str(), text);
    }
    return ok;
}

bool SeedTestOptions(DWORD mirrorCount, DWORD mirrorSize, DWORD mirrorTimeout, DWORD pingCount,
                     DWORD pingSize, DWORD pingTimeout)
{
    const struct {
        const wchar_t* key;
        const wchar_t* name;
        DWORD value;
    } values[] = {{L"Mirror", L"Count", mirrorCount},     {L"Mirror", L"Size", mirrorSize},
                  {L"Mirror", L"Timeout", mirrorTimeout}, {L"Ping", L"Count", pingCount},
                  {L"Ping", L"Size", pingSize},           {L"Ping", L"Timeout", pingTimeout}};
    // A zero value is skipped, so that option stays absent from the registry.
    for (const auto& v : values) {
        if (v.value && !e2e::RegSetDword64(std::wstring(kAppKey) + L"\\" + v.key, v.name, v.value))
            return false;
    }
    return true;
}

// Makes every profile write fail: the application key becomes volatile, and a lasting key
// cannot be made below a volatile one.
bool MakeStoreRefuseWrites()
{
    // The old tree is deleted first because creating an existing key only opens it, and
    // REG_OPTION_VOLATILE would then have no effect.
    if (!e2e::RegDeleteTree64(kAppKey))
        return false;
    HKEY key = nullptr;
    LONG rc = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kAppKey, 0, nullptr, REG_OPTION_VOLATILE,
                                KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

bool Session::Start(const std::wstring& args, const char* unixLocale)
{
    return program.Start(e2e::GetOptions().cnfkor, args, unixLocale);
}

bool Session::WaitForMainWindow(DWORD timeoutMs)
{
    // frame stays null if no window of the class appears within timeoutMs, and the function fails
    // at once.
    frame = program.WaitForWindow(kMainClass, timeoutMs);
    if (!frame)
        return false;
    // The animation is made the first time the status bar draws its icon pane.
    e2e::WaitUntil(
        [&] {
            statusBar = e2e::FindChild(frame, L"msctls_statusbar32");
            stateIcon = statusBar ? e2e::FindChild(statusBar, L"Static") : nullptr;
            return stateIcon != nullptr;
        },
        timeoutMs);
    // The wait's own result is not used; the two handles it filled decide success.
    return statusBar && stateIcon;
}

bool Session::ShowsDriverState(bool running, DWORD timeoutMs)
{
    // Frames of the stopped and running animations; both lists are loaded so any shown frame can
    // be identified, and only membership in the requested list counts.
    static const std::vector<int> stopped = {4031, 4056, 4033, 4057, 4035, 4058, 4037, 4059};
    static const std::vector<int> runningIcons = {4049, 4060, 4051, 4061, 4053, 4062, 4055, 4063};
    std::vector<int> all = stopped;
    all.insert(all.end(), runningIcons.begin(), runningIcons.end());
    e2e::IconReader reader;
    if (!reader.Load(e2e::GetOptions().cnfkor, all))
        return false;
    const std::vector<int>& sequence = running ? runningIcons : stopped;
    return e2e::WaitUntil(
        [&] {
            int id = reader.Identify(stateIcon);
            return std::find(sequence.begin(), sequence.end(), id) != sequence.end();
        },
        timeoutMs, 20);
}

bool Session::Close(DWORD timeoutMs)
{
    // With no frame, nothing is posted and this only waits for the process to end on its own.
    if (frame)
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
    return program.WaitForExit(timeoutMs);
}

bool SeedHosts(int n, const std::vector<Host>& hosts, DWORD localVelt)
{
    const std::wstring local = Key(L"Localhost%i", n);
    const std::wstring conn = Key(L"Connections%i", n);
    bool ok =
        e2e::RegSetDword64(local, L"Velt", localVelt) && e2e::RegSetDword64(local, L"Adapter", 0) &&
        e2e::RegSetDword64(local, L"IpFixed", 0) &&
        e2e::RegSetString64(local, L"AdapterName", L"{4D36E972-E325-11CE-BFC1-08002BE10318}") &&
        e2e::RegSetDword64(conn, L"Number", static_cast<DWORD>(hosts.size()));
    for (size_t i = 0; ok && i < hosts.size(); ++i) {
        // Value takes an int index, so the size_t counter is converted.
        const int k = static_cast<int>(i);
        ok = e2e::RegSetString64(conn, Value(L"Id", k).c_str(), hosts[i].id) &&
             e2e::RegSetDword64(conn, Value(L"NoDyn", k).c_str(), 0) &&
             e2e::RegSetDword64(conn, Value(L"UseDNS", k).c_str(), hosts[i].dns ? 1 : 0) &&
             e2e::RegSetDword64(conn, Value(L"Velt", k).c_str(), hosts[i].velt) &&
             e2e::RegSetString64(conn, Value(L"Ip", k).c_str(),
                                 hosts[i].dns ? L"0.0.0.0" : hosts[i].ip);
    }
    return ok;
}

HWND FindDialog(DWORD pid, const std::wstring& caption)
{
    // Only visible dialog-class windows of this process whose caption matches exactly are
    // returned; the first such one wins.
    for (HWND hWnd : e2e::TopLevelWindows(L"#32770", pid)) {
        if (::IsWindowVisible(hWnd) && e2e::WindowText(hWnd) == caption)
            return hWnd;
    }
    return nullptr;
}

HWND OpenDialog(Session& s, UINT command, const std::wstring& caption)
{
    ::PostMessageW(s.frame, WM_COMMAND, command, 0);
    HWND dialog = nullptr;
    // Waits at most kStep; the result is null when no such dialog showed up.
    e2e::WaitUntil([&] { return (dialog = FindDialog(s.program.ProcessId(), caption)) != nullptr; },
                   kStep);
    // Its controls are filled by WM_INITDIALOG, before it is shown.
    return dialog;
}

bool WaitClosed(HWND dialog, DWORD timeoutMs)
{
    // A dialog counts as closed once it is destroyed or merely hidden.
    return e2e::WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); },
                          timeoutMs);
}

bool Enabled(HWND dialog, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE;
}

std::wstring ItemText(HWND dialog, int id)
{
    return e2e::WindowText(::GetDlgItem(dialog, id));
}

// Each UTF-16 unit at or above 128 becomes one '?', so L"Prêt" gives "Pr?t".
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

std::wstring RemoteStations::Exe() const
{
    // Without KOR_SIM_DIR the path is empty, which makes Available false.
    const char* sim = std::getenv("KOR_SIM_DIR");
    return sim ? e2e::HostPathToWindows(std::string(sim) + "/RemoteStation.exe") : std::wstring();
}

bool RemoteStations::Available() const
{
    const std::wstring exe = Exe();
    return !exe.empty() && ::GetFileAttributesW(exe.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemoteStations::Start(const std::vector<std::wstring>& stations)
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // The log is deleted first so that "ready" lines from an earlier run cannot satisfy the wait
    // below.
    m_log = std::wstring(temp) + L"kor_e2e_stations.log";
    ::DeleteFileW(m_log.c_str());
    std::wstring args = L"-L \"" + m_log + L"\"";
    for (const std::wstring& station : stations)
        args += L" " + station;
    if (!m_program.Start(Exe(), args))
        return false;
    return e2e::WaitUntil(
        [&] {
            const std::string log = Log();
            for (const std::wstring& station : stations) {
                const std::string address = Narrow(station.substr(0, station.find(L'=')));
                if (log.find(address + " ready") == std::string::npos)
                    return false;
            }
            return true;
        },
        kStep);
}

std::string RemoteStations::Log() const
{
    return ReadWholeFile(m_log);
}

std::string ReadWholeFile(const std::wstring& path)
{
    std::string text;
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return text;
    char buf[4096];
    DWORD got = 0;
    // Reading stops at end of file (zero bytes read) or on a failed read, keeping what was read so
    // far.
    while (::ReadFile(h, buf, sizeof(buf), &got, nullptr) && got)
        text.append(buf, got);
    ::CloseHandle(h);
    return text;
}

std::wstring ScreenshotPath(const wchar_t* name)
{
    std::wstring folder = e2e::GetOptions().screenshots;
    // With no screenshots folder set, the bare name is returned.
    return folder.empty() ? name : folder + L"\\" + name;
}
void EndCompanionRuns()
{
    // Collects the ids of processes whose image name is cv_config.exe, compared without case; the
    // list is empty when no snapshot can be taken.
    auto running = [] {
        std::vector<DWORD> pids;
        HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snap == INVALID_HANDLE_VALUE)
            return pids;
        PROCESSENTRY32W entry = {};
        entry.dwSize = sizeof(entry);
        for (BOOL more = ::Process32FirstW(snap, &entry); more;
             more = ::Process32NextW(snap, &entry)) {
            if (_wcsicmp(entry.szExeFile, L"cv_config.exe") == 0)
                pids.push_back(entry.th32ProcessID);
        }
        ::CloseHandle(snap);
        return pids;
    };
    // A run just started ends by itself within moments.
    e2e::WaitUntil([&] { return running().empty(); }, 3000, 100);
    // A fresh snapshot is taken after the grace period; each remaining process is ended with exit
    // code 1 and awaited for up to five seconds, and one that cannot be opened is skipped.
    for (DWORD pid : running()) {
        if (HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
            ::TerminateProcess(h, 1);
            ::WaitForSingleObject(h, 5000);
            ::CloseHandle(h);
        }
    }
}

} // namespace cnfkor_e2e
