/*
 * Builds the texts of the ping and mirror tests and sizes their request buffers. Status codes
 * become words, addresses become dotted text, and each reply or error becomes one line through the
 * shared kortext formatter. RunSummary gathers the round trips of answered requests into a
 * minimum, a maximum, a rounded average and a rounded loss percentage. FormatRunSummary then picks
 * one of three caller-given formats according to what was sent and answered.
 */
#include "cnfkor/diagnostics/test_texts.h"

#include "shared/text_format.h"

#include <cstdio>

namespace cnfkor
{

using kortext::ArgI;
using kortext::ArgS;
using kortext::ArgU;
using kortext::FormatArg;

namespace
{
struct StatusEntry {
    std::uint32_t code;
    const char* text;
};

// Searched linearly by PingStatusText; a code not listed here gets a generic text with its number.
const StatusEntry kStatusTexts[] = {
    {0, "Success"},
    {10060, "Request timed out"},
    {10061, "Connection refused by remote host"},
    {11001, "Buffer too small"},
    {11002, "Destination net unreachable"},
    {11003, "Destination host unreachable"},
    {11004, "Destination protocol unreachable"},
    {11005, "Destination port unreachable"},
    {11006, "No resources"},
    {11007, "Bad option"},
    {11008, "Hardware error"},
    {11009, "Packet too big"},
    {11010, "Request timed out"},
    {11011, "Bad request"},
    {11012, "Bad route"},
    {11013, "TTL expired transit"},
    {11014, "TTL expired reassembly"},
    {11015, "Parameter problem"},
    {11016, "Source quench"},
    {11017, "Option too big"},
    {11018, "Bad destination"},
    {11019, "Address deleted"},
    {11020, "Specific MTU change"},
    {11021, "MTU change"},
    {11050, "General failure"},
    {11255, "Pending"},
};

constexpr std::size_t kLineSize = 512;

// Each line is formatted with kLineSize as the formatter's size, and the argument count comes from
// the array's length N.
template <std::size_t N> std::string Format(const char* format, const FormatArg (&args)[N])
{
    return kortext::FormatString<kLineSize>(format, args);
}
} // namespace

std::string PingStatusText(std::uint32_t code)
{
    for (const StatusEntry& entry : kStatusTexts) {
        if (entry.code == code)
            return entry.text;
    }
    const FormatArg args[] = {ArgU(code)};
    // An unlisted code keeps its number in the text: code 5 gives "Socket error 5".
    return Format("Socket error %lu", args);
}

std::size_t PingDataLength(std::uint16_t size)
{
    // The size counts the closing zero byte: size 128 leaves 127 data bytes, and sizes 0 and 1
    // leave none.
    return size > 1 ? static_cast<std::size_t>(size) - 1 : 0;
}

void FillPingRequest(std::uint8_t* data, std::uint16_t size)
{
    if (!data || size == 0)
        return;
    // Writes digits cycling from 0 to 9 into all but the last byte, then ends with a zero. Size 5
    // gives "0123" and the zero, and size 1 gives only the zero; size 0 or a null buffer writes
    // nothing.
    for (std::size_t i = 0; i + 1 < size; ++i)
        data[i] = static_cast<std::uint8_t>('0' + i % 10);
    data[size - 1] = 0;
}

std::size_t PingReplyAreaSize(std::uint16_t size, std::size_t replyRecordSize)
{
    // The reply area holds one reply record, the echoed data without its closing zero, and
    // kIcmpErrorRoom more bytes.
    return replyRecordSize + PingDataLength(size) + kIcmpErrorRoom;
}

bool NeedsNameLookup(const char* text)
{
    if (!text)
        return false;
    for (const char* p = text; *p; ++p) {
        if ((*p < '0' || *p > '9') && *p != '.')
            return true;
    }
    return false;
}

std::string FormatHostIp(std::uint32_t ip)
{
    // The address is held with the first octet in its top byte; each octet is shifted down and
    // masked before formatting.
    const FormatArg args[] = {ArgI(static_cast<std::int32_t>(ip >> 24)),
                              ArgI(static_cast<std::int32_t>((ip >> 16) & 0xFFu)),
                              ArgI(static_cast<std::int32_t>((ip >> 8) & 0xFFu)),
                              ArgI(static_cast<std::int32_t>(ip & 0xFFu))};
    return Format("%i.%i.%i.%i", args);
}

std::string FormatWireAddress(const std::uint8_t address[4])
{
    const FormatArg args[] = {ArgI(address[0]), ArgI(address[1]), ArgI(address[2]),
                              ArgI(address[3])};
    return Format("%d.%d.%d.%d", args);
}

std::string PingReplyLine(const std::string& address, std::uint32_t roundTrip, unsigned ttl)
{
    const FormatArg args[] = {ArgS(address.c_str()), ArgU(roundTrip),
                              ArgI(static_cast<std::int32_t>(ttl))};
    return Format("Ping: %s Round Trip %lums TTL: %d", args);
}

std::string MirrorReplyLine(int network, int station, int gate, std::uint32_t roundTrip)
{
    const FormatArg args[] = {ArgI(network), ArgI(station), ArgI(gate), ArgU(roundTrip)};
    return Format("Mirror: %i.%i.%i Round Trip %lums", args);
}

std::string ErrorLine(const std::string& text)
{
    const FormatArg args[] = {ArgS(text.c_str())};
    return Format("ERROR: %s", args);
}

void RunSummary::AddAnswer(std::uint32_t roundTrip)
{
    // The first answer sets both minimum and maximum, whatever they held before. Answers of 30, 10
    // and 20 give a minimum of 10, a maximum of 30 and a total of 60.
    if (m_answered == 0 || roundTrip < m_min)
        m_min = roundTrip;
    if (m_answered == 0 || roundTrip > m_max)
        m_max = roundTrip;
    m_total += roundTrip;
    ++m_answered;
    // Each answer also counts as a sent request, so an answered request needs no separate count as
    // sent.
    ++m_sent;
}

std::uint32_t RunSummary::LostPercent() const
{
    if (m_sent == 0)
        return 0;
    // Rounds half up in integers as (lost*200 + sent) / (2*sent): 1 lost of 3 sent gives 203/6 =
    // 33, and 2 of 3 gives 403/6 = 67. The 64-bit product keeps lost*200 from overflowing.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Lost()) * 200 + m_sent) /
                                      (2 * static_cast<std::uint64_t>(m_sent)));
}

std::uint32_t RunSummary::AverageRoundTrip() const
{
    if (m_answered == 0)
        return 0;
    // Uses the same half-up rounding: a total of 61 ms over 2 answers gives (122 + 2) / 4 = 31.
    return static_cast<std::uint32_t>((m_total * 2 + m_answered) / (2 * std::uint64_t{m_answered}));
}

std::string FormatRunSummary(const SummaryTexts& texts, const RunSummary& summary)
{
    // With nothing sent, the result is the caller's nothing text, or an empty string when it is
    // null.
    if (summary.Sent() == 0)
        return texts.nothing ? texts.nothing : "";
    // With no answers the round-trip values are left out, so the no-answer format takes only sent,
    // answered, lost and loss percentage, in that order.
    if (summary.Answered() == 0) {
        const FormatArg args[] = {ArgU(summary.Sent()), ArgU(summary.Answered()),
                                  ArgU(summary.Lost()), ArgU(summary.LostPercent())};
        return Format(texts.noAnswer, args);
    }
    // The answered format takes seven values in this order: the four counts, then the minimum,
    // average and maximum.
    const FormatArg args[] = {ArgU(summary.Sent()),         ArgU(summary.Answered()),
                              ArgU(summary.Lost()),         ArgU(summary.LostPercent()),
                              ArgU(summary.MinRoundTrip()), ArgU(summary.AverageRoundTrip()),
                              ArgU(summary.MaxRoundTrip())};
    return Format(texts.answered, args);
}

} // namespace cnfkor
