// Ping engine benchmark: CPing::Ping of a loopback address against a plain loop of
// IcmpCreateFile / IcmpSendEcho / IcmpCloseHandle making the same request (127 data bytes, the
// same reply area), in one run, the two interleaved in rounds so that both see the same
// machine. Prints one line per figure: the median microseconds per request of each and their
// ratio (goal: at most 1.05).
//   ping_bench [REQUESTS_PER_ROUND [ROUNDS]]
#include "cnfkor/diagnostics/ping.h"
#include "cnfkor/diagnostics/test_texts.h"

#include "bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using kor_bench::Median;
using kor_bench::NowMs;

typedef HANDLE(WINAPI* PFN_CREATE)();
typedef BOOL(WINAPI* PFN_CLOSE)(HANDLE);
typedef DWORD(WINAPI* PFN_SEND)(HANDLE, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION, LPVOID, DWORD,
                                DWORD);

template <class Fn> Fn ProcAddress(HMODULE hModule, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(hModule, name)));
}
} // namespace

int main(int argc, char** argv)
{
    const int perRound = argc > 1 ? std::atoi(argv[1]) : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    const WORD size = 128;
    const DWORD timeout = 1000;
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(1, 1), &wsa);

    HMODULE hIcmp = ::LoadLibraryA("ICMP.DLL");
    auto create = ProcAddress<PFN_CREATE>(hIcmp, "IcmpCreateFile");
    auto close = ProcAddress<PFN_CLOSE>(hIcmp, "IcmpCloseHandle");
    auto send = ProcAddress<PFN_SEND>(hIcmp, "IcmpSendEcho");
    if (!create || !close || !send) {
        std::printf("ping_bench: ICMP.DLL missing\n");
        return 1;
    }
    std::vector<std::uint8_t> request(size);
    cnfkor::FillPingRequest(request.data(), size);
    std::vector<std::uint8_t> reply(cnfkor::PingReplyAreaSize(size, sizeof(ICMP_ECHO_REPLY)));
    const IPAddr loopback = ::inet_addr("127.0.0.1");

    std::vector<double> engine, plain;
    int failures = 0;
    CPingResults results;
    auto runEngine = [&] {
        // The engine as the dialog's worker uses it: one engine for the run.
        CPing ping;
        double t0 = NowMs();
        for (int i = 0; i < perRound; ++i)
            failures += ping.Ping("127.0.0.1", FALSE, &results, size, timeout) ? 0 : 1;
        engine.push_back((NowMs() - t0) * 1000 / perRound); // us
    };
    auto runPlain = [&] {
        double t0 = NowMs();
        for (int i = 0; i < perRound; ++i) {
            HANDLE h = create();
            failures += send(h, loopback, request.data(), static_cast<WORD>(size - 1), nullptr,
                             reply.data(), static_cast<DWORD>(reply.size()), timeout)
                            ? 0
                            : 1;
            close(h);
        }
        plain.push_back((NowMs() - t0) * 1000 / perRound);
    };
    // The ratio is taken per round and its median reported, so that a burst of load on the
    // machine during one round does not decide the result.
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        // Each goes first in every other round, so neither profits from the other's warm-up.
        if (r % 2) {
            runPlain();
            runEngine();
        } else {
            runEngine();
            runPlain();
        }
        ratios.push_back(engine.back() / plain.back());
    }
    double e = Median(engine), p = Median(plain);
    std::printf("ping engine: %.1f us per request (median of %d rounds of %d)\n", e, rounds,
                perRound);
    std::printf("plain IcmpCreateFile/IcmpSendEcho/IcmpCloseHandle loop: %.1f us per request\n", p);
    std::printf("ratio engine / plain loop: %.3f (median of the rounds; goal: at most 1.05)\n",
                Median(ratios));
    std::printf("failed requests: %d\n", failures);
    ::FreeLibrary(hIcmp);
    ::WSACleanup();
    return failures ? 1 : 0;
}
