// The configuration tool's command line: the window (optionally in its installation mode), or
// a windowless run for scripts, deployment tools and the Task Scheduler that imports or
// exports the whole configuration, or surveys a profile's stations, and answers with its exit
// code. Portable: no <windows.h>.
//
//   /survey [KORnn] [/passes N] [/csv FILE]
//       surveys the profile KORnn (the current one when none is named) N times (1 by default)
//       and writes the CSV file when one is named. Its switches are case-insensitive and may
//       start with "/" or "-"; a FILE with blanks is quoted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ToolCommand {
    Window,  // the usual start
    Install, // "INSTALL": the window, then the installation notice
    Import,  // "/import FILE": the whole configuration from FILE, no window
    Export,  // "/export FILE": the whole configuration into FILE, no window
    Survey,  // "/survey ...": the stations of a profile, no window (see `error`)
    Invalid, // a switch without its file, an unknown switch, or text after the file
};

struct ToolCommandLine {
    ToolCommand command = ToolCommand::Window;
    std::wstring path; // the file of Import and Export
    // Survey: the profile 1..9 (0: the current one), the passes, the CSV file (empty: none),
    // and, when its arguments are not understood, the first one that is not (the survey
    // then does not run).
    int profile = 0;
    std::uint32_t passes = 1;
    std::wstring csvPath;
    std::wstring error;
};

// Exit codes of a windowless run.
enum ToolExitCode : int {
    kExitDone = 0,
    kExitUsage = 1,          // the command line is not understood
    kExitAlreadyRunning = 2, // another copy of the tool runs: nothing was done
    kExitRefused = 3,        // the file is not a whole-configuration export: nothing changed
    kExitFailed = 4,         // the platform refused a step (reason on standard error)
};

// The command line after the program name, as the system gives the whole line: the program
// name ends at its closing quote, or at the first blank when it is not quoted; the blanks
// after it are skipped.
std::wstring CommandLineTail(const std::wstring& whole);

// Reads the text after the program name. Only the exact text "INSTALL" is the installation
// mode; a text that does not start with '/' is the usual start (as it always was). Switches
// are case-insensitive; the file is the rest of the line, or a quoted text with nothing but
// blanks after it.
ToolCommandLine ParseToolCommandLine(const std::wstring& tail);

// The arguments of a command line: split at blanks, a quoted part kept whole (quotes removed).
std::vector<std::wstring> SplitCommandLine(const std::wstring& tail);
