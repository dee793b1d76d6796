/*
 * CPingResults holds one echo reply's address text, round-trip time and TTL, and can be copied,
 * assigned and serialized. Any failed copy or load resets it to empty values. CPing takes its
 * three ICMP functions either from the system's ICMP.DLL or from the caller. Ping opens an ICMP
 * handle, resolves the host into m_strAddress, lets SendOne send a single echo and fill the
 * results, then closes the handle. Failures leave a code in m_dwLastError; m_bLookupFailed marks a
 * failed name lookup so that LastErrorText shows the fixed host-not-found text.
 */
#include "cnfkor/diagnostics/ping.h"

#include "cnfkor/diagnostics/name_lookup.h"
#include "cnfkor/diagnostics/test_texts.h"

#include <cstring>
#include <new>
#include <vector>

// --- CPingResults ----------------------------------------------------------------------------

IMPLEMENT_SERIAL(CPingResults, 1)

CPingResults::CPingResults() = default;

// A null reply gives empty results.
CPingResults::CPingResults(const ICMP_ECHO_REPLY* pReply)
{
    SetReply(pReply);
}

CPingResults::CPingResults(const CPingResults& other) : CObject()
{
    SetResults(&other);
}

CPingResults::~CPingResults() = default;

void CPingResults::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Loading must read the fields in the same order they are stored: address, round trip,
        // TTL.
        ar << m_strAddress << m_dwRoundTrip << m_byTtl;
        return;
    }
    ar >> m_strAddress >> m_dwRoundTrip >> m_byTtl;
    // A failed load may have filled some fields already; Reset clears them all.
    if (ar.IsFailed())
        Reset();
}

void CPingResults::SetReply(const ICMP_ECHO_REPLY* pReply)
{
    if (!pReply) {
        Reset();
        return;
    }
    try {
        // A throwing string assignment would leave a half-copied record; Reset empties it instead.
        CopyReply(*pReply);
    } catch (...) {
        Reset();
    }
}

void CPingResults::CopyReply(const ICMP_ECHO_REPLY& reply)
{
    std::uint8_t address[4];
    // IPAddr is in network order, so its bytes are the dotted octets in order.
    std::memcpy(address, &reply.Address, 4); // network order: first octet first
    m_strAddress = cnfkor::FormatWireAddress(address);
    m_dwRoundTrip = reply.RoundTripTime;
    m_byTtl = reply.Options.Ttl;
}

void CPingResults::SetResults(const CPingResults* pOther)
{
    if (!pOther) {
        Reset();
        return;
    }
    try {
        CopyResults(*pOther);
    } catch (...) {
        Reset();
    }
}

void CPingResults::CopyResults(const CPingResults& other)
{
    // Copying onto itself would assign each member from itself, so it returns at once.
    if (&other == this)
        return;
    m_strAddress = other.m_strAddress;
    m_dwRoundTrip = other.m_dwRoundTrip;
    m_byTtl = other.m_byTtl;
}

void CPingResults::Reset()
{
    m_strAddress.clear();
    m_dwRoundTrip = 0;
    m_byTtl = 0;
}

CPingResults& CPingResults::operator=(const CPingResults& other)
{
    SetResults(&other);
    return *this;
}

// --- CPing -----------------------------------------------------------------------------------

namespace
{
// An entry point of a loaded library as the function type it has; null when missing.
template <class Fn> Fn ProcAddress(HMODULE hModule, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(hModule, name)));
}
} // namespace

CPing::CPing()
{
    // From the system folder only: the tool runs elevated, and a library of that name in its
    // folder or the current directory must not be taken instead.
    m_hIcmp = ::LoadLibraryExA("ICMP.DLL", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!m_hIcmp)
        return;
    m_pIcmpCreateFile = ProcAddress<PFN_ICMPCREATEFILE>(m_hIcmp, "IcmpCreateFile");
    m_pIcmpCloseHandle = ProcAddress<PFN_ICMPCLOSEHANDLE>(m_hIcmp, "IcmpCloseHandle");
    m_pIcmpSendEcho = ProcAddress<PFN_ICMPSENDECHO>(m_hIcmp, "IcmpSendEcho");
}

CPing::CPing(PFN_ICMPCREATEFILE pCreate, PFN_ICMPCLOSEHANDLE pClose, PFN_ICMPSENDECHO pSend)
    : m_pIcmpCreateFile(pCreate), m_pIcmpCloseHandle(pClose), m_pIcmpSendEcho(pSend)
{
}

CPing::~CPing()
{
    // The pointers are cleared before the library is freed, since they point into it.
    m_pIcmpCreateFile = nullptr;
    m_pIcmpCloseHandle = nullptr;
    m_pIcmpSendEcho = nullptr;
    if (m_hIcmp)
        ::FreeLibrary(m_hIcmp);
    m_hIcmp = nullptr;
}

// Resolves like CMirrorRequest::ResolveHost, but chooses a name or an address lookup through
// NeedsNameLookup, and records failures through LastLookupError.
BOOL CPing::Resolve(LPCSTR lpszHost, BOOL bResolve)
{
    if (!lpszHost) {
        m_strAddress.clear();
        return TRUE;
    }
    if (!bResolve) {
        m_strAddress = lpszHost;
        return TRUE;
    }
    if (cnfkor::NeedsNameLookup(lpszHost)) {
        hostent* host = ::gethostbyname(lpszHost);
        if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0]) {
            // A host found without an IPv4 address records WSANO_DATA; a failed lookup records the
            // name service's code, or 11001 when there is none.
            m_dwLastError = host ? static_cast<DWORD>(WSANO_DATA) : LastLookupError();
            return FALSE;
        }
        in_addr address;
        std::memcpy(&address, host->h_addr_list[0], 4);
        m_strAddress = ::inet_ntoa(address);
        return TRUE;
    }
    unsigned long address = ::inet_addr(lpszHost);
    hostent* host = ::gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
    if (!host) {
        m_dwLastError = LastLookupError();
        return FALSE;
    }
    m_strAddress = lpszHost;
    return TRUE;
}

int CPing::Ping(LPCSTR lpszHost, BOOL bResolve, CPingResults* pResults, WORD wSize, DWORD dwTimeout)
{
    // Cleared on every call, so LastErrorText reflects only this ping.
    m_bLookupFailed = FALSE;
    if (!m_pIcmpCreateFile) {
        m_dwLastError = cnfkor::kPingErrorNoLibrary;
        return 0;
    }
    HANDLE hIcmp = m_pIcmpCreateFile();
    if (hIcmp == INVALID_HANDLE_VALUE) {
        m_dwLastError = cnfkor::kPingErrorNoHandle;
        return 0;
    }
    int replies = 0;
    try {
        if (Resolve(lpszHost, bResolve))
            replies = SendOne(hIcmp, pResults, wSize, dwTimeout);
        else
            m_bLookupFailed = TRUE; // nothing is sent to an unknown host
    } catch (...) {
        m_dwLastError = cnfkor::kPingErrorException;
        replies = 0;
    }
    // The handle is closed on every path after it was created, including after an exception.
    if (m_pIcmpCloseHandle)
        m_pIcmpCloseHandle(hIcmp);
    return replies;
}

int CPing::SendOne(HANDLE hIcmp, CPingResults* pResults, WORD wSize, DWORD dwTimeout)
{
    // size bytes prepared, the last one a terminator that is not sent.
    std::vector<std::uint8_t> request(wSize ? wSize : 1u);
    cnfkor::FillPingRequest(request.data(), static_cast<std::uint16_t>(request.size()));
    const WORD dataLength = static_cast<WORD>(cnfkor::PingDataLength(wSize));
    // One reply record, the echoed data, and room for an ICMP error message.
    std::vector<std::uint8_t> replyArea(cnfkor::PingReplyAreaSize(wSize, sizeof(ICMP_ECHO_REPLY)));

    // Checked after the buffers are prepared; the handle is still closed by Ping.
    if (!m_pIcmpSendEcho) {
        m_dwLastError = cnfkor::kPingErrorNoLibrary;
        return 0;
    }
    IPAddr destination = ::inet_addr(m_strAddress.c_str());
    DWORD replies =
        m_pIcmpSendEcho(hIcmp, destination, request.data(), dataLength, nullptr, replyArea.data(),
                        static_cast<DWORD>(replyArea.size()), dwTimeout);
    // IcmpSendEcho returns 0 when no reply fits or none came; GetLastError then holds the cause.
    if (replies == 0) {
        m_dwLastError = ::GetLastError();
        return 0;
    }
    ICMP_ECHO_REPLY reply;
    // Copies the first reply record out of the byte buffer instead of reading it in place.
    std::memcpy(&reply, replyArea.data(), sizeof(reply));
    if (reply.Status != IP_SUCCESS) {
        // An ICMP error (unreachable, TTL expired...) is no answer to the echo.
        m_dwLastError = reply.Status;
        return 0;
    }
    // The results are filled only on success; after a failure pResults keeps its old contents.
    if (pResults)
        pResults->SetReply(&reply);
    return static_cast<int>(replies);
}

std::string CPing::StatusText(DWORD dwCode)
{
    return cnfkor::PingStatusText(dwCode);
}

std::string CPing::LastErrorText() const
{
    // After a failed lookup the fixed text is shown whatever code m_dwLastError holds.
    return m_bLookupFailed ? std::string(cnfkor::kHostNotFoundText) : StatusText(m_dwLastError);
}
