// Times the configuration tool's editor on a full profile: the profile switch (the list
// rebuilt from a profile of 64 remote hosts read from the registry) and Save (64 hosts
// written), from outside, as the user's actions arrive.
//
//   editor_timer RUNS PROGRAM
//
// The registry must hold KOR01 and KOR02 with 64 hosts each (startup_timer leaves 9 such
// profiles). A switch is timed from the selection-change notification until the view has
// handled it (a sent message returns then); a Save from its click until the box that reports
// it appears. Prints the median and range of each in milliseconds.
#include "bench_util.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using kor_bench::Median;
using kor_bench::NowMs;
using kor_bench::Widen;

const int kProfileList = 1036; // the editor's profile combo box
const int kHostList = 1000;    // its remote-host list
const int kSaveButton = 3006;


HWND FindVisible(const wchar_t* className, DWORD pid)
{
    for (HWND hWnd = ::FindWindowExW(nullptr, nullptr, className, nullptr); hWnd;
         hWnd = ::FindWindowExW(nullptr, hWnd, className, nullptr)) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hWnd, &owner);
        if (owner == pid && ::IsWindowVisible(hWnd))
            return hWnd;
    }
    return nullptr;
}

struct FindControl {
    int id;
    HWND found;
};
BOOL CALLBACK FindControlProc(HWND hWnd, LPARAM lParam)
{
    auto* f = reinterpret_cast<FindControl*>(lParam);
    if (::GetDlgCtrlID(hWnd) == f->id) {
        f->found = hWnd;
        return FALSE;
    }
    return TRUE;
}
HWND Control(HWND frame, int id)
{
    FindControl f{id, nullptr};
    ::EnumChildWindows(frame, FindControlProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

void Report(const char* what, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("editor: %-34s no measurement\n", what);
        return;
    }
    double median = Median(ms);
    std::printf("editor: %-34s median %8.1f ms (min %.1f, max %.1f, %zu runs)\n", what, median,
                ms.front(), ms.back(), ms.size());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: editor_timer RUNS PROGRAM\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::wstring commandLine = L"\"" + Widen(argv[2]) + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi)) {
        std::fprintf(stderr, "editor_timer: cannot start the tool\n");
        return 1;
    }
    HWND frame = nullptr, combo = nullptr, hosts = nullptr;
    for (double start = NowMs(); NowMs() - start < 60000; ::Sleep(20)) {
        frame = FindVisible(L"OVCnfKorClass", pi.dwProcessId);
        if (frame && (combo = Control(frame, kProfileList)) && (hosts = Control(frame, kHostList)) &&
            ::SendMessageW(hosts, LB_GETCOUNT, 0, 0) > 0)
            break;
        combo = nullptr;
    }
    int status = 0;
    if (!combo) {
        std::fprintf(stderr, "editor_timer: the editor did not show a profile\n");
        status = 1;
    } else {
        HWND view = ::GetParent(combo);
        HWND save = Control(frame, kSaveButton);
        std::vector<double> switches, saves;
        for (int i = 0; i < runs; ++i) {
            // KOR02, then back to KOR01: each switch reads a profile of 64 hosts.
            for (int entry : {1, 0}) {
                ::SendMessageW(combo, CB_SETCURSEL, entry, 0);
                double t0 = NowMs();
                ::SendMessageW(view, WM_COMMAND, MAKEWPARAM(kProfileList, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(combo));
                double t = NowMs() - t0;
                if (::SendMessageW(hosts, LB_GETCOUNT, 0, 0) == 64)
                    switches.push_back(t);
            }
            double t0 = NowMs();
            ::PostMessageW(view, WM_COMMAND, MAKEWPARAM(kSaveButton, BN_CLICKED),
                           reinterpret_cast<LPARAM>(save));
            HWND box = nullptr;
            while (!(box = FindVisible(L"#32770", pi.dwProcessId)) && NowMs() - t0 < 30000)
                ::Sleep(1);
            if (box) {
                saves.push_back(NowMs() - t0);
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                while (FindVisible(L"#32770", pi.dwProcessId) && NowMs() - t0 < 60000)
                    ::Sleep(5);
            }
        }
        Report("profile switch, 64 hosts", switches);
        Report("Save, 64 hosts", saves);
        if (switches.size() != static_cast<size_t>(2 * runs) || saves.size() != static_cast<size_t>(runs))
            status = 1;
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
    }
    if (::WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0)
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return status;
}
