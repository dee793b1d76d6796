// What the driver-control and profile scenarios need beside the tool: the companion
// program's log, driver instances started by the test, the processes of the machine, the
// tool's dialogs and its profile list.
#pragma once

#include "tests/e2e/cnfkor_session.h"
#include "tests/e2e/e2e_options.h"

#include "shared/drv_block_win.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kor_e2e
{
// The companion-program stand-in found by the shell's search (its folder first in PATH) and
// writing its log to a file of the test; both undone with the object.
class CvConfigLog
{
public:
    CvConfigLog()
    {
        wchar_t dir[MAX_PATH], path[MAX_PATH];
        ::GetTempPathW(MAX_PATH, dir);
        ::GetTempFileNameW(dir, L"cvc", 0, path);
        ::DeleteFileW(path);
        m_path = path;
        wchar_t old[16384] = L"";
        ::GetEnvironmentVariableW(L"PATH", old, 16384);
        m_oldPath = old;
        ::SetEnvironmentVariableW(L"PATH", (e2e::GetOptions().sim + L";" + m_oldPath).c_str());
        ::SetEnvironmentVariableW(L"KOR_CV_CONFIG_LOG", m_path.c_str());
    }
    ~CvConfigLog()
    {
        ::SetEnvironmentVariableW(L"PATH", m_oldPath.c_str());
        ::SetEnvironmentVariableW(L"KOR_CV_CONFIG_LOG", nullptr);
        ::DeleteFileW(m_path.c_str());
    }
    // What the log holds since the last Mark().
    std::string Text() const
    {
        std::ifstream in(m_path.c_str(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string all = s.str();
        return m_mark < all.size() ? all.substr(m_mark) : std::string();
    }
    // Waits until the log holds `expected` (the runs are not waited for by the tool).
    bool WaitFor(const std::string& expected, DWORD timeoutMs = 40000) const
    {
        return e2e::WaitUntil([&] { return Text() == expected; }, timeoutMs, 100);
    }
    // The command lines since the last Mark(), in any order (runs started together may log
    // in either order).
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::string text = Text();
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    bool WaitForLines(std::vector<std::string> expected, DWORD timeoutMs = 15000) const
    {
        std::sort(expected.begin(), expected.end());
        return e2e::WaitUntil([&] { return Lines() == expected; }, timeoutMs, 100);
    }
    // What was logged so far no longer counts.
    void Mark()
    {
        m_mark = 0;
        m_mark = Text().size();
    }

private:
    std::wstring m_path, m_oldPath;
    size_t m_mark = 0;
};

struct ProcessInfo {
    DWORD pid, parent;
    std::wstring exe;
};

inline std::vector<ProcessInfo> Processes(const wchar_t* exeName)
{
    std::vector<ProcessInfo> list;
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return list;
    PROCESSENTRY32W pe = {};
    pe.dwSize = sizeof(pe);
    for (BOOL ok = ::Process32FirstW(snap, &pe); ok; ok = ::Process32NextW(snap, &pe))
        if (_wcsicmp(pe.szExeFile, exeName) == 0)
            list.push_back({pe.th32ProcessID, pe.th32ParentProcessID, pe.szExeFile});
    ::CloseHandle(snap);
    return list;
}

inline bool ProcessAlive(DWORD pid)
{
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h)
        return false;
    bool alive = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return alive;
}

inline void EndProcess(DWORD pid)
{
    HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!h)
        return;
    ::TerminateProcess(h, 1);
    ::WaitForSingleObject(h, 5000);
    ::CloseHandle(h);
}

// A driver-service stand-in started by the test for instance n (listening on its port),
// with a scenario text; ended with the object.
class DirectInstance
{
public:
    bool Start(int n, const std::string& scenario)
    {
        wchar_t dir[MAX_PATH], path[MAX_PATH];
        ::GetTempPathW(MAX_PATH, dir);
        ::GetTempFileNameW(dir, L"scn", 0, path);
        m_scenario = path;
        std::ofstream(path, std::ios::binary) << scenario;
        m_instance = n;
        if (!m_program.Start(e2e::GetOptions().sim + L"\\KorDrvSys.exe",
                             L"-I" + std::to_wstring(n) + L" -F \"" + m_scenario + L"\" -T 300"))
            return false;
        return e2e::WaitUntil([&] { return IsInstanceRunning(n - 1); }, 10000);
    }
    DWORD Pid() const { return m_program.ProcessId(); }
    ~DirectInstance()
    {
        m_program.Terminate();
        if (!m_scenario.empty())
            ::DeleteFileW(m_scenario.c_str());
        if (m_instance)
            e2e::WaitUntil([&] { return !IsInstanceRunning(m_instance - 1); }, 5000);
    }

private:
    e2e::Program m_program;
    std::wstring m_scenario;
    int m_instance = 0;
};

// The launcher-service stand-in "ZA_Zazuvor", installed and started: control code 130 + n
// starts the driver stand-in for instance n (with the scenario text) and the real monitor
// beside it. Stopped and removed with the object, with the processes it started.
class LauncherService
{
public:
    // driverLifetime: the -T of the driver stand-ins it starts, in seconds.
    bool Start(const std::string& scenario, int driverLifetime = 300)
    {
        const e2e::Options& o = e2e::GetOptions();
        wchar_t dir[MAX_PATH], path[MAX_PATH];
        ::GetTempPathW(MAX_PATH, dir);
        ::GetTempFileNameW(dir, L"svc", 0, path);
        m_scenario = path;
        std::ofstream(path, std::ios::binary) << scenario;
        e2e::Program install;
        if (!install.Start(o.sim + L"\\ZaZazuvor.exe",
                           L"install \"" + o.sim + L"\\KorDrvSys.exe\" \"" + o.kordrv + L"\"") ||
            !install.WaitForExit(30000) || install.ExitCode() != 0)
            return false;
        if (!e2e::RegSetString64(
                L"SYSTEM\\CurrentControlSet\\Services\\ZA_Zazuvor\\Parameters", L"DriverArgs",
                L"-F \"" + m_scenario + L"\" -T " + std::to_wstring(driverLifetime)))
            return false;
        m_manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
        if (!m_manager)
            return false;
        e2e::WaitUntil(
            [&] {
                m_service =
                    ::OpenServiceW(m_manager, L"ZA_Zazuvor",
                                   SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE);
                return m_service != nullptr;
            },
            10000);
        if (!m_service)
            return false;
        // The first start of a service in a fresh prefix can time out: once more.
        for (int attempt = 0; attempt < 2; ++attempt)
            if (::StartServiceW(m_service, 0, nullptr) ||
                ::GetLastError() == ERROR_SERVICE_ALREADY_RUNNING)
                break;
        SERVICE_STATUS_PROCESS st = {};
        DWORD needed = 0;
        bool running = e2e::WaitUntil(
            [&] {
                return ::QueryServiceStatusEx(m_service, SC_STATUS_PROCESS_INFO,
                                              reinterpret_cast<BYTE*>(&st), sizeof(st), &needed) &&
                       st.dwCurrentState == SERVICE_RUNNING;
            },
            20000);
        m_pid = st.dwProcessId;
        return running;
    }
    DWORD Pid() const { return m_pid; }
    // The scenario file the driver stand-ins read when they start (a test may rewrite it).
    const std::wstring& ScenarioPath() const { return m_scenario; }
    // Ends the driver stand-ins and monitors the service started.
    void EndChildren()
    {
        for (const wchar_t* exe : {L"KorDrv.exe", L"KorDrvSys.exe"})
            for (const auto& p : Processes(exe))
                if (m_pid && p.parent == m_pid)
                    EndProcess(p.pid);
    }
    ~LauncherService()
    {
        EndChildren();
        if (m_service) {
            SERVICE_STATUS st;
            ::ControlService(m_service, SERVICE_CONTROL_STOP, &st);
            ::DeleteService(m_service);
            ::CloseServiceHandle(m_service);
        }
        if (m_manager)
            ::CloseServiceHandle(m_manager);
        if (!m_scenario.empty())
            ::DeleteFileW(m_scenario.c_str());
    }

private:
    SC_HANDLE m_manager = nullptr, m_service = nullptr;
    DWORD m_pid = 0;
    std::wstring m_scenario;
};

// `handles_opened` of a running instance, written where the tool reads it.
inline bool SetHandlesOpened(int n, std::uint16_t value)
{
    char name[64];
    std::snprintf(name, sizeof(name), "Global\\KORData%02X", n);
    HANDLE mapping = ::OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
    if (!mapping)
        return false;
    bool system64 = IsWow64System();
    void* view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, DrvToolViewSize(system64));
    if (view) {
        std::memcpy(static_cast<char*>(view) + DrvToolHandlesOpenedOffset(system64), &value, 2);
        ::UnmapViewOfFile(view);
    }
    ::CloseHandle(mapping);
    return view != nullptr;
}

// FirstPort of the driver family in the tool's (32-bit) view; removed with the object.
class FirstPort
{
public:
    explicit FirstPort(DWORD value)
    {
        HKEY key;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Orvanta\\Corvia", 0, nullptr, 0,
                              KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr) == 0) {
            m_ok = ::RegSetValueExW(key, L"FirstPort", 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&value), 4) == 0;
            ::RegCloseKey(key);
        }
    }
    ~FirstPort()
    {
        HKEY key;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Orvanta\\Corvia", 0,
                            KEY_WRITE | KEY_WOW64_32KEY, &key) == 0) {
            ::RegDeleteValueW(key, L"FirstPort");
            ::RegCloseKey(key);
        }
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// A visible dialog of process pid with this caption; null after the time-out.
inline HWND WaitForDialog(DWORD pid, const std::wstring& caption, DWORD timeoutMs = 15000)
{
    HWND found = nullptr;
    e2e::WaitUntil(
        [&] {
            for (HWND h : e2e::TopLevelWindows(L"#32770", pid))
                if (::IsWindowVisible(h) && e2e::WindowText(h) == caption &&
                    ::GetDlgItem(h, IDOK)) {
                    found = h;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

// The tool's profile list (the form view's combo box 1036).
inline HWND ProfileList(HWND frame)
{
    return ::GetDlgItem(::GetDlgItem(frame, 59648), 1036);
}

// Posts a menu command to the frame as the menu does (the frame checks its enabling rule).
inline void Command(HWND frame, UINT id)
{
    ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

inline bool KeyExists(const std::wstring& path)
{
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key))
        return false;
    ::RegCloseKey(key);
    return true;
}

inline std::wstring GetString64(const std::wstring& path, const wchar_t* name)
{
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key))
        return L"<missing>";
    wchar_t buf[512] = L"";
    DWORD type = 0, size = sizeof(buf) - sizeof(wchar_t);
    LONG rc = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    ::RegCloseKey(key);
    return rc == 0 && type == REG_SZ ? std::wstring(buf) : std::wstring(L"<missing>");
}
} // namespace kor_e2e
