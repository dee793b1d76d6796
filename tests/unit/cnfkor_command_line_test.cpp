// The configuration tool's command line: the window, the installation mode, and the
// windowless import and export.
#include "cnfkor/app/command_line.h"

#include <gtest/gtest.h>

TEST(ToolCommandLine, CommandsAndFiles)
{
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
        ToolCommandLine line = ParseToolCommandLine(c.tail);
        EXPECT_EQ(c.command, line.command) << testing::PrintToString(std::wstring(c.tail));
        EXPECT_EQ(std::wstring(c.path), line.path) << testing::PrintToString(std::wstring(c.tail));
    }
}

TEST(ToolCommandLine, TailAfterTheProgramName)
{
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
