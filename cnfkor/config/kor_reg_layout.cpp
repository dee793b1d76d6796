// Names and encodings of the configuration's registry layout.
#include "cnfkor/config/kor_reg_layout.h"

#include "cnfkor/config/address_assoc.h"
#include "shared/drv_block.h"

#include <cstdio>
#include <cstring>

namespace
{

// snprintf that reports a cut or failed result as failure, leaving an empty buffer.
template <class... Args>
bool FormatChecked(char* buf, std::size_t size, const char* format, Args... args)
{
    // A null or zero-sized buffer cannot hold even the terminator, so it fails before snprintf is
    // called.
    if (buf == nullptr || size == 0)
        return false;
    int written = std::snprintf(buf, size, format, args...);
    // snprintf returns the length it would have written, so a result equal to size or more means
    // the text was cut: with size 4, "Ip12" returns 4 and fails.
    if (written < 0 || static_cast<std::size_t>(written) >= size) {
        buf[0] = '\0';
        return false;
    }
    return true;
}

// Clears the buffer where it can, so a rejected argument never leaves an earlier name in it.
bool Fail(char* buf, std::size_t size)
{
    if (buf != nullptr && size > 0)
        buf[0] = '\0';
    return false;
}

bool IsBlank(char c)
{
    // These are the six characters isspace accepts in the C locale, which the %i conversion skips
    // before a number.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // 99 is above every base used (8, 10, 16), so any non-digit ends the digit loop.
    return 99;
}

// One "%i" conversion at *p: advances *p past the number and sets *value on success. As the
// C conversion does, an input like "0x" or "-" that only starts a number is a failure.
bool ScanInteger(const char** p, std::uint32_t* value)
{
    const char* s = *p;
    while (IsBlank(*s))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    unsigned base = 10;
    // As with %i, a leading 0x selects hex and a leading 0 selects octal: "010" reads as 8, and
    // "08" stops after the 0 with value 0.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    } else if (s[0] == '0') {
        base = 8;
    }
    const char* digits = s;
    std::uint32_t result = 0; // wraps modulo 2^32: only the low 8 bits are kept anyway
    while (DigitValue(*s) < static_cast<int>(base)) {
        result = result * base + static_cast<std::uint32_t>(DigitValue(*s));
        ++s;
    }
    if (s == digits)
        return false;
    *value = negative ? 0u - result : result;
    *p = s;
    return true;
}

} // namespace

bool FormatProfileKeyName(char* buf, std::size_t size, const char* prefix, int profileNumber)
{
    // Profile numbers are 1-based; %1i only sets a minimum width, so a number with more digits
    // still prints whole.
    if (prefix == nullptr || profileNumber < 1 || profileNumber > kDrvInstanceCount)
        return Fail(buf, size);
    return FormatChecked(buf, size, "%s%1i", prefix, profileNumber);
}

bool FormatEntryValueName(char* buf, std::size_t size, const char* prefix, int index)
{
    // The index is zero-padded to two digits, so index 3 appends "03".
    if (prefix == nullptr || index < 0 || index >= kMaxRemoteHosts)
        return Fail(buf, size);
    return FormatChecked(buf, size, "%s%02i", prefix, index);
}

bool ParseHostIpText(const char* text, std::uint32_t* ip)
{
    if (text == nullptr || ip == nullptr)
        return false;
    const char* p = text;
    std::uint32_t result = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (*p != '.')
                return false;
            ++p;
        }
        std::uint32_t number = 0;
        if (!ScanInteger(&p, &number))
            return false;
        result = (result << 8) | (number & 0xFFu);
    }
    *ip = result;
    return true;
}

bool FormatHostIpText(char* buf, std::size_t size, std::uint32_t ip)
{
    return FormatChecked(buf, size, "%i.%i.%i.%i", static_cast<int>((ip >> 24) & 0xFFu),
                         static_cast<int>((ip >> 16) & 0xFFu), static_cast<int>((ip >> 8) & 0xFFu),
                         static_cast<int>(ip & 0xFFu));
}

std::uint32_t DwordFromValueBytes(const unsigned char* bytes, std::size_t count)
{
    if (bytes == nullptr)
        return 0;
    std::uint32_t value = 0;
    // Little-endian; only the first count bytes, at most 4, contribute, so bytes 01 02 with count
    // 2 give 0x0201.
    for (std::size_t i = 0; i < count && i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return value;
}

int RemoteHostsToLoad(std::uint32_t number)
{
    // A Number above 0x7FFFFFFF would be negative as a signed count, so it loads nothing, like 0;
    // larger positive counts are capped.
    if (number == 0 || number > 0x7FFFFFFFu)
        return 0;
    return number > static_cast<std::uint32_t>(kMaxRemoteHosts) ? kMaxRemoteHosts
                                                                : static_cast<int>(number);
}

int BasePortFromFirstPort(bool usable, std::uint32_t firstPort)
{
    // The largest FirstPort for which the base port plus the highest instance offset still fits in
    // 65535; anything above falls back to kDefaultBasePort.
    constexpr std::uint32_t highestFirstPort =
        65535u - kBasePortOffset - kHighestInstancePortOffset;
    if (!usable || firstPort > highestFirstPort)
        return kDefaultBasePort;
    return static_cast<int>(firstPort) + kBasePortOffset;
}

bool CopyFieldText(char* dst, std::size_t dstSize, const char* src, std::size_t srcLen)
{
    if (dst == nullptr || dstSize == 0)
        return false;
    std::size_t length = 0;
    if (src != nullptr) {
        // The source need not be terminated: the text ends at the first zero within srcLen bytes,
        // or at srcLen.
        const void* zero = std::memchr(src, '\0', srcLen);
        length = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - src)
                                 : srcLen;
    }
    // Reports a cut: 10 characters into an 8-byte field keep 7 and return false, and the result is
    // terminated either way.
    bool fits = length < dstSize;
    if (!fits)
        length = dstSize - 1;
    if (length > 0)
        std::memcpy(dst, src, length);
    dst[length] = '\0';
    return fits;
}
