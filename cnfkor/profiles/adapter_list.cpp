/*
 * Reads the system's adapter table into a combo box and keeps each adapter's name at the index of
 * its line. A selected line then maps back to an adapter through Name, and a stored name maps to a
 * line through Find. Fill has to run first, since the count it builds bounds both lookups.
 */
#include "cnfkor/profiles/adapter_list.h"

#include <iphlpapi.h>

#include <cstring>
#include <vector>

void CopyBounded(char* dst, size_t size, const char* src)
{
    if (size == 0)
        return;
    // The length stops at size - 1 so the terminator always fits: with size 4, "abcdef" becomes
    // "abc". A null source gives an empty text.
    size_t n = src ? strnlen(src, size - 1) : 0;
    std::memcpy(dst, src ? src : "", n);
    dst[n] = '\0';
}

CAdapterList::CAdapterList() : m_szNames(), m_nCount(0) {}

bool CAdapterList::Fill(HWND hCombo)
{
    std::vector<unsigned char> buffer(kTableBufferSize);
    ULONG size = kTableBufferSize;
    auto* first = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    // The static is initialised only once, so the entry is looked up on the first Fill and reused
    // by later calls.
    static const auto pGetAdaptersInfo =
        AfxSystemEntry<decltype(&::GetAdaptersInfo)>("iphlpapi.dll", "GetAdaptersInfo");
    if (!pGetAdaptersInfo || pGetAdaptersInfo(first, &size) != ERROR_SUCCESS)
        return false;
    // Each call appends after the lines already counted, and stops once the cap is reached even if
    // the table lists more adapters.
    for (IP_ADAPTER_INFO* p = first; p && m_nCount < kMaxAdapterLines; p = p->Next) {
        // The system's fields are fixed arrays: read them bounded.
        char ip[sizeof(p->IpAddressList.IpAddress.String) + 1];
        char description[sizeof(p->Description) + 1];
        CopyBounded(ip, sizeof(ip), p->IpAddressList.IpAddress.String);
        CopyBounded(description, sizeof(description), p->Description);
        std::string line = FormatAdapterLine(ip, description);
        ::SendMessageA(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        CopyBounded(m_szNames[m_nCount], sizeof(m_szNames[m_nCount]), p->AdapterName);
        ++m_nCount;
    }
    return true;
}

const char* CAdapterList::Name(int line) const
{
    if (line < 0 || line >= m_nCount)
        return "";
    return m_szNames[line];
}

int CAdapterList::Find(const char* stored) const
{
    // Only the first m_nCount names are filled, and Find passes only that count on.
    const char* names[kMaxAdapterLines];
    for (int i = 0; i < m_nCount; ++i)
        names[i] = m_szNames[i];
    return FindAdapterByName(names, static_cast<size_t>(m_nCount), stored);
}
