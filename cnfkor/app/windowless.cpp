#include "cnfkor/app/windowless.h"

#include "cnfkor/app/cnfkor_app.h"
#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/config/kor_model.h"
#include "cnfkor/diagnostics/survey_run.h"
#include "cnfkor/diagnostics/survey_support.h"
#include "cnfkor/diagnostics/wide_text.h"
#include "res/cnfkor/resource.h"

#include <memory>

namespace
{
// The console or the standard output the tool was started with; a GUI program has neither of
// its own.
class CConsoleOut
{
public:
    CConsoleOut()
    {
        m_hOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
        DWORD mode = 0;
        if (m_hOut && m_hOut != INVALID_HANDLE_VALUE) {
            m_bConsole = ::GetConsoleMode(m_hOut, &mode) != FALSE;
            return; // redirected to a file or a pipe, or a console already
        }
        if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
            m_hOut = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
            m_bOwned = m_hOut != INVALID_HANDLE_VALUE;
            m_bConsole = m_bOwned;
        }
    }
    ~CConsoleOut()
    {
        if (m_bOwned)
            ::CloseHandle(m_hOut);
    }
    // One line: UTF-16 to a console, UTF-8 to a file or a pipe.
    void Line(const std::wstring& text)
    {
        if (!m_hOut || m_hOut == INVALID_HANDLE_VALUE)
            return;
        DWORD written = 0;
        if (m_bConsole) {
            const std::wstring line = text + L"\r\n";
            ::WriteConsoleW(m_hOut, line.c_str(), static_cast<DWORD>(line.size()), &written,
                            nullptr);
            return;
        }
        const std::string line = ToUtf8(text) + "\r\n";
        ::WriteFile(m_hOut, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }

private:
    HANDLE m_hOut = nullptr;
    bool m_bConsole = false;
    bool m_bOwned = false;
};

int Survey(const cnfkor::CommandLine& line, CConsoleOut& out)
{
    // The configuration as the window's document would load it.
    auto pDoc = std::make_unique<CKorDocument>();
    LoadTestOptionsOrDefaults(*pDoc, theApp);
    LoadAllProfiles(*pDoc, theApp);
    if (g_nCurrentProfile < 0) {
        out.Line(AfxLoadString(IDS_SURVEY_NO_PROFILE));
        return cnfkor::kSurveyExitCouldNotRun;
    }
    if (line.profile != 0) {
        if (!pDoc->m_bPresent[line.profile - 1]) {
            char name[16];
            std::snprintf(name, sizeof(name), "KOR%02d", line.profile);
            out.Line(FormatResource(IDS_SURVEY_NO_SUCH_PROFILE, {kortext::ArgS(name)}));
            return cnfkor::kSurveyExitCouldNotRun;
        }
        g_nCurrentProfile = line.profile - 1;
    }
    g_pDocument = pDoc.get(); // the engines read the profile's adapter through it

    auto run = std::make_shared<CSurveyRun>(CurrentProfileHosts(), CurrentSurveySettings());
    const std::string profile = CurrentProfileName();
    out.Line(FormatResource(IDS_SURVEY_HEADER,
                            {kortext::ArgS(profile.c_str()),
                             kortext::ArgU(static_cast<std::uint32_t>(run->HostCount())),
                             kortext::ArgU(line.passes)}));
    if (!run->Start(line.passes, nullptr, 0, 0)) {
        g_pDocument = nullptr;
        return cnfkor::kSurveyExitCouldNotRun;
    }
    run->Wait(INFINITE);
    const std::vector<cnfkor::SurveyHostRow> rows = run->CopyRows();
    const std::string format = ToUtf8(AfxLoadString(IDS_SURVEY_LINE));
    for (const cnfkor::SurveyHostRow& row : rows)
        out.Line(FromUtf8(cnfkor::FormatSurveyLine(format.c_str(), row,
                                                   SurveyStateWord(cnfkor::StateOf(row.stats)))));
    int code = cnfkor::SurveyExitCode(rows);
    if (!line.csvPath.empty()) {
        const std::wstring path = FromAnsi(line.csvPath.c_str());
        if (!WriteSurveyCsv(path, rows, profile)) {
            out.Line(FormatResource(IDS_SURVEY_CSV_FAILED, {kortext::ArgS(line.csvPath.c_str())}));
            code = cnfkor::kSurveyExitCouldNotRun;
        }
    }
    g_pDocument = nullptr;
    return code;
}
} // namespace

int RunWithoutWindow(CCnfKorApp& app, const cnfkor::CommandLine& line)
{
    CConsoleOut out;
    if (line.action == cnfkor::CommandLine::kInvalid) {
        out.Line(FormatResource(IDS_SURVEY_USAGE, {kortext::ArgS(line.error.c_str())}));
        return cnfkor::kSurveyExitCouldNotRun;
    }
    if (!app.TakeSingleCopy()) {
        out.Line(AfxLoadString(IDS_SURVEY_ALREADY_RUNNING));
        return cnfkor::kSurveyExitCouldNotRun;
    }
    if (!app.InitSocketsAndStore())
        return cnfkor::kSurveyExitCouldNotRun;
    switch (line.action) {
    case cnfkor::CommandLine::kSurvey:
        return Survey(line, out);
    default:
        return cnfkor::kSurveyExitCouldNotRun;
    }
}
