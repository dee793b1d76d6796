// The KALDE mirror frame: request building, reply checks and error texts.
#include "cnfkor/diagnostics/mirror_frame.h"

#include "access/access_services.h"

#include <cstdio>
#include <cstring>

namespace
{
void PutWord(std::uint8_t* p, std::size_t value)
{
    p[0] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    p[1] = static_cast<std::uint8_t>(value & 0xFF);
}

std::size_t GetWord(const std::uint8_t* p)
{
    return (static_cast<std::size_t>(p[0]) << 8) | p[1];
}
} // namespace

std::string MirrorErrorText(std::uint32_t code)
{
    switch (code) {
    case kMirrorErrTimedOut:
        return "Request timed out";
    case kMirrorErrRefused:
        return "Connection refused by remote host";
    case kMirrorErrVeltAddress:
        return "VELT address error";
    case kMirrorErrLength:
    case kMirrorErrTransaction:
    case kMirrorErrProtocol:
    case kMirrorErrUnit:
    case kMirrorErrReplyCode:
    case kMirrorErrEcho:
        return "Invalid response";
    case kMirrorErrClosed:
        return "Connection closed by remote host";
    default:
        break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "Socket error #%lu", static_cast<unsigned long>(code));
    return text;
}

std::size_t BuildMirrorRequest(std::uint8_t local_net, std::uint8_t local_sta,
                               std::uint8_t remote_net, std::uint8_t remote_sta, std::uint16_t gate,
                               std::uint16_t n, std::uint8_t* frame, std::size_t frame_size)
{
    if (frame == nullptr || frame_size <= kMirrorHeaderSize)
        return 0;
    const CAccessServices access;
    DTGR_ADR adr = {};
    adr.length = sizeof adr;
    if (access.Init_def_adr(&adr) < 0 || access.Write_sta(SRCE, &adr, local_sta) < 0 ||
        access.Write_net(SRCE, &adr, local_net) < 0 ||
        access.Write_gate(SRCE, &adr, kMirrorSourceGate) < 0 ||
        access.Write_sta(DEST, &adr, remote_sta) < 0 ||
        access.Write_net(DEST, &adr, remote_net) < 0 ||
        access.Write_gate(DEST, &adr, static_cast<short>(gate)) < 0)
        return 0;

    // Payload: request code, a zero, then n data bytes; more than the datagram buffer can
    // hold is refused before anything is built.
    const std::size_t payload_len = static_cast<std::size_t>(n) + 2;
    if (payload_len > kMirrorDatagramBufferSize)
        return 0;
    std::uint8_t payload[kMirrorDatagramBufferSize];
    payload[0] = kMirrorRequestCode;
    payload[1] = 0x00;
    for (std::size_t i = 0; i < n; ++i)
        payload[2 + i] = MirrorDataByte(i);

    std::uint8_t datagram[kMirrorDatagramBufferSize];
    const short built = access.build(datagram, static_cast<short>(sizeof datagram), &adr, payload,
                                     static_cast<short>(payload_len));
    if (built < 0)
        return 0;
    const std::size_t dtgr_len = static_cast<std::size_t>(built);
    if (kMirrorHeaderSize + dtgr_len > frame_size)
        return 0;
    PutWord(frame + 0, 0);            // transaction id
    PutWord(frame + 2, 1);            // protocol id
    PutWord(frame + 4, dtgr_len + 1); // unit byte + datagram
    frame[6] = 0;                     // unit byte
    std::memcpy(frame + kMirrorHeaderSize, datagram, dtgr_len);
    return kMirrorHeaderSize + dtgr_len;
}

std::uint32_t CheckMirrorReplyHeader(const std::uint8_t* header, std::size_t expected_total)
{
    if (expected_total < kMirrorHeaderSize || GetWord(header + 4) != expected_total - 6)
        return kMirrorErrLength;
    if (GetWord(header + 0) != 0)
        return kMirrorErrTransaction;
    if (GetWord(header + 2) != 1)
        return kMirrorErrProtocol;
    if (header[6] != 0)
        return kMirrorErrUnit;
    return 0;
}

std::uint32_t CheckMirrorReplyDatagram(const std::uint8_t* dtgr, std::size_t len, std::uint16_t n)
{
    if (dtgr == nullptr || len > 0x7FFF)
        return kMirrorErrVeltAddress;
    const CAccessServices access;
    DTGR_ADR adr = {};
    adr.length = sizeof adr;
    const unsigned char* payload = nullptr;
    const short payload_len = access.extract(dtgr, static_cast<short>(len), &adr, &payload);
    if (payload_len < 0 || payload == nullptr)
        return kMirrorErrVeltAddress;
    const std::size_t have = static_cast<std::size_t>(payload_len);
    if (have >= 1 && payload[0] != kMirrorReplyCode)
        return kMirrorErrReplyCode;
    if (have < static_cast<std::size_t>(n) + 1)
        return kMirrorErrEcho;
    for (std::size_t i = 0; i < n; ++i) {
        if (payload[1 + i] != MirrorDataByte(i))
            return kMirrorErrEcho;
    }
    return 0;
}
