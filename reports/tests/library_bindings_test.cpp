// The library's functions and the functions over long data, records with their integrity and the
// clipboard, called as formulas on program threads over the test's own data folder.
#include "reports/library_bindings.h"
#include "reports/tests/supplied_functions_fixture.h"

#include "data/directory/current_table.h"
#include "library/dialogs/job_state.h"
#include "library/sql/odbc_connection.h"
#include "library/sql/recordset_registry.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/object_store.h"
#include "library/stores/settings_store.h"
#include "reports/formula_state.h"
#include "reports/jobs/executor_queues.h"
#include "reports/jobs/recordset_op.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/values/runtime_texts.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <filesystem>

namespace reports {
namespace {

class LibraryBindingsTest : public testing::SuppliedFunctionsTest {
protected:
    // Makes a formula literal by doubling each quote and adding the outer ones: it's becomes
    // 'it''s'. The search resumes two places on, past the whole pair; one place on it would find
    // the shifted quote again and never end.
    static std::string literal(std::string text)
    {
        for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2))
            text.insert(at, 1, '\'');
        return "'" + text + "'";
    }
};

TEST_F(LibraryBindingsTest, TheSuppliedNamesAndOnlyThemLeaveThePlaceholders)
{
    // Taken with the functions withheld, so their names still count as placeholders and give the
    // list to compare with.
    supplyLibraryFunctions(false);
    const std::vector<std::string> before = placeholderNames();
    supplyLibraryFunctions(true);
    std::vector<std::string> expected;
    const std::vector<std::string> supplied = libraryFunctionNames();
    for (const std::string& name : before)
        if (std::find(supplied.begin(), supplied.end(), name) == supplied.end())
            expected.push_back(name);
    EXPECT_EQ(placeholderNames(), expected);
    // The comparison above would miss a supplied name that was never a placeholder, since removing
    // it from the list changes nothing. Here it shows as a difference that is too small.
    EXPECT_EQ(before.size() - expected.size(), supplied.size());
}

// Test modes 0 to 3 against functions of each guard kind: what they answer when the guard refuses,
// and ERR read back by a formula.
TEST_F(LibraryBindingsTest, EachAnswersThroughItsGuardKind)
{
    struct Case {
        std::string formula;
        // Column of the refuses table below, and the choice of the guard's text.
        int kind;
    };
    const Case cases[] = {
        {"Obj('SYSLIST', '', '', '')", 0},
        {"Bstr('', 'v')", 0},
        {"BFile(" + literal(folder + "guarded.txt") + ", 'v')", 0},
        {"RIInsert('NOSUCH')", 0},
        {"ClipB('v')", 2},
        {"SetTEMP('RTMESS', 'v')", 3},
        {"EqSQG('XY', '', '', '', '', '')", 3},
    };
    // Rows are test modes and columns are guard kinds. Mode 0 refuses nothing and mode 3
    // everything. ClipB, of kind 2, is refused in mode 1 but runs in mode 2, where only kind 0 is
    // refused.
    const bool refuses[4][4] = {{false, false, false, false},
                                {true, false, true, false},
                                {true, false, false, false},
                                {true, true, true, true}};
    const auto guardText = [](int kind) {
        return std::string(kind == 0 ? "Runtime only !" : "Runtime only. или TESt1 !");
    };
    withFormulas([&] {
        for (int mode = 0; mode < 4; ++mode) {
            for (const Case& c : cases) {
                lib::setTestMode(mode);
                const std::string result = eval(c.formula);
                if (refuses[mode][c.kind]) {
                    // Kind 3 refuses with an empty answer, which a formula could take for a real
                    // result, so for this kind only ERR shows that the call was refused.
                    EXPECT_EQ(result, c.kind == 3 ? std::string() : guardText(c.kind)) << mode << c.formula;
                    EXPECT_EQ(eval("ERR"), guardText(c.kind)) << mode << " " << c.formula;
                } else {
                    // A call that was let through is checked only for not answering a guard's
                    // text, because its own result depends on the function.
                    EXPECT_NE(result, guardText(0)) << mode << " " << c.formula;
                    EXPECT_NE(result, guardText(2)) << mode << " " << c.formula;
                }
            }
            // Appending one memory table to another asks kind 0 after the function's own kind 3.
            lib::setTestMode(mode);
            // In mode 3 the function's own guard refuses first and the answer is empty. Modes 1
            // and 2 pass kind 3 but are stopped by the inner kind 0 check, whose text becomes the
            // answer. Only mode 0 passes both.
            EXPECT_EQ(eval("EqSQG('QQ', 'M_', 'M1_', '', '', '')"), mode == 0   ? "0"
                                                                    : mode == 3 ? ""
                                                                                : guardText(0))
                << mode;
        }
    });
    // BFile has guard kind 0, so it wrote in mode 0 only, and the refused calls of the later modes
    // must have left that content alone.
    EXPECT_EQ(lib::readWholeFile(folder + "guarded.txt"), "v");
}

// Where no side effect is allowed, every bound library function refuses without opening a window,
// leaving its guard's text in ERR.
TEST_F(LibraryBindingsTest, RefusedLibraryFunctionsLeaveTheirMessageInErr)
{
    // The second value is the expected answer. Where it is empty, the refusal shows only in ERR;
    // where it is not, the same text must stand in both places.
    const std::pair<const char*, const char*> calls[] = {
        {"Mes('текст', 'Заголовок', '6', '2', '')", ""},
        {"YesNo('Вопрос?', '')", ""},
        {"MsgBX('текст', '')", ""},
        {"MsgTime('текст', '', '100')", ""},
        {"TimeOut('100')", ""},
        {"UserDate('', '')", ""},
        {"DateSQL('', '', '')", ""},
        {"Period('', '')", ""},
        {"PassW('secret', '')", ""},
        {"UserSt('a', '', '')", ""},
        {"UserTx('a', '', '')", ""},
        {"ChSp('a', '')", ""},
        {"Loc('PATHTEMP')", ""},
        {"Prop('LOCSET', 'X', '1', '', '')", ""},
        {"SetTEMP('RTVIEW', '')", ""},
        {"Obj('SYSDEL', 'X', '', '')", "Runtime only !"},
        {"oleINIT('Excel.Application')", "Runtime only !"},
        {"oleGEX('1101', 'Name')", "Runtime only !"},
    };
    withFormulas([&] {
        // Mode 3 is the one in which every guard kind refuses, as the table in the test above
        // shows.
        lib::setTestMode(3);
        for (const auto& [formula, result] : calls) {
            EXPECT_EQ(eval(formula), result) << formula;
            // The dereference asks whether the expected answer is non-empty. If so, ERR must
            // repeat it, otherwise ERR must hold the longer message.
            EXPECT_EQ(eval("ERR"), *result ? result : "Runtime only. или TESt1 !") << formula;
        }
        // Functions that change nothing answer in every mode.
        EXPECT_EQ(eval("ToASCOEM('ANSI', ToASCOEM('OEM', 'Привет'))"), "Привет");
        EXPECT_EQ(eval("Sleep('1')"), "");
    });
}

TEST_F(LibraryBindingsTest, LongTextVariables)
{
    withFormulas([] {
        // The calls build on one another, so their order matters. An empty name means BS_1, an
        // empty value reads, and a write answers the length in characters: 'Привет' gives 6. A
        // name that is no long variable, here BS_3, comes back as the answer. The word clear is
        // recognised after blanks and in either case.
        const std::pair<const char*, const char*> calls[] = {
            {"Bstr('BS_3', 'x')", "BS_3"},
            {"Bstr('', 'abc')", "3"},
            {"BS_1", "abc"},
            {"Bstr('bs_2', 'Привет')", "6"},
            {"Bstr(' BS_2', '')", "Привет"},
            {"Bstr('BS_2', ' clear')", ""},
            {"BS_2", ""},
            {"Bstr('', '')", "abc"},
            {"Bstr('BS_1', 'x' & chr(13) & chr(10) & 'y')", "4"},
        };
        for (const auto& [formula, result] : calls)
            EXPECT_EQ(eval(formula), result) << formula;
        // Checked in the state itself: CR LF is kept as two characters, which is why the write
        // above answered 4.
        EXPECT_EQ(formulaState().BS_1, "x\r\ny");
        // CR LF counts as blanks before the word.
        EXPECT_EQ(eval("Bstr('', chr(13) & chr(10) & 'Clear')"), "");
    });
}

TEST_F(LibraryBindingsTest, WholeFilesAndTheirErrors)
{
    const std::string file = folder + "данные.bin";
    // The same file spelled with backslashes. It is written under one spelling and read back under
    // the other, so both must lead to one file.
    std::string windowsName = file;
    std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
    withFormulas([&] {
        EXPECT_EQ(eval("BFile('', 'x')"), "");
        // The answer counts bytes, unlike Bstr, which counts characters: six Cyrillic letters take
        // twelve bytes, and the blank and the digit add two.
        EXPECT_EQ(eval("BFile(" + literal(file) + ", 'строка 1')"), "14"); // bytes as they are
        EXPECT_EQ(eval("BFile(" + literal(windowsName) + ", '')"), "строка 1");
        const std::string missingFolder = "3 " + rt::errorText(3);
        // The answer to a failed call is the error number, a blank and the error's text, and ERR
        // repeats it. A missing folder gives 3, a missing file 2.
        EXPECT_EQ(eval("BFile(" + literal(folder + "нет/x.txt") + ", 'x')"), missingFolder);
        EXPECT_EQ(eval("ERR"), missingFolder);
        EXPECT_EQ(eval("BFile(" + literal(folder + "нет.txt") + ", '')"), "2 " + rt::errorText(2));
    });
}

TEST_F(LibraryBindingsTest, BlobOfAStoredObjectToAFileAndBack)
{
    // Has to come before the first Obj call, so that the object store is created inside the test's
    // folder.
    lib::setStoreBases(folder + "app", folder + "app");
    const std::string source = folder + "source.txt";
    ASSERT_TRUE(lib::writeWholeFile(source, std::string("\x01\x02 байты\r\n", 14)));
    const std::string copy = folder + "copy.txt";
    withFormulas([&] {
        EXPECT_EQ(eval("Obj('SYSSET', 'PIC', " + literal(source) + ", 'картинка')"), source);
        // The file name must be in place before the directory call on the next line opens the
        // table under it. That call passes 1 and is matched by one passing 0 at the end of the
        // body.
        lib::libraryTableFileName(lib::ZOBJ) = lib::storeTableName("SYS", "ZOBJ");
        ASSERT_EQ(lib::LibraryTableDirectory("", "ZOBJ", 1), "ZOBJ");
        rt::TableCopy& objects = lib::libraryThreadTable(lib::ZOBJ);
        lib::setField(objects, "ZOBJ:NAME", "PIC");
        // BBlob takes the BLOB of the thread's current ZOBJ record, so the record named PIC is
        // fetched by its key first. Without this the reads below would have no stored object
        // behind them.
        ASSERT_EQ(objects.get(lib::libraryKey(lib::ZOBJ, "ZOBJ:KNAME")), 0);

        EXPECT_EQ(eval("BBlob('ZOBJ:BOBJ', '')"), std::string("\x01\x02 байты\r\n", 14));
        EXPECT_EQ(eval("BFile(" + literal(copy) + ", BBlob('zobj:bobj', ''))"), "14");
        EXPECT_EQ(eval("BBlob('ZOBJ:BOBJ', 'CLEAR')"), "0");
        EXPECT_EQ(eval("BBlob('ZOBJ:BOBJ', '')"), "");
        // Puts back what CLEAR removed, using the copy written two steps earlier. The SYSOUT call
        // further down exports the result, so the bytes have passed through a file and the table
        // in both directions.
        EXPECT_EQ(eval("BBlob('ZOBJ:BOBJ', BFile(" + literal(copy) + ", ''))"), "14");
        EXPECT_EQ(lib::readWholeFile(copy), std::string("\x01\x02 байты\r\n", 14));
        EXPECT_EQ(eval("Obj('SYSOUT', 'PIC', " + literal(folder + "out.txt") + ", '')"), folder + "out.txt");
        // A memo and any other field are no BLOB.
        EXPECT_EQ(eval("BBlob('ZSQ:FIELDS', 'x')"), "");
        EXPECT_EQ(eval("BBlob('AA15:IDMT', '')"), "");
        lib::LibraryTableDirectory("", "ZOBJ", 0);
    });
    EXPECT_EQ(lib::readWholeFile(folder + "out.txt"), std::string("\x01\x02 байты\r\n", 14));
}

TEST_F(LibraryBindingsTest, RecordsThroughTheirIntegrityRoutines)
{
    seed("AA_RO1", {{{"RO1:OKPO", "111"}, {"RO1:NAME", "Организация"}}});
    seed("AA_RO1OKV", {{{"AA1ROKV:OKPO", "111"}, {"AA1ROKV:OKVED", "85.1"}}});
    withFormulas([&] {
        EXPECT_EQ(eval("RIUpdate('AA15', '')"), "Нет новых значений!");
        EXPECT_EQ(eval("ERR"), "Нет новых значений!");
        data::TableDirectory("", "AA_RO1", 1, 0);
        rt::TableCopy& organisations = testdata::table("AA_RO1");
        organisations.record().setText("RO1:OKPO", "111");
        // RIUpdate works on the table's current record, so the organisation has to be fetched by
        // key before it is changed.
        ASSERT_EQ(organisations.get(organisations.description().keyIndex("RO1:KOKPO")), 0);
        EXPECT_EQ(eval("RIUpdate(' aa_ro1', 'RO1:OKPO := ''123''')"), "0");

        data::TableDirectory("", "AA_RO1OKV", 1, 0);
        rt::TableCopy& codes = testdata::table("AA_RO1OKV");
        // Cleared first so that nothing from an earlier record gets into the new one. The inserted
        // row stays current, so the RIDelete below removes it and not the seeded row.
        codes.record().clear();
        codes.record().setText("AA1ROKV:OKPO", "777");
        codes.record().setText("AA1ROKV:OKVED", "01");
        EXPECT_EQ(eval("RIInsert('AA_RO1OKV')"), "0");
        EXPECT_EQ(codes.count().value(), 2);
        EXPECT_EQ(eval("RIDelete('AA_RO1OKV')"), "0");
        EXPECT_EQ(codes.count().value(), 1);
        data::TableDirectory("", "AA_RO1OKV", 0, 0);
        data::TableDirectory("", "AA_RO1", 0, 0);
    });
    EXPECT_EQ(stored("AA_RO1", "RO1:KOKPO", {"RO1:OKPO", "RO1:NAME"}),
              std::vector<std::string>{"123|Организация"});
    // No formula here touches this row. Its OKPO went from 111 to 123 because RIUpdate carried the
    // organisation's new key into the table that refers to it.
    EXPECT_EQ(stored("AA_RO1OKV", "AA1ROKV:KOKPO", {"AA1ROKV:OKPO", "AA1ROKV:OKVED"}),
              std::vector<std::string>{"123|85.1"});
}

TEST_F(LibraryBindingsTest, LongFieldsOfAnSqlRecordset)
{
    sqltest::SqliteFile db;
    db.exec("create table N(KOD integer, NOTE text, NAME varchar(20));"
            "insert into N values (1, 'длинный текст', 'имя');");
    withFormulas([&] {
        jobs::RecordsetSource rs;
        rs.RSN = 1101;
        rs.CONN = db.connectionString();
        rs.COMM = "'select KOD, NOTE, NAME from N'";
        ASSERT_EQ(jobs::RecordsetOp("OPEN", rs), "");
        ASSERT_NE(lib::sql::heldRecordset(1101), nullptr);
        // The chunked writes below depend on NOTE being a long column, so the test stops here if
        // it is not. column() counts from 0, whereas the field numbers in the formulas count from
        // 1: column(1) is field '2'.
        ASSERT_EQ(lib::sql::heldRecordset(1101)->recordset.column(1).type, lib::sql::columnType::LongVarChar);
        // The order matters. After 'новый' the write of ' текст' is appended and answers 5 + 6 =
        // 11, even though NOTE was read in between. Using NAME ends the run, so 'снова' starts
        // afresh and answers 5. '_SQL1' and '1101' name the same recordset. '_SQL2', which was not
        // opened, answers an empty text, while '_SQLX' comes back as it is and is also left in
        // ERR.
        const std::pair<const char*, const char*> calls[] = {
            {"Bado('_SQL1', 'note', '')", "длинный текст"},
            {"Bado('1101', '2', '')", "длинный текст"},
            {"Bado('_SQL1', 'NOTE', 'CLEAR')", "0"},
            {"Bado('_SQL1', 'NOTE', '')", ""},
            {"Bado('_SQL1', '2', 'новый')", "5"},
            {"Bado('_SQL1', 'NOTE', '')", "новый"},
            // A long field takes the writes that follow one another as chunks.
            {"Bado('_SQL1', 'NOTE', ' текст')", "11"},
            {"Bado('_SQL1', 'NAME', '')", "имя"},
            {"Bado('_SQL1', 'NOTE', 'снова')", "5"},
            {"Bado('_SQL1', 'NAME', 'другое')", "6"},
            {"Bado('_SQL1', '3', 'а')", "1"},
            {"Bado('_SQL2', 'NOTE', '')", ""},
            {"Bado('_SQL2', 'NOTE', 'x')", ""},
            {"Bado('_SQLX', 'NOTE', '')", "_SQLX"},
            {"ERR", "_SQLX"},
        };
        for (const auto& [formula, result] : calls)
            EXPECT_EQ(eval(formula), result) << formula;
        jobs::RecordsetOp("CLOSE", rs);
    });
}

TEST_F(LibraryBindingsTest, Clipboard)
{
    // The clipboard is shared by the whole process, so the test gives it a known content before
    // the formulas read it.
    QGuiApplication::clipboard()->setText("x");
    withFormulas([] {
        EXPECT_EQ(eval("ClipB('')"), "x");
        // Clearing answers the text that was there, so "x" here does not mean that the clipboard
        // still holds it.
        EXPECT_EQ(eval("ClipB('Clear')"), "x");
        EXPECT_EQ(eval("ClipB('<placeholder>')"), "");
        EXPECT_EQ(eval("ClipB('y')"), "");
        EXPECT_EQ(eval("ClipB('')"), "y");
    });
    // Read outside the program thread: the formula's write must have reached the application's own
    // clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "y");
}

} // namespace
} // namespace reports
