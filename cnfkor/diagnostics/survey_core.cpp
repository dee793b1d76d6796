/*
 * Turns each request's outcome into what the survey shows. A host's row feeds one RunSummary, its
 * last ping or mirror text and a ring-buffer history. StateOf reduces a RunSummary to one of four
 * states, which the list, the CSV export and the exit code all read. The number helpers return
 * empty text where a figure has no value yet, so the console line and the CSV show blanks, not
 * zeros, before the first answer.
 */
#include "cnfkor/diagnostics/survey_core.h"

#include "shared/text_format.h"

#include <cctype>

namespace cnfkor
{

using kortext::ArgI;
using kortext::ArgS;
using kortext::ArgU;
using kortext::FormatArg;

namespace
{
// Plain decimal with no grouping or padding: 1234 becomes "1234".
std::string Number(std::uint32_t value)
{
    return std::to_string(value);
}
} // namespace

// --- history -------------------------------------------------------------------------------

void SurveyHistory::Add(const SurveyResult& result)
{
    if (m_capacity == 0)
        return;
    if (m_items.size() < m_capacity) {
        m_items.push_back(result);
        return;
    }
    // Once full, the result overwrites the oldest slot and m_next moves on, so m_next keeps naming
    // the oldest result kept. With capacity 3 after results 1 to 4, the items are {4,2,3}, m_next
    // is 1 and At(0) is 2.
    m_items[m_next] = result;
    m_next = (m_next + 1) % m_capacity;
}

void SurveyHistory::Clear()
{
    m_items.clear();
    m_next = 0;
}

const SurveyResult& SurveyHistory::At(std::size_t i) const
{
    // Offsets by m_next so that i counts from the oldest result; until the ring is full m_next is
    // 0 and i maps straight to m_items[i].
    return m_items[(m_next + i) % m_items.size()];
}

// --- row -----------------------------------------------------------------------------------

void SurveyHostRow::AddAnswer(SurveyKind kind, std::uint32_t roundTrip, std::uint32_t atMs)
{
    stats.AddAnswer(roundTrip);
    (kind == SurveyKind::Ping ? lastPing : lastMirror) = RoundTripText(roundTrip);
    history.Add(SurveyResult{atMs, roundTrip, kind, true});
}

void SurveyHostRow::AddLoss(SurveyKind kind, const std::string& errorText, std::uint32_t atMs)
{
    stats.AddLoss();
    (kind == SurveyKind::Ping ? lastPing : lastMirror) = errorText;
    // A loss enters the history with a zero round trip and answered false, so the plot can tell it
    // from a 0 ms answer.
    history.Add(SurveyResult{atMs, 0, kind, false});
}

SurveyState StateOf(const RunSummary& stats)
{
    // Checked in this order: nothing sent, nothing lost, then answered or not. With 10 sent, 3
    // lost and 7 answered the state is SomeLost; with 10 sent and 10 lost it is NoneAnswered.
    if (stats.Sent() == 0)
        return SurveyState::NotTested;
    if (stats.Lost() == 0)
        return SurveyState::AllAnswered;
    return stats.Answered() == 0 ? SurveyState::NoneAnswered : SurveyState::SomeLost;
}

std::string FormatVelt(std::uint16_t velt)
{
    // The high byte is the station and the low byte the network, so 0x0203 gives "3.2" and 0xFF05
    // gives "5.*".
    const int station = (velt >> 8) & 0xFF;
    const std::string net = Number(velt & 0xFFu);
    return net + "." + (station == 255 ? std::string("*") : Number(static_cast<unsigned>(station)));
}

std::string RoundTripText(std::uint32_t roundTrip)
{
    return Number(roundTrip) + " ms";
}

std::string LostText(const RunSummary& stats)
{
    // Blank rather than "0 (0%)" while nothing was sent.
    if (stats.Sent() == 0)
        return std::string();
    return Number(stats.Lost()) + " (" + Number(stats.LostPercent()) + "%)";
}

std::string MinText(const RunSummary& stats)
{
    return stats.Answered() ? Number(stats.MinRoundTrip()) : std::string();
}

std::string AverageText(const RunSummary& stats)
{
    return stats.Answered() ? Number(stats.AverageRoundTrip()) : std::string();
}

std::string MaxText(const RunSummary& stats)
{
    return stats.Answered() ? Number(stats.MaxRoundTrip()) : std::string();
}

std::string FormatExportTime(unsigned year, unsigned month, unsigned day, unsigned hour,
                             unsigned minute, unsigned second)
{
    const FormatArg args[] = {ArgU(year), ArgU(month),  ArgU(day),
                              ArgU(hour), ArgU(minute), ArgU(second)};
    return kortext::FormatString<64>("%04u-%02u-%02u %02u:%02u:%02u", args);
}

std::string FormatSurveyLine(const char* format, const SurveyHostRow& row,
                             const std::string& stateWord)
{
    // The derived texts are named locals because the argument array holds only their c_str
    // pointers, which must stay valid until FormatString has run.
    const std::string lost = LostText(row.stats);
    const std::string min = MinText(row.stats);
    const std::string average = AverageText(row.stats);
    const std::string max = MaxText(row.stats);
    const FormatArg args[] = {
        ArgS(row.station.c_str()), ArgS(row.velt.c_str()),     ArgS(row.target.c_str()),
        ArgS(stateWord.c_str()),   ArgS(row.lastPing.c_str()), ArgS(row.lastMirror.c_str()),
        ArgU(row.stats.Sent()),    ArgU(row.stats.Answered()), ArgS(lost.c_str()),
        ArgS(min.c_str()),         ArgS(average.c_str()),      ArgS(max.c_str())};
    return kortext::FormatString<1024>(format, args);
}

// --- CSV -----------------------------------------------------------------------------------

char CsvSeparator(const std::string& listSeparator)
{
    // Only the first character counts: ";" gives ';', while an empty text, a letter or a byte of
    // 0x80 or above falls back to ','.
    if (listSeparator.empty())
        return ',';
    const unsigned char c = static_cast<unsigned char>(listSeparator[0]);
    if (c == '"' || c == '\r' || c == '\n' || c == '\0' || c >= 0x80 || std::isalnum(c))
        return ',';
    return static_cast<char>(c);
}

std::string CsvField(const std::string& text, char separator)
{
    // Leading or trailing blanks force quotes so that a reader keeps them; the loop adds the
    // separator, a quote or a line break as reasons to quote.
    bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
    for (char c : text) {
        if (c == separator || c == '"' || c == '\r' || c == '\n')
            quote = true;
    }
    if (!quote)
        return text;
    std::string out = "\"";
    for (char c : text) {
        // Each quote is doubled inside the surrounding quotes, so a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string SurveyCsv(const std::vector<SurveyHostRow>& rows, const std::string& profile,
                      const std::string& exportTime, char separator, const SurveyCsvTexts& texts)
{
    std::string out = "\xEF\xBB\xBF";
    // Writes one line: each field passed through CsvField, the fields joined by the separator, and
    // CR LF at the end.
    auto line = [&](const std::string(&fields)[kCsvColumnCount]) {
        for (int i = 0; i < kCsvColumnCount; ++i) {
            if (i)
                out += separator;
            out += CsvField(fields[i], separator);
        }
        out += "\r\n";
    };
    line(texts.headers);
    for (const SurveyHostRow& row : rows) {
        const RunSummary& s = row.stats;
        // The field order follows SurveyCsvColumn. The lost share is blank while nothing was sent,
        // and StateOf's value indexes the state word.
        const std::string fields[kCsvColumnCount] = {exportTime,
                                                     profile,
                                                     row.station,
                                                     row.velt,
                                                     row.target,
                                                     row.lastPing,
                                                     row.lastMirror,
                                                     Number(s.Sent()),
                                                     Number(s.Answered()),
                                                     Number(s.Lost()),
                                                     s.Sent() ? Number(s.LostPercent())
                                                              : std::string(),
                                                     MinText(s),
                                                     AverageText(s),
                                                     MaxText(s),
                                                     texts.states[static_cast<int>(StateOf(s))]};
        line(fields);
    }
    return out;
}

// --- plot ----------------------------------------------------------------------------------

PlotAxis NiceAxis(std::uint32_t largest, unsigned maxSteps)
{
    if (maxSteps == 0)
        maxSteps = 1;
    if (largest == 0)
        largest = 1;
    const std::uint32_t factors[] = {1, 2, 5};
    // Tries the steps 1, 2, 5, 10, 20, 50 and so on, and takes the first one that covers largest
    // in at most maxSteps steps, rounding up. For 37 and 5 steps, the steps 1, 2 and 5 need 37, 19
    // and 8 steps, while 10 needs 4, so the axis is 0 to 40 in steps of 10.
    for (std::uint64_t power = 1; power <= 1000000000ull; power *= 10) {
        for (std::uint32_t f : factors) {
            const std::uint64_t step = f * power;
            const std::uint64_t steps = (largest + step - 1) / step;
            if (steps <= maxSteps)
                return PlotAxis{static_cast<std::uint32_t>(steps * step),
                                static_cast<std::uint32_t>(step)};
        }
    }
    return PlotAxis{largest, largest};
}

// --- command line --------------------------------------------------------------------------

int SurveyExitCode(const std::vector<SurveyHostRow>& rows)
{
    // Any row that is not AllAnswered, an untested one included, gives 1.
    for (const SurveyHostRow& row : rows) {
        if (StateOf(row.stats) != SurveyState::AllAnswered)
            return kSurveyExitSomeLost;
    }
    return kSurveyExitAllAnswered;
}

} // namespace cnfkor
