/*
 * Implements the bounded writer and the printf-style formatter declared in text_format.h. Format
 * walks the format text once and copies plain characters through Char. For each conversion it
 * parses flags, width, precision and the ignored length letters, then hands the next argument to
 * TextArg for %s or to Number for the rest. Every write ends in Char, which keeps the terminator
 * after the last character and records a cut once the capacity is reached. The Format* wrappers
 * build one writer per call and report success only when the buffer was usable and nothing was
 * dropped.
 */
#include "shared/text_format.h"

#include "shared/decimal_text.h"

namespace kortext
{

namespace
{

// Caps widths and precisions, so a format from the string table cannot ask for unbounded padding.
constexpr std::size_t kMaxFieldWidth = 64;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a run of digits as a width or precision, saturated at kMaxFieldWidth.
std::size_t ReadFieldNumber(const char*& p)
{
    std::size_t value = 0;
    // Saturating inside the loop keeps value from overflowing on a long run of digits. Every digit
    // is still consumed, so "%999999999999d" reads as width 64.
    while (IsDigit(*p)) {
        value = value * 10 + static_cast<std::size_t>(*p - '0');
        if (value > kMaxFieldWidth)
            value = kMaxFieldWidth;
        ++p;
    }
    return value;
}

// Skips the length letters printf accepts; every argument here is 32-bit anyway.
void SkipLength(const char*& p)
{
    for (;;) {
        const char c = *p;
        // The loop also skips doubled letters such as "ll" or "hh".
        if (c == 'h' || c == 'l' || c == 'L' || c == 'j' || c == 'z' || c == 't' || c == 'q') {
            ++p;
        } else if (c == 'I') {
            ++p;
            // A lone "I" is skipped. "I32" and "I64" also consume their two digits, so those
            // digits are not taken for the conversion letter.
            if ((p[0] == '3' && p[1] == '2') || (p[0] == '6' && p[1] == '4'))
                p += 2;
        } else {
            return;
        }
    }
}

} // namespace

// m_cap leaves one byte for the terminator, and buf[0] is cleared at once, so even an empty result
// is terminated. Example: size 10 with maxChars 4 gives m_cap 4.
TextWriter::TextWriter(char* buf, std::size_t size, std::size_t maxChars)
    : m_buf(buf), m_cap(buf && size > 0 ? size - 1 : 0)
{
    if (maxChars < m_cap)
        m_cap = maxChars;
    if (buf && size > 0)
        buf[0] = '\0';
}

void TextWriter::Char(char c)
{
    if (m_len < m_cap) {
        m_buf[m_len++] = c;
        // Writing the terminator after each character keeps the buffer a valid string at every
        // step.
        m_buf[m_len] = '\0';
    } else {
        m_cut = true;
    }
}

void TextWriter::Text(const char* text)
{
    // A limit of the largest size_t means the text is read up to its NUL.
    Text(text, static_cast<std::size_t>(-1));
}

void TextWriter::Text(const char* text, std::size_t limit)
{
    if (!text)
        return;
    for (std::size_t i = 0; i < limit && text[i] != '\0'; ++i)
        Char(text[i]);
}

void TextWriter::Repeat(char c, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        Char(c);
}

void TextWriter::Unsigned(std::uint32_t value)
{
    WriteDecimal(value, [this](char c) { Char(c); });
}

void TextWriter::DottedIp(const std::uint8_t ip[4])
{
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            Char('.');
        // A null address prints as 0.0.0.0.
        Unsigned(ip ? ip[i] : 0u);
    }
}

void TextWriter::TextArg(const FormatArg& arg, bool leftAlign, std::size_t width, bool hasPrecision,
                         std::size_t precision)
{
    // A number given for %s is shown in decimal.
    char numberText[12];
    const char* text = arg.text;
    std::size_t limit = arg.textLimit;
    // A number given for %s is first rendered into numberText by a nested writer. Twelve bytes
    // hold "-2147483648" and its terminator.
    if (arg.kind != FormatArg::Text) {
        TextWriter number(numberText, sizeof(numberText));
        if (arg.kind == FormatArg::Signed && static_cast<std::int32_t>(arg.u) < 0) {
            number.Char('-');
            // 0u - arg.u yields the magnitude without signed overflow. For 0x80000000 it gives
            // 2147483648.
            number.Unsigned(0u - arg.u);
        } else {
            number.Unsigned(arg.u);
        }
        text = numberText;
        limit = sizeof(numberText);
    }
    // The precision cuts the text as printf does for %s: "%.3s" of "abcdef" gives "abc".
    if (hasPrecision && precision < limit)
        limit = precision;
    std::size_t len = 0;
    if (text) {
        while (len < limit && text[len] != '\0')
            ++len;
    }
    // Padding counts only the characters actually taken: "%5s" of "ab" puts three spaces before
    // it.
    const std::size_t pad = width > len ? width - len : 0;
    if (!leftAlign)
        Repeat(' ', pad);
    Text(text, len);
    if (leftAlign)
        Repeat(' ', pad);
}

void TextWriter::Number(const FormatArg& arg, char conversion, bool leftAlign, bool zeroPad,
                        char sign, std::size_t width, bool hasPrecision, std::size_t precision)
{
    // A Text argument under a numeric conversion prints as its text, and no precision is applied.
    if (arg.kind == FormatArg::Text) {
        TextArg(arg, leftAlign, width, false, 0);
        return;
    }
    if (conversion == 'c') {
        // Only the low byte is printed. The padding still reserves one column for it, even when
        // that byte is NUL and is skipped.
        const char c = static_cast<char>(arg.u & 0xFFu);
        if (!leftAlign && width > 1)
            Repeat(' ', width - 1);
        if (c != '\0') // a NUL would end the text early
            Char(c);
        if (leftAlign && width > 1)
            Repeat(' ', width - 1);
        return;
    }

    std::uint32_t magnitude = arg.u;
    char signChar = '\0';
    // Only %d and %i read the bits as signed, so the '+' and ' ' flags affect only them. %u of a
    // Signed -1 prints 4294967295, and %x prints ffffffff.
    if (conversion == 'd' || conversion == 'i') {
        if (static_cast<std::int32_t>(arg.u) < 0) {
            magnitude = 0u - arg.u;
            signChar = '-';
        } else if (sign != '\0') {
            signChar = sign;
        }
    }
    const unsigned base = (conversion == 'x' || conversion == 'X') ? 16u : 10u;
    const char* digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[32];
    std::size_t count = 0;
    // Digits are collected least significant first and printed in reverse. A zero value collects
    // none, so precision decides: "%d" of 0 gives one '0' through minDigits, while "%.0d" of 0
    // prints nothing.
    while (magnitude != 0) {
        digits[count++] = digitSet[magnitude % base];
        magnitude /= base;
    }
    // printf: at least `precision` digits; without a precision at least one.
    const std::size_t minDigits = hasPrecision ? precision : 1;
    const std::size_t zeros = minDigits > count ? minDigits - count : 0;
    const std::size_t body = (signChar != '\0' ? 1 : 0) + zeros + count;
    // Example: "%6.3d" of -5 gives count 1, zeros 2, body 4 and pad 2, so the output is "  -005".
    const std::size_t pad = width > body ? width - body : 0;

    // Zero padding goes between the sign and the digits. It is dropped when a precision is given
    // or '-' is set. Example: "%05d" of -42 gives "-0042".
    if (!leftAlign && !(zeroPad && !hasPrecision))
        Repeat(' ', pad);
    if (signChar != '\0')
        Char(signChar);
    if (!leftAlign && zeroPad && !hasPrecision)
        Repeat('0', pad);
    Repeat('0', zeros);
    while (count > 0)
        Char(digits[--count]);
    if (leftAlign)
        Repeat(' ', pad);
}

void TextWriter::Format(const char* format, const FormatArg* args, std::size_t argCount)
{
    if (!format)
        return;
    std::size_t next = 0;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            Char(*p++);
            continue;
        }
        // start keeps the '%' so that an unknown conversion can be copied back unchanged.
        const char* start = p++;
        if (*p == '%') {
            Char('%');
            ++p;
            continue;
        }
        bool leftAlign = false;
        bool zeroPad = false;
        char sign = '\0';
        // Flags may come in any order and repeat. '+' wins over ' ' whichever comes first, and '#'
        // is accepted but has no effect.
        for (;; ++p) {
            if (*p == '-')
                leftAlign = true;
            else if (*p == '0')
                zeroPad = true;
            else if (*p == '+')
                sign = '+';
            else if (*p == ' ')
                sign = sign == '+' ? '+' : ' ';
            else if (*p != '#')
                break;
        }
        const std::size_t width = ReadFieldNumber(p);
        bool hasPrecision = false;
        std::size_t precision = 0;
        if (*p == '.') {
            ++p;
            hasPrecision = true;
            precision = ReadFieldNumber(p);
        }
        SkipLength(p);
        const char conversion = *p;
        const bool known = conversion == 'd' || conversion == 'i' || conversion == 'u' ||
                           conversion == 'x' || conversion == 'X' || conversion == 'c' ||
                           conversion == 's';
        if (!known) {
            // Copy the unknown conversion as it stands (up to and with its letter).
            if (conversion != '\0')
                ++p;
            // When the format ends right after a '%' and its flags, p stays on the NUL and the
            // outer loop ends. Example: "%y" copies "%y".
            Text(start, static_cast<std::size_t>(p - start));
            continue;
        }
        ++p;
        // The conversion letter has already been passed, so a missing argument prints nothing for
        // it. Every later conversion finds none either.
        if (next >= argCount || !args)
            continue; // no argument left: nothing is printed
        const FormatArg& arg = args[next++];
        if (conversion == 's')
            TextArg(arg, leftAlign, width, hasPrecision, precision);
        else
            Number(arg, conversion, leftAlign, zeroPad, sign, width, hasPrecision, precision);
    }
}

bool FormatText(char* buf, std::size_t size, const char* format, const FormatArg* args,
                std::size_t argCount)
{
    TextWriter out(buf, size);
    out.Format(format, args, argCount);
    // A null or zero-sized buffer counts as failure even though nothing was cut.
    return buf && size > 0 && !out.Cut();
}

bool FormatUnsigned(char* buf, std::size_t size, std::uint32_t value)
{
    TextWriter out(buf, size);
    out.Unsigned(value);
    return buf && size > 0 && !out.Cut();
}

bool FormatDottedIp(char* buf, std::size_t size, const std::uint8_t ip[4])
{
    TextWriter out(buf, size);
    out.DottedIp(ip);
    return buf && size > 0 && !out.Cut();
}

} // namespace kortext
