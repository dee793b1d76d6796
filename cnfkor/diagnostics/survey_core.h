// Pure pieces of the survey of all remote hosts: the row of one host (its statistics, its last
// results and the history its plot draws), the row's state, the CSV export and the axis of the
// plot. Portable: no <windows.h>.
#pragma once

#include "cnfkor/diagnostics/test_texts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cnfkor
{

// Hosts tested at the same time: at most this many sockets and ICMP handles are open at once.
constexpr int kSurveyParallelHosts = 16;
// Results each host keeps for its plot; older ones are dropped.
constexpr std::size_t kSurveyHistoryLength = 1000;
// Largest number of passes the command line accepts.
constexpr std::uint32_t kSurveyMaxPasses = 100000;

enum class SurveyKind : std::uint8_t { Ping, Mirror };

// A row's state: every request answered, some lost, none answered, nothing sent yet.
enum class SurveyState : std::uint8_t { NotTested, AllAnswered, SomeLost, NoneAnswered };
constexpr int kSurveyStateCount = 4;

// One request's outcome, for the plot.
struct SurveyResult {
    std::uint32_t atMs;      // milliseconds since the survey began
    std::uint32_t roundTrip; // milliseconds; 0 when lost
    SurveyKind kind;
    bool answered;
};

// The last results of a host, oldest first; a fixed capacity, so memory does not grow with
// the number of passes.
class SurveyHistory
{
public:
    explicit SurveyHistory(std::size_t capacity = kSurveyHistoryLength) : m_capacity(capacity) {}
    void Add(const SurveyResult& result);
    void Clear();
    std::size_t Size() const { return m_items.size(); }
    std::size_t Capacity() const { return m_capacity; }
    // i = 0 is the oldest result kept.
    const SurveyResult& At(std::size_t i) const;

private:
    std::vector<SurveyResult> m_items;
    std::size_t m_next = 0; // where the next result goes once the ring is full
    std::size_t m_capacity;
};

// One remote host of the survey: what the list, the plot and the CSV show.
struct SurveyHostRow {
    std::string station;    // the host's Id
    std::string velt;       // "net.station", "*" for station 255
    std::string target;     // its name when reached by name, else its dotted IPv4 address
    std::string lastPing;   // "N ms", an error text, or empty before the first ping
    std::string lastMirror; // the same for the mirror requests
    RunSummary stats;       // ping and mirror requests together
    SurveyHistory history;

    // Counts a request's outcome: the statistics, the last text and the history.
    void AddAnswer(SurveyKind kind, std::uint32_t roundTrip, std::uint32_t atMs);
    void AddLoss(SurveyKind kind, const std::string& errorText, std::uint32_t atMs);
};

SurveyState StateOf(const RunSummary& stats);

// "%i.%i" of a VELT address word (low byte network, high byte station; "*" for station 255).
std::string FormatVelt(std::uint16_t velt);
// "N ms".
std::string RoundTripText(std::uint32_t roundTrip);
// "N (P%)" of the lost requests; empty while nothing was sent.
std::string LostText(const RunSummary& stats);
// Minimum, average and maximum round trip as numbers; empty while nothing was answered.
std::string MinText(const RunSummary& stats);
std::string AverageText(const RunSummary& stats);
std::string MaxText(const RunSummary& stats);

// "YYYY-MM-DD hh:mm:ss": a form spreadsheets read as a date in every language.
std::string FormatExportTime(unsigned year, unsigned month, unsigned day, unsigned hour,
                             unsigned minute, unsigned second);

// A row as one line of text for the console, from a string-table format whose arguments are,
// in order: station, VELT address, IP address or name, state word, last ping, last mirror
// request, sent, answered, lost ("N (P%)"), minimum, average, maximum round trip.
std::string FormatSurveyLine(const char* format, const SurveyHostRow& row,
                             const std::string& stateWord);

// --- CSV -----------------------------------------------------------------------------------

// The columns of the export, in order.
enum SurveyCsvColumn {
    kCsvTime,
    kCsvProfile,
    kCsvStation,
    kCsvVelt,
    kCsvTarget,
    kCsvLastPing,
    kCsvLastMirror,
    kCsvSent,
    kCsvAnswered,
    kCsvLost,
    kCsvLostPercent,
    kCsvMin,
    kCsvAverage,
    kCsvMax,
    kCsvState,
    kCsvColumnCount
};

// The texts of the user's language: the column titles and the state words.
struct SurveyCsvTexts {
    std::string headers[kCsvColumnCount];
    std::string states[kSurveyStateCount]; // indexed by SurveyState
};

// The field separator for the locale's list separator: its first character, "," when it is
// empty or a character that cannot separate fields (a quote, a line break, a letter or digit).
char CsvSeparator(const std::string& listSeparator);
// A field as CSV writes it: quoted, with its quotes doubled, when it holds the separator, a
// quote, a line break or leading or trailing blanks; as it is otherwise.
std::string CsvField(const std::string& text, char separator);
// The whole file: the UTF-8 byte-order mark, the title line, one line per host (time of the
// export and profile on every line), each line ended by CR LF.
std::string SurveyCsv(const std::vector<SurveyHostRow>& rows, const std::string& profile,
                      const std::string& exportTime, char separator, const SurveyCsvTexts& texts);

// --- plot ----------------------------------------------------------------------------------

// A value axis from 0 to max in steps of step (1, 2 or 5 times a power of ten), with at most
// maxSteps steps, covering largest; at least 0..1.
struct PlotAxis {
    std::uint32_t max;
    std::uint32_t step;
};
PlotAxis NiceAxis(std::uint32_t largest, unsigned maxSteps = 5);

// --- command line --------------------------------------------------------------------------

// Exit code of a windowless survey: 0 when every request of every host was answered (also for
// a profile without hosts), 1 when some were not.
int SurveyExitCode(const std::vector<SurveyHostRow>& rows);
constexpr int kSurveyExitAllAnswered = 0;
constexpr int kSurveyExitSomeLost = 1;
constexpr int kSurveyExitCouldNotRun = 2;

} // namespace cnfkor
