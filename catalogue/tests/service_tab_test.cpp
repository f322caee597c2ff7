// The catalogue's medical services tab: the classifier without a root row and with dotted codes,
// a service linked once and only from a service row, a link removed after the question, and both
// buttons at every level.
#include "catalogue/tests/catalogue_fixture.h"

#include "runtime/expressions/bindings.h"
#include "runtime/windows/window.h"

#include <span>

using namespace cataloguetest;

namespace servicetabtest {

constexpr const char* Title = "Медицинские изделия";

// The parameter is the level the process runs at. The expectations are the same for each value,
// which is how the cases show that the level changes nothing on this tab.
class Services : public CatalogueFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // Set before the catalogue is started below, so that its window opens under this level.
        glo::process().LEVEL = GetParam();
        seed("R1PROD",
             {{{"PRO:SYSMT", "1"}, {"PRO:NAME", "Аппарат"}}, {{"PRO:SYSMT", "2"}, {"PRO:NAME", "Бинт"}}});
        seed("SMU0", {{{"SMU0:BUKVA", "A"}, {"SMU0:NAME", "Лечение"}}});
        seed("SMU1", {{{"SMU1:BUKVA", "A"}, {"SMU1:TYP", "1"}, {"SMU1:NAME", "Процедуры"}}});
        seed("SMU2",
             {{{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "1"}, {"SMU2:CLA", "2"}, {"SMU2:NAME", "Ингаляции"}}});
        seed("SMU3", {{{"SMU3:BUKVA", "A"},
                       {"SMU3:TYP", "1"},
                       {"SMU3:CLA", "2"},
                       {"SMU3:VID", "3"},
                       {"SMU3:NAME", "Ингаляция"},
                       {"SMU3:ID", "S3"}},
                      {{"SMU3:BUKVA", "A"},
                       {"SMU3:TYP", "1"},
                       {"SMU3:CLA", "2"},
                       {"SMU3:VID", "9"},
                       {"SMU3:NAME", "Небулайзер"},
                       {"SMU3:ID", "S9"}}});
        // Product 2 starts with a link to S9 and product 1 with none, which serves both the adding
        // and the removing case.
        seed("R2PMU", {{{"R2P:SYSMT", "2"}, {"R2P:ID", "S9"}}});
        // The formula vocabulary's CompileFind stands in for "Найти": the rows whose searched text
        // is the typed one.
        driver.start([out = out] {
            // Bound inside the started call, because currentBindings() has to be asked where the
            // catalogue will run.
            rt::currentBindings().bindProcedure("CompileFind", 3, [](std::span<const std::string> p) {
                // With an empty third argument the typed text and the searched name become a
                // condition: "Небулайзер" and X give "(X = 'Небулайзер')". Otherwise the answer is
                // the fixed "Ok!" line.
                return p[2].empty() ? "(" + p[1] + " = '" + p[0] + "')" : std::string("Ok!\r\n");
            });
            // call() returns something to run later; the second pair of parentheses runs it here,
            // after the binding is in place.
            call(out, {.procedure = "BRPRODSERT", .label = "R1PROD"})();
        });
    }
    void TearDown() override
    {
        glo::process().LEVEL.clear();
        CatalogueFixture::TearDown();
    }
    // Reads the links through the driver while the catalogue window is still open. The local out
    // hides the Outcome member and is filled by reference, so the read must be over when start()
    // returns.
    std::vector<std::string> links()
    {
        std::vector<std::string> out;
        driver.start([&] { out = storedHere("R2PMU", "R2P:KNUM", {"R2P:SYSMT", "R2P:ID"}); });
        return out;
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_P(Services, AServiceIsLinkedOnceFromItsRow)
{
    auto w = driver.window(Title);
    w.choose("?List", 1).choose("?SHEET2", "Медицинские услуги");
    EXPECT_FALSE(w.hidden("?BUTTON44"));
    EXPECT_FALSE(w.hidden("?BUTTON44:2"));
    EXPECT_EQ(w.cell("?ServiceTree", 1, 1), "A Лечение");
    // The order matters: opening row 1 brings its child in as row 2, which is opened next, until
    // the service stands in row 4.
    for (int row = 1; row <= 3; ++row)
        w.expand("?ServiceTree", row);
    EXPECT_EQ(w.cell("?ServiceTree", 2, 1), "01 Процедуры");
    EXPECT_EQ(w.cell("?ServiceTree", 3, 1), "01.02 Ингаляции");
    // The tree pads type, class and kind to 2, 2 and 4 digits, so 1, 2, 3 gives 01.02.0003. The
    // list of links puts the letter in front and pads the class to three: A.01.002.0003.
    EXPECT_EQ(w.cell("?ServiceTree", 4, 1), "01.02.0003 Ингаляция");
    // Rows 1 to 3 are groups, and pressing the button on them must leave the links as seeded.
    for (int row = 1; row <= 3; ++row)
        w.choose("?ServiceTree", row).press("?BUTTON44");
    EXPECT_EQ(links(), std::vector<std::string>{"2|S9"});
    w.choose("?ServiceTree", 4).press("?BUTTON44");
    // The second press on the same service must not add a second link.
    w.choose("?ServiceTree", 4).press("?BUTTON44");
    EXPECT_EQ(links(), (std::vector<std::string>{"1|S3", "2|S9"}));
    EXPECT_EQ(column(w, "?Services"), std::vector<std::string>{"A.01.002.0003  Ингаляция"});
    EXPECT_EQ(column(w, "?Services", 2), std::vector<std::string>{"        1"});
    EXPECT_EQ(column(w, "?Services", 3), std::vector<std::string>{"S3"});
    w.press("?Close");
    driver.run();
}

TEST_P(Services, ALinkIsRemovedAfterTheQuestion)
{
    auto w = driver.window(Title);
    w.choose("?List", 2).choose("?SHEET2", "Медицинские услуги");
    EXPECT_EQ(column(w, "?Services"), std::vector<std::string>{"A.01.002.0009  Небулайзер"});
    w.choose("?Services", 1).press("?BUTTON44:2");
    auto no = driver.window("Подтвердите");
    EXPECT_EQ(no.value("?VIEW"), "Удалить?");
    // Refusing the question keeps the link, so the button is pressed again below for the real
    // removal.
    no.press("?CANCEL");
    EXPECT_EQ(links(), std::vector<std::string>{"2|S9"});
    w.choose("?Services", 1).press("?BUTTON44:2");
    driver.window("Подтвердите").press("?OK");
    EXPECT_EQ(links(), std::vector<std::string>{});
    EXPECT_EQ(w.rowCount("?Services"), 0);
    w.press("?BUTTON44:2"); // an empty list asks nothing
    EXPECT_FALSE(driver.hasWindow("Подтвердите"));
    w.press("?Close");
    driver.run();
}

// "Найти" keeps the services of that name, drawn in green while the search holds.
TEST_P(Services, TheSearchShowsTheFoundServicesInGreen)
{
    auto w = driver.window(Title);
    w.press("?ServiceFind");
    driver.window("Поисковое выражение").type("?Text", "Небулайзер").press("?Find");
    // The found service comes with its three groups above it, already opened; "Ингаляция" of the
    // same class is left out.
    EXPECT_EQ(w.rowCount("?ServiceTree"), 4);
    EXPECT_EQ(w.cell("?ServiceTree", 4, 1), "01.02.0009 Небулайзер");
    // 65280 is 0x00FF00, pure green.
    EXPECT_EQ(w.window().cellStyle(w.number("?ServiceTree"), 4, 1).background, 65280);
    w.press("?Close");
    driver.run();
}

INSTANTIATE_TEST_SUITE_P(Levels, Services, ::testing::Values("CENTER", "REGION"));

} // namespace servicetabtest
