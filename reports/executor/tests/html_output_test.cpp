// The HTML page of a run written line by line from the rules of the page head, the title row,
// the rows and the page end; values of plain field columns escaped, the job's markup kept; the
// output file names.
#include "reports/executor/tests/output_fixture.h"

#include "runtime/values/date_time.h"

#include <filesystem>

namespace reports::executor::testing {
namespace {

// The three columns cover three ways a cell is made: a plain field, a formula that builds markup,
// and a column whose own HTML text replaces the cell. HtmlDefaults comes first so that the
// settings changed after it keep their new values.
OutputJob htmlJob()
{
    OutputJob job;
    job.html = true;
    jobs::HtmlDefaults(job.settings);
    job.settings.PAG.clear();
    job.settings.STITLE = "'Отчёт'";
    job.headers = {{"C", "<b>", "</b>", "'Список'"}};
    job.footers = {{"L", "", "", "'Конец'"}};
    // M_1 alone is a plain field, so its angle brackets and ampersand come out escaped. The
    // picture @S20 gives it 20 of the table's 26 characters.
    jobs::JobLine name = column("M_1", "Аппарат");
    name.FRM = "@S20";
    jobs::JobLine bold = column("'<b>' & clip(M_2) & '</b>'", "Жирный");
    jobs::JobLine count = column("M_3", "Кол");
    count.FRM = "@N5";
    count.JAST = "R";
    // The cell is written just as this formula gives it: without the two-space indent of the other
    // cells, and with the row's end tag following on the same line.
    count.HTML = "'<td class=x>' & TD(4) & '</td>'";
    job.block = {name, bold, count};
    return job;
}

TEST_F(RunOutputTest, HtmlPageLineByLine)
{
    std::vector<std::string> lines;
    std::string name;
    withRun([&] {
        name = run(htmlJob(), {{"Аппарат <ИВЛ> & Co", "x", "5"}, {"Монитор", "y", "12"}});
        lines = fileLines(name);
    });
    // The percentages are cut, not rounded: 20 of 26 is 76.9 and gives 76, 1 of 26 is 3.8 and
    // gives 3, 5 of 26 is 19.2 and gives 19. The table width 168 is 26 × 6.47 = 168.22, cut the
    // same way.
    EXPECT_TRUE(name.ends_with("_0001_9_1_1.HTM")) << name;
    // Widths 20, 1 and 5 characters: 76 %, 3 % and 19 % of 26 × 6.47.
    const std::vector<std::string> expected = {
        "<html>",
        "<head>",
        R"(<META HTTP-EQUIV="CONTENT-TYPE" CONTENT="text/html; charset=windows-1251">)",
        "<title>Отчёт</title>",
        "</head>",
        "<body bgcolor=#FFFFFF>",
        "<b><p align=center>Список</p></b>",
        R"(<table bgcolor=#FFFFFF border cellspacing=0 cellpadding=0 width=100% width=168 style="border-collapse:collapse">)",
        "<tr valign=middle align=center bgcolor=#E6F2FF         >",
        "  <th width=76%>Аппарат</th>",
        "  <th width=3%>Жирный</th>",
        "  <th width=19%>Кол</th>",
        "</tr>",
        "<tr valign=top>",
        "  <td>Аппарат &lt;ИВЛ&gt; &amp; Co</td>",
        "  <td><b>x</b></td>",
        "<td class=x>5</td></tr>",
        "<tr valign=top>",
        "  <td>Монитор</td>",
        "  <td><b>y</b></td>",
        "<td class=x>12</td></tr>",
        "</table>",
        "<p>Конец</p>",
        "</body>",
        "</html>",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(RunOutputTest, HtmlFileIsWindows1251WithCrLf)
{
    std::string bytes;
    withRun([&] {
        const std::string name = run(htmlJob(), {{"Щит", "x", "1"}});
        // Binary mode keeps the CR of each line end, which text mode on Windows would drop before
        // the check sees it.
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        bytes = s.str();
    });
    // The three bytes are "Щит" in Windows-1251; in UTF-8 the word would take six. The line ends
    // on both sides show that the cell has a line to itself.
    EXPECT_NE(bytes.find("\r\n  <td>\xD9\xE8\xF2</td>\r\n"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("</body>\r\n</html>\r\n"));
}

TEST_F(RunOutputTest, TitleAndDataRowsCarryATallHeight)
{
    OutputJob job = htmlJob();
    // 20 is above the limit of 11, so both kinds of row get the height attribute.
    job.settings.HEIGH = "20";
    // With PAG set the table is 960 wide; the same columns give 168 when it is empty.
    job.settings.PAG = "2";
    std::vector<std::string> lines;
    withRun([&] { lines = fileLines(run(job, {{"a", "b", "1"}})); });
    ASSERT_GT(lines.size(), 13u);
    EXPECT_EQ(lines[7], R"(<table bgcolor=#FFFFFF border cellspacing=0 cellpadding=0 width=100% width=960 style="border-collapse:collapse">)");
    EXPECT_EQ(lines[8], "<tr valign=middle align=center bgcolor=#E6F2FF          height=20>");
    EXPECT_EQ(lines[13], "<tr valign=top height=20>");
}

TEST_F(RunOutputTest, HtmlOnlyOutputIsTheJobsHtmlLines)
{
    OutputJob job;
    job.html = true;
    job.keys = 2;
    job.settings.HTMLONLY = "1";
    // Blank definitions take the default conditions. Group b has a single record, which in text
    // output would keep its subtotal out; here its line is still expected.
    job.groups = {groupText("", ""), groupText("", "")};
    jobs::JobLine held = lineOfKind("HTMLFUTER", "'<p>не видно</p>'");
    held.NNO = "N";
    job.block = {lineOfKind("HTMLHEAD", "'<table>'"), lineOfKind("HTML", "'<tr><td>' & M_1 & M_2 & '</td></tr>'"),
                 lineOfKind("HTML", "''"), lineOfKind("HTMLSUBTOT", "'<tr><td>итог ' & GC & '</td></tr>'"),
                 lineOfKind("HTMLFUTER", "'</table>'"), held};
    std::vector<std::string> lines;
    // The records must come sorted by M_1: the change from a to b closes the first group, and the
    // end of the data closes the second. GC still gives the value of the group that ended.
    withRun([&] { lines = fileLines(run(job, {{"a", "1"}, {"a", "2"}, {"b", "3"}})); });
    // An empty HTML value writes nothing; the subtotal lines come at every break, the NOST
    // condition does not hold them back; a line with NNO "N" holds back its own output.
    const std::vector<std::string> expected = {"<table>", "<tr><td>a1</td></tr>", "<tr><td>a2</td></tr>",
                                               "<tr><td>итог a</td></tr>", "<tr><td>b3</td></tr>",
                                               "<tr><td>итог b</td></tr>", "</table>"};
    EXPECT_EQ(lines, expected);
}

TEST_F(RunOutputTest, OutputNamesCountPerDayAndPassOverExistingFiles)
{
    std::vector<std::string> names;
    withRun([&] {
        // A fixed day makes the names predictable. The number goes up with each call on that day,
        // and the dots of the argument become underscores.
        rt::setFixedNow(rt::dayNumber(2026, 12, 14), 1);
        names.push_back(OutFileName(""));
        names.push_back(OutFileName("0.4.1"));
        // Takes number 3, the next one due, so the following name moves on to 0004. The file has
        // an extension and the names compared have none, so an existing report counts as taken
        // too.
        std::ofstream(folder + "20261214_0003.HTM") << "x";
        names.push_back(OutFileName("  "));
        // A new day starts again at 0001.
        rt::setFixedNow(rt::dayNumber(2026, 12, 15), 1);
        names.push_back(OutFileName("7"));
        rt::clearFixedNow();
    });
    const std::vector<std::string> expected = {folder + "20261214_0001", folder + "20261214_0002_0_4_1",
                                               folder + "20261214_0004", folder + "20261215_0001_7"};
    EXPECT_EQ(names, expected);
}

} // namespace
} // namespace reports::executor::testing
