// The configuration tool's command line: the window, the installation mode, and the
// windowless import and export.
#include "cnfkor/app/command_line.h"

#include <gtest/gtest.h>

TEST(ToolCommandLine, CommandsAndFiles)
{
    // Each case is a command-line tail and the command and path it should give. Switch names match
    // in any case (/IMPORT, /Export), but only the exact text "INSTALL" selects installation. A
    // switch name that is longer or shorter ("/imports", "/impor") is Invalid, not a different
    // command.
    const struct {
        const wchar_t* tail;
        ToolCommand command;
        const wchar_t* path;
    } cases[] = {
        {L"", ToolCommand::Window, L""},
        {L"INSTALL", ToolCommand::Install, L""},
        // Only the exact text is the installation mode; other texts start the window as before.
        {L"install", ToolCommand::Window, L""},
        {L"INSTALL ", ToolCommand::Window, L""},
        {L"something", ToolCommand::Window, L""},
        {L"/import C:\\conf\\KorConfigAll", ToolCommand::Import, L"C:\\conf\\KorConfigAll"},
        {L"/IMPORT \\\\server\\share\\kor.hiv", ToolCommand::Import, L"\\\\server\\share\\kor.hiv"},
        {L"/export C:\\out\\all", ToolCommand::Export, L"C:\\out\\all"},
        {L"/Export   out", ToolCommand::Export, L"out"},
        // The file is the rest of the line (blanks inside kept, around it dropped) or one
        // quoted text.
        {L"/import C:\\My Files\\kor all ", ToolCommand::Import, L"C:\\My Files\\kor all"},
        {L"/import \"C:\\My Files\\kor all\"", ToolCommand::Import, L"C:\\My Files\\kor all"},
        {L"/import\t\"x\"  ", ToolCommand::Import, L"x"},
        {L"/import \"C:\\a\" more", ToolCommand::Invalid, L""},
        {L"/import \"C:\\a", ToolCommand::Invalid, L""},
        {L"/import \"\"", ToolCommand::Invalid, L""},
        {L"/import", ToolCommand::Invalid, L""},
        {L"/export   ", ToolCommand::Invalid, L""},
        {L"/imports x", ToolCommand::Invalid, L""},
        {L"/impor x", ToolCommand::Invalid, L""},
        {L"/", ToolCommand::Invalid, L""},
        {L"/unknown x", ToolCommand::Invalid, L""},
    };
    for (const auto& c : cases) {
        // Rejected tails are checked for both the Invalid command and an empty path, so a
        // maintainer can't leave a partly parsed path behind on failure.
        ToolCommandLine line = ParseToolCommandLine(c.tail);
        EXPECT_EQ(c.command, line.command) << testing::PrintToString(std::wstring(c.tail));
        EXPECT_EQ(std::wstring(c.path), line.path) << testing::PrintToString(std::wstring(c.tail));
    }
}

TEST(ToolCommandLine, TailAfterTheProgramName)
{
    // CommandLineTail drops the program name, quoted or bare, and the blanks or tabs after it;
    // blanks at the end of the tail are kept ("INSTALL "). A quoted name may run straight into the
    // tail without a blank. An unclosed quote around the name leaves no tail at all.
    const struct {
        const wchar_t* whole;
        const wchar_t* tail;
    } cases[] = {
        {L"CnfKor.exe", L""},
        {L"CnfKor.exe INSTALL", L"INSTALL"},
        {L"C:\\Windows\\SysWOW64\\CnfKor.exe  /import x", L"/import x"},
        {L"\"C:\\Program Files\\CnfKor.exe\" /export \"a b\"", L"/export \"a b\""},
        {L"\"C:\\Program Files\\CnfKor.exe\"INSTALL", L"INSTALL"},
        {L"\"C:\\unterminated /import x", L""},
        {L"", L""},
        {L"CnfKor.exe\tINSTALL ", L"INSTALL "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.tail), CommandLineTail(c.whole))
            << testing::PrintToString(std::wstring(c.whole));
}

// "/survey": its profile, passes and CSV file, and the first argument not understood.
TEST(ToolCommandLine, Survey)
{
    // The "/survey" cases. The first word must be exactly "/survey" in any case ("-SURVEY" and
    // "survey" open the window), but later switches also accept '-' ("-csv"). A profile is "KOR"
    // plus two digits from 01 to 09 and gives that number. Passes run from 1 to 100000 and default
    // to 1.
    const struct {
        const wchar_t* tail;
        ToolCommand command;
        int profile;
        std::uint32_t passes;
        const wchar_t* csv;
        const wchar_t* error;
    } cases[] = {
        {L"survey", ToolCommand::Window, 0, 1, L"", L""},
        {L"-SURVEY", ToolCommand::Window, 0, 1, L"", L""},
        {L"/survey", ToolCommand::Survey, 0, 1, L"", L""},
        {L"/Survey KOR03", ToolCommand::Survey, 3, 1, L"", L""},
        {L"/survey kor09 /passes 12", ToolCommand::Survey, 9, 12, L"", L""},
        {L"/survey /passes 3 KOR01 /csv out.csv", ToolCommand::Survey, 1, 3, L"out.csv", L""},
        {L"/survey /csv \"C:\\My files\\s.csv\"", ToolCommand::Survey, 0, 1, L"C:\\My files\\s.csv",
         L""},
        {L"/survey   -csv   a.csv  ", ToolCommand::Survey, 0, 1, L"a.csv", L""},
        {L"/survey /passes 100000", ToolCommand::Survey, 0, 100000, L"", L""},
        {L"/survey /passes 100001", ToolCommand::Survey, 0, 1, L"", L"/passes"},
        {L"/survey /passes 0", ToolCommand::Survey, 0, 1, L"", L"/passes"},
        {L"/survey /passes -1", ToolCommand::Survey, 0, 1, L"", L"/passes"},
        {L"/survey /passes x", ToolCommand::Survey, 0, 1, L"", L"/passes"},
        {L"/survey /passes", ToolCommand::Survey, 0, 1, L"", L"/passes"},
        {L"/survey /passes 2 /passes 3", ToolCommand::Survey, 0, 1, L"", L"/passes"},
        {L"/survey /csv", ToolCommand::Survey, 0, 1, L"", L"/csv"},
        {L"/survey /csv \"\"", ToolCommand::Survey, 0, 1, L"", L"/csv"},
        {L"/survey KOR10", ToolCommand::Survey, 0, 1, L"", L"KOR10"},
        {L"/survey KOR00", ToolCommand::Survey, 0, 1, L"", L"KOR00"},
        {L"/survey KOR1", ToolCommand::Survey, 0, 1, L"", L"KOR1"},
        {L"/survey KOR01 KOR02", ToolCommand::Survey, 0, 1, L"", L"KOR02"},
        {L"/survey /fast", ToolCommand::Survey, 0, 1, L"", L"/fast"},
    };
    // On any error the command stays Survey, error names the first argument not understood, and
    // profile, passes and csvPath go back to their defaults even when earlier arguments parsed.
    // For example "/survey /passes 2 /passes 3" ends with passes 1, and "KOR01 KOR02" ends with
    // profile 0.
    for (const auto& c : cases) {
        const ToolCommandLine line = ParseToolCommandLine(c.tail);
        const std::string name = testing::PrintToString(std::wstring(c.tail));
        EXPECT_EQ(c.command, line.command) << name;
        EXPECT_EQ(std::wstring(c.error), line.error) << name;
        EXPECT_EQ(c.profile, line.profile) << name;
        EXPECT_EQ(c.passes, line.passes) << name;
        EXPECT_EQ(std::wstring(c.csv), line.csvPath) << name;
    }
}

TEST(ToolCommandLine, Split)
{
    // SplitCommandLine splits at blanks outside quotes and drops the quote marks. A pair of quotes
    // with nothing inside still yields one empty argument. A quote opened inside a word joins the
    // blank into it (x" y" gives "x y"), and a line of blanks yields no argument.
    EXPECT_EQ((std::vector<std::wstring>{L"/a", L"b c", L"d"}),
              SplitCommandLine(L" /a \"b c\"  d "));
    EXPECT_EQ((std::vector<std::wstring>{L""}), SplitCommandLine(L"\"\""));
    EXPECT_EQ((std::vector<std::wstring>{L"x y"}), SplitCommandLine(L"x\" y\""));
    EXPECT_TRUE(SplitCommandLine(L"   ").empty());
}
