// Times the start-up of Windows programs: from CreateProcess to the moment their main window
// (found by class) is visible. The programs are started in turn, runs times each, so that
// all see the same machine state; each is closed (WM_CLOSE) before the next start.
//
//   startup_timer RUNS PROGRAM CLASS HOSTS LABEL [PROGRAM CLASS HOSTS LABEL ...]
//
// HOSTS >= 0: before each start of that program the configuration tool's registry holds
// profiles KOR01..KOR09 with HOSTS remote hosts each (written here, outside the timing);
// -1 leaves the registry alone. LABEL names the line.
//
// Prints one line per target: the first start (often slower: caches and the Wine desktop
// process) and, over the other runs, median, minimum and maximum in milliseconds; then
//   median LABEL medianms
// per target, for the script to compute its ratios.
#include "bench_util.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using kor_bench::Median;
using kor_bench::NowMs;
using kor_bench::Widen;

struct Target {
    std::wstring program;
    std::wstring windowClass;
    int hosts;
    std::string label;
    std::vector<double> ms; // one per run; -1 when the window never came
};


HWND VisibleWindow(const std::wstring& windowClass, DWORD pid)
{
    for (HWND hWnd = ::FindWindowExW(nullptr, nullptr, windowClass.c_str(), nullptr); hWnd;
         hWnd = ::FindWindowExW(nullptr, hWnd, windowClass.c_str(), nullptr)) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hWnd, &owner);
        if (owner == pid && ::IsWindowVisible(hWnd))
            return hWnd;
    }
    return nullptr;
}

const char kAppKey[] = "Software\\Orvanta\\CNFKOR";

bool SetDword(HKEY key, const char* name, DWORD value)
{
    return ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value) == ERROR_SUCCESS;
}
bool SetText(HKEY key, const char* name, const char* text)
{
    return ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                            static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

// Profiles KOR01..KOR09 with `hosts` remote hosts each, replacing the whole configuration.
bool WriteConfiguration(int hosts)
{
    // The tool's configuration is in the 64-bit view; this program is 32-bit.
    HKEY company = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orvanta", 0,
                        KEY_ALL_ACCESS | KEY_WOW64_64KEY, &company) == ERROR_SUCCESS) {
        ::RegDeleteTreeA(company, "CNFKOR");
        ::RegCloseKey(company);
    }
    HKEY app = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAppKey, 0, nullptr, 0,
                          KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &app, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (int n = 1; n <= 9 && ok; ++n) {
        char name[32];
        HKEY key = nullptr;
        std::snprintf(name, sizeof name, "Localhost%d", n);
        ok = ::RegCreateKeyExA(app, name, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                               nullptr, &key, nullptr) == ERROR_SUCCESS;
        if (!ok)
            break;
        ok = SetDword(key, "Velt", static_cast<DWORD>((n << 8) | 1)) && SetDword(key, "Adapter", 0) &&
             SetDword(key, "IpFixed", 0) &&
             SetText(key, "AdapterName", "{4D36E972-E325-11CE-BFC1-08002BE10318}");
        ::RegCloseKey(key);
        std::snprintf(name, sizeof name, "Connections%d", n);
        ok = ok && ::RegCreateKeyExA(app, name, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                                     nullptr, &key, nullptr) == ERROR_SUCCESS;
        if (!ok)
            break;
        ok = SetDword(key, "Number", static_cast<DWORD>(hosts));
        for (int i = 0; i < hosts && ok; ++i) {
            char value[32], text[32];
            std::snprintf(value, sizeof value, "Id%02d", i);
            std::snprintf(text, sizeof text, "HOST%d_%02d", n, i);
            ok = SetText(key, value, text);
            std::snprintf(value, sizeof value, "NoDyn%02d", i);
            ok = ok && SetDword(key, value, 0);
            std::snprintf(value, sizeof value, "UseDNS%02d", i);
            ok = ok && SetDword(key, value, 0);
            std::snprintf(value, sizeof value, "Velt%02d", i);
            ok = ok && SetDword(key, value, static_cast<DWORD>(((i + 1) << 8) | n));
            std::snprintf(value, sizeof value, "Ip%02d", i);
            std::snprintf(text, sizeof text, "10.%d.%d.%d", n, i / 250, i % 250 + 1);
            ok = ok && SetText(key, value, text);
        }
        ::RegCloseKey(key);
    }
    ::RegCloseKey(app);
    return ok;
}

// One start: the time to a visible window in ms, or -1 (after 60 s).
double TimeOneStart(const Target& target)
{
    std::wstring commandLine = L"\"" + target.program + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    double start = NowMs();
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi))
        return -1;
    HWND hWnd = nullptr;
    double elapsed = -1;
    while (NowMs() - start < 60000) {
        if ((hWnd = VisibleWindow(target.windowClass, pi.dwProcessId)) != nullptr) {
            elapsed = NowMs() - start;
            break;
        }
        if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
            break;
        ::Sleep(1);
    }
    if (hWnd)
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
        ::TerminateProcess(pi.hProcess, 1);
        ::WaitForSingleObject(pi.hProcess, 10000);
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6 || (argc - 2) % 4 != 0) {
        std::fprintf(stderr,
                     "usage: startup_timer RUNS PROGRAM CLASS HOSTS LABEL [PROGRAM CLASS HOSTS LABEL ...]\n");
        return 2;
    }
    int runs = std::max(2, std::atoi(argv[1]));
    std::vector<Target> targets;
    for (int i = 2; i + 3 < argc; i += 4)
        targets.push_back({Widen(argv[i]), Widen(argv[i + 1]), std::atoi(argv[i + 2]), argv[i + 3], {}});

    for (int run = 0; run < runs; ++run) {
        for (Target& target : targets) {
            if (target.hosts >= 0 && !WriteConfiguration(target.hosts)) {
                std::fprintf(stderr, "startup_timer: cannot write the configuration\n");
                return 1;
            }
            target.ms.push_back(TimeOneStart(target));
        }
    }

    std::printf("%-28s %10s %10s %10s %10s %6s\n", "program (ms to visible)", "first", "median",
                "min", "max", "runs");
    int status = 0;
    for (const Target& target : targets) {
        std::vector<double> rest(target.ms.begin() + 1, target.ms.end());
        bool failed =
            std::any_of(target.ms.begin(), target.ms.end(), [](double v) { return v < 0; });
        double median = Median(rest);
        std::printf("%-28s %10.1f %10.1f %10.1f %10.1f %6d%s\n", target.label.c_str(),
                    target.ms.front(), median, rest.front(), rest.back(), runs,
                    failed ? "  (a start failed)" : "");
        if (failed)
            status = 1;
    }
    for (const Target& target : targets) {
        std::vector<double> rest(target.ms.begin() + 1, target.ms.end());
        double median = Median(rest);
        std::printf("median %s %.1f\n", target.label.c_str(), median);
    }
    return status;
}
