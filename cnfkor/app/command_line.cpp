#include "cnfkor/app/command_line.h"

#include "cnfkor/diagnostics/survey_core.h"

#include <cctype>

namespace cnfkor
{

namespace
{
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "/name" or "-name", case-insensitive.
bool IsSwitch(const std::string& arg, const char* name)
{
    return arg.size() > 1 && (arg[0] == '/' || arg[0] == '-') && Lower(arg.substr(1)) == name;
}

bool ParsePasses(const std::string& text, std::uint32_t& passes)
{
    if (text.empty() || text.size() > 6)
        return false;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value < 1 || value > kSurveyMaxPasses)
        return false;
    passes = value;
    return true;
}

// "KORnn" naming profile 1..9, case-insensitive.
bool ParseProfile(const std::string& text, int& profile)
{
    const std::string lower = Lower(text);
    if (lower.size() != 5 || lower.compare(0, 3, "kor") != 0 || lower[3] != '0' || lower[4] < '1' ||
        lower[4] > '9')
        return false;
    profile = lower[4] - '0';
    return true;
}

CommandLine Invalid(const std::string& arg)
{
    CommandLine line;
    line.action = CommandLine::kInvalid;
    line.error = arg;
    return line;
}
} // namespace

std::vector<std::string> SplitCommandLine(const std::string& tail)
{
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    bool quoted = false;
    for (char c : tail) {
        if (c == '"') {
            quoted = !quoted;
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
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

CommandLine ParseCommandLine(const std::string& tail)
{
    const std::vector<std::string> args = SplitCommandLine(tail);
    CommandLine line;
    if (args.empty() || !IsSwitch(args[0], "survey"))
        return line; // the window (and "INSTALL", which the start-up tests as it stands)
    line.action = CommandLine::kSurvey;
    bool haveProfile = false, havePasses = false, haveCsv = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsSwitch(arg, "passes")) {
            if (havePasses || i + 1 >= args.size() || !ParsePasses(args[i + 1], line.passes))
                return Invalid(arg);
            havePasses = true;
            ++i;
        } else if (IsSwitch(arg, "csv")) {
            if (haveCsv || i + 1 >= args.size() || args[i + 1].empty())
                return Invalid(arg);
            line.csvPath = args[++i];
            haveCsv = true;
        } else if (!haveProfile && ParseProfile(arg, line.profile)) {
            haveProfile = true;
        } else {
            return Invalid(arg);
        }
    }
    return line;
}

} // namespace cnfkor
