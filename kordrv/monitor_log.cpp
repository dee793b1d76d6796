#include "kordrv/monitor_log.h"

#include "kordrv/core/kordrv_log.h"
#include "shared/drv_block_ops.h"

#include <cerrno>
#include <cstdlib>
#include <share.h>

namespace kordrv
{

std::FILE* OpenLogFileExclusive(const char* name, LogOpenResult* result)
{
    // "c": fflush commits to disk; _SH_DENYRW: other opens fail while this one holds it.
    // errno says EACCES for a file held elsewhere and for a write-protected one alike: the
    // system's own code tells them apart.
    _doserrno = 0;
    std::FILE* file = name && *name ? _fsopen(name, "wtc", _SH_DENYRW) : nullptr;
    if (result)
        *result = file ? LogOpenResult::Opened
                       : ClassifyLogOpenFailure(static_cast<unsigned long>(_doserrno));
    return file;
}

bool CMonitorLog::OpenMonitorLog(DRV_STATE_BLOCK* block, CRITICAL_SECTION* logLock, bool requested)
{
    m_pBlock = block;
    m_pLock = logLock;
    ApplyInstanceLogName(block->log_file_name, LoadShared(block->instance));
    if (!requested)
        return true;
    // The service may rewrite the field: open a terminated copy of it.
    char name[sizeof(block->log_file_name) + 1];
    ReadTextField(block->log_file_name, name);
    m_pFile = OpenLogFileExclusive(name, nullptr);
    if (!m_pFile)
        return false;
    WriteLogLine(kLogStarted);
    return IsOpen(); // a disk too full for the first line is as good as no log
}

void CMonitorLog::WriteLogLine(const char* format, const FormatArg* args, std::size_t argCount)
{
    if (!m_pFile || !m_pLock)
        return;
    ::EnterCriticalSection(m_pLock);
    if (m_pFile) {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        const LogTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
        char line[kLogLineSize];
        const std::size_t length =
            args ? FormatLogLine(line, sizeof(line), time, format, args, argCount)
                 : FormatLogLine(line, sizeof(line), time, format);
        // The file's own position: `log_position` is also written by the Tune page and the
        // service.
        const long before = std::ftell(m_pFile);
        const std::uint32_t position = static_cast<std::uint32_t>(before > 0 ? before : 0);
        bool ok = true;
        if (DecideLogWrite(position, length, LoadShared(m_pBlock->log_size_limit)) ==
            LogWrite::Rewind) {
            ok = std::fseek(m_pFile, 0, SEEK_SET) == 0;
        } else {
            ok = std::fputs(line, m_pFile) >= 0 && std::fputc('\n', m_pFile) != EOF;
        }
        ok = std::fflush(m_pFile) == 0 && ok;
        const long at = ok ? std::ftell(m_pFile) : -1;
        if (at >= 0)
            StoreShared(m_pBlock->log_position, static_cast<std::uint32_t>(at));
        else
            WriteFailed(_doserrno != 0 ? _doserrno : static_cast<unsigned long>(errno));
    }
    ::LeaveCriticalSection(m_pLock);
}

void CMonitorLog::WriteFailed(unsigned long error)
{
    // Once: the log is closed, so later lines are not tried again.
    m_nWriteError = error != 0 ? error : ERROR_WRITE_FAULT;
    std::fclose(m_pFile);
    m_pFile = nullptr;
    std::printf("Could not write log file (%lu).\n", m_nWriteError);
    std::fflush(stdout);
}

void CMonitorLog::Close()
{
    if (!m_pFile)
        return;
    if (m_pLock)
        ::EnterCriticalSection(m_pLock);
    std::fclose(m_pFile);
    m_pFile = nullptr;
    if (m_pLock)
        ::LeaveCriticalSection(m_pLock);
}

} // namespace kordrv
