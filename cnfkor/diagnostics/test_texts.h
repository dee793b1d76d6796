// Pure pieces of the connectivity tests: the ICMP status texts, the echo request's data and
// reply area, the host-lookup rule, the lines of the reply lists and the run summary shown
// below them. Portable: no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cnfkor
{

// Engine-made codes of the ping test.
constexpr std::uint32_t kPingErrorNoLibrary = 487;  // ICMP library or an entry point missing
constexpr std::uint32_t kPingErrorNoHandle = 6;     // no ICMP handle could be made
constexpr std::uint32_t kPingErrorException = 1064; // a request was interrupted
constexpr std::uint32_t kIcmpSuccess = 0;
// Line text of a request whose host name could not be resolved (nothing was sent): the
// name service's codes would otherwise read as ICMP statuses (11001 "Buffer too small").
constexpr char kHostNotFoundText[] = "Host not found";

// Text of a status or error code: the ICMP library's status words, the two socket codes of
// the table, else "Socket error %lu" with the code. The same in every language.
std::string PingStatusText(std::uint32_t code);

// Data bytes an echo request of `size` carries: size - 1 (the last prepared byte is a
// terminating zero that is not sent); none for 0 and 1.
std::size_t PingDataLength(std::uint16_t size);
// Prepares the `size` request bytes: byte i below size - 1 holds '0' + i mod 10, the last one 0.
void FillPingRequest(std::uint8_t* data, std::uint16_t size);
// Bytes of the reply area: one reply record, the echoed data and the 8 bytes the platform
// asks for an ICMP error message.
std::size_t PingReplyAreaSize(std::uint16_t size, std::size_t replyRecordSize);
constexpr std::size_t kIcmpErrorRoom = 8;

// Whether a host text is looked up by name: it holds a character other than a digit or ".".
// Otherwise (digits and dots only) it is looked up by address.
bool NeedsNameLookup(const char* text);

// "%i.%i.%i.%i" of an IPv4 address held with the first octet in the most significant byte.
std::string FormatHostIp(std::uint32_t ip);
// "%d.%d.%d.%d" of 4 address bytes in wire order.
std::string FormatWireAddress(const std::uint8_t address[4]);

// Lines of the reply lists.
std::string PingReplyLine(const std::string& address, std::uint32_t roundTrip, unsigned ttl);
std::string MirrorReplyLine(int network, int station, int gate, std::uint32_t roundTrip);
std::string ErrorLine(const std::string& text);

// Counts of one run for the summary line below the reply list.
class RunSummary
{
public:
    void Clear() { *this = RunSummary(); }
    void AddAnswer(std::uint32_t roundTrip);
    void AddLoss() { ++m_sent; }

    std::uint32_t Sent() const { return m_sent; }
    std::uint32_t Answered() const { return m_answered; }
    std::uint32_t Lost() const { return m_sent - m_answered; }
    // Lost share in whole percent, rounded to the nearest; 0 when nothing was sent.
    std::uint32_t LostPercent() const;
    // Round trips over the answered requests (0 when none); the average rounded.
    std::uint32_t MinRoundTrip() const { return m_answered ? m_min : 0; }
    std::uint32_t MaxRoundTrip() const { return m_max; }
    std::uint32_t AverageRoundTrip() const;

private:
    std::uint32_t m_sent = 0;
    std::uint32_t m_answered = 0;
    std::uint32_t m_min = 0;
    std::uint32_t m_max = 0;
    std::uint64_t m_total = 0;
};

// String-table formats of the summary line (UTF-8).
struct SummaryTexts {
    const char* answered; // sent, answered, lost, lost %, min, average, max
    const char* noAnswer; // sent, answered, lost, lost %
    const char* nothing;  // no request was sent
};
std::string FormatRunSummary(const SummaryTexts& texts, const RunSummary& summary);

} // namespace cnfkor
