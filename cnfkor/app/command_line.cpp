/*
 * Parses the tool's command line in two steps: CommandLineTail drops the program name, then
 * ParseToolCommandLine picks the command from the first blank-delimited word. Import and export
 * take the rest of the line as one path through ReadPath; survey splits the whole tail with
 * SplitCommandLine and hands the arguments to ParseSurvey. SameSwitch lowercases only the typed
 * word, so every name passed to it must already be lowercase.
 */
#include "cnfkor/app/command_line.h"

#include "cnfkor/diagnostics/survey_core.h"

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
        // The typed word must match the whole name: "/Survey" matches "/survey", but "/surveys"
        // and "/surv" do not.
        if (i >= word.size() || static_cast<wchar_t>(std::towlower(word[i])) != name[i])
            return false;
    }
    return i == word.size();
}

// A survey switch: "/name" or "-name", case-insensitive.
bool IsSurveySwitch(const std::wstring& arg, const wchar_t* name)
{
    // A leading '-' is swapped for '/', so "-CSV" and "/csv" compare equal.
    return arg.size() > 1 && (arg[0] == L'/' || arg[0] == L'-') &&
           SameSwitch(L"/" + arg.substr(1), (std::wstring(L"/") + name).c_str());
}

bool ParsePasses(const std::wstring& text, std::uint32_t& passes)
{
    // Six digits at most keep value * 10 + digit within 32 bits (999999 at most) before the range
    // check.
    if (text.empty() || text.size() > 6)
        return false;
    std::uint32_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    if (value < 1 || value > cnfkor::kSurveyMaxPasses)
        return false;
    passes = value;
    return true;
}

// "KORnn" naming profile 1..9, case-insensitive.
bool ParseProfile(const std::wstring& text, int& profile)
{
    // Only "KOR01" to "KOR09" pass, in any case; "KOR10" fails because the fourth character must
    // be '0'.
    if (text.size() != 5 || !SameSwitch(text.substr(0, 3), L"kor") || text[3] != L'0' ||
        text[4] < L'1' || text[4] > L'9')
        return false;
    profile = text[4] - L'0';
    return true;
}

// The arguments after "/survey"; on the first one not understood, `error` names it.
void ParseSurvey(const std::vector<std::wstring>& args, ToolCommandLine& line)
{
    bool haveProfile = false, havePasses = false, haveCsv = false;
    // Index 0 is the survey switch itself. Each flag is set even when its argument fails, so any
    // repeat is an error, and ++i skips a switch's value even when it is missing: "/survey KOR03
    // /passes" sets error to "/passes".
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        bool ok = true;
        if (IsSurveySwitch(arg, L"passes")) {
            ok = !havePasses && i + 1 < args.size() && ParsePasses(args[i + 1], line.passes);
            havePasses = true;
            ++i;
        } else if (IsSurveySwitch(arg, L"csv")) {
            ok = !haveCsv && i + 1 < args.size() && !args[i + 1].empty();
            if (ok)
                line.csvPath = args[i + 1];
            haveCsv = true;
            ++i;
        } else {
            ok = !haveProfile && ParseProfile(arg, line.profile);
            haveProfile = true;
        }
        if (!ok) {
            line.error = arg;
            // The other fields go back to their defaults, so a failed line carries only the error.
            line.profile = 0;
            line.passes = 1;
            line.csvPath.clear();
            return;
        }
    }
}

// The file argument: the rest of the line, or one quoted text. False when it is missing or
// followed by more text.
bool ReadPath(const std::wstring& rest, std::wstring& path)
{
    std::wstring text = Trim(rest);
    if (!text.empty() && text[0] == L'"') {
        std::wstring::size_type close = text.find(L'"', 1);
        // A quoted path must end the line: "a b.txt" passes, "a" x fails. Unquoted, the whole
        // trimmed rest is the path, blanks included.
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
        // An unclosed quote makes the whole line the program name, leaving an empty tail.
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
    // The match is exact: "install", or "INSTALL" followed by a blank, starts the usual window.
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
    if (SameSwitch(word, L"/survey")) {
        result.command = ToolCommand::Survey;
        ParseSurvey(SplitCommandLine(tail), result);
        return result;
    }
    result.command = ToolCommand::Invalid;
    ToolCommand command = ToolCommand::Invalid;
    if (SameSwitch(word, L"/import"))
        command = ToolCommand::Import;
    else if (SameSwitch(word, L"/export"))
        command = ToolCommand::Export;
    // A known switch without a readable path stays Invalid, as does any unknown word that starts
    // with '/'.
    if (command != ToolCommand::Invalid && ReadPath(tail.substr(end), result.path))
        result.command = command;
    return result;
}

std::vector<std::wstring> SplitCommandLine(const std::wstring& tail)
{
    std::vector<std::wstring> args;
    std::wstring current;
    bool inArg = false;
    bool quoted = false;
    for (wchar_t c : tail) {
        if (c == L'"') {
            // Quotes only toggle quoting and are not kept, yet they start an argument, so "" gives
            // an empty argument and a"b c"d gives "ab cd".
            quoted = !quoted;
            inArg = true;
        } else if (IsBlank(c) && !quoted) {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(current);
    return args;
}
