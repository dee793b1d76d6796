// The tool's runs without a window, asked for on the command line (command_line.h): one place
// where each switch is carried out, before any window is made. Each returns the process's exit
// code; what it reports goes to the console the tool was started from (or the standard
// output and error it was given), in the user's language.
#pragma once

#include "cnfkor/app/command_line.h"

class CCnfKorApp;

// Carries out the command line's switch. Another copy of the tool running refuses the run
// (exit code 2), as a command line that is not understood does (the usage is printed; exit
// code 1, or 2 for the survey).
int RunWithoutWindow(CCnfKorApp& app, const ToolCommandLine& line);
