// What the mirror and ping dialogs share: the station list of the current profile, the lines
// a worker appends to a reply list, and the run summary below it.
#pragma once

#include "cnfkor/diagnostics/test_texts.h"
#include "cnfkor/config/address_assoc.h"

#include "framework/framework.h"

#include <string>

// The bitmaps of the test animation and its period.
extern const DWORD g_TestAnimationBitmaps[5];
constexpr UINT kTestAnimationPeriod = 100;

// Fills the combo box with the Id of every remote host of the current profile, in table order,
// and selects the first. Empty without a current profile.
void FillStationList(HWND hCombo);

// The remote host at position nIndex of the current profile's table; false when there is no
// current profile or no such entry (nothing selected).
bool GetSelectedHost(int nIndex, _ADDRESSASSOC& host);

// The text a request addresses the host by: its name when it is reached by name, else its
// IPv4 address "%i.%i.%i.%i".
std::string HostTarget(const _ADDRESSASSOC& host);

// Appends a line to a reply list (from the worker: a synchronous message to the list) and
// widens the list's horizontal extent when the line is longer than those before.
void AppendReplyLine(HWND hList, const std::string& line);

// The summary line of a run, in the user's language.
std::wstring RunSummaryText(const cnfkor::RunSummary& summary);
