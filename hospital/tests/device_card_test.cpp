// The device card UPAA15 on the hospital fixture, opened as the equipment tree opens it: a new
// device under a department (added at once, removed again by Cancel), a change, a delete and a
// view; the checks of OK; the display rules on the real window; the catalogue copy; the usage
// shares and the log's total kept; the level rules.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/device_window_test.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/settings_store.h"
#include "library/testing/sheet_tabs.h"
#include "library/testing/test_room.h"
#include "library/testing/window_driver.h"
#include "library/testing/window_rows.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <QLayout>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hospital::device_card_tests {
namespace {

using hospital::testing::Values;
namespace id = hospital::testing::id;

// Titles by which the driver finds the windows. These are texts, while `glo::request::Insert` and
// `glo::request::Change` are the request numbers given to the card; keep the qualifier wherever a
// request is meant.
constexpr const char* Insert = "Добавление записи";
constexpr const char* Change = "Редактирование записи";
constexpr const char* KindQuestion = "Вопрос";
// The warning about broken links is answered by control number, where the other windows here are
// answered by control name.
constexpr int WarningButtonOk = 6;
const std::int32_t Today = rt::dayNumber(2026, 3, 10);

// Gives the calling thread's copy of a table. A procedure that the card calls on its own thread
// therefore fills the very record the card reads afterwards.
rt::TableCopy& table(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

// What the stand-ins do when the card calls them.
struct StandIns {
    std::function<void()> kinds;     // TRBB4S
    std::function<void()> catalogue; // BRPRODSERT
    std::function<void()> usageLog;  // BRAA156
    // Counts the calls of all three procedures together, also when no function is set for them.
    int opened = 0;
};
// Outlives each test, so `SetUp` empties it. The registered procedures look in here only when they
// are called, so a test may set a function while the card is already open.
StandIns standIns;

// Compares amounts as numbers, so the decimals a control displays do not matter to the tests.
double figuresOf(const std::string& value)
{
    return rt::leadingDouble(value);
}

// The answer starts as 2, the one the card itself gives on Cancel, so a lookup without a function
// counts as given up. A function that makes a choice has to set `RESPONSE` to 1 itself.
void run(const std::function<void()>& f)
{
    ++standIns.opened;
    glo::thread().RESPONSE = 2;
    if (f)
        f();
}

// Runs the card on a program thread of the window driver while the test body presses and types
// from outside. Whatever reads or writes tables has to go through `start`, `onDriver` or a
// procedure the card calls; the seeds go in before the card opens.
class DeviceCardTest : public hospital::testing::DeviceWindowTest {
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        standIns = {};
        // A filled `IDMTC` opens the card in component mode. It belongs to the process, so it is
        // emptied before and after each test.
        glo::process().IDMTC = "";
        lib::registerProcedure("TRBB4S", [] { run(standIns.kinds); });
        lib::registerProcedure("BRPRODSERT", [] { run(standIns.catalogue); });
        lib::registerProcedure("BRAA156", [] { run(standIns.usageLog); });
        // Kind 7 is the one `seedDevice` gives to "D9", so saving that device brings no kind
        // question unless a test overrides `AA15:V` with 0.
        seed("BB4", {{{"BB4:V", "7"}, {"BB4:NAME", "Аппараты ИВЛ"}, {"BB4:PRMI", "1"}}});
        // The card and what it opens stand in the program frame's window area, where the driver
        // checks that each window fits it.
        room = std::make_unique<lib::TestRoom>();
        driverOwned = std::make_unique<lib::WindowDriver>();
        d = driverOwned.get();
        // The card stamps a saved device with the current day; with the clock fixed, the stored
        // `AA15:DAT` can be compared with `Today`.
        d->fixClock(Today, 0);
        // -1 means that the card has not answered yet. The answers the tests expect are 0 for a
        // request refused by level, 1 for saved and 2 for cancelled.
        response = -1;
    }

    void TearDown() override
    {
        // The driver goes before the room, the reverse of `SetUp`, because its windows stand in
        // the room's window area.
        driverOwned.reset();
        room.reset();
        glo::process().IDMTC = "";
        DeviceWindowTest::TearDown();
    }

    // Calls the card as a tree does: a new device under the department, or the stored device.
    void start(long request, const std::string& device, const std::string& department = id::Surgery)
    {
        // Without this reset a wait for `response != -1` would end at once on the answer of the
        // card opened before.
        response = -1;
        // The arguments are captured by value: the card stays open long after `start` has
        // returned, and references to them would then dangle.
        d->start([this, request, device, department] {
            for (const char* t : {"AA11", "AA15"})
                data::TableDirectory("", t, 1, 0);
            rt::TableCopy& aa11 = table("AA11");
            aa11.record().clear();
            // The card takes no arguments. The current department row is how it learns where a new
            // device belongs, so it is loaded for stored devices too.
            aa11.record().setText("AA11:IDO", department);
            aa11.get(aa11.description().keyIndex("AA11:KIDO"));
            rt::TableCopy& aa15 = table("AA15");
            aa15.record().clear();
            // For a new device the record stays blank; otherwise the stored row has to be current
            // before the card is called.
            if (!device.empty()) {
                aa15.record().setText("AA15:IDMT", device);
                aa15.watch();
                // A failed ASSERT leaves only this lambda: the card is then not called and
                // `response` stays -1.
                ASSERT_EQ(aa15.get(aa15.description().keyIndex("AA15:KIDMT")), 0);
            }
            glo::thread().REQUEST = request;
            hospital::UPAA15();
            // Reached only once the card has closed, so `response` also tells a test that the call
            // is over.
            response = glo::thread().RESPONSE;
            // Each table opened above is given back here, in the reverse order.
            for (const char* t : {"AA15", "AA11"})
                data::TableDirectory("", t, 0, 0);
        });
    }

    // Runs body on a program thread of the card's driver to its end (while the card is open).
    void onDriver(const std::function<void()>& body)
    {
        // The flag is shared, so it still exists if the wait gives up and this function returns
        // before the body has ended.
        auto ended = std::make_shared<bool>(false);
        d->start([ended, body] {
            // An ASSERT that fails inside the body returns from the body only; the flag is still
            // set, so the test reports the failure instead of waiting on.
            body();
            *ended = true;
        });
        ASSERT_TRUE(d->runUntil([ended] { return *ended; }));
    }

    // The stored devices' fields, "v1|v2|..." in identifier order.
    std::vector<std::string> devices(const std::vector<std::string>& fields)
    {
        std::vector<std::string> out;
        // The rows are read on a program thread of their own, so the record of an open card is not
        // moved. This shows what is stored, not what has merely been typed.
        onDriver([&] { out = storedHere("AA15", "AA15:KIDMT", fields); });
        return out;
    }
    // Reads the identifier and the field of each device and cuts at the first bar: the row
    // "D9|400" gives "400" for "D9". The whole identifier is compared, so "D90" would not match. A
    // missing device gives "(none)", which differs from an empty field.
    std::string device(const std::string& idmt, const std::string& field)
    {
        for (const std::string& row : devices({"AA15:IDMT", field}))
            if (row.substr(0, row.find('|')) == idmt)
                return row.substr(row.find('|') + 1);
        return "(none)";
    }

    // Stores the device "D9" of the surgery, with a kind, an inventory number and a serial number,
    // and the fields given over them.
    static void seedDevice(const Values& more)
    {
        Values v{{"AA15:IDLPU", id::CityHospital},
                 {"AA15:IDO", id::Surgery},
                 {"AA15:IDMT", "D9"},
                 {"AA15:NAMEMT", "Аппарат"},
                 {"AA15:INVN", "900"},
                 {"AA15:V", "7"},
                 {"AA15:SERNUM", "X"},
                 {"AA15:PINV", "1"},
                 {"AA15:KOL", "1"}};
        // A field given by the test replaces the default of the same name, and others are
        // appended, so no default is written twice. For example `AA15:V` "0" takes the place of
        // "7", while `AA15:ED` is added at the end.
        for (const auto& [field, value] : more) {
            auto same = std::find_if(v.begin(), v.end(), [&](const auto& f) { return f.first == field; });
            if (same == v.end())
                v.emplace_back(field, value);
            else
                same->second = value;
        }
        seed("AA15", {v});
    }

    // Answers the kind question with "Да".
    void saveWithoutKind(lib::DriverWindow& card)
    {
        // Use this only where the device has no kind and is not a set. Otherwise the question does
        // not open and there is no window to answer.
        card.press("?OK");
        d->window(KindQuestion).press("?OK");
    }

    std::unique_ptr<lib::TestRoom> room;
    std::unique_ptr<lib::WindowDriver> driverOwned;
    lib::WindowDriver* d = nullptr;
    long response = -1;
};

// The row count goes up by one while the window is still open, before anything is saved, and
// returns to the old count on Cancel.
TEST_F(DeviceCardTest, NewDeviceIsAddedAtOnceAndCancelRemovesIt)
{
    const std::size_t before = devices({"AA15:IDMT"}).size();
    start(glo::request::Insert, "");
    auto card = d->window(Insert);
    EXPECT_EQ(card.text("?OK"), "Сохранить");
    EXPECT_EQ(card.text("?Cancel"), "Отменить");
    EXPECT_EQ(devices({"AA15:IDMT"}).size(), before + 1);
    EXPECT_EQ(rt::clip(card.value("?AA15:INVN")).substr(0, 3), "TMP");
    EXPECT_EQ(card.value("?AA15:KOL"), "1");
    card.press("?Cancel");
    EXPECT_FALSE(d->hasWindow(Insert));
    EXPECT_EQ(devices({"AA15:IDMT"}).size(), before);
    EXPECT_EQ(response, 2);
}

TEST_F(DeviceCardTest, NewDeviceSavedKeepsItsTemporaryNumberAndDepartment)
{
    start(glo::request::Insert, "");
    auto card = d->window(Insert);
    card.type("?AA15:NAMEMT", "Аспиратор").type("?AA15:SERNUM", "A-1");
    saveWithoutKind(card);
    EXPECT_FALSE(d->hasWindow(Insert));
    EXPECT_EQ(response, 1);
    // The loop checks only a row that begins with the typed name, so without this flag the test
    // would pass when no such row was stored.
    bool found = false;
    for (const std::string& row : devices({"AA15:NAMEMT", "AA15:INVN", "AA15:IDO", "AA15:IDLPU", "AA15:KOL"}))
        if (row.rfind("Аспиратор|", 0) == 0) {
            found = true;
            EXPECT_EQ(row.substr(row.find('|') + 1, 3), "TMP");
            // The four fields after the name are checked as one text ending in the department, the
            // hospital and the quantity 1, which a new device has without typing.
            EXPECT_NE(row.find("|" + id::Surgery + "|" + id::CityHospital + "|1"), std::string::npos) << row;
        }
    EXPECT_TRUE(found);
}

TEST_F(DeviceCardTest, ComponentModeLinksTheParentAndOffersNoSet)
{
    glo::process().IDMTC = id::SurgicalSet;
    start(glo::request::Insert, "");
    auto card = d->window("Комплектующие. " + std::string(Insert));
    // The parent is changed while the card is open. The stored row must still name the surgical
    // set, which proves that the card does not read the global again when it saves.
    glo::process().IDMTC = "другое"; // the card took its parent as it started
    EXPECT_EQ(card.rowCount("?AA15:PR1"), 4);
    card.type("?AA15:NAMEMT", "Пинцет").type("?AA15:SERNUM", "P-1");
    saveWithoutKind(card);
    bool found = false;
    for (const std::string& row : devices({"AA15:NAMEMT", "AA15:IDMTC"}))
        if (row.rfind("Пинцет|", 0) == 0) {
            found = true;
            EXPECT_EQ(row, "Пинцет|" + id::SurgicalSet);
        }
    EXPECT_TRUE(found);
}

TEST_F(DeviceCardTest, ChangeWithoutEditsStillWritesTheStampAndUser)
{
    glo::currentUser().USERID = "ivanov";
    start(glo::request::Change, id::Ventilator);
    auto card = d->window(Change);
    card.type("?AA15:SERNUM", "S-100");
    saveWithoutKind(card);
    EXPECT_EQ(response, 1);
    EXPECT_EQ(device(id::Ventilator, "AA15:DAT"), std::to_string(Today));
    EXPECT_EQ(device(id::Ventilator, "AA15:USERID"), "ivanov");

    // The second save types nothing at all. The day is the same for both saves, so the changed
    // user is what shows that the row was written again.
    glo::currentUser().USERID = "petrov";
    start(glo::request::Change, id::Ventilator);
    auto again = d->window(Change);
    saveWithoutKind(again);
    EXPECT_EQ(device(id::Ventilator, "AA15:USERID"), "petrov");
}

TEST_F(DeviceCardTest, KindQuestionOnlyWithoutKindAndNotForASet)
{
    start(glo::request::Change, id::Ventilator);
    auto card = d->window(Change);
    card.type("?AA15:SERNUM", "S-1");
    card.press("?OK");
    // Refusing the question returns to the card with nothing closed, so the user can still choose
    // a kind.
    d->window(KindQuestion).press("?CANCEL");
    EXPECT_TRUE(card.isOpen());
    card.press("?Cancel");

    // A set without a kind saves without the question, as a group with no quantity.
    seedDevice({{"AA15:PR1", "9"}, {"AA15:V", "0"}, {"AA15:KOL", "3"}});
    // "D9" is now a set: `AA15:PR1` is 9 and the kind is 0. Saving turns the quantity 3 into 0 and
    // `AA15:PINV` from its default 1 into 0.
    start(glo::request::Change, "D9");
    auto set = d->window(Change);
    set.press("?OK");
    EXPECT_FALSE(d->hasWindow(KindQuestion));
    EXPECT_FALSE(d->hasWindow(Change));
    EXPECT_EQ(device("D9", "AA15:KOL"), "0");
    EXPECT_EQ(device("D9", "AA15:PINV"), "0");
}

TEST_F(DeviceCardTest, InventoryNumberRequiredAndUniqueInItsBranch)
{
    // A department of another branch of the same hospital.
    seed("AA11", {{{"AA11:IDF", id::Polyclinic},
                   {"AA11:IDO", "O9"},
                   {"AA11:ID", id::CityHospital},
                   {"AA11:NAME", "Поликлиника, кабинет"}}});
    // Number 777 is taken, but by a device in department "O9" of the other branch, so the
    // ventilator may have it as well.
    seedDevice({{"AA15:IDO", "O9"}, {"AA15:INVN", "777"}});
    struct Case {
        const char* number;
        const char* message; // empty: saved
    };
    for (const Case c : {Case{"", "Нет инвентарного номера!"}, Case{"102", "Такой инвентарные уже есть!"},
                         Case{"777", ""}}) {
        SCOPED_TRACE(c.number);
        start(glo::request::Change, id::Ventilator);
        auto card = d->window(Change);
        card.type("?AA15:SERNUM", "S-1").type("?AA15:INVN", c.number);
        // The message has to be announced before the press that brings it up, since the driver
        // answers it while the card is still handling OK.
        if (*c.message)
            d->expectMessage(c.message, "OK");
        // The kind question is answered in the refused cases too, so it comes before the check of
        // the number.
        saveWithoutKind(card);
        d->verifyScriptDone();
        if (*c.message) {
            EXPECT_TRUE(card.isOpen());
            card.press("?Cancel");
        } else {
            EXPECT_FALSE(d->hasWindow(Change));
            EXPECT_EQ(device(id::Ventilator, "AA15:INVN"), "777");
        }
    }
}

TEST_F(DeviceCardTest, TypingOverTheMakerDropsTheCatalogueLinks)
{
    seedDevice({{"AA15:NAMEPR", "Завод"},
                {"AA15:ID", "5"},
                {"AA15:SYSPR", "6"},
                {"AA15:SYSMT", "8"},
                {"AA15:GOSREESTR", "ФСР 1"}});
    start(glo::request::Change, "D9");
    auto card = d->window(Change);
    // "D9" has a kind, so OK saves without a question. Typing the maker zeroes `AA15:ID` and
    // `AA15:SYSPR` and empties `AA15:GOSREESTR`, but `AA15:SYSMT` keeps its 8.
    card.type("?AA15:NAMEPR", "Другой завод").press("?OK");
    EXPECT_FALSE(d->hasWindow(Change));
    EXPECT_EQ(device("D9", "AA15:ID"), "0");
    EXPECT_EQ(device("D9", "AA15:SYSPR"), "0");
    EXPECT_EQ(device("D9", "AA15:SYSMT"), "8");
    EXPECT_EQ(device("D9", "AA15:GOSREESTR"), "");
}

TEST_F(DeviceCardTest, CatalogueChoiceCopiesTheProductAndKeepsItsLinks)
{
    // The product record itself holds no kind. This row ties product 31 to kind 7, and that is how
    // "D9", which starts with kind 0, gets its kind and the kind's name.
    seed("DV", {{{"DV:SYSMT", "31"}, {"DV:V", "7"}}});
    // Answers as the catalogue does: the product, its certificate and its maker are left as
    // current records of the thread, and `RESPONSE` 1 says that one was chosen.
    standIns.catalogue = [] {
        rt::Record& pro = table("R1PROD").record();
        pro.clear();
        pro.setText("PRO:SYSMT", "31");
        pro.setText("PRO:NAME", "Аппарат ИВЛ Альфа");
        pro.setText("PRO:LNAME", "А-2");
        pro.setText("PRO:AMOSROK", "7");
        pro.setText("PRO:GARSROK", "2");
        pro.setText("PRO:PINV", "1");
        rt::Record& cert = table("PP1SERT").record();
        cert.clear();
        cert.setText("PR1:ID", "44");
        rt::Record& maker = table("P1PRED").record();
        maker.clear();
        maker.setText("P1P:SYSPR", "55");
        maker.setText("P1P:NAME", "Завод Альфа");
        glo::thread().RESPONSE = 1;
    };
    // The device already has 5 in `AA15:AMOSROK`, so the product's 7 must not replace it.
    // `AA15:GARANT` is not filled, so it takes the product's 2.
    seedDevice({{"AA15:PINV", "0"}, {"AA15:AMOSROK", "5"}, {"AA15:V", "0"}});
    start(glo::request::Change, "D9");
    auto card = d->window(Change);
    card.press("?BSERT");
    EXPECT_EQ(rt::clip(card.value("?AA15:NAMEMT")), "Аппарат ИВЛ Альфа");
    EXPECT_EQ(rt::clip(card.value("?AA15:NAME")), "Аппараты ИВЛ");
    card.press("?OK");
    EXPECT_FALSE(d->hasWindow(Change));
    for (const auto& [field, value] :
         std::vector<std::pair<std::string, std::string>>{{"AA15:V", "7"},
                                                          {"AA15:PINV", "1"},
                                                          {"AA15:ID", "44"},
                                                          {"AA15:SYSPR", "55"},
                                                          {"AA15:SYSMT", "31"},
                                                          {"AA15:NAMEPR", "Завод Альфа"},
                                                          {"AA15:AMOSROK", "5"},
                                                          {"AA15:GARANT", "2"}}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(device("D9", field), value);
    }
}

TEST_F(DeviceCardTest, DisplayRulesOnTheWindow)
{
    start(glo::request::Change, id::Ventilator);
    auto card = d->window(Change);
    for (const char* tab : {"?TAB2", "?TAB5", "?TAB6", "?TAB9"})
        EXPECT_FALSE(card.hidden(tab)) << tab;
    EXPECT_EQ(card.text("?SSER"), "Заводской номер:");
    // The state is changed on the open window: tabs vanish and the quantity is locked at 1 at
    // once. Choosing "В наличии" again brings the tab back without reopening the card.
    card.choose("?AA15:PR1", "Заявлено");
    for (const char* tab : {"?TAB2", "?TAB5", "?TAB6", "?TAB7", "?TAB9", "?TAB3", "?TAB4", "?TAB11"})
        EXPECT_TRUE(card.hidden(tab)) << tab;
    EXPECT_FALSE(card.hidden("?GROUP11"));
    EXPECT_FALSE(card.hidden("?AA15:PINV:2"));
    EXPECT_FALSE(card.enabled("?AA15:KOL"));
    EXPECT_EQ(card.value("?AA15:KOL"), "1");
    card.choose("?AA15:PR1", "В наличии");
    EXPECT_FALSE(card.hidden("?TAB5"));
    card.press("?Cancel");

    // A device under group accounting loses `?TAB5` but has `?TAB3`, and its captions speak of a
    // price per unit and a batch number.
    start(glo::request::Change, id::Syringes); // group accounting
    auto group = d->window(Change);
    EXPECT_TRUE(group.hidden("?TAB5"));
    EXPECT_FALSE(group.hidden("?TAB3"));
    EXPECT_EQ(group.text("?SBS1"), "Стоимость за единицу:");
    EXPECT_EQ(group.text("?SSER"), "Номер партии:");
    group.press("?Cancel");
}

// What a screen reader says of a control names it: a word, not only punctuation ("...").
bool sayable(const std::string& spoken)
{
    // The bytes are turned into a `QString` first, so Cyrillic letters count as letters. "..."
    // gives false, "Вид..." gives true.
    const QString text = QString::fromStdString(spoken);
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// On every tab the card fits the frame's window area with "Сохранить" and "Отменить" in view, and
// a screen reader names each of its buttons and check boxes.
TEST_F(DeviceCardTest, EveryTabFitsTheFrameAndNamesItsButtonsAndBoxes)
{
    start(glo::request::Change, id::Ventilator);
    auto card = d->window(Change);
    const rt::Window& w = card.window();
    // 0 stands for "no sheet found" and is checked below, before the control is cast to a tab
    // widget.
    int sheet = 0;
    for (int n : w.controlNumbers())
        if (w.kind(n) == rt::ControlKind::Sheet)
            sheet = n;
    ASSERT_NE(sheet, 0);
    const int tabs = static_cast<QTabWidget*>(w.control(sheet))->count();
    // Tabs are numbered from 1 here. Each one is really brought to the front, because the room a
    // card needs can differ from tab to tab.
    for (int tab = 1; tab <= tabs; ++tab) {
        card.choose(sheet, tab);
        EXPECT_TRUE(card.fits()) << "tab " << tab << ": " << card.placement();
    }
    for (int n : w.controlNumbers()) {
        const rt::ControlKind kind = w.kind(n);
        if (kind == rt::ControlKind::Button || kind == rt::ControlKind::Check)
            EXPECT_TRUE(sayable(card.spokenName(n)))
                << w.control(n)->objectName().toStdString() << ": \"" << card.spokenName(n) << "\"";
    }
    card.press("?Cancel");
}

// The card opens with all its tabs in view ("Метрология" among them): the frame is too narrow for
// all their titles, and only the longest are shortened.
TEST_F(DeviceCardTest, OpensWithEveryTabTitleInView)
{
    start(glo::request::Change, id::Ventilator);
    auto card = d->window(Change);
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the titles that are out of view.
    EXPECT_EQ(lib::tabsBehindArrows(card), std::vector<std::string>{}) << card.placement();
    EXPECT_TRUE(lib::onlyLongestShortened(card)) << card.placement();
    card.press("?Cancel");
}

// A new card shows its tab "Регистрация и учет" with the few rows of a new device: the balance
// value stands at the top of its group, which is as high as its one line, in view at first sight.
TEST_F(DeviceCardTest, TheBalanceFieldStandsAtTheTopOfItsGroupOnANewCard)
{
    start(glo::request::Insert, "");
    auto card = d->window(Insert);
    // The heights below mean something only while this tab is the one shown, so the test stops
    // here if it is not.
    ASSERT_TRUE(card.window().isCurrentTab(card.number("?TAB1")));
    QWidget* group = card.widget("?GROUP10");
    QWidget* value = card.widget("?AA15:BALS");
    // A layout whose height depends on its width has to be asked with the width the group really
    // has; otherwise its size hint is the height it wants.
    const int wants =
        group->hasHeightForWidth() ? group->heightForWidth(group->width()) : group->sizeHint().height();
    EXPECT_EQ(group->height(), wants) << "the group is as high as its line";
    // Above it only the group's frame and margin: less than the field's own height.
    EXPECT_LT(value->mapTo(group, QPoint(0, 0)).y(), value->height());
    EXPECT_TRUE(lib::wholeInView(card, "?AA15:BALS")) << card.placement();
    EXPECT_EQ(lib::emptyBands(card), std::vector<std::string>{}) << card.placement();
    card.press("?Cancel");
}

TEST_F(DeviceCardTest, KindNameColouredByItsState)
{
    start(glo::request::Change, id::Ventilator);
    auto card = d->window(Change);
    EXPECT_EQ(rt::clip(card.value("?AA15:NAME")), "!!! Нет значения !!!");
    // Colours are red + green * 256 + blue * 65536, so 255 is pure red, the warning for a missing
    // kind. The colour expected after the choice has red 0, green 64 and blue 128.
    EXPECT_EQ(card.textColour("?AA15:NAME"), 255);
    standIns.kinds = [] {
        rt::Record& kind = table("BB4").record();
        kind.setText("BB4:V", "7");
        kind.setText("BB4:NAME", "Аппараты ИВЛ");
        kind.setText("BB4:PRMI", "1");
        glo::thread().RESPONSE = 1;
    };
    // The choice changes the name and its colour straight away, without saving.
    card.press("?BVID");
    EXPECT_EQ(rt::clip(card.value("?AA15:NAME")), "Аппараты ИВЛ");
    EXPECT_EQ(card.textColour("?AA15:NAME"), 0 + 64 * 256 + 128 * 65536);
    card.press("?Cancel");
}

TEST_F(DeviceCardTest, ReleaseYearIsChecked)
{
    start(glo::request::Change, id::Ventilator);
    auto card = d->window(Change);
    // A year alone is accepted, so no message is announced for it. The entry with hyphens brings
    // up the same message twice, and `verifyScriptDone` checks that both came.
    card.type("?AA15:GODVYP", "2010");
    d->expectMessage("Неправильный год выпуска!", "OK", "Ошибка");
    d->expectMessage("Неправильный год выпуска!", "OK", "Ошибка");
    card.type("?AA15:GODVYP", "15-06-2010");
    d->verifyScriptDone();
    card.press("?Cancel");
}

// A date the card calls wrong, or one that does not exist, is not stored: leaving the entry tells
// why, OK tells it again and the card stays open on it until it is mended. A blank date is none.
TEST_F(DeviceCardTest, OnlyRightDatesAreStored)
{
    const std::string received = std::to_string(rt::dayNumber(2024, 5, 1));
    // The loop recognises the year's refusal by this very pointer, so the table of cases has to
    // use the variable and not repeat the text.
    const char* const wrongYear = "Неправильный год выпуска!";
    const struct {
        const char* field;
        const char* typed;
        const char* refusal; // empty: taken
        std::string stored;  // taken: what the field then holds
    } cases[] = {
        {"AA15:DLPU", "00.00.0000", "Неправильная дата в поле \"Дата поступления\": 00.00.0000", {}},
        {"AA15:DLPU", "31.02.2025", "Неправильная дата в поле \"Дата поступления\": 31.02.2025", {}},
        {"AA15:DLPU", "29.02.2023", "Неправильная дата в поле \"Дата поступления\": 29.02.2023", {}},
        {"AA15:DLPU", "29.02.2024", "", std::to_string(rt::dayNumber(2024, 2, 29))},
        {"AA15:DLPU", "", "", "0"},
        {"AA15:GODVYP", "00.00.0000", wrongYear, {}},
        {"AA15:GODVYP", "29.02.2024", "", "29.02.2024"},
        {"AA15:GODVYP", "", "", ""},
    };
    seedDevice({{"AA15:DLPU", received}, {"AA15:GODVYP", "2010"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // Read afresh for each case, because "D9" is seeded once and a date taken in one case is
        // still stored when the next begins.
        const std::string before = device("D9", c.field);
        start(glo::request::Change, "D9");
        auto card = d->window(Change);
        const std::string control = std::string("?") + c.field;
        if (*c.refusal) {
            const std::string caption = c.refusal == wrongYear ? "Ошибка" : "Сообщение";
            // The refusal comes once on leaving the entry and once more on OK, so it is announced
            // before each of the two steps.
            d->expectMessage(c.refusal, "OK", caption);
            card.type(control, c.typed);
            d->expectMessage(c.refusal, "OK", caption);
            card.press("?OK");
            d->verifyScriptDone();
            ASSERT_TRUE(card.isOpen());
            EXPECT_EQ(device("D9", c.field), before);
            // Both dates are typed, not just the refused one, since an earlier case may have left
            // the other changed; after the blank `AA15:DLPU`, for instance, it is "0" until this
            // line restores it.
            card.type("?AA15:DLPU", "01.05.2024").type("?AA15:GODVYP", "2010").press("?OK");
            ASSERT_FALSE(d->hasWindow(Change));
            EXPECT_EQ(device("D9", "AA15:DLPU"), received);
            EXPECT_EQ(device("D9", "AA15:GODVYP"), "2010");
        } else {
            card.type(control, c.typed).press("?OK");
            ASSERT_FALSE(d->hasWindow(Change));
            EXPECT_EQ(device("D9", c.field), c.stored);
        }
        d->verifyScriptDone();
        EXPECT_EQ(response, 1);
    }
}

TEST_F(DeviceCardTest, PreciousMetalsBoxClearsTheAmounts)
{
    start(glo::request::Change, id::Ventilator);
    auto card = d->window(Change);
    card.type("?AA15:AU", "1.5").type("?AA15:AG", "2");
    card.check("?AA15:PRDM");
    EXPECT_EQ(figuresOf(card.value("?AA15:AU")), 0.0);
    EXPECT_EQ(figuresOf(card.value("?AA15:AG")), 0.0);
    // The box clears what was there when it was ticked but does not lock the fields: an amount
    // typed afterwards stays.
    card.type("?AA15:PT", "0.25");
    EXPECT_EQ(figuresOf(card.value("?AA15:PT")), 0.25);
    card.press("?Cancel");
}

TEST_F(DeviceCardTest, UsageSharesAndTheLogsTotalKeptWithTheUsersEdits)
{
    seedDevice({{"AA15:ED", "1000"}, {"AA15:VYRF", "100"}, {"AA15:SUMALL", "150"}});
    start(glo::request::Change, "D9");
    auto card = d->window(Change);
    // The total is 100 + 150 = 250, which is 25.0 percent of the 1000 in `AA15:ED`.
    EXPECT_EQ(card.text("?PR1"), "25.0");
    EXPECT_EQ(card.text("?SUMALL"), "250.0");
    card.type("?AA15:FIELD1", "правка");
    // The log writes the stored device's total, as another window of the thread does.
    standIns.usageLog = [] {
        // The log reaches the stored row through `AAA15`, which has a record of its own, so the
        // card's record with the unsaved edit is left alone.
        data::TableDirectory("", "AAA15", 1, 0);
        rt::TableCopy& stored = table("AAA15");
        stored.record().clear();
        stored.record().setText("AAA15:IDMT", "D9");
        ASSERT_EQ(stored.get(stored.description().keyIndex("AAA15:KIDMT")), 0);
        stored.record().setText("AAA15:SUMALL", "400");
        ASSERT_EQ(stored.put(), 0);
        data::TableDirectory("", "AAA15", 0, 0);
    };
    card.press("?REGION1");
    EXPECT_EQ(standIns.opened, 1);
    // The card has read the new total again: 100 + 400 = 500, or 50.0 percent of 1000.
    EXPECT_EQ(card.text("?SUMALL"), "500.0");
    EXPECT_EQ(card.text("?PR1"), "50.0");
    card.press("?OK");
    EXPECT_FALSE(d->hasWindow(Change));
    // Saving must keep both changes: the log's 400, not the 150 the card was opened with, and the
    // text typed before the log was opened.
    EXPECT_EQ(device("D9", "AA15:SUMALL"), "400");
    EXPECT_EQ(device("D9", "AA15:FIELD1"), "правка");
}

TEST_F(DeviceCardTest, AnExtensionChangesTheSharesAtOnce)
{
    lib::registerProcedure("BRAA15S", [] {
        data::TableDirectory("", "AA15S", 1, 0);
        rt::TableCopy& extensions = table("AA15S");
        extensions.record().clear();
        extensions.record().setText("AA15S:IDMT", "D9");
        extensions.record().setText("AA15S:DT", std::to_string(Today));
        extensions.record().setText("AA15S:KOLGOD", "500");
        EXPECT_EQ(extensions.add(), 0);
        data::TableDirectory("", "AA15S", 0, 0);
    });
    seedDevice({{"AA15:ED", "1000"}, {"AA15:VYRF", "100"}, {"AA15:SUMALL", "150"}});
    start(glo::request::Change, "D9");
    auto card = d->window(Change);
    EXPECT_EQ(card.text("?PR1"), "25.0");
    card.press("?BUTTON49");
    // The extension adds 500 to the 1000, so the share becomes 250 / 1500 = 16.7 percent, shown
    // before the card is saved.
    EXPECT_EQ(card.text("?PR1"), "16.7");
    card.press("?Cancel");
}

TEST_F(DeviceCardTest, OwnershipChoicesFromTheGlobalSetting)
{
    start(glo::request::Change, id::Ventilator);
    auto plain = d->window(Change);
    // Without the setting the card offers two forms of ownership of its own; with it, each part
    // between the bars becomes a row.
    EXPECT_EQ(plain.rowCount("?AA15:FS"), 2);
    plain.press("?Cancel");

    lib::setStoreBases(folder + "app", folder + "app");
    // The store bases outlive the test, so a destructor resets them however the test ends.
    struct Reset {
        ~Reset() { lib::setStoreBases({}, {}); }
    } reset;
    onDriver([] {
        lib::Prop("GLOSET", "FORMASOB", "Аренда|Лизинг|Безвозмездное пользование", "Формы владения");
        EXPECT_EQ(lib::Glo("FORMASOB"), "Аренда|Лизинг|Безвозмездное пользование");
    });
    start(glo::request::Change, id::Ventilator);
    auto set = d->window(Change);
    EXPECT_EQ(set.rows("?AA15:FS"),
              (std::vector<std::vector<std::string>>{{"Аренда"}, {"Лизинг"}, {"Безвозмездное пользование"}}));
    set.press("?Cancel");
}

// The programme lookup stand-in answers as the programmes window does: the kind chosen in GLO:MODE
// and the programme in FIN2 or FIN3.
TEST_F(DeviceCardTest, ProgrammeLookupOpensOnItsKindAndResetClearsIt)
{
    std::vector<std::string> openedOn;
    lib::registerProcedure("BRFIN3R", [&openedOn] {
        // Notes the kind on which the lookup was opened, before the answer below overwrites
        // `MODE`.
        openedOn.push_back(glo::process().MODE);
        rt::Record& own = table("FIN3").record();
        own.setText("F3:R", "12");
        own.setText("F3:COD", "4");
        own.setText("F3:NAME", "Региональная программа");
        glo::process().MODE = "1";
        glo::thread().RESPONSE = 1;
    });
    // A group-accounted device: its first tab shows the financing.
    seedDevice({{"AA15:PRV", "1"}, {"AA15:R", "12"}, {"AA15:PINV", "0"}});
    start(glo::request::Change, "D9");
    auto card = d->window(Change);
    card.press("?BIFIN:4");
    EXPECT_EQ(openedOn, std::vector<std::string>{"0"}); // a regional programme with code 0 opens on federal
    EXPECT_EQ(rt::clip(card.value("?AA15:PONAME:2")), "Региональная программа");
    card.press("?BIFIN:4");
    EXPECT_EQ(openedOn, (std::vector<std::string>{"0", "1"}));
    card.press("?OK");
    EXPECT_EQ(device("D9", "AA15:PRV"), "1");
    EXPECT_EQ(device("D9", "AA15:R"), "12");
    // The first letter after the colon in this field's name is the Cyrillic С, here and in the
    // other tests; typed with a Latin C it would be a different name.
    EXPECT_EQ(device("D9", "AA15:СPO"), "4");

    start(glo::request::Change, "D9");
    auto again = d->window(Change);
    // Clearing takes away the kind, the region, the code and the name together, so no part of the
    // old programme is left in the stored row.
    again.press("?BCL2:2").press("?OK");
    EXPECT_EQ(device("D9", "AA15:PRV"), "0");
    EXPECT_EQ(device("D9", "AA15:R"), "0");
    EXPECT_EQ(device("D9", "AA15:СPO"), "0");
    EXPECT_EQ(device("D9", "AA15:PONAME"), "");
}

TEST_F(DeviceCardTest, LevelRules)
{
    const std::size_t before = devices({"AA15:IDMT"}).size();
    glo::process().LEVEL = "REGION";
    start(glo::request::Insert, "");
    // At this level no card opens for a new device or a delete, so there is no window to look for
    // and the test waits for the answer instead.
    ASSERT_TRUE(d->runUntil([this] { return response != -1; }));
    EXPECT_EQ(response, 0);
    start(glo::request::Delete, id::Defibrillator);
    ASSERT_TRUE(d->runUntil([this] { return response != -1; }));
    EXPECT_EQ(response, 0);
    EXPECT_EQ(devices({"AA15:IDMT"}).size(), before);

    start(glo::request::Change, id::Ventilator);
    auto regional = d->window(Change);
    // A change still opens at "REGION" and the entries stay enabled, but without OK nothing can be
    // saved. "REGION1" gets the button back.
    EXPECT_TRUE(regional.hidden("?OK"));
    EXPECT_TRUE(regional.hidden("?BPOST"));
    EXPECT_TRUE(regional.enabled("?AA15:NAMEMT"));
    regional.press("?Cancel");

    glo::process().LEVEL = "REGION1";
    start(glo::request::Change, id::Ventilator);
    auto editing = d->window(Change);
    EXPECT_FALSE(editing.hidden("?OK"));
    editing.press("?Cancel");

    glo::process().LEVEL = "LPU";
    start(glo::request::View, id::Ventilator);
    auto view = d->window("Только просмотр");
    EXPECT_TRUE(view.hidden("?OK"));
    view.press("?Cancel");
}

TEST_F(DeviceCardTest, DeleteOfADeviceWithWorksIsRefused)
{
    seed("AA151", {{{"AA151:IDMT", id::Defibrillator}, {"AA151:DN", "46000"}, {"AA151:ID", "1"}}});
    const std::size_t before = devices({"AA15:IDMT"}).size();
    // Two things have to be confirmed: first the message about deleting, then the warning that
    // works still refer to the device. Even so the row stays, and the answer is not 1.
    d->expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK");
    start(glo::request::Delete, id::Defibrillator);
    d->window("Разрушение связей при удалении записи").press(WarningButtonOk);
    ASSERT_TRUE(d->runUntil([this] { return response != -1; }));
    EXPECT_NE(response, 1);
    EXPECT_EQ(devices({"AA15:IDMT"}).size(), before);
}

TEST_F(DeviceCardTest, NewDeviceWithAWorksEntryStaysOnCancel)
{
    start(glo::request::Insert, "");
    auto card = d->window(Insert);
    std::string added;
    // The identifier of the new device is not known to the test, so it is found by the temporary
    // number: in "TMP...|id" it is the part after the bar.
    for (const std::string& row : devices({"AA15:INVN", "AA15:IDMT"}))
        if (row.rfind("TMP", 0) == 0)
            added = row.substr(row.find('|') + 1);
    ASSERT_FALSE(added.empty());
    // The entry is stored while the card is open. Cancel then cannot remove the new device, so the
    // card stays open and can still be saved.
    onDriver([&] {
        data::TableDirectory("", "AA151", 1, 0);
        rt::TableCopy& works = table("AA151");
        works.record().clear();
        works.record().setText("AA151:IDMT", added);
        works.record().setText("AA151:ID", "1");
        EXPECT_EQ(works.add(), 0);
        data::TableDirectory("", "AA151", 0, 0);
    });
    card.press("?Cancel");
    d->window("Разрушение связей при удалении записи").press(WarningButtonOk);
    EXPECT_TRUE(card.isOpen());
    card.type("?AA15:SERNUM", "W-1");
    saveWithoutKind(card);
    EXPECT_FALSE(d->hasWindow(Insert));
    EXPECT_EQ(device(added, "AA15:SERNUM"), "W-1");
}

// The programme button opens the programmes' choice itself: the regional programme chosen there
// becomes the device's, with its kind and its region.
TEST_F(DeviceCardTest, TheProgrammeChosenInTheProgrammesWindowIsTheDevices)
{
    // The code 77 joins the three rows: the hospital's region, the region's name and the
    // programme's region.
    hospital::testing::changeHospital(id::CityHospital, {{"AA1:GAI", "77"}});
    seed("AA_R1", {{{"AAR1:GAI", "77"}, {"AAR1:NAME", "Москва"}}});
    seed("FIN3", {{{"F3:R", "77"}, {"F3:COD", "4"}, {"F3:PP", "1"}, {"F3:NAME", "Региональная программа"}}});
    seedDevice({{"AA15:PINV", "0"}});
    start(glo::request::Change, "D9");
    auto card = d->window(Change);
    card.press("?BIFIN:4");
    auto choice = d->window("Программа закупки. Федеральная по регионам и ведомствам");
    choice.choose("?SHEET", 2);
    // The test must stop here if the list is shorter, because the next line chooses its second
    // row.
    ASSERT_EQ(choice.rowCount("?Q:BR:2"), 2);
    choice.choose("?Q:BR:2", 2).press("?BSEL:2");
    EXPECT_EQ(rt::clip(card.value("?AA15:PONAME:2")), "Региональная программа");
    card.press("?OK");
    EXPECT_EQ(device("D9", "AA15:PRV"), "1");
    EXPECT_EQ(device("D9", "AA15:R"), "77");
    EXPECT_EQ(device("D9", "AA15:СPO"), "4");
}

// A device covered by a service organisation's contract opens from the organisation's card for
// viewing, and the organisation's card goes on as it was.
TEST_F(DeviceCardTest, TheServiceOrganisationsContractShowsItsDevicesCard)
{
    seed("AA_RO1", {{{"RO1:OKPO", "100"},
                     {"RO1:NAME", "Ремсервис"},
                     {"RO1:VID", "2"},
                     {"RO1:OKATO1", "45"},
                     {"RO1:GAI", "77"}}});
    // The contract runs from ten days before `Today` to a hundred days after it, so it is in
    // force. "C1" ties it to the row of covered devices below, and "100" to the organisation.
    seed("AA17", {{{"AA17:ID", id::CityHospital},
                   {"AA17:OOKPO", "100"},
                   {"AA17:ND", "12"},
                   {"AA17:DN", std::to_string(Today - 10)},
                   {"AA17:DK", std::to_string(Today + 100)},
                   {"AA17:IDD", "C1"}}});
    seed("AA18", {{{"AA18:IDD", "C1"}, {"AA18:IDMT", id::Ventilator}}});
    // The call is made by hand because the organisation's card is the one opened. Its table is
    // given back only after that card has closed with the OK at the end.
    d->start([] {
        data::TableDirectory("", "AA_RO1", 1, 0);
        rt::TableCopy& t = table("AA_RO1");
        t.record().setText("RO1:OKPO", "100");
        ASSERT_EQ(t.get(t.description().keyIndex("RO1:KOKPO")), 0);
        glo::process().MODE = "2";
        glo::thread().REQUEST = glo::request::Change;
        lib::callProcedure("UPAA_RO1REM");
        data::TableDirectory("", "AA_RO1", 0, 0);
    });
    // The organisation's card has the same title as a device card opened for a change. The
    // device's card opened from it is told apart by its viewing title.
    auto card = d->window(Change);
    card.choose("?SHEET", 3);
    ASSERT_EQ(card.rowCount("?Q:BR:5"), 1);
    card.choose("?Q:BR:5", 1).press("?BUTTON20");
    auto view = d->window("Только просмотр");
    EXPECT_EQ(rt::clip(view.value("?AA15:NAMEMT")), "Аппарат ИВЛ");
    view.close();
    EXPECT_TRUE(card.usable());
    card.press("?OK");
    // `MODE` belongs to the process and would otherwise still be set for the tests that follow.
    glo::process().MODE.clear();
}

} // namespace
} // namespace hospital::device_card_tests
