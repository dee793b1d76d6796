// The tool's command line, read before any window is made. Without a switch the tool opens
// its window (the text "INSTALL" keeps its own meaning there); a switch asks for a run without
// a window, which ends with an exit code. Portable: no <windows.h>.
//
//   /survey [KORnn] [/passes N] [/csv FILE]
//       surveys the profile KORnn (the current one when none is named) N times (1 by default)
//       and writes the CSV file when one is named. Switches are case-insensitive and may start
//       with "/" or "-"; a FILE with blanks is quoted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cnfkor
{

struct CommandLine {
    enum Action {
        kWindow,  // no switch: the tool opens its window
        kSurvey,  // /survey
        kInvalid, // a switch with wrong or missing arguments (`error` says which)
    };
    Action action = kWindow;
    int profile = 0;          // 1..9; 0: the current profile
    std::uint32_t passes = 1; // /passes
    std::string csvPath;      // /csv; empty: no file
    std::string error;        // kInvalid: the argument that was not understood
};

// Reads the command line after the program name.
CommandLine ParseCommandLine(const std::string& tail);

// The arguments of a command line: split at blanks, a quoted part kept whole (quotes removed).
std::vector<std::string> SplitCommandLine(const std::string& tail);

} // namespace cnfkor
