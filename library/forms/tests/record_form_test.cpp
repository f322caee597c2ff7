/*
 * Drives the record form through inserts, changes, deletes and views of real tables and checks
 * three things: the window shown, the answer left in the thread's globals and the rows left in the
 * file. A test starts a small program that opens the table, fills the buffer, sets the request and
 * runs the form, then acts on the window from outside. The update and erase routines count their
 * calls, so a test can tell a skipped write from a repeated one. The result is read back by a
 * separate program, which also works while a form is still open. Later tests add a second station,
 * missing rights, levels and automatic numbering.
 */
#include "library/forms/record_form.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/globals/globals.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using lib::WindowDriver;

// The risk classes' table S5RISK in a data folder of the test's own.
class RiskForm : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        // The folder has to exist before the seeding below, which writes the table's file into it.
        setUp();
        seed({{"1", "Низкая"}, {"2", "Средняя"}});
    }
    void TearDown() override { tearDown(); }

    static rt::TableCopy& s5() { return data::threadTable(data::tableNumber("S5RISK")); }

    void seed(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        // The driver is local to the seeding and is gone before the test creates its own, so a
        // test starts with no window or message left from here.
        WindowDriver driver;
        driver.start([rows] {
            data::TableDirectory("", "S5RISK", 1, 0);
            for (const auto& [code, name] : rows) {
                // The buffer is cleared for each row; otherwise fields that are not set here would
                // carry over from the row before.
                s5().record().clear();
                s5().record().setText("S5:KOD", code);
                s5().record().setText("S5:NAME", name);
                ASSERT_EQ(s5().add(), 0);
            }
            data::TableDirectory("", "S5RISK", 0, 0);
        });
    }

    // The table as it is in the file: code -> name.
    std::map<std::string, std::string> rowsInFile(WindowDriver& driver)
    {
        auto rows = std::make_shared<std::map<std::string, std::string>>();
        driver.start([rows] {
            data::TableDirectory("", "S5RISK", 1, 0);
            // setStart followed by next() walks the table until next() answers something other
            // than 0. Rows with the same code fall together in the map, so its size counts codes.
            s5().setStart();
            while (s5().next() == 0) {
                std::string code, name;
                s5().record().text("S5:KOD", code);
                s5().record().text("S5:NAME", name);
                (*rows)[std::string(rt::clip(code))] = std::string(rt::clip(name));
            }
            data::TableDirectory("", "S5RISK", 0, 0);
        });
        return *rows;
    }

};

// Filled by the program and read by the test. The response starts at -1, a value the tests do not
// expect from a form, so a program that has not come back from its form is told apart from one
// answered 0, 1 or 2.
struct Calls {
    int updates = 0;
    int deletes = 0;
    int failDeletes = 0; // deletes still to refuse
    long response = -1;
};

// The routines keep the bare pointer, so the counters must outlive the form. The tests ensure this
// by capturing a shared pointer in the function they start.
lib::FormDescription riskForm(Calls* calls, int deleteMode = 0)
{
    lib::FormDescription d;
    d.table = "S5RISK";
    d.title = "Степень риска";
    d.rightsArea = "DICT";
    d.fields = {{"Код риска:", "S5:KOD", "@S4"},
                {"Название:", "S5:NAME"},
                {"Описание:", "S5:MES", "", lib::FieldKind::Text}};
    d.listKeys = {"S5:KNUM"};
    d.deleteMode = deleteMode;
    // The table's routines, here plain writes of the thread's copy.
    d.update = [calls] {
        ++calls->updates;
        auto& t = data::threadTable(data::tableNumber("S5RISK"));
        return t.put() == 0 ? 0 : 1;
    };
    d.erase = [calls] {
        // The attempt is counted before it may be refused. With failDeletes at 1 the first call
        // answers 1 and leaves the record, and the second one erases it.
        ++calls->deletes;
        if (calls->failDeletes > 0) {
            --calls->failDeletes;
            return 1;
        }
        auto& t = data::threadTable(data::tableNumber("S5RISK"));
        return t.erase() == 0 ? 0 : 1;
    };
    return d;
}

// A caller as a browse calls its form: the record in the buffer, the request in GLO:REQUEST.
template <class Form = lib::RecordForm>
void callForm(Calls* calls, long request, std::string code, int deleteMode = 0,
              lib::ViewRule rule = lib::ViewRule::Level)
{
    data::TableDirectory("", "S5RISK", 1, 0);
    auto& t = data::threadTable(data::tableNumber("S5RISK"));
    t.record().clear();
    // An insert passes no code and starts from a cleared buffer. The other requests fetch the
    // record by its key first, because the form works on what the buffer holds.
    if (!code.empty()) {
        t.record().setText("S5:KOD", code);
        ASSERT_EQ(t.get(t.description().keyIndex("S5:KNUM")), 0);
    }
    glo::thread().REQUEST = request;
    lib::FormDescription d = riskForm(calls, deleteMode);
    d.viewRule = rule;
    Form form(d);
    form.run();
    // The answer is in the thread's globals, so it is copied out here, on the form's own thread,
    // for the test to read from another.
    calls->response = glo::thread().RESPONSE;
    data::TableDirectory("", "S5RISK", 0, 0);
}

TEST_F(RiskForm, DeleteConfirmationAnsweredNoOpensNoWindow)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    // The message comes up while the program is starting, so its answer has to be scripted
    // beforehand. The three texts are the message, the button to press and the title.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "Нет",
                         "Подтвердите удаление");
    driver.start([calls] { callForm(calls.get(), 3, "1"); });
    // Confirms that the scripted question was really asked; without this a form that quietly did
    // nothing could pass the checks below.
    driver.verifyScriptDone();
    EXPECT_TRUE(driver.windowTitles().empty());
    // The answer 2 stands for a form given up, 1 for one completed. No erase call may have been
    // made in the first case.
    EXPECT_EQ(calls->response, 2);
    EXPECT_EQ(calls->deletes, 0);
    EXPECT_EQ(rowsInFile(driver).size(), 2u);
}

TEST_F(RiskForm, DeleteConfirmedDeletesWithoutAWindow)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    driver.start([calls] { callForm(calls.get(), 3, "1"); });
    EXPECT_TRUE(driver.windowTitles().empty());
    EXPECT_EQ(calls->response, 1);
    // The whole table is compared, so removing the wrong row or both rows would fail as well.
    EXPECT_EQ(rowsInFile(driver), (std::map<std::string, std::string>{{"2", "Средняя"}}));
}

TEST_F(RiskForm, DeleteModeTwoShowsTheRecordAndDeletesOnOk)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    // Delete mode 2 replaces the question with the form itself: the record is shown and OK is the
    // confirmation. No message is scripted for that reason.
    driver.start([calls] { callForm(calls.get(), 3, "2", 2); });
    auto w = driver.window("Удаление записи");
    EXPECT_EQ(w.text("?S5:KOD:PROMPT"), "Код риска:");
    EXPECT_EQ(w.value("?S5:KOD"), "2");
    EXPECT_EQ(w.value("?S5:NAME"), "Средняя");
    // Three fields with a prompt and an entry each take numbers 1 to 6, so OK is 7 and Cancel is
    // 8.
    EXPECT_EQ(w.number("?OK"), 7);
    EXPECT_EQ(w.number("?Cancel"), 8);
    EXPECT_EQ(w.text("?Cancel"), "Отменить");
    w.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Удаление записи"));
    EXPECT_EQ(calls->response, 1);
    EXPECT_EQ(rowsInFile(driver), (std::map<std::string, std::string>{{"1", "Низкая"}}));
}

TEST_F(RiskForm, ViewHasNoOkAndCancelAnswersTwo)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    // Request 0 is a view, which opens under its own title and hides OK, so Cancel is the way out
    // and the answer is 2.
    driver.start([calls] { callForm(calls.get(), 0, "1"); });
    auto w = driver.window("Только просмотр");
    EXPECT_TRUE(w.hidden("?OK"));
    w.press("?Cancel");
    EXPECT_EQ(calls->response, 2);
    EXPECT_EQ(calls->updates, 0);
}

TEST_F(RiskForm, ChangeWithoutEditsCompletesWithoutWriting)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    driver.start([calls] { callForm(calls.get(), 2, "1"); });
    driver.window("Редактирование записи").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(calls->response, 1);
    // OK on an unedited record counts as completed, yet the update routine is not called. The form
    // has to compare the record with what it loaded to know this.
    EXPECT_EQ(calls->updates, 0);
}

TEST_F(RiskForm, ChangeWritesTheEditedRecord)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    driver.start([calls] { callForm(calls.get(), 2, "1"); });
    driver.window("Редактирование записи").type("?S5:NAME", "Очень низкая").press("?OK");
    EXPECT_EQ(calls->response, 1);
    EXPECT_EQ(calls->updates, 1);
    // The file is read again after OK, so the check covers the stored row and not just the form's
    // buffer.
    EXPECT_EQ(rowsInFile(driver)["1"], "Очень низкая");
}

TEST_F(RiskForm, InsertAddsTheRecord)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    // The description has no routine for adding, so the new record is written by the form itself.
    driver.start([calls] { callForm(calls.get(), 1, ""); });
    auto w = driver.window("Добавление записи");
    w.type("?S5:KOD", "3").type("?S5:NAME", "Высокая").press("?OK");
    EXPECT_EQ(calls->response, 1);
    EXPECT_EQ(rowsInFile(driver)["3"], "Высокая");
}

TEST_F(RiskForm, InsertOfAnExistingCodeWarnsAndStaysOpen)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    driver.start([calls] { callForm(calls.get(), 1, ""); });
    auto w = driver.window("Добавление записи");
    // Code 2 is already seeded, so the add is refused by the unique key and the form must not
    // close.
    w.type("?S5:KOD", "2").type("?S5:NAME", "Дубль").press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    // The warning's controls are reached by number: 1 is its text and 6 its button, which is
    // pressed below to return to the form.
    EXPECT_EQ(warning.text(1), "Возникла ошибка при попытке добавлении записи.  УЖЕ ЕСТЬ !");
    EXPECT_EQ(warning.text(6), "Ok");
    warning.press(6);
    ASSERT_TRUE(driver.hasWindow("Добавление записи"));
    // The focus goes back to the code, the field to correct, and the typed name is kept. Retyping
    // the code as 4 is then enough to add the record, and row 2 keeps its old name.
    EXPECT_EQ(w.window().frame()->focusWidget(), w.widget("?S5:KOD"));
    EXPECT_EQ(w.value("?S5:NAME"), "Дубль");
    w.type("?S5:KOD", "4").press("?OK");
    EXPECT_EQ(calls->response, 1);
    EXPECT_EQ(rowsInFile(driver)["4"], "Дубль");
    EXPECT_EQ(rowsInFile(driver)["2"], "Средняя");
}

// ---- Input that no field ended ------------------------------------------------------------------

// OK takes what every entry shows, however the text came in and whatever pressed OK: here the
// accessibility interface's press, which moves no focus.
struct UnendedInput {
    const char* name;
    long request;
    bool accessible; // the text set through the accessibility interface, else typed keys
};

std::ostream& operator<<(std::ostream& out, const UnendedInput& c)
{
    return out << c.name;
}

// Inherits the risk table's fixture, so the rows 1 and 2 are seeded before each case as they are
// for the plain tests.
class UnendedInputForm : public RiskForm, public ::testing::WithParamInterface<UnendedInput> {};

TEST_P(UnendedInputForm, OkTakesTheLastFieldsText)
{
    auto calls = std::make_shared<Calls>();
    WindowDriver driver;
    const long request = GetParam().request;
    driver.start([calls, request] { callForm(calls.get(), request, request == 1 ? "" : "1"); });
    auto w = driver.window(request == 1 ? "Добавление записи" : "Редактирование записи");
    // An insert also needs a code, since a record without one is refused. It is entered in the
    // ordinary way, which leaves the name as the one field not ended.
    if (request == 1)
        w.type("?S5:KOD", "3");
    if (GetParam().accessible)
        w.setAccessibleValue("?S5:NAME", "Очень низкая");
    else
        w.typeWithoutLeaving("?S5:NAME", "Очень низкая");
    // An ordinary click could move the focus and so end the entry by itself. This press does not,
    // so the text reaches the record only if OK collects it.
    w.pressAccessibly("?OK");
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(calls->response, 1);
    EXPECT_EQ(rowsInFile(driver)[request == 1 ? "3" : "1"], "Очень низкая");
}

// Two ways of entering text are crossed with two requests, 2 for a change and 1 for an insert,
// which makes four cases.
INSTANTIATE_TEST_SUITE_P(Inputs, UnendedInputForm,
                         ::testing::Values(UnendedInput{"TypedChange", 2, false},
                                           UnendedInput{"AccessibleChange", 2, true},
                                           UnendedInput{"TypedInsert", 1, false},
                                           UnendedInput{"AccessibleInsert", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Records no list could show ----------------------------------------------------------------

// The code is S5RISK's only key, which leaves empty codes out: a record without one is refused.
class EmptyCodeForm : public RiskForm, public ::testing::WithParamInterface<long> {};

TEST_P(EmptyCodeForm, IsRefusedNamingTheFieldAndTheFormStaysOnIt)
{
    auto calls = std::make_shared<Calls>();
    WindowDriver driver;
    const long request = GetParam();
    driver.start([calls, request] { callForm(calls.get(), request, request == 1 ? "" : "1"); });
    auto w = driver.window(request == 1 ? "Добавление записи" : "Редактирование записи");
    // Typing an empty text blanks the code: on a change it removes the stored 1, on an insert it
    // leaves the field as empty as it was.
    w.type("?S5:KOD", "").type("?S5:NAME", "Без кода");
    // The message takes the field's prompt "Код риска:" and drops the colon.
    driver.expectMessage("Поле \"Код риска\" должно быть заполнено", "OK", "Сообщение");
    w.press("?OK");
    driver.verifyScriptDone();
    ASSERT_TRUE(w.isOpen());
    EXPECT_EQ(w.window().frame()->focusWidget(), w.widget("?S5:KOD"));
    // The refusal comes before any write: the update routine was not called and the file has no
    // row under an empty code.
    EXPECT_EQ(calls->updates, 0);
    EXPECT_EQ(rowsInFile(driver).count(""), 0u);
    // The same window accepts the record once the code is filled in. The name typed earlier is
    // still there, so it is stored under 7.
    w.type("?S5:KOD", "7").press("?OK");
    EXPECT_EQ(calls->response, 1);
    EXPECT_EQ(rowsInFile(driver)["7"], "Без кода");
}

// The parameters are long because the request is; the suffix makes the list match the fixture's
// parameter type.
INSTANTIATE_TEST_SUITE_P(Requests, EmptyCodeForm, ::testing::Values(1L, 2L),
                         [](const auto& info) { return info.param == 1 ? "Insert" : "Change"; });

// ---- Two stations on one record ----------------------------------------------------------------

// A station changes a risk class as its browse calls the form: the record read with change-watching,
// OK written through the table's own update routine.
void changeAsAStation(long* response, const std::string& code)
{
    data::TableDirectory("", "S5RISK", 1, 0);
    auto& t = data::threadTable(data::tableNumber("S5RISK"));
    t.record().clear();
    t.record().setText("S5:KOD", code);
    // watch() stands before the get so that this read is the watched one. It lets the later update
    // notice that another station has changed the record in between.
    t.watch();
    ASSERT_EQ(t.get(t.description().keyIndex("S5:KNUM")), 0);
    glo::thread().REQUEST = lib::request::Change;
    // The counters are local and their values go unread. They must still live until run() returns,
    // because the erase routine made by riskForm points to them.
    Calls calls;
    lib::FormDescription d = riskForm(&calls);
    // Replaces the counting routine with the table's real update, and the snapshot below goes with
    // it. A plain put would not test the conflict between stations.
    d.update = [] { return data::RIUpdate({static_cast<std::uint16_t>(data::tableNumber("S5RISK"))}, 1); };
    d.snapshot = [] { data::RISnap("S5RISK"); };
    lib::RecordForm(std::move(d)).run();
    *response = glo::thread().RESPONSE;
    data::TableDirectory("", "S5RISK", 0, 0);
}

// The risk class "2" opened for a change on two stations: program threads with a connection each.
std::pair<lib::DriverWindow, lib::DriverWindow> openOnTwoStations(WindowDriver& driver, long& first,
                                                                  long& second)
{
    // The answers are captured by reference and written when the forms end, so the caller's
    // variables must outlive both programs.
    driver.start([&first] { changeAsAStation(&first, "2"); });
    auto one = driver.window("Редактирование записи");
    // The second station reads the record while the first still has it open and unsaved. Both
    // therefore start from the same stored values, which is what makes the later OK a conflict.
    driver.start([&second] { changeAsAStation(&second, "2"); });
    auto two = driver.window("Редактирование записи");
    // Both windows have the same title; differing threads show that two forms were found and not
    // the same one twice.
    EXPECT_NE(one.thread(), two.thread());
    return {one, two};
}

TEST_F(RiskForm, AfterAnotherStationsChangeTheFormShowsWhatIsStoredAndOkLosesNothing)
{
    long first = -1, second = -1;
    WindowDriver driver;
    auto [one, two] = openOnTwoStations(driver, first, second);
    // The first station wins: its write succeeds, so the record the second one holds is out of
    // date.
    one.type("?S5:NAME", "Средняя (станция 1)").press("?OK");
    EXPECT_EQ(first, 1);
    two.type("?S5:NAME", "Средняя (станция 2)").press("?OK");
    driver.window("Ошибка при обновлении записи").press("Ok");
    ASSERT_TRUE(two.isOpen());
    // After the refused update the form shows the stored record, so the second station's own
    // typing is gone from the entry.
    EXPECT_EQ(two.value("?S5:NAME"), "Средняя (станция 1)");
    EXPECT_EQ(two.value("?S5:KOD"), "2");
    // Nothing was edited since the reload, so OK completes with answer 1 and the first station's
    // name stays in the file.
    two.press("?OK");
    EXPECT_FALSE(two.isOpen());
    EXPECT_EQ(second, 1);
    EXPECT_EQ(rowsInFile(driver)["2"], "Средняя (станция 1)");
}

TEST_F(RiskForm, AfterAnotherStationsChangeAnEditOfWhatIsShownIsWritten)
{
    long first = -1, second = -1;
    WindowDriver driver;
    auto [one, two] = openOnTwoStations(driver, first, second);
    one.type("?S5:MES", "Описание станции 1").press("?OK");
    // The stations edit different fields, yet the second update is refused too: the conflict
    // concerns the record, not a single field.
    two.type("?S5:NAME", "Средняя (станция 2)").press("?OK");
    driver.window("Ошибка при обновлении записи").press("Ok");
    // The name is back to its stored value and the other station's description has arrived, so the
    // edit has to be typed anew on top of it.
    EXPECT_EQ(two.value("?S5:NAME"), "Средняя");
    EXPECT_EQ(two.value("?S5:MES"), "Описание станции 1");
    two.type("?S5:NAME", "Средняя (станция 2)").press("?OK");
    EXPECT_EQ(second, 1);
    EXPECT_EQ(rowsInFile(driver)["2"], "Средняя (станция 2)");
    // The helper that lists rows reads code and name only, so the description is fetched by key
    // here. It must have survived the second station's write.
    driver.start([] {
        data::TableDirectory("", "S5RISK", 1, 0);
        auto& t = data::threadTable(data::tableNumber("S5RISK"));
        t.record().setText("S5:KOD", "2");
        ASSERT_EQ(t.get(t.description().keyIndex("S5:KNUM")), 0);
        EXPECT_EQ(testdata::fieldText(t, "S5:MES"), "Описание станции 1");
        data::TableDirectory("", "S5RISK", 0, 0);
    });
}

// A form whose table is numbered by the program: the insert is added before the form shows.
class NumberedForm : public lib::RecordForm {
public:
    using lib::RecordForm::RecordForm;

protected:
    bool primeInsert() override
    {
        // Code 9 is free, as the fixture seeds 1 and 2, so the add below can succeed.
        record().setText("S5:KOD", "9");
        if (table().add() != 0)
            return false;
        // The copy is saved after the add has succeeded, so it reflects the record as it was
        // added. If the add fails, the method answers false before this point.
        saveCopy();
        RQ = lib::request::Change;
        return true;
    }
};

TEST_F(RiskForm, InsertAddedInAdvanceIsRemovedOnCancel)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    driver.start([calls] { callForm<NumberedForm>(calls.get(), 1, ""); });
    auto w = driver.window("Добавление записи");
    EXPECT_EQ(w.value("?S5:KOD"), "9");
    // The row is already in the file while the window is open, and Cancel has to take it out again
    // through the erase routine.
    EXPECT_EQ(rowsInFile(driver).count("9"), 1u);
    w.press("?Cancel");
    EXPECT_EQ(calls->response, 2);
    EXPECT_EQ(calls->deletes, 1);
    EXPECT_EQ(rowsInFile(driver).count("9"), 0u);
}

TEST_F(RiskForm, InsertAddedInAdvanceIsWrittenOnOkEvenUnchanged)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    driver.start([calls] { callForm<NumberedForm>(calls.get(), 1, ""); });
    driver.window("Добавление записи").press("?OK");
    EXPECT_EQ(calls->response, 1);
    // A plain change without edits skips the update routine; a record added in advance goes
    // through it once even so.
    EXPECT_EQ(calls->updates, 1);
    EXPECT_EQ(rowsInFile(driver).count("9"), 1u);
}

TEST_F(RiskForm, FailedRemovalOfTheAddedRecordKeepsTheWindowOpen)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    // One refusal is set up: the first close calls the erase routine, gets 1 and must leave the
    // window open; the second close removes the record and ends with 2.
    calls->failDeletes = 1;
    driver.start([calls] { callForm<NumberedForm>(calls.get(), 1, ""); });
    auto w = driver.window("Добавление записи");
    w.close();
    ASSERT_TRUE(driver.hasWindow("Добавление записи"));
    w.close();
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    EXPECT_EQ(calls->response, 2);
    EXPECT_EQ(rowsInFile(driver).count("9"), 0u);
}

TEST_F(RiskForm, WithoutTheRightInsertAndDeleteEndAtOnce)
{
    // An empty right bars both requests before a window or a question appears. The answer is 0,
    // neither completed nor cancelled, and both seeded rows stay.
    glo::currentGroup().DICT = "";
    for (long request : {1L, 3L}) {
        WindowDriver driver;
        auto calls = std::make_shared<Calls>();
        driver.start([calls, request] { callForm(calls.get(), request, request == 3 ? "1" : ""); });
        EXPECT_TRUE(driver.windowTitles().empty());
        EXPECT_EQ(calls->response, 0);
        EXPECT_EQ(rowsInFile(driver).size(), 2u);
    }
}

TEST_F(RiskForm, WithoutTheRightAChangeOnlyShows)
{
    // A blank counts as no right, just like the empty text in the test above. A change still
    // opens, under its usual title, but works as a view.
    glo::currentGroup().DICT = " ";
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    driver.start([calls] { callForm(calls.get(), 2, "1"); });
    auto w = driver.window("Редактирование записи");
    w.type("?S5:NAME", "Другая").press("?OK");
    ASSERT_TRUE(driver.hasWindow("Редактирование записи")); // a view completes nothing
    w.press("?Cancel");
    EXPECT_EQ(calls->updates, 0);
    // The typed name was not written, and leaving by Cancel gives the answer of a form given up.
    EXPECT_EQ(calls->response, 2);
    EXPECT_EQ(rowsInFile(driver)["1"], "Низкая");
}

TEST_F(RiskForm, OtherLevelsOnlyShow)
{
    // Here the level decides and not the right: the change request opens under the title of a view
    // with OK hidden.
    glo::process().LEVEL = "CENTER1";
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    driver.start([calls] { callForm(calls.get(), 2, "1"); });
    auto w = driver.window("Просмотр");
    EXPECT_TRUE(w.hidden("?OK"));
    w.press("?Cancel");
    EXPECT_EQ(calls->response, 2);
}

// Away from the centre a form under a level rule neither adds nor deletes, and shows and asks
// nothing (as a request refused for rights); a form without the rule still asks and opens.
TEST_F(RiskForm, ALevelRuleRefusesInsertAndDeleteAwayFromTheCentre)
{
    glo::process().LEVEL = "REGION";
    for (lib::ViewRule rule : {lib::ViewRule::Level, lib::ViewRule::LevelOrView, lib::ViewRule::None}) {
        for (long request : {1L, 3L}) {
            // Six combinations are run. The two level rules refuse insert and delete with answer
            // 0; without a rule the delete asks its question and the insert opens its window.
            const bool refused = rule != lib::ViewRule::None;
            WindowDriver driver;
            auto calls = std::make_shared<Calls>();
            if (!refused && request == 3)
                driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "Нет",
                                     "Подтвердите удаление");
            driver.start(
                [calls, request, rule] { callForm(calls.get(), request, request == 3 ? "1" : "", 0, rule); });
            driver.verifyScriptDone();
            // The window exists only for an insert without a rule, and it is closed here so that
            // the check for no open windows holds for all six combinations.
            if (!refused && request == 1)
                driver.window("Добавление записи").press("?Cancel");
            EXPECT_TRUE(driver.windowTitles().empty());
            EXPECT_EQ(driver.messagesShown().size(), !refused && request == 3 ? 1u : 0u);
            // When not refused, the delete is answered "Нет" and the insert is cancelled, so both
            // end with 2 and the table keeps its two rows.
            EXPECT_EQ(calls->response, refused ? 0 : 2) << int(rule) << " " << request;
            EXPECT_EQ(calls->deletes, 0);
            EXPECT_EQ(rowsInFile(driver).size(), 2u);
        }
    }
}

// ---- Insert numbering ------------------------------------------------------------------------

// Adds numbered rows to a table: each row's fields by label.
void addRows(WindowDriver& driver, const std::string& label,
             const std::vector<std::map<std::string, std::string>>& rows)
{
    // The rows are added in the order given, and the tests below rely on that order when they
    // compare whole columns.
    driver.start([label, rows] {
        data::TableDirectory("", label, 1, 0);
        auto& t = data::threadTable(data::tableNumber(label));
        for (const auto& row : rows) {
            t.record().clear();
            for (const auto& [field, value] : row)
                t.record().setText(field, value);
            ASSERT_EQ(t.add(), 0);
        }
        data::TableDirectory("", label, 0, 0);
    });
}

// The values of one field of every row, in file order.
std::vector<std::string> column(WindowDriver& driver, const std::string& label, const std::string& field)
{
    auto values = std::make_shared<std::vector<std::string>>();
    driver.start([label, field, values] {
        data::TableDirectory("", label, 1, 0);
        auto& t = data::threadTable(data::tableNumber(label));
        // The walk uses no key, so values come back in the order the rows were added: 3, 17, 5 and
        // not sorted.
        t.setStart();
        while (t.next() == 0) {
            std::string v;
            t.record().text(field, v);
            values->push_back(std::string(rt::clip(v)));
        }
        data::TableDirectory("", label, 0, 0);
    });
    return *values;
}

void callNumbered(Calls* calls, lib::FormDescription d)
{
    data::TableDirectory("", d.table, 1, 0);
    // The buffer is emptied so that the number and the parent in the new record can come only from
    // the form's own preparation.
    data::threadTable(data::tableNumber(d.table)).record().clear();
    glo::thread().REQUEST = 1;
    d.update = [calls, label = d.table] {
        ++calls->updates;
        return data::threadTable(data::tableNumber(label)).put() == 0 ? 0 : 1;
    };
    d.erase = [calls, label = d.table] {
        ++calls->deletes;
        return data::threadTable(data::tableNumber(label)).erase() == 0 ? 0 : 1;
    };
    // The label is copied first because the description is moved into the form on the next line,
    // and the table still has to be closed by name afterwards.
    const std::string label = d.table;
    lib::RecordForm(std::move(d)).run();
    calls->response = glo::thread().RESPONSE;
    data::TableDirectory("", label, 0, 0);
}

lib::FormDescription purposes()
{
    lib::FormDescription d;
    d.table = "BB8";
    d.rightsArea = "DICT";
    d.fields = {{"Номер:", "B8:NUM"}, {"Наименование:", "B8:NAME"}};
    // Pairs a key with the field to number: the next number is taken from the end of that key and
    // put into the field.
    d.numbering = {{"B8:KNUM", "B8:NUM"}};
    return d;
}

TEST_F(RiskForm, NumberingOfAnEmptyTableStartsAtOneAndCancelRemovesIt)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    driver.start([calls] { callNumbered(calls.get(), purposes()); });
    auto w = driver.window("Добавление записи");
    EXPECT_EQ(w.value("?B8:NUM"), "1");
    // The number is in the file while the window is still open, so another program counting on
    // from the last number would already see it.
    EXPECT_EQ(column(driver, "BB8", "B8:NUM"), std::vector<std::string>{"1"});
    w.press("?Cancel");
    EXPECT_EQ(calls->response, 2);
    EXPECT_TRUE(column(driver, "BB8", "B8:NUM").empty());
}

TEST_F(RiskForm, ARecordARunningProgramAddedInAdvanceStaysWhenAListOpens)
{
    WindowDriver driver;
    auto calls = std::make_shared<Calls>();
    driver.start([calls] { callNumbered(calls.get(), purposes()); });
    auto w = driver.window("Добавление записи");
    // A second program does what a list does on opening: it clears away inserts left unfinished.
    // The record of the form still open must not be taken for one of them.
    driver.start([] {
        data::TableDirectory("", "BB8", 1, 0);
        lib::removeUnfinishedInserts(data::threadTable(data::tableNumber("BB8")));
        data::TableDirectory("", "BB8", 0, 0);
    });
    EXPECT_EQ(column(driver, "BB8", "B8:NUM"), std::vector<std::string>{"1"});
    // The form finishes normally afterwards, which it could not do if its record had been removed
    // beneath it.
    w.type("?B8:NAME", "Новое").press("?OK");
    EXPECT_EQ(calls->response, 1);
    EXPECT_EQ(column(driver, "BB8", "B8:NAME"), std::vector<std::string>{"Новое"});
}

TEST_F(RiskForm, NumberingFollowsTheLastNumber)
{
    WindowDriver driver;
    // The highest number is not in the last row. Following the key gives 17 + 1 = 18, while
    // counting from the last row added would give 6.
    addRows(driver, "BB8", {{{"B8:NUM", "3"}}, {{"B8:NUM", "17"}}, {{"B8:NUM", "5"}}});
    auto calls = std::make_shared<Calls>();
    driver.start([calls] { callNumbered(calls.get(), purposes()); });
    driver.window("Добавление записи").type("?B8:NAME", "Новое").press("?OK");
    EXPECT_EQ(calls->response, 1);
    EXPECT_EQ(calls->updates, 1);
    EXPECT_EQ(column(driver, "BB8", "B8:NUM"), (std::vector<std::string>{"3", "17", "5", "18"}));
    EXPECT_EQ(column(driver, "BB8", "B8:NAME").back(), "Новое");
}

TEST_F(RiskForm, NumberingInsideAParentCountsOnlyItsRecords)
{
    WindowDriver driver;
    addRows(driver, "S7ED",
            {{{"S7:PPG", "1"}, {"S7:PP", "1"}},
             {{"S7:PPG", "1"}, {"S7:PP", "2"}},
             {{"S7:PPG", "2"}, {"S7:PP", "1"}}});
    // Parent 1 already holds numbers 1 and 2, so its next is 3; parent 3 has no records and starts
    // at 1. The row of parent 2 must influence neither.
    for (const char* parent : {"1", "3"}) {
        auto calls = std::make_shared<Calls>();
        driver.start([calls, parent] {
            lib::FormDescription d;
            d.table = "S7ED";
            d.fields = {{"Номер:", "S7:PP"}, {"Наименование:", "S7:NAME"}};
            d.numbering = {{"S7:KPP", "S7:PP"}};
            // Sets the parent in the new record. The numbering depends on it, since the number is
            // sought among the records with the same parent.
            d.setParent = [parent](rt::Record& r) { r.setText("S7:PPG", parent); };
            callNumbered(calls.get(), d);
        });
        auto w = driver.window("Добавление записи");
        EXPECT_EQ(w.value("?S7:PP"), std::string(parent) == "1" ? "3" : "1");
        w.press("?OK");
        EXPECT_EQ(calls->response, 1);
    }
    // Read together, the two columns give the rows in file order: the three seeded ones first,
    // then 3 under parent 1 and 1 under parent 3.
    EXPECT_EQ(column(driver, "S7ED", "S7:PPG"), (std::vector<std::string>{"1", "1", "2", "1", "3"}));
    EXPECT_EQ(column(driver, "S7ED", "S7:PP"), (std::vector<std::string>{"1", "2", "1", "3", "1"}));
}

} // namespace
