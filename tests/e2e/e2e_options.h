// Where the end-to-end tests find the programs and put their screenshots (from the command
// line: --cnfkor=PATH --probe=PATH --screenshots=DIR, and --sim=DIR --kordrv=PATH; Unix or Windows
// paths).
#pragma once

#include <string>

namespace e2e
{
struct Options {
    std::wstring cnfkor;      // CnfKor.exe
    std::wstring probe;       // the menu probe DLL
    std::wstring screenshots; // folder for the screenshots
    std::wstring sim;    // folder of the stand-ins (KorDrvSys.exe, ZaZazuvor.exe, cv_config.exe)
    std::wstring kordrv; // KorDrv.exe, the real monitor
};
const Options& GetOptions();
} // namespace e2e
