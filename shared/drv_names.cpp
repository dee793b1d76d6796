/*
 * Builds the shared object names, the monitor's window title and the notification wParam declared
 * in drv_names.h. Each name formatter puts a BoundedName over the caller's buffer, checks the
 * number's range, appends the prefix and the number, and lets Finish decide between a terminated
 * name and an empty one. The two wParam helpers pack the instance into the high word and unpack it
 * again.
 */
#include "shared/drv_names.h"

#include "shared/decimal_text.h"

namespace
{

// Appends to a caller buffer, never past its size; remembers whether anything was cut.
class BoundedName
{
public:
    // A null buffer is treated as size 0, so every Char only sets m_cut and Finish returns false
    // without writing anything.
    BoundedName(char* buf, std::size_t size) : m_buf(buf), m_size(buf ? size : 0) {}

    void Text(const char* text)
    {
        while (*text != '\0')
            Char(*text++);
    }

    // Only the low 8 bits are written, so callers keep value at most 0xFF. Example: 0x1A gives '1'
    // then 'A'.
    void Hex2(unsigned value)
    {
        static const char kDigits[] = "0123456789ABCDEF";
        Char(kDigits[(value >> 4) & 0xF]);
        Char(kDigits[value & 0xF]);
    }

    void Decimal(std::uint32_t value)
    {
        WriteDecimal(value, [this](char c) { Char(c); });
    }

    // Terminates the name; a cut name is replaced by an empty one.
    bool Finish(bool valid)
    {
        // Size 0 leaves no room even for the terminator, so nothing is written.
        if (m_size == 0)
            return false;
        if (!valid || m_cut) {
            m_buf[0] = '\0';
            return false;
        }
        m_buf[m_len] = '\0';
        return true;
    }

private:
    void Char(char c)
    {
        // The + 1 keeps one byte free for the terminator that Finish writes. With size 4, at most
        // 3 characters go in and a fourth sets m_cut.
        if (m_len + 1 < m_size)
            m_buf[m_len++] = c;
        else
            m_cut = true;
    }

    char* m_buf;
    std::size_t m_size;
    std::size_t m_len = 0;
    bool m_cut = false;
};

bool HexName(char* buf, std::size_t size, const char* prefix, int instance)
{
    BoundedName name(buf, size);
    // An out-of-range instance appends nothing, and Finish(false) then leaves an empty name.
    const bool valid = instance >= 0 && instance <= kDrvHexNameInstanceMax;
    if (valid) {
        name.Text(prefix);
        name.Hex2(static_cast<unsigned>(instance));
    }
    return name.Finish(valid);
}

bool DecimalInstanceName(char* buf, std::size_t size, const char* prefix, int instance)
{
    BoundedName name(buf, size);
    const bool valid = instance >= 0 && instance <= kDrvDecimalNameInstanceMax;
    if (valid) {
        name.Text(prefix);
        name.Decimal(static_cast<std::uint32_t>(instance));
    }
    return name.Finish(valid);
}

} // namespace

bool FormatMappingName(char* buf, std::size_t size, int instance)
{
    return HexName(buf, size, kDrvMappingNamePrefix, instance);
}

bool FormatExchangeEventName(char* buf, std::size_t size, int instance)
{
    return HexName(buf, size, kDrvExchangeEventPrefix, instance);
}

// A process id needs no range check, so only a buffer that is too small makes this fail.
bool FormatStopRequestEventName(char* buf, std::size_t size, std::uint32_t processId)
{
    BoundedName name(buf, size);
    name.Text(kDrvStopRequestEventPrefix);
    name.Decimal(processId);
    return name.Finish(true);
}

bool FormatStopAckEventName(char* buf, std::size_t size, int instance)
{
    return DecimalInstanceName(buf, size, kDrvStopAckEventPrefix, instance);
}

bool FormatMonitorMutexName(char* buf, std::size_t size, int instance)
{
    return HexName(buf, size, kDrvMonitorMutexPrefix, instance);
}

bool FormatMonitorTitle(char* buf, std::size_t size, int instance)
{
    return DecimalInstanceName(buf, size, kDrvMonitorTitlePrefix, instance);
}

std::uint32_t MakeDrvNotifyWParam(int instance)
{
    // Only the low 16 bits of the instance are kept. Example: instance 3 gives 0x0003FFFF.
    return (static_cast<std::uint32_t>(instance) & 0xFFFFu) << 16 | kDrvNotifyCommandId;
}

bool ParseDrvNotifyWParam(std::uint32_t wParam, int* instance)
{
    // A low word other than the command id means some other WM_COMMAND. instance may be null when
    // the caller only tests the wParam.
    if ((wParam & 0xFFFFu) != kDrvNotifyCommandId)
        return false;
    if (instance)
        *instance = static_cast<int>(wParam >> 16);
    return true;
}
