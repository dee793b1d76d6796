// Reads the tool's configuration back from the registry as the tool loads it, without writing
// anything, and tells whether it is a valid one.
#pragma once

#include <string>

namespace exerciser
{
// Empty when the configuration below HKLM\Software\Orvanta\CNFKOR (64-bit view) is valid:
// every stored profile loads, within the limits the tool keeps (table size, address ranges,
// name length), no profile is half stored, and stored test options are within their ranges.
// Otherwise what is wrong, one line per finding.
std::string CheckConfiguration();
} // namespace exerciser
