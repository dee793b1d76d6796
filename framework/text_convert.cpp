/*
 * Converts between UTF-16 strings and 8-bit strings of a chosen code page with the Windows
 * conversion calls. Each function first calls with no buffer to learn the size, then converts into
 * a string of exactly that size. Empty input returns empty output without any call. A failed size
 * query or conversion gives an empty result, except in AfxNarrowExact, which returns false and
 * leaves its output as it was.
 */
#include "framework/text_convert.h"

#include <windows.h>

#include <cstring>

std::string AfxNarrow(const std::wstring& text, unsigned codePage)
{
    if (text.empty())
        return std::string();
    // The length is passed explicitly, so no terminating NUL is counted or written; the API takes
    // sizes as int.
    const int length = static_cast<int>(text.size());
    int size =
        ::WideCharToMultiByte(codePage, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    size =
        ::WideCharToMultiByte(codePage, 0, text.c_str(), length, &out[0], size, nullptr, nullptr);
    // If the second call fails it returns 0, and the string is cut to empty rather than left full
    // of zeros.
    out.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return out;
}

bool AfxNarrowExact(const std::wstring& text, unsigned codePage, std::string& out)
{
    if (text.empty()) {
        out.clear();
        return true;
    }
    const int length = static_cast<int>(text.size());
    // UTF-8 holds every character; it takes no default character, only a check of the input.
    const bool utf8 = codePage == CP_UTF8 || (codePage == CP_ACP && ::GetACP() == CP_UTF8);
    // For UTF-8, WC_ERR_INVALID_CHARS makes an unpaired surrogate fail the call. For other code
    // pages, WC_NO_BEST_FIT_CHARS stops look-alike mapping, so a missing character sets
    // usedDefault instead.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    // The used-default pointer must be null when converting to UTF-8, or the call fails.
    BOOL* pUsedDefault = utf8 ? nullptr : &usedDefault;
    int size = ::WideCharToMultiByte(codePage, flags, text.c_str(), length, nullptr, 0, nullptr,
                                     pUsedDefault);
    if (size <= 0 || usedDefault)
        return false;
    std::string narrow(static_cast<size_t>(size), '\0');
    size = ::WideCharToMultiByte(codePage, flags, text.c_str(), length, &narrow[0], size, nullptr,
                                 pUsedDefault);
    if (size <= 0 || usedDefault)
        return false;
    narrow.resize(static_cast<size_t>(size));
    // The swap happens only after both calls succeed, so out changes only on full success.
    out.swap(narrow);
    return true;
}

std::wstring AfxWiden(const std::string& text, unsigned codePage)
{
    if (text.empty())
        return std::wstring();
    const int length = static_cast<int>(text.size());
    int size = ::MultiByteToWideChar(codePage, 0, text.c_str(), length, nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    size = ::MultiByteToWideChar(codePage, 0, text.c_str(), length, &out[0], size);
    out.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return out;
}

std::wstring AfxWiden(const char* text, unsigned codePage)
{
    // strlen stops at the first NUL, so the text after it is never converted.
    return text ? AfxWiden(std::string(text, std::strlen(text)), codePage) : std::wstring();
}
