/*
 * Draws one host's survey plot with GDI: a white frame, a millisecond axis starting at 0, a
 * seconds axis starting at the oldest kept result, one connected series for each request kind, a
 * row of crosses for lost requests, and a legend. DrawSurveyPlot sizes the plot area from the
 * label widths and the font height, maps each result through xOf and yOf, and gives back to the
 * context the pen and brush it found selected. LoadSurveyPlotTexts fetches the five resource
 * strings the drawing needs.
 */
#include "cnfkor/diagnostics/survey_plot.h"

#include "res/cnfkor/resource.h"

#include "framework/framework.h"

#include <algorithm>
#include <string>

namespace
{
const COLORREF kPingColour = RGB(31, 119, 180);
const COLORREF kMirrorColour = RGB(214, 96, 0);
const COLORREF kLostColour = RGB(200, 0, 0);
const COLORREF kGridColour = RGB(225, 225, 225);
const COLORREF kAxisColour = RGB(96, 96, 96);

// Scales a length given for 96 DPI to the context's vertical DPI, never below 1: Px(6) is 6 at 96
// DPI and 12 at 192 DPI.
int Px(HDC hDC, int value)
{
    return std::max(1, MulDiv(value, ::GetDeviceCaps(hDC, LOGPIXELSY), 96));
}

SIZE TextSize(HDC hDC, const std::wstring& text)
{
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(hDC, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void Text(HDC hDC, int x, int y, const std::wstring& text, COLORREF colour = RGB(0, 0, 0))
{
    ::SetTextColor(hDC, colour);
    ::TextOutW(hDC, x, y, text.c_str(), static_cast<int>(text.size()));
}

void Line(HDC hDC, int x0, int y0, int x1, int y1)
{
    ::MoveToEx(hDC, x0, y0, nullptr);
    ::LineTo(hDC, x1, y1);
}

void Cross(HDC hDC, int x, int y, int r)
{
    // LineTo leaves out its end point, so each diagonal runs one pixel further to reach the corner
    // opposite its start.
    Line(hDC, x - r, y - r, x + r + 1, y + r + 1);
    Line(hDC, x - r, y + r, x + r + 1, y - r - 1);
}

// A marker of a series: a dot for ping, a square for mirror.
void Marker(HDC hDC, cnfkor::SurveyKind kind, int x, int y, int r)
{
    // The bounding box is 2r+1 pixels wide because the right and bottom edges are exclusive, which
    // keeps the marker centred on (x, y).
    if (kind == cnfkor::SurveyKind::Ping)
        ::Ellipse(hDC, x - r, y - r, x + r + 1, y + r + 1);
    else
        ::Rectangle(hDC, x - r, y - r, x + r + 1, y + r + 1);
}
} // namespace

SurveyPlotTexts LoadSurveyPlotTexts()
{
    return SurveyPlotTexts{
        AfxLoadString(IDS_SURVEY_PLOT_EMPTY), AfxLoadString(IDS_SURVEY_PLOT_PING),
        AfxLoadString(IDS_SURVEY_PLOT_MIRROR), AfxLoadString(IDS_SURVEY_PLOT_LOST),
        AfxLoadString(IDS_SURVEY_PLOT_TIME)};
}

void DrawSurveyPlot(HDC hDC, const RECT& rect, const cnfkor::SurveyHistory& history,
                    const SurveyPlotTexts& texts)
{
    ::FillRect(hDC, &rect, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetBkMode(hDC, TRANSPARENT);
    // The previous pen and brush are kept so that every return path can restore them. The stock DC
    // pen and brush take their colour from SetDCPenColor and SetDCBrushColor, so no GDI object has
    // to be created for them.
    HGDIOBJ hOldPen = ::SelectObject(hDC, ::GetStockObject(DC_PEN));
    HGDIOBJ hOldBrush = ::SelectObject(hDC, ::GetStockObject(DC_BRUSH));
    ::SetDCPenColor(hDC, kAxisColour);
    ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hDC, rect.left, rect.top, rect.right, rect.bottom);

    const SIZE em = TextSize(hDC, L"0");
    const int lineHeight = TextSize(hDC, L"Mg").cy;
    // With no results there is no range to scale, so only the centred text is drawn.
    if (history.Size() == 0) {
        const SIZE size = TextSize(hDC, texts.empty);
        Text(hDC, (rect.left + rect.right - size.cx) / 2, (rect.top + rect.bottom - size.cy) / 2,
             texts.empty, kAxisColour);
        ::SelectObject(hDC, hOldPen);
        ::SelectObject(hDC, hOldBrush);
        return;
    }

    // The value range: round trips from 0, times from the oldest result kept.
    std::uint32_t largest = 0;
    const std::uint32_t first = history.At(0).atMs;
    const std::uint32_t last = history.At(history.Size() - 1).atMs;
    for (std::size_t i = 0; i < history.Size(); ++i)
        largest = std::max(largest, history.At(i).roundTrip);
    const cnfkor::PlotAxis yAxis = cnfkor::NiceAxis(largest, 4);
    const std::uint32_t firstSecond = first / 1000;
    // The axis begins at the whole second at or below the oldest result and ends at the whole
    // second at or above the newest. With results at 2300 and 7100 ms this gives firstSecond 2 and
    // a span of 8 - 2 = 6. A single result at 2000 ms would give 0, which the floor raises to 1.
    const std::uint32_t spanSeconds = std::max<std::uint32_t>(1, (last + 999) / 1000 - firstSecond);
    const cnfkor::PlotAxis xAxis = cnfkor::NiceAxis(spanSeconds, 6);

    // The plot area: labels on the left, the legend under the time axis.
    const std::wstring yLabelWidest = std::to_wstring(yAxis.max);
    const int pad = Px(hDC, 6);
    // The left margin fits the widest y label, which is the axis maximum, or "ms", whichever is
    // wider. The top keeps one line free for the row of crosses, and the bottom keeps two lines:
    // the time labels and the legend.
    const int left =
        rect.left + pad + std::max(TextSize(hDC, yLabelWidest).cx, TextSize(hDC, L"ms").cx) + pad;
    const int right = rect.right - pad - TextSize(hDC, texts.time).cx - em.cx * 3;
    const int top = rect.top + lineHeight + pad;
    const int bottom = rect.bottom - 2 * lineHeight - 2 * pad;
    // When the area is too small for a readable plot, only the frame is left.
    if (right - left < 20 || bottom - top < 20) {
        ::SelectObject(hDC, hOldPen);
        ::SelectObject(hDC, hOldBrush);
        return;
    }
    // Centred in the line reserved above the value area.
    const int lostRow = top - lineHeight / 2 - pad / 2; // crosses above the value area
    auto xOf = [&](std::uint32_t atMs) {
        const double seconds = atMs / 1000.0 - firstSecond;
        return left + static_cast<int>(seconds * (right - left) / xAxis.max);
    };
    auto yOf = [&](std::uint32_t ms) {
        return bottom - static_cast<int>(static_cast<double>(ms) * (bottom - top) / yAxis.max);
    };

    // Grid, axes and their labels.
    ::SetDCPenColor(hDC, kGridColour);
    // The grid starts at one step, so no grid line lies over the axes drawn at 0.
    for (std::uint32_t v = yAxis.step; v <= yAxis.max; v += yAxis.step)
        Line(hDC, left, yOf(v), right, yOf(v));
    for (std::uint32_t s = xAxis.step; s <= xAxis.max; s += xAxis.step)
        Line(hDC, left + static_cast<int>(static_cast<double>(s) * (right - left) / xAxis.max), top,
             left + static_cast<int>(static_cast<double>(s) * (right - left) / xAxis.max), bottom);
    ::SetDCPenColor(hDC, kAxisColour);
    Line(hDC, left, top, left, bottom);
    Line(hDC, left, bottom, right, bottom);
    for (std::uint32_t v = 0; v <= yAxis.max; v += yAxis.step) {
        const std::wstring label = std::to_wstring(v);
        const SIZE size = TextSize(hDC, label);
        Text(hDC, left - pad - size.cx, yOf(v) - size.cy / 2, label);
    }
    Text(hDC, left - pad - TextSize(hDC, L"ms").cx, rect.top + pad / 2, L"ms");
    for (std::uint32_t s = 0; s <= xAxis.max; s += xAxis.step) {
        const std::wstring label = std::to_wstring(firstSecond + s);
        const int x = left + static_cast<int>(static_cast<double>(s) * (right - left) / xAxis.max);
        const SIZE size = TextSize(hDC, label);
        Text(hDC, x - size.cx / 2, bottom + pad / 2, label);
    }
    Text(hDC, rect.right - pad - TextSize(hDC, texts.time).cx, bottom + pad / 2, texts.time);

    // The two series: a line through the answered requests of each, a marker on each.
    const int r = Px(hDC, 2);
    // Pens are one step thicker once the scale passes 96 DPI: at 192 DPI, Px(1) is 2 and the pen
    // is 3 wide.
    const int penWidth = Px(hDC, 1) + (Px(hDC, 1) > 1 ? 1 : 0);
    const cnfkor::SurveyKind kinds[] = {cnfkor::SurveyKind::Ping, cnfkor::SurveyKind::Mirror};
    for (cnfkor::SurveyKind kind : kinds) {
        const COLORREF colour = kind == cnfkor::SurveyKind::Ping ? kPingColour : kMirrorColour;
        HPEN hPen = ::CreatePen(PS_SOLID, penWidth, colour);
        HGDIOBJ hPrevious = ::SelectObject(hDC, hPen);
        ::SetDCBrushColor(hDC, colour);
        ::SelectObject(hDC, ::GetStockObject(DC_BRUSH));
        // Only answered requests join the line, so a loss does not break the series. The line
        // simply runs from the previous answer to the next one.
        bool started = false;
        for (std::size_t i = 0; i < history.Size(); ++i) {
            const cnfkor::SurveyResult& result = history.At(i);
            if (result.kind != kind || !result.answered)
                continue;
            const int x = xOf(result.atMs), y = yOf(result.roundTrip);
            // The segment is drawn before the marker, so the marker covers the end of the line.
            // MoveToEx then sets the start of the next segment, which is needed because a marker
            // is drawn by position and does not move the pen.
            if (started)
                ::LineTo(hDC, x, y);
            Marker(hDC, kind, x, y, r);
            ::MoveToEx(hDC, x, y, nullptr);
            started = true;
        }
        ::SelectObject(hDC, hPrevious);
        ::DeleteObject(hPen);
    }
    // Lost requests: a cross in the colour of the loss above the value area.
    HPEN hLostPen = ::CreatePen(PS_SOLID, penWidth, kLostColour);
    HGDIOBJ hPrevious = ::SelectObject(hDC, hLostPen);
    // Losses of both kinds share the one row of crosses and are told apart only by their time.
    for (std::size_t i = 0; i < history.Size(); ++i) {
        const cnfkor::SurveyResult& result = history.At(i);
        if (!result.answered)
            Cross(hDC, xOf(result.atMs), lostRow, r + 1);
    }

    // The legend under the axis labels.
    int x = left;
    // The legend takes the bottom line. Each entry is a sample three digits wide with its marker
    // in the middle, followed by its label.
    const int y = rect.bottom - pad - lineHeight;
    const int mid = y + lineHeight / 2;
    for (cnfkor::SurveyKind kind : kinds) {
        const COLORREF colour = kind == cnfkor::SurveyKind::Ping ? kPingColour : kMirrorColour;
        HPEN hPen = ::CreatePen(PS_SOLID, penWidth, colour);
        HGDIOBJ hPen0 = ::SelectObject(hDC, hPen);
        ::SetDCBrushColor(hDC, colour);
        Line(hDC, x, mid, x + 3 * em.cx, mid);
        Marker(hDC, kind, x + 3 * em.cx / 2, mid, r);
        ::SelectObject(hDC, hPen0);
        ::DeleteObject(hPen);
        x += 3 * em.cx + pad;
        const std::wstring& label = kind == cnfkor::SurveyKind::Ping ? texts.ping : texts.mirror;
        Text(hDC, x, y, label);
        x += TextSize(hDC, label).cx + 2 * pad;
    }
    ::SelectObject(hDC, hLostPen);
    Cross(hDC, x + em.cx, mid, r + 1);
    x += 2 * em.cx + pad;
    Text(hDC, x, y, texts.lost);

    ::SelectObject(hDC, hPrevious);
    ::DeleteObject(hLostPen);
    ::SelectObject(hDC, hOldPen);
    ::SelectObject(hDC, hOldBrush);
}
