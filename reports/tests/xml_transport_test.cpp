// XMLio on a data folder of the test's own: the lines of the files it writes (read back by a plain
// libxml2 parse as well), name maps built from the descriptions and read back, exports imported
// into emptied tables, and the reading of files that nest, break off or reach outside.
#include "reports/xml_transport.h"

#include "data/directory/table_directory.h"
#include "library/dialogs/job_state.h"
#include "library/startup/work_functions.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/data_folder.h"
#include "reports/formula_state.h"
#include "reports/vocabulary.h"
#include "reports/xml_instance.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <libxml/parser.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace reports {
namespace {

// Drives XMLio through formulas and direct calls, and judges it by its answers, the bytes it
// writes and the records the tables hold afterwards. Every fixture test makes its calls inside
// withFormulas, on a program thread, and copies what it needs into locals for the checks that
// follow. Exports share one transport file name, so a test reads the bytes before the next export
// replaces them. Round trips seed two tables, dump them as text, export, empty, import and dump
// again. Order matters throughout: a start operation opens the work that record operations
// continue and a stop operation ends.
std::string fileBytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    // A file that cannot be opened gives an empty string, so a missing file shows up only in the
    // comparison that follows; viewed relies on this when its wait runs out.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. Binary mode keeps CR LF as given, and the temporary stream closes
// at the end of the statement, so the file is complete before the next call reads it.
void writeFile(const std::string& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

// The lines of a file written with CR LF line ends.
std::vector<std::string> fileLines(const std::string& name)
{
    std::vector<std::string> lines;
    std::string bytes = fileBytes(name);
    // Splits at CR LF only, so a lone LF stays inside its line. "a\r\nb" gives "a" and "b<no CR
    // LF>": the mark makes an unfinished last line fail the comparison. A file that ends in CR LF
    // adds no empty line after it, and an empty file gives no lines at all.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Whether libxml2 on its own reads the file as well-formed XML.
bool wellFormed(const std::string& name)
{
    // The flags keep libxml2 off the network and silence its messages. Recovery is not asked for,
    // so a document that is not well-formed comes back as null; any other result belongs to the
    // caller and has to be freed.
    xmlDocPtr doc =
        xmlReadFile(name.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    xmlFreeDoc(doc);
    return true;
}

// Every record of a table in its file order, fields right-trimmed and joined by "|".
std::string tableText(const std::string& label)
{
    // The call with 1 comes before the table is touched and the matching call with 0 after the
    // last use, as wherever these tests work on a table.
    data::TableDirectory("", label, 1, 0);
    rt::TableCopy& t = testdata::table(label);
    std::string out;
    // Positions before the first record, so that the first next() lands on it; next() answers 0 as
    // long as there is a record.
    t.setStart(-1);
    while (t.next() == 0) {
        // The bar follows every field, the last one too: fields "o1" and "" give "o1||". Searches
        // such as "|m1|" can therefore match a whole field and not part of a longer value.
        for (int f = 0; f < t.record().fieldCount(); ++f)
            out += std::string(rt::clip(t.record().text(f))) + "|";
        out += "\n";
    }
    data::TableDirectory("", label, 0, 0);
    return out;
}

// Removes every record of the table. Like tableText, it is called here only on a program thread,
// from within withFormulas or onThread.
void emptyTable(const std::string& label)
{
    data::TableDirectory("", label, 1, 0);
    testdata::table(label).empty();
    data::TableDirectory("", label, 0, 0);
}

// Gives each test its own folder, stores and viewer. Tests build paths from folder, run their
// calls through withFormulas, and read results back through transportFile and viewed.
class XmlTransportTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        // The transport is supplied before anything can call XMLio, and setUp runs before the
        // first use of folder, since every path below is built from it.
        supplyXmlTransport(true);
        setUp();
        lib::setStoreBases(folder + "app", folder + "app");
        lib::libraryTableFileName(lib::ZFF) = folder + "app.S\\!ZFF";
        // The settings table opens on the local store: a write into it would be a setting.
        lib::libraryTableFileName(lib::PROPS) = folder + "app.L\\!PROP";
        viewerLog = folder + "viewer.txt";
        // The shell's printf repeats its format for each argument, so the log gets one argument
        // per line. For an option and a file name it holds two lines, which is what the viewer
        // check compares.
        writeFile(folder + "viewer.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + viewerLog + "'\n");
        // The script is started as a program, which needs the execute permission that a newly
        // written file does not have.
        std::filesystem::permissions(folder + "viewer.sh", std::filesystem::perms::owner_all);
    }
    // Resets the store bases and table file names, which point into the folder, before tearDown,
    // and withdraws the transport last, mirroring SetUp where it came first.
    void TearDown() override
    {
        lib::setStoreBases({}, {});
        lib::clearLibraryTableFileNames();
        tearDown();
        supplyXmlTransport(false);
    }
    // Runs body on a program thread with the vocabulary bound, the temporary folder set to the
    // test's folder and the viewer to the recorder (with an option of its own before the file).
    void withFormulas(const std::function<void()>& body)
    {
        // An ASSERT that fails inside body returns from body only, so the two clean-up calls after
        // it still run. They run on the same thread while the bindings are still installed.
        onThread([&] {
            rt::Bindings scope;
            // Declared after the bindings it refers to, so it is destroyed before them when the
            // thread's function ends.
            rt::CurrentBindingsScope installed{scope};
            BindAll("ALL");
            lib::Prop("LOCSET", "PATHTEMP", folder);
            // One property holds both the program and its option; the recorder's log shows them
            // arriving separately, the option as an argument ahead of the file.
            lib::Prop("LOCSET", "IEXPLORE", folder + "viewer.sh --new-window");
            body();
            // Undoes the test mode that a body may have switched on, so that it does not reach the
            // next run.
            lib::setTestMode(0);
            releaseFormulaBindings(formulaState());
        });
    }
    // Sends the call through the expression evaluator, as formula text, where quotes are doubled
    // inside strings; the tests that call XMLio directly skip that step.
    static std::string eval(const std::string& formula) { return rt::evaluateText(formula); }
    // The name depends on the application only, not on the map, root or encoding, so each export
    // replaces the one before it.
    std::string transportFile() const { return folder + "Transport_" + lib::Work("APP") + ".XML"; }
    // What the viewer was started with, once it wrote it.
    std::string viewed() const
    {
        // The viewer runs as a process of its own, so its log is polled: 100 turns of 50 ms, about
        // five seconds at most.
        for (int i = 0; i < 100 && !std::filesystem::exists(viewerLog); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The shell creates the log when it sets up the redirection, before printf writes into it;
        // the extra wait lets the content follow the file's appearance.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return fileBytes(viewerLog);
    }

    std::string viewerLog;
};

TEST(XmlElementNames, PunctuationDigitsAndColons)
{
    // Each replaced character gets an underscore of its own and neighbours are not merged: "u]^t"
    // becomes "u__t". A leading digit is kept behind an added underscore, so "2nd value" becomes
    // "_2nd_value". Cyrillic letters and hyphens stay, and a colon stays only when the flag asks
    // for it.
    const struct {
        const char* text;
        bool keepColons;
        const char* name;
    } cases[] = {
        {"a:b", false, "a_b"},
        {"a:b", true, "a:b"},
        {"2nd value", false, "_2nd_value"},
        {"x.y/z;w@v[u]^t`s{r}~q", false, "x_y_z_w_v_u__t_s_r__q"},
        {"имя-поля_1", false, "имя-поля_1"},
        {"a,b+c*d(e)'f\"g#h$i%j&k!l", false, "a_b_c_d_e__f_g_h_i_j_k_l"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validElementName(c.text, c.keepColons), c.name) << c.text;
}

TEST_F(XmlTransportTest, TheOperationsAnswerAndFailWithTheirTexts)
{
    withFormulas([&] {
        // A file with a declaration and no root element: LOADSTART on it answers "Er END!", where
        // a missing file is answered with its name.
        writeFile(folder + "declaration.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
        // The rows run in order and depend on it. The ERR row repeats the failure just before it,
        // and the record operations fail first for want of a start. After OUTSTART with NOMAP
        // succeeds they fail for want of a table instead, and 'aa12 ' is reported trimmed and in
        // capitals as AA12. LOADSTOP has to stay last, since the registry check expects only that
        // row to end the instance.
        const std::pair<std::string, std::string> cases[] = {
            {"XMLio('FOO', '', '', '')", "XMLinXMLio - XMLio! Нет функции - FOO"},
            {"ERR", "XMLinXMLio - XMLio! Нет функции - FOO"},
            {"XMLio('OUTREC', 'AA12', '', '')", "Нет старта! IFTAB"},
            {"XMLio('LOADNEXT', '', '', '')", "Нет старта! INP"},
            {"XMLio('MAP', ' | AA12', '', '')", "Нет таблиц!"},
            {"XMLio('OUTSTART', '" + folder + "none.Xml', '', '')",
             "Нет NameMAP файла! " + folder + "none.Xml"},
            {"XMLio('LOADSTART', 'NOMAP', '" + folder + "declaration.xml', '')", "Er END!"},
            {"XMLio('LOADSTART', 'NOMAP', '" + folder + "missing.xml', '')",
             "Нет файла! " + folder + "missing.xml"},
            {"XMLio('OUTSTART', 'NOMAP', '', 'root')", ""},
            {"XMLio('OUTREC', 'aa12 ', '', '')", "Нет таблици! AA12"},
            {"XMLio('OUTEND', 'AA12', '', '')", "Нет таблици! AA12"},
            {"XMLio('LOADSTOP', '', '', '')", ""},
        };
        EXPECT_TRUE(formulaState().registry.empty());
        for (const auto& [formula, result] : cases) {
            EXPECT_EQ(eval(formula), result) << formula;
            // The instance builds the handle registry and takes it along when it goes.
            EXPECT_EQ(formulaState().registry.empty(), formula.starts_with("XMLio('LOADSTOP'")) << formula;
        }
        // OUTSTART with these same arguments succeeded in the table above, so the refusal comes
        // from the test mode alone; withFormulas switches it off again.
        lib::setTestMode(1);
        EXPECT_EQ(eval("XMLio('OUTSTART', 'NOMAP', '', 'root')"), "Rutime only!");
    });
}

TEST_F(XmlTransportTest, WritesEveryKindOfLineAndOpensTheFile)
{
    withFormulas([&] {
        // Ten calls give ten lines: OUTSTART writes two, the declaration and the root, and the
        // blank comment writes none. A doubled quote in a formula is one apostrophe, so ''q'' ends
        // up as &apos;q&apos;. The &lt; already in the value is text like any other and its
        // ampersand is escaped again, while CDATA content goes out unchanged.
        const std::pair<const char*, const char*> calls[] = {
            {"XMLio('OUTSTART', 'NOMAP', '1', 'root')", ""},
            {"XMLio('OUTCOMM', 'заметка', '', '')", ""},
            {"XMLio('OUTCOMM', '  ', '', '')", ""},
            {"XMLio('OUTTAG', 'group', '', '')", ""},
            {"XMLio('OUTTAGVALEND', 'a', 'x<y', '')", ""},
            {"XMLio('OUTTAGVALEND', 'b', 'A&B &lt; ''q'' \"d\" >', '')", ""},
            {"XMLio('OUTCDATA', 'сырой <текст>', '', '')", ""},
            {"XMLio('OUTATTR', 'empty k=\"1\"', '', '')", ""},
            {"XMLio('OUTTAGEND', 'group', '', '')", ""},
            {"XMLio('OUTSTOP', '', '', '')", ""},
        };
        for (const auto& [formula, result] : calls)
            EXPECT_EQ(eval(formula), result) << formula;
    });
    const std::vector<std::string> expected = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<root>",
        "<!-- заметка -->",
        "<group>",
        "<a>x&lt;y</a>",
        "<b>A&amp;B &amp;lt; &apos;q&apos; &quot;d&quot; &gt;</b>",
        "<![CDATA[сырой <текст>]]>",
        "<empty k=\"1\" />",
        "</group>",
        "</root>",
    };
    EXPECT_EQ(fileLines(transportFile()), expected);
    EXPECT_TRUE(wellFormed(transportFile()));
    // Compared after the program thread's work is done, because viewed has to wait for the
    // separate viewer process.
    EXPECT_EQ(viewed(), "--new-window\n" + transportFile() + "\n");
}

// A map file supplies field names as data. One of them is spelled as a SetVal call, which would
// leave a value in the B variables if it were run as a formula; it has to give an empty element
// instead.
TEST_F(XmlTransportTest, AFieldOfAMapFromOutsideIsReadNeverEvaluated)
{
    withFormulas([&] {
        writeFile(folder + "map.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<obmen>\r\n"
                  "<table basename=\"AA12\" xmlname=\"otd\">\r\n"
                  "<field basename=\"AA12:IDO\" xmlname=\"ido\" type=\"STRING\" format=\"@S20\" />\r\n"
                  "<field basename=\"SetVal('B_', 'B_3', 'оценено')\" xmlname=\"calc\" "
                  "type=\"STRING\" format=\"@S20\" />\r\n</table>\r\n</obmen>\r\n");
        ASSERT_EQ(XMLio("OUTSTART", folder + "map.xml", "1", ""), "");
        data::TableDirectory("", "AA12", 1, 0);
        // The value is set in the record buffer and never added to the table: OUTRECEND writes the
        // current record, stored or not.
        testdata::table("AA12").record().setText("AA12:IDO", "z");
        EXPECT_EQ(XMLio("OUTRECEND", "AA12", "", ""), "");
        data::TableDirectory("", "AA12", 0, 0);
        EXPECT_EQ(XMLio("OUTSTOP", "", "", ""), "");
        // B_3 is the third variable and so has index 2. It is checked inside the body, before
        // withFormulas releases the formula bindings.
        EXPECT_EQ(formulaState().B[2], "");
    });
    const std::vector<std::string> expected = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                               "<obmen>",
                                               "<otd>",
                                               "<ido>z</ido>",
                                               "<calc></calc>",
                                               "</otd>",
                                               "</obmen>"};
    EXPECT_EQ(fileLines(transportFile()), expected);
}

// The descriptions of two tables and some of their fields in ZFF, and records in both tables.
class TransportRoundTrip : public XmlTransportTest {
protected:
    // The base class goes first, because seeding needs the data folder it prepares.
    void SetUp() override
    {
        XmlTransportTest::SetUp();
        SetUpRecords();
    }
    // Kept apart from SetUp so that a test with several cases can seed again without a new folder.
    // The values are chosen to be hard to carry: an ampersand, a literal &lt;, a CR LF inside a
    // text, a fraction, a date held as a day number, and fields left unset. Both AA131 records
    // share IDO and differ in IDU.
    void SetUpRecords()
    {
        seed("AA12", {{{"AA12:IDO", "o1"}, {"AA12:ID", "Терапия"}, {"AA12:CODV", "1"}, {"AA12:KOLS", "3"}},
                      {{"AA12:IDO", "o2"}, {"AA12:ID", "Хирургия"}, {"AA12:CODV", "2"}}});
        seed("AA131",
             {{{"AA131:IDO", "o1"},
               {"AA131:IDU", "u1"},
               {"AA131:ID", "Иванов & сын"},
               {"AA131:DPR", "80000"},
               {"AA131:COMM", "текст &lt; не тег\r\nвторая строка"}},
              {{"AA131:IDO", "o1"}, {"AA131:IDU", "u2"}, {"AA131:ID", "Пётр ъ"}, {"AA131:STAVKA", "0.5"}}});
    }
    // Adds five description rows, for tables (no colon in the name) and for fields. Element names
    // come from the descriptions: "Имя" gives имя, while AA12, with an empty one, falls back to
    // aa12. It has to run inside withFormulas, and each call adds the rows again, so a test that
    // repeats it empties ZFF in between.
    static void describe()
    {
        ASSERT_EQ(lib::LibraryTableDirectory("", "ZFF", 1), "ZFF");
        rt::TableCopy& zff = lib::libraryThreadTable(lib::ZFF);
        int number = 0;
        const std::array<std::array<const char*, 3>, 5> rows = {{{"AA12", "", ""},
                                                                 {"AA131", "Сотрудник:Отдела", ""},
                                                                 {"AA131:ID", "2nd value", ""},
                                                                 {"AA131:DPR", "Дата приёма", "@D6"},
                                                                 {"AA12:ID", "Имя", "@S40"}}};
        for (const auto& [name, description, picture] : rows) {
            // Clears what the row before left in the buffer, so that only the four fields set
            // below carry values.
            zff.record().clear();
            lib::setFieldNumber(zff, "ZFF:PP", ++number);
            lib::setField(zff, "ZFF:NAME", name);
            lib::setField(zff, "ZFF:DESC", description);
            lib::setField(zff, "ZFF:FM", picture);
            ASSERT_EQ(zff.add(), 0);
        }
        lib::LibraryTableDirectory("", "ZFF", 0);
    }
    // Writes every record of the tables (outer AA12 records each holding no inner one).
    static void exportTables(const std::string& map, const std::string& encoding)
    {
        // These ASSERTs end this helper only, not the test that called it; the caller goes on with
        // whatever file is there.
        ASSERT_EQ(XMLio("OUTSTART", map, encoding, "obmen"), "");
        // The tables are written one after the other, and OUTRECEND closes each record before the
        // next begins, so none is nested: two of AA12, then two of AA131, four in all.
        for (const char* label : {"AA12", "AA131"}) {
            data::TableDirectory("", label, 1, 0);
            rt::TableCopy& t = testdata::table(label);
            t.setStart(-1);
            while (t.next() == 0)
                ASSERT_EQ(XMLio("OUTRECEND", label, "", ""), "");
            data::TableDirectory("", label, 0, 0);
        }
        ASSERT_EQ(XMLio("OUTSTOP", "", "", ""), "");
    }
    // Reads the file into the tables, saving after every record; the records read.
    static int importFile(const std::string& map, const std::string& file)
    {
        // EXPECT is used throughout because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(XMLio("LOADSTART", map, file, ""), "");
        int records = 0;
        // Each turn reads and saves one record until the end answer arrives. An error answer is
        // not the end answer and could come back for ever, so the loop gives up once the count
        // passes 100, and the count then fails the caller's comparison.
        for (std::string r; (r = XMLio("LOADNEXT", "", "", "")) != "Er END!"; ++records) {
            EXPECT_EQ(r, "");
            EXPECT_EQ(XMLio("LOADSAVE", "", "", ""), "");
            if (records > 100)
                break;
        }
        EXPECT_EQ(XMLio("LOADSTOP", "", "", ""), "");
        return records;
    }
    // Empties AA12 and AA131 and imports the transport file (the four records exported) into them:
    // what they hold then.
    std::string reimported(const std::string& map) const
    {
        // Without emptying, the old records would still be there and an import that did nothing
        // would look like a success.
        emptyTable("AA12");
        emptyTable("AA131");
        EXPECT_EQ(importFile(map, transportFile()), 4);
        return tableText("AA12") + tableText("AA131");
    }
};

TEST_F(TransportRoundTrip, AMapFromTheDescriptionsWrittenReadBackAndImported)
{
    // The MAP operation chooses this name itself, from the application and the root it is given,
    // so the test has to build the same one to find the file.
    const std::string mapFile = folder + "NameMAP_" + lib::Work("APP") + "_obmen.XML";
    std::string before, after, fromTables, fromFile, windows1251;
    withFormulas([&] {
        describe();
        // The trailing blanks are deliberate: the comment in the map's header is expected to show
        // the version trimmed, as "1.91 -->".
        lib::Prop("SYSSET", "VERSION", "1.91  ");
        ASSERT_EQ(eval("XMLio('MAP', 'AA12|aa131|AA13|_MEMORY_', '', 'obmen')"), "");
        before = tableText("AA12") + tableText("AA131");
        exportTables("AA12|AA131", "");
        // Copied at once, because the next export writes to the same file name.
        fromTables = fileBytes(transportFile());
        exportTables(mapFile, "");
        fromFile = fileBytes(transportFile());
        // Another root than the map's: a warning, and the file is written under the root given.
        EXPECT_EQ(XMLio("OUTSTART", mapFile, "", "other"), "");
        EXPECT_EQ(lib::ERR(), "Тэг ROOT<>ROOT в MAP! other<>obmen");
        EXPECT_EQ(XMLio("OUTSTOP", "", "", ""), "");
        EXPECT_EQ(fileLines(transportFile()).back(), "</other>");
        exportTables(mapFile, "0");
        windows1251 = fileBytes(transportFile());
        // The last export was the one with encoding "0", so this import reads the Windows-1251
        // file and the round trip covers the conversion too.
        after = reimported(mapFile);
    });
    const std::vector<std::string> map = fileLines(mapFile);
    // Stops the test before the fixed indexes below could run past the end. Six lines are the
    // least for one table: declaration, comment, root, table start, table end and root end.
    ASSERT_GE(map.size(), 6u);
    EXPECT_EQ(map[0], "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    EXPECT_EQ(map[1], "<!-- NameSpaces (NameMap) - для приложение " + lib::Work("APP") + " от " +
                          xml::dateText(rt::today()) + "г. 1.91 -->");
    EXPECT_EQ(map[2], "<obmen>");
    EXPECT_EQ(map[3], "<table basename=\"AA12\" xmlname=\"aa12\">");
    EXPECT_NE(std::find(map.begin(), map.end(),
                        "<field basename=\"AA12:ID\" xmlname=\"имя\" type=\"STRING\" format=\"@S40\" />"),
              map.end());
    EXPECT_NE(std::find(map.begin(), map.end(), "<table basename=\"AA131\" xmlname=\"сотрудник_отдела\">"),
              map.end());
    // A field without a description takes its base name, in small letters and with the colon
    // replaced: AA131:IDO becomes aa131_ido.
    EXPECT_NE(
        std::find(map.begin(), map.end(),
                  "<field basename=\"AA131:IDO\" xmlname=\"aa131_ido\" type=\"STRING\" format=\"@S20\" />"),
        map.end());
    EXPECT_EQ(map.back(), "</obmen>");
    EXPECT_TRUE(wellFormed(mapFile));
    // The map read back from its file writes exactly what the map built from the descriptions did.
    EXPECT_EQ(fromFile, fromTables);
    EXPECT_TRUE(wellFormed(transportFile()));
    EXPECT_NE(fromTables.find("<_2nd_value>Иванов &amp; сын</_2nd_value>"), std::string::npos);
    // The picture @D6 in the description makes the number 80000 go out as a date.
    EXPECT_NE(fromTables.find("<дата_приёма>" + xml::dateText(80000) + "</дата_приёма>"), std::string::npos);
    // The line break is written as character references, because an XML parser turns a plain CR LF
    // into a single LF and the CR would be lost on import. The literal &lt; is escaped once more
    // so that it reads back as those four characters.
    EXPECT_NE(fromTables.find("<aa131_comm>текст &amp;lt; не тег&#13;&#10;вторая строка</aa131_comm>"),
              std::string::npos);
    EXPECT_NE(windows1251.find(rt::utf8ToCp1251("<_2nd_value>Пётр ъ</_2nd_value>")), std::string::npos);
    EXPECT_NE(windows1251.find("encoding=\"Windows-1251\""), std::string::npos);
    // Imported into the emptied tables: the same records.
    EXPECT_EQ(after, before);
    // Confirms that the hard text was in the table to begin with; otherwise both dumps could agree
    // without it.
    EXPECT_NE(before.find("текст &lt; не тег\r\nвторая строка"), std::string::npos);
}

TEST_F(TransportRoundTrip, AFieldNamedLikeAnotherTablesRecordsReadsBackAsThatField)
{
    const std::string mapFile = folder + "NameMAP_" + lib::Work("APP") + "_obmen.XML";
    std::string before, after, written;
    withFormulas([&] {
        describe();
        ASSERT_EQ(eval("XMLio('MAP', 'AA12|AA131', '', 'obmen')"), "");
        // AA12:ID is written under the element name of AA131's records.
        std::string map = fileBytes(mapFile);
        // The name AA12:ID gets from its description. Changing it in the map file makes one
        // element name stand for a field of one table and for the records of another.
        const std::string own = "xmlname=\"имя\"";
        // Has to hold before the replacement, since replacing at a position that was not found
        // would throw.
        ASSERT_NE(map.find(own), std::string::npos);
        map.replace(map.find(own), own.size(), "xmlname=\"сотрудник_отдела\"");
        writeFile(mapFile, map);
        before = tableText("AA12") + tableText("AA131");
        exportTables(mapFile, "");
        written = fileBytes(transportFile());
        after = reimported(mapFile);
    });
    // Shows that the clash really reached the file, so the equal dumps mean the reader told the
    // two uses apart.
    EXPECT_NE(written.find("<сотрудник_отдела>Терапия</сотрудник_отдела>"), std::string::npos);
    EXPECT_EQ(after, before);
}

TEST_F(TransportRoundTrip, AWindows1251FileReadsBackEqualAndColonsStayUnderANamespaceRoot)
{
    std::string before, after, namespaced;
    withFormulas([&] {
        describe();
        before = tableText("AA131");
        // Exports AA131 alone with the map built from its descriptions, so that only encoding and
        // root vary between the two files.
        const auto exportAA131 = [](const std::string& encoding, const std::string& root) {
            ASSERT_EQ(XMLio("OUTSTART", "AA131", encoding, root), "");
            data::TableDirectory("", "AA131", 1, 0);
            rt::TableCopy& t = testdata::table("AA131");
            t.setStart(-1);
            while (t.next() == 0)
                ASSERT_EQ(XMLio("OUTRECEND", "AA131", "", ""), "");
            data::TableDirectory("", "AA131", 0, 0);
            ASSERT_EQ(XMLio("OUTSTOP", "", "", ""), "");
        };
        // The root text carries a namespace declaration. The start tag holds all of it, the end
        // tag only the name x:obmen, and under such a root the colon in сотрудник:отдела is kept.
        exportAA131("1", "x:obmen xmlns:x=\"urn:a\"");
        namespaced = fileBytes(transportFile());
        exportAA131("0", "obmen");
        emptyTable("AA131");
        EXPECT_EQ(importFile("AA131", transportFile()), 2);
        after = tableText("AA131");
    });
    EXPECT_EQ(
        namespaced.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<x:obmen xmlns:x=\"urn:a\">\r\n"), 0u);
    EXPECT_NE(namespaced.find("<сотрудник:отдела>"), std::string::npos);
    EXPECT_NE(namespaced.find("</x:obmen>\r\n"), std::string::npos);
    // The second export replaced the first, so the file on disk is now the Windows-1251 one; the
    // namespaced bytes survive only in the copy.
    const std::string bytes = fileBytes(transportFile());
    EXPECT_EQ(bytes.find("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<obmen>\r\n"), 0u);
    EXPECT_NE(bytes.find(rt::utf8ToCp1251("<сотрудник_отдела>")), std::string::npos);
    EXPECT_TRUE(wellFormed(transportFile()));
    EXPECT_EQ(after, before);
}

// Files read with a map (tables or a map file), step by step, and what the tables hold then.
struct LoadCase {
    const char* name;
    // The loop tells the two forms apart by the beginning: text that starts with "<?xml" is first
    // written to a file and its path passed on, anything else is passed on as table names.
    std::string map;                                        // table names, or the lines of a map file
    std::string content;                                    // the transport file
    // An empty result must match exactly, a filled one only has to begin the answer. The operation
    // ERR asks for the last error text instead of calling XMLio.
    std::vector<std::pair<std::string, std::string>> steps; // operation and the beginning of its result
    std::vector<std::string> present, absent;               // in the records of AA12, AA131 and AN0
};

const char* const Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// A long comment: the parser reads ahead in blocks, and a fault behind it is met only when reached.
const std::string Filler = "<!-- " + std::string(4000, 'x') + " -->\r\n";

// Wraps table elements in the root obmen and begins with the XML declaration, by which the loop
// recognises a map file.
std::string mapFile(const std::string& tables)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<obmen>\r\n") + tables +
           "</obmen>\r\n";
}

TEST_F(TransportRoundTrip, ReadingNestedBrokenAndForeignFiles)
{
    // The transport files carry the date as 05.03.2020, but the table dump shows the stored day
    // number, so the expected text is built from that.
    const std::string day = std::to_string(rt::dayNumber(2020, 3, 5));
    // The target of the external entity. Its text must not turn up in any record, and the
    // reference must give an error and not an empty value.
    const std::string secret = folder + "secret.txt";
    writeFile(secret, "ТАЙНА");
    // The file's URI, its path's letters outside ASCII percent-encoded as a URI carries them: a
    // user's temporary folder may hold Cyrillic ones.
    const std::string secretUri =
        QUrl::fromLocalFile(QString::fromStdString(secret)).toEncoded().toStdString();
    // One LOADNEXT takes an outer record with those nested in it, and one LOADSAVE writes what was
    // read since the last save, answering END when nothing is waiting. In the first case two reads
    // therefore cover three records. In the last case the AN0 record a2 repeats the date and NS of
    // a1: the failure removes both of them, while w1 of AA12, read in the same batch, stays.
    const LoadCase cases[] = {
        {"nested records, two reads then one save, a new key and an overwritten one",
         "AA12|AA131",
         std::string(Declaration) +
             "<obmen>\r\n<aa12><aa12_ido>n1</aa12_ido><имя>Новое</имя>\r\n"
             "<сотрудник_отдела><aa131_ido>n1</aa131_ido><aa131_idu>x1</aa131_idu>"
             "<_2nd_value>Сидоров</_2nd_value><дата_приёма>05.03.2020</дата_приёма></сотрудник_отдела>\r\n"
             "<unknown><deep>1</deep></unknown><чужое/>\r\n</aa12>\r\n"
             "<aa12><aa12_ido>o1</aa12_ido><aa12_codv>1</aa12_codv><имя>Заменено</имя></aa12>\r\n</"
             "obmen>\r\n",
         {{"LOADNEXT", ""}, {"LOADNEXT", ""}, {"LOADSAVE", ""}, {"LOADNEXT", "Er END!"}, {"LOADSAVE", "END"}},
         {"|o1|Заменено|1||0|", "|o2|Хирургия|2||0|", "|n1|Новое|0||0|", "Сидоров||n1|0|x1|" + day + "|"},
         {"Терапия"}},
        {"an element named like a field of its record and like another table's records is the field's "
         "value, and a record of that table when it holds elements",
         mapFile("<table basename=\"AA12\" xmlname=\"otd\">\r\n"
                 "<field basename=\"AA12:IDO\" xmlname=\"ido\" type=\"STRING\" format=\"@S20\" />\r\n"
                 "<field basename=\"AA12:ID\" xmlname=\"sotr\" type=\"STRING\" format=\"@S20\" />\r\n"
                 "</table>\r\n<table basename=\"AA131\" xmlname=\"sotr\">\r\n"
                 "<field basename=\"AA131:IDO\" xmlname=\"ido\" type=\"STRING\" format=\"@S20\" />\r\n"
                 "<field basename=\"AA131:IDU\" xmlname=\"idu\" type=\"STRING\" format=\"@S20\" />\r\n"
                 "</table>\r\n"),
         std::string(Declaration) +
             "<obmen>\r\n<otd>\r\n<ido>k1</ido>\r\n<sotr>Кардиология</sotr>\r\n</otd>\r\n"
             "<otd><ido>k2</ido><sotr><ido>k2</ido><idu>s2</idu></sotr><sotr>Неврология</sotr></otd>\r\n"
             "</obmen>\r\n",
         {{"LOADNEXT", ""}, {"LOADSAVE", ""}, {"LOADNEXT", ""}, {"LOADSAVE", ""}, {"LOADNEXT", "Er END!"}},
         {"|k1|Кардиология|", "|k2|Неврология|", "|k2|0|s2|"},
         {"|||0||0|0|0|0|"}},
        {"a record that is not well-formed after one that was saved",
         "AA12",
         std::string(Declaration) + "<obmen>\r\n<aa12><aa12_ido>m1</aa12_ido></aa12>\r\n" + Filler +
             "<aa12><aa12_ido>m2</aa12_ido><имя>x</b></aa12>\r\n</obmen>\r\n",
         {{"LOADNEXT", ""},
          {"LOADSAVE", ""},
          {"LOADNEXT", "Er XML! строка 5: Opening and ending tag mismatch"},
          {"ERR", "Er XML! строка 5: Opening and ending tag mismatch"},
          {"LOADSAVE", "END"},
          {"LOADNEXT", "Er END!"}},
         {"|m1|"},
         {"|m2|"}},
        {"an external entity is neither read nor taken for empty",
         "AA12",
         std::string("<?xml version=\"1.0\"?>\r\n<!DOCTYPE obmen [<!ENTITY ext SYSTEM \"") + secretUri +
             "\">]>\r\n<obmen>\r\n<aa12><aa12_ido>e1</aa12_ido><имя>a&ext;b</имя></aa12>\r\n</obmen>\r\n",
         {{"LOADNEXT", "Er XML! строка 4: ссылка на сущность &ext; не раскрывается"}, {"LOADSAVE", "END"}},
         {},
         {"|e1|", "ТАЙНА"}},
        {"a map file naming the settings store writes nothing there",
         mapFile(
             "<table basename=\"PROPS\" xmlname=\"prop\">\r\n"
             "<field basename=\"P_:NAME\" xmlname=\"name\" type=\"STRING\" format=\"@S20\" />\r\n"
             "<field basename=\"P_:VAL\" xmlname=\"val\" type=\"STRING\" format=\"@S20\" />\r\n</table>\r\n"
             "<table basename=\"aa12\" xmlname=\"otd\">\r\n"
             "<field basename=\"AA12:IDO\" xmlname=\"ido\" type=\"STRING\" format=\"@S20\" "
             "/>\r\n</table>\r\n"),
         std::string(Declaration) + "<obmen>\r\n<prop><name>HACK</name><val>1</val></prop>\r\n<otd><ido>p1</"
                                    "ido></otd>\r\n</obmen>\r\n",
         {{"LOADNEXT", ""}, {"LOADNEXT", ""}, {"LOADSAVE", ""}},
         {"|p1|"},
         {}},
        {"a failed write is rolled back and reported with its table",
         mapFile("<table basename=\"AN0\" xmlname=\"an0\">\r\n"
                 "<field basename=\"AN0:ID\" xmlname=\"id\" type=\"STRING\" format=\"@S20\" />\r\n"
                 "<field basename=\"AN0:DT\" xmlname=\"dt\" type=\"DATE\" format=\"@D6\" />\r\n"
                 "<field basename=\"AN0:NS\" xmlname=\"ns\" type=\"LONG\" format=\"@N5\" />\r\n</table>\r\n"
                 "<table basename=\"AA12\" xmlname=\"otd\">\r\n"
                 "<field basename=\"AA12:IDO\" xmlname=\"ido\" type=\"STRING\" format=\"@S20\" "
                 "/>\r\n</table>\r\n"),
         std::string(Declaration) + "<obmen>\r\n<an0><id>a1</id><dt>05.03.2020</dt><ns>1</ns></an0>\r\n"
                                    "<an0><id>a2</id><dt>05.03.2020</dt><ns>1</ns></an0>\r\n"
                                    "<otd><ido>w1</ido></otd>\r\n</obmen>\r\n",
         {{"LOADNEXT", ""},
          {"LOADNEXT", ""},
          {"LOADNEXT", ""},
          {"LOADSAVE", "Er LOADSAVE! AN0: 40 "},
          {"ERR", "Er LOADSAVE! AN0: 40 "}},
         {"|w1|"},
         {"a1|", "a2|"}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string held;
        withFormulas([&] {
            describe();
            std::string map = c.map;
            if (c.map.starts_with("<?xml")) {
                map = folder + "map.xml";
                writeFile(map, c.map);
            }
            writeFile(folder + "in.xml", c.content);
            // An ASSERT here leaves only the body, so held stays empty and the checks for present
            // texts fail as well.
            ASSERT_EQ(XMLio("LOADSTART", map, folder + "in.xml", ""), "");
            for (const auto& [op, result] : c.steps) {
                const std::string answer = op == "ERR" ? eval(op) : XMLio(op, "", "", "");
                // An empty expectation needs its own branch: a prefix of length 0 equals any empty
                // string, so the comparison below would accept every answer.
                if (result.empty()) {
                    EXPECT_EQ(answer, "") << op;
                } else {
                    EXPECT_EQ(answer.substr(0, result.size()), result) << op << ": " << answer;
                }
            }
            EXPECT_EQ(XMLio("LOADSTOP", "", "", ""), "");
            // The map that names PROPS must not have created a setting. It is checked in every
            // case, though only that one tries.
            EXPECT_EQ(lib::Loc("HACK"), "");
            // Dumped after LOADSTOP and kept outside the body, because the tables are emptied
            // before the texts are compared.
            held = tableText("AA12") + tableText("AA131") + tableText("AN0");
            emptyTable("AN0");
            // The next case calls describe again, which would add the same rows a second time.
            lib::LibraryTableDirectory("", "ZFF", 1);
            lib::libraryThreadTable(lib::ZFF).empty();
            lib::LibraryTableDirectory("", "ZFF", 0);
        });
        for (const std::string& text : c.present)
            EXPECT_NE(held.find(text), std::string::npos) << text << "\n" << held;
        for (const std::string& text : c.absent)
            EXPECT_EQ(held.find(text), std::string::npos) << text << "\n" << held;
        // Every case begins from the seeded records.
        onThread([] {
            // Only the records are put back. The folder, table names and stores stay as SetUp left
            // them, and in.xml is rewritten by each case.
            emptyTable("AA12");
            emptyTable("AA131");
        });
        SetUpRecords();
    }
}

} // namespace
} // namespace reports
