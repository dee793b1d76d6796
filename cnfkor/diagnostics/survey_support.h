// What the survey dialog and the survey without a window share: the current profile's hosts
// and the test options as a survey takes them, the texts of the user's language, and the CSV
// file.
#pragma once

#include "cnfkor/diagnostics/survey_run.h"
#include "shared/text_format.h"

#include <initializer_list>
#include <string>
#include <vector>

// The remote hosts of the current profile, in table order (none without a profile).
std::vector<_ADDRESSASSOC> CurrentProfileHosts();
// The test options and the current profile's local address.
SurveySettings CurrentSurveySettings();
// "KOR%02u" of the current profile; empty without one.
std::string CurrentProfileName();

// The state word of the user's language.
std::string SurveyStateWord(cnfkor::SurveyState state);
// "Pass n: k of m hosts" and "Passes run: n".
std::wstring SurveyProgressText(std::uint32_t pass, unsigned done, unsigned hosts);
std::wstring SurveyEndedText(std::uint32_t passes);
// A string-table format filled with the core's formatter (UTF-8 in, UTF-16 out).
std::wstring FormatResource(UINT nID, std::initializer_list<kortext::FormatArg> args);

// Asks where to save the CSV (the save dialog, proposing string 2441); false when cancelled.
bool AskSurveyCsvPath(HWND hOwner, std::wstring& path);
// Writes the rows as CSV with the time of now, the profile's name and the separator of the
// user's locale. False when the file could not be written.
bool WriteSurveyCsv(const std::wstring& path, const std::vector<cnfkor::SurveyHostRow>& rows,
                    const std::string& profile);
