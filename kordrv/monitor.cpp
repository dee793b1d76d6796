// The framework first: it brings <winsock2.h> before <windows.h>.
#include "framework/framework.h"

#include "kordrv/monitor.h"

#include "framework/text_convert.h"
#include "kordrv/core/kordrv_ids.h"
#include "kordrv/core/kordrv_log.h"
#include "shared/text_format.h"
#include "shared/drv_block_ops.h"
#include "shared/drv_names.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

namespace kordrv
{

using namespace kortext;

// Both critical sections are ready before any BlockLock or log line can use them. Monitor() builds
// this object on its first call.
MonitorState::MonitorState()
{
    ::InitializeCriticalSection(&blockLock);
    ::InitializeCriticalSection(&logLock);
}

MonitorState::~MonitorState()
{
    // The log is closed before logLock is deleted, because Close enters that lock while a file is
    // still open.
    log.Close();
    if (hMonitorMutex)
        ::CloseHandle(hMonitorMutex);
    ::DeleteCriticalSection(&logLock);
    ::DeleteCriticalSection(&blockLock);
}

MonitorState& Monitor()
{
    // A function-local static: built on first use, with thread-safe initialisation, and destroyed
    // at program exit after the worker threads have been joined.
    static MonitorState state;
    return state;
}

std::string LoadUtf8(UINT nID)
{
    // With a length of 0 LoadStringW hands out the resource's own text, not terminated.
    const wchar_t* text = nullptr;
    int length =
        ::LoadStringW(::GetModuleHandleW(nullptr), nID, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text)
        return std::string();
    // length counts UTF-16 units without a terminator, so the wstring is built from the pointer
    // and that count.
    return AfxNarrow(std::wstring(text, static_cast<size_t>(length)), CP_UTF8);
}

std::wstring Widen(const char* utf8)
{
    return AfxWiden(utf8, CP_UTF8);
}

void ProgramFolder(char* buf, std::size_t size)
{
    const DWORD n = ::GetModuleFileNameA(nullptr, buf, static_cast<DWORD>(size));
    // n == size means GetModuleFileNameA cut the path, and n == 0 means it failed; either leaves
    // buf empty. For example, C:\Kor\kordrv.exe becomes C:\Kor\.
    char* slash = n > 0 && n < size ? std::strrchr(buf, '\\') : nullptr;
    if (slash)
        slash[1] = '\0';
    else if (size > 0)
        buf[0] = '\0';
}

DRV_VERSION_INFO ReadModuleVersion()
{
    DRV_VERSION_INFO info = {};
    VS_FIXEDFILEINFO fixed = {};
    if (AfxGetOwnFileVersion(fixed))
        info = MakeVersionInfo(fixed.dwFileVersionMS, fixed.dwFileVersionLS, fixed.dwFileFlags);
    return info;
}

void NotifyConfigTool(int instance, bool started)
{
    HWND hTool = ::FindWindowA(kCnfKorWindowClass, nullptr);
    if (hTool)
        ::PostMessageA(hTool, WM_COMMAND, MakeDrvNotifyWParam(instance),
                       started ? kDrvNotifyStarted : kDrvNotifyEnded);
}

bool ClaimMonitor(int instance)
{
    char name[kDrvNameBufferSize];
    if (!FormatMonitorMutexName(name, sizeof(name), instance))
        return true;
    MonitorState& m = Monitor();
    ::SetLastError(ERROR_SUCCESS);
    // With an existing mutex, CreateMutexA ignores the ownership request and returns a handle with
    // ERROR_ALREADY_EXISTS. Clearing the last error beforehand keeps an older code from being
    // read.
    HANDLE hMutex = ::CreateMutexA(nullptr, TRUE, name);
    const DWORD error = ::GetLastError();
    // Any other failure lets this monitor run without holding a mutex.
    if (!hMutex)
        return error != ERROR_ACCESS_DENIED; // made by another user's monitor
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(hMutex);
        return false;
    }
    m.hMonitorMutex = hMutex;
    return true;
}

void EndMonitor()
{
    MonitorState& m = Monitor();
    if (m.ended)
        return;
    m.ended = true;
    if (DRV_STATE_BLOCK* b = m.block.Block()) {
        // The block lock is taken before WriteLogLine enters logLock, which keeps the documented
        // lock order.
        BlockLock lock;
        if (LoadShared(b->log_switch) != 0) {
            m.log.WriteLogLine(kLogStopped);
            StoreShared(b->log_switch, static_cast<std::uint64_t>(0));
        }
        // Without a mapped block the log stays open here; the MonitorState destructor closes it.
        m.log.Close();
    }
    m.block.Detach();
    if (m.hMonitorMutex) {
        ::ReleaseMutex(m.hMonitorMutex);
        ::CloseHandle(m.hMonitorMutex);
        m.hMonitorMutex = nullptr;
    }
    // The configuration tool hears "ended" even when no block was ever mapped.
    NotifyConfigTool(m.instance, false);
}

bool ConfigToolPath(char* buf, std::size_t size, const char* wow64Dir, const char* monitorDir)
{
    TextWriter out(buf, size);
    // For example, wow64Dir C:\Windows\SysWOW64 gives C:\Windows\SysWOW64\CnfKor.exe. monitorDir
    // gets no separator added, so it must already end with one.
    if (wow64Dir && *wow64Dir) {
        out.Text(wow64Dir, MAX_PATH);
        out.Char('\\');
    } else {
        out.Text(monitorDir, 256);
    }
    out.Text("CnfKor.exe");
    return !out.Cut();
}

void LaunchConfigTool()
{
    MonitorState& m = Monitor();
    char wow64[MAX_PATH + 1] = {};
    // On a 32-bit system this returns 0. A result of MAX_PATH or more means the buffer was too
    // small. Either way monitorDir is used instead.
    UINT n = ::GetSystemWow64DirectoryA(wow64, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        wow64[0] = '\0';
    // The extra byte leaves room for a terminator after the block field, which may fill its whole
    // size.
    char monitorDir[sizeof(DRV_STATE_BLOCK::monitor_dir) + 1] = {};
    if (m.block.Block()) {
        ReadTextField(m.block.Block()->monitor_dir, monitorDir);
    } else {
        ProgramFolder(monitorDir, sizeof(monitorDir));
    }
    char path[MAX_PATH + 16];
    if (!ConfigToolPath(path, sizeof(path), wow64, monitorDir))
        return;
    // BCM_SETSHIELD puts the elevation shield on the Tune page's Configure button.
    if (m.hTunePage && ::IsWindow(m.hTunePage))
        ::SendDlgItemMessageW(m.hTunePage, IDC_TUNE_CONFIGURE, BCM_SETSHIELD, 0, TRUE);
    // No error box when the program is missing: the monitor may run without a user watching.
    SHELLEXECUTEINFOA sei = {};
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_FLAG_NO_UI;
    sei.lpVerb = "open";
    sei.lpFile = path;
    sei.nShow = SW_SHOWNORMAL;
    ::ShellExecuteExA(&sei);
}

} // namespace kordrv
