// The working window of the classification TRBB4N: the node's kinds as the tree's selection moves,
// the link of a kind to a subgroup, the kinds added through the kind form, and the level rule.
#include "standards/tests/kinds_fixture.h"

#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

using namespace kindstest;

namespace {

// Opens TRBB4N over the seeded kinds. The call passes no table label, so no record buffer is
// prepared or read back, and the tests judge by the window and by the stored BB4 records.
class Classification : public ::testing::Test, protected KindsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seedKinds();
    }
    void TearDown() override { tearDown(); }

    lib::DriverWindow open()
    {
        driver.start(call(out, {.procedure = "TRBB4N"}));
        return driver.window("Дерево видов");
    }

    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    lib::WindowDriver driver;
};

// A tree row to select and what the window must then show: the text of ?Node and the names in
// ?NodeList. Row texts here have three spaces after the number, while the tree of TRBB4S has two,
// and rowOf needs an exact match.
struct NodeCase {
    const char* name;
    const char* row;
    const char* text;
    std::vector<std::string> kinds;
};

// Adds the parameter to the existing fixture through WithParamInterface, since TestWithParam would
// bring in a second ::testing::Test base.
class Nodes : public Classification, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(Nodes, TheNodeListsItsKinds)
{
    auto w = open();
    w.choose("?Tree", rowOf(w, "?Tree", GetParam().row));
    EXPECT_EQ(w.text("?Node"), GetParam().text);
    EXPECT_EQ(column(w, "?NodeList"), GetParam().kinds);
    w.press("?Close");
}

// The root lists kinds with group 0 and subgroup 0, so kind 6 with its unknown subgroup 3, 1 is
// not there. A group lists nothing itself, although its subgroups have kinds.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Nodes,
    ::testing::Values(NodeCase{"Root", "Группа\\Подгруппа\\Вид", "Группа=0 Подгруппа=0", {"Без группы"}},
                      NodeCase{"Group", "1   Диагностика", "", {}},
                      NodeCase{"Subgroup", "1   Рентген", "Группа=1 Подгруппа=1", {"Аппарат рентгеновский"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Classification, MarkedKindsShowOnlyWithTheBox)
{
    auto w = open();
    w.choose("?Tree", rowOf(w, "?Tree", "1   Рентген"));
    // Six kinds are seeded and one is marked, so five show at first. Kinds 5 and 6 count among
    // them, as ?List does not depend on a subgroup.
    EXPECT_EQ(column(w, "?List").size(), 5u);
    w.check("?Deleted");
    EXPECT_EQ(column(w, "?NodeList"), (std::vector<std::string>{"Аппарат рентгеновский", "Старый аппарат"}));
    EXPECT_EQ(column(w, "?List").size(), 6u);
    EXPECT_EQ(w.rowTextColour("?List", rowOf(w, "?List", "Старый аппарат")), 255);
    w.press("?Close");
}

TEST_F(Classification, AKindIsLinkedToTheSelectedSubgroupAndTheTreeFollowsTheList)
{
    auto w = open();
    w.choose("?Tree", rowOf(w, "?Tree", "2   УЗИ"));
    // The node is selected before the kind, because highlighting a kind that has a subgroup moves
    // the tree. Kind 5 has none, so "2   УЗИ" stays selected and becomes the target of the link.
    w.choose("?List", rowOf(w, "?List", "Без группы"));
    w.press("?Link");
    EXPECT_EQ(column(w, "?NodeList"), (std::vector<std::string>{"Без группы", "Сканер УЗИ"}));
    // A kind of a subgroup highlighted in all kinds selects its subgroup in the tree.
    w.choose("?List", rowOf(w, "?List", "Скальпель"));
    EXPECT_EQ(w.cell("?Tree", w.choice("?Tree"), 1), "1   Инструменты");
    EXPECT_EQ(w.text("?Node"), "Группа=2 Подгруппа=1");
    EXPECT_EQ(column(w, "?NodeList"), std::vector<std::string>{"Скальпель"});
    w.press("?Close");
    // Records come in code order, so index 4 is kind 5. Its group and subgroup were 0 and 0 and
    // are now 1 and 2.
    EXPECT_EQ(stored("BB4", "BB4:KVID", {"BB4:V", "BB4:GR", "BB4:PGR"})[4], "5|1|2");
}

TEST_F(Classification, AKindAddedFromTheListTakesTheNextCode)
{
    auto w = open();
    w.press("?ListInsert");
    auto form = driver.window("Добавление записи");
    form.type("?BB4:NAME", "Новый вид");
    form.press("?OK");
    EXPECT_GE(rowOf(w, "?List", "Новый вид"), 1);
    w.press("?Close");
    // The form was given only a name. The highest seeded code is 6, so the new record gets 7 and
    // comes last by the key.
    EXPECT_EQ(stored("BB4", "BB4:KVID", {"BB4:V", "BB4:NAME"}).back(), "7|Новый вид");
}

// The level is changed before the window opens. Insert and change are still pressed, and the proof
// that they do nothing is that no form joins the list of open windows and six records remain.
TEST_F(Classification, AwayFromTheCentreKindsAreNeitherAddedNorChangedNorLinked)
{
    glo::process().LEVEL = "REGION";
    auto w = open();
    EXPECT_TRUE(w.hidden("?Link"));
    w.press("?ListInsert");
    w.choose("?List", rowOf(w, "?List", "Без группы"));
    w.press("?ListChange");
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Дерево видов"});
    w.press("?Close");
    EXPECT_EQ(stored("BB4", "BB4:KVID", {"BB4:V"}).size(), 6u);
}

} // namespace

namespace {

// Seeds no kinds, unlike Classification, so the codes given to new records start at 1.
class FromScratch : public ::testing::Test, protected KindsFixture {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    lib::WindowDriver driver;
};

// At the centre a group, its subgroup and a kind are made in the classification window and the kind
// linked to the subgroup; the kinds tree then shows it under that subgroup at a region as well.
TEST_F(FromScratch, AKindMadeAtTheCentreStandsUnderItsSubgroupEverywhere)
{
    driver.start(call(out, {.procedure = "TRBB4N"}));
    auto w = driver.window("Дерево видов");
    // The same insert button makes a group when the root is selected and a subgroup when a group
    // is selected. All the forms share one title, so the name field tells them apart.
    w.choose("?Tree", 1);
    w.press("?Insert");
    driver.window("Добавление записи").type("?BB4G:NAME", "Диагностика").press("?OK");
    w.choose("?Tree", rowOf(w, "?Tree", "1   Диагностика"));
    w.press("?Insert");
    driver.window("Добавление записи").type("?BB4P:NAME", "Рентген").press("?OK");
    // The group is expanded so that its new subgroup is among the rows rowOf searches.
    w.expand("?Tree", rowOf(w, "?Tree", "1   Диагностика"));
    w.press("?ListInsert");
    driver.window("Добавление записи").type("?BB4:NAME", "Аппарат").press("?OK");
    w.choose("?Tree", rowOf(w, "?Tree", "1   Рентген"));
    w.choose("?List", rowOf(w, "?List", "Аппарат"));
    w.press("?Link");
    EXPECT_EQ(column(w, "?NodeList"), std::vector<std::string>{"Аппарат"});
    w.press("?Close");
    EXPECT_EQ(stored("BB4", "BB4:KVID", {"BB4:V", "BB4:NAME", "BB4:GR", "BB4:PGR"}),
              std::vector<std::string>{"1|Аппарат|1|1"});

    // The first window is closed by now, so the driver can start a second procedure. It reads the
    // records made at the centre, now under the level "REGION".
    glo::process().LEVEL = "REGION";
    driver.start(call(out, {.procedure = "TRBB4S"}));
    auto kinds = driver.window("Виды МИ");
    // Called with request 0, the tree opens with its groups collapsed, so the group is expanded
    // first and only then the subgroup inside it.
    kinds.expand("?Tree", rowOf(kinds, "?Tree", "1  Диагностика"));
    kinds.expand("?Tree", rowOf(kinds, "?Tree", "1  Рентген"));
    EXPECT_EQ(column(kinds, "?Tree"),
              (std::vector<std::string>{"Виды", "1  Диагностика", "1  Рентген", "Аппарат"}));
    kinds.press("?Close");
}

} // namespace
