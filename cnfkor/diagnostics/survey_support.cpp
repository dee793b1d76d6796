/*
 * Turns the document's current profile and test options into the inputs of a survey run. It also
 * loads the survey's texts from the string table and saves copied survey rows as a CSV file. Each
 * call reads g_pDocument and g_nCurrentProfile afresh, so results follow whatever profile is
 * current at that moment.
 */
#include "cnfkor/diagnostics/survey_support.h"

#include "cnfkor/config/kor_document.h"
#include "cnfkor/config/kor_globals.h"
#include "cnfkor/diagnostics/wide_text.h"
#include "res/cnfkor/resource.h"

#include <commdlg.h>

#include <cstdio>

namespace
{
// A profile counts only when a document exists and the index lies in 0 to kDrvInstanceCount-1; -1
// or any index past the last instance reads as no profile.
bool HasCurrentProfile()
{
    return g_pDocument && g_nCurrentProfile >= 0 && g_nCurrentProfile < kDrvInstanceCount;
}

// Indexed by the SurveyState value cast to int, so the entries follow the order of the enum's
// values.
const UINT kStateWords[cnfkor::kSurveyStateCount] = {
    IDS_SURVEY_STATE_NOT_TESTED, IDS_SURVEY_STATE_ANSWERED, IDS_SURVEY_STATE_SOME_LOST,
    IDS_SURVEY_STATE_NONE};

// Entry i becomes texts.headers[i] in WriteSurveyCsv, so this order is the order of the header
// titles.
const UINT kCsvTitles[cnfkor::kCsvColumnCount] = {
    IDS_SURVEY_COL_TIME,    IDS_SURVEY_COL_PROFILE,      IDS_SURVEY_COL_STATION,
    IDS_SURVEY_COL_VELT,    IDS_SURVEY_COL_TARGET,       IDS_SURVEY_COL_PING,
    IDS_SURVEY_COL_MIRROR,  IDS_SURVEY_COL_SENT,         IDS_SURVEY_COL_ANSWERED,
    IDS_SURVEY_COL_LOST,    IDS_SURVEY_COL_LOST_PERCENT, IDS_SURVEY_COL_MIN,
    IDS_SURVEY_COL_AVERAGE, IDS_SURVEY_COL_MAX,          IDS_SURVEY_COL_STATE};
} // namespace

std::vector<_ADDRESSASSOC> CurrentProfileHosts()
{
    // The entries are copied into the vector, so a run keeps its own host list even if the
    // profile's table changes afterwards.
    std::vector<_ADDRESSASSOC> hosts;
    if (!HasCurrentProfile())
        return hosts;
    const CAddressAssocArray& table = g_pDocument->m_Connections[g_nCurrentProfile];
    for (INT_PTR i = 0; i < table.GetSize(); ++i)
        hosts.push_back(table.GetAt(i));
    return hosts;
}

SurveySettings CurrentSurveySettings()
{
    // Without a document the defaults of SurveySettings stand: two requests of 128 bytes with
    // 2-second time-outs for each test. The gate and the parallel count always keep their defaults
    // here.
    SurveySettings settings;
    if (!g_pDocument)
        return settings;
    const CKorConfigData& doc = *g_pDocument;
    // The test options come from the document even without a current profile; only the local
    // address needs one, and otherwise it stays 0.
    if (HasCurrentProfile())
        settings.wLocalVelt = doc.m_wLocalVelt[g_nCurrentProfile];
    settings.wPingCount = doc.m_wPingCount;
    settings.wPingSize = doc.m_wPingSize;
    settings.wPingTimeout = doc.m_wPingTimeout;
    settings.wMirrorCount = doc.m_wMirrorCount;
    settings.wMirrorSize = doc.m_wMirrorSize;
    settings.wMirrorTimeout = doc.m_wMirrorTimeout;
    return settings;
}

std::string CurrentProfileName()
{
    if (!HasCurrentProfile())
        return std::string();
    char name[16];
    // Profiles are numbered from 1: index 0 gives "KOR01" and index 11 gives "KOR12". Sixteen
    // bytes hold the prefix with any unsigned value.
    std::snprintf(name, sizeof(name), "KOR%02u", static_cast<unsigned>(g_nCurrentProfile + 1));
    return name;
}

std::string SurveyStateWord(cnfkor::SurveyState state)
{
    return ToUtf8(AfxLoadString(kStateWords[static_cast<int>(state)]));
}

std::wstring FormatResource(UINT nID, std::initializer_list<kortext::FormatArg> args)
{
    // The formatter works on UTF-8, so the resource text is converted before formatting and the
    // result is converted back to UTF-16 for the window.
    const std::string format = ToUtf8(AfxLoadString(nID));
    char text[1024];
    kortext::FormatText(text, sizeof(text), format.c_str(), args.begin(), args.size());
    return FromUtf8(text);
}

std::wstring SurveyProgressText(std::uint32_t pass, unsigned done, unsigned hosts)
{
    return FormatResource(IDS_SURVEY_PROGRESS,
                          {kortext::ArgU(pass), kortext::ArgU(done), kortext::ArgU(hosts)});
}

std::wstring SurveyEndedText(std::uint32_t passes)
{
    return FormatResource(IDS_SURVEY_ENDED, {kortext::ArgU(passes)});
}

bool AskSurveyCsvPath(HWND hOwner, std::wstring& path)
{
    wchar_t buffer[MAX_PATH] = {};
    // The buffer starts with the proposed file name and receives the chosen path when the dialog
    // returns.
    std::swprintf(buffer, MAX_PATH, L"%ls", AfxLoadString(IDS_SURVEY_CSV_NAME).c_str());
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = hOwner;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    // The filter is a pair of zero-terminated strings ended by an extra zero; lpstrDefExt adds
    // .csv when the typed name has no extension.
    ofn.lpstrFilter = L"CSV (*.csv)\0*.csv\0\0";
    ofn.lpstrDefExt = L"csv";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    // GetSaveFileNameW is looked up in comdlg32.dll at run time, once per process, since the
    // static is initialised on the first call. If it can't be found, the function returns false
    // just as for a cancel.
    static const auto pGetSaveFileName =
        AfxSystemEntry<decltype(&::GetSaveFileNameW)>("comdlg32.dll", "GetSaveFileNameW");
    if (!pGetSaveFileName || !pGetSaveFileName(&ofn))
        return false;
    path = buffer;
    return true;
}

bool WriteSurveyCsv(const std::wstring& path, const std::vector<cnfkor::SurveyHostRow>& rows,
                    const std::string& profile)
{
    cnfkor::SurveyCsvTexts texts;
    for (int i = 0; i < cnfkor::kCsvColumnCount; ++i)
        texts.headers[i] = ToUtf8(AfxLoadString(kCsvTitles[i]));
    for (int i = 0; i < cnfkor::kSurveyStateCount; ++i)
        texts.states[i] = SurveyStateWord(static_cast<cnfkor::SurveyState>(i));
    // The list separator a spreadsheet of the user's language splits columns at.
    wchar_t list[8] = {};
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, list, 8);
    const char separator = cnfkor::CsvSeparator(ToUtf8(list));
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    // One time stamp, taken here once, is passed for the whole export.
    const std::string time = cnfkor::FormatExportTime(now.wYear, now.wMonth, now.wDay, now.wHour,
                                                      now.wMinute, now.wSecond);
    const std::string csv = cnfkor::SurveyCsv(rows, profile, time, separator, texts);

    // CREATE_ALWAYS replaces an existing file (the save dialog has already asked), and share mode
    // 0 keeps others from opening it during the write.
    HANDLE hFile = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as a failure, the same as a failing WriteFile.
    const BOOL ok =
        ::WriteFile(hFile, csv.data(), static_cast<DWORD>(csv.size()), &written, nullptr) &&
        written == csv.size();
    // CloseHandle is evaluated first, so the handle is closed even when the write failed; a
    // failing close also makes the result false.
    return ::CloseHandle(hFile) && ok;
}
