// The spheres of application: the list BRR1CP and its form UPR1CP.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/warnings/warning_content.h"
#include "runtime/windows/window.h"

using namespace cataloguetest;

namespace {

class Spheres : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        seed("R1CP",
             {{{"CP:KOD", "1"}, {"CP:NAME", "Диагностика"}}, {{"CP:KOD", "2"}, {"CP:NAME", "Терапия"}}});
    }
    // Request 0 opens the list for browsing, 4 for choosing. Naming CP:KOD in read brings that
    // field back in out->fields.
    void open(long request = 0)
    {
        driver.start(
            call(out, {.procedure = "BRR1CP", .request = request, .label = "R1CP", .read = {"CP:KOD"}}));
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(Spheres, ACodeThatExistsFailsTheAdd)
{
    open();
    auto w = driver.window("Сферы применения");
    EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"1", "2"}));
    w.press("?Insert");
    auto form = driver.window("Добавление записи");
    // Code 2 is already seeded, so the add fails on the duplicate.
    form.type("?CP:KOD", "2").type("?CP:NAME", "Ещё").press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(6);
    EXPECT_TRUE(form.isOpen());
    // The form kept what was typed, so a new code is enough for the add to succeed.
    form.type("?CP:KOD", "3").press("?OK");
    EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"1", "2", "3"}));
    w.press("?Close");
    driver.run();
}

TEST_F(Spheres, AwayFromTheCentreTheListOnlyShows)
{
    // Set before open(), since the list takes its buttons from the level.
    glo::process().LEVEL = "CENTER1";
    open();
    auto w = driver.window("Сферы применения");
    EXPECT_TRUE(w.hidden("?Insert"));
    EXPECT_TRUE(w.hidden("?Delete"));
    EXPECT_EQ(w.text("?Change"), "Просмотр");
    // Hiding the buttons does not by itself stop the keyboard, so the Delete and Insert keys are
    // tried too; the stored codes at the end show that nothing was removed.
    w.choose("?List", 1).key("?List", rt::key::Delete).key("?List", rt::key::Insert);
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    w.press("?Change");
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
    w.press("?Close");
    driver.run();
    EXPECT_EQ(stored("R1CP", "CP:KNUM", {"CP:KOD"}), (std::vector<std::string>{"1", "2"}));
}

TEST_F(Spheres, SelectModeGivesTheChosenSphere)
{
    open(4);
    auto w = driver.window("Сферы применения");
    w.choose("?List", 2).press("?Select");
    driver.run();
    // Response 1 reports a choice made, and the field comes from row 2, not from the row the list
    // opened on.
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["CP:KOD"], "2");
}

} // namespace
