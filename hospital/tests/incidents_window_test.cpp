// The incidents window BRAA3 and the form UPAA3RO2 on the hospital fixture: every incident with its
// device, the search and the select mode, the actions record created on opening at every level (a
// new incident's once it is added), a date changed here carried into the incident's marked codes
// and its actions in one transaction, the read-only incident card, and a delete that takes the
// actions with the incident.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/driven_form_test.h"

#include "data/directory/table_file_names.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital::incidents_window_tests {
namespace {

using hospital::testing::id::Defibrillator;
using hospital::testing::id::Ventilator;

constexpr const char* Browse = "Неблагоприятные события (инциденты), связанные с МИ";
constexpr const char* Change = "Редактирование записи";
constexpr const char* Insert = "Добавление записи";
constexpr const char* Viewed = "Просмотр";
const std::string March1 = std::to_string(rt::dayNumber(2026, 3, 1));
const std::string March5 = std::to_string(rt::dayNumber(2026, 3, 5));
const std::string February = std::to_string(rt::dayNumber(2026, 2, 1));

class IncidentsWindowTest : public hospital::testing::DrivenFormTest {
protected:
    void SetUp() override
    {
        DrivenFormTest::SetUp();
        glo::process().LEVEL = "CENTER";
        seed("S6NSKAT", {{{"S6:KOD14", "1"}, {"S6:KOD", "41"}, {"S6:NAME", "Пациент"}},
                         {{"S6:KOD14", "2"}, {"S6:KOD", "42"}, {"S6:NAME", "Ожог"}}});
        seed("AA3", {{{"AA3:IDMT", Ventilator},
                      {"AA3:DATNS", February},
                      {"AA3:KOD1", "41"},
                      {"AA3:KOD2", "42"},
                      {"AA3:ZMES", "Неисправность"}},
                     {{"AA3:IDMT", Ventilator}, {"AA3:DATNS", March1}, {"AA3:KOD1", "41"}, {"AA3:KOD2", "9"}},
                     {{"AA3:IDMT", Defibrillator}, {"AA3:DATNS", February}, {"AA3:KOD1", "41"}}});
        seed("AA31",
             {{{"AA31:IDMT", Ventilator}, {"AA31:DATNS", March1}, {"AA31:KOD14", "3"}, {"AA31:KOD", "5"}}});
    }
    void TearDown() override
    {
        glo::process().LEVEL = "LPU";
        DrivenFormTest::TearDown();
    }

    // The form on the incident of the device and date, as a browse leaves it in the AA3 buffer.
    void open(long request, const std::string& device, const std::string& date)
    {
        call(
            {"AA3"},
            [device, date] {
                rt::TableCopy& t = table("AA3");
                t.record().clear();
                t.record().setText(t.description().fieldIndex("AA3:IDMT"), device);
                t.record().setText(t.description().fieldIndex("AA3:DATNS"), date);
                t.watch();
                ASSERT_EQ(t.get(t.description().keyIndex("AA3:KIDMT")), 0);
            },
            hospital::UPAA3RO2, request);
    }

    std::vector<std::string> actions()
    {
        return now("AA_RO2", "RO2:KIDMT", {"RO2:IDMT", "RO2:DATNS", "RO2:KOR"});
    }
    std::vector<std::string> incidents() { return now("AA3", "AA3:KIDMT", {"AA3:IDMT", "AA3:DATNS"}); }
    // BRAA3 run as a procedure with the request; the response and the incident in the AA3 buffer
    // when it ends.
    struct Outcome {
        long response = -1;
        std::string incident;
        bool ended = false;
    };
    std::shared_ptr<Outcome> browse(long request)
    {
        auto out = std::make_shared<Outcome>();
        d->start([out, request] {
            glo::thread().REQUEST = request;
            lib::callProcedure("BRAA3");
            out->response = glo::thread().RESPONSE;
            rt::TableCopy& t = table("AA3");
            out->incident = std::string(rt::clip(t.record().text(t.description().fieldIndex("AA3:IDMT")))) +
                            "|" + t.record().text(t.description().fieldIndex("AA3:DATNS"));
            out->ended = true;
        });
        return out;
    }
    std::vector<std::string> markedCodes() { return now("AA31", "AA31:KIDMT", {"AA31:IDMT", "AA31:DATNS"}); }
};

TEST_F(IncidentsWindowTest, EveryIncidentWithItsDeviceNewestFirstWithinADevice)
{
    d->start([] { lib::callProcedure("BRAA3"); });
    auto w = d->window(Browse);
    auto* list = qobject_cast<QTreeWidget*>(w.widget("?Q:BR"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Дата сбытия");
    EXPECT_EQ(list->headerItem()->text(6).toStdString(), "Унакальный индекс MT");
    const auto rows = w.rows("?Q:BR");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "01.03.2026");
    EXPECT_EQ(rows[0][1], "Пациент");
    EXPECT_EQ(rows[0][2], "");
    EXPECT_EQ(rows[0][6], Ventilator);
    EXPECT_EQ(rows[1][0], "01.02.2026");
    EXPECT_EQ(rows[1][2], "Ожог");
    EXPECT_EQ(rows[1][3], "Аппарат ИВЛ");
    EXPECT_EQ(rows[2][6], Defibrillator);
    w.press("?CLOSE");
}

TEST_F(IncidentsWindowTest, OpeningCreatesTheActionsRecordAtEveryLevel)
{
    struct Case {
        const char* level;
        const char* title;
        bool ok;
    };
    for (const Case& c : {Case{"CENTER1", Viewed, false}, Case{"CENTER", Change, true}}) {
        SCOPED_TRACE(c.level);
        glo::process().LEVEL = c.level;
        open(glo::request::Change, Ventilator, February);
        auto form = d->window(c.title);
        EXPECT_EQ(form.hidden("?OK"), !c.ok);
        EXPECT_EQ(form.text("?N1"), "Пациент");
        EXPECT_EQ(form.text("?N2"), "Ожог");
        form.press("?Cancel");
        // Once created, the record is found again: never a second one.
        EXPECT_EQ(actions(), (std::vector<std::string>{Ventilator + "|" + February + "|"}));
    }
}

TEST_F(IncidentsWindowTest, OkWritesTheActionsAndADateChangedHereMovesThemWithTheIncident)
{
    open(glo::request::Change, Ventilator, March1);
    auto form = d->window(Change);
    form.type("?RO2:KOR", "Изъять").type("?AA3:DATNS", "05.03.2026").press("?OK");
    EXPECT_FALSE(d->hasWindow(Change));
    EXPECT_EQ(incidents(), (std::vector<std::string>{Ventilator + "|" + March5, Ventilator + "|" + February,
                                                     Defibrillator + "|" + February}));
    EXPECT_EQ(markedCodes(), (std::vector<std::string>{Ventilator + "|" + March5}));
    EXPECT_EQ(actions(), (std::vector<std::string>{Ventilator + "|" + March5 + "|Изъять"}));
}

// A page step shows the names and devices as they are stored then: a directory entry renamed, a
// device renamed (on both of its incidents) and a device gone (its columns blank) while the window
// stays open.
TEST_F(IncidentsWindowTest, APageStepShowsTheNamesAndDevicesAsStoredThen)
{
    d->start([] { lib::callProcedure("BRAA3"); });
    auto w = d->window(Browse);
    ASSERT_EQ(w.rows("?Q:BR").at(0).at(3), "Аппарат ИВЛ");
    d->start([] {
        for (const char* t : {"S6NSKAT", "AA15"})
            data::TableDirectory("", t, 1, 0);
        rt::TableCopy& names = table("S6NSKAT");
        names.record().clear();
        names.record().setText("S6:KOD14", "1");
        names.record().setText("S6:KOD", "41");
        ASSERT_EQ(names.get(names.description().keyIndex("S6:KNUM")), 0);
        names.record().setText("S6:NAME", "Посетитель");
        ASSERT_EQ(names.put(), 0);
        rt::TableCopy& devices = table("AA15");
        const int byId = devices.description().keyIndex("AA15:KIDMT");
        for (const std::string& device : {Ventilator, Defibrillator}) {
            devices.record().clear();
            devices.record().setText("AA15:IDMT", device);
            ASSERT_EQ(devices.get(byId), 0);
            devices.record().setText("AA15:NAMEMT", "ИВЛ-2");
            ASSERT_EQ(device == Ventilator ? devices.put() : devices.erase(), 0);
        }
        for (const char* t : {"AA15", "S6NSKAT"})
            data::TableDirectory("", t, 0, 0);
    });
    w.key("?Q:BR", rt::key::End).key("?Q:BR", rt::key::Home);
    const auto rows = w.rows("?Q:BR");
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows)
        EXPECT_EQ(row[1], "Посетитель");
    EXPECT_EQ(rows[0][3], "ИВЛ-2");
    EXPECT_EQ(rows[1][3], "ИВЛ-2");
    EXPECT_EQ(rows[2][3], "");
    EXPECT_EQ(rows[2][6], Defibrillator);
    w.press("?CLOSE");
}

// "Найти" keeps the incidents whose conclusion or device holds the text, the button red while the
// search holds; an empty search lists every incident again.
TEST_F(IncidentsWindowTest, FindKeepsTheIncidentsFound)
{
    browse(glo::request::View);
    auto w = d->window(Browse);
    w.press("?BFIND");
    d->window("Поисковое выражение").type("?Text", "Неисправность").press("?Find");
    const auto rows = w.rows("?Q:BR");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "01.02.2026");
    EXPECT_EQ(rows[0][6], Ventilator);
    EXPECT_EQ(w.textColour("?BFIND"), 16711680);
    w.press("?BFIND");
    d->window("Поисковое выражение").press("?All");
    EXPECT_EQ(w.rowCount("?Q:BR"), 3);
    EXPECT_EQ(w.textColour("?BFIND"), 0);
    w.press("?CLOSE");
}

// In select mode "Выбрать" answers 1 with the chosen incident in the buffer; else it is hidden and
// "Закрыть" answers 2.
TEST_F(IncidentsWindowTest, SelectModeGivesTheChosenIncident)
{
    auto out = browse(glo::request::View);
    EXPECT_TRUE(d->window(Browse).hidden("?BSEL"));
    d->window(Browse).press("?CLOSE");
    ASSERT_TRUE(d->runUntil([&] { return out->ended; }));
    EXPECT_EQ(out->response, 2);

    out = browse(glo::request::Select);
    auto w = d->window(Browse);
    ASSERT_FALSE(w.hidden("?BSEL"));
    w.choose("?Q:BR", 2).press("?BSEL");
    ASSERT_TRUE(d->runUntil([&] { return out->ended; }));
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->incident, Ventilator + "|" + February);
}

// A new incident has no key to find actions under: none is added on opening, and the actions typed
// are added under the new incident's key when the insert completes (nothing when it is cancelled).
TEST_F(IncidentsWindowTest, ANewIncidentGetsItsActionsWhenItIsAdded)
{
    browse(glo::request::View);
    auto w = d->window(Browse);
    w.press("?BINS");
    auto cancelled = d->window(Insert);
    EXPECT_TRUE(actions().empty());
    cancelled.press("?Cancel");
    EXPECT_TRUE(actions().empty());

    w.press("?BINS");
    auto form = d->window(Insert);
    form.type("?AA3:DATNS", "05.03.2026").type("?RO2:KOR", "Изъять").press("?OK");
    EXPECT_FALSE(d->hasWindow(Insert));
    EXPECT_EQ(w.rowCount("?Q:BR"), 4);
    w.press("?CLOSE");
    EXPECT_EQ(actions(), (std::vector<std::string>{"|" + March5 + "|Изъять"}));
}

// The actions that cannot take the new date (the file refuses the write) are reported, and the
// incident's change is undone with them: the incident, its marked codes and its actions all stay
// under the old date.
TEST_F(IncidentsWindowTest, AMoveOfTheActionsThatFailsUndoesTheDateChange)
{
    open(glo::request::Change, Ventilator, March1);
    auto form = d->window(Change);
    EXPECT_EQ(actions(), (std::vector<std::string>{Ventilator + "|" + March1 + "|"}));
    {
        std::string file = data::tableFileName(data::tableNumber("AA_RO2"));
        file = file.substr(0, file.find("\\!"));
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other,
                               "CREATE TRIGGER refused BEFORE UPDATE ON AA_RO2 WHEN NEW.DATNS <> OLD.DATNS "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(other);
        sqlite3_close(other);
    }
    form.type("?AA3:DATNS", "05.03.2026").press("?OK");
    ASSERT_TRUE(d->runUntil([&] { return d->windowTitles().size() > 1; }, 10000));
    lib::DriverWindow warning = d->window(d->windowTitles().back());
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "15");
    warning.press(lib::WarningButton6);
    form.press("?Cancel");
    EXPECT_EQ(incidents(), (std::vector<std::string>{Ventilator + "|" + March1, Ventilator + "|" + February,
                                                     Defibrillator + "|" + February}));
    EXPECT_EQ(markedCodes(), (std::vector<std::string>{Ventilator + "|" + March1}));
    EXPECT_EQ(actions(), (std::vector<std::string>{Ventilator + "|" + March1 + "|"}));
}

TEST_F(IncidentsWindowTest, TheCardShowsTheIncidentReadOnly)
{
    open(glo::request::Change, Ventilator, March1);
    auto form = d->window(Change);
    form.press("?BUTTON5");
    auto card = d->window("Только просмотр");
    EXPECT_TRUE(card.hidden("?OK"));
    card.press("?Cancel");
    EXPECT_EQ(form.value("?AA3:DATNS"), March1);
    form.press("?Cancel");
}

TEST_F(IncidentsWindowTest, ADeleteAsksAndTakesTheMarkedCodesAndTheActions)
{
    d->expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK");
    open(glo::request::Delete, Ventilator, March1);
    d->run();
    EXPECT_EQ(incidents(),
              (std::vector<std::string>{Ventilator + "|" + February, Defibrillator + "|" + February}));
    EXPECT_TRUE(markedCodes().empty());
    EXPECT_TRUE(actions().empty());
}

} // namespace
} // namespace hospital::incidents_window_tests
