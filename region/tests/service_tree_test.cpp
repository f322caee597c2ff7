// The tree of service organisations and suppliers through its window: kinds 2 and 3 under one
// root, kind 4 on the tab "ЛПУ", the contract mark, the colour of the organisations that do the
// chosen kind of works, select mode and the card called by name with the tree's kind.
#include "region/tests/region_fixture.h"

#include "runtime/expressions/bindings.h"
#include "runtime/windows/window.h"

#include <span>

using namespace regiontest;
using lib::WindowDriver;

namespace service_tree_test {

constexpr const char* Tree = "Организации";
// Text of the root row, which stays in the tree even when a search leaves a single organisation.
constexpr const char* Root = "Сервисные организации (обслуживающие, поверяющие, ремонтные), торгующие";
// Blue and green full and red none, with blue in the highest byte.
constexpr int Cyan = 0xFFFF00;

// What the service organisation's card was asked, in place of that card.
struct CardCall {
    std::string mode;
    long request = 0;
};
std::vector<CardCall>& cardCalls()
{
    static std::vector<CardCall> calls;
    return calls;
}

class ServiceTree : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        // Needed because the checks index the calls from 0 and count them.
        cardCalls().clear();
        // Takes the card's place under the name by which the tree calls it, and answers 2, as a
        // cancelled card does. MODE and REQUEST are copied at once, as both are shared and can
        // change after the call.
        lib::registerProcedure("UPAA_RO1REM", [] {
            cardCalls().push_back({glo::process().MODE, glo::thread().REQUEST});
            glo::thread().RESPONSE = 2;
        });
        // Without further arguments an organisation falls under Москва; 500 is given its own codes
        // and falls under Санкт-Петербург. 400 has kind 0 and belongs neither in the tree nor on
        // the hospitals' tab.
        seed("AA_RO1",
             {organisation("100", "Ремсервис", "2"), organisation("200", "Снабжение", "3"),
              organisation("300", "Больница-организация", "4"), organisation("400", "Минздрав", "0"),
              organisation("500", "Питерсервис", "2", "40", "78")});
        seed("S4VIDD", {{{"S4:KOD", "1"}, {"S4:NAME", "Ремонт"}}, {{"S4:KOD", "2"}, {"S4:NAME", "Поверка"}}});
        // One kind of works for each organisation, so choosing the other kind moves the colour
        // from one row to the other.
        seed("AA_RO1VD", {{{"AV:OKPO", "200"}, {"AV:KOD", "2"}}, {{"AV:OKPO", "100"}, {"AV:KOD", "1"}}});
        // The one contract belongs to organisation 100, which is why just its row carries the "*".
        seed("AA17", {{{"AA17:ID", "H1"}, {"AA17:OOKPO", "100"}, {"AA17:ND", "Д-1"}}});
    }
    static int background(lib::DriverWindow& w, int row)
    {
        return w.window().cellStyle(w.number("?Q:BR"), row, 1).background;
    }
};

TEST_F(ServiceTree, ServiceOrganisationsAndSuppliersByRegionHospitalsOnTheirTab)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRAA_RO11REM", 0, "2"));
    auto tree = driver.window(Tree);
    // Regions start collapsed, so the organisations have no rows until one is expanded.
    EXPECT_EQ(treeTexts(tree), (std::vector<std::string>{Root, "Москва", "Санкт-Петербург"}));
    tree.expand("?Q:BR", 2);
    EXPECT_EQ(treeTexts(tree),
              (std::vector<std::string>{Root, "Москва", "Ремсервис", "Снабжение", "Санкт-Петербург"}));
    EXPECT_EQ(tree.cell("?Q:BR", 3, 2), "100");
    EXPECT_EQ(tree.cell("?Q:BR", 3, 3), "*");
    EXPECT_EQ(tree.cell("?Q:BR", 4, 3), "");
    EXPECT_TRUE(tree.hidden("?BSEL"));

    // The first kind of works (repairs) is chosen at first; then checks.
    EXPECT_EQ(background(tree, 3), Cyan);
    EXPECT_NE(background(tree, 4), Cyan);
    tree.choose("?Q:BR:1", 2);
    EXPECT_NE(background(tree, 3), Cyan);
    EXPECT_EQ(background(tree, 4), Cyan);

    tree.choose("?SHEET1", 2);
    EXPECT_EQ(tree.rowCount("?Q:BR:2"), 1);
    EXPECT_EQ(tree.cell("?Q:BR:2", 1, 1), "Больница-организация");
    // On the second tab the card must be asked with kind 4, although the tree itself was opened
    // with "2".
    tree.press("?BCHAN");
    tree.choose("?SHEET1", 1);
    tree.choose("?Q:BR", 3).press("?BCHAN:4");
    // Adding is started from a region's row, with no organisation selected.
    tree.choose("?Q:BR", 2).press("?BINS:4");
    tree.press("?CLOSE");
    EXPECT_EQ(out->response, 2);
    ASSERT_EQ(cardCalls().size(), 3u);
    // The calls in order: a change on the hospitals' tab, a change in the tree and an addition,
    // with REQUEST 2, 2 and 1.
    EXPECT_EQ(cardCalls()[0].mode, "4");
    EXPECT_EQ(cardCalls()[0].request, 2);
    EXPECT_EQ(cardCalls()[1].mode, "2");
    EXPECT_EQ(cardCalls()[1].request, 2);
    EXPECT_EQ(cardCalls()[2].request, 1);
}

TEST_F(ServiceTree, SelectModeOpensExpandedOnTheCallersCode)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // REQUEST 4 asks for a selection. The caller's record already holds code 500, and the two
    // fields named last are read back when the tree has closed.
    driver.start(caller(out, "TRAA_RO11REM", 4, "3", {{"AA_RO1", {{"RO1:OKPO", "500"}}}}, "AA_RO1",
                        {"RO1:OKPO", "RO1:NAME"}));
    auto tree = driver.window(Tree);
    EXPECT_EQ(treeTexts(tree), (std::vector<std::string>{Root, "Москва", "Ремсервис", "Снабжение",
                                                         "Санкт-Петербург", "Питерсервис"}));
    // The tree opens on the caller's organisation: root, Москва with its two organisations,
    // Санкт-Петербург, then Питерсервис as row 6.
    EXPECT_EQ(tree.choice("?Q:BR"), 6);
    tree.press("?BSEL");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["RO1:NAME"], "Питерсервис");
}

TEST_F(ServiceTree, FindSearchesTheOrganisationsByName)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // The formula vocabulary's CompileFind stands in: the organisations whose searched text is the
    // typed one.
    driver.start([out] {
        // Bound before the tree is opened, in the procedure that runs it. With an empty third
        // argument it returns a condition, the second argument equal to the first in quotes;
        // otherwise it answers "Ok!".
        rt::currentBindings().bindProcedure("CompileFind", 3, [](std::span<const std::string> p) {
            return p[2].empty() ? "(" + p[1] + " = '" + p[0] + "')" : std::string("Ok!\r\n");
        });
        caller(out, "TRAA_RO11REM", 0, "2")();
    });
    auto tree = driver.window(Tree);
    tree.press("?BFIND");
    driver.window("Поисковое выражение").type("?Text", "Питерсервис").press("?Find");
    // The region with the match opens by itself, while Москва stays listed although nothing under
    // it matches.
    EXPECT_EQ(treeTexts(tree), (std::vector<std::string>{Root, "Москва", "Санкт-Петербург", "Питерсервис"}));
    // 16711680 is 0xFF0000, blue in this byte order: the button shows that a search is in force.
    // It returns to 0 once everything is shown again.
    EXPECT_EQ(tree.textColour("?BFIND"), 16711680);
    tree.press("?BFIND");
    driver.window("Поисковое выражение").type("?Text", "Снабжение").press("?Find");
    EXPECT_EQ(treeTexts(tree), (std::vector<std::string>{Root, "Москва", "Снабжение", "Санкт-Петербург"}));
    // "Показать все" brings every organisation back.
    tree.press("?BFIND");
    driver.window("Поисковое выражение").press("?All");
    EXPECT_EQ(tree.textColour("?BFIND"), 0);
    tree.press("?CLOSE");
    EXPECT_EQ(out->response, 2);
}

TEST_F(ServiceTree, AHospitalIsChosenOnItsTab)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // The caller's record is left empty, so there is no organisation to start on.
    driver.start(caller(out, "TRAA_RO11REM", 4, "2", {{"AA_RO1", {}}}, "AA_RO1", {"RO1:OKPO", "RO1:VID"}));
    auto tree = driver.window(Tree);
    tree.choose("?SHEET1", 2);
    // The hospitals' tab has a selection button of its own, ?BSEL:2, separate from the one in the
    // tree.
    tree.choose("?Q:BR:2", 1).press("?BSEL:2");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["RO1:OKPO"], "300");
    EXPECT_EQ(out->fields["RO1:VID"], "4");
}

} // namespace service_tree_test
