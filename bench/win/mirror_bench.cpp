// Mirror requests against a well-behaved remote station, three ways, in one run:
//   CMirrorRequest::Mirror  the tool's request (frame built and reply checked each time)
//   plain Winsock loop      the same platform calls per request: tick count, send, readiness
//                           wait, receive of the header and of the datagram, tick count
//   bare blocking loop      send and the two receives only
// Each way has its own connection, opened before timing. The ways take turns, in an order that
// turns from round to round, so that a change of machine load touches all three alike.
//
//   mirror_bench HOST [ROUNDS] [REQUESTS_PER_ROUND] [SIZE]
#include "cnfkor/diagnostics/mirror_frame.h"
#include "cnfkor/diagnostics/mirror_request.h"

#include "bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using kor_bench::Median;
using kor_bench::NowMs;

constexpr DWORD kTimeout = 2000;

SOCKET Open(const char* host)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return s;
    const DWORD timeout = kTimeout;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kMirrorPort);
    addr.sin_addr.s_addr = inet_addr(host);
    if (connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

bool ReceiveAll(SOCKET s, char* buffer, int count)
{
    for (int got = 0; got < count;) {
        const int n = recv(s, buffer + got, count - got, 0);
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

struct Frames {
    std::vector<std::uint8_t> request;
    std::vector<char> reply;
};

// One request of the plain loop: the platform calls CMirrorRequest makes per request.
bool PlainRequest(SOCKET s, Frames& f, DWORD& roundTrip)
{
    const DWORD start = GetTickCount();
    if (send(s, reinterpret_cast<const char*>(f.request.data()), static_cast<int>(f.request.size()),
             0) != static_cast<int>(f.request.size()))
        return false;
    const int total = static_cast<int>(f.reply.size());
    for (int part :
         {static_cast<int>(kMirrorHeaderSize), total - static_cast<int>(kMirrorHeaderSize)}) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval wait = {static_cast<long>(kTimeout / 1000), 0};
        if (select(0, &readable, nullptr, nullptr, &wait) != 1)
            return false;
        if (!ReceiveAll(s, f.reply.data(), part))
            return false;
    }
    roundTrip = GetTickCount() - start;
    return true;
}

// One request of the bare loop: send, then the header and the datagram.
bool BareRequest(SOCKET s, Frames& f)
{
    if (send(s, reinterpret_cast<const char*>(f.request.data()), static_cast<int>(f.request.size()),
             0) != static_cast<int>(f.request.size()))
        return false;
    const int total = static_cast<int>(f.reply.size());
    return ReceiveAll(s, f.reply.data(), static_cast<int>(kMirrorHeaderSize)) &&
           ReceiveAll(s, f.reply.data(), total - static_cast<int>(kMirrorHeaderSize));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mirror_bench HOST [ROUNDS] [REQUESTS_PER_ROUND] [SIZE]\n");
        return 2;
    }
    const char* host = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    const int perRound = argc > 3 ? std::atoi(argv[3]) : 200;
    const WORD size = static_cast<WORD>(argc > 4 ? std::atoi(argv[4]) : 128);
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return 1;

    Frames frames;
    frames.request.resize(kMirrorFrameBufferSize);
    frames.request.resize(
        BuildMirrorRequest(0, 1, 0, 5, 0, size, frames.request.data(), frames.request.size()));
    frames.reply.resize(MirrorReplyTotal(frames.request.size()));
    // One request each way before timing: it opens the tool's connection, and the plain
    // loop's reply is checked once, so that a station that does not echo cannot pass.
    CMirrorRequest request;
    SOCKET plain = Open(host);
    SOCKET bare = Open(host);
    DWORD roundTrip = 0;
    if (!request.Mirror(host, FALSE, 0x0500, 0, 0x0100, size, kTimeout) ||
        plain == INVALID_SOCKET || bare == INVALID_SOCKET ||
        !PlainRequest(plain, frames, roundTrip) ||
        CheckMirrorReplyDatagram(reinterpret_cast<const std::uint8_t*>(frames.reply.data()),
                                 frames.reply.size() - kMirrorHeaderSize, size) != 0 ||
        !BareRequest(bare, frames)) {
        std::fprintf(stderr, "mirror: no good station at %s:502 (error %lu)\n", host,
                     static_cast<unsigned long>(request.GetErrorCode()));
        return 1;
    }

    // Each round times every way once, in an order that turns from round to round; the
    // ratios are taken per round and their medians reported, so that a burst of load on the
    // machine during one round does not decide the result.
    double total[3] = {0, 0, 0};
    std::vector<double> mirrorToPlain, plainToBare;
    for (int r = 0; r < rounds; ++r) {
        double t[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int way = (r + k) % 3;
            const double t0 = NowMs();
            for (int i = 0; i < perRound; ++i) {
                bool ok = true;
                if (way == 0)
                    ok = request.Mirror(host, FALSE, 0x0500, 0, 0x0100, size, kTimeout) != FALSE;
                else if (way == 1)
                    ok = PlainRequest(plain, frames, roundTrip);
                else
                    ok = BareRequest(bare, frames);
                if (!ok) {
                    std::fprintf(stderr, "mirror: way %d failed (%lu, %d)\n", way,
                                 static_cast<unsigned long>(request.GetErrorCode()),
                                 WSAGetLastError());
                    return 1;
                }
            }
            t[way] = NowMs() - t0;
            total[way] += t[way];
        }
        mirrorToPlain.push_back(t[0] / t[1]);
        plainToBare.push_back(t[1] / t[2]);
    }
    closesocket(plain);
    closesocket(bare);
    const double n = static_cast<double>(rounds) * perRound;
    std::printf(
        "mirror: %d-byte requests to %s:502, %d rounds of %d requests per way, taking turns\n",
        size, host, rounds, perRound);
    std::printf("mirror: CMirrorRequest::Mirror        %8.1f us per request\n", total[0] / n * 1e3);
    std::printf("mirror: plain Winsock loop            %8.1f us per request (tick, send, select, "
                "recv, select, recv, tick)\n",
                total[1] / n * 1e3);
    std::printf("mirror: bare blocking loop            %8.1f us per request (send, recv, recv)\n",
                total[2] / n * 1e3);
    std::printf("mirror: CMirrorRequest / plain loop   %8.3f (median of the rounds; goal: at "
                "most 1.05)\n",
                Median(mirrorToPlain));
    std::printf("mirror: plain loop / bare loop        %8.3f (median of the rounds; what the "
                "readiness waits cost)\n",
                Median(plainToBare));
    WSACleanup();
    return 0;
}
