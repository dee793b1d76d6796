// CMirrorRequest: the socket side of the mirror test.
#include "cnfkor/diagnostics/mirror_request.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/diagnostics/mirror_frame.h"
#include "cnfkor/diagnostics/name_lookup.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
// The platform's last socket error; never 0, so that a failure always reads as one.
DWORD LastSocketError()
{
    const int code = ::WSAGetLastError();
    return code != 0 ? static_cast<DWORD>(code) : static_cast<DWORD>(WSASYSCALLFAILURE);
}

// Adapter number of the current profile's binding; 0 (no check) without a current profile.
int CurrentAdapter()
{
    if (g_pDocument == nullptr || g_nCurrentProfile < 0 || g_nCurrentProfile >= kDrvInstanceCount)
        return 0;
    const CKorConfigData& config = *g_pDocument;
    return config.m_wAdapter[g_nCurrentProfile];
}

// Number of IPv4 addresses the name service gives for the local host's own name; 0 when it
// gives none.
int LocalAddressCount()
{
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

// How long a wait of the request may last: the time-out in whole seconds, at least one.
DWORD WaitLimit(DWORD dwTimeout)
{
    return dwTimeout >= 1000 ? dwTimeout / 1000 * 1000 : 1000;
}

bool DigitsAndDotsOnly(const char* text)
{
    return std::strspn(text, "0123456789.") == std::strlen(text);
}
} // namespace

CMirrorRequest::CMirrorRequest()
    : m_dwLastError(0), m_dwRoundTrip(0), m_nPort(0), m_hSocket(INVALID_SOCKET)
{
}

CMirrorRequest::~CMirrorRequest()
{
    Close();
}

BOOL CMirrorRequest::Fail(DWORD dwCode)
{
    m_dwLastError = dwCode;
    Close();
    return FALSE;
}

BOOL CMirrorRequest::Mirror(LPCSTR lpszHost, BOOL bIsName, WORD wRemoteVelt, WORD wGate,
                            WORD wLocalVelt, WORD wSize, DWORD dwTimeout)
{
    m_dwRoundTrip = 0;
    m_dwTimeout = dwTimeout;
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
    const std::size_t datagram = total - kMirrorHeaderSize;
    std::unique_ptr<BYTE[]> reply(
        new (std::nothrow) BYTE[datagram > kMirrorHeaderSize ? datagram : kMirrorHeaderSize]);
    if (!reply)
        return Fail(kMirrorErrNoMemory);

    if (!IsConnected() && !Connect(lpszHost, bIsName, dwTimeout))
        return FALSE;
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
    Close(); // a connection left open would leak
    m_dwTimeout = dwTimeout;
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
    if (::setsockopt(m_hSocket, SOL_SOCKET, SO_RCVTIMEO,
                     reinterpret_cast<const char*>(&dwReceiveTimeout),
                     sizeof dwReceiveTimeout) == SOCKET_ERROR)
        return Fail(LastSocketError());

    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = m_nPort;
    addr.sin_addr.s_addr = ::inet_addr(m_strAddress.c_str());
    if (addr.sin_addr.s_addr == INADDR_NONE && m_strAddress != "255.255.255.255")
        return Fail(kMirrorErrAddressNotAvailable);

    // The socket does not block: the connection and every receive wait through WaitReady,
    // bounded by the time-out and watching the stop flag. (A blocking connection to a host
    // that never answers would wait for the platform's own time-out, over 20 s.)
    u_long nonBlocking = 1;
    if (::ioctlsocket(m_hSocket, FIONBIO, &nonBlocking) == SOCKET_ERROR)
        return Fail(LastSocketError());
    const DWORD dwStart = ::GetTickCount();
    if (::connect(m_hSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) ==
        SOCKET_ERROR) {
        const DWORD dwCode = LastSocketError();
        if (dwCode != WSAEWOULDBLOCK)
            return Fail(dwCode);
        const DWORD dwWaited = WaitReady(true, dwStart, WaitLimit(dwTimeout));
        if (dwWaited != 0)
            return Fail(dwWaited);
    }
    return TRUE;
}

DWORD CMirrorRequest::WaitReady(bool bWrite, DWORD dwStart, DWORD dwWait)
{
    for (;;) {
        if (StopRequested())
            return kErrStopped;
        const DWORD dwElapsed = ::GetTickCount() - dwStart;
        if (dwElapsed >= dwWait)
            return kMirrorErrTimedOut;
        DWORD dwSlice = dwWait - dwElapsed;
        if (m_pStop && dwSlice > kStopPollMs)
            dwSlice = kStopPollMs;
        fd_set ready, failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(m_hSocket, &ready);
        FD_SET(m_hSocket, &failed);
        timeval wait = {};
        wait.tv_sec = static_cast<long>(dwSlice / 1000);
        wait.tv_usec = static_cast<long>(dwSlice % 1000 * 1000);
        // A connection reports success as writable and failure as an exception.
        const int n = bWrite ? ::select(0, nullptr, &ready, &failed, &wait)
                             : ::select(0, &ready, nullptr, nullptr, &wait);
        if (n == SOCKET_ERROR)
            return LastSocketError();
        if (n == 0)
            continue;
        if (bWrite) {
            int code = 0;
            int size = sizeof code;
            if (::getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code),
                             &size) == SOCKET_ERROR)
                return LastSocketError();
            if (code != 0)
                return static_cast<DWORD>(code);
            if (FD_ISSET(m_hSocket, &failed))
                return static_cast<DWORD>(WSAECONNREFUSED);
        }
        return 0;
    }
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
        if (::gethostbyaddr(reinterpret_cast<const char*>(&ulAddress), 4, AF_INET) == nullptr) {
            m_dwLastError = LastLookupError();
            return FALSE;
        }
        m_strAddress = lpszHost;
        return TRUE;
    }
    const hostent* host = ::gethostbyname(lpszHost);
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != 4 ||
        host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr) {
        m_dwLastError = host == nullptr ? LastLookupError() : WSANO_DATA;
        return FALSE;
    }
    in_addr address;
    std::memcpy(&address, host->h_addr_list[0], sizeof address);
    m_strAddress = ::inet_ntoa(address);
    return TRUE;
}

BOOL CMirrorRequest::SendAll(const BYTE* pData, int nCount)
{
    if (!IsConnected())
        return Fail(WSAENOTCONN);
    const DWORD dwStart = ::GetTickCount();
    int nSent = 0;
    while (nSent < nCount) {
        const int n =
            ::send(m_hSocket, reinterpret_cast<const char*>(pData) + nSent, nCount - nSent, 0);
        if (n == SOCKET_ERROR) {
            const DWORD dwCode = LastSocketError();
            if (dwCode != WSAEWOULDBLOCK)
                return Fail(dwCode);
            // The send buffer is full: wait for room, as long as for a reply.
            const DWORD dwWaited = WaitReady(true, dwStart, WaitLimit(m_dwTimeout));
            if (dwWaited != 0)
                return Fail(dwWaited);
            continue;
        }
        nSent += n;
    }
    return TRUE;
}

BOOL CMirrorRequest::ReceiveExact(BYTE* pBuffer, int nCount, DWORD dwTimeout)
{
    if (!IsConnected())
        return Fail(WSAENOTCONN);
    // One limit for all the bytes: a peer that sends part of them and stalls fails with the
    // time-out as a silent one does.
    const DWORD dwStart = ::GetTickCount();
    const DWORD dwWait = WaitLimit(dwTimeout);
    int nReceived = 0;
    while (nReceived < nCount) {
        const DWORD dwWaited = WaitReady(false, dwStart, dwWait);
        if (dwWaited != 0)
            return Fail(dwWaited);
        const int n =
            ::recv(m_hSocket, reinterpret_cast<char*>(pBuffer) + nReceived, nCount - nReceived, 0);
        if (n == SOCKET_ERROR) {
            const DWORD dwCode = LastSocketError();
            if (dwCode == WSAEWOULDBLOCK)
                continue; // readable, yet nothing there after all: wait again
            return Fail(dwCode);
        }
        if (n == 0)
            return Fail(kMirrorErrClosed);
        nReceived += n;
    }
    return TRUE;
}

BOOL CMirrorRequest::ReceiveReply(BYTE* pBuffer, int nExpectedTotal, DWORD dwTimeout)
{
    if (nExpectedTotal <= static_cast<int>(kMirrorHeaderSize))
        return Fail(kMirrorErrLength);
    if (!ReceiveExact(pBuffer, static_cast<int>(kMirrorHeaderSize), dwTimeout))
        return FALSE;
    const std::uint32_t check =
        CheckMirrorReplyHeader(pBuffer, static_cast<std::size_t>(nExpectedTotal));
    if (check != 0)
        return Fail(check);
    return ReceiveExact(pBuffer, nExpectedTotal - static_cast<int>(kMirrorHeaderSize), dwTimeout);
}

void CMirrorRequest::Close()
{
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
    return ::MirrorErrorText(dwCode);
}
