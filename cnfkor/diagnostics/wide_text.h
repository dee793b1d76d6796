// UTF-8 <-> UTF-16 for the texts the core builds: the resources and the windows are UTF-16,
// the core's formatter works on UTF-8.
#pragma once

#include <windows.h>

#include <string>

inline std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0],
                              size, nullptr, nullptr);
    return out;
}

inline std::wstring FromUtf8(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0],
                              size);
    return out;
}

// Host names are kept in the program's code page.
inline std::wstring FromAnsi(const char* text)
{
    if (!text || !*text)
        return std::wstring();
    int size = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    if (size > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], size);
    out.resize(out.size() - 1);
    return out;
}
