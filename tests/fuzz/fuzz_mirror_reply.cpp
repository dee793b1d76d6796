// The mirror reply check on arbitrary bytes. Input: two bytes giving the request size n
// (little-endian, taken modulo 1025), then a reply frame as it came off the wire. The checks
// must never read outside the frame, and a reply they accept must hold the reply code and
// the n data bytes.
#include "cnfkor/diagnostics/mirror_frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint16_t n = static_cast<std::uint16_t>((data[0] | (data[1] << 8)) % 1025);
    const std::uint8_t* frame = data + 2;
    const std::size_t len = size - 2;
    if (len < kMirrorHeaderSize)
        return 0;
    const std::uint32_t header = CheckMirrorReplyHeader(frame, len);
    if (header != 0 && (header < kMirrorErrLength || header > kMirrorErrUnit))
        std::abort();
    const std::uint8_t* dtgr = frame + kMirrorHeaderSize;
    const std::size_t dtgr_len = len - kMirrorHeaderSize;
    const std::uint32_t rc = CheckMirrorReplyDatagram(dtgr, dtgr_len, n);
    if (rc != 0 && rc != kMirrorErrVeltAddress && rc != kMirrorErrReplyCode && rc != kMirrorErrEcho)
        std::abort();
    if (rc == 0) {
        // The payload sits at the end of what was accepted: n + 1 bytes at least.
        if (dtgr_len < static_cast<std::size_t>(n) + 1 + 5)
            std::abort();
    }
    return 0;
}
