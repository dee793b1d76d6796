// Stand-in for remote VELT stations: answers KALDE mirror requests on TCP port 502 of the
// loopback addresses given on the command line, each address with a behaviour of its own,
// so that every outcome of a mirror test can be produced. Runs until it is terminated (or
// its -T lifetime runs out).
#include <winsock2.h>
#include <windows.h>

#include <share.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "access/access_services.h"
#include "cnfkor/diagnostics/mirror_frame.h"

namespace
{

// Printed by Usage to standard error whenever an argument cannot be parsed or no address is given;
// the behaviour names listed here are the ones kBehaviours accepts.
const char kUsage[] =
    "usage: RemoteStation.exe [-L log] [-D ms] [-T seconds] ADDRESS[=BEHAVIOUR] ...\n"
    "Answers KALDE mirror requests on TCP port 502 of each ADDRESS (127.x.y.z).\n"
    "BEHAVIOUR (default good):\n"
    "  good     echoes every request\n"
    "  slow     echoes after the -D delay (default 11000 ms, past the longest time-out)\n"
    "  silent   reads requests and never answers\n"
    "  close    reads the first request and closes the connection without an answer\n"
    "  tid      reply with transaction id 1\n"
    "  proto    reply with protocol id 0\n"
    "  length   reply length field one more than expected (and one more byte)\n"
    "  unit     reply unit byte 1\n"
    "  code     reply code 0xFC instead of 0xFB\n"
    "  data     one data byte of the echo changed\n"
    "  pieces   good reply, sent in several pieces 20 ms apart\n"
    "  half     sends the first half of each reply and stalls (keeps the connection open)\n"
    "  deaf     never answers a connection: its backlog is kept full and nothing is accepted\n"
    "  -L  appends the event lines to this file instead of standard output: '<address>\n"
    "      ready', '<address> open #k', '<address> request #k <hex bytes>', '<address> end #k'\n"
    "An address with no listener refuses connections. Port 502 needs root on Linux.\n";

enum class Behaviour {
    good,
    slow,
    silent,
    close,
    tid,
    proto,
    length,
    unit,
    code,
    data,
    pieces,
    half,
    deaf
};

// Name-to-behaviour table searched linearly by ParseStation with an exact, case-sensitive match on
// the text after '='.
const struct {
    const char* name;
    Behaviour behaviour;
} kBehaviours[] = {
    {"good", Behaviour::good},     {"slow", Behaviour::slow},     {"silent", Behaviour::silent},
    {"close", Behaviour::close},   {"tid", Behaviour::tid},       {"proto", Behaviour::proto},
    {"length", Behaviour::length}, {"unit", Behaviour::unit},     {"code", Behaviour::code},
    {"data", Behaviour::data},     {"pieces", Behaviour::pieces}, {"half", Behaviour::half},
    {"deaf", Behaviour::deaf},
};

// One listening address; listener is set by OpenListener and stays INVALID_SOCKET until then.
struct Station {
    std::string address;
    Behaviour behaviour = Behaviour::good;
    SOCKET listener = INVALID_SOCKET;
};

// Null means Log writes to standard output; main sets it only when -L is given.
FILE* g_log;
std::mutex g_logLock;
// Milliseconds Serve sleeps before each reply of a slow station; -D overrides it.
DWORD g_slowDelay = 11000;
// Connection counter shared by all stations and bumped atomically in Listen, so the #k serials in
// the log number connections across the whole process, starting at 1.
LONG g_connections;

void Log(const std::string& line)
{
    // To the log file when there is one, else to standard output. (A process started
    // without a console of its own can stall on long console writes under Wine.)
    std::lock_guard<std::mutex> hold(g_logLock);
    // The lock keeps lines from concurrent Serve threads from interleaving; the flush makes each
    // line visible to a reader of the file at once.
    FILE* out = g_log ? g_log : stdout;
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char part[4];
    // part holds a space, two hex digits and the terminator; only the first byte goes without a
    // leading space, so {0x0A, 0xFF} gives "0A FF".
    for (std::uint8_t b : bytes) {
        std::snprintf(part, sizeof part, text.empty() ? "%02X" : " %02X", b);
        text += part;
    }
    return text;
}

bool ReceiveAll(SOCKET s, std::uint8_t* buffer, int count)
{
    int got = 0;
    while (got < count) {
        const int n = recv(s, reinterpret_cast<char*>(buffer) + got, count - got, 0);
        // Zero (peer closed) and SOCKET_ERROR both end the read, so a partial frame is reported as
        // failure.
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

bool SendAll(SOCKET s, const std::uint8_t* data, int count)
{
    int sent = 0;
    while (sent < count) {
        const int n = send(s, reinterpret_cast<const char*>(data) + sent, count - sent, 0);
        if (n == SOCKET_ERROR)
            return false;
        sent += n;
    }
    return true;
}

// The reply to a request datagram: the addresses swapped, then 0xFB and the data bytes.
// Empty when the datagram is not a mirror request.
std::vector<std::uint8_t> MakeReply(const std::vector<std::uint8_t>& dtgr)
{
    const CAccessServices access;
    DTGR_ADR request = {};
    request.length = sizeof request;
    const unsigned char* payload = nullptr;
    const short payload_len =
        access.extract(dtgr.data(), static_cast<short>(dtgr.size()), &request, &payload);
    // Only a payload starting with the request code followed by a zero byte is answered; those two
    // bytes are dropped and the reply code put in front, so {request code, 0, 0x11, 0x22} gives
    // the body {reply code, 0x11, 0x22}.
    if (payload_len < 2 || payload[0] != kMirrorRequestCode || payload[1] != 0)
        return {};
    DTGR_ADR answer = {};
    answer.length = sizeof answer;
    access.Init_def_adr(&answer);
    answer.srce_net = request.dest_net;
    answer.srce_sta = request.dest_sta;
    answer.srce_gate = request.dest_gate;
    answer.dest_net = request.srce_net;
    answer.dest_sta = request.srce_sta;
    answer.dest_gate = request.srce_gate;
    std::vector<std::uint8_t> body;
    body.push_back(kMirrorReplyCode);
    body.insert(body.end(), payload + 2, payload + payload_len);
    // Room for the header, the largest datagram and 32 bytes of slack; build returns a negative
    // count on failure, which Serve treats like a non-mirror request.
    std::vector<std::uint8_t> reply(kMirrorHeaderSize + kMirrorDatagramBufferSize + 32);
    const short built = access.build(reply.data() + kMirrorHeaderSize,
                                     static_cast<short>(reply.size() - kMirrorHeaderSize), &answer,
                                     body.data(), static_cast<short>(body.size()));
    if (built < 0)
        return {};
    reply.resize(kMirrorHeaderSize + static_cast<std::size_t>(built));
    // The length field counts byte 6 plus the datagram, matching Serve, which reads length - 1
    // bytes after the header: a 20-byte datagram gives length 21, so bytes 4 and 5 are 0x00 and
    // 0x15.
    const std::size_t length = static_cast<std::size_t>(built) + 1;
    // Bytes 0–1 are the transaction id (0) and 2–3 the protocol id (1); byte 6 is the unit byte
    // (0). These are the bytes the tid, proto and unit cases of Spoil change.
    reply[0] = 0;
    reply[1] = 0;
    reply[2] = 0;
    reply[3] = 1;
    reply[4] = static_cast<std::uint8_t>(length >> 8);
    reply[5] = static_cast<std::uint8_t>(length & 0xFF);
    reply[6] = 0;
    return reply;
}

// Spoils a good reply the way the behaviour asks; false when nothing is to be sent.
bool Spoil(Behaviour behaviour, std::vector<std::uint8_t>& reply)
{
    // Precondition: reply is non-empty, which Serve guarantees by returning before Spoil on an
    // empty reply.
    const std::size_t last = reply.size() - 1;
    switch (behaviour) {
    case Behaviour::silent:
    case Behaviour::close:
        return false;
    case Behaviour::tid:
        reply[1] = 1;
        break;
    case Behaviour::proto:
        reply[3] = 0;
        break;
    case Behaviour::length: {
        // Worked case: a field of 21 becomes 22, and one zero byte is appended so the frame really
        // is that long.
        const std::size_t length = ((reply[4] << 8) | reply[5]) + 1;
        reply[4] = static_cast<std::uint8_t>(length >> 8);
        reply[5] = static_cast<std::uint8_t>(length & 0xFF);
        reply.push_back(0);
        break;
    }
    case Behaviour::unit:
        reply[6] = 1;
        break;
    case Behaviour::code:
    case Behaviour::data: {
        // The reply code sits right after the address section.
        const CAccessServices access;
        const unsigned char* p = nullptr;
        const short n =
            access.extract(reply.data() + kMirrorHeaderSize,
                           static_cast<short>(reply.size() - kMirrorHeaderSize), nullptr, &p);
        if (n < 1)
            return false;
        // p points into reply, so this is the reply code's offset in the whole frame; the data
        // case needs n >= 2, a data byte after the code.
        const std::size_t at = static_cast<std::size_t>(p - reply.data());
        if (behaviour == Behaviour::code)
            reply[at] = 0xFC;
        else if (n >= 2)
            reply[last] ^= 0x01; // the last data byte
        break;
    }
    default:
        break;
    }
    return true;
}

void Serve(Station* station, SOCKET s, LONG serial)
{
    const std::string who = station->address + " ";
    const std::string id = " #" + std::to_string(serial);
    Log(who + "open" + id);
    for (;;) {
        // Each pass reads one frame: the fixed header, then the rest whose size comes from bytes
        // 4–5.
        std::vector<std::uint8_t> frame(kMirrorHeaderSize);
        if (!ReceiveAll(s, frame.data(), static_cast<int>(kMirrorHeaderSize)))
            break;
        const int length = (frame[4] << 8) | frame[5];
        // Zero would make length - 1 negative; the 4096 cap bounds the buffer a peer can make it
        // allocate.
        if (length < 1 || length > 4096) {
            Log(who + "bad header" + id + " " + Hex(frame));
            break;
        }
        frame.resize(kMirrorHeaderSize + static_cast<std::size_t>(length) - 1);
        if (!ReceiveAll(s, frame.data() + kMirrorHeaderSize, length - 1))
            break;
        Log(who + "request" + id + " " + Hex(frame));
        std::vector<std::uint8_t> reply =
            MakeReply(std::vector<std::uint8_t>(frame.begin() + kMirrorHeaderSize, frame.end()));
        if (reply.empty()) {
            Log(who + "not a mirror request" + id);
            break;
        }
        // close reads the request and drops the connection before any reply is built into a send.
        if (station->behaviour == Behaviour::close)
            break;
        // silent lands here: the reply is discarded and the loop waits for the next request on the
        // same connection.
        if (!Spoil(station->behaviour, reply))
            continue;
        // The sleep blocks this connection's thread, so further requests on it are not read until
        // the reply is sent.
        if (station->behaviour == Behaviour::slow)
            Sleep(g_slowDelay);
        bool sent = true;
        if (station->behaviour == Behaviour::half) {
            // Header and part of the datagram, then nothing more: the client waits for the
            // rest until its time-out (or until it gives up and closes).
            if (!SendAll(s, reply.data(), static_cast<int>(reply.size() / 2)))
                break;
            Log(who + "half sent" + id);
            continue;
        }
        if (station->behaviour == Behaviour::pieces) {
            BOOL on = TRUE;
            // Without TCP_NODELAY the stack could coalesce the small pieces into one segment.
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
            // Header in two pieces, then the datagram in three.
            const std::size_t d = reply.size() - kMirrorHeaderSize;
            // With d = 20, the datagram is cut at header + 6 and header + 13.
            const std::size_t cuts[] = {0,
                                        3,
                                        kMirrorHeaderSize,
                                        kMirrorHeaderSize + d / 3,
                                        kMirrorHeaderSize + 2 * d / 3,
                                        reply.size()};
            for (std::size_t i = 0; sent && i + 1 < sizeof cuts / sizeof cuts[0]; ++i) {
                // Skips empty pieces, which occur when d is below 3; the 20 ms pause still follows
                // each step.
                if (cuts[i + 1] > cuts[i])
                    sent =
                        SendAll(s, reply.data() + cuts[i], static_cast<int>(cuts[i + 1] - cuts[i]));
                Sleep(20);
            }
        } else {
            sent = SendAll(s, reply.data(), static_cast<int>(reply.size()));
        }
        if (!sent)
            break;
    }
    // Reached on peer close, receive or send failure, a bad header, a non-mirror request or the
    // close behaviour.
    shutdown(s, SD_BOTH);
    closesocket(s);
    Log(who + "end" + id);
}

void Listen(Station* station)
{
    for (;;) {
        SOCKET s = accept(station->listener, nullptr, nullptr);
        // Any accept failure ends this station's accept loop for the rest of the run.
        if (s == INVALID_SOCKET)
            return;
        const LONG serial = InterlockedIncrement(&g_connections);
        // One detached thread per connection, so a stalled slow, silent or half connection does
        // not hold up the others.
        std::thread(Serve, station, s, serial).detach();
    }
}

bool OpenListener(Station& station)
{
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kMirrorPort);
    // The address text was already checked by ParseStation as a 127.x.y.z dotted quad.
    addr.sin_addr.s_addr = inet_addr(station.address.c_str());
    station.listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (station.listener == INVALID_SOCKET)
        return false;
    // A restart right after a run whose station closed first finds the port in TIME_WAIT.
    BOOL on = TRUE;
    setsockopt(station.listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on),
               sizeof on);
    if (bind(station.listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return false;
    // Every behaviour but deaf gets the usual backlog; main starts no accept thread for deaf.
    if (station.behaviour != Behaviour::deaf)
        return listen(station.listener, SOMAXCONN) == 0;
    // The smallest backlog, filled by connections of our own that are never accepted: the
    // system then drops every further connection request, as a host that never answers.
    if (listen(station.listener, 0) != 0)
        return false;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking so connect returns at once, with the handshake still in progress; its
        // result is ignored on purpose.
        SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long nonBlocking = 1;
        if (filler == INVALID_SOCKET || ioctlsocket(filler, FIONBIO, &nonBlocking) != 0)
            return false;
        connect(filler, reinterpret_cast<const sockaddr*>(&addr), sizeof addr); // in progress
    }
    Sleep(300); // the fillers' handshakes end in the backlog
    return true;
}

bool ParseStation(const char* arg, Station& station)
{
    const char* eq = std::strchr(arg, '=');
    station.address.assign(arg, eq ? static_cast<std::size_t>(eq - arg) : std::strlen(arg));
    unsigned a, b, c, d;
    char extra;
    if (std::sscanf(station.address.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 ||
        a != 127 || b > 255 || c > 255 || d > 255)
        return false;
    if (!eq)
        return true;
    for (const auto& k : kBehaviours) {
        if (std::strcmp(eq + 1, k.name) == 0) {
            station.behaviour = k.behaviour;
            return true;
        }
    }
    return false;
}

bool ParseNumber(const char* text, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    // The first-character test rejects empty text, signs and leading spaces, which strtoul would
    // accept; the end test rejects trailing characters such as "12x".
    return text[0] >= '0' && text[0] <= '9' && end && *end == '\0';
}

int Usage()
{
    std::fputs(kUsage, stderr);
    // Exit code 2 marks a command-line error, apart from 1 for log or socket failures.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Station> stations;
    const char* logPath = nullptr;
    unsigned long lifetime = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long value = 0;
        // An option with a missing or non-numeric value falls through to ParseStation, which
        // rejects it, so "-D abc" prints the usage.
        if (arg == "-L" && i + 1 < argc) {
            logPath = argv[++i];
        } else if (arg == "-D" && i + 1 < argc && ParseNumber(argv[i + 1], value)) {
            g_slowDelay = value;
            ++i;
        } else if (arg == "-T" && i + 1 < argc && ParseNumber(argv[i + 1], value)) {
            lifetime = value;
            ++i;
        } else {
            Station station;
            if (!ParseStation(argv[i], station))
                return Usage();
            stations.push_back(station);
        }
    }
    if (stations.empty())
        return Usage();
    if (logPath) {
        // _SH_DENYNO lets other processes read the log while this one appends to it.
        g_log = _fsopen(logPath, "a", _SH_DENYNO);
        if (!g_log) {
            std::fprintf(stderr, "RemoteStation: cannot open the log %s\n", logPath);
            return 1;
        }
    }
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return 1;
    // All listeners are opened before any accept thread runs; one failure ends the process with
    // code 1.
    for (Station& station : stations) {
        if (!OpenListener(station)) {
            Log(station.address + " error: cannot listen on port 502 (" +
                std::to_string(WSAGetLastError()) + ")");
            return 1;
        }
    }
    // The threads take pointers into stations, which is not resized after this point.
    for (Station& station : stations) {
        if (station.behaviour != Behaviour::deaf)
            std::thread(Listen, &station).detach();
        Log(station.address + " ready");
    }
    // -T is in seconds; returning from main ends the process and its detached threads with it.
    if (lifetime)
        Sleep(static_cast<DWORD>(lifetime * 1000));
    else
        Sleep(INFINITE);
    return 0;
}
