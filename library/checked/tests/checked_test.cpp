/*
 * Exercises the checked open and the checked write and delete steps against an AA15 data file in
 * an installed test folder. A test hands a body to start, which runs it on a program thread; when
 * a step shows a warning the body waits there, so the test can inspect the window and press its
 * button, after which the body goes on or is ended. Results travel back through captured
 * variables, the finished flag and the recorded end text, so a step's result is to be read after
 * its warning is answered.
 */
#include "library/checked/checked_open.h"
#include "library/checked/checked_steps.h"
#include "library/checked/checked_words.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "library/warnings/standard_warning.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lib {
namespace {

// The number of the table labelled AA15, used with threadTable and tableFileName. It equals
// ModeReadWriteShared by value but is no open mode.
constexpr int AA15 = 66;

class CheckedTest : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    void SetUp() override
    {
        install("checked");
        data::SETPATH(folder, "BASE");
        data::SETPATH(folder, "DICT");
        // Drops an error held from an earlier test, because NextJudgesTheReadJustMade expects a
        // held code of 0.
        takeHeldFileError();
        setProgramEndAction([this](const std::string& text) { endText = text; });
    }
    void TearDown() override
    {
        // The action captures this fixture, so it is removed before the fixture goes away.
        setProgramEndAction({});
        uninstall();
    }
    // Runs body on a program thread; it may stop at a warning, which the test then answers.
    void start(std::function<void()> body)
    {
        // Stays false when a warning ends the body, since the assignment after body() is then
        // never reached.
        finished = false;
        driver.start([this, body = std::move(body)] {
            body();
            finished = true;
        });
    }
    std::string name(int number) const { return data::tableFileName(number); }

    // Opens AA15 in the thread and adds records with these ids.
    static rt::TableCopy& aa15With(std::initializer_list<const char*> ids)
    {
        data::TableDirectory("", "AA15", 1, 0);
        rt::TableCopy& t = data::threadTable(AA15);
        for (const char* id : ids) {
            // The record buffer is reused, so the fields of the previous record are cleared first.
            // The last added record stays in it, which tests such as LogPutWritesTheRecord build
            // on.
            t.record().clear();
            t.record().setText("AA15:IDMT", id);
            t.record().setText("AA15:NAME", std::string("прибор ") + id);
            EXPECT_EQ(t.add(), 0) << t.lastError().fileError;
        }
        return t;
    }
    static int kidmt() { return data::tableByLabel("AA15")->keyIndex("AA15:KIDMT"); }
    static std::string text(rt::TableCopy& t, const char* field)
    {
        std::string v;
        // Clipped, so that padding at the end of a field does not break the comparisons.
        t.record().text(field, v);
        return std::string(rt::clip(v));
    }

    // The warning now open: the newest window.
    DriverWindow warning() { return driver.window(driver.windowTitles().back()); }
    bool warningShown() const { return !driver.windowTitles().empty(); }

    WindowDriver driver;
    std::string endText;
    bool finished = false;
};

TEST(CheckedWords, AreReadExactlyWithTrailingBlanksIgnored)
{
    EXPECT_EQ(putWordOf("LOGPUT"), PutWord::LogPut);
    EXPECT_EQ(putWordOf("NEXT  "), PutWord::Next);
    EXPECT_EQ(putWordOf("UPD"), PutWord::Upd);
    EXPECT_EQ(putWordOf("REST"), PutWord::Rest);
    // Lower case, a leading blank and a word of the other list are refused.
    EXPECT_EQ(putWordOf("upd"), PutWord::None);
    EXPECT_EQ(putWordOf("LOG"), PutWord::None);
    EXPECT_EQ(putWordOf(" NEXT"), PutWord::None);
    EXPECT_EQ(deleteWordOf("LOG"), DeleteWord::Log);
    EXPECT_EQ(deleteWordOf("DEL"), DeleteWord::Del);
    EXPECT_EQ(deleteWordOf("DELC"), DeleteWord::DelC);
    EXPECT_EQ(deleteWordOf("DELS "), DeleteWord::DelS);
    EXPECT_EQ(deleteWordOf("NEXT"), DeleteWord::Next);
    EXPECT_EQ(deleteWordOf("REST"), DeleteWord::Rest);
    EXPECT_EQ(deleteWordOf("LOGPUT"), DeleteWord::None);
    EXPECT_EQ(deleteWordOf(""), DeleteWord::None);
}

TEST_F(CheckedTest, AMissingTableIsCreatedAndAnotherThreadOpensIt)
{
    start([] { EXPECT_EQ(data::TableDirectory("", "AA15", 1, 0), "AA15"); });
    EXPECT_TRUE(finished);
    EXPECT_FALSE(warningShown());
    EXPECT_TRUE(std::filesystem::exists(folder + "LPU_MT.TPS"));
    start([] {
        EXPECT_EQ(data::TableDirectory("", "AA15", 1, 0), "AA15");
        EXPECT_TRUE(data::threadTable(AA15).isOpen());
    });
    EXPECT_TRUE(finished);
}

TEST_F(CheckedTest, ATableOfAnotherLayoutEndsTheProgramWithWarning1)
{
    {
        // Another program's AA15: one field fewer than the declaration.
        rt::TableDescription other = *data::tableByLabel("AA15");
        // One field fewer makes the stored layout differ from the declaration. The keys go too, so
        // that none can refer to the dropped field.
        other.fields.pop_back();
        other.keys.clear();
        rt::DataSession session;
        rt::TableCopy t(other, session);
        ASSERT_EQ(t.create(folder + "LPU_MT.TPS", "AA15"), 0) << t.lastError().fileError;
    }
    start([] {
        data::TableDirectory("", "AA15", 1, 0);
        // Reached only if the warning let the body go on; warning 1 has to end the program
        // instead.
        ADD_FAILURE() << "the directory returned from a failed open";
    });
    DriverWindow s = warning();
    EXPECT_EQ(s.title(), "Файл неправильной структуры");
    EXPECT_EQ(s.text(WarningLine1), "Файл " + name(AA15));
    EXPECT_EQ(s.text(WarningLine2), " не соответствует описанию.");
    EXPECT_EQ(s.text(WarningNumberControl), "1");
    s.press(WarningButton6);
    EXPECT_FALSE(finished);
    EXPECT_EQ(endText, "Неправильная структура файла!");
}

TEST_F(CheckedTest, AMissingTableThatMayNotBeCreatedEndsTheProgram)
{
    // With create 0, CheckOpen goes straight to warning 4. With stopWhenMissing 1 it leaves the
    // switch before any creation, the missing-file error still stands, and the last check gives
    // warning 30.
    const struct {
        int create, stopWhenMissing, warning;
        const char* caption;
        const char* endText;
    } rows[] = {
        {0, 0, 4, "Ошибка создания файла", "Ошибка создания файла!"},
        {1, 1, 30, "Ошибка при доступе к файлу", "Ошибка при создании файла!"},
    };
    for (const auto& row : rows) {
        endText.clear();
        start([&] {
            // A table declared without creation: the open itself does not create it.
            rt::TableDescription notCreated = *data::tableByLabel("AA15");
            notCreated.createWhenMissing = false;
            rt::TableCopy t(notCreated, data::threadSession());
            CheckOpen(t, name(AA15), row.create, row.stopWhenMissing);
        });
        DriverWindow s = warning();
        EXPECT_EQ(s.title(), row.caption);
        EXPECT_EQ(s.text(WarningNumberControl), std::to_string(row.warning));
        if (row.warning == 30) {
            EXPECT_EQ(s.text(WarningLine1), "Файл(" + name(AA15) + " не может быть открыт.)");
            EXPECT_EQ(s.text(WarningLine2), name(AA15) + " " + rt::dataErrorText(2) + " (2)");
        } else {
            EXPECT_EQ(s.text(WarningLine1), "Ошибка: (" + rt::dataErrorText(2) + " (2))");
        }
        s.press(WarningButton6);
        EXPECT_FALSE(finished);
        EXPECT_EQ(endText, row.endText);
        // Neither way may leave a file behind, which would also spoil the next row's missing-table
        // condition.
        EXPECT_FALSE(std::filesystem::exists(folder + "LPU_MT.TPS"));
    }
}

TEST_F(CheckedTest, AnOpenTableIsAcceptedAndAReadOnlyModeIsKept)
{
    start([&] {
        rt::TableCopy& t = aa15With({"1"});
        CheckOpen(t, name(AA15)); // already open: nothing to do
        EXPECT_TRUE(t.isOpen());
        // Closes the table. Left open, it would answer the next CheckOpen with AlreadyOpen and
        // keep its read/write mode.
        data::TableDirectory("", "AA15", 0, 0);
        CheckOpen(t, name(AA15), 1, 0, ModeReadOnlyShared);
        EXPECT_TRUE(t.readOnly());
        t.close();
        CheckOpen(t, name(AA15), 1, 0, ModeReadOnlyShared, 1); // shared forces read/write
        EXPECT_FALSE(t.readOnly());
    });
    EXPECT_TRUE(finished);
}

TEST_F(CheckedTest, LogPutWritesTheRecord)
{
    int result = -1;
    start([&] {
        rt::TableCopy& t = aa15With({"1"});
        t.record().setText("AA15:NAME", "новое имя");
        // The transaction belongs to the caller: LOGPUT looks at the session's error from this
        // start and leaves the commit to tx.
        rt::DataTransaction tx(t.session(), {&t}, 2);
        result = CheckedPut(t, 1, kidmt(), "LOGPUT");
        EXPECT_EQ(tx.commit(), 0);
        // Clearing the buffer proves that the name compared below comes from the file.
        t.record().clear();
        t.record().setText("AA15:IDMT", "1");
        ASSERT_EQ(t.get(kidmt()), 0);
        EXPECT_EQ(text(t, "AA15:NAME"), "новое имя");
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(warningShown());
}

TEST_F(CheckedTest, AWriteThatCollidesWithAnotherStationReadsTheirVersion)
{
    for (int fromForm : {1, 0}) {
        int result = -1;
        start([&] {
            data::TableDirectory("", "AA15", 1, 0);
            rt::TableCopy& t = data::threadTable(AA15);
            // The second pass would otherwise add id 1 twice and hit the duplicate key.
            t.empty();
            aa15With({"1"});
            t.record().setText("AA15:IDMT", "1");
            // The watch has to precede the read; the put can then notice that the stored record
            // differs from the one read.
            t.watch();
            ASSERT_EQ(t.get(kidmt()), 0);
            {
                // Another station changes the record meanwhile.
                rt::DataSession other;
                // A separate session stands for the other station, and its block closes it before
                // our write.
                rt::TableCopy theirs(t.description(), other);
                ASSERT_EQ(theirs.open(t.path(), "AA15"), 0);
                theirs.record().setText("AA15:IDMT", "1");
                ASSERT_EQ(theirs.get(kidmt()), 0);
                theirs.record().setText("AA15:NAME", "их версия");
                ASSERT_EQ(theirs.put(), 0);
            }
            t.record().setText("AA15:NAME", "моя версия");
            rt::DataTransaction tx(t.session(), {&t}, 2);
            result = CheckedPut(t, fromForm, kidmt(), "LOGPUT");
            EXPECT_FALSE(t.session().inTransaction()); // rolled back before the warning
            // LOGPUT noted the position before its put, and after the warning it reads the record
            // there again, replacing our unsaved name.
            EXPECT_EQ(text(t, "AA15:NAME"), "их версия");
            // The re-read record is watched again: writing it now succeeds.
            t.record().setText("AA15:NAME", "моя версия");
            EXPECT_EQ(t.put(), 0);
        });
        DriverWindow s = warning();
        // The same collision both times; fromForm alone picks the number.
        EXPECT_EQ(s.text(WarningNumberControl), fromForm ? "38" : "15");
        EXPECT_EQ(s.title(), "Ошибка при обновлении записи");
        EXPECT_EQ(s.text(WarningLine2), "Ошибка: " + name(AA15) + " " + rt::dataErrorText(89) + "\r\n");
        s.press(WarningButton6);
        EXPECT_TRUE(finished);
        // 2 rather than 1 tells the caller that the record was read again and can be edited anew.
        EXPECT_EQ(result, 2);
    }
}

TEST_F(CheckedTest, AFailedTransactionStartIsReportedByLogPutAndLog)
{
    for (const char* word : {"LOGPUT", "LOG"}) {
        int result = -1;
        std::string heldText;
        start([&] {
            rt::TableCopy& t = aa15With({"1"});
            t.record().setText("AA15:IDMT", "1");
            ASSERT_EQ(t.get(kidmt()), 0);
            rt::TableCopy& closed = data::threadTable(data::tableNumber("AA10"));
            // A start with a closed table fails and leaves its code in the session, which is what
            // LOGPUT and LOG test.
            ASSERT_NE(t.session().begin({&closed}, 1), 0); // a table that is not open
            // Noted before the step runs, because keeping the error also rolls the transaction
            // back.
            heldText = rt::dataErrorText(t.session().lastError().code);
            result =
                std::string(word) == "LOG" ? CheckedDelete(t, kidmt(), word) : CheckedPut(t, 0, -1, word);
            // Runs once the warning is answered; the next word needs id 1 free again.
            t.empty();
        });
        DriverWindow s = warning();
        EXPECT_EQ(s.title(), "Ошибка выполнения транзакции");
        EXPECT_EQ(s.text(WarningLine1), heldText + " при попытке выполнить");
        EXPECT_EQ(s.text(WarningLine2), std::string("транзакцию ") +
                                            (std::string(word) == "LOG" ? "Delete для " : "Update для ") +
                                            name(AA15) + ".");
        EXPECT_EQ(s.text(WarningLine3), "Транзакция отменена.");
        s.press(WarningButton6);
        EXPECT_EQ(result, 1) << word;
    }
}

TEST_F(CheckedTest, NextJudgesTheReadJustMade)
{
    int atEnd = -1, failed = -1;
    start([&] {
        rt::TableCopy& t = aa15With({"1"});
        t.setStart();
        EXPECT_EQ(t.next(), 0);
        EXPECT_EQ(CheckedPut(t, 0, -1, "NEXT"), 0);
        EXPECT_EQ(t.next(), rt::DataErr::RecordNotAvailable);
        // The end of the file is an ordinary outcome, 1, so judgeRead returns before keeping an
        // error.
        atEnd = CheckedDelete(t, -1, "NEXT");
        EXPECT_EQ(heldFileError().code, 0); // nothing kept, nothing shown
        // An unusable position gives an error other than the end of the file, which leads to
        // warning 35 and result 2.
        EXPECT_NE(t.getAt("no such position"), 0);
        failed = CheckedDelete(t, -1, "NEXT");
    });
    DriverWindow s = warning();
    EXPECT_EQ(s.title(), "Ошибка извлечения записи");
    // rfind at position 0 tests the beginning only; the error text that follows is left open.
    EXPECT_EQ(s.text(WarningLine1).rfind("Ошибка: " + name(AA15) + " ", 0), 0u);
    EXPECT_EQ(s.text(WarningLine2), "При попытке доступа к записи файла.");
    s.press(WarningButton6);
    EXPECT_EQ(atEnd, 1);
    EXPECT_EQ(failed, 2);
}

TEST_F(CheckedTest, UpdReportsAFailedWrite)
{
    int ok = -1, failed = -1;
    start([&] {
        rt::TableCopy& t = aa15With({"1", "2"});
        t.record().setText("AA15:IDMT", "2");
        ASSERT_EQ(t.get(kidmt()), 0);
        t.record().setText("AA15:NAME", "другое");
        // UPD needs no transaction: it just puts the record and judges the result.
        ok = CheckedPut(t, 0, -1, "UPD");
        t.record().setText("AA15:IDMT", "1"); // a duplicate of the first record's key
        failed = CheckedPut(t, 0, -1, "UPD");
    });
    DriverWindow s = warning();
    EXPECT_EQ(s.text(WarningNumberControl), "15");
    EXPECT_EQ(s.text(WarningLine2), "Ошибка: " + name(AA15) + " " + rt::dataErrorText(40) + "\r\n");
    s.press(WarningButton6);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(failed, 1);
}

TEST_F(CheckedTest, RestNamesTheRestrictingChildsFile)
{
    for (const char* kind : {"put", "delete"}) {
        int result = -1;
        start([&] {
            // An empty table is enough, because REST looks for no records: its caller has found
            // the restricting child, and the step reports it.
            rt::TableCopy& child = aa15With({});
            result = std::string(kind) == "put" ? CheckedPut(child, 0, -1, "REST")
                                                : CheckedDelete(child, -1, "REST");
        });
        DriverWindow s = warning();
        if (std::string(kind) == "put") {
            EXPECT_EQ(s.title(), "Разрушение связей при редактировании");
            EXPECT_EQ(s.text(WarningLine2), name(AA15));
        } else {
            EXPECT_EQ(s.title(), "Разрушение связей при удалении записи");
            EXPECT_EQ(s.text(WarningLine1), "На эту запись ссылаются записи файла " + name(AA15));
        }
        s.press(WarningButton6);
        EXPECT_EQ(result, 1);
    }
}

TEST_F(CheckedTest, ADeleteRoutineRunsLogThenDelc)
{
    start([&] {
        rt::TableCopy& t = aa15With({"1", "2"});
        t.record().setText("AA15:IDMT", "1");
        ASSERT_EQ(t.get(kidmt()), 0);
        rt::DataTransaction tx(t.session(), {&t}, 2);
        ASSERT_EQ(tx.error(), 0);
        // LOG reads the record again by its position and deletes nothing, so the record's fields
        // stay readable.
        EXPECT_EQ(CheckedDelete(t, kidmt(), "LOG"), 0);
        EXPECT_EQ(text(t, "AA15:IDMT"), "1");
        // DELC erases and commits in one step, so tx.commit() is not called and the session is out
        // of its transaction afterwards.
        EXPECT_EQ(CheckedDelete(t, kidmt(), "DELC"), 0);
        EXPECT_FALSE(t.session().inTransaction());
        EXPECT_EQ(t.count().value(), 1);
        // Unknown and empty words fall through the switch to 0 and leave the table as it is.
        EXPECT_EQ(CheckedDelete(t, -1, "SOMETHING"), 0);
        EXPECT_EQ(CheckedPut(t, 0, -1, ""), 0);
    });
    EXPECT_TRUE(finished);
    EXPECT_FALSE(warningShown());
}

TEST_F(CheckedTest, AFailedDeleteShowsWarning17)
{
    int result = -1;
    start([&] {
        rt::TableCopy& t = aa15With({"1"});
        data::TableDirectory("", "AA15", 0, 0);
        // Opened for reading only: the delete cannot be done.
        CheckOpen(t, name(AA15), 1, 0, ModeReadOnlyShared);
        t.setStart();
        ASSERT_EQ(t.next(), 0);
        // DELS takes the same path as DEL, an erase without commit; the failure gives warning 17
        // and result 1.
        result = CheckedDelete(t, -1, "DELS");
    });
    DriverWindow s = warning();
    EXPECT_EQ(s.title(), "Ошибка при удалении записи");
    EXPECT_EQ(s.text(WarningLine1), "На эту запись ссылаются записи других файлов!");
    EXPECT_EQ(s.text(WarningLine2).rfind("НУЖНА !\r\nОшибка: " + name(AA15) + " ", 0), 0u);
    s.press(WarningButton6);
    EXPECT_EQ(result, 1);
}

} // namespace
} // namespace lib
