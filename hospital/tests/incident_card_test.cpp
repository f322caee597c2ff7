// The incident card UPAA3 on the hospital fixture, with stand-ins for the incident directories and
// the permitted staff list: the default date, the four kinds of code OK needs, the worker's name
// with initials and a view that still opens the directories.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/device_window_test.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hospital::incident_card {
namespace {

using hospital::testing::id::Ventilator;

// What the stand-ins answer and how often they were opened.
struct StandIns {
    long code = 0;                   // the code chosen in directories 1 and 2
    std::string fio, im, otech, idv; // the worker chosen
    int opened = 0;
};
// The registered procedures are plain functions without parameters, so the test passes them their
// answers through this global. SetUp resets it, and a test fills it before pressing the button
// that opens a directory.
StandIns standIns;

using lib::fieldOf;

rt::TableCopy& table(const char* label)
{
    // The tables belong to the calling thread, so this is meant for code running on a program
    // thread, not for the test body.
    return data::threadTable(data::tableNumber(label));
}

// The incident directories: directories 1 and 2 choose `code`; 3 and 4 mark `code` for the
// incident in the AA3 buffer.
void directoryStandIn()
{
    ++standIns.opened;
    const std::string mode(rt::clip(glo::process().MODE));
    // Directories 1 and 2 hand back one code in the S6 buffer and answer 1. The other modes store
    // an AA31 row for the device and day in the AA3 buffer and answer 2: mode 3 with code 5 adds
    // KOD14 3, KOD 5.
    if (mode == "1" || mode == "2") {
        rt::TableCopy& s6 = table("S6NSKAT");
        s6.record().setInteger(fieldOf(s6, "S6:KOD"), standIns.code);
        glo::thread().RESPONSE = 1;
        return;
    }
    rt::TableCopy& aa3 = table("AA3");
    rt::TableCopy& aa31 = table("AA31");
    aa31.record().clear();
    aa31.record().setText(fieldOf(aa31, "AA31:IDMT"), aa3.record().text(fieldOf(aa3, "AA3:IDMT")));
    aa31.record().setInteger(fieldOf(aa31, "AA31:DATNS"), aa3.record().integer(fieldOf(aa3, "AA3:DATNS")));
    aa31.record().setInteger(fieldOf(aa31, "AA31:KOD14"), std::stol(mode));
    aa31.record().setInteger(fieldOf(aa31, "AA31:KOD"), standIns.code);
    aa31.add();
    glo::thread().RESPONSE = 2;
}

void staffStandIn()
{
    ++standIns.opened;
    rt::Record& r = table("AA13").record();
    r.clear();
    r.setText("AA13:FIO", standIns.fio);
    r.setText("AA13:IM", standIns.im);
    r.setText("AA13:OTECH", standIns.otech);
    r.setText("AA13:IDV", standIns.idv);
    glo::thread().RESPONSE = 1;
}

constexpr const char* Insert = "Добавление записи";

class IncidentCardTest : public hospital::testing::DeviceWindowTest {
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        standIns = {};
        lib::registerProcedure("BRS6NSKAT", directoryStandIn);
        lib::registerProcedure("SELAA13", staffStandIn);
        seed("S6NSKAT", {{{"S6:KOD14", "1"}, {"S6:KOD", "2"}, {"S6:NAME", "Пациент"}},
                         {{"S6:KOD14", "3"}, {"S6:KOD", "5"}, {"S6:NAME", "Отказ"}}});
        driverOwned = std::make_unique<lib::WindowDriver>();
        d = driverOwned.get();
        d->fixClock(rt::dayNumber(2026, 3, 10), 0);
    }

    void TearDown() override
    {
        // The driver goes before the base class takes its part down. Left to the member's own
        // destruction, it would outlive TearDown.
        driverOwned.reset();
        DeviceWindowTest::TearDown();
    }

    // Calls the card with the ventilator in the AA15 buffer; a view gets the incident of `day`.
    void start(long request, std::int32_t day = 0)
    {
        d->start([request, day] {
            for (const char* t : {"AA15", "AA3"})
                data::TableDirectory("", t, 1, 0);
            // Just the identifier is put into the buffer; the device record itself is not read
            // here.
            table("AA15").record().setText("AA15:IDMT", Ventilator);
            if (request != glo::request::Insert) {
                // A view gets only the two fields that identify the incident, device and day. They
                // are set in the buffer without reading a stored record.
                rt::TableCopy& aa3 = table("AA3");
                aa3.record().clear();
                aa3.record().setText("AA3:IDMT", Ventilator);
                aa3.record().setInteger(fieldOf(aa3, "AA3:DATNS"), day);
            }
            glo::thread().REQUEST = request;
            hospital::UPAA3();
            for (const char* t : {"AA3", "AA15"})
                data::TableDirectory("", t, 0, 0);
        });
    }

    // Gives all four kinds of code to the card.
    static void giveCodes(lib::DriverWindow& form)
    {
        standIns.code = 2;
        form.press("?B1");
        standIns.code = 3;
        form.press("?B2");
        standIns.code = 5;
        form.press("?B3").press("?B4");
    }

    std::unique_ptr<lib::WindowDriver> driverOwned;
    lib::WindowDriver* d = nullptr;
};

TEST_F(IncidentCardTest, NewIncidentTakesTodayThenTheDayAfterTheLatest)
{
    start(glo::request::Insert);
    auto first = d->window(Insert);
    EXPECT_EQ(first.value("?AA3:DATNS"), std::to_string(rt::dayNumber(2026, 3, 10)));
    giveCodes(first);
    EXPECT_EQ(first.text("?N1"), "Пациент");
    EXPECT_EQ(first.rows("?Q:BR").size(), 1u);
    // Code 5 was marked in directory 3, and the seeded S6NSKAT row with KOD14 3 and KOD 5 supplies
    // the name.
    EXPECT_EQ(first.cell("?Q:BR", 1, 2), "Отказ");
    first.press("?OK");
    EXPECT_FALSE(d->hasWindow(Insert));

    start(glo::request::Insert);
    auto next = d->window(Insert);
    // The clock still stands at 10 March, so 11 March comes from the incident just stored and not
    // from today's date. The list is empty because the rows marked earlier belong to the 10th.
    EXPECT_EQ(next.value("?AA3:DATNS"), std::to_string(rt::dayNumber(2026, 3, 11)));
    EXPECT_EQ(next.rowCount("?Q:BR"), 0);
    next.press("?Cancel");
}

TEST_F(IncidentCardTest, OkNeedsEveryKindOfCode)
{
    start(glo::request::Insert);
    auto form = d->window(Insert);
    standIns.code = 2;
    form.press("?B1");
    standIns.code = 3;
    form.press("?B2");
    standIns.code = 5;
    form.press("?B3"); // no cause marked
    // The message is scripted before OK is pressed. With three of the four kinds given, the card
    // must stay open, and adding the fourth lets the same form close.
    d->expectMessage("Все коды должны быть заданы!", "OK", "Внимание");
    form.press("?OK");
    EXPECT_TRUE(form.isOpen());
    form.press("?B4").press("?OK");
    EXPECT_FALSE(d->hasWindow(Insert));
    d->verifyScriptDone();
}

TEST_F(IncidentCardTest, WorkerIsStoredWithInitials)
{
    struct Case {
        const char* fio;
        const char* im;
        const char* otech;
        const char* stored;
    };
    // The first letters of the two given names follow the surname, each with a full stop. When
    // both are empty the surname stands alone, with no stray space or stops inside the stored
    // text.
    for (const Case c :
         {Case{"Иванов", "Иван", "Петрович", "Иванов И.П."}, Case{"Иванов", "", "", "Иванов"}}) {
        SCOPED_TRACE(c.stored);
        standIns.fio = c.fio;
        standIns.im = c.im;
        standIns.otech = c.otech;
        standIns.idv = "77";
        start(glo::request::Insert);
        auto form = d->window(Insert);
        form.press("?BFP");
        EXPECT_EQ(rt::clip(form.value("?AA3:FIOP")), c.stored);
        EXPECT_EQ(rt::clip(form.value("?AA3:IDV")), "77");
        form.press("?Cancel");
    }
}

TEST_F(IncidentCardTest, BlankWorkerBlanksTheNumber)
{
    // Members not named here, code and opened, take their default of 0.
    standIns = {.fio = "Петров", .im = "Олег", .otech = "", .idv = "15"};
    start(glo::request::Insert);
    auto form = d->window(Insert);
    form.press("?BFP");
    EXPECT_EQ(rt::clip(form.value("?AA3:IDV")), "15");
    // Only the name is typed over. The card itself must clear the number 15 that came with the
    // worker, so that no number stays without a name.
    form.type("?AA3:FIOP", "");
    EXPECT_EQ(rt::clip(form.value("?AA3:IDV")), "");
    form.press("?Cancel");
}

TEST_F(IncidentCardTest, ViewShowsNoOkButOpensTheDirectories)
{
    start(glo::request::View, rt::dayNumber(2026, 3, 10));
    // The title of a view is not fixed by this test, so the single open window is taken whatever
    // it is called.
    ASSERT_EQ(d->windowTitles().size(), 1u);
    auto form = d->window(d->windowTitles().front());
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?B1").press("?B3").press("?BFP");
    EXPECT_EQ(standIns.opened, 3);
    form.press("?Cancel");
}

} // namespace
} // namespace hospital::incident_card
