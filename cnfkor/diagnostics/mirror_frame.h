// The KALDE mirror frame on TCP port 502: building a request and checking a reply. Pure
// (no <windows.h>), used by CMirrorRequest and by the remote-station stand-in.
//
// A frame is a 7-byte header followed by a VELT datagram (address section, then payload).
// Header fields, 16-bit big-endian:
//   0  transaction id   request 0; reply must be 0
//   2  protocol id      request 1; reply must be 1
//   4  length           bytes after this field (unit byte + datagram)
//   6  unit byte        request 0; reply must be 0
// Request payload: 0xFA, 0x00, then the n data bytes 00 01 02 ... (index mod 256).
// Reply payload:   0xFB, then the same n data bytes; the reply datagram is one byte shorter
// than the request's, so its length field equals the request's datagram length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::uint16_t kMirrorPort = 502;
constexpr std::size_t kMirrorHeaderSize = 7;
// Room for the request datagram; a larger one is refused.
constexpr std::size_t kMirrorDatagramBufferSize = 1177;
constexpr std::size_t kMirrorFrameBufferSize = kMirrorHeaderSize + kMirrorDatagramBufferSize;
constexpr std::uint8_t kMirrorRequestCode = 0xFA;
constexpr std::uint8_t kMirrorReplyCode = 0xFB;
// The gate the request is sent from.
constexpr std::uint8_t kMirrorSourceGate = 1;

// Error codes of a failed request (besides the platform's socket errors).
enum : std::uint32_t {
    kMirrorErrNoMemory = 14,
    kMirrorErrAddressNotAvailable = 10049, // the profile's adapter is not a local address
    kMirrorErrTimedOut = 10060,
    kMirrorErrRefused = 10061,
    kMirrorErrVeltAddress = 12000,
    kMirrorErrLength = 12201,
    kMirrorErrTransaction = 12202,
    kMirrorErrProtocol = 12203,
    kMirrorErrUnit = 12204,
    kMirrorErrReplyCode = 12205,
    kMirrorErrEcho = 12206,
    kMirrorErrClosed = 12207,
};

// The text shown after "ERROR: " for an error code.
std::string MirrorErrorText(std::uint32_t code);

// Writes the request frame (header and datagram) from the local address (network, station)
// and gate 1 to the remote address (network, station) and gate, with n data bytes, into
// `frame` of `frame_size` bytes. Returns the frame length (datagram length + 7), or 0 when
// an address value is out of range or the datagram does not fit kMirrorDatagramBufferSize
// (error 12000), or when `frame` is too small for it.
std::size_t BuildMirrorRequest(std::uint8_t local_net, std::uint8_t local_sta,
                               std::uint8_t remote_net, std::uint8_t remote_sta, std::uint16_t gate,
                               std::uint16_t n, std::uint8_t* frame, std::size_t frame_size);

// Bytes of the whole reply frame expected for a request frame of `request_len` bytes
// (request datagram length + 6).
inline std::size_t MirrorReplyTotal(std::size_t request_len)
{
    return request_len - 1;
}

// Checks the 7 reply header bytes against the expected reply frame length, in this order:
// length field (12201), transaction id (12202), protocol id (12203), unit byte (12204).
// Returns 0 when all hold.
std::uint32_t CheckMirrorReplyHeader(const std::uint8_t* header, std::size_t expected_total);

// Checks a reply datagram of `len` bytes for a request with n data bytes: its address
// section must be readable within `len` bytes (12000), its payload must start with 0xFB
// (12205) and go on with the n data bytes sent (12206; also when it is shorter). Reads no
// byte at or past `len`. Returns 0 when the reply is good.
std::uint32_t CheckMirrorReplyDatagram(const std::uint8_t* dtgr, std::size_t len, std::uint16_t n);

// The data byte at index i of a request.
inline std::uint8_t MirrorDataByte(std::size_t i)
{
    return static_cast<std::uint8_t>(i & 0xFF);
}
