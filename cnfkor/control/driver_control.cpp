#include "cnfkor/control/driver_control.h"

#include "cnfkor/config/kor_registry.h"
#include "framework/framework.h"
#include "res/cnfkor/resource.h"
#include "shared/drv_names.h"

#include <objbase.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <wtsapi32.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

DWORD InstanceProcessTable[kDrvInstanceCount];

namespace
{
const char kLauncherService[] = "ZA_Zazuvor";
const char kServiceProcessName[] = "KorDrvSys.exe";
const DWORD kStartControlBase = 131;

// The store of the running tool, else one with the default names.
int CurrentBasePort()
{
    if (CKorRegistry* pRegistry = dynamic_cast<CKorRegistry*>(AfxGetApp()))
        return pRegistry->ReadBasePort();
    CKorRegistry defaults;
    return defaults.ReadBasePort();
}

HWND MessageOwner()
{
    CWnd* pMain = AfxGetMainWnd();
    return pMain && ::IsWindow(pMain->m_hWnd) ? pMain->m_hWnd : nullptr;
}

// Ends a process by id with exit code 0: the remote-desktop call first and, where that fails
// (it is a stub under Wine), TerminateProcess. Never this process itself.
bool TerminateProcessById(DWORD pid)
{
    if (pid == 0 || pid == ::GetCurrentProcessId())
        return false;
    static const auto pTerminate =
        AfxSystemEntry<decltype(&::WTSTerminateProcess)>("wtsapi32.dll", "WTSTerminateProcess");
    if (pTerminate && pTerminate(WTS_CURRENT_SERVER_HANDLE, pid, 0))
        return true;
    HANDLE hProcess = ::OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (!hProcess)
        return false;
    BOOL ok = ::TerminateProcess(hProcess, 0);
    ::CloseHandle(hProcess);
    return ok != FALSE;
}

// Reads the listener table into buffer: the size query, then the read, again with the size
// the call asks for while the table grows in between (listeners opening meanwhile).
DWORD ReadListenerTable(GetExtendedTcpTableFn getTable, std::vector<unsigned char>& buffer)
{
    const int kReadTries = 5;
    DWORD size = 0;
    DWORD rc = getTable(nullptr, &size, TRUE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0);
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        if (rc != ERROR_INSUFFICIENT_BUFFER && rc != NO_ERROR)
            return rc;
        buffer.assign(
            size >= sizeof(MIB_TCPTABLE_OWNER_PID) ? size : sizeof(MIB_TCPTABLE_OWNER_PID), 0);
        size = static_cast<DWORD>(buffer.size());
        rc = getTable(buffer.data(), &size, TRUE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (rc != ERROR_INSUFFICIENT_BUFFER)
            return rc;
    }
    return rc;
}

void ReportTableFailure(FILE* out, DWORD error)
{
    if (!out)
        return;
    std::fputs("\tCall to GetTcpTable failed.\n", out);
    char* text = nullptr;
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (n && text)
        std::fprintf(out, "\tError: %s", text);
    if (text)
        ::LocalFree(text);
    std::fflush(out);
}
} // namespace

void RefreshInstanceProcessesWith(int basePort, GetExtendedTcpTableFn getTable, FILE* out)
{
    for (DWORD& pid : InstanceProcessTable)
        pid = 0;
    if (!getTable) {
        ReportTableFailure(out, ERROR_PROC_NOT_FOUND); // the system has no such call
        return;
    }
    std::vector<unsigned char> buffer;
    DWORD rc = ReadListenerTable(getTable, buffer);
    if (rc != NO_ERROR) {
        ReportTableFailure(out, rc);
        return;
    }
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    // Never trust the count beyond the rows the buffer holds.
    std::size_t fit =
        (buffer.size() - offsetof(MIB_TCPTABLE_OWNER_PID, table)) / sizeof(MIB_TCPROW_OWNER_PID);
    std::size_t count = table->dwNumEntries < fit ? table->dwNumEntries : fit;
    std::vector<LISTENER_ROW> rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        rows[i].localPort = table->table[i].dwLocalPort;
        rows[i].owningPid = table->table[i].dwOwningPid;
    }
    std::uint32_t found[kDrvInstanceCount];
    SelectInstanceProcesses(basePort, rows.data(), rows.size(), found);
    for (int i = 0; i < kDrvInstanceCount; ++i)
        InstanceProcessTable[i] = found[i];
}

void RefreshInstanceProcesses()
{
    static const auto pGetTable =
        AfxSystemEntry<GetExtendedTcpTableFn>("iphlpapi.dll", "GetExtendedTcpTable");
    RefreshInstanceProcessesWith(CurrentBasePort(), pGetTable, stdout);
}

void StartInstance(int index)
{
    if (index < 0 || index >= kDrvInstanceCount)
        return;
    SC_HANDLE hManager = ::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!hManager)
        return;
    SC_HANDLE hService = ::OpenServiceA(hManager, kLauncherService, SERVICE_USER_DEFINED_CONTROL);
    if (!hService) {
        ::CloseServiceHandle(hManager);
        return;
    }
    SERVICE_STATUS status = {};
    if (!::ControlService(hService, kStartControlBase + static_cast<DWORD>(index), &status)) {
        DWORD error = ::GetLastError();
        std::string text = FormatStartRefusal(index + 1, error);
        ::MessageBoxA(MessageOwner(), text.c_str(), "CNFKOR", MB_OK);
    }
    ::CloseServiceHandle(hService);
    ::CloseServiceHandle(hManager);
}

void StopInstance(int index)
{
    if (index < 0 || index >= kDrvInstanceCount)
        return;
    char title[kDrvNameBufferSize];
    if (!FormatMonitorTitle(title, sizeof(title), index + 1))
        return;
    HWND hMonitor = ::FindWindowA(nullptr, title);
    if (!hMonitor)
        return; // no monitor: nothing is terminated
    DWORD monitorPid = 0;
    ::GetWindowThreadProcessId(hMonitor, &monitorPid);
    if (!SignalStopRequest(monitorPid) && !TerminateProcessById(monitorPid))
        return;

    DWORD servicePid = InstanceProcessTable[index];
    if (servicePid == 0)
        return; // no process known to listen for this instance
    HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32First(hSnapshot, &entry); more;
         more = ::Process32Next(hSnapshot, &entry)) {
        entry.szExeFile[sizeof(entry.szExeFile) - 1] = '\0';
        if (entry.th32ProcessID != servicePid ||
            std::strstr(entry.szExeFile, kServiceProcessName) == nullptr)
            continue;
        if (TerminateProcessById(entry.th32ProcessID))
            break;
    }
    ::CloseHandle(hSnapshot);
}

int StopUnlessInUse(int index, HWND hOwner)
{
    if (index < 0 || index >= kDrvInstanceCount)
        return kStopDone;
    std::uint16_t handlesOpened = 0;
    if (ReadInstanceHandlesOpened(index, &handlesOpened) != 1)
        return kStopDone; // no block, or not mappable: nothing to guard
    if (handlesOpened != 0) {
        CWinApp* pApp = AfxGetApp();
        std::wstring caption = pApp ? pApp->m_strAppName : std::wstring(L"CNFKOR");
        std::wstring text = AfxLoadString(IDS_DRIVER_IN_USE);
        ::MessageBoxW(hOwner ? hOwner : AfxGetMessageBoxOwner(), text.c_str(), caption.c_str(),
                      MB_OK);
        return kStopInUse;
    }
    StopInstance(index);
    return kStopDone;
}

namespace
{
// Runs the program; false with the platform's error code in *pError when the shell could not.
bool ShellRunCvConfig(HWND hOwner, const char* arguments, DWORD* pError = nullptr)
{
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    // No system box when the program is missing: the failure is told by the tool itself. The
    // call is complete when it returns, so a run asked for just before exit is not lost.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = hOwner && ::IsWindow(hOwner) ? hOwner : nullptr; // a queued run may outlive it
    info.lpVerb = "runas";
    info.lpFile = "cv_config.exe";
    info.lpParameters = arguments;
    info.nShow = SW_HIDE;
    static const auto pShellExecuteEx =
        AfxSystemEntry<decltype(&::ShellExecuteExA)>("shell32.dll", "ShellExecuteExA");
    if (!pShellExecuteEx) {
        if (pError)
            *pError = ERROR_PROC_NOT_FOUND;
        return false;
    }
    ::SetLastError(ERROR_SUCCESS);
    if (pShellExecuteEx(&info))
        return true;
    if (pError) {
        DWORD error = ::GetLastError();
        *pError = error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND;
    }
    return false;
}

// The first failed run of the tool's life: told once, by the main window.
struct CvConfigFailure {
    std::mutex mutex;
    bool happened = false;
    bool told = false;
    std::string arguments;
    DWORD error = 0;
};

CvConfigFailure& TheCvConfigFailure()
{
    static CvConfigFailure failure;
    return failure;
}

// Keeps the first failure and asks the main window to tell it.
void NoteCvConfigFailure(HWND hMain, const std::string& arguments, DWORD error)
{
    CvConfigFailure& failure = TheCvConfigFailure();
    {
        std::lock_guard<std::mutex> lock(failure.mutex);
        if (failure.happened)
            return;
        failure.happened = true;
        failure.arguments = arguments;
        failure.error = error;
    }
    if (hMain && ::IsWindow(hMain))
        ::PostMessageW(hMain, WM_COMMAND, ID_CV_CONFIG_FAILED, 0);
}

// The calls handed to the worker, made one after the other in the order given. The worker
// ends when the queue is empty; the next call starts a new one. Calls queued before Resume
// (or Flush) wait for it.
class CvConfigQueue
{
public:
    ~CvConfigQueue() { Flush(); }

    void Push(HWND hOwner, const char* arguments)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(Call{hOwner, arguments ? arguments : ""});
        StartWorker();
    }

    void Resume()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = false;
        StartWorker();
    }

    void Flush()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_held = false;
        StartWorker();
        m_idle.wait(lock, [this] { return !m_running; });
        if (m_worker.joinable())
            m_worker.join();
    }

private:
    struct Call {
        HWND hOwner;
        std::string arguments;
    };

    // Under m_mutex.
    void StartWorker()
    {
        if (m_held || m_running || m_calls.empty())
            return;
        if (m_worker.joinable())
            m_worker.join(); // it has left its loop already
        m_running = true;
        m_worker = std::thread([this] { Work(); });
    }

    void Work()
    {
        // The shell wants an apartment on the calling thread.
        static const auto pCoInitializeEx =
            AfxSystemEntry<decltype(&::CoInitializeEx)>("ole32.dll", "CoInitializeEx");
        static const auto pCoUninitialize =
            AfxSystemEntry<decltype(&::CoUninitialize)>("ole32.dll", "CoUninitialize");
        HRESULT hr =
            pCoInitializeEx && pCoUninitialize
                ? pCoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
                : E_FAIL;
        for (;;) {
            Call call;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_calls.empty()) {
                    m_running = false;
                    m_idle.notify_all();
                    break;
                }
                call = std::move(m_calls.front());
                m_calls.pop_front();
            }
            DWORD error = 0;
            if (!ShellRunCvConfig(call.hOwner, call.arguments.c_str(), &error))
                NoteCvConfigFailure(call.hOwner, call.arguments, error);
        }
        if (SUCCEEDED(hr))
            pCoUninitialize();
    }

    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<Call> m_calls;
    std::thread m_worker;
    bool m_running = false;
    bool m_held = true; // until ResumeCvConfig (or FlushCvConfig)
};

CvConfigQueue& CvConfigCalls()
{
    static CvConfigQueue queue;
    return queue;
}
} // namespace

bool RunCvConfig(const char* arguments)
{
    return ShellRunCvConfig(MessageOwner(), arguments);
}

void QueueCvConfig(const char* arguments)
{
    CvConfigCalls().Push(MessageOwner(), arguments);
}

void ShowCvConfigFailure(HWND hOwner)
{
    CvConfigFailure& failure = TheCvConfigFailure();
    std::string arguments;
    DWORD error = 0;
    {
        std::lock_guard<std::mutex> lock(failure.mutex);
        if (!failure.happened || failure.told)
            return;
        failure.told = true;
        arguments = failure.arguments;
        error = failure.error;
    }
    wchar_t* system = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, error, 0, reinterpret_cast<LPWSTR>(&system), 0, nullptr);
    std::wstring reason =
        n && system ? std::wstring(system, n) : L"Error " + std::to_wstring(error);
    if (system)
        ::LocalFree(system);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r'))
        reason.pop_back();
    std::wstring text = AfxLoadString(IDS_CV_CONFIG_FAILED);
    text = AfxFillText(text, L"%s", AfxWiden(arguments, CP_ACP));
    text = AfxFillText(text, L"%s", reason);
    AfxMessageBoxOwned(hOwner, text.c_str(), MB_OK | MB_ICONERROR);
}

void ResumeCvConfig()
{
    CvConfigCalls().Resume();
}

void FlushCvConfig()
{
    CvConfigCalls().Flush();
}
