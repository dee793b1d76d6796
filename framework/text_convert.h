// Conversions between the windows' UTF-16 texts and 8-bit texts of a code page: UTF-8 (the
// texts the portable core formats) or the system's ANSI code page (registry names, host
// names, the shared block's names). Characters the code page lacks take the platform's
// default replacement. The code page is the platform's number (CP_UTF8, CP_ACP).
#pragma once

#include <string>

std::string AfxNarrow(const std::wstring& text, unsigned codePage);
// The same, but only when every character has its own exact form in the code page: no
// look-alike (best fit) and no default replacement. False (out untouched) otherwise.
bool AfxNarrowExact(const std::wstring& text, unsigned codePage, std::string& out);
std::wstring AfxWiden(const std::string& text, unsigned codePage);
// Up to the first NUL; null reads as empty.
std::wstring AfxWiden(const char* text, unsigned codePage);
