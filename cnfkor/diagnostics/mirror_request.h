// CMirrorRequest: one KALDE mirror test of a remote host over TCP port 502.
//
// The mirror test dialog's worker creates one object per test run and calls Mirror once per
// request. The first request connects; the connection then serves every following request of
// the run until a request fails (any failure closes it, so the next request connects again)
// or the object is destroyed. All calls block, and every wait is bounded by the time-out
// given (whole seconds, at least one): the connection, and each part of a reply however it
// trickles in. One thread uses an object at a time; another thread may end its waits early
// through the stop flag (SetStopFlag).
//
// The frame (7-byte header, then a VELT datagram carrying the request code 0xFA, a zero and
// the n data bytes 00 01 02 ...) is built and the reply checked by the pure routines of
// mirror_frame.h.
//
// Error codes kept after a failed request (GetErrorCode), shown by MirrorErrorText:
//   10060  connection or reply timed out           "Request timed out"
//   10061  connection refused                      "Connection refused by remote host"
//   12000  request address not writable, datagram too large, reply address section not
//          readable                                "VELT address error"
//   12201..12206  reply length field, transaction id, protocol id, unit byte, reply code,
//          echoed bytes wrong                      "Invalid response"
//   12207  peer closed while a reply was awaited   "Connection closed by remote host"
//   other  (14: out of memory, 10004: a wait ended on the stop flag, 10049: the profile's
//          adapter is not among the local host's addresses, 11001...: host name not
//          resolved (11001 when the name service gives no code), any socket error)
//                                                  "Socket error #<code>"
#pragma once

#include "framework/cmdtarget.h" // CObject; <winsock2.h> and <windows.h>

#include <atomic>
#include <string>

class CMirrorRequest : public CObject
{
public:
    CMirrorRequest();
    // Closes an open connection.
    ~CMirrorRequest() override;
    CMirrorRequest(const CMirrorRequest&) = delete;
    CMirrorRequest& operator=(const CMirrorRequest&) = delete;

    // One request and its reply. lpszHost: the host's name when bIsName, else its dotted IPv4
    // address. wRemoteVelt, wLocalVelt: VELT address words (low byte network, high byte
    // station). wGate: destination gate (0 or 4). wSize: data bytes n (1-1024). dwTimeout:
    // milliseconds. TRUE: the reply echoed the data, GetRoundTrip() holds the milliseconds.
    // FALSE: GetErrorCode() holds the cause and the connection is closed.
    BOOL Mirror(LPCSTR lpszHost, BOOL bIsName, WORD wRemoteVelt, WORD wGate, WORD wLocalVelt,
                WORD wSize, DWORD dwTimeout);

    // Resolves the host, checks the current profile's adapter against the local host's
    // addresses, creates the socket with the receive time-out and connects to port 502,
    // waiting at most the time-out for the host to answer (10060 after it).
    // FALSE: error code set, connection closed.
    BOOL Connect(LPCSTR lpszHost, BOOL bIsName, DWORD dwTimeout);

    // Fills the address text: the host text itself when it is not a name; for a name, the
    // first IPv4 address the name service gives (a text of digits and dots only is looked up
    // by address and, when found, kept as it is). A null host clears the address text.
    // FALSE when the lookup failed: the name service's code is recorded and the address text
    // is left unchanged.
    BOOL ResolveHost(LPCSTR lpszHost, BOOL bIsName);

    // Sends all nCount bytes, waiting for room in the send buffer at most the time-out of the
    // request under way. FALSE: error code set, connection closed.
    BOOL SendAll(const BYTE* pData, int nCount);

    // Receives exactly nCount bytes within dwTimeout / 1000 whole seconds (at least one),
    // waiting for the socket to be readable before each receive. FALSE: 10060 when they did
    // not all come in time, 12207 when the peer closed, 10004 on the stop flag, else the
    // socket error; the connection is closed.
    BOOL ReceiveExact(BYTE* pBuffer, int nCount, DWORD dwTimeout);

    // Receives the 7-byte reply header and checks, in this order, its length field against
    // nExpectedTotal - 6, its transaction id (0), protocol id (1) and unit byte (0); then
    // receives the remaining nExpectedTotal - 7 bytes (the reply datagram) into the start of
    // pBuffer, which holds at least max(7, nExpectedTotal - 7) bytes. FALSE: error code set,
    // connection closed.
    BOOL ReceiveReply(BYTE* pBuffer, int nExpectedTotal, DWORD dwTimeout);

    // Shuts the connection down in both directions and closes it; clears the address text
    // and the port. Nothing happens when no connection is open.
    void Close();

    // Cause of the last failure (meaningful after a request returned FALSE).
    DWORD GetErrorCode() const { return m_dwLastError; }
    // Milliseconds of the last successful request; 0 from the start of every request.
    DWORD GetRoundTrip() const { return m_dwRoundTrip; }
    // TRUE while a connection is open.
    BOOL IsConnected() const { return m_hSocket != INVALID_SOCKET; }

    // The text shown after "ERROR: " for a failed request's error code.
    static std::string MirrorErrorText(DWORD dwCode);

    // pStop: a flag that another thread sets to end the waits of a request in progress; each
    // wait looks at it at least every kStopPollMs and then fails with kErrStopped. Null: none.
    // The flag outlives the requests made with it.
    void SetStopFlag(const std::atomic<bool>* pStop) { m_pStop = pStop; }
    static constexpr DWORD kErrStopped = 10004; // WSAEINTR, an interrupted call
    static constexpr DWORD kStopPollMs = 100;

private:
    // Records the code, closes the connection, returns FALSE.
    BOOL Fail(DWORD dwCode);
    // Waits until the socket is readable (or, bWrite, connected) or dwWait ms have passed
    // since dwStart: 0 ready, else the error code to fail with (10060, kErrStopped, or the
    // socket error).
    DWORD WaitReady(bool bWrite, DWORD dwStart, DWORD dwWait);
    bool StopRequested() const { return m_pStop && m_pStop->load(); }

    DWORD m_dwLastError;
    DWORD m_dwRoundTrip;
    std::string m_strAddress; // dotted IPv4 address connected to
    u_short m_nPort;          // 502 in network order while connected, else 0
    SOCKET m_hSocket;         // INVALID_SOCKET when not connected
    const std::atomic<bool>* m_pStop = nullptr;
    DWORD m_dwTimeout = 0; // of the request under way; bounds a send that finds no room
};
