// The monitor's own log file: opened at start-up when "-L" was given, one line per event with
// the local date and time, wrapping to the start of the file at the size limit the block
// publishes. Its name, limit and position live in the shared block.
#pragma once

#include "shared/text_format.h"
#include "kordrv/core/kordrv_tune.h"
#include "shared/drv_block.h"

#include <windows.h>

#include <cstdio>

namespace kordrv
{

// The bounded writer and formatter shared with the configuration tool.
using namespace kortext;

// Opens `name` for writing as the monitor's log: created or truncated, text mode, committed
// to disk on every flush, for this process alone. Null on failure, with the reason in *result:
// InUse only for a sharing violation (another open holds the file), OtherFailure for the rest
// (a write-protected file or folder is access denied, not in use).
std::FILE* OpenLogFileExclusive(const char* name, LogOpenResult* result);

class CMonitorLog
{
public:
    CMonitorLog() = default;
    CMonitorLog(const CMonitorLog&) = delete;
    CMonitorLog& operator=(const CMonitorLog&) = delete;
    ~CMonitorLog() { Close(); }

    // Start-up: gives `log_file_name` the instance's own name when it holds the default one,
    // then, when requested, opens the file and writes "LOG STARTED". False when the open or
    // that first line failed (the caller then sets `status` to 3). `logLock` serialises the
    // lines.
    bool OpenMonitorLog(DRV_STATE_BLOCK* block, CRITICAL_SECTION* logLock, bool requested);

    // One line "MM/DD/YY-HH:MM:SS message" (cut at 128 characters), or a rewind when the line
    // would pass the size limit (judged on the file's own position: the block's copy may have
    // been changed by others); then `log_position` := the file's position. Does nothing while
    // the log is not open. A failed write or flush (disk full) closes the log, keeps the
    // system's error code (WriteError) and says so once on standard output.
    void WriteLogLine(const char* format, const FormatArg* args, std::size_t argCount);
    void WriteLogLine(const char* message) { WriteLogLine(message, nullptr, 0); }
    template <std::size_t N> void WriteLogLine(const char* format, const FormatArg (&args)[N])
    {
        WriteLogLine(format, args, N);
    }

    bool IsOpen() const { return m_pFile != nullptr; }
    // The error of the first failed write or flush; 0 while none failed.
    unsigned long WriteError() const { return m_nWriteError; }
    void Close();

private:
    void WriteFailed(unsigned long error);

    DRV_STATE_BLOCK* m_pBlock = nullptr;
    CRITICAL_SECTION* m_pLock = nullptr;
    std::FILE* m_pFile = nullptr;
    unsigned long m_nWriteError = 0;
};

} // namespace kordrv
