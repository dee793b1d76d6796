#include "framework/text_convert.h"

#include <windows.h>

#include <cstring>

std::string AfxNarrow(const std::wstring& text, unsigned codePage)
{
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    int size =
        ::WideCharToMultiByte(codePage, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    size =
        ::WideCharToMultiByte(codePage, 0, text.c_str(), length, &out[0], size, nullptr, nullptr);
    out.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return out;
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
    return text ? AfxWiden(std::string(text, std::strlen(text)), codePage) : std::wstring();
}
