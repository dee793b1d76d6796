// Decimal digits of an unsigned 32-bit number for the bounded text writers of both programs.
#pragma once

#include <cstdint>

// Hands the decimal digits of value to put(char), most significant first ("0" for 0).
template <class Put> void WriteDecimal(std::uint32_t value, Put put)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        put(digits[--count]);
}
