// The equipment codifier: new entries numbered inside their parents (a kind also over the whole
// table), the tree's dotted codes and colours, and the forms' view rule away from the centre.
#include "standards/codifier.h"
#include "standards/tests/standards_fixture.h"

#include "library/globals/globals.h"
#include "runtime/expressions/bindings.h"

#include <span>

using namespace standardstest;
using lib::WindowDriver;
namespace cc = standards::codifierControl;

namespace codifier_test {

constexpr int DarkGreen = 0x008000;
constexpr int Blue = 0xFF0000;
constexpr int Red = 255;
constexpr int WarningOk = 6;

class Codifier : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("CL1",
             {{{"CL1:CLA", "1"}, {"CL1:NAME", "Диагностика"}}, {{"CL1:CLA", "2"}, {"CL1:NAME", "Лечение"}}});
        seed("CL2", {{{"CL2:CLA", "1"}, {"CL2:PCLA", "2"}, {"CL2:NAME", "Лучевая"}},
                     {{"CL2:CLA", "2"}, {"CL2:PCLA", "1"}, {"CL2:NAME", "Хирургия"}},
                     {{"CL2:CLA", "2"}, {"CL2:PCLA", "4"}, {"CL2:NAME", "Терапия"}}});
        seed("CL3", {{{"CL3:CLA", "1"}, {"CL3:PCLA", "2"}, {"CL3:GRU", "3"}, {"CL3:NAME", "Томография"}}});
        seed("CL4", {{{"CL4:CLA", "1"},
                      {"CL4:PCLA", "2"},
                      {"CL4:GRU", "3"},
                      {"CL4:PGRU", "4"},
                      {"CL4:NAME", "Томографы"},
                      {"CL4:ID", "7"}},
                     {{"CL4:CLA", "2"},
                      {"CL4:PCLA", "1"},
                      {"CL4:GRU", "1"},
                      {"CL4:PGRU", "1"},
                      {"CL4:NAME", "Скальпели"},
                      {"CL4:ID", "12"}}});
        seed("CL5", {{{"CL5:CLA", "1"},
                      {"CL5:PCLA", "2"},
                      {"CL5:GRU", "3"},
                      {"CL5:PGRU", "4"},
                      {"CL5:TYP", "5"},
                      {"CL5:NAME", "Сканер"},
                      {"CL5:LNAME", "X1"}},
                     {{"CL5:CLA", "1"},
                      {"CL5:PCLA", "2"},
                      {"CL5:GRU", "3"},
                      {"CL5:PGRU", "4"},
                      {"CL5:TYP", "6"},
                      {"CL5:SYSMT", "77"},
                      {"CL5:NAME", "Свой"}}});
        seed("R1PROD", {{{"PRO:SYSMT", "77"}, {"PRO:NAME", "Томограф"}, {"PRO:LNAME", "T-5"}}});
    }
    void TearDown() override { tearDown(); }
    // The codifier with class 1 opened down to its product types (rows 6 and 7).
    static lib::DriverWindow openExpanded(WindowDriver& driver)
    {
        driver.start(call(std::make_shared<Outcome>(), "TRCLASS1", 0));
        auto w = driver.window("Кодификатор оборудования");
        for (int row = 2; row <= 5; ++row)
            w.expand(cc::Tree, row);
        return w;
    }
    // Deletes the group on that row of the tree (class 1 and its subclass expanded); only the group
    // 01.02.03 stays either way.
    static void deleteGroup(int row, const char* text, bool refused)
    {
        WindowDriver driver;
        driver.start(call(std::make_shared<Outcome>(), "TRCLASS1", 0));
        auto w = driver.window("Кодификатор оборудования");
        w.expand(cc::Tree, 2).expand(cc::Tree, 3);
        ASSERT_EQ(rt::clip(w.cell(cc::Tree, row, 1)), text);
        driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                             "Подтвердите удаление");
        w.choose(cc::Tree, row).press(cc::Delete);
        if (refused)
            driver.window("Разрушение связей при удалении записи").press(WarningOk);
        driver.verifyScriptDone();
        w.press(cc::Close);
        EXPECT_EQ(stored("CL3", "CL3:KNUM", {"CL3:CLA", "CL3:PCLA", "CL3:GRU"}),
                  std::vector<std::string>{"1|2|3"});
    }
    // The form of the level asked to insert under the parent whose numbers the buffer holds.
    static void insert(const char* form, const char* parent, Values numbers, const std::string& name)
    {
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        driver.start(call(out, form, glo::request::Insert, parent, std::move(numbers)));
        auto w = driver.window("Добавление записи");
        w.type(std::string("?") + (form + 2) + ":NAME", name).press("?OK");
        EXPECT_FALSE(driver.hasWindow("Добавление записи"));
        EXPECT_EQ(out->response, 1);
    }
};

TEST_F(Codifier, NewEntriesAreNumberedInsideTheirParents)
{
    // Class 3 has no subclass though class 2 has one numbered 1: its first subclass is 1; class 2's
    // next is 5, after 1 and 4.
    seed("CL1", {{{"CL1:CLA", "3"}, {"CL1:NAME", "Реабилитация"}}});
    insert("UPCL2", "CL1", {{"CL1:CLA", "3"}}, "Первый");
    insert("UPCL2", "CL1", {{"CL1:CLA", "2"}}, "Следующий");
    EXPECT_EQ(stored("CL2", "CL2:KNUM", {"CL2:CLA", "CL2:PCLA", "CL2:NAME"}),
              (std::vector<std::string>{"1|2|Лучевая", "2|1|Хирургия", "2|4|Терапия", "2|5|Следующий",
                                        "3|1|Первый"}));
    // A kind takes the next subgroup of its group and the next number of the whole table.
    insert("UPCL4", "CL3", {{"CL3:CLA", "1"}, {"CL3:PCLA", "2"}, {"CL3:GRU", "3"}}, "Новые");
    EXPECT_EQ(stored("CL4", "CL4:KNUM", {"CL4:CLA", "CL4:PCLA", "CL4:GRU", "CL4:PGRU", "CL4:ID"}),
              (std::vector<std::string>{"1|2|3|4|7", "1|2|3|5|13", "2|1|1|1|12"}));
}

TEST_F(Codifier, TheTreeShowsDottedCodesAndColours)
{
    WindowDriver driver;
    driver.start(call(std::make_shared<Outcome>(), "TRCLASS1", 0));
    auto w = driver.window("Кодификатор оборудования");
    EXPECT_EQ(rt::clip(w.cell(cc::Tree, 1, 1)), "Классификатор МИ");
    for (int row = 2; row <= 5; ++row)
        w.expand(cc::Tree, row);
    std::vector<std::string> texts;
    for (int row = 1; row <= w.rowCount(cc::Tree); ++row)
        texts.emplace_back(rt::clip(w.cell(cc::Tree, row, 1)));
    EXPECT_EQ(texts, (std::vector<std::string>{"Классификатор МИ", "01 Диагностика", "01.02 Лучевая",
                                               "01.02.03 Томография", "01.02.03.004 Томографы",
                                               "01.02.03.004.005 Сканер X1", "01.02.03.004.006 Томограф T-5",
                                               "02 Лечение"}));
    EXPECT_EQ(w.rowTextColour(cc::Tree, 5), DarkGreen);
    EXPECT_EQ(w.rowTextColour(cc::Tree, 6), Red);
    EXPECT_EQ(w.rowTextColour(cc::Tree, 7), Blue);
    w.press(cc::Close);
}

TEST_F(Codifier, AGroupWithKindsIsNotDeleted)
{
    deleteGroup(4, "01.02.03 Томография", true);
}

TEST_F(Codifier, AnEmptyGroupIsDeleted)
{
    seed("CL3", {{{"CL3:CLA", "1"}, {"CL3:PCLA", "2"}, {"CL3:GRU", "9"}, {"CL3:NAME", "Пустая"}}});
    deleteGroup(5, "01.02.09 Пустая", false);
}

TEST_F(Codifier, AwayFromTheCentreTheFormsOnlyShow)
{
    for (const char* level : {"CENTER1", "LPU"}) {
        glo::process().LEVEL = level;
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        driver.start(call(out, "UPCL1", glo::request::Change, "CL1", {{"CL1:CLA", "1"}}));
        auto w = driver.window("Просмотр");
        EXPECT_TRUE(w.hidden("?OK")) << level;
        w.press("?Cancel");
    }
}

// A class renumbered carries its new number into every level below it.
TEST_F(Codifier, ARenumberedClassRenumbersItsDescendants)
{
    WindowDriver driver;
    driver.start(call(std::make_shared<Outcome>(), "TRCLASS1", 0));
    auto w = driver.window("Кодификатор оборудования");
    w.choose(cc::Tree, 2).press(cc::Change);
    driver.window("Редактирование записи").type("?CL1:CLA", "7").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    w.press(cc::Close);
    driver.run();
    EXPECT_EQ(stored("CL1", "CL1:KNUM", {"CL1:CLA"}), (std::vector<std::string>{"2", "7"}));
    EXPECT_EQ(stored("CL2", "CL2:KNUM", {"CL2:CLA", "CL2:PCLA"}),
              (std::vector<std::string>{"2|1", "2|4", "7|2"}));
    EXPECT_EQ(stored("CL3", "CL3:KNUM", {"CL3:CLA"}), std::vector<std::string>{"7"});
    EXPECT_EQ(stored("CL4", "CL4:KNUM", {"CL4:CLA", "CL4:NAME"}),
              (std::vector<std::string>{"2|Скальпели", "7|Томографы"}));
    EXPECT_EQ(stored("CL5", "CL5:KNUM", {"CL5:CLA", "CL5:TYP"}), (std::vector<std::string>{"7|5", "7|6"}));
}

// "Найти" narrows the product types only: the levels above them stay.
TEST_F(Codifier, TheSearchNarrowsOnlyProductTypes)
{
    WindowDriver driver;
    // The formula vocabulary's CompileFind stands in: the rows whose searched text is the typed one.
    driver.start([] {
        rt::currentBindings().bindProcedure("CompileFind", 3, [](std::span<const std::string> p) {
            return p[2].empty() ? "(" + p[1] + " = '" + p[0] + "')" : std::string("Ok!\r\n");
        });
        call(std::make_shared<Outcome>(), "TRCLASS1", 0)();
    });
    auto w = driver.window("Кодификатор оборудования");
    w.press(cc::Find);
    driver.window("Поисковое выражение").type("?Text", "Томограф T-5").press("?Find");
    std::vector<std::string> texts;
    for (int row = 1; row <= w.rowCount(cc::Tree); ++row)
        texts.emplace_back(rt::clip(w.cell(cc::Tree, row, 1)));
    EXPECT_EQ(texts, (std::vector<std::string>{"Классификатор МИ", "01 Диагностика", "01.02 Лучевая",
                                               "01.02.03 Томография", "01.02.03.004 Томографы",
                                               "01.02.03.004.006 Томограф T-5", "02 Лечение",
                                               "02.01 Хирургия", "02.04 Терапия"}));
    w.press(cc::Close);
    driver.run();
}

// The product type's link to the catalogue: the linked product shows in blue; "Сброс" and OK
// leave the type's own name in red; a product chosen in the catalogue is linked.
TEST_F(Codifier, AProductTypeIsLinkedToTheCatalogueAndUnlinked)
{
    auto primed = std::make_shared<std::string>();
    lib::registerProcedure("BRPRODSERT", [primed] {
        rt::Record& r = table("R1PROD").record();
        *primed = std::string(rt::clip(r.text(r.description().fieldIndex("PRO:NAME"))));
        r.setInteger(r.description().fieldIndex("PRO:SYSMT"), 77);
        glo::thread().RESPONSE = 1;
    });
    WindowDriver driver;
    auto w = openExpanded(driver);
    w.choose(cc::Tree, 7).press(cc::Change);
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(rt::clip(form.value("?PRO:NAME")), "Томограф");
    form.press("?ResetProduct");
    EXPECT_EQ(rt::clip(form.value("?PRO:NAME")), "");
    form.press("?OK");
    EXPECT_EQ(rt::clip(w.cell(cc::Tree, 7, 1)), "01.02.03.004.006 Свой");
    EXPECT_EQ(w.rowTextColour(cc::Tree, 7), Red);
    w.choose(cc::Tree, 6).press(cc::Change);
    auto other = driver.window("Редактирование записи");
    other.press("?ChooseProduct");
    EXPECT_EQ(*primed, "Сканер"); // an unlinked type hands the catalogue its own name
    EXPECT_EQ(rt::clip(other.value("?PRO:LNAME")), "T-5");
    EXPECT_EQ(rt::clip(other.value("?CL5:NAME")), "Сканер");
    other.press("?OK");
    EXPECT_EQ(rt::clip(w.cell(cc::Tree, 6, 1)), "01.02.03.004.005 Томограф T-5");
    EXPECT_EQ(w.rowTextColour(cc::Tree, 6), Blue);
    w.press(cc::Close);
    driver.run();
    EXPECT_EQ(stored("CL5", "CL5:KNUM", {"CL5:TYP", "CL5:SYSMT", "CL5:NAME"}),
              (std::vector<std::string>{"5|77|Сканер", "6|0|Свой"}));
}

// An insert beside a product type starts blank with the kind's next number; "Пред. знач." takes
// the texts of the type it started on and keeps the new number.
TEST_F(Codifier, PreviousValuesComeFromTheTypeTheInsertStartedOn)
{
    WindowDriver driver;
    auto w = openExpanded(driver);
    w.choose(cc::Tree, 6).press(cc::Insert);
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(rt::clip(form.value("?CL5:NAME")), "");
    EXPECT_EQ(rt::clip(form.value("?CL5:TYP")), "7");
    form.press("?Previous");
    EXPECT_EQ(rt::clip(form.value("?CL5:NAME")), "Сканер");
    EXPECT_EQ(rt::clip(form.value("?CL5:LNAME")), "X1");
    form.press("?OK");
    w.press(cc::Close);
    driver.run();
    EXPECT_EQ(stored("CL5", "CL5:KNUM", {"CL5:TYP", "CL5:SYSMT", "CL5:NAME", "CL5:LNAME"}),
              (std::vector<std::string>{"5|0|Сканер|X1", "6|77|Свой|", "7|0|Сканер|X1"}));
}

} // namespace codifier_test
