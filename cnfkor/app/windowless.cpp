#include "cnfkor/app/windowless.h"

#include "cnfkor/app/cnfkor_app.h"
#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/config/kor_model.h"
#include "cnfkor/control/driver_control.h"
#include "cnfkor/editor/editor_rules.h"
#include "cnfkor/diagnostics/survey_run.h"
#include "cnfkor/diagnostics/survey_support.h"
#include "cnfkor/diagnostics/wide_text.h"
#include "cnfkor/transfer/import_export.h"
#include "res/cnfkor/resource.h"

#include <memory>

namespace
{
// The console or the standard output (or error) the tool was started with; a GUI program has
// neither of its own.
class CConsoleOut
{
public:
    // stdHandle: STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
    explicit CConsoleOut(DWORD stdHandle)
    {
        m_hOut = ::GetStdHandle(stdHandle);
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

int Survey(const ToolCommandLine& line, CConsoleOut& out)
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
        if (!WriteSurveyCsv(line.csvPath, rows, profile)) {
            const std::string path = ToUtf8(line.csvPath);
            out.Line(FormatResource(IDS_SURVEY_CSV_FAILED, {kortext::ArgS(path.c_str())}));
            code = cnfkor::kSurveyExitCouldNotRun;
        }
    }
    g_pDocument = nullptr;
    return code;
}

// After a windowless import: the companion program is told of every stored profile, as the
// window's profile list tells it at each start (the tool's exit waits for the runs).
void DeclareStoredProfiles()
{
    CKorConfigData data;
    ::LoadAllProfiles(data, theApp);
    for (int slot = 0; slot < kDrvInstanceCount; ++slot) {
        if (data.m_bPresent[slot])
            QueueCvConfig(("+" + FormatProfileName(slot + 1)).c_str());
    }
    ResumeCvConfig();
}

// "/import FILE" or "/export FILE": the reason of a failure goes to standard error.
int ImportOrExport(const ToolCommandLine& line)
{
    std::wstring reason;
    int code = line.command == ToolCommand::Import ? ImportAllFromFile(line.path, reason)
                                                   : ExportAllToFile(line.path, reason);
    if (!reason.empty())
        CConsoleOut(STD_ERROR_HANDLE).Line(reason);
    if (line.command == ToolCommand::Import && code == kExitDone)
        DeclareStoredProfiles();
    return code;
}
} // namespace

int RunWithoutWindow(CCnfKorApp& app, const ToolCommandLine& line)
{
    const bool survey = line.command == ToolCommand::Survey;
    // The survey answers on standard output; import and export on standard error.
    CConsoleOut out(survey ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    const int couldNotRun = survey ? cnfkor::kSurveyExitCouldNotRun : kExitAlreadyRunning;
    if (line.command == ToolCommand::Invalid) {
        out.Line(AfxLoadString(IDS_CMD_USAGE));
        return kExitUsage;
    }
    if (survey && !line.error.empty()) {
        const std::string error = ToUtf8(line.error);
        out.Line(FormatResource(IDS_SURVEY_USAGE, {kortext::ArgS(error.c_str())}));
        return cnfkor::kSurveyExitCouldNotRun;
    }
    // The single-copy event: while another copy runs (with or without its window), nothing is
    // done, and the other copy is left as it is.
    if (!app.TakeSingleCopy()) {
        out.Line(AfxLoadString(survey ? IDS_SURVEY_ALREADY_RUNNING : IDS_CMD_ALREADY_RUNNING));
        return couldNotRun;
    }
    app.SetUpRegistryNames();
    if (!survey)
        return ImportOrExport(line);
    if (!app.InitSockets())
        return cnfkor::kSurveyExitCouldNotRun;
    return Survey(line, out);
}
