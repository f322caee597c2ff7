// The agencies' equipment tables through their windows: the agencies the tree lists, types and
// departments added in agency mode, the norm items with their quantities and linked device kinds,
// and the loading of a department's norm by its job.
#include "region/tests/equipment_tables_fixture.h"

#include "data/tables/F12.h"
#include "data/tables/F13.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/record_buffer.h"

using namespace regiontest;
using lib::WindowDriver;

namespace agency_tables_test {

constexpr const char* TreeTitle = "Табель оснащения по ведомствам";
constexpr const char* TypesTitle = "Стандартный табель оснащения. ЛПУ";
constexpr const char* DepartmentsTitle = "Табель оснащения. Отделения ЛПУ";
constexpr const char* NormTitle = "Табель оснащения. Виды МИ";
// Text of the tree's first row. The agencies start at row 2, which is why the tests choose and
// expand row 2.
constexpr const char* Root = "ВЕДОМСТВА";

using Texts = std::vector<std::string>;

// Reads one column of a list from top to bottom. Rows and columns count from 1, and an empty list
// gives an empty vector, so a test can compare the contents and the row count in one step.
std::vector<std::string> column(lib::DriverWindow& w, const std::string& list, int col = 1)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount(list); ++r)
        out.push_back(w.cell(list, r, col));
    return out;
}

// Adds one type, one department and two levels for agency 13210 to the base fixture's data. The
// department's id S10 ties the levels to it; the level ids M1 (10) and M2 (50) tie the quantities
// to the levels.
class AgencyTables : public EquipmentTables {
protected:
    void SetUp() override
    {
        EquipmentTables::SetUp();
        seed("F11", {hospitalType("13210", "1", "Больница", "1")});
        seed("F12", {department("13210", "1", "10", "Хирургия", "S10")});
        seed("F121", {level("S10", "  10", "M1"), level("S10", "  50", "M2")});
    }
    void TearDown() override
    {
        // The starter captures this fixture and writes to its ran_, so both hooks are taken out
        // before the fixture goes away; a job started later would otherwise write to a destroyed
        // object.
        lib::setJobFinder({});
        lib::setJobStarters({}, {});
        EquipmentTables::TearDown();
    }
    // An F13 row of the seeded department 13210/1/10. Its id is what F130 links and F131
    // quantities refer to; notSelectable "1" makes it a heading that takes neither a quantity nor
    // a link.
    static Values item(const std::string& code, const std::string& name, const std::string& quantity,
                       const std::string& id, const std::string& notSelectable = "0")
    {
        return {{"F13:R", "13210"},  {"F13:T", "1"},        {"F13:D", "10"}, {"F13:VV", code},
                {"F13:NAMEV", name}, {"F13:KOL", quantity}, {"F13:ID", id},  {"F13:NS", notSelectable}};
    }
    // Opens the norm window with the keys of the same department in both buffers. The window takes
    // its department from there, as the tree would leave it, and the tests check this through
    // ?OWNER.
    static rt::Procedure norm(std::shared_ptr<Outcome> out)
    {
        return caller(out, "UPBRF13VVN", 0, "1",
                      {{"F12", {{"F12:R", "13210"}, {"F12:T", "1"}, {"F12:D", "10"}}},
                       {"F13", {{"F13:R", "13210"}, {"F13:T", "1"}, {"F13:D", "10"}}}});
    }
    // Reads the stored rows in the order of the key F13:KID as code|name|quantity|NS, for example
    // "1.1|Аппарат дыхательный|3|0".
    static Texts items() { return stored("F13", "F13:KID", {"F13:VV", "F13:NAMEV", "F13:KOL", "F13:NS"}); }
    static Texts links() { return stored("F130", "F130:KIDNAME", {"F130:ID", "F130:V", "F130:NAME"}); }

    // The norm job's stand-in: it adds one item to the department in the F12 buffer.
    void installNormJob(bool present)
    {
        // Only this one key is ever found, so a window asking for another key would get "no such
        // job" even when present is true.
        lib::setJobFinder([present](std::string_view key) { return present && key == "0,201,10"; });
        lib::setJobStarters(
            [this](std::string_view action, std::string_view key) {
                // The views are copied into a string because ran_ is read after the call has
                // returned.
                ran_.push_back(std::string(action) + " " + std::string(key));
                rt::TableCopy& departments = table("F12");
                rt::TableCopy& kinds = table("F13");
                // Cleared first, so that nothing of the item the window last had in the buffer
                // gets into the new row.
                kinds.record().clear();
                // The department is taken from the F12 buffer and not from constants. If the
                // window started the job with the wrong department in the buffer, the new item
                // would land elsewhere and be absent from the list.
                kinds.record().setInteger(F13::R.index, departments.record().integer(F12::R.index));
                kinds.record().setInteger(F13::T.index, departments.record().integer(F12::T.index));
                kinds.record().setInteger(F13::D.index, departments.record().integer(F12::D.index));
                kinds.record().setText(F13::VV.index, "2.1");
                kinds.record().setText(F13::NAMEV.index, "Из нормы");
                kinds.record().setText(F13::KOL.index, "1");
                kinds.record().setText(F13::ID.index, "N1");
                // An add that fails, for instance on a key already there, is reported here and not
                // only later as a missing row.
                EXPECT_EQ(kinds.add(), 0);
                return std::string();
            },
            {});
    }
    // The job starts in order, as "action key". An empty vector shows that no job was started.
    Texts ran_;
};

// ---- TRRTABFN

TEST_F(AgencyTables, TheTreeListsOnlySelectableAgenciesOfTheThirdLevelFrom13200)
{
    seed("F13", {item("1.1", "Аппарат дыхательный", "2", "I1")});
    // The quantity belongs to level M2, the one of 50, so the 3 must appear in the column headed
    // 50 in the department's row, and the column of 10 stays blank.
    seed("F131", {quantity("M2", "I1", "3")});
    seed("F130", {{{"F130:ID", "I1"}, {"F130:V", "100"}, {"F130:NAME", "Аппарат ИВЛ"}}});
    WindowDriver driver;
    driver.start([] { region::TRRTABFN(); });
    auto w = driver.window(TreeTitle);
    // Nothing in the test sets the mode: the procedure itself must have switched to the agencies
    // by the time its window is open.
    EXPECT_EQ(glo::process().MODE, "1");
    EXPECT_EQ(treeTexts(w), (Texts{Root, "Минздрав 13210"}))
        << "below 13200, another level of the classifier and a not selectable agency are left out";
    // The tree is opened from the top down, because the rows of a level exist only after their
    // parent is expanded. Row numbers shift with each step, so rowOf looks them up again.
    w.expand("?Q:BR", 2);
    w.expand("?Q:BR", rowOf(w, "Больница"));
    // rowOf counts from 1 and the vector from 0, hence the minus one. The department's own row
    // carries the level bounds 10 and 50 in the third and fourth cells; the items below put their
    // quantities under them.
    EXPECT_EQ(w.rows("?Q:BR")[std::size_t(rowOf(w, "Хирургия") - 1)],
              (Texts{"Хирургия", "", "10", "50", "", "", ""}));
    w.expand("?Q:BR", rowOf(w, "Хирургия"));
    const std::string itemText = "1.1        Аппарат дыхательный";
    EXPECT_EQ(w.rows("?Q:BR")[std::size_t(rowOf(w, itemText) - 1)],
              (Texts{itemText, "2", "", "3", "", "", ""}));
    w.expand("?Q:BR", rowOf(w, itemText));
    // The linked kind is the deepest row of the only branch, so it must be the last one of the
    // tree.
    EXPECT_EQ(treeTexts(w).back(), "Аппарат ИВЛ");
    // An insert on a linked kind row, and any action on an agency row, open nothing.
    w.choose("?Q:BR", rowOf(w, "Аппарат ИВЛ")).press("?BINS");
    // Row 2 is the agency. The tree window still being the one found by the driver shows that
    // neither button opened another window.
    w.choose("?Q:BR", 2).press("?BCHAN");
    EXPECT_EQ(driver.window(TreeTitle).title(), TreeTitle);
    w.press("?CLOSE");
}

TEST_F(AgencyTables, AddingATypeCopiesNoDepartmentsAndAddingADepartmentCopiesTheStandard)
{
    WindowDriver driver;
    driver.start([] { region::TRRTABFN(); });
    auto w = driver.window(TreeTitle);
    // Insert depends on the row: on an agency it opens the types window, on a type the departments
    // window. In both, the standard's entries are in ?Q:BR:1 and the agency's own in ?Q:BR.
    w.choose("?Q:BR", 2).press("?BINS");
    auto typesWindow = driver.window(TypesTitle);
    EXPECT_EQ(typesWindow.value("?OWNER"), "Минздрав");
    typesWindow.choose("?Q:BR:1", "1.2 Поликлиника").press("?BINS").press("?CLOSE");
    // The mode must survive the inner window, since the tree goes on working with the agencies'
    // tables after it closes.
    EXPECT_EQ(glo::process().MODE, "1");
    w.expand("?Q:BR", 2);
    w.choose("?Q:BR", rowOf(w, "Поликлиника")).press("?BINS");
    auto departmentsWindow = driver.window(DepartmentsTitle);
    EXPECT_EQ(departmentsWindow.value("?OWNER"), "Минздрав / Поликлиника");
    EXPECT_EQ(column(departmentsWindow, "?Q:BR"), Texts{}) << "the type came without departments";
    departmentsWindow.choose("?Q:BR:1", "Терапия").press("?BINS").press("?CLOSE");
    w.press("?CLOSE");
    // Type 1 is the seeded one, type 2 was copied from the standard's entry 1.2.
    EXPECT_EQ(types(), (Texts{"13210|1|Больница|1", "13210|2|Поликлиника|1"}));
    const Texts rows = departments();
    ASSERT_EQ(rows.size(), 2u);
    // Row 0 is the seeded surgery department. Of the new one only the beginning up to the name is
    // compared; the rest is not fixed by the test.
    EXPECT_TRUE(rows[1].starts_with("13210|2|20|Терапия|")) << rows[1];
}

// ---- UPBRF13VVN

TEST_F(AgencyTables, AnItemNotToBeChosenTakesNeitherAQuantityNorALink)
{
    // I0 has a stored quantity of 5 although it is not to be chosen, so the test can tell a hidden
    // quantity from a deleted one.
    seed("F13",
         {item("1", "Аппараты и приборы", "5", "I0", "1"), item("1.1", "Аппарат дыхательный", "2", "I1")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(norm(out));
    auto w = driver.window(NormTitle);
    EXPECT_EQ(w.value("?OWNER"), "Минздрав / Больница / Хирургия");
    EXPECT_EQ(column(w, "?Q:BR"), (Texts{"Аппараты и приборы", "Аппарат дыхательный"}));
    w.choose("?Q:BR", "Аппараты и приборы");
    EXPECT_EQ(w.value("?KOL"), "") << "blank for an item not to be chosen";
    // The 9 is typed while the heading is current. It must be dropped when the row changes,
    // neither stored in the heading nor carried over to the next item.
    w.type("?KOL", "9");
    // The kind is added while the heading is still the current item, so no link may appear in
    // ?Q:BR:2.
    w.choose("?Q:BR:1", "Аппарат ИВЛ").press("?BAD");
    EXPECT_EQ(w.rowCount("?Q:BR:2"), 0);
    w.choose("?Q:BR", "Аппарат дыхательный");
    EXPECT_EQ(w.value("?KOL"), "2");
    w.type("?KOL", "3");
    // There is no save button in this path: the quantity 3 just typed has to be written by closing
    // the window.
    w.press("?CLOSE");
    EXPECT_EQ(out->response, 1);
    // The heading keeps its stored 5 despite the blank field and the typed 9; the ordinary item
    // goes from 2 to 3.
    EXPECT_EQ(items(), (Texts{"1|Аппараты и приборы|5|1", "1.1|Аппарат дыхательный|3|0"}));
    EXPECT_TRUE(links().empty());
}

TEST_F(AgencyTables, AKindIsLinkedOnceAndUnlinkedAfterTheQuestion)
{
    seed("F13", {item("1.1", "Аппарат дыхательный", "2", "I1")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(norm(out));
    auto w = driver.window(NormTitle);
    w.choose("?Q:BR:1", "Аппарат ИВЛ").press("?BAD");
    EXPECT_EQ(column(w, "?Q:BR:2"), (Texts{"Аппарат ИВЛ"}));
    // A message has to be scripted before the press that raises it. Adding the same kind to the
    // same item a second time is refused as error 40, and the text is built from the library so
    // that it follows its wording.
    driver.expectMessage("40 " + rt::dataErrorText(40), "OK");
    w.choose("?Q:BR:1", "Аппарат ИВЛ").press("?BAD");
    // Proves that the message really came; without this a silently ignored second link would pass
    // as well.
    driver.verifyScriptDone();
    EXPECT_EQ(column(w, "?Q:BR:2"), (Texts{"Аппарат ИВЛ"}));
    // The third cell is the item's id, which shows that the link went to the current item I1.
    EXPECT_EQ(w.cell("?Q:BR:2", 1, 3), "I1");
    // The link is deleted only after the confirmation window, which is why the row count is
    // checked after its ?OK.
    w.choose("?Q:BR:2", 1).press("?BDL");
    auto question = driver.window("Подтвердите");
    EXPECT_EQ(question.value("?VIEW"), "Удалить?\nБудет удален вид!");
    question.press("?OK");
    EXPECT_EQ(w.rowCount("?Q:BR:2"), 0);
    w.press("?CLOSE");
    EXPECT_TRUE(links().empty());
}

TEST_F(AgencyTables, TheNormOfAnEmptyDepartmentIsLoadedWithoutAQuestion)
{
    // No item is seeded, so there is nothing to replace and the window has no reason to ask.
    // Compare the reloads below, where one item is enough to bring the question.
    installNormJob(true);
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(norm(out));
    auto w = driver.window(NormTitle);
    w.press("?BUTTON5");
    EXPECT_EQ(ran_, (Texts{"EXEC 0,201,10"}));
    EXPECT_EQ(column(w, "?Q:BR"), (Texts{"Из нормы"}));
    w.press("?CLOSE");
}

// One run of the load button on a department that already has an item: what the user is asked or
// told, which jobs start and which items are listed afterwards.
struct ReloadCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* name;
    bool jobPresent;
    const char* reply;   // to "Перезагрузить?"; empty: no question
    const char* message; // shown instead; empty: none
    Texts ran;
    Texts items;
};

class NormReloads : public AgencyTables, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(NormReloads, ReplaceTheItemsOnlyWhenAskedAndTheJobIsThere)
{
    const ReloadCase& c = GetParam();
    seed("F13", {item("1.1", "Аппарат дыхательный", "2", "I1")});
    // The item gets a quantity and a link besides its own row, so the test sees whether a reload
    // clears the dependent tables too.
    seed("F131", {quantity("M1", "I1", "3")});
    seed("F130", {{{"F130:ID", "I1"}, {"F130:V", "100"}, {"F130:NAME", "Аппарат ИВЛ"}}});
    installNormJob(c.jobPresent);
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(norm(out));
    auto w = driver.window(NormTitle);
    // A first character other than the terminating zero means that the text is set. The cases set
    // either the reply or the message, so one box is scripted at most.
    if (*c.reply)
        driver.expectMessage("Перезагрузить?", c.reply, "Норма уже загружена");
    if (*c.message)
        driver.expectMessage(c.message, "OK");
    w.press("?BUTTON5");
    // Checked before the lists: if the question or the message did not come, this says so more
    // directly than a wrong item would.
    driver.verifyScriptDone();
    EXPECT_EQ(ran_, c.ran);
    EXPECT_EQ(column(w, "?Q:BR"), c.items);
    w.press("?CLOSE");
    // The expectation is two-sided. After "Да" the links and quantities must be gone, because the
    // new item N1 has none; after "Нет" or without a job they must both still be there.
    const bool replaced = c.items == Texts{"Из нормы"};
    EXPECT_EQ(links().empty(), replaced) << "the links go with their item";
    EXPECT_EQ(quantities().empty(), replaced);
}

// The last case fixes the order of steps: the job is looked for before the question and before any
// deletion. Otherwise a missing job would leave the department without its old items and without
// new ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormReloads,
    ::testing::Values(
        ReloadCase{"YesReplaces", true, "Да", "", {"EXEC 0,201,10"}, {"Из нормы"}},
        ReloadCase{"NoLeavesEverything", true, "Нет", "", {}, {"Аппарат дыхательный"}},
        ReloadCase{
            "MissingJobDeletesNothing", false, "", "Нет задания 0,201,10", {}, {"Аппарат дыхательный"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace agency_tables_test
