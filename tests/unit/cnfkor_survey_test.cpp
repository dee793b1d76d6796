// The survey's pure pieces: row statistics and states, the history ring, the CSV writer, the
// plot axis, the exit code and the command line.
#include "cnfkor/diagnostics/survey_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cnfkor;

namespace
{
// English CSV texts: the 15 column titles in the order SurveyCsv writes them, and the four state
// texts, from index 0 for not yet tested to index 3 for no answer.
SurveyCsvTexts EnglishTexts()
{
    SurveyCsvTexts t;
    const char* headers[kCsvColumnCount] = {"Time",
                                            "Profile",
                                            "Station",
                                            "VELT address",
                                            "IP address or name",
                                            "Last ping",
                                            "Last mirror request",
                                            "Sent",
                                            "Answered",
                                            "Lost",
                                            "Lost %",
                                            "Min (ms)",
                                            "Avg (ms)",
                                            "Max (ms)",
                                            "State"};
    for (int i = 0; i < kCsvColumnCount; ++i)
        t.headers[i] = headers[i];
    t.states[0] = "Not yet tested";
    t.states[1] = "Answered";
    t.states[2] = "Some lost";
    t.states[3] = "No answer";
    return t;
}

// A row with only its names set. The VELT text comes from FormatVelt, so 0x0500 becomes "0.5".
SurveyHostRow Row(const char* station, std::uint16_t velt, const char* target)
{
    SurveyHostRow row;
    row.station = station;
    row.velt = FormatVelt(velt);
    row.target = target;
    return row;
}

TEST(CnfKorSurveyRow, StatesFollowTheCounts)
{
    // The state depends on the counts alone, not on the kind, since the answers here are pings and
    // the losses mirror requests. Nothing sent gives NotTested, no losses gives AllAnswered, no
    // answers gives NoneAnswered and both give SomeLost.
    const struct {
        int answers;
        int losses;
        SurveyState state;
    } cases[] = {
        {0, 0, SurveyState::NotTested},    {1, 0, SurveyState::AllAnswered},
        {4, 0, SurveyState::AllAnswered},  {3, 1, SurveyState::SomeLost},
        {1, 9, SurveyState::SomeLost},     {0, 1, SurveyState::NoneAnswered},
        {0, 4, SurveyState::NoneAnswered},
    };
    for (const auto& c : cases) {
        SurveyHostRow row;
        for (int i = 0; i < c.answers; ++i)
            row.AddAnswer(SurveyKind::Ping, 5, 0);
        for (int i = 0; i < c.losses; ++i)
            row.AddLoss(SurveyKind::Mirror, "Request timed out", 0);
        EXPECT_EQ(c.state, StateOf(row.stats)) << c.answers << "/" << c.losses;
    }
}

TEST(CnfKorSurveyRow, LastTextsStatisticsAndColumns)
{
    SurveyHostRow row = Row("ST1", 0x0500, "127.0.0.2");
    // Before any result the lost and min texts are empty.
    EXPECT_EQ("", LostText(row.stats));
    EXPECT_EQ("", MinText(row.stats));
    // The middle argument is the round trip in ms. The last is the time kept in the history as
    // atMs.
    row.AddAnswer(SurveyKind::Ping, 3, 10);
    row.AddAnswer(SurveyKind::Ping, 8, 20);
    row.AddLoss(SurveyKind::Mirror, "Connection refused by remote host", 30);
    row.AddAnswer(SurveyKind::Mirror, 2, 40);
    // Each kind keeps its own last text: 8 ms from the later ping, and 2 ms from the mirror answer
    // that followed its loss.
    EXPECT_EQ("8 ms", row.lastPing);
    EXPECT_EQ("2 ms", row.lastMirror);
    // Both kinds count together: 4 sent, 3 answered and 1 lost make 25%. Min and max are taken
    // over the round trips 3, 8 and 2.
    EXPECT_EQ(4u, row.stats.Sent());
    EXPECT_EQ(3u, row.stats.Answered());
    EXPECT_EQ("1 (25%)", LostText(row.stats));
    EXPECT_EQ("2", MinText(row.stats));
    EXPECT_EQ("4", AverageText(row.stats)); // 13 / 3 = 4.33
    EXPECT_EQ("8", MaxText(row.stats));
    row.AddLoss(SurveyKind::Mirror, "Request timed out", 50);
    // A loss puts its error text in the last-mirror field, and 2 of 5 lost is 40%.
    EXPECT_EQ("Request timed out", row.lastMirror);
    EXPECT_EQ("2 (40%)", LostText(row.stats));
    ASSERT_EQ(5u, row.history.Size());
    // The history keeps the results in order, so index 2 is the refused mirror request at 30.
    EXPECT_EQ(SurveyKind::Mirror, row.history.At(2).kind);
    EXPECT_FALSE(row.history.At(2).answered);
    EXPECT_EQ(30u, row.history.At(2).atMs);
}

TEST(CnfKorSurveyRow, VeltAndTimeTexts)
{
    // The low byte is the network and the high byte the station, so 0xFE7F gives 127.254. Station
    // 0xFF shows as "*".
    EXPECT_EQ("0.5", FormatVelt(0x0500));
    EXPECT_EQ("127.254", FormatVelt(0xFE7F));
    EXPECT_EQ("3.*", FormatVelt(0xFF03));
    EXPECT_EQ("0.0", FormatVelt(0));
    // Month, day and time fields are zero-padded to two digits.
    EXPECT_EQ("2026-01-05 07:08:09", FormatExportTime(2026, 1, 5, 7, 8, 9));
}

TEST(CnfKorSurveyHistory, KeepsTheLastResultsOldestFirst)
{
    // With room for 3, adding 1 to 7 leaves 5, 6 and 7, oldest at index 0. After Clear, the next
    // add is at index 0 again. The result's first field is atMs.
    SurveyHistory history(3);
    for (std::uint32_t i = 1; i <= 7; ++i)
        history.Add(SurveyResult{i, i, SurveyKind::Ping, true});
    ASSERT_EQ(3u, history.Size());
    EXPECT_EQ(5u, history.At(0).atMs);
    EXPECT_EQ(6u, history.At(1).atMs);
    EXPECT_EQ(7u, history.At(2).atMs);
    history.Clear();
    EXPECT_EQ(0u, history.Size());
    history.Add(SurveyResult{9, 0, SurveyKind::Mirror, false});
    EXPECT_EQ(9u, history.At(0).atMs);
}

TEST(CnfKorSurveyHistory, ARowKeepsAtMostTheHistoryLength)
{
    SurveyHostRow row;
    // After 3L + 7 results the ring holds the last L, the oldest being number 2L + 7, while the
    // statistics still count all 3L + 7.
    for (std::uint32_t i = 0; i < 3 * kSurveyHistoryLength + 7; ++i)
        row.AddAnswer(SurveyKind::Ping, 1, i);
    EXPECT_EQ(kSurveyHistoryLength, row.history.Size());
    EXPECT_EQ(2 * kSurveyHistoryLength + 7, row.history.At(0).atMs);
    EXPECT_EQ(3 * kSurveyHistoryLength + 7, row.stats.Sent());
}

TEST(CnfKorSurveyCsv, SeparatorOfTheLocale)
{
    // The first character is used when it is ',', ';', a tab or '|' (as in "|x"). An empty list, a
    // quote, a newline, a letter, a digit or a non-ASCII byte gives ','.
    const struct {
        const char* list;
        char separator;
    } cases[] = {
        {",", ','},  {";", ';'},  {"", ','},  {"\t", '\t'}, {"|x", '|'},
        {"\"", ','}, {"\n", ','}, {"a", ','}, {"7", ','},   {"\xC2\xA0", ','},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.separator, CsvSeparator(c.list)) << c.list;
}

TEST(CnfKorSurveyCsv, FieldsAreQuotedWhenTheyMustBe)
{
    // A field is quoted when it holds the separator, a quote, a line break, or a leading or
    // trailing space, and quotes inside are doubled. The other list character, inner spaces and
    // non-ASCII text leave it bare.
    const struct {
        const char* text;
        char separator;
        const char* field;
    } cases[] = {
        {"HOST01", ',', "HOST01"},   {"", ',', ""},
        {"a,b", ',', "\"a,b\""},     {"a,b", ';', "a,b"},
        {"a;b", ';', "\"a;b\""},     {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
        {"\"", ';', "\"\"\"\""},     {"two\r\nlines", ',', "\"two\r\nlines\""},
        {" lead", ',', "\" lead\""}, {"trail ", ',', "\"trail \""},
        {"in side", ',', "in side"}, {"Réponse", ';', "Réponse"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.field, CsvField(c.text, c.separator)) << c.text;
}

TEST(CnfKorSurveyCsv, WholeFile)
{
    std::vector<SurveyHostRow> rows;
    rows.push_back(Row("GOOD", 0x0500, "127.0.0.2"));
    rows[0].AddAnswer(SurveyKind::Ping, 1, 0);
    rows[0].AddAnswer(SurveyKind::Mirror, 3, 5);
    rows.push_back(Row("name, with \"quotes\"", 0xFF01, "station.example"));
    rows[1].AddLoss(SurveyKind::Ping, "Host not found", 0);
    rows[1].AddLoss(SurveyKind::Mirror, "Socket error #11001", 0);
    rows.push_back(Row("NEW", 0x0700, "127.0.0.9"));

    // The file starts with the UTF-8 byte order mark and the title line. Each row line starts with
    // the export time and profile, and every line ends in CRLF.
    const std::string csv = SurveyCsv(rows, "KOR01", "2026-12-13 12:00:00", ';', EnglishTexts());
    const std::string expected =
        "\xEF\xBB\xBF"
        "Time;Profile;Station;VELT address;IP address or name;Last ping;Last mirror request;"
        "Sent;Answered;Lost;Lost %;Min (ms);Avg (ms);Max (ms);State\r\n"
        "2026-12-13 12:00:00;KOR01;GOOD;0.5;127.0.0.2;1 ms;3 ms;2;2;0;0;1;2;3;Answered\r\n"
        "2026-12-13 12:00:00;KOR01;\"name, with \"\"quotes\"\"\";1.*;station.example;"
        "Host not found;Socket error #11001;2;0;2;100;;;;No answer\r\n"
        "2026-12-13 12:00:00;KOR01;NEW;0.7;127.0.0.9;;;0;0;0;;;;;Not yet tested\r\n";
    // GOOD writes Lost 0 and Lost % 0. The no-answer row leaves min/avg/max empty and shows
    // station 0xFF01 as 1.*. The untested row leaves its last texts, Lost % and min/avg/max empty.
    EXPECT_EQ(expected, csv);

    // With "," the name is quoted for its comma as well, and so is nothing else.
    const std::string comma = SurveyCsv(rows, "KOR01", "t", ',', EnglishTexts());
    // Only the name is quoted, now for its comma as well as its quotes.
    EXPECT_NE(std::string::npos, comma.find("t,KOR01,\"name, with \"\"quotes\"\"\",1.*,"));
    EXPECT_NE(std::string::npos, comma.find("t,KOR01,GOOD,0.5,127.0.0.2,1 ms,3 ms,2,2,0,0,1,2,3,"
                                            "Answered\r\n"));
}

TEST(CnfKorSurveyCsv, NoHostsGivesTheTitleLineOnly)
{
    // With no rows only the BOM and the title line remain, and the one CRLF is the last two bytes.
    const std::string csv = SurveyCsv({}, "KOR02", "t", ',', EnglishTexts());
    EXPECT_EQ(0u, csv.find("\xEF\xBB\xBFTime,Profile,"));
    EXPECT_EQ(csv.size() - 2, csv.find("\r\n"));
}

TEST(CnfKorSurveyPlot, NiceAxis)
{
    const struct {
        std::uint32_t largest;
        std::uint32_t max;
        std::uint32_t step;
    } cases[] = {
        {0, 1, 1},
        {1, 1, 1},
        {3, 3, 1},
        {5, 5, 1},
        {6, 6, 2},
        {9, 10, 2},
        {11, 15, 5},
        {24, 25, 5},
        {26, 30, 10},
        {99, 100, 20},
        {101, 150, 50},
        {2000, 2000, 500},
        {2001, 2500, 500},
        {10000, 10000, 2000},
        {4000000000u, 4000000000u, 1000000000u},
    };
    for (const auto& c : cases) {
        // Each largest value gets an axis top at or above it, cut into at most five steps. For
        // example, 9 gives 10 in steps of 2, 101 gives 150 in steps of 50, and 0 still gives a top
        // of 1.
        const PlotAxis axis = NiceAxis(c.largest);
        EXPECT_EQ(c.max, axis.max) << c.largest;
        EXPECT_EQ(c.step, axis.step) << c.largest;
        EXPECT_GE(axis.max, c.largest);
        EXPECT_LE(axis.max / axis.step, 5u);
    }
}

TEST(CnfKorSurveyExit, CodeFollowsTheRows)
{
    std::vector<SurveyHostRow> rows;
    // No rows counts as all answered. One untested row is enough for SomeLost, the same as a row
    // with a loss.
    EXPECT_EQ(kSurveyExitAllAnswered, SurveyExitCode(rows));
    rows.emplace_back();
    rows[0].AddAnswer(SurveyKind::Ping, 1, 0);
    EXPECT_EQ(kSurveyExitAllAnswered, SurveyExitCode(rows));
    rows.emplace_back();
    EXPECT_EQ(kSurveyExitSomeLost, SurveyExitCode(rows)); // a host not tested
    rows[1].AddAnswer(SurveyKind::Ping, 1, 0);
    rows[1].AddLoss(SurveyKind::Mirror, "x", 0);
    EXPECT_EQ(kSurveyExitSomeLost, SurveyExitCode(rows));
}

TEST(CnfKorSurveyLine, ConsoleLineFromTheFormat)
{
    SurveyHostRow row = Row("ST", 0x0200, "127.0.0.3");
    row.AddAnswer(SurveyKind::Ping, 1, 0);
    row.AddLoss(SurveyKind::Mirror, "Request timed out", 0);
    // The conversions are filled in order with the station, VELT text, target, the given state
    // text, last ping, last mirror, sent, answered, lost text, min, avg and max.
    EXPECT_EQ(
        "ST 0.2 127.0.0.3 Some lost | ping 1 ms | mirror Request timed out | 2/1 lost 1 (50%) "
        "1/1/1 ms",
        FormatSurveyLine("%s %s %s %s | ping %s | mirror %s | %u/%u lost %s %s/%s/%s ms", row,
                         "Some lost"));
}

} // namespace
