#include "cnfkor/app/command_line.h"

#include <cwctype>

namespace
{
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

std::wstring Trim(const std::wstring& text)
{
    std::wstring::size_type begin = 0;
    std::wstring::size_type end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool SameSwitch(const std::wstring& word, const wchar_t* name)
{
    std::wstring::size_type i = 0;
    for (; name[i]; ++i) {
        if (i >= word.size() || static_cast<wchar_t>(std::towlower(word[i])) != name[i])
            return false;
    }
    return i == word.size();
}

// The file argument: the rest of the line, or one quoted text. False when it is missing or
// followed by more text.
bool ReadPath(const std::wstring& rest, std::wstring& path)
{
    std::wstring text = Trim(rest);
    if (!text.empty() && text[0] == L'"') {
        std::wstring::size_type close = text.find(L'"', 1);
        if (close == std::wstring::npos || close + 1 != text.size())
            return false;
        text = text.substr(1, close - 1);
    }
    if (text.empty())
        return false;
    path = text;
    return true;
}
} // namespace

std::wstring CommandLineTail(const std::wstring& whole)
{
    std::wstring::size_type i = 0;
    if (i < whole.size() && whole[i] == L'"') {
        std::wstring::size_type close = whole.find(L'"', 1);
        i = close == std::wstring::npos ? whole.size() : close + 1;
    } else {
        while (i < whole.size() && !IsBlank(whole[i]))
            ++i;
    }
    while (i < whole.size() && IsBlank(whole[i]))
        ++i;
    return whole.substr(i);
}

ToolCommandLine ParseToolCommandLine(const std::wstring& tail)
{
    ToolCommandLine result;
    if (tail == L"INSTALL") {
        result.command = ToolCommand::Install;
        return result;
    }
    if (tail.empty() || tail[0] != L'/')
        return result;
    std::wstring::size_type end = 0;
    while (end < tail.size() && !IsBlank(tail[end]))
        ++end;
    const std::wstring word = tail.substr(0, end);
    result.command = ToolCommand::Invalid;
    ToolCommand command = ToolCommand::Invalid;
    if (SameSwitch(word, L"/import"))
        command = ToolCommand::Import;
    else if (SameSwitch(word, L"/export"))
        command = ToolCommand::Export;
    if (command != ToolCommand::Invalid && ReadPath(tail.substr(end), result.path))
        result.command = command;
    return result;
}
