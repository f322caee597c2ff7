// The territory classifiers through their windows: the countries' tabs, the regions' districts and
// numbering, the districts' two-level code, the settlements' rights.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/dictionary/dictionary.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"
#include "runtime/expressions/bindings.h"
#include "runtime/windows/window.h"

#include <QWidget>

#include <span>

using namespace dicttest;
using lib::WindowDriver;

namespace {

// The three long titles are used to find the windows, so they must match the window captions
// exactly. The two ОКАТО titles differ only in the last word in brackets.
const char* const Countries = "ОКСМ - Общероссийский классификатор стран мира";
const char* const Regions =
    "ОКАТО - Общероссийский классификатор объектов административно-территориального деления (регионы)";
const char* const Districts =
    "ОКАТО - Общероссийский классификатор объектов административно-территориального деления (районы)";

// Common base for the territory lists. It seeds nothing, because the tables differ; the derived
// fixtures call Territories::SetUp() first and seed afterwards.
class Territories : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};

// ---- Countries ----------------------------------------------------------------------------------

class CountriesList : public Territories {
protected:
    // The rows are seeded as RU, AM, BY, which is neither the name order nor the code order, so
    // the list has to sort them itself. Armenia's number is given as 51 to check the display with
    // three digits.
    void SetUp() override
    {
        Territories::SetUp();
        seed("S1OKSM", {{{"S1:A2", "RU"}, {"S1:SNAME", "Россия"}, {"S1:N3", "643"}},
                        {{"S1:A2", "AM"}, {"S1:SNAME", "Армения"}, {"S1:N3", "51"}},
                        {{"S1:A2", "BY"}, {"S1:SNAME", "Беларусь"}, {"S1:N3", "112"}}});
    }
};

// Moves from the names tab to the codes tab, searches there, and comes back. The expected lists
// are compared column by column, so a wrong order shows up as a whole.
TEST_F(CountriesList, TheSecondTabOrdersByCodeAndTheLocatorSearchesIt)
{
    WindowDriver driver;
    driver.start(byName("BRS1OKSM"));
    auto w = driver.window(Countries);
    EXPECT_EQ(w.text("?Tab1"), "По краткому названию");
    EXPECT_EQ(w.text("?Tab1Text"), "Поиск по названию:");
    EXPECT_EQ(w.text("?Tab2Text"), "Поиск по коду:");
    EXPECT_EQ(listColumn(w, 1), (std::vector<std::string>{"Армения", "Беларусь", "Россия"}));
    // The numeric code is padded with zeros to three digits: 51 appears as 051.
    EXPECT_EQ(listColumn(w, 5), (std::vector<std::string>{"051", "112", "643"}));

    w.choose("?Sheet", 2);
    ASSERT_TRUE(driver.runUntil([&] { return listColumn(w, 2).front() == "AM"; }));
    EXPECT_EQ(listColumn(w, 2), (std::vector<std::string>{"AM", "BY", "RU"}));
    w.key("?List", 'B');
    // The locator shows the typed letter in lower case, yet it finds the upper-case code BY in row
    // 2.
    EXPECT_EQ(w.text("?Locator"), "b");
    ASSERT_TRUE(driver.runUntil([&] { return w.choice("?List") == 2; }));

    w.choose("?Sheet", 1);
    ASSERT_TRUE(driver.runUntil([&] { return listColumn(w, 1).front() == "Армения"; }));
    EXPECT_EQ(listColumn(w, 1), (std::vector<std::string>{"Армения", "Беларусь", "Россия"}));
    // Changing the tab clears the typed text, so a search begun by code does not carry over to the
    // names.
    EXPECT_EQ(w.text("?Locator"), "");
    w.press("?Close");
}

// At LPU the three editing buttons are hidden, even the view through ?Change, while selection
// still works. Row 3 in name order is Россия, hence the code RU in the outcome.
TEST_F(CountriesList, AtLpuOnlySelectAndClose)
{
    glo::process().LEVEL = "LPU";
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // The buffer is empty, so the caller suggests no country, and S1:A2 is the single field read
    // back.
    driver.start(call(out, byName("BRS1OKSM"), 4, "S1OKSM", {}, {"S1:A2"}));
    auto w = driver.window(Countries);
    for (const char* hidden : {"?Insert", "?Change", "?Delete"})
        EXPECT_TRUE(w.hidden(hidden)) << hidden;
    EXPECT_FALSE(w.hidden("?Select"));
    EXPECT_FALSE(w.hidden("?Close"));
    w.choose("?List", 3).press("?Select");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["S1:A2"], "RU");
}

// ---- Regions ------------------------------------------------------------------------------------

class RegionsList : public Territories {
protected:
    // Sets up the join of regions to districts with its awkward cases. District 040 occurs twice,
    // which must not show Адыгея twice; 099 has no district record, and Башкортостан must still be
    // listed.
    void SetUp() override
    {
        Territories::SetUp();
        seed("S21OKER", {{{"S21:ОKER", "030"}, {"S21:NAME", "Северо-Западный"}},
                         {{"S21:ОKER", "040"}, {"S21:NAME", "Южный"}},
                         {{"S21:ОKER", "040"}, {"S21:NAME", "Южный (прежний)"}}});
        seed("S2OKATO", {{{"S2:GAI", "1"}, {"S2:NAME", "Адыгея"}, {"S2:ОKER", "040"}},
                         {{"S2:GAI", "2"}, {"S2:NAME", "Башкортостан"}, {"S2:ОKER", "099"}},
                         {{"S2:GAI", "10"}, {"S2:NAME", "Карелия"}, {"S2:ОKER", "030"}}});
    }
};

// Checks the joined list first and then a search on the joined field. The names, numbers and
// districts are read as columns of the same rows, so the three lists correspond by position.
TEST_F(RegionsList, EachRegionOnceWithItsDistrictAndFoundByIt)
{
    WindowDriver driver;
    driver.start([] {
        // The formula vocabulary's CompileFind, as the program binds it, stands in here.
        rt::currentBindings().bindProcedure("CompileFind", 3, [](std::span<const std::string> p) {
            return p[2].empty() ? std::string("(clip(S21:NAME) = 'Южный')") : std::string("Ok!\r\n");
        });
        lib::callProcedure("BRS2OKATO");
    });
    auto w = driver.window(Regions);
    EXPECT_EQ(w.text("?ListText"), "Субъекты Российской Федерации");
    EXPECT_EQ(listColumn(w, 1), (std::vector<std::string>{"Адыгея", "Башкортостан", "Карелия"}));
    // Region numbers are shown with two digits, so 1 becomes 01 while 10 stays as it is.
    EXPECT_EQ(listColumn(w, 2), (std::vector<std::string>{"01", "02", "10"}));
    // Of the two records for 040 the first one's name is shown, not "Южный (прежний)", and the
    // unknown 099 gives an empty cell.
    EXPECT_EQ(listColumn(w, 6), (std::vector<std::string>{"Южный", "", "Северо-Западный"}));
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 3");
    w.press("?Find");
    driver.window("Поисковое выражение").type("?Text", "Южный").press("?Find");
    // The filter compares the district's name, not the region's, and Адыгея is the one region
    // whose district is Южный.
    EXPECT_EQ(listColumn(w, 1), std::vector<std::string>{"Адыгея"});
    w.press("?Close");
}

// A new region is numbered before the user types anything, and the number gets the focus.
struct NumberCase {
    const char* name;
    // Regions present before the insert; an empty list means the very first region.
    std::vector<Values> regions;
    const char* next;
};

class RegionNumbers : public Territories, public ::testing::WithParamInterface<NumberCase> {};

// The proposed number is one above the highest: 89 and 7 give 90, although two rows exist and 7
// was seeded last. An empty table gives 1. The number is accepted as proposed and just the name is
// typed.
TEST_P(RegionNumbers, ANewRegionGetsTheNextNumber)
{
    seed("S2OKATO", GetParam().regions);
    WindowDriver driver;
    driver.start(byName("BRS2OKATO"));
    auto w = driver.window(Regions);
    w.press("?Insert");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?S2:GAI"), GetParam().next);
    EXPECT_TRUE(form.widget("?S2:GAI")->hasFocus());
    form.type("?S2:NAME", "Новый").press("?OK");
    w.press("?Close");
    const auto stored = DictionaryFixture::stored("S2OKATO", "S2:KGAI", {"S2:GAI", "S2:NAME"});
    // The table is read along S2:KGAI, where the new record comes last because it has the highest
    // number.
    EXPECT_EQ(stored.back(), std::string(GetParam().next) + "|Новый");
}

INSTANTIATE_TEST_SUITE_P(Numbers, RegionNumbers,
                         ::testing::Values(NumberCase{"First", {}, "1"},
                                           NumberCase{"AfterEightyNine",
                                                      {{{"S2:GAI", "89"}, {"S2:NAME", "Чукотка"}},
                                                       {{"S2:GAI", "7"}, {"S2:NAME", "Кабарда"}}},
                                                      "90"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Districts ----------------------------------------------------------------------------------

TEST_F(Territories, DistrictsShowTheirTwoLevelCodeAndRefuseARepeatedPair)
{
    // The first-level record is seeded second and without S23:OKATO2, and it must still be listed
    // above its district. It also carries S23:NS 1, which makes it impossible to select.
    seed("S23OKATOR", {{{"S23:OKATO1", "45"}, {"S23:OKATO2", "263"}, {"S23:GAI", "77"}, {"S23:NAME", "Район"},
                        {"S23:LVL", "2"}},
                       {{"S23:OKATO1", "45"}, {"S23:GAI", "77"}, {"S23:NAME", "Москва"}, {"S23:LVL", "1"},
                        {"S23:NS", "1"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, byName("BRS23OKATOR"), 4, "S23OKATOR", {}, {"S23:NAME"}));
    auto w = driver.window(Districts);
    EXPECT_EQ(w.text("?ListText"), "Административно-территориальное деление");
    // A record without a second level shows the first part alone; the district below shows both
    // parts with a space, "45 263".
    EXPECT_EQ(w.cell("?List", 1, 1), "45");
    EXPECT_EQ(w.cell("?List", 2, 1), "45 263");
    const int list = w.number("?List");
    EXPECT_EQ(w.window().cellStyle(list, 1, 1), (rt::Window::CellStyle{0, 12632256, 0, 12632256, 0}));
    EXPECT_EQ(w.window().cellStyle(list, 2, 2).level, 2);
    // Row 1 has the NS flag, so ?Select must leave the list open.
    w.choose("?List", 1).press("?Select");
    ASSERT_TRUE(driver.hasWindow(Districts));

    w.press("?Insert");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.text("?S23:OKATO1:PROMPT"), "Код ОКАТО  1-й уровень:");
    EXPECT_EQ(form.text("?S23:OKATO2:PROMPT"), "Код ОКАТО  2-й уровень:");
    // S23:GAI is 78 here and 77 in the stored record, and the name differs too, so the warning can
    // come only from the repeated pair 45 and 263.
    form.type("?S23:OKATO1", "45").type("?S23:OKATO2", "263").type("?S23:GAI", "78").type("?S23:NAME", "Дубль");
    form.press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(6);
    ASSERT_TRUE(driver.hasWindow("Добавление записи"));
    form.press("?Cancel");
    // The same list is used again after the refused selection and the cancelled insert, which
    // shows that neither has ended the call. Row 2 has no NS flag and is returned.
    w.choose("?List", 2).press("?Select");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["S23:NAME"], "Район");
}

// In the view, the level, its prompt and the NS box are hidden together with ?OK. The list still
// opens the form through ?Change.
TEST_F(Territories, DistrictsViewHidesTheLevelControls)
{
    glo::process().LEVEL = "REGION";
    seed("S23OKATOR", {{{"S23:OKATO1", "45"}, {"S23:OKATO2", "263"}, {"S23:NAME", "Район"}, {"S23:LVL", "2"}}});
    WindowDriver driver;
    driver.start(byName("BRS23OKATOR"));
    auto w = driver.window(Districts);
    w.choose("?List", 1).press("?Change");
    auto form = driver.window("Просмотр");
    for (const char* hidden : {"?OK", "?S23:LVL", "?S23:LVL:PROMPT", "?S23:NS"})
        EXPECT_TRUE(form.hidden(hidden)) << hidden;
    form.press("?Cancel");
    w.press("?Close");
}

// ---- Settlements --------------------------------------------------------------------------------

TEST_F(Territories, SettlementsAreEditedByAnyUserAtTheCentre)
{
    // Both group values are emptied before the list opens, to show that insert, change and delete
    // here do not depend on them.
    glo::currentGroup().CL.clear();
    glo::currentGroup().SERT.clear();
    seed("S9GO", {{{"S9:SITY", "Петрозаводск"}}});
    WindowDriver driver;
    driver.start(byName("BRS9GO1"));
    auto w = driver.window("Населенные пункты");
    w.press("?Insert");
    driver.window("Добавление записи").type("?S9:SITY", "Кондопога").press("?OK");
    // The list is sorted by name, so the new Кондопога takes row 1 and Петрозаводск moves to row
    // 2. That is why row 2 is changed and row 1 is deleted, and why the renamed settlement is the
    // one left.
    w.choose("?List", 2).press("?Change");
    driver.window("Редактирование записи").type("?S9:SITY", "Петрозаводск-2").press("?OK");
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK", "Подтвердите удаление");
    w.choose("?List", 1).press("?Delete");
    driver.verifyScriptDone();
    w.press("?Close");
    EXPECT_EQ(DictionaryFixture::stored("S9GO", "S9:KSITY", {"S9:SITY"}),
              std::vector<std::string>{"Петрозаводск-2"});
}

// Unlike the lists that hide their buttons away from the centre, this one keeps ?Insert visible
// and ?Change under its editing caption. The limit takes effect in the form, which opens as a view
// without ?OK.
TEST_F(Territories, SettlementsAwayFromTheCentreOpenReadOnly)
{
    glo::process().LEVEL = "REGION";
    seed("S9GO", {{{"S9:SITY", "Петрозаводск"}}});
    WindowDriver driver;
    driver.start(byName("BRS9GO1"));
    auto w = driver.window("Населенные пункты");
    EXPECT_FALSE(w.hidden("?Insert"));
    EXPECT_EQ(w.text("?Change"), "Изменить");
    w.press("?Change");
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
    w.press("?Close");
}

} // namespace
