// CMirrorRequest: the socket side of the mirror test.
#include "cnfkor/diagnostics/mirror_request.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/diagnostics/mirror_frame.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
// The platform's last socket error; never 0, so that a failure always reads as one.
DWORD LastSocketError()
{
    // Falls back to WSASYSCALLFAILURE when the last error reads 0, so a code passed to Fail is
    // never 0 and GetErrorCode can always tell a failure.
    const int code = ::WSAGetLastError();
    return code != 0 ? static_cast<DWORD>(code) : static_cast<DWORD>(WSASYSCALLFAILURE);
}

// Adapter number of the current profile's binding; 0 (no check) without a current profile.
int CurrentAdapter()
{
    // Guards the index into m_wAdapter: with no document, or a profile number outside
    // 0..kDrvInstanceCount-1, the adapter check in Connect gets 0 and passes.
    if (g_pDocument == nullptr || g_nCurrentProfile < 0 || g_nCurrentProfile >= kDrvInstanceCount)
        return 0;
    const CKorConfigData& config = *g_pDocument;
    return config.m_wAdapter[g_nCurrentProfile];
}

// Number of IPv4 addresses the name service gives for the local host's own name; 0 when it
// gives none.
int LocalAddressCount()
{
    // A 256-byte buffer for the host name; when gethostname fails the count is 0, so only an
    // adapter number of 0 or 1 passes the check in Connect.
    char name[256];
    if (::gethostname(name, sizeof name) != 0)
        return 0;
    const hostent* host = ::gethostbyname(name);
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_addr_list == nullptr)
        return 0;
    int count = 0;
    while (host->h_addr_list[count] != nullptr)
        ++count;
    return count;
}

// Also true for an empty text, since both strspn and strlen give 0.
bool DigitsAndDotsOnly(const char* text)
{
    return std::strspn(text, "0123456789.") == std::strlen(text);
}
} // namespace

// The socket starts as INVALID_SOCKET, so IsConnected is FALSE and Close in the destructor does
// nothing until Connect succeeds.
CMirrorRequest::CMirrorRequest()
    : m_dwLastError(0), m_dwRoundTrip(0), m_nPort(0), m_hSocket(INVALID_SOCKET)
{
}

CMirrorRequest::~CMirrorRequest()
{
    Close();
}

// The code is stored before Close runs; Close clears the address and port but leaves
// m_dwLastError, so GetErrorCode still reports this failure.
BOOL CMirrorRequest::Fail(DWORD dwCode)
{
    m_dwLastError = dwCode;
    Close();
    return FALSE;
}

BOOL CMirrorRequest::Mirror(LPCSTR lpszHost, BOOL bIsName, WORD wRemoteVelt, WORD wGate,
                            WORD wLocalVelt, WORD wSize, DWORD dwTimeout)
{
    // Reset first, so any failing path below leaves GetRoundTrip at 0.
    m_dwRoundTrip = 0;
    std::unique_ptr<BYTE[]> request(new (std::nothrow) BYTE[kMirrorFrameBufferSize]);
    if (!request)
        return Fail(kMirrorErrNoMemory);
    const std::size_t length = BuildMirrorRequest(LOBYTE(wLocalVelt), HIBYTE(wLocalVelt),
                                                  LOBYTE(wRemoteVelt), HIBYTE(wRemoteVelt), wGate,
                                                  wSize, request.get(), kMirrorFrameBufferSize);
    if (length == 0)
        return Fail(kMirrorErrVeltAddress);
    // The reply frame is one byte shorter; its header and then its datagram land in `reply`.
    const std::size_t total = MirrorReplyTotal(length);
    // Example: a 30-byte request frame gives total 29 and a 22-byte reply datagram; the buffer
    // gets at least 7 bytes, because ReceiveReply reads the header into it first.
    const std::size_t datagram = total - kMirrorHeaderSize;
    std::unique_ptr<BYTE[]> reply(
        new (std::nothrow) BYTE[datagram > kMirrorHeaderSize ? datagram : kMirrorHeaderSize]);
    if (!reply)
        return Fail(kMirrorErrNoMemory);

    // A connection kept from an earlier request of the run is reused; only a closed one is opened
    // again.
    if (!IsConnected() && !Connect(lpszHost, bIsName, dwTimeout))
        return FALSE;
    // The clock starts after connecting, so the round trip covers only sending the request and
    // receiving the full reply.
    const DWORD dwStart = ::GetTickCount();
    if (!SendAll(request.get(), static_cast<int>(length)))
        return FALSE;
    if (!ReceiveReply(reply.get(), static_cast<int>(total), dwTimeout))
        return FALSE;
    const DWORD dwElapsed = ::GetTickCount() - dwStart;
    const std::uint32_t check = CheckMirrorReplyDatagram(reply.get(), datagram, wSize);
    if (check != 0)
        return Fail(check);
    m_dwRoundTrip = dwElapsed;
    return TRUE;
}

BOOL CMirrorRequest::Connect(LPCSTR lpszHost, BOOL bIsName, DWORD dwTimeout)
{
    // The port is set after this call because Close resets m_nPort to 0.
    Close(); // a connection left open would leak
    m_nPort = ::htons(kMirrorPort);
    // A host that cannot be resolved ends the attempt with the name service's code.
    if (!ResolveHost(lpszHost, bIsName))
        return Fail(m_dwLastError);

    m_hSocket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_hSocket == INVALID_SOCKET)
        return Fail(LastSocketError());

    // The profile's adapter must be one of the local host's addresses. Computed signed: a
    // profile bound to the first adapter (number 0) always passes.
    if (!(CurrentAdapter() - 1 < LocalAddressCount()))
        return Fail(kMirrorErrAddressNotAvailable);

    const DWORD dwReceiveTimeout = dwTimeout;
    // On this platform SO_RCVTIMEO takes a DWORD of milliseconds; it bounds each recv in
    // ReceiveExact after the first readiness wait.
    if (::setsockopt(m_hSocket, SOL_SOCKET, SO_RCVTIMEO,
                     reinterpret_cast<const char*>(&dwReceiveTimeout),
                     sizeof dwReceiveTimeout) == SOCKET_ERROR)
        return Fail(LastSocketError());

    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = m_nPort;
    addr.sin_addr.s_addr = ::inet_addr(m_strAddress.c_str());
    // inet_addr also returns INADDR_NONE for the broadcast text, so that one text is let through
    // as a valid address.
    if (addr.sin_addr.s_addr == INADDR_NONE && m_strAddress != "255.255.255.255")
        return Fail(kMirrorErrAddressNotAvailable);
    if (::connect(m_hSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == SOCKET_ERROR)
        return Fail(LastSocketError());
    return TRUE;
}

BOOL CMirrorRequest::ResolveHost(LPCSTR lpszHost, BOOL bIsName)
{
    if (lpszHost == nullptr) {
        m_strAddress.clear();
        return TRUE;
    }
    if (!bIsName) {
        m_strAddress = lpszHost;
        return TRUE;
    }
    if (DigitsAndDotsOnly(lpszHost)) {
        // Looked up by address; once found, the text itself is the address.
        const unsigned long ulAddress = ::inet_addr(lpszHost);
        // Only the lookup's success is used; the hostent it returns is not read.
        if (::gethostbyaddr(reinterpret_cast<const char*>(&ulAddress), 4, AF_INET) == nullptr) {
            m_dwLastError = LastSocketError();
            return FALSE;
        }
        m_strAddress = lpszHost;
        return TRUE;
    }
    const hostent* host = ::gethostbyname(lpszHost);
    // h_length is required to be 4, so the memcpy into in_addr below never reads past the address
    // entry.
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != 4 ||
        host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr) {
        // A lookup that returned a host without a usable IPv4 address reports WSANO_DATA instead
        // of the platform error.
        m_dwLastError = host == nullptr ? LastSocketError() : WSANO_DATA;
        return FALSE;
    }
    in_addr address;
    std::memcpy(&address, host->h_addr_list[0], sizeof address);
    // inet_ntoa's result is copied into the string at once.
    m_strAddress = ::inet_ntoa(address);
    return TRUE;
}

BOOL CMirrorRequest::SendAll(const BYTE* pData, int nCount)
{
    if (!IsConnected())
        return Fail(WSAENOTCONN);
    int nSent = 0;
    // send may accept fewer bytes than offered, so the loop resends the rest until all nCount
    // bytes are out; with nCount 0 nothing is sent.
    while (nSent < nCount) {
        const int n =
            ::send(m_hSocket, reinterpret_cast<const char*>(pData) + nSent, nCount - nSent, 0);
        if (n == SOCKET_ERROR)
            return Fail(LastSocketError());
        nSent += n;
    }
    return TRUE;
}

BOOL CMirrorRequest::ReceiveExact(BYTE* pBuffer, int nCount, DWORD dwTimeout)
{
    if (!IsConnected())
        return Fail(WSAENOTCONN);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_hSocket, &readable);
    timeval wait = {};
    // Whole seconds, rounded down with a floor of one. Example: 2500 ms waits 2 s, and 500 ms
    // waits 1 s.
    wait.tv_sec = dwTimeout / 1000 > 0 ? static_cast<long>(dwTimeout / 1000) : 1;
    // On this platform the first select argument is ignored. This single wait covers only the
    // first byte; later recv calls are bounded by the socket's receive time-out.
    const int ready = ::select(0, &readable, nullptr, nullptr, &wait);
    if (ready == SOCKET_ERROR)
        return Fail(LastSocketError());
    if (ready == 0)
        return Fail(kMirrorErrTimedOut); // nothing came within the time-out
    int nReceived = 0;
    while (nReceived < nCount) {
        const int n =
            ::recv(m_hSocket, reinterpret_cast<char*>(pBuffer) + nReceived, nCount - nReceived, 0);
        if (n == SOCKET_ERROR)
            return Fail(LastSocketError());
        // A return of 0 means the peer closed its side before all nCount bytes arrived.
        if (n == 0)
            return Fail(kMirrorErrClosed);
        nReceived += n;
    }
    return TRUE;
}

BOOL CMirrorRequest::ReceiveReply(BYTE* pBuffer, int nExpectedTotal, DWORD dwTimeout)
{
    // A total of 7 or less leaves no datagram to receive, so it fails with the length error before
    // anything is read.
    if (nExpectedTotal <= static_cast<int>(kMirrorHeaderSize))
        return Fail(kMirrorErrLength);
    if (!ReceiveExact(pBuffer, static_cast<int>(kMirrorHeaderSize), dwTimeout))
        return FALSE;
    const std::uint32_t check =
        CheckMirrorReplyHeader(pBuffer, static_cast<std::size_t>(nExpectedTotal));
    if (check != 0)
        return Fail(check);
    // The datagram overwrites the checked header at the start of pBuffer.
    return ReceiveExact(pBuffer, nExpectedTotal - static_cast<int>(kMirrorHeaderSize), dwTimeout);
}

void CMirrorRequest::Close()
{
    // Shut down before closing so both directions end. The address and port are cleared even when
    // no socket was open.
    if (m_hSocket != INVALID_SOCKET) {
        ::shutdown(m_hSocket, SD_BOTH);
        ::closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    m_strAddress.clear();
    m_nPort = 0;
}

std::string CMirrorRequest::MirrorErrorText(DWORD dwCode)
{
    // The global qualifier selects the free function of mirror_frame.h, not this static member, so
    // the call does not recurse.
    return ::MirrorErrorText(dwCode);
}
