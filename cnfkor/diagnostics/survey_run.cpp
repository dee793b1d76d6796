/*
 * Runs the survey of a list of hosts on a thread of its own. Each pass starts up to nParallel
 * worker threads that take host indices from a shared counter, send a host's pings and then its
 * mirror requests, and store each outcome in that host's row under m_lock. Changes reach the
 * window as a single pending notice, which TakeChanged clears, and the run's end as a last
 * message. Detach stops both kinds of message. The run object keeps itself alive through m_self
 * until its thread has posted.
 */
#include "cnfkor/diagnostics/survey_run.h"

#include "cnfkor/diagnostics/mirror_request.h"
#include "cnfkor/diagnostics/ping.h"

#include <thread>

namespace
{
// Hosts under test in the whole process, across runs: a run whose window went away may still
// finish its requests while a new one begins.
HANDLE HostSlots()
{
    // A static local is created once, on first use, even when several threads call at the same
    // time. Its count limits how many hosts are under test at once across all runs in the process.
    static HANDLE hSlots = ::CreateSemaphoreW(nullptr, cnfkor::kSurveyParallelHosts,
                                              cnfkor::kSurveyParallelHosts, nullptr);
    return hSlots;
}
} // namespace

CSurveyRun::CSurveyRun(const std::vector<_ADDRESSASSOC>& hosts, const SurveySettings& settings)
    : m_settings(settings)
{
    // nParallel is kept within 1 to kSurveyParallelHosts.
    if (m_settings.nParallel < 1)
        m_settings.nParallel = 1;
    if (m_settings.nParallel > cnfkor::kSurveyParallelHosts)
        m_settings.nParallel = cnfkor::kSurveyParallelHosts;
    for (const _ADDRESSASSOC& host : hosts) {
        Target target;
        // strnlen keeps the read inside Id even when the array has no terminating zero.
        const std::string id(host.Id, strnlen(host.Id, sizeof(host.Id)));
        target.bIsName = host.UseDNS ? TRUE : FALSE;
        target.text = host.UseDNS ? id : cnfkor::FormatHostIp(host.Ip);
        target.wVelt = host.Velt;
        // Targets and rows are appended in the order of hosts, so one index names the same host in
        // m_hosts, m_rows and m_changed.
        m_hosts.push_back(target);
        cnfkor::SurveyHostRow row;
        row.station = id;
        row.velt = cnfkor::FormatVelt(host.Velt);
        row.target = target.text;
        m_rows.push_back(std::move(row));
    }
    m_changed.assign(m_rows.size(), 0);
}

CSurveyRun::~CSurveyRun()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

BOOL CSurveyRun::Start(std::uint32_t nPasses, HWND hNotify, UINT msgChanged, UINT msgEnded)
{
    // A run starts only once: the handle stays set after the thread ends, so a second Start
    // returns FALSE.
    if (m_hThread)
        return FALSE;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_hNotify = hNotify;
        m_msgChanged = msgChanged;
        m_msgEnded = msgEnded;
    }
    m_nPasses = nPasses;
    m_dwStart = ::GetTickCount();
    m_bRunning = true;
    // shared_from_this needs the run to be owned by a shared_ptr. When the thread cannot be
    // created, this reference is dropped again.
    m_self = shared_from_this();
    m_hThread = ::CreateThread(nullptr, 0, &CSurveyRun::RunThread, this, 0, nullptr);
    if (!m_hThread) {
        m_self.reset();
        m_bRunning = false;
        return FALSE;
    }
    return TRUE;
}

void CSurveyRun::Stop()
{
    // Workers see the flag before each request and while waiting for a slot. A request already
    // sent still runs until it is answered or times out.
    m_bStop = true;
}

void CSurveyRun::Detach()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Taken under m_lock, like every post, so that once Detach returns no message can reach the
    // window.
    m_hNotify = nullptr;
}

BOOL CSurveyRun::Wait(DWORD dwTimeout)
{
    if (!m_hThread)
        return TRUE;
    return ::WaitForSingleObject(m_hThread, dwTimeout) == WAIT_OBJECT_0;
}

DWORD CSurveyRun::LongestWait() const
{
    // The larger of the two time-outs, converted from seconds to milliseconds: ping 2 and mirror 5
    // give 5000.
    const WORD seconds = m_settings.wPingTimeout > m_settings.wMirrorTimeout
                             ? m_settings.wPingTimeout
                             : m_settings.wMirrorTimeout;
    return static_cast<DWORD>(seconds) * 1000;
}

DWORD WINAPI CSurveyRun::RunThread(LPVOID pParam)
{
    auto* pRun = static_cast<CSurveyRun*>(pParam);
    // Keeps the run alive until its last message is posted, whoever else lets it go.
    std::shared_ptr<CSurveyRun> self = std::move(pRun->m_self);
    pRun->RunPasses();
    // Cleared before the end message is posted, so the window already sees the run as ended when
    // the message arrives.
    pRun->m_bRunning = false;
    // hold is declared after self and is destroyed first, so the mutex is released before the last
    // reference can destroy the run.
    std::lock_guard<std::mutex> hold(pRun->m_lock);
    if (pRun->m_hNotify)
        ::PostMessageW(pRun->m_hNotify, pRun->m_msgEnded, 0, 0);
    return 0;
}

void CSurveyRun::RunPasses()
{
    // No more workers than hosts are started.
    const int workers = static_cast<int>(m_hosts.size()) < m_settings.nParallel
                            ? static_cast<int>(m_hosts.size())
                            : m_settings.nParallel;
    // nPasses 0 repeats the passes until Stop. The threads of one pass are all joined before the
    // next pass begins, so passes never overlap.
    for (std::uint32_t pass = 1; m_nPasses == 0 || pass <= m_nPasses; ++pass) {
        if (m_bStop || m_hosts.empty())
            break;
        m_nHostsDone = 0;
        m_nNextHost = 0;
        m_nPass = pass;
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i) {
            try {
                threads.emplace_back(&CSurveyRun::Worker, this);
            } catch (...) {
                break; // fewer workers: the pass still ends, more slowly
            }
        }
        // When no worker thread could be started, this thread tests the hosts itself.
        if (threads.empty())
            Worker();
        for (std::thread& t : threads)
            t.join();
    }
}

void CSurveyRun::Worker()
{
    CPing ping; // the ICMP library, loaded once per worker
    for (;;) {
        if (m_bStop)
            return;
        // Each index is taken once per pass. A worker that sees a stop returns without testing its
        // index.
        const int index = m_nNextHost++;
        if (index >= static_cast<int>(m_hosts.size()))
            return;
        // A slot of the whole process; a stop is seen while waiting for one.
        while (::WaitForSingleObject(HostSlots(), 50) == WAIT_TIMEOUT) {
            if (m_bStop)
                return;
        }
        TestHost(index, ping);
        ::ReleaseSemaphore(HostSlots(), 1, nullptr);
        // A notice is posted after each host as well, so progress shows even for a host that
        // recorded no requests.
        ++m_nHostsDone;
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_hNotify && !m_bNoticePending) {
            m_bNoticePending = true;
            ::PostMessageW(m_hNotify, m_msgChanged, 0, 0);
        }
    }
}

void CSurveyRun::TestHost(int nIndex, CPing& ping)
{
    const Target& target = m_hosts[static_cast<size_t>(nIndex)];
    CPingResults results;
    // The stop flag is checked before each request, which ends a host's test early.
    for (WORD i = 0; i < m_settings.wPingCount && !m_bStop; ++i) {
        if (ping.Ping(target.text.c_str(), target.bIsName, &results, m_settings.wPingSize,
                      static_cast<DWORD>(m_settings.wPingTimeout) * 1000))
            Record(nIndex, cnfkor::SurveyKind::Ping, true, results.m_dwRoundTrip, std::string());
        else
            Record(nIndex, cnfkor::SurveyKind::Ping, false, 0, ping.LastErrorText());
    }
    CMirrorRequest mirror; // one connection for the host's requests, closed at the end
    for (WORD i = 0; i < m_settings.wMirrorCount && !m_bStop; ++i) {
        if (mirror.Mirror(target.text.c_str(), target.bIsName, target.wVelt, m_settings.wGate,
                          m_settings.wLocalVelt, m_settings.wMirrorSize,
                          static_cast<DWORD>(m_settings.wMirrorTimeout) * 1000))
            Record(nIndex, cnfkor::SurveyKind::Mirror, true, mirror.GetRoundTrip(), std::string());
        else
            Record(nIndex, cnfkor::SurveyKind::Mirror, false, 0,
                   CMirrorRequest::MirrorErrorText(mirror.GetErrorCode()));
    }
}

void CSurveyRun::Record(int nIndex, cnfkor::SurveyKind kind, bool bAnswered, DWORD dwRoundTrip,
                        const std::string& error)
{
    // Unsigned subtraction stays correct even when the tick count wraps between the start and now.
    const std::uint32_t at = ::GetTickCount() - m_dwStart;
    std::lock_guard<std::mutex> hold(m_lock);
    cnfkor::SurveyHostRow& row = m_rows[static_cast<size_t>(nIndex)];
    if (bAnswered)
        row.AddAnswer(kind, dwRoundTrip, at);
    else
        row.AddLoss(kind, error, at);
    m_changed[static_cast<size_t>(nIndex)] = 1;
    // At most one notice is outstanding. Later changes only set their flag until TakeChanged
    // clears m_bNoticePending.
    if (m_hNotify && !m_bNoticePending) {
        m_bNoticePending = true;
        ::PostMessageW(m_hNotify, m_msgChanged, 0, 0);
    }
}

std::vector<int> CSurveyRun::TakeChanged()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Clearing the pending state under the same lock means any change recorded after this call
    // posts a new notice.
    m_bNoticePending = false;
    std::vector<int> changed;
    for (size_t i = 0; i < m_changed.size(); ++i) {
        if (m_changed[i]) {
            changed.push_back(static_cast<int>(i));
            m_changed[i] = 0;
        }
    }
    return changed;
}

void CSurveyRun::CopyRow(int nIndex, cnfkor::SurveyHostRow& row, bool bWithHistory) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // An index out of range leaves row untouched. Without the history, row keeps the history it
    // already had.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_rows.size()))
        return;
    const cnfkor::SurveyHostRow& source = m_rows[static_cast<size_t>(nIndex)];
    row.station = source.station;
    row.velt = source.velt;
    row.target = source.target;
    row.lastPing = source.lastPing;
    row.lastMirror = source.lastMirror;
    row.stats = source.stats;
    if (bWithHistory)
        row.history = source.history;
}

std::vector<cnfkor::SurveyHostRow> CSurveyRun::CopyRows() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_rows;
}
