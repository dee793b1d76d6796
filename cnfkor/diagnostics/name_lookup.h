// What the mirror request and the ping engine record when a host name cannot be resolved.
#pragma once

#include <winsock2.h>
#include <windows.h>

// The code of a name lookup that just failed: the name service's own, or "host not found"
// (11001) when it gives none, so that the line shown names the cause.
inline DWORD LastLookupError()
{
    const int code = ::WSAGetLastError();
    return code != 0 ? static_cast<DWORD>(code) : static_cast<DWORD>(WSAHOST_NOT_FOUND);
}
