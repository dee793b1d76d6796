// Survey benchmark, in one run, a line per figure:
//   1. a pass over 64 hosts of which 8 are silent, against the same pass over one silent host
//      alone (goal: at most 1.3x; the hosts one after the other would take 8x);
//   2. the survey's requests to a well-behaved host against the single-host engines' (the
//      same pings and mirror requests made by CPing and CMirrorRequest in a loop), per request
//      (goal: at most 1.1x);
//   3. with CNFKOR_EXE given, the tool's main window's answer to a message while its survey
//      dialog runs passes over the 64 hosts: the 99th percentile of the answer times (goal:
//      under 50 ms).
// The stations are those of bench/survey.sh: 127.0.1.1 to 127.0.1.64, every eighth silent.
//
//   survey_bench [ROUNDS] [CNFKOR_EXE]
#include "cnfkor/diagnostics/mirror_request.h"
#include "cnfkor/diagnostics/ping.h"
#include "cnfkor/diagnostics/survey_run.h"

#include "bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using kor_bench::Median;
using kor_bench::NowMs;

constexpr int kHosts = 64;
constexpr int kSilentEvery = 8; // hosts 8, 16, ... 64 are silent

_ADDRESSASSOC Host(int i) // i from 1
{
    _ADDRESSASSOC host = {};
    std::snprintf(host.Id, sizeof(host.Id), "ST%02d", i);
    host.Ip = (127u << 24) | (0u << 16) | (1u << 8) | static_cast<unsigned>(i);
    host.Velt = static_cast<WORD>((i << 8) | 1);
    return host;
}

bool Silent(int i)
{
    return i % kSilentEvery == 0;
}

// Milliseconds of one survey run over the hosts, one pass.
double TimePass(const std::vector<_ADDRESSASSOC>& hosts, const SurveySettings& settings,
                std::vector<cnfkor::SurveyHostRow>* rows = nullptr)
{
    auto run = std::make_shared<CSurveyRun>(hosts, settings);
    const double t0 = NowMs();
    if (!run->Start(1, nullptr, 0, 0))
        return -1;
    run->Wait(INFINITE);
    const double t = NowMs() - t0;
    if (rows)
        *rows = run->CopyRows();
    return t;
}

// The same requests through the engines, one after the other, on a worker thread of their own,
// as the single-host dialogs make them.
double TimeSingle(const _ADDRESSASSOC& host, const SurveySettings& s)
{
    const std::string target = cnfkor::FormatHostIp(host.Ip);
    double elapsed = 0;
    std::thread worker([&] {
        const double t0 = NowMs();
        CPing ping;
        CPingResults results;
        for (int i = 0; i < s.wPingCount; ++i)
            ping.Ping(target.c_str(), FALSE, &results, s.wPingSize, s.wPingTimeout * 1000u);
        CMirrorRequest mirror;
        for (int i = 0; i < s.wMirrorCount; ++i)
            mirror.Mirror(target.c_str(), FALSE, host.Velt, 0, s.wLocalVelt, s.wMirrorSize,
                          s.wMirrorTimeout * 1000u);
        elapsed = NowMs() - t0;
    });
    worker.join();
    return elapsed;
}

// --- the tool's main window during a survey -----------------------------------------------

bool SetDword64(const std::wstring& key, const wchar_t* name, DWORD value)
{
    HKEY h = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0,
                          KEY_WRITE | KEY_WOW64_64KEY, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = ::RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                     sizeof(value)) == ERROR_SUCCESS;
    ::RegCloseKey(h);
    return ok;
}

bool SetString64(const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    HKEY h = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0,
                          KEY_WRITE | KEY_WOW64_64KEY, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok =
        ::RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    ::RegCloseKey(h);
    return ok;
}

const wchar_t kAppKey[] = L"Software\\Orvanta\\CNFKOR";

bool SeedProfile()
{
    const std::wstring local = std::wstring(kAppKey) + L"\\Localhost1";
    const std::wstring conn = std::wstring(kAppKey) + L"\\Connections1";
    bool ok = SetDword64(local, L"Velt", 0x0100) && SetDword64(local, L"Adapter", 0) &&
              SetDword64(local, L"IpFixed", 0) && SetString64(local, L"AdapterName", L"{bench}") &&
              SetDword64(conn, L"Number", kHosts);
    for (int i = 0; ok && i < kHosts; ++i) {
        wchar_t name[32], text[32];
        std::swprintf(name, 32, L"Id%02d", i);
        std::swprintf(text, 32, L"ST%02d", i + 1);
        ok = SetString64(conn, name, text);
        std::swprintf(name, 32, L"NoDyn%02d", i);
        ok = ok && SetDword64(conn, name, 0);
        std::swprintf(name, 32, L"UseDNS%02d", i);
        ok = ok && SetDword64(conn, name, 0);
        std::swprintf(name, 32, L"Velt%02d", i);
        ok = ok && SetDword64(conn, name, static_cast<DWORD>(((i + 1) << 8) | 1));
        std::swprintf(name, 32, L"Ip%02d", i);
        std::swprintf(text, 32, L"127.0.1.%d", i + 1);
        ok = ok && SetString64(conn, name, text);
    }
    const wchar_t* sections[] = {L"Mirror", L"Ping"};
    for (const wchar_t* section : sections) {
        const std::wstring key = std::wstring(kAppKey) + L"\\" + section;
        ok = ok && SetDword64(key, L"Count", 2) && SetDword64(key, L"Size", 128) &&
             SetDword64(key, L"Timeout", 1);
    }
    return ok;
}

struct Find {
    DWORD pid;
    const wchar_t* className;
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK FindOne(HWND hWnd, LPARAM lParam)
{
    auto* f = reinterpret_cast<Find*>(lParam);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hWnd, &owner);
    wchar_t cls[64] = {}, text[128] = {};
    ::GetClassNameW(hWnd, cls, 64);
    ::GetWindowTextW(hWnd, text, 128);
    if (owner == f->pid && ::IsWindowVisible(hWnd) && std::wcscmp(cls, f->className) == 0 &&
        (!f->caption || std::wcscmp(text, f->caption) == 0)) {
        f->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindTopLevel(DWORD pid, const wchar_t* className, const wchar_t* caption)
{
    Find find = {pid, className, caption, nullptr};
    ::EnumWindows(FindOne, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

template <class F> HWND WaitFor(F find, DWORD timeoutMs)
{
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (HWND h = find())
            return h;
        ::Sleep(50);
    }
    return nullptr;
}

// The 99th percentile of the main window's answer to WM_NULL while the survey dialog repeats
// passes; -1 when the tool could not be driven.
double AnswerP99(const std::wstring& exe, int seconds)
{
    if (!SeedProfile())
        return -1;
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi))
        return -1;
    double p99 = -1;
    HWND frame =
        WaitFor([&] { return FindTopLevel(pi.dwProcessId, L"OVCnfKorClass", nullptr); }, 60000);
    HWND dialog = nullptr;
    if (frame) {
        ::Sleep(1000); // the window is up and its start-up work done
        ::PostMessageW(frame, WM_COMMAND, 3100, 0);
        dialog = WaitFor(
            [&] { return FindTopLevel(pi.dwProcessId, L"#32770", L"STATIONS SURVEY"); }, 15000);
    }
    if (dialog) {
        ::SendMessageW(::GetDlgItem(dialog, 4105), BM_SETCHECK, BST_CHECKED, 0);
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(4106, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 4106)));
        ::Sleep(500);
        std::vector<double> answers;
        const double end = NowMs() + seconds * 1000.0;
        while (NowMs() < end) {
            DWORD_PTR result = 0;
            const double t0 = NowMs();
            ::SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            answers.push_back(NowMs() - t0);
            ::Sleep(10);
        }
        std::sort(answers.begin(), answers.end());
        if (!answers.empty()) {
            p99 = answers[std::min(answers.size() - 1, answers.size() * 99 / 100)];
            std::printf("survey: main window's answers during passes: %zu, median %.1f ms, "
                        "p99 %.1f ms, longest %.1f ms\n",
                        answers.size(), answers[answers.size() / 2], p99, answers.back());
        }
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        WaitFor([&] { return ::IsWindow(dialog) ? nullptr : frame; }, 5000);
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
    }
    if (::WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0)
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return p99;
}
} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::wstring exe = argc > 2 ? kor_bench::Widen(argv[2]) : std::wstring();
    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return 1;

    SurveySettings settings;
    settings.wLocalVelt = 0x0100;
    settings.wPingCount = settings.wMirrorCount = 2;
    settings.wPingSize = settings.wMirrorSize = 128;
    settings.wPingTimeout = settings.wMirrorTimeout = 1;
    std::vector<_ADDRESSASSOC> all, silent;
    for (int i = 1; i <= kHosts; ++i)
        all.push_back(Host(i));
    silent.push_back(Host(kSilentEvery));

    // The stations answer as they should before anything is timed.
    std::vector<cnfkor::SurveyHostRow> rows;
    TimePass(all, settings, &rows);
    for (int i = 1; i <= kHosts; ++i) {
        const cnfkor::SurveyState state = cnfkor::StateOf(rows[static_cast<size_t>(i - 1)].stats);
        const cnfkor::SurveyState want =
            Silent(i) ? cnfkor::SurveyState::SomeLost : cnfkor::SurveyState::AllAnswered;
        if (state != want) {
            std::fprintf(stderr, "survey: host 127.0.1.%d is not as expected (state %d)\n", i,
                         static_cast<int>(state));
            return 1;
        }
    }

    // 1. All hosts against the silent one alone, taking turns.
    std::vector<double> passRatios;
    double allMs = 0, oneMs = 0;
    for (int r = 0; r < rounds; ++r) {
        const double a = TimePass(all, settings), o = TimePass(silent, settings);
        passRatios.push_back(a / o);
        allMs += a;
        oneMs += o;
    }
    std::printf("survey: pass over %d hosts (%d silent): %.0f ms, one silent host: %.0f ms\n",
                kHosts, kHosts / kSilentEvery, allMs / rounds, oneMs / rounds);
    const double r1 = Median(passRatios);

    // 2. A well-behaved host: the survey's requests against the engines' own.
    SurveySettings many = settings;
    many.wPingCount = many.wMirrorCount = 400;
    std::vector<double> requestRatios;
    double surveyMs = 0, singleMs = 0;
    const std::vector<_ADDRESSASSOC> good = {Host(1)};
    for (int r = 0; r < 3 * rounds; ++r) {
        double s = 0, e = 0;
        if (r % 2) {
            e = TimeSingle(good[0], many);
            s = TimePass(good, many);
        } else {
            s = TimePass(good, many);
            e = TimeSingle(good[0], many);
        }
        requestRatios.push_back(s / e);
        surveyMs += s;
        singleMs += e;
    }
    const int requests = many.wPingCount + many.wMirrorCount;
    std::printf("survey: per request %.3f ms, single-host engines %.3f ms\n",
                surveyMs / (3 * rounds) / requests, singleMs / (3 * rounds) / requests);
    const double r2 = Median(requestRatios);

    // 3. The tool's answer during passes.
    double p99 = -1;
    if (!exe.empty()) {
        p99 = AnswerP99(exe, 15);
        if (p99 < 0)
            std::fprintf(stderr, "survey: the tool could not be driven\n");
    }
    if (p99 >= 0)
        std::printf("survey: %d hosts / one silent host = %.2fx, request / single = %.2fx, "
                    "answer p99 = %.0f ms\n",
                    kHosts, r1, r2, p99);
    else
        std::printf("survey: %d hosts / one silent host = %.2fx, request / single = %.2fx, "
                    "answer p99 = n/a ms\n",
                    kHosts, r1, r2);
    return 0;
}
