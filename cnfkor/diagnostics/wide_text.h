// UTF-8 <-> UTF-16 for the texts the core builds: the resources and the windows are UTF-16,
// the core's formatter works on UTF-8. Host names are kept in the program's code page.
#pragma once

#include "framework/text_convert.h"

#include <windows.h>

inline std::string ToUtf8(const std::wstring& text)
{
    return AfxNarrow(text, CP_UTF8);
}

inline std::wstring FromUtf8(const std::string& text)
{
    return AfxWiden(text, CP_UTF8);
}

inline std::wstring FromAnsi(const char* text)
{
    return AfxWiden(text, CP_ACP);
}
