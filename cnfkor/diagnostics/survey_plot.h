// The survey's plot of one host: its round trips over time, ping and mirror requests as two
// series, lost requests marked by a cross at the top, the axes labelled in ms and s. Drawn
// with GDI into any device context with its font selected; sizes follow the context's DPI.
#pragma once

#include "cnfkor/diagnostics/survey_core.h"

#include <winsock2.h> // before <windows.h>
#include <windows.h>

#include <string>

struct SurveyPlotTexts {
    std::wstring empty;  // nothing to draw
    std::wstring ping;   // legend
    std::wstring mirror; // legend
    std::wstring lost;   // legend
    std::wstring time;   // unit of the time axis
};
SurveyPlotTexts LoadSurveyPlotTexts();

void DrawSurveyPlot(HDC hDC, const RECT& rect, const cnfkor::SurveyHistory& history,
                    const SurveyPlotTexts& texts);
