/*
 * Implements the in-memory archive. Storing appends bytes to the referenced buffer, and loading
 * copies them out from a read position that only moves forward. Numbers are built byte by byte in
 * little-endian order, so the stream does not depend on the host's byte order. Strings carry the
 * length prefix that operator<< chooses and operator>> decodes. After a failed read, later Read
 * and ReadExact calls return nothing, so a caller can check IsFailed once after a series of reads.
 */
#include "framework/archive.h"

#include <cstring>

CArchive::CArchive(std::vector<BYTE>& buffer, UINT nMode) : m_buffer(buffer), m_nMode(nMode) {}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    // A write while loading marks the archive failed and leaves the buffer it reads unchanged.
    if (!IsStoring()) {
        m_bFailed = TRUE;
        return;
    }
    if (!lpBuf || nMax == 0)
        return;
    const BYTE* p = static_cast<const BYTE*>(lpBuf);
    m_buffer.insert(m_buffer.end(), p, p + nMax);
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!IsLoading() || m_bFailed || !lpBuf)
        return 0;
    // At the end Read returns a short count without failing the archive, unlike ReadExact.
    std::size_t left = m_buffer.size() > m_nPos ? m_buffer.size() - m_nPos : 0;
    std::size_t n = nMax < left ? nMax : left;
    if (n)
        std::memcpy(lpBuf, m_buffer.data() + m_nPos, n);
    m_nPos += n;
    return static_cast<UINT>(n);
}

bool CArchive::ReadExact(void* lpBuf, std::size_t n)
{
    // The destination is zeroed first, so a failed read yields zero: a WORD read with one byte
    // left gives 0.
    std::memset(lpBuf, 0, n);
    if (!IsLoading() || m_bFailed || m_nPos > m_buffer.size() || m_buffer.size() - m_nPos < n) {
        m_bFailed = TRUE;
        return false;
    }
    std::memcpy(lpBuf, m_buffer.data() + m_nPos, n);
    m_nPos += n;
    return true;
}

namespace
{
void PutLittleEndian(CArchive& ar, DWORD value, int bytes)
{
    BYTE b[4];
    for (int i = 0; i < bytes; ++i)
        b[i] = static_cast<BYTE>(value >> (8 * i));
    ar.Write(b, static_cast<UINT>(bytes));
}
} // namespace

CArchive& CArchive::operator<<(BYTE by)
{
    Write(&by, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD w)
{
    PutLittleEndian(*this, w, 2);
    return *this;
}

CArchive& CArchive::operator<<(DWORD dw)
{
    PutLittleEndian(*this, dw, 4);
    return *this;
}

CArchive& CArchive::operator<<(LONG l)
{
    PutLittleEndian(*this, static_cast<DWORD>(l), 4);
    return *this;
}

CArchive& CArchive::operator<<(const std::string& str)
{
    std::size_t n = str.size();
    // Example: 300 characters give 0xFF, then WORD 300 (0x2C 0x01), a three-byte prefix. A length
    // of 255 takes this form too, because a single 0xFF byte marks a longer prefix.
    if (n < 0xFF) {
        *this << static_cast<BYTE>(n);
    } else if (n < 0xFFFF) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(n);
    }
    Write(str.data(), static_cast<UINT>(n));
    return *this;
}

CArchive& CArchive::operator>>(BYTE& by)
{
    ReadExact(&by, 1);
    return *this;
}

CArchive& CArchive::operator>>(WORD& w)
{
    BYTE b[2];
    ReadExact(b, 2);
    w = static_cast<WORD>(b[0] | (b[1] << 8));
    return *this;
}

CArchive& CArchive::operator>>(DWORD& dw)
{
    BYTE b[4];
    ReadExact(b, 4);
    dw = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) |
         (static_cast<DWORD>(b[2]) << 16) | (static_cast<DWORD>(b[3]) << 24);
    return *this;
}

CArchive& CArchive::operator>>(LONG& l)
{
    DWORD dw = 0;
    *this >> dw;
    l = static_cast<LONG>(dw);
    return *this;
}

CArchive& CArchive::operator>>(std::string& str)
{
    str.clear();
    BYTE b = 0;
    *this >> b;
    DWORD n = b;
    if (b == 0xFF) {
        WORD w = 0;
        *this >> w;
        n = w;
        if (w == 0xFFFF)
            *this >> n;
    }
    // A cut prefix has already failed the archive, and str stays empty.
    if (m_bFailed)
        return *this;
    // The length is checked against the bytes left before assign, so a huge length fails without
    // allocating.
    if (n > m_buffer.size() - m_nPos) {
        m_bFailed = TRUE; // a length past the data: nothing is read
        return *this;
    }
    str.assign(reinterpret_cast<const char*>(m_buffer.data() + m_nPos), n);
    m_nPos += n;
    return *this;
}
