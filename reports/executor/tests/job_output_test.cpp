// Jobs stored in a job file and run headless, their output files compared line by line with the
// pages written by hand from the output's rules; the viewer is a recorder that notes its argument.
#include "reports/executor/job_run.h"
#include "reports/executor/tests/output_fixture.h"
#include "reports/jobs/table_operations.h"
#include "reports/jobs/tests/job_fixture.h"

#include "library/runtables/table_by_name.h"
#include "library/stores/library_tables.h"
#include "runtime/data/table_copy.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace reports::executor::testing {
namespace {

class JobOutputTest : public RunOutputTest {
protected:
    void SetUp() override
    {
        RunOutputTest::SetUp();
        jobs::supplyTableFunctions(true);
        lib::setBindEveryTable([] { BindAllTables("1"); });
        recorder = folder + "recorder.sh";
        // The arguments appear under their name whole: the shell creates a redirected file empty
        // before the text is in it.
        std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << folder
                                << "viewer-args.tmp' && mv '" << folder << "viewer-args.tmp' '" << folder
                                << "viewer-args.txt'\n";
        std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    }
    void TearDown() override
    {
        jobs::supplyTableFunctions(false);
        lib::setBindEveryTable({});
        lib::clearLibraryTableFileNames();
        RunOutputTest::TearDown();
    }

    // Writes the job into a job file and runs it without a window, its output opened by the
    // recorder; the output file's lines.
    std::vector<std::string> runJob(const jobs::testing::FixtureJob& job, bool html)
    {
        std::vector<std::string> lines;
        withRun([&] {
            const std::string file = folder + "app.j";
            ASSERT_EQ(jobs::testing::writeJobFile(file, {{{9, "Группа"}}, {{9, 1, "Подгруппа"}}, {job}}), 0);
            rt::TableCopy& table = lib::libraryThreadTable(lib::ZSQL);
            ASSERT_EQ(table.open(file, "FMS"), 0);
            table.setStart(0);
            ASSERT_EQ(table.next(), 0);
            lib::jobState().clear();
            lib::jobState().YESHTML = html ? 1 : 0;
            runOutput().viewer = recorder;
            RunJobWithoutWindow(table);
            table.close();
            output = std::string(rt::clip(lib::keepNamed("RESULT", "")));
        });
        return fileLines(output);
    }

    // The recorder's arguments, once it has run (a process started under load may take a while).
    std::string viewerArguments()
    {
        const std::string args = folder + "viewer-args.txt";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(args) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(args);
        std::string line;
        std::getline(in, line);
        return line;
    }

    std::string recorder;
    std::string output;
};

// A top-level line fills _MEMORY_; a SELECT over it has a string column and a "T" total column,
// and its part 6 gives the total's label.
jobs::testing::FixtureJob memoryJob()
{
    jobs::testing::FixtureJob job{9, 1, 1, "Приборы", {}};
    jobs::JobLine fill = column("M_1 := 'Аппарат <ИВЛ> & Co'; M_2 := '3'; Fadd('_MEMORY_', ''); "
                                "M_1 := 'Монитор'; M_2 := '4'; Fadd('_MEMORY_', '')",
                                "", "", "", "N");
    jobs::JobLine name = column("M_1", "'Прибор'");
    name.FRM = "@S30";
    jobs::JobLine count = column("M_2", "Количество", "T");
    jobs::JobLine bold = column("'<b>' & clip(M_1) & '</b>'", "Жирно");
    bold.HTML = "'<td class=b>' & TD(5) & '</td>'";
    job.lines = {fill, lineOfKind("SELECT", "SELECT(_MEMORY_)·····" + groupText("", "'Итого:'")), name, count,
                 bold, lineOfKind("END")};
    jobs::HtmlDefaults(job.settings);
    job.settings.PAG = "1";
    job.settings.STITLE = "'Приборы'";
    job.headers = {{"C", "<h3>", "</h3>", "'Список приборов'"}};
    job.footers = {{"R", "", "", "'Конец'"}};
    return job;
}

TEST_F(JobOutputTest, MemoryTableJobToHtml)
{
    const std::vector<std::string> lines = runJob(memoryJob(), true);
    const std::vector<std::string> expected = {
        "<html>",
        "<head>",
        R"(<META HTTP-EQUIV="CONTENT-TYPE" CONTENT="text/html; charset=windows-1251">)",
        "<title>Приборы</title>",
        "</head>",
        "<body bgcolor=#FFFFFF>",
        "<h3><p align=center>Список приборов</p></h3>",
        R"(<table bgcolor=#FFFFFF border cellspacing=0 cellpadding=0 width=100% width=640 style="border-collapse:collapse">)",
        "<tr valign=middle align=center bgcolor=#E6F2FF         >",
        "  <th width=93%>Прибор</th>",
        "  <th width=3%>Количество</th>",
        "  <th width=3%>Жирно</th>",
        "</tr>",
        "<tr valign=top>",
        "  <td>Аппарат &lt;ИВЛ&gt; &amp; Co</td>",
        "  <td>3</td>",
        "<td class=b><b>Аппарат <ИВЛ> & Co</b></td></tr>",
        "<tr valign=top>",
        "  <td>Монитор</td>",
        "  <td>4</td>",
        "<td class=b><b>Монитор</b></td></tr>",
        "<tr valign=top>",
        "  <td>Итого: </td>",
        "  <td>7</td>",
        "  <td></td>",
        "</tr>",
        "</table>",
        "<p align=right>Конец</p>",
        "</body>",
        "</html>",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(output.ends_with("_0001_9_1_1.HTM")) << output;
    EXPECT_EQ(viewerArguments(), output);
}

TEST_F(JobOutputTest, MemoryTableJobToText)
{
    const std::vector<std::string> lines = runJob(memoryJob(), false);
    // Text output: the header lines, the column titles, the cells joined by TAB and unescaped.
    const std::vector<std::string> expected = {
        "Список приборов",
        "Прибор\tКоличество\tЖирно",
        "Аппарат <ИВЛ> & Co\t3\t<b>Аппарат <ИВЛ> & Co</b>",
        "Монитор\t4\t<b>Монитор</b>",
        "Итого: \t7\t",
        "Конец",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(output.ends_with("_0001_9_1_1.TXT")) << output;
}

TEST_F(JobOutputTest, HtmlOnlyJobWritesItsHtmlLines)
{
    jobs::testing::FixtureJob job{9, 1, 1, "Страница", {}};
    jobs::JobLine fill = column("M_1 := 'а'; Fadd('_MEMORY_', ''); M_1 := 'б'; Fadd('_MEMORY_', '')", "", "", "",
                                "N");
    job.lines = {fill,
                 lineOfKind("SELECT", "SELECT(_MEMORY_)"),
                 lineOfKind("HTMLHEAD", "'<ul>'"),
                 lineOfKind("HTML", "'<li>' & M_1 & '</li>'"),
                 lineOfKind("HTMLFUTER", "'</ul>'"),
                 lineOfKind("END")};
    job.settings.HTMLONLY = "1";
    const std::vector<std::string> lines = runJob(job, true);
    EXPECT_EQ(lines, (std::vector<std::string>{"<ul>", "<li>а</li>", "<li>б</li>", "</ul>"}));
}

// A column of the table job with its title line flag set.
jobs::JobLine titled(std::string prog, std::string descr, std::string nno = {})
{
    jobs::JobLine l = column(std::move(prog), std::move(descr), "", "", std::move(nno));
    l.YDSC = "1";
    return l;
}

// A row before, after or in place of a total: not a column of the record rows.
jobs::JobLine aroundTotal(std::string prog, std::string tr, std::string sr)
{
    return column(std::move(prog), "", std::move(tr), std::move(sr), "N", "1");
}

TEST_F(JobOutputTest, TableJobWithGroupsLookupsAndSecondRows)
{
    const auto device = [](const char* lpu, const char* name, const char* model, const char* ido, const char* kol,
                           const char* idmt) {
        return testdata::Values{{"AA15:IDLPU", lpu}, {"AA15:NAME", name}, {"AA15:NAMEMT", model},
                                {"AA15:IDO", ido},   {"AA15:KOL", kol},   {"AA15:IDMT", idmt}};
    };
    seed("AA15", {device("L1", "Аппарат", "Модель А", "O1", "1", "M1"),
                  device("L1", "Аппарат", "Модель А", "O1", "2", "M2"),
                  device("L1", "Аппарат", "Модель Б", "O2", "3", "M3"),
                  device("L1", "Монитор", "Модель В", "O1", "4", "M4"),
                  device("L2", "Монитор", "Модель Г", "O2", "5", "M5")});
    seed("AA11", {{{"AA11:IDO", "O1"}, {"AA11:NAME", "Терапия"}}, {{"AA11:IDO", "O2"}, {"AA11:NAME", "Хирургия"}}});

    const std::string dot = "·";
    const std::string select = "SELECT(AA15)" + dot + dot + dot + dot + dot + groupText("", "'Всего'") + dot + dot +
                               " +AA15:IDLPU" + dot + groupText("", "'Итого по ЛПУ'") + dot + " +AA15:NAME" + dot +
                               groupText("", "'Итого по наименованию'") + dot + " +AA15:NAMEMT" + dot;
    const std::string lookup = "LOOKUP(AA11)" + dot + dot + dot + dot + dot + dot + dot + " +AA11:IDO := AA15:IDO";
    jobs::JobLine kol = titled("AA15:KOL", "Кол");
    kol.TR = kol.SR = "T";
    jobs::JobLine second = column("AA15:IDMT", "Номер", "", "", "", "1");
    jobs::testing::FixtureJob job{9, 1, 1, "Оснащение", {}};
    job.lines = {lineOfKind("SELECT", select),
                 lineOfKind("LOOKUP", lookup),
                 titled("AA15:IDLPU", "ЛПУ", "D"),
                 titled("AA15:NAME", "Наименование", "d"),
                 titled("AA15:NAMEMT", "Модель"),
                 titled("AA11:NAME", "Отделение"),
                 kol,
                 aroundTotal("'Перед итогом группы ' & GC", "", "A"),
                 aroundTotal("'-'", "", "B"),
                 aroundTotal("'Всего по отчёту'", "A", ""),
                 aroundTotal("'Конец'", "B", ""),
                 second,
                 column("PrnNO((AA15:KOL = 2) + (AA15:KOL = 3))", "Скрыть"),
                 column("PrnNO(0 - (AA15:KOL = 3))", "Оставить"),
                 lineOfKind("END")};
    const std::vector<std::string> lines = runJob(job, false);
    // A change of the name writes the level-2 rows; a change of the hospital the level-1 rows, the
    // level-2 rows of its one-record group kept out (its sum reset all the same); the one-group
    // hospital L2 writes no level-1 rows. Each record's second row starts at column 1; PrnNO(1)
    // keeps the second row of the record with KOL 2 out, and with -1 beside it (KOL 3) in.
    const std::vector<std::string> expected = {
        "ЛПУ\tНаименование\tМодель\tОтделение\tКол",
        "L1\tАппарат\tМодель А\tТерапия\t1",
        "M1\t0\t0\t\t",
        "\t\tМодель А\tТерапия\t2",
        "\t\tМодель Б\tХирургия\t3",
        "M3\t1\t-1\t\t",
        "Перед итогом группы Аппарат\t\t\t\t",
        "Итого по наименованию \t\t\t\t6",
        "-\t\t\t\t",
        "\tМонитор\tМодель В\tТерапия\t4",
        "M4\t0\t0\t\t",
        "Перед итогом группы L1\t\t\t\t",
        "Итого по ЛПУ \t\t\t\t10",
        "-\t\t\t\t",
        "L2\tМонитор\tМодель Г\tХирургия\t5",
        "M5\t0\t0\t\t",
        "Всего по отчёту\t\t\t\t",
        "Всего \t\t\t\t15",
        "Конец\t\t\t\t",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace reports::executor::testing
