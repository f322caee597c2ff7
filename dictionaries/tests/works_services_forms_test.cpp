// The forms of the works and services classifier, called by name as its tree calls them: the
// section's letter, numbering inside the parent, the kinds' identifiers, the shown parent names and
// the level rule.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/testing/shown_texts.h"
#include "runtime/windows/window.h"

#include <QWidget>

using namespace dicttest;
using lib::WindowDriver;

namespace {

// Each test starts from the same four tables, and the expected letters and numbers in the tests
// below follow from these rows. The section, type, class and kind of a row are the leading parts
// of its key, so a child row must repeat its parent's values exactly.
class WorksForms : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        // The lower-case setUp comes from the shared fixture. GoogleTest itself calls only the
        // capitalised SetUp, so the fixture has to be started by hand here and ended in TearDown.
        setUp();
        seed("SMU0", {{{"SMU0:BUKVA", "A"}, {"SMU0:NAME", "Работы"}},
                      {{"SMU0:BUKVA", "B"}, {"SMU0:NAME", "Услуги"}}});
        // Section A has a type and section B has none, which gives the numbering tests both a
        // parent with children and an empty one.
        seed("SMU1", {{{"SMU1:BUKVA", "A"}, {"SMU1:TYP", "7"}, {"SMU1:NAME", "Осмотры"}}});
        seed("SMU2",
             {{{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "7"}, {"SMU2:CLA", "1"}, {"SMU2:NAME", "Первичные"}},
              {{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "7"}, {"SMU2:CLA", "2"}, {"SMU2:NAME", "Повторные"}}});
        // Class 1 ends at kind 12 and class 2 at kind 40. The gap matters: a number taken from the
        // whole table would be 41 for either class, while numbering inside class 1 must give 13.
        seed("SMU3", {{{"SMU3:BUKVA", "A"},
                       {"SMU3:TYP", "7"},
                       {"SMU3:CLA", "1"},
                       {"SMU3:VID", "12"},
                       {"SMU3:NAME", "Терапевт"},
                       {"SMU3:ID", "K12"}},
                      {{"SMU3:BUKVA", "A"},
                       {"SMU3:TYP", "7"},
                       {"SMU3:CLA", "2"},
                       {"SMU3:VID", "40"},
                       {"SMU3:NAME", "Хирург"},
                       {"SMU3:ID", "K40"}}});
    }
    void TearDown() override { tearDown(); }
};

// Calls a form by name as the tree does: the buffers of the levels above hold the parent (read by
// key), the form's own buffer the selected record (read by key) or a cleared one for an insert.
std::function<void()> callForm(std::shared_ptr<Outcome> out, std::string procedure, long request,
                               std::vector<std::pair<std::string, Values>> buffers, std::string own = {},
                               std::vector<std::string> read = {})
{
    // Everything is captured by value because the returned function runs after this call's
    // parameters are gone. The shared pointer lets the form's caller and the test use the same
    // Outcome.
    return [=] {
        for (const auto& [label, values] : buffers) {
            // This call with 1 is paired with the one with 0 at the end, label by label, so the
            // tables are in use for the whole time the form runs.
            data::TableDirectory("", label, 1, 0);
            rt::TableCopy& t = table(label);
            // Clearing first keeps values of an earlier call out of the fields that the list does
            // not name. For an insert with an empty list the form therefore gets a blank record.
            t.record().clear();
            for (const auto& [field, value] : values)
                t.record().setText(field, value);
            // The form's own buffer is not read when the request is 1, since the record to be
            // added does not exist yet. In the other cases a record that cannot be read ends the
            // function before the form is called.
            if (label != own || request != 1) {
                ASSERT_EQ(t.get(0), 0) << label;
            }
        }
        // In these tests request 1 adds, 2 changes and 3 deletes. The response is 1 when the form
        // has done its work, 2 when the user backs out and 0 when the form refuses to start.
        glo::thread().REQUEST = request;
        ASSERT_TRUE(lib::callProcedure(procedure));
        // The response and the fields are copied while the tables are still in use. The test
        // bodies read the Outcome and not the globals.
        out->response = glo::thread().RESPONSE;
        for (const std::string& f : read)
            out->fields[f] = fieldText(table(own), f);
        for (const auto& [label, values] : buffers)
            data::TableDirectory("", label, 0, 0);
    };
}

// ---- The section's letter ---------------------------------------------------------------------

struct LetterCase {
    const char* name;
    // What the user types into the letter field, before the form has changed its case.
    const char* typed;
    const char* stored; // empty: refused
};

class SectionLetters : public WorksForms, public ::testing::WithParamInterface<LetterCase> {};

// An accepted letter goes straight through to the table. A refused one is tested twice, on leaving
// the field and again on OK, and the form is then cancelled.
TEST_P(SectionLetters, AreUpperCasedLatinCapitals)
{
    const LetterCase& c = GetParam();
    // The case has no flag of its own: an empty stored letter means refusal, so "1" with "" is
    // refused and "c" with "C" is accepted.
    const bool refused = std::string(c.stored).empty();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // Request 1 with an empty value list gives the form a cleared section record.
    driver.start(callForm(out, "UPSMU0", 1, {{"SMU0", {}}}, "SMU0"));
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.window().tip(form.number("?SMU0:BUKVA")), "Латинские буквы A-Z");
    // The answer to the message has to be scripted before the typing, because the message appears
    // while the letter is being entered. verifyScriptDone then proves that it did appear.
    if (refused)
        driver.expectMessage("Латинские буквы A-Z!", "OK", "Ошибка");
    form.type("?SMU0:BUKVA", c.typed);
    driver.verifyScriptDone();
    // A refused letter stays in the field as typed, so the user can correct it. An accepted one is
    // already a capital here, before OK is pressed.
    EXPECT_EQ(form.value("?SMU0:BUKVA"), refused ? c.typed : c.stored);
    if (refused) {
        EXPECT_EQ(form.window().frame()->focusWidget(), form.widget("?SMU0:BUKVA"));
        // OK checks the letter again and keeps the form open on it.
        driver.expectMessage("Латинские буквы A-Z!", "OK", "Ошибка");
        // The name is filled in so that the letter is what holds the form back.
        form.type("?SMU0:NAME", "Новый").press("?OK");
        driver.verifyScriptDone();
        ASSERT_TRUE(form.isOpen());
        EXPECT_EQ(form.window().frame()->focusWidget(), form.widget("?SMU0:BUKVA"));
        form.press("?Cancel");
    } else {
        form.type("?SMU0:NAME", "Новый").press("?OK");
    }
    EXPECT_FALSE(form.isOpen());
    // The refused cases end with Cancel and so give 2. The accepted ones are saved and give 1.
    EXPECT_EQ(out->response, refused ? 2 : 1);
    std::vector<std::string> sections{"A|Работы", "B|Услуги"};
    // Appending at the end works because the accepted letters, C and Z, sort after the seeded A
    // and B. A case with an earlier letter would need its row put in key order.
    if (!refused)
        sections.push_back(std::string(c.stored) + "|Новый");
    EXPECT_EQ(stored("SMU0", "SMU0:KCHAR", {"SMU0:BUKVA", "SMU0:NAME"}), sections);
}

// Z covers the upper end of the allowed range. The digit and the Cyrillic capital show that being
// a character or a capital is not enough.
INSTANTIATE_TEST_SUITE_P(Typed, SectionLetters,
                         ::testing::Values(LetterCase{"LowerC", "c", "C"}, LetterCase{"LowerZ", "z", "Z"},
                                           LetterCase{"Digit", "1", ""}, LetterCase{"Cyrillic", "Я", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The typed b is raised to B and so meets the seeded section B. The letter itself is valid, so the
// refusal comes when the record is written and not in the field.
TEST_F(WorksForms, AnExistingLetterIsRefusedWithWarning14)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(callForm(out, "UPSMU0", 1, {{"SMU0", {}}}, "SMU0"));
    auto form = driver.window("Добавление записи");
    form.type("?SMU0:BUKVA", "b").type("?SMU0:NAME", "Дубль").press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    warning.press(6);
    // Dismissing the warning returns the user to the form instead of closing it, which is why
    // Cancel is still needed before the table is compared.
    ASSERT_TRUE(form.isOpen());
    form.press("?Cancel");
    EXPECT_EQ(stored("SMU0", "SMU0:KCHAR", {"SMU0:BUKVA", "SMU0:NAME"}),
              (std::vector<std::string>{"A|Работы", "B|Услуги"}));
}

// ---- Numbering inside the parent --------------------------------------------------------------

struct NumberCase {
    const char* name;
    const char* procedure;
    std::vector<std::pair<std::string, Values>> parents; // the tree's current parent
    const char* table;
    const char* numberField;
    // The form pads the number with zeros, to two digits for types and classes and four for kinds,
    // so 8 is shown as "08" and 13 as "0013".
    const char* shown;    // the number as the form shows it
    // The stored number has no padding, and the parts must follow the order of keyFields.
    const char* expected; // the new record's key as stored, "|"-joined
    std::vector<std::string> keyFields;
};

class NumberingInsideTheParent : public WorksForms, public ::testing::WithParamInterface<NumberCase> {};

// The parent is given only through its buffer. The number must be ready when the window opens, and
// the stored key must carry the parent's values, which nobody types.
TEST_P(NumberingInsideTheParent, NumbersTheNewRecordAfterItsParentsLast)
{
    const NumberCase& c = GetParam();
    auto parents = c.parents;
    // The parameter is constant, so its parents are copied before the form's own table is added.
    // The empty list makes that last entry the cleared record for the insert.
    parents.push_back({c.table, {}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(callForm(out, c.procedure, 1, parents, c.table));
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.text(std::string("?") + c.numberField), c.shown);
    form.type(std::string("?") + c.table + ":NAME", "Новая").press("?OK");
    EXPECT_FALSE(form.isOpen());
    EXPECT_EQ(out->response, 1);
    auto fields = c.keyFields;
    fields.push_back(std::string(c.table) + ":NAME");
    // The name is joined last, so the row sought is for example "A|7|3|Новая". Searching for it
    // leaves the seeded rows out of the test.
    const auto rows = stored(c.table, std::string(c.table) + ":KNUM", fields);
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::string(c.expected) + "|Новая"), rows.end())
        << ::testing::PrintToString(rows);
}

// Section B has no types and starts at 1. In section A type 7 is followed by 8, in type 7 class 2
// by 3, and in class 1 kind 12 by 13 although class 2 already has a kind 40.
INSTANTIATE_TEST_SUITE_P(
    Levels, NumberingInsideTheParent,
    ::testing::Values(NumberCase{"FirstTypeOfASection",
                                 "UPSMU1",
                                 {{"SMU0", {{"SMU0:BUKVA", "B"}}}},
                                 "SMU1",
                                 "SMU1:TYP",
                                 "01",
                                 "B|1",
                                 {"SMU1:BUKVA", "SMU1:TYP"}},
                      NumberCase{"NextTypeOfASection",
                                 "UPSMU1",
                                 {{"SMU0", {{"SMU0:BUKVA", "A"}}}},
                                 "SMU1",
                                 "SMU1:TYP",
                                 "08",
                                 "A|8",
                                 {"SMU1:BUKVA", "SMU1:TYP"}},
                      NumberCase{"NextClassOfAType",
                                 "UPSMU2",
                                 {{"SMU1", {{"SMU1:BUKVA", "A"}, {"SMU1:TYP", "7"}}}},
                                 "SMU2",
                                 "SMU2:CLA",
                                 "03",
                                 "A|7|3",
                                 {"SMU2:BUKVA", "SMU2:TYP", "SMU2:CLA"}},
                      NumberCase{"KindAfter0012",
                                 "UPSMU3",
                                 {{"SMU2", {{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "7"}, {"SMU2:CLA", "1"}}}},
                                 "SMU3",
                                 "SMU3:VID",
                                 "0013",
                                 "A|7|1|13",
                                 {"SMU3:BUKVA", "SMU3:TYP", "SMU3:CLA", "SMU3:VID"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every new kind gets an identifier of its own, made once when it is added.
TEST_F(WorksForms, TwoNewKindsGetTwoIdentifiers)
{
    // The inserts run one after the other, each with its own driver, so the second form already
    // finds the first new kind stored and moves on from 41 to 42.
    for (int i = 0; i < 2; ++i) {
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        driver.start(callForm(
            out, "UPSMU3", 1,
            {{"SMU2", {{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "7"}, {"SMU2:CLA", "2"}}}, {"SMU3", {}}}, "SMU3"));
        driver.window("Добавление записи").type("?SMU3:NAME", "Вид " + std::to_string(i)).press("?OK");
        EXPECT_EQ(out->response, 1);
    }
    // In key order the rows are kind 12 of class 1, then kinds 40, 41 and 42 of class 2, so the
    // new ones have indexes 2 and 3. The seeded K40 at index 1 must not be renumbered or given a
    // new identifier.
    const auto kinds = stored("SMU3", "SMU3:KNUM", {"SMU3:CLA", "SMU3:VID", "SMU3:ID"});
    ASSERT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds[1], "2|40|K40");
    // The two new kinds, 41 and 42, each with an identifier of 32 hexadecimal digits.
    for (std::size_t i : {2u, 3u}) {
        // For index 2 the expected beginning is "2|41|" and for index 3 "2|42|". Both are five
        // characters long, and what follows them is the identifier.
        EXPECT_EQ(kinds[i].substr(0, 5), "2|4" + std::to_string(i - 1) + "|");
        EXPECT_EQ(kinds[i].size(), 5u + 32u) << kinds[i];
    }
    // Only the identifiers are compared. The whole rows would differ by their numbers even if the
    // identifiers were the same.
    EXPECT_NE(kinds[2].substr(5), kinds[3].substr(5));
}

// ---- Shown parent names -----------------------------------------------------------------------

struct ParentCase {
    const char* name;
    const char* typ;
    const char* cla;
    // The name expected from the type's record, or empty when there is no such record.
    const char* typeName;
    const char* className;
};

class ShownParents : public WorksForms, public ::testing::WithParamInterface<ParentCase> {};

// A kind whose type or class is missing (written past the integrity rules) shows a blank name.
TEST_P(ShownParents, ShowTheirNamesOrBlank)
{
    const ParentCase& c = GetParam();
    // Number 1 is used by none of the seeded kinds, so this row clashes with no other key, even in
    // the case whose parents both exist.
    seed("SMU3", {{{"SMU3:BUKVA", "A"},
                   {"SMU3:TYP", c.typ},
                   {"SMU3:CLA", c.cla},
                   {"SMU3:VID", "1"},
                   {"SMU3:NAME", "Осиротевший"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(callForm(
        out, "UPSMU3", 2,
        {{"SMU3", {{"SMU3:BUKVA", "A"}, {"SMU3:TYP", c.typ}, {"SMU3:CLA", c.cla}, {"SMU3:VID", "1"}}}},
        "SMU3"));
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value("?SMU1:NAME"), c.typeName);
    EXPECT_EQ(form.value("?SMU2:NAME"), c.className);
    // The parents are there to be seen and not edited: the type's name is read-only and the class
    // number is disabled.
    EXPECT_TRUE(lib::readOnly(form, "?SMU1:NAME"));
    EXPECT_FALSE(form.enabled("?SMU3:CLA"));
    EXPECT_EQ(form.value("?SMU3:NAME"), "Осиротевший");
    form.press("?Cancel");
}

// In the last case class 1 does exist, but under type 7 and not under 9. The name must stay blank,
// so the class has to be looked up by its full key and not by its own number.
INSTANTIATE_TEST_SUITE_P(Parents, ShownParents,
                         ::testing::Values(ParentCase{"Both", "7", "1", "Осмотры", "Первичные"},
                                           ParentCase{"NoClass", "7", "5", "Осмотры", ""},
                                           ParentCase{"NoTypeNoClass", "9", "1", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The level rule ---------------------------------------------------------------------------

struct KindLevelCase {
    const char* level;
    bool edits;
};

class WorksFormsByLevel : public WorksForms, public ::testing::WithParamInterface<KindLevelCase> {};

// Away from the centre a kind is neither added nor deleted, whatever calls its form, and a change
// only shows it.
TEST_P(WorksFormsByLevel, InsertAndDeleteOnlyAtTheCentre)
{
    // The level is set before any form is called, because the forms choose by it whether to open
    // at all.
    glo::process().LEVEL = GetParam().level;
    const bool edits = GetParam().edits;
    const Values kind{{"SMU3:BUKVA", "A"}, {"SMU3:TYP", "7"}, {"SMU3:CLA", "1"}, {"SMU3:VID", "12"}};
    const Values parent{{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "7"}, {"SMU2:CLA", "1"}};
    // The rows are kept for the comparison at the end. All three calls are cancelled or refused,
    // so at no level may the table change.
    const std::vector<std::string> before = stored("SMU3", "SMU3:KNUM", {"SMU3:VID", "SMU3:NAME"});
    {
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        driver.start(callForm(out, "UPSMU3", 1, {{"SMU2", parent}, {"SMU3", {}}}, "SMU3"));
        if (edits)
            driver.window("Добавление записи").press("?Cancel");
        // Away from the centre the insert returns without showing a window and leaves 0, which
        // differs from the 2 of a user's Cancel.
        EXPECT_TRUE(driver.windowTitles().empty());
        EXPECT_EQ(out->response, edits ? 2 : 0);
    }
    {
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        // The question is part of the delete call itself, so its answer is scripted before the
        // start. The answer here is "Нет", which gives 2 and keeps the record.
        if (edits)
            driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "Нет",
                                 "Подтвердите удаление");
        driver.start(callForm(out, "UPSMU3", 3, {{"SMU3", kind}}, "SMU3"));
        driver.verifyScriptDone();
        EXPECT_TRUE(driver.windowTitles().empty());
        EXPECT_EQ(out->response, edits ? 2 : 0);
    }
    {
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        driver.start(callForm(out, "UPSMU3", 2, {{"SMU3", kind}}, "SMU3"));
        // A change opens at each of the levels. Where editing is not allowed the title becomes
        // "Просмотр" and OK is hidden, so Cancel is the way out and the response is 2 in both
        // cases.
        auto form = driver.window(edits ? "Редактирование записи" : "Просмотр");
        EXPECT_EQ(form.hidden("?OK"), !edits);
        form.press("?Cancel");
        EXPECT_EQ(out->response, 2);
    }
    EXPECT_EQ(stored("SMU3", "SMU3:KNUM", {"SMU3:VID", "SMU3:NAME"}), before);
}

// CENTER1 is here because it begins with CENTER but has no right to edit, so the level must be
// compared as a whole.
INSTANTIATE_TEST_SUITE_P(Levels, WorksFormsByLevel,
                         ::testing::Values(KindLevelCase{"CENTER", true}, KindLevelCase{"CENTER1", false},
                                           KindLevelCase{"REGION", false}, KindLevelCase{"LPU", false}),
                         [](const auto& info) { return std::string(info.param.level); });

// The windows' controls in the order of their layouts.
TEST_F(WorksForms, ControlsStandInTheirLayoutsOrder)
{
    struct Layout {
        const char* procedure;
        Values own;
        std::vector<std::pair<const char*, int>> controls;
    };
    // The lists need not be complete: in UPSMU0 they pass from 3 to 5. A control added or moved in
    // a layout shifts the numbers after it and shows up here.
    const std::vector<Layout> layouts{
        {"UPSMU0",
         {{"SMU0:BUKVA", "A"}},
         {{"?SMU0:BUKVA", 2}, {"?SMU0:NAME", 3}, {"?SMU0:COMM", 5}, {"?OK", 6}, {"?Cancel", 7}}},
        {"UPSMU2",
         {{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "7"}, {"SMU2:CLA", "1"}},
         {{"?SMU2:BUKVA", 2},
          {"?SMU2:TYP", 4},
          {"?SMU1:NAME", 5},
          {"?SMU2:CLA", 7},
          {"?SMU2:NAME", 8},
          {"?SMU2:COMM", 10},
          {"?OK", 11},
          {"?Cancel", 12}}},
        {"UPSMU3",
         {{"SMU3:BUKVA", "A"}, {"SMU3:TYP", "7"}, {"SMU3:CLA", "1"}, {"SMU3:VID", "12"}},
         {{"?SMU3:TYP", 4},
          {"?SMU2:NAME", 8},
          {"?SMU3:VID", 10},
          {"?SMU3:COMM", 13},
          {"?SMU3:UETZN", 19},
          {"?OK", 20},
          {"?Cancel", 21}}},
    };
    for (const Layout& l : layouts) {
        // The sixth character of the procedure's name is its level, so "UPSMU2" gives the table
        // "SMU2". A procedure with a name of another shape would need its table stated.
        const std::string own = std::string("SMU") + l.procedure[5];
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        // Request 2 reads the record by key, so the keys listed above must be among the seeded
        // rows.
        driver.start(callForm(out, l.procedure, 2, {{own, l.own}}, own));
        auto form = driver.window("Редактирование записи");
        for (const auto& [name, number] : l.controls)
            EXPECT_EQ(form.number(name), number) << l.procedure << " " << name;
        form.press("?Cancel");
    }
}

} // namespace
