// The work functions on files and folders of the test's own and on a real data file.
#include "reports/program_functions.h"

#include "data/directory/current_table.h"
#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "library/startup/work_functions.h"
#include "library/testing/data_folder.h"
#include "reports/formula_state.h"
#include "reports/jobs/table_operations.h"
#include "reports/vocabulary.h"
#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/looked_at_file.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/data/whole_data_file.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/values/runtime_texts.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace reports {
namespace {

class WorkWords : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        registerVocabulary();
        supplyProgramFunctions(true);
        jobs::supplyTableFunctions(true);
        setUp();
    }
    void TearDown() override
    {
        tearDown();
        jobs::supplyTableFunctions(false);
        supplyProgramFunctions(false);
    }
    static void withFormulas(std::function<void()> body)
    {
        bool ended = false;
        onThread([&] {
            BindAll("ALL");
            body();
            lib::memoryTable(0).clear();
            ended = true;
        });
        EXPECT_TRUE(ended) << "the formulas' thread ended early";
    }
    // Runs body with formulas, S6NSKAT open and a second record added in a write transaction that
    // body commits: the program holds the table's file and its write lock meanwhile.
    void whileSaving(const std::function<void(rt::TableCopy&, rt::DataTransaction&)>& body)
    {
        seed("S6NSKAT", {{{"S6:KOD14", "7"}, {"S6:KOD", "1"}}});
        withFormulas([&] {
            data::TableDirectory("", "S6NSKAT", 1, 0);
            rt::TableCopy& t = testdata::table("S6NSKAT");
            {
                rt::DataTransaction saving(t.session(), {&t}, 1);
                ASSERT_EQ(saving.error(), 0);
                t.record().clear();
                t.record().setText("S6:KOD14", "7");
                t.record().setText("S6:KOD", "2");
                ASSERT_EQ(t.add(), 0);
                body(t, saving);
            }
            data::TableDirectory("", "S6NSKAT", 0, 0);
        });
    }
    static std::string eval(const std::string& text) { return rt::evaluateText(text); }
    static void writeFile(const std::string& path, const std::string& bytes)
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }
    static std::string readFile(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
    }
    static bool exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }
};

TEST_F(WorkWords, PathPartsWithEitherSeparator)
{
    struct Case {
        const char* word;
        const char* path;
        const char* part;
    };
    const Case cases[] = {
        {"FILE", "C:\\DATA\\LPU_MT.TPS\\!AA15", "LPU_MT.TPS\\!AA15"},
        {"FILE1", "C:\\DATA\\LPU_MT.TPS\\!AA15", "LPU_MT"},
        {"EXT", "C:\\DATA\\LPU_MT.TPS\\!AA15", "TPS"},
        {"TAB", "C:\\DATA\\LPU_MT.TPS\\!AA15", "AA15"},
        {"DIR", "C:\\DATA\\LPU_MT.TPS\\!AA15", "C:\\DATA\\"},
        {"EXT", "NOTES", ""},
        {"DIR", "NOTES", ""},
        {"TAB", "C:\\X.TPS", ""},
        {"FILE", "/data/LPU_MT.TPS\\!AA15", "LPU_MT.TPS\\!AA15"},
        {"FILE1", "/data/LPU_MT.TPS\\!AA15", "LPU_MT"},
        {"EXT", "/data/LPU_MT.TPS\\!AA15", "TPS"},
        {"TAB", "/data/LPU_MT.TPS\\!AA15", "AA15"},
        {"DIR", "/data/LPU_MT.TPS\\!AA15", "/data/"},
    };
    lib::setProgramLocation(folder, "MYAPP");
    lib::setProgramArguments({"/x", "Demo  "});
    withFormulas([&] {
        for (const Case& c : cases)
            EXPECT_EQ(Work(c.word, c.path, "", "", ""), c.part) << c.word << " " << c.path;
        EXPECT_EQ(eval("Work('app', '', '', '', '')"), "MYAPP");
        EXPECT_EQ(eval("Work(' APPPATH', '', '', '', '')"), folder);
        EXPECT_EQ(eval("Work('APPPARAM', '', '', '', '')"), "/X DEMO");
        EXPECT_EQ(eval("Work('TEMP', '', '', '', '')"), QDir::tempPath().toStdString() + "/");
        EXPECT_NE(eval("Work('USER', '', '', '', '')"), "");
        EXPECT_EQ(eval("Work('EXIST', '" + folder + "', '', '', '')"), "1");
        EXPECT_EQ(eval("Work('EXIST', 'AA15', '', '', '')"), ""); // a label is taken as a file name
        EXPECT_EQ(eval("Work('LABEL', 'AA15:', '', '', '')"), "AA15");
        EXPECT_EQ(eval("Work('LABEL', 'NO_SUCH_TABLE', '', '', '')"), "");
    });
    lib::setProgramLocation({}, {});
    lib::setProgramArguments({});
}

TEST_F(WorkWords, FolderAndListWords)
{
    const std::string t = folder + "T/";
    QDir().mkpath(QString::fromStdString(t + "sub"));
    QDir().mkpath(QString::fromStdString(t + ".hiddendir"));
    writeFile(t + "a.txt", "a");
    writeFile(t + "ro.txt", "r");
    writeFile(t + ".hidden", "h");
    QFile::setPermissions(QString::fromStdString(t + "ro.txt"),
                          QFileDevice::ReadOwner | QFileDevice::ReadUser);
    withFormulas([&] {
        lib::memoryTable(0).clear();
        formulaState().memory[0].text[1] = "kept";
        EXPECT_EQ(eval("Work('LISTMASK', '" + t + "*.*', '', '', '')"), "1");
        EXPECT_EQ(eval("Work('LISTMASK', '" + t + "*.*', '', '', '')"), "2");
        EXPECT_EQ(eval("Work('LISTDIR', '" + t + "*', '', '', '')"), "3");
        const lib::MemoryTable& m = lib::memoryTable(0);
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m.row(0).text[0], t + "a.txt");
        EXPECT_EQ(m.row(0).text[1], "kept");
        EXPECT_EQ(m.row(1).text[0], t + "a.txt");
        EXPECT_EQ(m.row(2).text[0], t + "sub");
        EXPECT_EQ(eval("Work('LISTOLE', '1', '2', '', '')"), "3");
        // The library's own answer for the batch window, from outside the formulas.
        EXPECT_EQ(lib::Work("LISTDIR", t + "s*"), "4");
        // A backslash reads as a separator too.
        EXPECT_EQ(eval("Work('LISTMASK', '" + folder + "T\\a.*', '', '', '')"), "5");

        EXPECT_EQ(eval("Work('ADDDIR', '" + t + "new  ', '', '', '')"), t + "new");
        EXPECT_EQ(eval("Work('ADDDIR', '" + t + "x/y', '', '', '')"), ""); // the parent must exist
        writeFile(t + "new/f", "f");
        EXPECT_EQ(eval("Work('DELDIR', '" + t + "new', '', '', '')"), ""); // not empty
        EXPECT_EQ(eval("Work('DELMASK', '" + t + "new/*.*', '', '', '')"), "");
        EXPECT_EQ(eval("Work('DELDIR', '" + t + "new', '', '', '')"), t + "new");
        EXPECT_EQ(eval("Work('DELMASK', '" + t + "*.txt', '', '', '')"), "");
    });
    EXPECT_FALSE(exists(t + "a.txt"));
    EXPECT_FALSE(exists(t + "new"));
    EXPECT_TRUE(exists(t + ".hidden"));
    EXPECT_TRUE(exists(t + "sub"));
}

TEST_F(WorkWords, FileWordsAndTheirErrors)
{
    const std::string a = folder + "A.TXT";
    writeFile(a, "text");
    withFormulas([&] {
        EXPECT_EQ(eval("Work('COPY', '" + a + "', '" + folder + "B.TXT', '', '')"), folder + "B.TXT");
        EXPECT_EQ(eval("Work('RENAME', '" + folder + "B.TXT', '" + folder + "C.TXT ', '', '')"),
                  folder + "C.TXT");
        EXPECT_EQ(eval("Work('REMOVE', '" + folder + "C.TXT', '', '', '')"), "");
        EXPECT_EQ(eval("Work('RENAME', 'A.TXT', '', '', '')"), "Er нет параметра=RENAME A.TXT");
        EXPECT_EQ(lib::ERR(), "Er нет параметра=RENAME A.TXT");
        EXPECT_EQ(eval("Work('copy', 'A.TXT', '', '', '')"), "Er нет параметра=copy A.TXT");
        EXPECT_EQ(eval("Work('NAME', '', '', '', '')"), "Er=NAME ");
        EXPECT_EQ(lib::ERR(), "Er=NAME ");
        const std::string missing = rt::firstChars("2 " + rt::errorText(2), 60);
        EXPECT_EQ(eval("Work('REMOVE', '" + folder + "NONE.TXT', '', '', '')"), missing);
        EXPECT_EQ(lib::ERR(), missing);
        EXPECT_EQ(rt::currentBindings().errorCode(), 0);
        // Words of the table operations reach them: memory tables through their handles.
        eval("Work('ADD', 'M_', '', '', '')");
        EXPECT_EQ(eval("Work('RECORDS', 'M_', '', '', '')"), "1");
        EXPECT_EQ(eval("Wrk1('XYZ', '', '', '', '')"), "Work! Нет функции! XYZ");
        EXPECT_EQ(lib::ERR(), "Work! Нет функции! XYZ");
        // The name lists want a kind: without one they name what they lack.
        EXPECT_EQ(eval("Wrk1('LIST', '', '', '', '')"), "Err: GetList(FUNC) ");
    });
    EXPECT_TRUE(exists(a));
    EXPECT_FALSE(exists(folder + "B.TXT"));
    EXPECT_FALSE(exists(folder + "C.TXT"));
}

TEST_F(WorkWords, InitialisationFilesInWindows1251)
{
    const std::string ini = folder + "prog.ini";
    writeFile(ini, rt::utf8ToCp1251("; заметка\r\n[Общие]\r\nПуть = C:\\Данные \r\n\r\n[Другие]\r\nA=1\r\n"));
    lib::setProgramLocation(folder, "MYAPP");
    withFormulas([&] {
        EXPECT_EQ(eval("Wrk1('GETINI', 'общие', 'путь', 'нет', '" + ini + "')"), "C:\\Данные");
        EXPECT_EQ(eval("Wrk1('GETINI', 'Общие', 'Другой', 'нет', '" + ini + "')"), "нет");
        EXPECT_EQ(eval("Wrk1('PUTINI', 'Общие', 'Новый', 'Знач', '" + ini + "')"), "");
        EXPECT_EQ(eval("Wrk1('PUTINI', 'Другие', 'A', '2', '" + ini + "')"), "");
        EXPECT_EQ(eval("Wrk1('PUTINI', 'Третий', 'B', 'б', '" + ini + "')"), "");
        EXPECT_EQ(eval("Wrk1('GETINI', 'Общие', 'Новый', '', '" + ini + "')"), "Знач");
        // Without a file: the program's own, beside the local store.
        EXPECT_EQ(eval("Wrk1('PUTINI', 'S', 'E', 'v', '')"), "");
        EXPECT_EQ(eval("Wrk1('GETINI', 'S', 'E', '', '')"), "v");
    });
    lib::setProgramLocation({}, {});
    EXPECT_EQ(readFile(ini),
              rt::utf8ToCp1251("; заметка\r\n[Общие]\r\nПуть = C:\\Данные \r\nНовый=Знач\r\n\r\n"
                               "[Другие]\r\nA=2\r\n[Третий]\r\nB=б\r\n"));
    EXPECT_EQ(readFile(folder + "MYAPP.INI"), "[S]\r\nE=v\r\n");
}

// A copy of a data file that a table of the program holds in a write transaction: the program's
// locks on the file stay held for other stations, and the copy is the file as committed.
TEST_F(WorkWords, ACopiedDataFileKeepsTheProgramsLocks)
{
    whileSaving([&](rt::TableCopy& t, rt::DataTransaction& saving) {
        const std::string copy = folder + "COPY.TPS";
        EXPECT_EQ(eval("Work('COPY', '" + t.path() + "', '" + copy + "', '', '')"), copy);
        EXPECT_TRUE(rt::testing::lockedForOthers(t.path())) << "the copy dropped the program's locks";
        EXPECT_EQ(saving.commit(), 0);
        EXPECT_EQ(rt::LookedAtFile(copy).kind(), rt::FileKind::Ours);
    });
}

// A data file that a table of the program holds in a write transaction: the file words refuse to
// move, remove or replace it with the table words' error, and the table's connection goes on with
// the file under its name, its locks held for other stations.
TEST_F(WorkWords, FileWordsLeaveADataFileThatATableHolds)
{
    const std::string other = folder + "OTHER.TPS", moved = folder + "MOVED.TPS", text = folder + "A.TXT";
    writeFile(text, "text");
    whileSaving([&](rt::TableCopy& t, rt::DataTransaction& saving) {
        const std::string held = t.path();
        ASSERT_EQ(eval("Work('COPY', '" + held + "', '" + other + "', '', '')"), other);
        const std::string refused = "52 " + rt::errorText(52);
        struct Case {
            std::string formula, result;
        };
        const Case cases[] = {
            {"Work('RENAME', '" + held + "', '" + moved + "', '', '')", refused},
            {"Work('REMOVE', '" + held + "', '', '', '')", refused},
            {"Work('COPY', '" + other + "', '" + held + "', '', '')", refused},
            {"Work('COPY', '" + text + "', '" + held + "', '', '')", refused},
            {"Work('RENAME', '" + other + "', '" + held + "', '', '')", refused},
            {"Work('DELMASK', '" + held + "', '', '', '')", ""},
        };
        const rt::FileIdentity before = rt::identityOf(held);
        for (const Case& c : cases) {
            EXPECT_EQ(eval(c.formula), c.result) << c.formula;
            if (!c.result.empty())
                EXPECT_EQ(lib::ERR(), c.result) << c.formula;
            EXPECT_EQ(rt::identityOf(held), before) << c.formula;
            EXPECT_FALSE(exists(moved)) << c.formula;
        }
        EXPECT_TRUE(rt::testing::lockedForOthers(held)) << "the program's locks were dropped";
        EXPECT_EQ(saving.commit(), 0);
        EXPECT_EQ(t.count().value(), 2);
        EXPECT_EQ(rt::identityOf(held), before);
    });
    EXPECT_TRUE(exists(other));
    EXPECT_EQ(readFile(text), "text");
}

// The station of the case below, started by it as a process of its own.
TEST(WorkWordsStation, Reads)
{
    if (!rt::testing::readingStation())
        GTEST_SKIP() << "a station started by WorkWords";
}

// The working data files of the folders, noted as the start notes them (the acts' and the users'
// files made when first needed): no word moves, removes or writes over one, whether no table holds it
// or another station reads it; the refusal names the file.
TEST_F(WorkWords, FileWordsNeverTouchAWorkingDataFile)
{
    const std::vector<std::string> names = {"BASE_MT.TPS", "USER_MT.TPS", "LPU_MT.TPS", "REG_MT.TPS",
                                            "INV_MT.TPS"};
    std::vector<std::string> files;
    for (const std::string& name : names) {
        files.push_back(folder + name);
        ASSERT_EQ(rt::makeWholeDataFile(files.back(), {}, {}), 0);
    }
    const std::string other = folder + "OTHER_MT.TPS", text = folder + "A.TXT", moved = folder + "MOVED.TPS";
    writeFile(text, "text");
    rt::setWorkingDataFiles({{folder + "BASE_MT.TPS"},
                             {folder + "USER_MT.TPS", true},
                             {folder + "LPU_MT.TPS"},
                             {folder + "REG_MT.TPS"},
                             {folder + "INV_MT.TPS", true}});
    const std::string refused = "52 " + rt::errorText(52);
    for (const bool read : {false, true}) {
        ASSERT_EQ(rt::makeWholeDataFile(other, {}, {}), 0);
        std::optional<rt::testing::ReadingStation> station;
        if (read) {
            station.emplace("WorkWordsStation.Reads", files);
            ASSERT_TRUE(station->held());
        }
        withFormulas([&] {
            for (const std::string& file : files) {
                const std::string words[] = {
                    "Work('RENAME', '" + file + "', '" + moved + "', '', '')",
                    "Work('REMOVE', '" + file + "', '', '', '')",
                    "Work('RENAME', '" + other + "', '" + file + "', '', '')",
                    "Work('COPY', '" + other + "', '" + file + "', '', '')",
                    "Work('COPY', '" + text + "', '" + file + "', '', '')",
                };
                const rt::FileIdentity before = rt::identityOf(file);
                for (const std::string& word : words) {
                    SCOPED_TRACE(word + (read ? ", another station reading" : ""));
                    EXPECT_EQ(eval(word), refused);
                    EXPECT_EQ(lib::ERR(), refused);
                    EXPECT_EQ(rt::identityOf(file), before);
                    EXPECT_FALSE(exists(moved));
                }
                EXPECT_EQ(eval("Work('DELMASK', '" + file + "', '', '', '')"), "");
                EXPECT_EQ(rt::identityOf(file), before);
            }
            EXPECT_EQ(eval("Work('DELMASK', '" + folder + "*_MT.TPS', '', '', '')"), "");
        });
        for (const std::string& file : files)
            EXPECT_EQ(rt::LookedAtFile(file).kind(), rt::FileKind::Ours) << file;
        if (station) {
            EXPECT_TRUE(station->end());
        }
    }
    rt::setWorkingDataFiles({});
    // The data file that is not a working one went with the mask; the text stayed.
    EXPECT_FALSE(exists(other));
    EXPECT_EQ(readFile(text), "text");
}

// A held data file named through a link to its folder or through a second name of its own is
// neither moved nor removed.
TEST_F(WorkWords, FileWordsLeaveAHeldDataFileHoweverItIsNamed)
{
    const std::string link = folder + "link", moved = folder + "MOVED.TPS";
    ASSERT_TRUE(QFile::link(QString::fromStdString(folder), QString::fromStdString(link)));
    whileSaving([&](rt::TableCopy& t, rt::DataTransaction& saving) {
        const std::string held = t.path();
        const std::string linked =
            link + "/" + QFileInfo(QString::fromStdString(held)).fileName().toStdString();
        const std::string hard = folder + "HARD.TPS";
        ASSERT_EQ(::link(held.c_str(), hard.c_str()), 0);
        const std::string refused = "52 " + rt::errorText(52);
        const std::string words[] = {
            "Work('RENAME', '" + linked + "', '" + moved + "', '', '')",
            "Work('REMOVE', '" + linked + "', '', '', '')",
            "Work('RENAME', '" + hard + "', '" + moved + "', '', '')",
            "Work('REMOVE', '" + hard + "', '', '', '')",
        };
        const rt::FileIdentity before = rt::identityOf(held);
        for (const std::string& word : words) {
            EXPECT_EQ(eval(word), refused) << word;
            EXPECT_EQ(rt::identityOf(held), before) << word;
            EXPECT_EQ(rt::identityOf(linked), before) << word;
            EXPECT_EQ(rt::identityOf(hard), before) << word;
            EXPECT_FALSE(exists(moved)) << word;
        }
        EXPECT_EQ(saving.commit(), 0);
        EXPECT_EQ(t.count().value(), 2);
    });
}

// The initialisation words pointed at a data file that the program holds in a write transaction:
// refused by its header, saying why and naming it; neither read through a descriptor of their own
// (whose close would drop the program's locks) nor written as text.
TEST_F(WorkWords, InitialisationWordsLeaveADataFileAlone)
{
    whileSaving([&](rt::TableCopy& t, rt::DataTransaction& saving) {
        const std::string held = t.path();
        const struct {
            std::string formula, result;
        } cases[] = {
            {"Wrk1('GETINI', 'S', 'E', 'нет', '" + held + "')",
             "Файл данных не читается как файл настроек: " + held},
            {"Wrk1('PUTINI', 'S', 'E', 'v', '" + held + "')",
             "Файл данных не записывается как файл настроек: " + held},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(eval(c.formula), c.result);
            EXPECT_EQ(lib::ERR(), c.result);
            EXPECT_TRUE(rt::testing::lockedForOthers(held))
                << c.formula << ": the program's locks were dropped";
        }
        EXPECT_EQ(saving.commit(), 0);
        EXPECT_EQ(t.count().value(), 2);
        EXPECT_EQ(rt::LookedAtFile(held).kind(), rt::FileKind::Ours);
    });
}

// A data file that no table holds moves by a rename within its file system only: to another one it
// is refused and stays, never copied and then removed; a text file moves there.
TEST_F(WorkWords, ADataFileIsNotMovedToAnotherFileSystem)
{
    const std::string away = rt::testing::otherFileSystemFolder(folder);
    if (away.empty())
        GTEST_SKIP() << "no second file system to move to";
    seed("S6NSKAT", {{{"S6:KOD14", "7"}, {"S6:KOD", "1"}}});
    const std::string target =
        away + "yarven-work-words-" + QDir(QString::fromStdString(folder)).dirName().toStdString();
    const std::string text = folder + "A.TXT";
    writeFile(text, "text");
    std::string dataFile;
    withFormulas([&] {
        data::TableDirectory("", "S6NSKAT", 1, 0);
        dataFile = testdata::table("S6NSKAT").path();
        data::TableDirectory("", "S6NSKAT", 0, 0);
        EXPECT_EQ(eval("Work('RENAME', '" + dataFile + "', '" + target + "', '', '')"),
                  "17 Файл нельзя переместить в другую файловую систему");
        EXPECT_EQ(eval("Work('RENAME', '" + text + "', '" + target + "', '', '')"), target);
    });
    EXPECT_TRUE(exists(dataFile));
    EXPECT_EQ(rt::LookedAtFile(dataFile).kind(), rt::FileKind::Ours);
    EXPECT_FALSE(exists(text));
    EXPECT_EQ(readFile(target), "text");
    QFile::remove(QString::fromStdString(target));
}

TEST_F(WorkWords, TableWordsOnARealDataFile)
{
    std::vector<testdata::Values> records;
    for (int kod : {1, 2, 3})
        records.push_back({{"S6:KOD14", "7"}, {"S6:KOD", std::to_string(kod)}});
    seed("S6NSKAT", records);
    std::string physical;
    withFormulas([&] {
        data::TableDirectory("", "S6NSKAT", 1, 0);
        rt::TableCopy& t = testdata::table("S6NSKAT");
        physical = eval("Work('NAME', 'S6NSKAT', '', '', '')");
        EXPECT_EQ(physical, std::string(rt::clip(*data::currentTable().NAME1)));
        EXPECT_EQ(eval("Work('DRIVER', 'S6:', '', '', '')"), "NATIVE");
        EXPECT_NE(eval("Work('OWNER', 'S6NSKAT', '', '', '')"), "");
        EXPECT_EQ(eval("Work('BUILD', 'S6NSKAT', '', '', '')"), "");
        EXPECT_EQ(eval("Work('PACK', 'S6NSKAT', '', '', '')"), "");
        EXPECT_TRUE(t.isOpen());
        EXPECT_EQ(t.count().value(), 3);

        // Another connection holding the file: the error, and the table open again.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(t.path().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const std::string locked = eval("Work('EMPTY', 'S6NSKAT', '', '', '')");
        EXPECT_EQ(locked.substr(0, 3), "32 ") << locked;
        EXPECT_EQ(lib::ERR(), locked);
        EXPECT_TRUE(t.isOpen());
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_EQ(t.count().value(), 3);
        EXPECT_EQ(eval("Work('EMPTY', 'S6NSKAT', '', '', '')"), "");
        EXPECT_EQ(t.count().value(), 0);
        EXPECT_TRUE(t.isOpen());

        // A new physical file: the table opens there in its former mode.
        EXPECT_EQ(eval("Work('NEWPATH', 'S6NSKAT', '', '', '')"), "Er нет параметра=NEWPATH S6NSKAT");
        const std::string moved = folder + "MOVED.TPS\\!S6NSKAT";
        EXPECT_EQ(eval("Work('NEWPATH', 'S6NSKAT', '" + moved + "', '', '')"), "");
        EXPECT_TRUE(t.isOpen());
        EXPECT_FALSE(t.readOnly());
        EXPECT_EQ(t.path(), folder + "MOVED.TPS");
        EXPECT_EQ(eval("Work('NAME', 'S6NSKAT', '', '', '')"), moved);
        // The table's own words of the table operations: CLEAR empties the record buffer.
        t.record().setText("S6:KOD", "5");
        EXPECT_EQ(eval("Work('CLEAR', 'S6NSKAT', '', '', '')"), "");
        EXPECT_EQ(testdata::fieldText(t, "S6:KOD"), "0");
        data::TableDirectory("", "S6NSKAT", 0, 0);
    });
    EXPECT_FALSE(physical.empty());
}

} // namespace
} // namespace reports
