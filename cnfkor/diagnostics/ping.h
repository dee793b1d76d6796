// CPing, the ICMP echo engine of the ping test, and CPingResults, the outcome of one
// answered request.
//
// The system's ICMP library "ICMP.DLL" is loaded from the system folder when the engine is
// made, and its three entry points are taken from it; without the library every request fails
// with 487.
// One request: an ICMP handle, one echo request of size - 1 data bytes ("0123456789"
// repeated) to the target, the handle closed again.
#pragma once

#include "framework/framework.h"

#include <ipexport.h>

#include <string>

class CPingResults : public CObject
{
    DECLARE_SERIAL(CPingResults)

public:
    CPingResults();
    explicit CPingResults(const ICMP_ECHO_REPLY* pReply);
    CPingResults(const CPingResults& other);
    ~CPingResults() override;

    // Address text, then round trip (4 bytes) and TTL (1 byte); loaded in the same order. A
    // load that runs past the archive's data leaves the result reset.
    void Serialize(CArchive& ar) override;
    // From an echo reply; none (or a failure while copying) resets.
    virtual void SetReply(const ICMP_ECHO_REPLY* pReply);
    // Address, round trip and TTL of an echo reply.
    virtual void CopyReply(const ICMP_ECHO_REPLY& reply);
    // From another result; none (or a failure while copying) resets.
    virtual void SetResults(const CPingResults* pOther);
    virtual void CopyResults(const CPingResults& other);
    // Empty address text, zeros.
    virtual void Reset();
    virtual CPingResults& operator=(const CPingResults& other);

    // The replying address, "%d.%d.%d.%d" of its bytes in wire order.
    std::string m_strAddress;
    DWORD m_dwRoundTrip = 0; // milliseconds
    BYTE m_byTtl = 0;
};

class CPing : public CObject
{
public:
    typedef HANDLE(WINAPI* PFN_ICMPCREATEFILE)();
    typedef BOOL(WINAPI* PFN_ICMPCLOSEHANDLE)(HANDLE);
    typedef DWORD(WINAPI* PFN_ICMPSENDECHO)(HANDLE, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION,
                                            LPVOID, DWORD, DWORD);

    // Loads "ICMP.DLL" from the system folder and takes "IcmpCreateFile", "IcmpCloseHandle"
    // and "IcmpSendEcho".
    CPing();
    // Sends through these entry points instead of the library's (none is loaded): an engine
    // whose replies a test makes.
    CPing(PFN_ICMPCREATEFILE pCreate, PFN_ICMPCLOSEHANDLE pClose, PFN_ICMPSENDECHO pSend);
    // Unloads the library.
    ~CPing() override;
    CPing(const CPing&) = delete;
    CPing& operator=(const CPing&) = delete;

    // Sets the target's address text. No text: empty. bResolve clear: the text as it is.
    // bResolve set: a text with anything but digits and dots is looked up by name (the first
    // address of the answer), one of digits and dots by address (the text itself when the
    // lookup succeeds). A failed lookup sets the last error to the name service's code, leaves
    // the address text unchanged and returns FALSE.
    BOOL Resolve(LPCSTR lpszHost, BOOL bResolve);

    // One echo request to the host with size - 1 data bytes, waiting at most dwTimeout ms.
    // Returns the number of replies (1), or 0 with the reason in GetLastError: the platform's
    // code, the reply's ICMP status when the reply is not a success (an unreachable host, an
    // expired TTL), the name service's code when the host's name cannot be resolved (nothing
    // is sent then), 487, 6 or 1064. On success pResults, when given, takes the reply.
    int Ping(LPCSTR lpszHost, BOOL bResolve, CPingResults* pResults, WORD wSize, DWORD dwTimeout);

    // The text of a code (the ICMP status words; "Socket error %lu" for the rest).
    static std::string StatusText(DWORD dwCode);
    // The text of the last failure for the reply list: "Host not found" when the host's name
    // could not be resolved, else StatusText of the last error.
    std::string LastErrorText() const;

    DWORD GetLastError() const { return m_dwLastError; }
    BOOL LookupFailed() const { return m_bLookupFailed; }
    const std::string& GetAddressText() const { return m_strAddress; }
    // Whether the library and its entry points are there.
    BOOL IsLoaded() const { return m_pIcmpSendEcho != nullptr; }

private:
    int SendOne(HANDLE hIcmp, CPingResults* pResults, WORD wSize, DWORD dwTimeout);

    HMODULE m_hIcmp = nullptr;
    PFN_ICMPCREATEFILE m_pIcmpCreateFile = nullptr;
    PFN_ICMPCLOSEHANDLE m_pIcmpCloseHandle = nullptr;
    PFN_ICMPSENDECHO m_pIcmpSendEcho = nullptr;
    std::string m_strAddress;
    DWORD m_dwLastError = 0;
    BOOL m_bLookupFailed = FALSE;
};
