// The record form's variants as windows run them: the view rules over the installation levels, the
// insert defaults, numbering with its value hook and its retries, the lookups called by name, the
// date buttons, and closing down while a record added in advance cannot be removed.
#include "library/forms/record_form.h"

#include "data/links/integrity.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace window_pattern_test {

using lib::WindowDriver;
using testdata::table;

// The order is fixed: the strings in viewCases and refusals are read by the same index, and both
// loops run over exactly these five entries. Index 3 is CENTER, so "PPPEP" means that only CENTER
// offers OK.
constexpr const char* Levels[] = {"LPU", "REGION", "REGION1", "CENTER", "CENTER1"};

// Common ground for the cases: a data folder of its own and two stored risk classes. Several cases
// rely on these exact rows, since code "1" is the record changed or deleted and code "2" is the
// one a lookup brings back.
class WindowPattern : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        // The lower-case setUp belongs to the data folder and has to come before seed, which
        // writes into that folder.
        setUp();
        seed("S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "Низкая"}}, {{"S5:KOD", "2"}, {"S5:NAME", "Средняя"}}});
    }
    void TearDown() override
    {
        // The registry and the run log are reached through free functions and so outlive the
        // fixture. Procedures registered by a case hold shared objects of that case, and the
        // closing-down case looks at the last log entry, so neither may carry over to the next
        // case.
        lib::clearProcedures();
        lib::clearRunLog();
        tearDown();
    }
};

// The stored records in the key's order, "v1|v2|...", read on a thread of the driver that runs the
// form (while the form is open, too).
std::vector<std::string> storedNow(WindowDriver& driver, const std::string& label, const std::string& key,
                                   const std::vector<std::string>& fields)
{
    // The result is shared with the lambda, which runs on a driver thread and copies the label,
    // key and field list by value. The vector is read as soon as start returns, so this helper
    // suits only work that opens no window and runs straight through.
    auto out = std::make_shared<std::vector<std::string>>();
    driver.start([=] { *out = testdata::DataFolder::storedHere(label, key, fields); });
    return *out;
}

// The two risk classes again, whatever a case added or deleted.
void resetRisks(WindowDriver& driver)
{
    driver.start([] {
        data::TableDirectory("", "S5RISK", 1, 0);
        rt::TableCopy& t = table("S5RISK");
        t.setStart();
        // Erases until next reports something other than 0, so records added by a case, such as
        // code "3", go as well as the two seeded ones.
        while (t.next() == 0)
            t.erase();
        for (const auto& [code, name] : {std::pair{"1", "Низкая"}, std::pair{"2", "Средняя"}}) {
            // Cleared for each class so that nothing of the record handled before remains in the
            // buffer when the next one is added.
            t.record().clear();
            t.record().setText("S5:KOD", code);
            t.record().setText("S5:NAME", name);
            ASSERT_EQ(t.add(), 0);
        }
        data::TableDirectory("", "S5RISK", 0, 0);
    });
}

// What a form leaves behind for the test, shared between the test and the form's thread. The
// response starts at -1 because 0, 1 and 2 are all real outcomes here: -1 means that the form has
// not returned yet, while 0 is what a refused insert or delete gives.
struct Outcome {
    long response = -1;
    int writes = 0;
};

// The risk classes' form with the table's own routines.
lib::FormDescription riskForm(std::shared_ptr<Outcome> out)
{
    lib::FormDescription d;
    d.table = "S5RISK";
    d.rightsArea = "DICT";
    d.fields = {{"Код риска:", "S5:KOD", "@S4"}, {"Название:", "S5:NAME"}};
    d.update = [out] {
        // Counted before the routine runs, so the number is of attempts to write, whether or not
        // they succeed.
        ++out->writes;
        return data::RIUpdate({static_cast<std::uint16_t>(data::tableNumber("S5RISK"))}, 1);
    };
    d.erase = [out] {
        ++out->writes;
        return data::RIDelete({static_cast<std::uint16_t>(data::tableNumber("S5RISK"))});
    };
    d.snapshot = [] { data::RISnap("S5RISK"); };
    return d;
}

// Calls the form as a list calls it: the record "1" in the buffer, the request in GLO:REQUEST.
void callRiskForm(lib::FormDescription d, long request, std::shared_ptr<Outcome> out)
{
    // Opened here and released at the end, around the whole run of the form, because the record
    // must stay in this table's buffer while the form works on it.
    data::TableDirectory("", "S5RISK", 1, 0);
    rt::TableCopy& t = table("S5RISK");
    t.record().clear();
    // An insert starts from the cleared buffer. A view, change or delete needs the stored record,
    // so code "1" is put in the key field and fetched through S5:KNUM; if that fails the form is
    // not run at all.
    if (request != lib::request::Insert) {
        t.record().setText("S5:KOD", "1");
        ASSERT_EQ(t.get(t.description().keyIndex("S5:KNUM")), 0);
    }
    // The request belongs to the thread, so it is set on the thread that runs the form and
    // directly before the run.
    glo::thread().REQUEST = request;
    lib::RecordForm(std::move(d)).run();
    // The run lasts until the form is finished, so the response is filled in only then. A test may
    // compare it after the press that closes the window, not before.
    out->response = glo::thread().RESPONSE;
    data::TableDirectory("", "S5RISK", 0, 0);
}

lib::OwnViewRule exactlyRegion()
{
    // Compares for equality, so REGION1 is not covered: OwnChange is "EREEE", with R at index 1
    // only. With retitle off, the form that loses its OK button keeps the request's title, which
    // is why that letter is R and not P.
    return {.atLevel = [] { return glo::level() == glo::Level::REGION; }, .onView = true, .retitle = false};
}

// ---- View rules × levels × requests ---------------------------------------------------------------

// What the form shows for each level, in the order of Levels: "E" the request's title with OK,
// "P" "Просмотр" without OK, "R" the request's title without OK.
struct ViewCase {
    // Also becomes the last part of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    const char* name;
    lib::ViewRule rule;
    // The request as a plain number: 2 is a change and 0 a view.
    long request;
    const char* shown;
};

std::ostream& operator<<(std::ostream& out, const ViewCase& c)
{
    // GoogleTest prints the parameter of a failing case through this operator; without it the
    // message would show the struct's raw bytes.
    return out << c.name;
}

// Each rule appears twice, for a change and for a view. LevelChange "PPPEP" gives "Просмотр"
// without OK at every level but CENTER, where the record can be edited. LevelView "PPPRP" differs
// at CENTER only: the title there is "Только просмотр", still without OK. No view row contains an
// E, since a view never offers OK.
const ViewCase viewCases[] = {
    {"LevelChange", lib::ViewRule::Level, 2, "PPPEP"},
    {"LevelView", lib::ViewRule::Level, 0, "PPPRP"},
    {"ViewChange", lib::ViewRule::View, 2, "EEEEE"},
    {"ViewView", lib::ViewRule::View, 0, "PPPPP"},
    {"LevelOrViewChange", lib::ViewRule::LevelOrView, 2, "PPPEP"},
    {"LevelOrViewView", lib::ViewRule::LevelOrView, 0, "PPPPP"},
    {"RegChange", lib::ViewRule::Reg, 2, "ERREE"},
    {"RegView", lib::ViewRule::Reg, 0, "RRRRR"},
    {"NoneChange", lib::ViewRule::None, 2, "EEEEE"},
    {"NoneView", lib::ViewRule::None, 0, "RRRRR"},
    {"OwnChange", lib::ViewRule::Own, 2, "EREEE"},
    {"OwnView", lib::ViewRule::Own, 0, "RRRRR"},
};

class ViewRules : public WindowPattern, public ::testing::WithParamInterface<ViewCase> {};

// Runs one rule and request through the five levels, each with a driver and an outcome of its own.
// The expected letter decides three things together: the title, whether OK is hidden, and whether
// the typed name reaches the table.
TEST_P(ViewRules, TitleAndOkAtEachLevel)
{
    const ViewCase c = GetParam();
    const std::string requestTitle = c.request == 2 ? "Редактирование записи" : "Только просмотр";
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(Levels[i]);
        // The level is set for the whole process, and before the form starts, because the form
        // applies its view rule when it runs.
        glo::process().LEVEL = Levels[i];
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        // At a level with OK the pass before has stored "Другая" in record "1". Without the reset,
        // a read-only level that follows would not find "Низкая".
        resetRisks(driver);
        driver.start([c, out] {
            lib::FormDescription d = riskForm(out);
            d.viewRule = c.rule;
            d.ownViewRule = exactlyRegion();
            callRiskForm(d, c.request, out);
        });
        const char shown = c.shown[i];
        // Asking for the window by its title is itself the check of the title: only P replaces it
        // with "Просмотр".
        auto w = driver.window(shown == 'P' ? "Просмотр" : requestTitle);
        EXPECT_EQ(w.hidden("?OK"), shown != 'E');
        // Typed at the read-only levels too, so that leaving through Cancel shows that the text is
        // dropped and not stored.
        w.type("?S5:NAME", "Другая");
        if (shown == 'E')
            w.press("?OK");
        else
            w.press("?Cancel");
        EXPECT_EQ(out->response, shown == 'E' ? 1 : 2);
        // The records come in the order of S5:KNUM, so the first is code "1", the one the form was
        // called on.
        EXPECT_EQ(storedNow(driver, "S5RISK", "S5:KNUM", {"S5:NAME"}).front(),
                  shown == 'E' ? "Другая" : "Низкая");
    }
}

// The case's name completes the test's name, as in
// Rules/ViewRules.TitleAndOkAtEachLevel/LevelChange, so one rule can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Rules, ViewRules, ::testing::ValuesIn(viewCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the view rule leaves the form read-only at the level, an insert or a delete ends at once
// with response 0, asking and showing nothing and writing nothing.
struct LevelRefusal {
    const char* name;
    lib::ViewRule rule;
    const char* refused; // per level, in the order of Levels: "x" refused
};

std::ostream& operator<<(std::ostream& out, const LevelRefusal& c)
{
    return out << c.name;
}

// These strings follow from the change rows of viewCases: wherever a change gets no E, an insert
// or delete is refused. Level "PPPEP" becomes "xxx-x", Reg "ERREE" becomes "-xx--" and Own "EREEE"
// becomes "-x---". A change to a rule has to be carried into both tables.
const LevelRefusal refusals[] = {
    {"Level", lib::ViewRule::Level, "xxx-x"},
    {"View", lib::ViewRule::View, "-----"},
    {"LevelOrView", lib::ViewRule::LevelOrView, "xxx-x"},
    {"Reg", lib::ViewRule::Reg, "-xx--"},
    {"None", lib::ViewRule::None, "-----"},
    {"Own", lib::ViewRule::Own, "-x---"},
};

class ReadOnlyAtLevel : public WindowPattern, public ::testing::WithParamInterface<LevelRefusal> {};

// Tries an insert and a delete at each level. A refused request must leave response 0, no window
// and the rows "1" and "2"; an accepted one must end with response 1 and the table changed.
TEST_P(ReadOnlyAtLevel, InsertAndDeleteWriteNothing)
{
    const LevelRefusal c = GetParam();
    for (int i = 0; i < 5; ++i) {
        for (long request : {1L, 3L}) {
            SCOPED_TRACE(std::string(Levels[i]) + (request == 1 ? " insert" : " delete"));
            glo::process().LEVEL = Levels[i];
            const bool refused = c.refused[i] == 'x';
            auto out = std::make_shared<Outcome>();
            WindowDriver driver;
            // The answer has to be scripted before the form starts, because the question comes up
            // while start is running. A refused delete gets no script, as no question may appear.
            if (!refused && request == 3)
                driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                                     "Подтвердите удаление");
            driver.start([c, out, request] {
                lib::FormDescription d = riskForm(out);
                d.viewRule = c.rule;
                d.ownViewRule = exactlyRegion();
                callRiskForm(d, request, out);
            });
            // Fails if the scripted question was never asked, so an accepted delete cannot pass by
            // deleting silently.
            driver.verifyScriptDone();
            // Only an accepted insert has a window to fill in. A delete is already finished here,
            // and a refused request has opened nothing.
            if (!refused && request == 1)
                driver.window("Добавление записи")
                    .type("?S5:KOD", "3")
                    .type("?S5:NAME", "Высокая")
                    .press("?OK");
            EXPECT_TRUE(driver.windowTitles().empty());
            EXPECT_EQ(out->response, refused ? 0 : 1);
            const auto rows = storedNow(driver, "S5RISK", "S5:KNUM", {"S5:KOD"});
            if (refused)
                EXPECT_EQ(rows, (std::vector<std::string>{"1", "2"}));
            else
                EXPECT_EQ(rows, request == 1 ? (std::vector<std::string>{"1", "2", "3"})
                                             : (std::vector<std::string>{"2"}));
            // Needed only after an accepted request, which added "3" or removed "1". A refused one
            // has just been shown to leave both rows in place.
            if (!refused)
                resetRisks(driver);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ReadOnlyAtLevel, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A delete request shows only its question, or with the confirmation "none" nothing at all.
TEST_F(WindowPattern, ADeleteRequestShowsOnlyItsQuestionOrNothing)
{
    // The number goes straight into deleteMode: 0 asks first, 1 deletes without a question. Both
    // passes must end the same, with response 1 and only record "2" left.
    for (int confirmation : {0, 1}) {
        SCOPED_TRACE(confirmation == 0 ? "ask" : "none");
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        // The first pass deletes record "1", which the second pass must find again.
        resetRisks(driver);
        if (confirmation == 0)
            driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                                 "Подтвердите удаление");
        driver.start([out, confirmation] {
            lib::FormDescription d = riskForm(out);
            d.deleteMode = confirmation;
            callRiskForm(d, lib::request::Delete, out);
        });
        driver.verifyScriptDone();
        EXPECT_TRUE(driver.windowTitles().empty());
        EXPECT_EQ(driver.messagesShown().size(), confirmation == 0 ? 1u : 0u);
        EXPECT_EQ(out->response, 1);
        EXPECT_EQ(storedNow(driver, "S5RISK", "S5:KNUM", {"S5:KOD"}), std::vector<std::string>{"2"});
    }
}

// The rule hides and disables the controls the window adds to it; the form tells it is read-only.
TEST_F(WindowPattern, TheViewRuleHidesAndDisablesTheWindowsOwnControls)
{
    glo::process().LEVEL = "LPU";
    auto out = std::make_shared<Outcome>();
    // Starts as false, so only a refresh that really ran on a read-only form can turn it to true.
    auto readOnly = std::make_shared<bool>(false);
    WindowDriver driver;
    driver.start([out, readOnly] {
        lib::FormDescription d = riskForm(out);
        d.fields.push_back({.prompt = "Заменить", .kind = lib::FieldKind::Button, .name = "?Replace"});
        d.viewHides = {"?Replace"};
        // Naming the field is enough to disable its prompt as well, as the checks below show.
        // S5:KOD is not named and stays enabled, so being read-only does not by itself disable the
        // entries.
        d.viewDisables = {"S5:NAME"};
        d.refresh = [readOnly](lib::RecordForm& f) { *readOnly = f.readOnly(); };
        callRiskForm(d, 2, out);
    });
    auto w = driver.window("Просмотр");
    EXPECT_TRUE(w.hidden("?Replace"));
    EXPECT_FALSE(w.enabled("?S5:NAME"));
    EXPECT_FALSE(w.enabled("?S5:NAME:PROMPT"));
    EXPECT_TRUE(w.enabled("?S5:KOD"));
    EXPECT_TRUE(*readOnly);
    w.press("?Cancel");
}

// ---- Insert defaults and numbering ----------------------------------------------------------------

// The consumables of a device: numbered within the device (AA155:PS after AA155:IDMTO, AA155:IDN),
// the device's identifier taken from the device's buffer.
lib::FormDescription consumableForm(std::shared_ptr<Outcome> out)
{
    // The base description for most of the cases below, which adjust it before the run. Some reach
    // into it by position: fields[1] is AA155:NAME, and the first insert default is the link to
    // the device. New entries must not move these two.
    lib::FormDescription d;
    d.table = "AA155";
    d.fields = {{"Номер:", "AA155:PS", "", lib::FieldKind::Entry, "", "", true},
                {"Наименование:", "AA155:NAME"},
                {"Ед. изм.:", "AA155:ED"},
                {"Получено:", "AA155:DP"},
                {.prompt = "...", .kind = lib::FieldKind::Button, .name = "?Calendar", .beside = true},
                {"Примечание:", "AA155:VID"},
                {.prompt = "...", .kind = lib::FieldKind::Button, .name = "?PickUnit", .beside = true}};
    d.lookupTables = {"AA15"};
    d.numbering = {{"AA155:KIDMTMO", "AA155:PS"}};
    // Each default names the target first and then a field or a text; Today and Year take their
    // value from the clock and leave the source empty. The device's identifier is also the leading
    // part of the numbering key, so the number depends on it.
    d.insertDefaults = {{"AA155:IDMTO", "AA15:IDMT"},
                        {"AA155:DP", "", lib::InsertValue::Today},
                        {"AA155:KOL", "", lib::InsertValue::Year},
                        {"AA155:ED", "шт", lib::InsertValue::Text}};
    // Writes the record directly and turns the result into the form's terms, 0 for done and 1 for
    // failed. Like the erase routine, it counts the attempt first.
    d.update = [out] {
        ++out->writes;
        return table("AA155").put() == 0 ? 0 : 1;
    };
    d.erase = [out] {
        ++out->writes;
        return table("AA155").erase() == 0 ? 0 : 1;
    };
    return d;
}

// Calls the consumables' form for an insert under the device "DEV1" (or a change of the record
// numbered `number` of that device).
void callConsumable(lib::FormDescription d, long request, std::shared_ptr<Outcome> out, int number = 0)
{
    data::TableDirectory("", "AA15", 1, 0);
    data::TableDirectory("", "AA155", 1, 0);
    // The insert default copies the identifier from this buffer, so it must be filled before the
    // run. No device record has to be stored: the buffer alone stands for the parent.
    table("AA15").record().clear();
    table("AA15").record().setText("AA15:IDMT", "DEV1");
    rt::TableCopy& t = table("AA155");
    t.record().clear();
    // Zero means that no record is wanted, which suits an insert. For a change, both parts of the
    // key, device and number, must be set before the fetch: "DEV1" alone does not identify one
    // consumable.
    if (number) {
        t.record().setText("AA155:IDMTO", "DEV1");
        t.record().setInteger(t.description().fieldIndex("AA155:PS"), number);
        ASSERT_EQ(t.get(t.description().keyIndex("AA155:KIDMTMO")), 0);
    }
    glo::thread().REQUEST = request;
    lib::RecordForm(std::move(d)).run();
    out->response = glo::thread().RESPONSE;
    data::TableDirectory("", "AA155", 0, 0);
    data::TableDirectory("", "AA15", 0, 0);
}

// Starts the consumables' form for an insert under "DEV1", its description adjusted first; the
// thread's number.
int insertConsumable(WindowDriver& driver, std::shared_ptr<Outcome> out,
                     std::function<void(lib::FormDescription&)> adjust = {})
{
    // The description is built and adjusted on the form's own thread, so everything an adjustment
    // uses must be captured by value or shared.
    return driver.start([out, adjust] {
        lib::FormDescription d = consumableForm(out);
        // An empty std::function throws when called, and empty is the default here.
        if (adjust)
            adjust(d);
        callConsumable(d, 1, out);
    });
}

// The order of the parts in the expected rows: "DEV1|5||шт|2025|" is device, number, empty name,
// unit, the year in AA155:KOL and an empty AA155:VID. The date is left out, so cases that do not
// fix the clock can compare whole rows as long as KOL is empty.
const std::vector<std::string> consumableFields = {"AA155:IDMTO", "AA155:PS",  "AA155:NAME",
                                                   "AA155:ED",    "AA155:KOL", "AA155:VID"};

std::vector<std::string> consumables(WindowDriver& driver)
{
    return storedNow(driver, "AA155", "AA155:KIDMTMO", consumableFields);
}

TEST_F(WindowPattern, InsertDefaultsGoIntoTheNumberedRecordAndOkWithoutTypingWritesIt)
{
    // The number 9 under "DEV2" is there to be ignored: the new record must get 4 + 1 = 5, not 10.
    seed("AA155",
         {{{"AA155:IDMTO", "DEV1"}, {"AA155:PS", "4"}}, {{"AA155:IDMTO", "DEV2"}, {"AA155:PS", "9"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // Fixed before the form starts, since the Today and Year defaults are taken while the insert
    // is being prepared.
    driver.fixClock(rt::dayNumber(2025, 3, 5), rt::timeNumber(10, 0, 0));
    insertConsumable(driver, out);
    auto w = driver.window("Добавление записи");
    EXPECT_EQ(w.value("?AA155:PS"), "5");
    EXPECT_EQ(w.value("?AA155:ED"), "шт");
    EXPECT_EQ(w.value("?AA155:DP"), std::to_string(rt::dayNumber(2025, 3, 5)));
    w.press("?OK");
    EXPECT_EQ(out->response, 1);
    // The record is already in the table when the window opens, yet OK without typing still calls
    // the update routine once. An unchanged change, by contrast, calls it not at all.
    EXPECT_EQ(out->writes, 1);
    EXPECT_EQ(consumables(driver),
              (std::vector<std::string>{"DEV1|4||||", "DEV1|5||шт|2025|", "DEV2|9||||"}));
}

TEST_F(WindowPattern, NumberingUnderAParentWithoutRecordsStartsAtOneAndCancelLeavesNothing)
{
    seed("AA155", {{{"AA155:IDMTO", "DEV2"}, {"AA155:PS", "9"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    insertConsumable(driver, out);
    auto w = driver.window("Добавление записи");
    EXPECT_EQ(w.value("?AA155:PS"), "1");
    EXPECT_EQ(consumables(driver).size(), 2u); // added at once
    // The record added in advance has to be removed again; only the other device's row may remain.
    w.press("?Cancel");
    EXPECT_EQ(out->response, 2);
    EXPECT_EQ(consumables(driver), (std::vector<std::string>{"DEV2|9||||"}));
}

TEST_F(WindowPattern, TheNumberedValueHookStoresBesideTheNumber)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.fixClock(rt::dayNumber(2025, 3, 5), rt::timeNumber(10, 0, 0));
    insertConsumable(driver, out, [](lib::FormDescription& d) {
        // The hook gets the record once its number is known and before it is added: the row read
        // below already holds "?-1" while the window is still open and nothing has been typed.
        d.numbered = [](rt::Record& r) {
            r.setText("AA155:NAME",
                      "?-" + std::string(rt::clip(r.text(r.description().fieldIndex("AA155:PS")))));
        };
    });
    auto w = driver.window("Добавление записи");
    EXPECT_EQ(w.value("?AA155:NAME"), "?-1");
    EXPECT_EQ(consumables(driver), std::vector<std::string>{"DEV1|1|?-1|шт|2025|"});
    w.type("?AA155:NAME", "Бумага").press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(consumables(driver), std::vector<std::string>{"DEV1|1|Бумага|шт|2025|"});
}

// Another station adds the numbers the form computed, between its read and its add: the form
// numbers again, up to three times.
void takeNumberOnAnotherConnection(rt::Record& r)
{
    rt::TableCopy& mine = table("AA155");
    // A session of its own makes the second copy of the table act as another station, on the same
    // file that the form's copy has open.
    rt::DataSession other;
    rt::TableCopy theirs(mine.description(), other);
    ASSERT_EQ(theirs.open(mine.path(), mine.nameInFile()), 0);
    // Takes over the device and the number from the form's record, so the form's own add then
    // meets a key that exists. Only the copy is renamed to "чужая"; the form's record stays as it
    // was.
    theirs.record() = r;
    theirs.record().setText("AA155:NAME", "чужая");
    ASSERT_EQ(theirs.add(), 0);
}

TEST_F(WindowPattern, ANumberTakenMeanwhileIsNumberedAgain)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    insertConsumable(driver, out, [](lib::FormDescription& d) {
        // The counter lives in the hook and grows with each call. Calls one and two give the
        // numbers 1 and 2 away, the third leaves 3 alone, and so the third and last attempt
        // succeeds.
        d.numbered = [taken = 0](rt::Record& r) mutable {
            if (taken++ < 2)
                takeNumberOnAnotherConnection(r);
        };
    });
    auto w = driver.window("Добавление записи");
    EXPECT_EQ(w.value("?AA155:PS"), "3");
    w.type("?AA155:NAME", "своя").press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(storedNow(driver, "AA155", "AA155:KIDMTMO", {"AA155:PS", "AA155:NAME"}),
              (std::vector<std::string>{"1|чужая", "2|чужая", "3|своя"}));
}

TEST_F(WindowPattern, ThreeFailedAddsWarnAndLeaveNothingOfTheForm)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // Here the hook takes the number on every call, so 1, 2 and 3 all go to the other station and
    // no attempt is left.
    insertConsumable(driver, out,
                     [](lib::FormDescription& d) { d.numbered = takeNumberOnAnotherConnection; });
    auto warning = driver.window("Ошибка при автонумерации");
    warning.press("Ok");
    EXPECT_TRUE(driver.windowTitles().empty());
    // The record's window never opens; after the warning the form answers 2, the same as a
    // cancelled insert.
    EXPECT_EQ(out->response, 2);
    EXPECT_EQ(storedNow(driver, "AA155", "AA155:KIDMTMO", {"AA155:PS", "AA155:NAME"}),
              (std::vector<std::string>{"1|чужая", "2|чужая", "3|чужая"}));
}

TEST_F(WindowPattern, AnUnchangedChangeWritesNothing)
{
    seed("AA155", {{{"AA155:IDMTO", "DEV1"}, {"AA155:PS", "1"}, {"AA155:NAME", "Бумага"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start([out] { callConsumable(consumableForm(out), 2, out, 1); });
    driver.window("Редактирование записи").press("?OK");
    EXPECT_EQ(out->response, 1);
    // The response is 1 although nothing was written: OK on an unchanged record counts as
    // completed without calling the update routine.
    EXPECT_EQ(out->writes, 0);
    EXPECT_EQ(consumables(driver), (std::vector<std::string>{"DEV1|1|Бумага|||"}));
}

// ---- Lookups and date buttons ------------------------------------------------------------------------

// A stand-in browse registered under a name: it records what it found primed in its table's buffer
// and the request, leaves its choice there and answers the response it was given.
struct StandIn {
    // The response to give back: 1 for a choice made, 2 for a browse closed without one.
    long answer = 1;
    std::string primed;
    long request = -1;
};

lib::FormDescription withUnitLookup(std::shared_ptr<Outcome> out)
{
    lib::FormDescription d = consumableForm(out);
    // Both lists of pairs put the target first. Before the call, S5:NAME receives the form's
    // AA155:ED; after a choice, AA155:ED receives S5:KOD and AA155:VID receives S5:NAME.
    d.lookupRules = {{.button = "?PickUnit",
                      .procedure = "TESTUNITS",
                      .table = "S5RISK",
                      .prime = {{"S5:NAME", "AA155:ED"}},
                      .copyBack = {{"AA155:ED", "S5:KOD"}, {"AA155:VID", "S5:NAME"}}}};
    return d;
}

class LookupRule : public WindowPattern, public ::testing::WithParamInterface<long> {};

// Runs the same lookup once with a choice and once without. The two runs may differ only in what
// is copied back; the priming, the request and the single refresh must be the same.
TEST_P(LookupRule, PrimesCallsByNameAndCopiesBackOnlyAChoice)
{
    const long answer = GetParam();
    auto standIn = std::make_shared<StandIn>();
    standIn->answer = answer;
    lib::registerProcedure("TESTUNITS", [standIn] {
        data::TableDirectory("", "S5RISK", 1, 0);
        rt::TableCopy& t = table("S5RISK");
        // Read first, because fetching record "2" below overwrites the buffer that carries the
        // primed value.
        standIn->primed = testdata::fieldText(t, "S5:NAME");
        standIn->request = glo::thread().REQUEST;
        glo::thread().REQUEST = 0;
        // The record "2" is left in the buffer even when the answer is 2. If the form copied back
        // without looking at the response, the closed case would show "2" instead of "кг".
        t.record().setText("S5:KOD", "2");
        t.get(t.description().keyIndex("S5:KNUM"));
        glo::thread().RESPONSE = standIn->answer;
        data::TableDirectory("", "S5RISK", 0, 0);
    });
    auto out = std::make_shared<Outcome>();
    auto refreshed = std::make_shared<int>(0);
    WindowDriver driver;
    insertConsumable(driver, out, [out, refreshed](lib::FormDescription& d) {
        // Replaces the whole description, so the refresh hook has to be set after it or it would
        // be lost.
        d = withUnitLookup(out);
        d.refresh = [refreshed](lib::RecordForm&) { ++*refreshed; };
    });
    auto w = driver.window("Добавление записи");
    // The cursor is still in the entry when the button is pressed, so the case also requires that
    // text just typed reaches the lookup.
    w.typeWithoutLeaving("?AA155:ED", "кг");
    // The form may refresh for other reasons too, so the button's effect is measured as a
    // difference of exactly one.
    const int before = *refreshed;
    w.press("?PickUnit");
    EXPECT_EQ(standIn->primed, "кг");
    EXPECT_EQ(standIn->request, lib::request::Select);
    EXPECT_EQ(*refreshed, before + 1);
    EXPECT_EQ(w.value("?AA155:ED"), answer == 1 ? "2" : "кг");
    EXPECT_EQ(w.value("?AA155:VID"), answer == 1 ? "Средняя" : "");
    w.press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(storedNow(driver, "AA155", "AA155:KIDMTMO", {"AA155:ED", "AA155:VID"}),
              (std::vector<std::string>{answer == 1 ? "2|Средняя" : "кг|"}));
}

INSTANTIATE_TEST_SUITE_P(Responses, LookupRule, ::testing::Values(1L, 2L),
                         [](const auto& info) { return info.param == 1 ? "Chosen" : "Closed"; });

TEST_F(WindowPattern, TheDateButtonStoresTheDayChosenInTheCalendar)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // The date defaults to the 15th, so the calendar opens on January 2024, and the 20th checked
    // below cannot be the default left in place.
    driver.fixClock(rt::dayNumber(2024, 1, 15), rt::timeNumber(10, 0, 0));
    insertConsumable(driver, out, [](lib::FormDescription& d) {
        d.dateButtons = {{"?Calendar", "AA155:DP", "Дата получения"}};
    });
    auto w = driver.window("Добавление записи");
    w.press("?Calendar");
    auto calendar = driver.window("Дата получения");
    // The buttons number the cells of the grid, not the days. 1 January 2024 is a Monday and falls
    // on the second cell, so the day is the cell's number less one: 21 - 1 = 20.
    calendar.press("?DAY21"); // the 20th of January 2024
    calendar.press("?OK");
    EXPECT_EQ(w.value("?AA155:DP"), std::to_string(rt::dayNumber(2024, 1, 20)));
    w.press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(storedNow(driver, "AA155", "AA155:KIDMTMO", {"AA155:DP"}),
              std::vector<std::string>{std::to_string(rt::dayNumber(2024, 1, 20))});
}

// ---- Lists of child records -------------------------------------------------------------------------

// A device's form over AA15 with the list of its consumables, whose form is "TESTCONS"; "?Mark"
// writes at once.
lib::FormDescription deviceWithConsumables(lib::ViewRule rule)
{
    lib::FormDescription d;
    d.table = "AA15";
    d.viewRule = rule;
    d.fields = {
        {"Наименование:", "AA15:NAMEMT", "@s60"},
        {.prompt = "Расходные материалы",
         .kind = lib::FieldKind::List,
         .name = "?Consumables",
         .columns = {"Наименование"}},
        {.prompt = "Добавить", .kind = lib::FieldKind::Button, .name = "?InsertConsumable"},
        {.prompt = "Изменить", .kind = lib::FieldKind::Button, .name = "?ChangeConsumable", .beside = true},
        {.prompt = "Удалить", .kind = lib::FieldKind::Button, .name = "?DeleteConsumable", .beside = true},
        {.prompt = "Отметить", .kind = lib::FieldKind::Button, .name = "?Mark"}};
    // The list is tied to the controls above by their names, and its range keeps the rows whose
    // AA155:IDMTO equals the device's AA15:IDMT. Its columns match the headings of the list field
    // by position, so the two must be changed together.
    d.childLists = {{.list = "?Consumables",
                     .table = "AA155",
                     .key = "AA155:KIDMTMO",
                     .range = {{"AA155:IDMTO", "AA15:IDMT"}},
                     .columns = {{"AA155:NAME", "@s40"}},
                     .form = "TESTCONS",
                     .insert = "?InsertConsumable",
                     .change = "?ChangeConsumable",
                     .erase = "?DeleteConsumable"}};
    // A button that writes outside the form's own OK has to be named here; that is how it becomes
    // inactive when the form is read-only.
    d.directWrites = {"?Mark"};
    d.update = [] { return table("AA15").put() == 0 ? 0 : 1; };
    d.erase = [] { return table("AA15").erase() == 0 ? 0 : 1; };
    return d;
}

class ChildLists : public WindowPattern {
protected:
    void SetUp() override
    {
        // The base class prepares the data folder, so it must run before the tables are seeded.
        WindowPattern::SetUp();
        seed("AA15", {{{"AA15:IDMT", "DEV1"}, {"AA15:NAMEMT", "Аппарат"}}});
        // The row of "DEV2" must never appear in the list, and must still be there at the end of
        // the cases that read the table.
        seed("AA155", {{{"AA155:IDMTO", "DEV1"}, {"AA155:PS", "1"}, {"AA155:NAME", "Бумага"}},
                       {{"AA155:IDMTO", "DEV1"}, {"AA155:PS", "2"}, {"AA155:NAME", "Гель"}},
                       {{"AA155:IDMTO", "DEV2"}, {"AA155:PS", "1"}, {"AA155:NAME", "Чужое"}}});
        // The consumable's form, without a view rule of its own: only the device's form guards it.
        lib::registerProcedure("TESTCONS", [out = out] {
            lib::FormDescription d = consumableForm(out);
            d.viewRule = lib::ViewRule::None;
            d.insertDefaults.resize(1); // the device's identifier from the device's buffer
            // The request is not set here: it comes from the list that calls this procedure by
            // name, on the same thread, and the form leaves its response there for the list.
            lib::RecordForm(std::move(d)).run();
        });
    }
    // Opens the device "DEV1" for a change (its description adjusted first, when given).
    void openDevice(WindowDriver& driver, lib::ViewRule rule,
                    std::function<void(lib::FormDescription&)> adjust = {})
    {
        driver.start([rule, adjust, out = out] {
            data::TableDirectory("", "AA15", 1, 0);
            rt::TableCopy& t = table("AA15");
            t.record().clear();
            t.record().setText("AA15:IDMT", "DEV1");
            // The device is fetched through its key before the run, because the form changes the
            // record in the buffer and the list takes its range from it.
            ASSERT_EQ(t.get(t.description().keyIndex("AA15:KIDMT")), 0);
            glo::thread().REQUEST = lib::request::Change;
            lib::FormDescription d = deviceWithConsumables(rule);
            if (adjust)
                adjust(d);
            lib::RecordForm(std::move(d)).run();
            out->response = glo::thread().RESPONSE;
            data::TableDirectory("", "AA15", 0, 0);
        });
    }
    static std::vector<std::string> listed(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        // Rows and columns are counted from 1 here, unlike in the Qt widget itself.
        for (int r = 1; r <= w.rowCount("?Consumables"); ++r)
            out.push_back(std::string(rt::clip(w.cell("?Consumables", r, 1))));
        return out;
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(ChildLists, AnEditableFormsListAddsThroughTheChildsFormWithTheParentsLink)
{
    WindowDriver driver;
    openDevice(driver, lib::ViewRule::Level); // at the centre: editable
    auto w = driver.window("Редактирование записи");
    EXPECT_EQ(listed(w), (std::vector<std::string>{"Бумага", "Гель"}));
    EXPECT_TRUE(w.enabled("?Mark"));
    w.press("?InsertConsumable");
    auto child = driver.window("Добавление записи");
    // The highest number under "DEV1" is 2, so the child gets 3; the device's identifier reached
    // it from the parent's buffer.
    EXPECT_EQ(child.value("?AA155:PS"), "3");
    child.type("?AA155:NAME", "Вата").press("?OK");
    EXPECT_EQ(listed(w), (std::vector<std::string>{"Бумага", "Гель", "Вата"}));
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    w.choose("?Consumables", 1).key("?Consumables", rt::key::Delete);
    driver.verifyScriptDone();
    EXPECT_EQ(listed(w), (std::vector<std::string>{"Гель", "Вата"}));
    // Cancelling the device undoes nothing done through the list: the added "Вата" and the removal
    // of "Бумага" stay. The remaining records keep their numbers 2 and 3.
    w.press("?Cancel");
    EXPECT_EQ(storedNow(driver, "AA155", "AA155:KIDMTMO", {"AA155:IDMTO", "AA155:PS", "AA155:NAME"}),
              (std::vector<std::string>{"DEV1|2|Гель", "DEV1|3|Вата", "DEV2|1|Чужое"}));
}

// A column computed from the child's record as each row is read, and a column kept out of sight.
TEST_F(ChildLists, AColumnMayBeComputedFromTheRowOrHidden)
{
    WindowDriver driver;
    openDevice(driver, lib::ViewRule::Level, [](lib::FormDescription& d) {
        // Three headings for three columns; the hidden one needs its heading too, or the later
        // ones would no longer line up.
        d.fields[1].columns = {"№", "Позиция", "Наименование"};
        d.childLists[0].columns = {
            {.picture = "@s10",
             .text =
                 [](const rt::Record& r) { return "№ " + r.text(r.description().fieldIndex("AA155:PS")); }},
            {.field = "AA155:PS", .picture = "@n3", .hidden = true},
            {.field = "AA155:NAME", .picture = "@s40"}};
    });
    auto w = driver.window("Редактирование записи");
    // The hidden column is still among the values read. Its picture "@n3" pads the number to three
    // places, hence "  1", while the computed column builds its own text.
    EXPECT_EQ(w.rows("?Consumables"),
              (std::vector<std::vector<std::string>>{{"№ 1", "  1", "Бумага"}, {"№ 2", "  2", "Гель"}}));
    const auto* list = dynamic_cast<QTreeWidget*>(w.widget("?Consumables"));
    ASSERT_NE(list, nullptr);
    // Qt counts columns from 0, so column 1 is the second one, the hidden position.
    EXPECT_FALSE(list->isColumnHidden(0));
    EXPECT_TRUE(list->isColumnHidden(1));
    w.press("?Cancel");
}

// Read-only at the level: the list's keys, popup menu and buttons add and delete nothing, a change
// shows the child, and the button that writes at once is inactive.
TEST_F(ChildLists, AReadOnlyFormWritesNothingThroughItsList)
{
    glo::process().LEVEL = "LPU";
    WindowDriver driver;
    openDevice(driver, lib::ViewRule::Level);
    auto w = driver.window("Просмотр");
    EXPECT_TRUE(w.hidden("?InsertConsumable"));
    EXPECT_TRUE(w.hidden("?DeleteConsumable"));
    // The change button stays, since looking at a child is allowed, but its caption says so. The
    // popup menu keeps the word "Изменить".
    EXPECT_EQ(w.text("?ChangeConsumable"), "Смотреть");
    EXPECT_FALSE(w.enabled("?Mark"));
    w.choose("?Consumables", 1).key("?Consumables", rt::key::Insert);
    w.key("?Consumables", rt::key::Delete);
    EXPECT_FALSE(w.rowMenuOffers("?Consumables", 1, "Добавить"));
    EXPECT_FALSE(w.rowMenuOffers("?Consumables", 1, "Удалить"));
    EXPECT_TRUE(w.rowMenuOffers("?Consumables", 1, "Изменить"));
    // Neither key may have opened the child's form or asked about deleting; the device's window is
    // still the only one.
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Просмотр"});
    EXPECT_TRUE(driver.messagesShown().empty());
    w.doubleClick("?Consumables", 2);
    // The child's own rule is None and would allow a change, so this title shows that the device's
    // form passed on a view request.
    auto child = driver.window("Только просмотр");
    EXPECT_EQ(child.value("?AA155:NAME"), "Гель");
    EXPECT_TRUE(child.hidden("?OK"));
    child.press("?Cancel");
    w.press("?Cancel");
    EXPECT_EQ(storedNow(driver, "AA155", "AA155:KIDMTMO", {"AA155:IDMTO", "AA155:PS", "AA155:NAME"}),
              (std::vector<std::string>{"DEV1|1|Бумага", "DEV1|2|Гель", "DEV2|1|Чужое"}));
}

// ---- An entry narrower than its field ------------------------------------------------------------------

TEST_F(WindowPattern, ANarrowEntryNeverCutsTheStoredValue)
{
    // 33 characters, well past the ten of the picture "@s10" used below.
    const std::string longName = "Бумага для регистрации ЭКГ, рулон";
    seed("AA155", {{{"AA155:IDMTO", "DEV1"}, {"AA155:PS", "1"}, {"AA155:NAME", longName}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start([out] {
        lib::FormDescription d = consumableForm(out);
        d.fields[1].picture = "@s10";
        callConsumable(d, 2, out, 1);
    });
    auto w = driver.window("Редактирование записи");
    EXPECT_EQ(w.value("?AA155:NAME"), longName);
    // A different field is changed on purpose: an unchanged record is not written at all, and the
    // name has to survive a real write of the whole record.
    w.type("?AA155:ED", "рул").press("?OK");
    EXPECT_EQ(storedNow(driver, "AA155", "AA155:KIDMTMO", {"AA155:NAME", "AA155:ED"}),
              std::vector<std::string>{longName + "|рул"});
    // The second run types into the narrow entry itself: 25 characters must be stored in full, so
    // the picture does not limit new text either.
    driver.start([out] {
        lib::FormDescription d = consumableForm(out);
        d.fields[1].picture = "@s10";
        callConsumable(d, 2, out, 1);
    });
    driver.window("Редактирование записи").type("?AA155:NAME", "Лента термочувствительная").press("?OK");
    EXPECT_EQ(storedNow(driver, "AA155", "AA155:KIDMTMO", {"AA155:NAME"}),
              std::vector<std::string>{"Лента термочувствительная"});
}

// ---- Closing down ---------------------------------------------------------------------------------------

// The record added in advance gained a child meanwhile, so its delete routine refuses it: the user's
// close keeps the window; the program's closing down closes it, and the record stays.
TEST_F(WindowPattern, CloseDownIsNeverBlockedByARecordThatCannotBeRemoved)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    const int thread = insertConsumable(driver, out, [out](lib::FormDescription& d) {
        d.erase = [out] { // a child restricts the delete: refused, as the delete routine refuses
            ++out->writes;
            // Any result but 0 means that the record was not removed. Nothing is erased, so the
            // record added in advance stays in the table.
            return 1;
        };
    });
    auto w = driver.window("Добавление записи");
    w.close();
    ASSERT_TRUE(w.isOpen());
    // The user's close did try to remove the record, once, and stayed open because it was refused.
    EXPECT_EQ(out->writes, 1);
    rt::post(rt::event::CloseDown, thread);
    // Posting only queues the event; the form's thread handles it when the driver runs.
    driver.run();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(out->response, 2);
    EXPECT_EQ(consumables(driver).size(), 1u);
    // Checked with an assertion that ends the case, because taking the last entry of an empty log
    // would be undefined.
    ASSERT_FALSE(lib::runLog().empty());
    EXPECT_NE(lib::runLog().back().find("не удалена"), std::string::npos);
}

} // namespace window_pattern_test
