/*
 * Builds the monitor's log lines and decides where each one lands in the file. A fixed date and
 * time prefix and then the message are written through one TextWriter capped at kLogLineMaxChars.
 * A 64-bit end check against the effective limit then picks between writing and rewinding.
 * LogPositionAfter reuses that same decision, so the position it reports always matches the
 * writer's choice. ApplyInstanceLogName rewrites one digit of the default name in place.
 */
#include "kordrv/core/kordrv_log.h"

#include "shared/drv_block.h"

#include <cstring>

namespace kordrv
{

namespace
{

void TwoDigits(TextWriter& out, unsigned value)
{
    // Keeps exactly two digits whatever the input: a year of 2024 gives "24", a minute of 5 gives
    // "05".
    value %= 100;
    out.Char(static_cast<char>('0' + value / 10));
    out.Char(static_cast<char>('0' + value % 10));
}

// "MM/DD/YY-hh:mm:ss ".
void Prefix(TextWriter& out, const LogTime& t)
{
    // Six fields of two digits plus one separator each make the 18 characters of kLogPrefixChars;
    // March 7, 2024, 09:05:30 gives "03/07/24-09:05:30 ".
    const unsigned parts[6] = {t.month, t.day, t.year, t.hour, t.minute, t.second};
    const char after[6] = {'/', '/', '-', ':', ':', ' '};
    for (int i = 0; i < 6; ++i) {
        TwoDigits(out, parts[i]);
        out.Char(after[i]);
    }
}

} // namespace

std::size_t FormatLogLine(char* buf, std::size_t size, const LogTime& time, const char* format,
                          const FormatArg* args, std::size_t argCount)
{
    // The prefix counts toward the 128-character cap, which leaves 110 characters for the message.
    TextWriter out(buf, size, kLogLineMaxChars);
    Prefix(out, time);
    out.Format(format, args, argCount);
    return out.Length();
}

std::size_t FormatLogLine(char* buf, std::size_t size, const LogTime& time, const char* message)
{
    TextWriter out(buf, size, kLogLineMaxChars);
    Prefix(out, time);
    out.Text(message);
    return out.Length();
}

std::uint32_t EffectiveLogLimit(std::uint32_t limit)
{
    return limit == 0 ? 0xFFFFFFFFu : limit;
}

LogWrite DecideLogWrite(std::uint32_t position, std::size_t lineLength, std::uint32_t limit)
{
    // 64-bit sum: a position near the top of its range must not wrap to a small size.
    const std::uint64_t end = static_cast<std::uint64_t>(position) +
                              static_cast<std::uint64_t>(lineLength) + kLogLineEndBytes;
    // Example: position 990, a 30-character line and a limit of 1000 give 990 + 30 + 2 = 1022 >
    // 1000, so Rewind.
    return end > EffectiveLogLimit(limit) ? LogWrite::Rewind : LogWrite::Write;
}

std::uint32_t LogPositionAfter(std::uint32_t position, std::size_t lineLength, std::uint32_t limit)
{
    if (DecideLogWrite(position, lineLength, limit) == LogWrite::Rewind)
        return 0;
    // Only reached on Write, where the end fits the effective limit and therefore 32 bits;
    // position 100 and a 40-character line give 142.
    return static_cast<std::uint32_t>(position + lineLength + kLogLineEndBytes);
}

bool ApplyInstanceLogName(char* field, std::size_t fieldSize, int instance)
{
    constexpr std::size_t kNameLen = sizeof(kDefaultLogFileName) - 1;
    // fieldSize must exceed 12 so that index 12 can hold the terminator checked below; instance 3
    // turns the name into "KORLOG03.TXT".
    if (!field || fieldSize <= kNameLen || instance < 0 || instance > kDrvInstanceCount)
        return false;
    // Exactly the default name, terminated inside the field.
    if (std::memcmp(field, kDefaultLogFileName, kNameLen) != 0 || field[kNameLen] != '\0')
        return false;
    // "KORLOG0" + digit + ".TXT": same length, only the digit changes.
    field[7] = static_cast<char>('0' + instance);
    return true;
}

} // namespace kordrv
