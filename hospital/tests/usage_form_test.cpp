// The usage entry form UPAA156 on the hospital fixture, driven as a user drives it: a new entry's
// defaults, the refusals of OK, and the device's running total after an insert, a change and a
// delete, written without the caller's unsaved edits of the device.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/hospital_fixture.h"

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital {
namespace {

using testing::Values;
using testing::id::Ventilator;

// The copy belongs to the calling thread, so this must run on the program thread that runs the
// form. There it is the same buffer the form works on, which is how tests hand records over and
// see what comes back.
rt::TableCopy& table(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

// Clipped so that a field compares equal to a plain literal, and copied because the text it is cut
// from is local.
std::string fieldText(const rt::Record& r, const std::string& label)
{
    std::string out;
    r.text(label, out);
    return std::string(rt::clip(out));
}

// The entry is always the ventilator's, with a count of 1. Dates are day numbers as text, as day
// returns them, and an empty tek leaves the entry without a meter reading.
Values entry(const std::string& dt, const std::string& dk, const std::string& nsm, const std::string& sum,
             const std::string& tek = "")
{
    return {{"AA156:IDMT", Ventilator}, {"AA156:DT", dt},      {"AA156:DK", dk},  {"AA156:NSM", nsm},
            {"AA156:KOL", "1"},         {"AA156:SUMCLI", sum}, {"AA156:TEK", tek}};
}

// Day numbers fall in 2026, in March unless a month is given, so day(20) matches the clock that
// the tests fix at 20 March 2026.
std::string day(int d, int m = 3)
{
    return std::to_string(rt::dayNumber(2026, m, d));
}

// On a program thread: the device and log tables opened, the ventilator read into the AA15 buffer.
rt::TableCopy& openVentilator()
{
    data::TableDirectory("", "AA15", 1, 0);
    data::TableDirectory("", "AA156", 1, 0);
    rt::TableCopy& aa15 = table("AA15");
    aa15.record().clear();
    aa15.record().setText("AA15:IDMT", Ventilator);
    // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
    // that returns a reference.
    EXPECT_EQ(aa15.get(aa15.description().keyIndex("AA15:KIDMT")), 0);
    return aa15;
}

// Undoes the two opens of openVentilator in reverse order, and must run on the same thread.
void closeTables()
{
    data::TableDirectory("", "AA156", 0, 0);
    data::TableDirectory("", "AA15", 0, 0);
}

class UsageFormTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp(app::programParts());
        glo::process().LEVEL = "LPU";
        testing::writeHospital();
    }
    void TearDown() override { tearDown(); }

    // The stored ventilator's running total.
    static void deviceTotal(lib::WindowDriver& driver, const std::string& total)
    {
        // Runs to its end before the next step of the test, as no window opens in it.
        driver.start([total] {
            data::TableDirectory("", "AA15", 1, 0);
            rt::TableCopy& aa15 = table("AA15");
            aa15.record().clear();
            aa15.record().setText("AA15:IDMT", Ventilator);
            // The whole record is read before the total is changed, because put writes the buffer
            // back and the other fields must keep their stored values.
            ASSERT_EQ(aa15.get(aa15.description().keyIndex("AA15:KIDMT")), 0);
            aa15.record().setText("AA15:SUMALL", total);
            ASSERT_EQ(aa15.put(), 0);
            data::TableDirectory("", "AA15", 0, 0);
        });
    }

    // Starts the form on the ventilator as the log calls it; `unsaved` is put into the device's
    // buffer before the call, as a card holding an edit would. The entry `current` (an index into
    // the device's entries, newest first) stands in the AA156 buffer for a change or delete.
    void start(lib::WindowDriver& driver, long request, int current = -1, Values unsaved = {},
               std::shared_ptr<Values> buffer = nullptr)
    {
        // Everything is captured by value: the form stays open after start returns, and the lambda
        // still needs the buffer pointer once the form has closed.
        driver.start([request, current, unsaved, buffer] {
            rt::TableCopy& aa15 = openVentilator();
            // Set after the read, which would overwrite them, and not written to the file here.
            // They live in the buffer alone when the form is called.
            for (const auto& [field, value] : unsaved)
                aa15.record().setText(field, value);
            // The default of -1 leaves the AA156 buffer alone, as an insert needs no current
            // entry.
            if (current >= 0) {
                rt::TableCopy& aa156 = table("AA156");
                aa156.setStart(aa156.description().keyIndex("AA156:KMDT"));
                // Index 0 takes one step and lands on the newest entry; index 1 takes two.
                for (int i = 0; i <= current; ++i)
                    ASSERT_EQ(aa156.next(), 0);
            }
            glo::thread().REQUEST = request;
            UPAA156();
            // UPAA156 returns when the form has closed, so the copy shows the caller's buffer as
            // the form left it. A test may read it only after that.
            if (buffer)
                *buffer = {{"AA15:NAMEMT", fieldText(aa15.record(), "AA15:NAMEMT")},
                           {"AA15:SUMALL", fieldText(aa15.record(), "AA15:SUMALL")}};
            closeTables();
        });
    }

    // The stored device's name and total, and its entries as "start-end shift time".
    struct Stored {
        std::string name, total;
        std::vector<std::string> entries;
    };
    Stored stored(lib::WindowDriver& driver)
    {
        auto out = std::make_shared<Stored>();
        driver.start([out] {
            // Reads the device afresh from the file, so the result is what was stored and not what
            // a caller held in its buffer.
            rt::TableCopy& aa15 = openVentilator();
            out->name = fieldText(aa15.record(), "AA15:NAMEMT");
            out->total = fieldText(aa15.record(), "AA15:SUMALL");
            rt::TableCopy& aa156 = table("AA156");
            aa156.setStart(aa156.description().keyIndex("AA156:KMDT"));
            // Any result other than 0 ends the walk, the end of the entries included.
            while (aa156.next() == 0) {
                const rt::Record& r = aa156.record();
                // An entry of 20 March on shift 1 with 60 of operating time gives the day number
                // twice around a dash, then " 1 60".
                out->entries.push_back(fieldText(r, "AA156:DT") + "-" + fieldText(r, "AA156:DK") + " " +
                                       fieldText(r, "AA156:NSM") + " " + fieldText(r, "AA156:SUMCLI"));
            }
            closeTables();
        });
        return *out;
    }
};

TEST_F(UsageFormTest, FirstEntryIsTodayShiftOneAndNeedsOperatingTime)
{
    lib::WindowDriver driver;
    // The clock is fixed before the form opens, since the form takes its default dates from it.
    driver.fixClock(rt::dayNumber(2026, 3, 20), rt::timeNumber(10, 0, 0));
    start(driver, glo::request::Insert);
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?AA156:DT"), day(20));
    EXPECT_EQ(form.value("?AA156:DK"), day(20));
    EXPECT_EQ(form.value("?NSM"), "1");
    EXPECT_EQ(form.value("?KOL"), "1");
    EXPECT_EQ(form.text("?NSM:PROMPT"), "Номер смены:");
    EXPECT_TRUE(form.hidden("?SNEPR"));
    // No operating time: refused without a message.
    form.press("?OK");
    EXPECT_TRUE(form.isOpen());
    // Checks that the refusal is silent: the form just stays open, unlike the overlap and missing
    // reason cases below, which show a message.
    EXPECT_TRUE(driver.messagesShown().empty());
    form.type("?AA156:SUMCLI", "60");
    form.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    const Stored s = stored(driver);
    EXPECT_EQ(s.total, "60");
    EXPECT_EQ(s.entries, (std::vector<std::string>{day(20) + "-" + day(20) + " 1 60"}));
}

TEST_F(UsageFormTest, NextEntryStartsOnTheLastEndWithTheLastReading)
{
    // The form must go on from the entry that ends on the 10th with reading 1500, not from the one
    // that ends on the 1st with 900.
    seed("AA156", {entry(day(1), day(10), "5", "500", "1500"), entry(day(1), day(1), "1", "10", "900")});
    lib::WindowDriver driver;
    driver.fixClock(rt::dayNumber(2026, 3, 20), rt::timeNumber(10, 0, 0));
    start(driver, glo::request::Insert);
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?AA156:DT"), day(10));
    EXPECT_EQ(form.value("?AA156:DK"), day(10));
    EXPECT_EQ(form.value("?AA156:PRED"), "1500");
    EXPECT_EQ(form.value("?AA156:TEK"), "1500");
    EXPECT_EQ(form.value("?AA156:SUMCLI"), "0");
    // A reading typed below the previous one is raised to it, with no operating time.
    form.type("?AA156:TEK", "1400");
    EXPECT_EQ(form.value("?AA156:TEK"), "1500");
    EXPECT_EQ(form.value("?AA156:SUMCLI"), "0");
    // The time typed moves the current reading with it.
    form.type("?AA156:SUMCLI", "60");
    // Reading and time are tied both ways: 1500 before plus 60 typed gives 1560, while the reading
    // typed as 1400 above was lifted to 1500 and left 0.
    EXPECT_EQ(form.value("?AA156:TEK"), "1560");
    // The 10th holds a period already.
    driver.expectMessage("Пересечение рабочего периода!", "OK");
    form.press("?OK");
    EXPECT_TRUE(form.isOpen());
    // The next day; the time follows the readings.
    form.press("?BP1");
    EXPECT_EQ(form.value("?AA156:DT"), day(11));
    EXPECT_EQ(form.value("?AA156:DK"), day(11));
    EXPECT_EQ(form.value("?AA156:SUMCLI"), "60");
    form.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    // The seeded entries add up to 510 but were written straight to the table, so the device's
    // total counts just the 60 entered through the form.
    EXPECT_EQ(stored(driver).total, "60");
}

TEST_F(UsageFormTest, CountsTypedIntoTheSpinsGiveTheAverage)
{
    lib::WindowDriver driver;
    start(driver, glo::request::Insert);
    auto form = driver.window("Добавление записи");
    // The time is the minutes of one use times the count: 20 x 1 = 20, then 20 x 3 = 60, and 20 x
    // 4 = 80 after the arrow.
    form.type("?AA156:MINCLI", "20");
    EXPECT_EQ(form.value("?AA156:SUMCLI"), "20");
    form.type("?KOL", "3");
    EXPECT_EQ(form.value("?AA156:SUMCLI"), "60");
    // The spin's arrow runs the rule as typing does.
    form.key("?KOL", rt::key::Up);
    EXPECT_EQ(form.value("?KOL"), "4");
    EXPECT_EQ(form.value("?AA156:SUMCLI"), "80");
    form.press("?Cancel");
}

TEST_F(UsageFormTest, DowntimeNeedsAReason)
{
    lib::WindowDriver driver;
    start(driver, glo::request::Insert);
    auto form = driver.window("Добавление записи");
    // Downtime sets the count to 0 and locks it, and opens the reason for typing.
    form.check("?AA156:RNR");
    EXPECT_TRUE(form.enabled("?AA156:PRICHINA"));
    EXPECT_FALSE(form.enabled("?KOL"));
    EXPECT_EQ(form.value("?KOL"), "0");
    driver.expectMessage("Нет причины!", "OK");
    form.press("?OK");
    EXPECT_TRUE(form.isOpen());
    // With a reason given, OK accepts the entry though no operating time was entered, which a
    // working entry would be refused for.
    form.type("?AA156:PRICHINA", "Ремонт").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
}

TEST_F(UsageFormTest, ReasonChosenFromTheListLocksTheTypedReason)
{
    // The reasons list stands in: it offers reason 3 on the code it was opened on.
    auto primed = std::make_shared<std::string>();
    // Registered before the button is pressed. It runs on the form's thread, so the PPROST buffer
    // it reads and fills is the one the form uses.
    lib::registerProcedure("BRPPROST", [primed] {
        rt::TableCopy& reasons = table("PPROST");
        *primed = fieldText(reasons.record(), "PP:PP");
        reasons.record().setText("PP:PP", "3");
        reasons.record().setText("PP:NAME", "Плановое техническое обслуживание");
        glo::thread().RESPONSE = 1;
    });
    lib::WindowDriver driver;
    start(driver, glo::request::Insert);
    auto form = driver.window("Добавление записи");
    form.check("?AA156:RNR").press("?BPR");
    // A new entry has no reason yet, so the list is opened on code 0.
    EXPECT_EQ(*primed, "0");
    EXPECT_EQ(form.value("?AA156:PRICHINA"), "Плановое техническое обслуживание");
    EXPECT_FALSE(form.enabled("?AA156:PRICHINA"));
    // Clears the chosen reason, and with it the lock on typing.
    form.press("?BUTTON6");
    EXPECT_EQ(form.value("?AA156:PRICHINA"), "");
    EXPECT_TRUE(form.enabled("?AA156:PRICHINA"));
}

TEST_F(UsageFormTest, ChangeMovesTheTotalByTheDifference)
{
    seed("AA156", {entry(day(1), day(1), "1", "50")});
    lib::WindowDriver driver;
    // The total differs from the entry's 50 on purpose of the check: moving by the difference
    // gives 100 + (80 - 50) = 130, while a fresh sum of the entries would give 80.
    deviceTotal(driver, "100");
    start(driver, glo::request::Change, 0);
    auto form = driver.window("Редактирование записи");
    form.type("?AA156:SUMCLI", "80").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(stored(driver).total, "130");
}

TEST_F(UsageFormTest, DeleteNeverLeavesTheTotalBelowZero)
{
    seed("AA156", {entry(day(1), day(1), "1", "50")});
    lib::WindowDriver driver;
    // Less than the entry being deleted: 30 - 50 would be -20, and the total must stop at 0.
    deviceTotal(driver, "30");
    // Has to be set before start, because a delete asks at once and opens no form that the test
    // could work first.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK");
    start(driver, glo::request::Delete, 0);
    const Stored s = stored(driver);
    EXPECT_EQ(s.total, "0");
    EXPECT_TRUE(s.entries.empty());
}

TEST_F(UsageFormTest, TheTotalIsStoredWithoutTheCallersUnsavedEdits)
{
    auto buffer = std::make_shared<Values>();
    lib::WindowDriver driver;
    deviceTotal(driver, "100");
    driver.fixClock(rt::dayNumber(2026, 3, 20), rt::timeNumber(10, 0, 0));
    start(driver, glo::request::Insert, -1, {{"AA15:NAMEMT", "Изменено на карточке"}}, buffer);
    auto form = driver.window("Добавление записи");
    form.type("?AA156:SUMCLI", "20").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    // The buffer gets the new total, 100 + 20 = 120, and keeps the edited name. The stored record
    // below has the same total with the old name, so the form may not simply write the caller's
    // buffer out.
    EXPECT_EQ(*buffer, (Values{{"AA15:NAMEMT", "Изменено на карточке"}, {"AA15:SUMALL", "120"}}));
    const Stored s = stored(driver);
    EXPECT_EQ(s.total, "120");
    EXPECT_EQ(s.name, "Аппарат ИВЛ");
}

struct StaffCase {
    int row;
    const char* worker; // the name ?BFIO puts into the entry
    const char* number;
    // Whether the surname cell is drawn in colour 255, both plain and selected.
    bool red;
};

TEST_F(UsageFormTest, TheStaffListGivesTheWorkerWithInitialsAndMarksTheDismissed)
{
    auto person = [](const char* idu, const char* fio, const char* im, const char* otech) {
        return Values{{"AA13:IDU", idu},
                      {"AA13:FIO", fio},
                      {"AA13:IM", im},
                      {"AA13:OTECH", otech},
                      {"AA13:IDV", std::string("V-") + idu}};
    };
    // A duv of "0" stands for an appointment that still runs; a day number is the day it ended.
    auto appointment = [](const char* idu, const std::string& ido, const std::string& duv) {
        return Values{{"AA131:IDU", idu},
                      {"AA131:IDO", ido},
                      {"AA131:ID", testing::id::CityHospital},
                      {"AA131:DUV", duv}};
    };
    seed("AA13", {person("P1", "Сидоров", "Пётр", "Ильич"), person("P2", "Иванов", "Олег", "Петрович"),
                  person("P3", "Андреев", "Ян", ""), person("P4", "Петров", "", "")});
    // These rows tie workers to devices. The monitor's row for P1 must not show up in the
    // ventilator's list, which keeps four rows.
    seed("AA132", {{{"AA132:IDMT", Ventilator}, {"AA132:IDU", "P1"}},
                   {{"AA132:IDMT", Ventilator}, {"AA132:IDU", "P2"}},
                   {{"AA132:IDMT", Ventilator}, {"AA132:IDU", "P3"}},
                   {{"AA132:IDMT", Ventilator}, {"AA132:IDU", "P4"}},
                   {{"AA132:IDMT", testing::id::Monitor}, {"AA132:IDU", "P1"}}});
    // Sidorov left the surgery; Andreev left another department and still works in the surgery.
    seed("AA131",
         {appointment("P1", testing::id::Surgery, day(5)), appointment("P2", testing::id::Surgery, "0"),
          appointment("P3", testing::id::Intensive, day(5)), appointment("P3", testing::id::Surgery, "0")});
    lib::WindowDriver driver;
    start(driver, glo::request::Insert);
    auto form = driver.window("Добавление записи");
    EXPECT_FALSE(form.hidden("?Q:BR"));
    EXPECT_FALSE(form.hidden("?BFIO"));
    // Sorted by surname, not in the order seeded: P3, P2, P4, P1.
    EXPECT_EQ(form.rows("?Q:BR"), (std::vector<std::vector<std::string>>{
                                      {"Андреев", "Ян", "", "P3", Ventilator, "V-P3"},
                                      {"Иванов", "Олег", "Петрович", "P2", Ventilator, "V-P2"},
                                      {"Петров", "", "", "P4", Ventilator, "V-P4"},
                                      {"Сидоров", "Пётр", "Ильич", "P1", Ventilator, "V-P1"}}));
    // Rows count from 1. Initials follow the names that exist: two give "О.П.", a first name alone
    // gives "Я" without a dot, and none leaves the bare surname. Петров has no appointment at all
    // and is still not marked.
    const StaffCase cases[] = {
        {1, "Андреев Я", "V-P3", false},
        {2, "Иванов О.П.", "V-P2", false},
        {3, "Петров", "V-P4", false},
        {4, "Сидоров П.И.", "V-P1", true},
    };
    const int list = form.number("?Q:BR");
    for (const StaffCase& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(form.window().cellStyle(list, c.row, 1).text == 255, c.red);
        EXPECT_EQ(form.window().cellStyle(list, c.row, 1).selectedText == 255, c.red);
        // The colour stays in the first column, even on the row of the dismissed worker.
        EXPECT_EQ(form.window().cellStyle(list, c.row, 2).text == 255, false);
        // Each pass overwrites the worker of the one before, so the entry saved after the loop
        // carries row 4, Сидоров.
        form.choose("?Q:BR", c.row).press("?BFIO");
        EXPECT_EQ(form.value("?AA156:FIO"), c.worker);
    }
    form.type("?AA156:SUMCLI", "20").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    auto stored = std::make_shared<std::string>();
    driver.start([stored] {
        data::TableDirectory("", "AA156", 1, 0);
        rt::TableCopy& aa156 = table("AA156");
        aa156.setStart(aa156.description().keyIndex("AA156:KMDT"));
        ASSERT_EQ(aa156.next(), 0);
        *stored = fieldText(aa156.record(), "AA156:FIO") + "|" + fieldText(aa156.record(), "AA156:IDV");
        data::TableDirectory("", "AA156", 0, 0);
    });
    // The worker's number is stored along with the name, and a dismissed worker can still be
    // entered.
    EXPECT_EQ(*stored, "Сидоров П.И.|V-P1");
}

TEST_F(UsageFormTest, WithoutPermittedStaffTheListAndItsButtonAreHidden)
{
    lib::WindowDriver driver;
    start(driver, glo::request::Insert);
    auto form = driver.window("Добавление записи");
    // No AA132 rows are seeded here, so the device has nobody to offer; the name can still be
    // typed by hand.
    EXPECT_TRUE(form.hidden("?Q:BR"));
    EXPECT_TRUE(form.hidden("?BFIO"));
    form.type("?AA156:FIO", "Кузнецов К.К.");
    EXPECT_EQ(form.value("?AA156:FIO"), "Кузнецов К.К.");
    form.press("?Cancel");
}

} // namespace
} // namespace hospital
