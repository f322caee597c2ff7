// The organisation tree and the hospital list through their windows: the regions and organisations
// of the tree's kind, a region that appears once it holds one, select mode with the caller's
// choice, the card opened with the tree's kind, a change of code that takes the organisation's
// codes, licences and contracts along, a refused delete and the hospital picked from the list.
#include "region/tests/region_fixture.h"

using namespace regiontest;
using lib::WindowDriver;

namespace organisation_trees_test {

// The tree's window has this title for every kind tested here; the kind is told by the caption of
// the root row, given by the constants below.
constexpr const char* Tree = "Организации";
constexpr const char* Healthcare = "Организации и учреждения здравоохранения";
constexpr const char* Insurance = "Страховые организации";
constexpr const char* Regions =
    "ОКАТО - Общероссийский классификатор объектов административно-территориального деления (регионы)";
// The number by which the tests press OK in the warning about broken links.
constexpr int WarningOk = 6;

// Seeds one organisation with a blank kind, one insurer and one healthcare organisation, all
// placed in Москва by the helper, so each tree has something it must leave out.
class OrganisationTree : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        seed("AA_RO1", {organisation("100", "Альфа", ""), organisation("200", "Бета", "1"),
                        organisation("300", "Гамма", "0")});
    }
};

// The mode handed to the tree and the rows expected from top to bottom: the root, then a region
// followed by its organisations.
struct KindCase {
    const char* name;
    const char* mode;
    std::vector<std::string> rows;
};

class Kinds : public OrganisationTree, public ::testing::WithParamInterface<KindCase> {};

TEST_P(Kinds, TheTreeShowsTheRegionsAndOrganisationsOfItsKind)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRAA_RO11", 0, GetParam().mode));
    auto tree = driver.window(Tree);
    EXPECT_EQ(treeTexts(tree), GetParam().rows);
    EXPECT_TRUE(tree.hidden("?BSEL"));
    tree.press("?CLOSE");
    // Closing the tree without choosing anything answers 2.
    EXPECT_EQ(out->response, 2);
}

// A blank kind in the record and a mode that is not a number both count as 0, so "0" and "z" list
// Альфа and Гамма alike. For kind 5 nothing is seeded, which leaves the root alone without empty
// regions.
INSTANTIATE_TEST_SUITE_P(
    Cases, Kinds,
    ::testing::Values(KindCase{"BlankKindIsHealthcare", "0", {Healthcare, "Москва", "Альфа", "Гамма"}},
                      KindCase{"Insurance", "1", {Insurance, "Москва", "Бета"}},
                      KindCase{"NonDigitModeIsHealthcare", "z", {Healthcare, "Москва", "Альфа", "Гамма"}},
                      KindCase{"OtherKindsHaveNoRegion", "5", {"Прочие организации"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Inserting from the root gives a card without a region. Санкт-Петербург is absent from the tree
// until the new organisation is saved there, so the tree must rebuild its regions after the card
// closes.
TEST_F(OrganisationTree, ARegionAppearsOnceItHoldsAnOrganisationOfTheKind)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRAA_RO11", 0, "0"));
    auto tree = driver.window(Tree);
    tree.choose("?Q:BR", 1).press("?BINS:2");
    auto card = driver.window("Добавление записи");
    EXPECT_EQ(card.value("?RO1:OKATO1"), "");
    card.press("?BRG");
    driver.window(Regions).choose("?List", 2).press("?Select");
    EXPECT_EQ(card.value("?RO1:OKATO1"), "40");
    card.type("?RO1:OKPO", "400").type("?RO1:NAME", "Дельта").press("?OK");
    EXPECT_EQ(treeTexts(tree),
              (std::vector<std::string>{Healthcare, "Москва", "Альфа", "Гамма", "Санкт-Петербург"}));
    // The new region is row 5 and comes up closed; its organisation is listed once it is expanded.
    tree.expand("?Q:BR", 5);
    EXPECT_EQ(treeTexts(tree).back(), "Дельта");
    tree.press("?CLOSE");
    // Rows are in code order and 400 is the highest, so the last one is the new organisation, with
    // the tree's kind 0 and the chosen region's 40 and 78.
    EXPECT_EQ(stored("AA_RO1", "RO1:KOKPO", {"RO1:OKPO", "RO1:VID", "RO1:OKATO1", "RO1:GAI"}).back(),
              "400|0|40|78");
}

// Request 4 opens the tree for choosing: ?BSEL is visible, and the row of the organisation in the
// caller's buffer is already current.
TEST_F(OrganisationTree, SelectModeChoosesTheCallersOrganisation)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRAA_RO11", 4, "0", {{"AA_RO1", {{"RO1:OKPO", "300"}, {"RO1:NAME", "Гамма"}}}},
                        "AA_RO1", {"RO1:OKPO", "RO1:NAME", "RO1:VID"}));
    auto tree = driver.window(Tree);
    EXPECT_FALSE(tree.hidden("?BSEL"));
    EXPECT_EQ(tree.choice("?Q:BR"), rowOf(tree, "Гамма"));
    tree.press("?BSEL");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["RO1:OKPO"], "300");
    EXPECT_EQ(out->fields["RO1:NAME"], "Гамма");
    // The caller passed no kind, so this value comes from the chosen record.
    EXPECT_EQ(out->fields["RO1:VID"], "0");
}

// With nothing in the caller's buffer the root is current. Neither the root nor a region is an
// organisation, so selecting them leaves the tree open, and closing it reports no choice.
TEST_F(OrganisationTree, ABlankChoiceLeavesTheFirstRowAndTheRootIsNotChosen)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRAA_RO11", 4, "0", {{"AA_RO1", {}}}));
    auto tree = driver.window(Tree);
    EXPECT_EQ(tree.choice("?Q:BR"), 1);
    tree.press("?BSEL");
    EXPECT_TRUE(tree.isOpen());
    tree.choose("?Q:BR", rowOf(tree, "Москва")).press("?BSEL");
    EXPECT_TRUE(tree.isOpen());
    tree.press("?CLOSE");
    EXPECT_EQ(out->response, 2);
}

// The card reads its kind from the process-wide MODE, which other code may change while the tree
// is open, so the tree has to set it again before each card.
TEST_F(OrganisationTree, FromTheMenuWithOneEveryUpdateOpensTheCardWithOne)
{
    seed("AA_RO1OKV", {{{"AA1ROKV:OKPO", "200"}, {"AA1ROKV:OKVED", "66.01"}}});
    seed("AA_RO1LIZ", {{{"AL:OKPO", "200"}, {"AL:REGNOM", "Л-1"}, {"AL:DATLIC", "80000"}}});
    seed("AA17", {{{"AA17:ID", "H1"}, {"AA17:OOKPO", "200"}, {"AA17:ND", "Д-5"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRAA_RO11", 0, "1"));
    auto tree = driver.window(Tree);
    EXPECT_EQ(treeTexts(tree).front(), Insurance);
    // A foreign value put in on purpose: finding "1" afterwards shows that the tree set it, not
    // that it was left over.
    glo::process().MODE = "x";
    tree.choose("?Q:BR", rowOf(tree, "Бета")).press("?BCHAN:2");
    EXPECT_EQ(glo::process().MODE, "1");
    auto card = driver.window("Редактирование записи");
    EXPECT_EQ(card.text("?SORG"), "Страховая организация");
    EXPECT_EQ(card.rowCount("?Q:BR:1"), 1);
    // The new code must reach the OKVED codes, licences and contracts seeded under 200, or they
    // would refer to an organisation that no longer exists.
    card.type("?RO1:OKPO", "201").press("?OK");
    // The same check for inserting, since change and insert are separate ways into the card.
    glo::process().MODE = "x";
    tree.choose("?Q:BR", 1).press("?BINS:2");
    EXPECT_EQ(glo::process().MODE, "1");
    driver.window("Добавление записи").press("Отменить");
    tree.press("?CLOSE");
    EXPECT_EQ(stored("AA_RO1OKV", "AA1ROKV:KOKPO", {"AA1ROKV:OKPO"}), std::vector<std::string>{"201"});
    EXPECT_EQ(stored("AA_RO1LIZ", "AL:KOKPO", {"AL:OKPO"}), std::vector<std::string>{"201"});
    EXPECT_EQ(stored("AA17", "AA17:KORG", {"AA17:OOKPO"}), std::vector<std::string>{"201"});
    EXPECT_EQ(stored("AA_RO1", "RO1:KOKPO", {"RO1:OKPO"}), (std::vector<std::string>{"100", "201", "300"}));
}

// Альфа is named as superior by a hospital, so its deletion is refused even after the user
// confirms it. Гамма has no such link and goes after the same confirmation, which shows that the
// link alone stops the first.
TEST_F(OrganisationTree, TheSuperiorOrganisationOfAHospitalIsNotDeleted)
{
    seed("AA1", {{{"AA1:ID", "H1"}, {"AA1:NAME", "Больница"}, {"AA1:OKPOV", "100"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRAA_RO11", 0, "0"));
    auto tree = driver.window(Tree);
    // Has to be announced before the delete button is pressed, as the question comes up during the
    // press.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    tree.choose("?Q:BR", rowOf(tree, "Альфа")).press("?BDEL:2");
    driver.window("Разрушение связей при удалении записи").press(WarningOk);
    EXPECT_EQ(treeTexts(tree), (std::vector<std::string>{Healthcare, "Москва", "Альфа", "Гамма"}));
    tree.choose("?Q:BR", rowOf(tree, "Гамма"));
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    tree.press("?BDEL:2");
    EXPECT_EQ(treeTexts(tree), (std::vector<std::string>{Healthcare, "Москва", "Альфа"}));
    tree.press("?CLOSE");
    // 200 was never in this tree, being an insurer, and remains stored beside the refused 100.
    EXPECT_EQ(stored("AA_RO1", "RO1:KOKPO", {"RO1:OKPO"}), (std::vector<std::string>{"100", "200"}));
}

// The hospitals are seeded in AA1 and returned to the caller through AAA1 fields.
TEST_F(OrganisationTree, TheHospitalListReturnsTheChosenHospital)
{
    seed("AA1", {{{"AA1:ID", "H1"}, {"AA1:NAME", "Больница 2"}, {"AA1:OKPO", "111"}},
                 {{"AA1:ID", "H2"}, {"AA1:NAME", "Больница 1"}, {"AA1:OKPO", "222"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "BRAAA1", 4, "", {}, "AAA1", {"AAA1:ID", "AAA1:NAME"}));
    auto list = driver.window("Справочник ЛПУ");
    // The list is ordered by name, not by identifier: H2, "Больница 1", comes first, so row 2
    // below is H1.
    EXPECT_EQ(list.cell("?Q:BR", 1, 1), "Больница 1");
    EXPECT_EQ(list.cell("?Q:BR", 1, 2), "222");
    list.choose("?Q:BR", 2).press("?BSEL");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["AAA1:ID"], "H1");
    EXPECT_EQ(out->fields["AAA1:NAME"], "Больница 2");

    // The second run uses request 0, plain browsing: the select button is hidden and closing
    // answers 2.
    auto browse = std::make_shared<Outcome>();
    driver.start(caller(browse, "BRAAA1", 0, ""));
    auto plain = driver.window("Справочник ЛПУ");
    EXPECT_TRUE(plain.hidden("?BSEL"));
    plain.press("?CLOSE");
    EXPECT_EQ(browse->response, 2);
}

// The caller passes a name without an identifier, so the list has to find its row by name. H3 is
// last in the order, which tells this from simply starting on the first row.
TEST_F(OrganisationTree, TheHospitalListOpensOnTheCallersHospital)
{
    seed("AA1", {{{"AA1:ID", "H1"}, {"AA1:NAME", "Больница 2"}, {"AA1:OKPO", "111"}},
                 {{"AA1:ID", "H2"}, {"AA1:NAME", "Больница 1"}, {"AA1:OKPO", "222"}},
                 {{"AA1:ID", "H3"}, {"AA1:NAME", "Больница 3"}, {"AA1:OKPO", "333"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "BRAAA1", 4, "", {{"AAA1", {{"AAA1:NAME", "Больница 3"}}}}, "AAA1",
                        {"AAA1:ID", "AAA1:NAME"}));
    auto list = driver.window("Справочник ЛПУ");
    EXPECT_EQ(list.cell("?Q:BR", list.choice("?Q:BR"), 1), "Больница 3");
    list.press("?BSEL");
    EXPECT_EQ(out->response, 1);
    // The identifier was not in the caller's buffer, so it must come from the row the list opened
    // on.
    EXPECT_EQ(out->fields["AAA1:ID"], "H3");
}

} // namespace organisation_trees_test
