// CArchive: a byte stream that objects write themselves into (storing) or read themselves back
// from (loading), through their Serialize. The least the programs need: an archive over a
// byte buffer in memory, numbers in little-endian order and texts in the archive's string
// form (a length prefix, then the characters without terminator).
//
// Failures are returned, not thrown: reading past the end, or a string whose length runs past
// the data, marks the archive failed (IsFailed); the value read is then zero or empty and the
// reads that follow read nothing.
#pragma once

#include "framework/cmdtarget.h"

#include <cstddef>
#include <string>
#include <vector>

class CArchive
{
public:
    enum Mode { store = 0, load = 1 };

    // Storing appends to buffer; loading reads it from its first byte. The archive keeps a
    // reference: the buffer must outlive it.
    CArchive(std::vector<BYTE>& buffer, UINT nMode);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_nMode == load; }
    BOOL IsStoring() const { return m_nMode == store; }
    // Loading: everything has been read.
    BOOL IsBufferEmpty() const { return m_nPos >= m_buffer.size(); }
    // A read ran past the end of the data (loading) or a write was made while loading.
    BOOL IsFailed() const { return m_bFailed; }

    // Raw bytes. Read returns the count read (less than nMax at the end).
    void Write(const void* lpBuf, UINT nMax);
    UINT Read(void* lpBuf, UINT nMax);

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(LONG l);
    // Length prefix: one byte below 255; else 0xFF and a WORD below 0xFFFF; else 0xFF, 0xFFFF
    // and a DWORD. Then the characters.
    CArchive& operator<<(const std::string& str);

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(std::string& str);

private:
    bool ReadExact(void* lpBuf, std::size_t n);

    std::vector<BYTE>& m_buffer;
    UINT m_nMode;
    std::size_t m_nPos = 0;
    BOOL m_bFailed = FALSE;
};
