// The device kinds with their links: products (with the history of a removal), departments (no
// group), services (no pair twice), the soft delete of a kind, and the standards rule.
#include "standards/kind_links.h"
#include "standards/tests/standards_fixture.h"

#include "library/globals/globals.h"

using namespace standardstest;
using lib::WindowDriver;
namespace kl = standards::kindLinkControl;

namespace kind_links_test {

constexpr const char* Title = "Виды МИ";
constexpr int Red = 255;
constexpr int Silver = 0xC0C0C0;

class KindLinks : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Аппарат ИВЛ"}, {"BB4:PRMI", "1"}},
                     {{"BB4:V", "6"}, {"BB4:NAME", "Монитор"}}});
        seed("R1PROD", {{{"PRO:SYSMT", "101"}, {"PRO:NAME", "Бриз"}, {"PRO:LNAME", "Б-1"}},
                        {{"PRO:SYSMT", "102"}, {"PRO:NAME", "Вектор"}, {"PRO:LNAME", "В-2"}}});
        seed("DV", {{{"DV:V", "6"}, {"DV:SYSMT", "102"}}});
        seed("BB5", {{{"B5:KOD", "1"}, {"B5:NAME", "Реанимация"}, {"B5:PP", "1"}},
                     {{"B5:KOD", "2"}, {"B5:NAME", "Стационар"}, {"B5:PP", "2"}, {"B5:NS", "1"}}});
        seed("SMU0", {{{"SMU0:BUKVA", "A"}, {"SMU0:NAME", "Лечение"}}});
        seed("SMU1", {{{"SMU1:BUKVA", "A"}, {"SMU1:TYP", "1"}, {"SMU1:NAME", "Процедуры"}}});
        seed("SMU2",
             {{{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "1"}, {"SMU2:CLA", "2"}, {"SMU2:NAME", "Ингаляции"}}});
        seed("SMU3", {{{"SMU3:BUKVA", "A"},
                       {"SMU3:TYP", "1"},
                       {"SMU3:CLA", "2"},
                       {"SMU3:VID", "3"},
                       {"SMU3:NAME", "Ингаляция"},
                       {"SMU3:ID", "S3"}}});
    }
    void TearDown() override { tearDown(); }
    static lib::DriverWindow open(WindowDriver& driver)
    {
        driver.start(call(std::make_shared<Outcome>(), "BRBB4Q1", 0));
        return driver.window(Title);
    }
    static int style(lib::DriverWindow& w, const char* list, int row, int column, bool background)
    {
        const auto s = w.window().cellStyle(w.number(list), row, column);
        return background ? s.background : s.text;
    }
};

TEST_F(KindLinks, ProductsAreLinkedOnlyWithoutAKindAndTheirRemovalIsKept)
{
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(column(w, 4, kl::Kinds), (std::vector<std::string>{"Аппарат ИВЛ", "Монитор"}));
    EXPECT_EQ(column(w, 1, kl::Kinds), (std::vector<std::string>{"*    Аппараты/прибо", ""}));
    EXPECT_EQ(style(w, kl::Kinds, 1, 4, true), Silver); // no products
    EXPECT_EQ(style(w, kl::Kinds, 2, 4, true), -1);
    // "Вектор" belongs to the monitor: not added to the ventilator, silently.
    w.choose(kl::Catalogue, 2).press(kl::AddProduct);
    EXPECT_EQ(w.rowCount(kl::Products), 0);
    w.choose(kl::Catalogue, 1).press(kl::AddProduct);
    EXPECT_EQ(column(w, 1, kl::Products), std::vector<std::string>{"Бриз"});
    EXPECT_EQ(w.text(kl::ProductCount), "1");
    EXPECT_EQ(style(w, kl::Kinds, 1, 4, true), -1);
    w.choose(kl::Products, 1).press(kl::RemoveProduct);
    driver.window("Подтвердите").press("?OK");
    EXPECT_EQ(w.rowCount(kl::Products), 0);
    w.press(kl::Close);
    EXPECT_EQ(stored("DV", "DV:KNUM", {"DV:V", "DV:SYSMT"}), std::vector<std::string>{"6|102"});
    EXPECT_EQ(stored("DVHIST", "DVH:KSYSMT", {"DVH:SYSMT", "DVH:V"}), std::vector<std::string>{"101|5"});
}

TEST_F(KindLinks, AGroupDepartmentIsRefused)
{
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kl::Sheet, 2);
    driver.expectMessage("Отделение отмечено как \"Не выбирать\", это группа!", "OK");
    w.choose(kl::AllDepartments, 2).press(kl::AddDepartment);
    driver.verifyScriptDone();
    EXPECT_EQ(w.rowCount(kl::Departments), 0);
    w.choose(kl::AllDepartments, 1).press(kl::AddDepartment);
    w.choose(kl::AllDepartments, 1).press(kl::AddDepartment);
    EXPECT_EQ(column(w, 1, kl::Departments), std::vector<std::string>{"Реанимация"});
    EXPECT_EQ(style(w, kl::AllDepartments, 1, 1, true), Silver);
    w.choose(kl::Departments, 1).press(kl::RemoveDepartment);
    driver.window("Подтвердите").press("?OK");
    EXPECT_EQ(w.rowCount(kl::Departments), 0);
    w.choose(kl::AllDepartments, 1).press(kl::AddDepartment);
    w.press(kl::Close);
    EXPECT_EQ(stored("LV", "LV:KVK", {"LV:VID", "LV:KOD"}), std::vector<std::string>{"5|1"});
}

TEST_F(KindLinks, AServicePairIsKeptOnceAndAllGoTogether)
{
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kl::Sheet, 3);
    EXPECT_EQ(w.cell(kl::ServiceTree, 1, 1), "Медицинские услуги");
    for (int row : {2, 3, 4})
        w.expand(kl::ServiceTree, row);
    EXPECT_EQ(w.cell(kl::ServiceTree, 5, 1), "0003  Ингаляция");
    w.choose(kl::ServiceTree, 4).press(kl::AddService);
    EXPECT_EQ(w.rowCount(kl::Services), 0);
    w.choose(kl::ServiceTree, 5).press(kl::AddService);
    w.choose(kl::ServiceTree, 5).press(kl::AddService);
    EXPECT_EQ(column(w, 1, kl::Services), std::vector<std::string>{"A.01.002.0003  Ингаляция"});
    w.press(kl::RemoveAllServices);
    driver.window("Подтвердите").press("?OK");
    EXPECT_EQ(w.rowCount(kl::Services), 0);
    w.press(kl::Close);
    EXPECT_TRUE(stored("DP", "DP:KV", {"DP:V"}).empty());
}

TEST_F(KindLinks, AMarkedKindIsNotMarkedAgain)
{
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kl::Kinds, 1).press(kl::Delete);
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите удалить?");
    question.press("?OK");
    EXPECT_EQ(column(w, 4, kl::Kinds), std::vector<std::string>{"Монитор"});
    w.check(kl::ShowDeleted);
    EXPECT_EQ(style(w, kl::Kinds, 1, 4, false), Red);
    w.choose(kl::Kinds, 1).press(kl::Delete);
    EXPECT_FALSE(driver.hasWindow("Подтвердите удаление"));
    w.press(kl::Close);
    EXPECT_EQ(stored("BB4", "BB4:KVID", {"BB4:V", "BB4:DEL"}), (std::vector<std::string>{"5|1", "6|"}));
}

TEST_F(KindLinks, AwayFromTheCentreNothingIsLinked)
{
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    auto w = open(driver);
    for (const char* name : {kl::Insert, kl::Delete, kl::AddProduct, kl::RemoveProduct})
        EXPECT_TRUE(w.hidden(name)) << name;
    EXPECT_FALSE(w.hidden(kl::Change));
    w.choose(kl::Sheet, 2);
    for (const char* name : {kl::AddDepartment, kl::RemoveDepartment})
        EXPECT_TRUE(w.hidden(name)) << name;
    w.choose(kl::Sheet, 3);
    for (const char* name : {kl::AddService, kl::RemoveService, kl::RemoveAllServices})
        EXPECT_TRUE(w.hidden(name)) << name;
    w.press(kl::Close);
}

} // namespace kind_links_test

namespace kind_links_test {

TEST_F(KindLinks, SelectEndsWithTheKindInTheBuffer)
{
    const auto out = selectInWindow("BRBB4Q1", Title, "BB4", "BB4:V", kl::Kinds, 2, kl::Select);
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields.at("BB4:V"), "6");
}

} // namespace kind_links_test
