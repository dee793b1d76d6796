// CSurveyRun: the survey of a profile's remote hosts. Each pass gives every host the ping
// requests and then the mirror requests the options ask for, through the engines of the
// single-host tests (CPing, CMirrorRequest), with kSurveyParallelHosts hosts tested at a time
// and each host's requests in order. Passes follow one another until the count is reached or
// a stop is asked; the statistics accumulate over the passes.
//
// Threads: Start runs the passes on a thread of the run's own, which starts the pass's
// workers and waits for them. The workers write the rows under the run's lock and tell the
// window (a posted message, at most one pending) that rows changed; the window copies what it
// shows. The run is shared: the threads hold it, so a window may go away while requests are
// still in flight (Detach), and the run ends by itself after them.
#pragma once

#include "cnfkor/config/address_assoc.h"
#include "cnfkor/diagnostics/survey_core.h"

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What every host of a survey gets: the test options and the local address.
struct SurveySettings {
    WORD wLocalVelt = 0;
    WORD wGate = 0; // the mirror requests go to gate 0 ("SYS (0)")
    WORD wPingCount = 2, wPingSize = 128, wPingTimeout = 2;       // timeouts in seconds
    WORD wMirrorCount = 2, wMirrorSize = 128, wMirrorTimeout = 2; // as in the options
    int nParallel = cnfkor::kSurveyParallelHosts;
};

class CSurveyRun : public std::enable_shared_from_this<CSurveyRun>
{
public:
    CSurveyRun(const std::vector<_ADDRESSASSOC>& hosts, const SurveySettings& settings);
    ~CSurveyRun();
    CSurveyRun(const CSurveyRun&) = delete;
    CSurveyRun& operator=(const CSurveyRun&) = delete;

    // Starts nPasses passes (0: until Stop). hNotify, when given, is posted msgChanged when
    // rows changed (wParam 0) and msgEnded once the run is over. FALSE when already started or
    // the thread could not be made.
    BOOL Start(std::uint32_t nPasses, HWND hNotify, UINT msgChanged, UINT msgEnded);
    // Asks the run to end after the requests in flight; no request starts after this.
    void Stop();
    // No more messages to the window.
    void Detach();
    // Waits for the end of the run; FALSE after dwTimeout ms.
    BOOL Wait(DWORD dwTimeout);

    bool IsRunning() const { return m_bRunning.load(); }
    bool StopRequested() const { return m_bStop.load(); }
    int HostCount() const { return static_cast<int>(m_hosts.size()); }
    // The pass under way (1 for the first), and the hosts of it done so far.
    std::uint32_t Pass() const { return m_nPass.load(); }
    int HostsDone() const { return m_nHostsDone.load(); }

    // The rows changed since the last call, and clears the pending message.
    std::vector<int> TakeChanged();
    // A copy of one row (with its history when asked).
    void CopyRow(int nIndex, cnfkor::SurveyHostRow& row, bool bWithHistory) const;
    // A copy of all rows (with their histories).
    std::vector<cnfkor::SurveyHostRow> CopyRows() const;

    // The longest a request waits, in milliseconds: the larger of the two time-outs.
    DWORD LongestWait() const;

private:
    struct Target {
        std::string text; // name or dotted address
        BOOL bIsName;
        WORD wVelt;
    };
    static DWORD WINAPI RunThread(LPVOID pParam);
    void RunPasses();
    void Worker();
    void TestHost(int nIndex, class CPing& ping);
    void Record(int nIndex, cnfkor::SurveyKind kind, bool bAnswered, DWORD dwRoundTrip,
                const std::string& error);

    std::vector<Target> m_hosts;
    SurveySettings m_settings;
    std::uint32_t m_nPasses = 1;
    DWORD m_dwStart = 0; // tick count when the run began

    mutable std::mutex m_lock; // the rows, the changed flags, the window
    std::vector<cnfkor::SurveyHostRow> m_rows;
    std::vector<char> m_changed;
    bool m_bNoticePending = false;
    HWND m_hNotify = nullptr;
    UINT m_msgChanged = 0;
    UINT m_msgEnded = 0;

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
    std::atomic<std::uint32_t> m_nPass{0};
    std::atomic<int> m_nHostsDone{0};
    std::atomic<int> m_nNextHost{0};
    HANDLE m_hThread = nullptr;
    std::shared_ptr<CSurveyRun> m_self; // held by the run's thread until it ends
};
