// The dictionary shape's lookup and computed columns, its sheet of sort orders, the locator and
// counter texts, the text above the list, the first control, the resizers and the form's first
// field, on descriptions made here over the territory tables.
#include "library/dictionary/dictionary.h"
#include "library/dictionary/tests/data_folder.h"

#include "library/browse/view_browse.h"
#include "runtime/data/record_buffer.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <QWidget>

#include <span>

using namespace shapetest;

namespace {

// Regions with the name of their federal district found per row.
lib::DictionaryDescription regions()
{
    lib::DictionaryDescription d;
    d.table = "S2OKATO";
    d.rightsArea = "CLAS";
    d.lookupTables = {"S21OKER"};
    d.lookups = {{"S21OKER", "S21:KOKER", {{"S21:ОKER", "S2:ОKER"}}}};
    d.browseTitle = "Регионы";
    d.columns = {{"Регион", "S2:NAME", "@s60"}, {"Округ", "S21:NAME", "@s100"}};
    d.orders = {{"S2:KNAME", "S2:NAME"}};
    d.form.fields = {{"Регион:", "S2:NAME", "@s149"},
                     {.prompt = "Округ:", .field = "S21:NAME", .picture = "@s100", .readOnly = true}};
    return d;
}

std::vector<std::string> column(lib::DriverWindow& w, int c)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount("?List"); ++r)
        out.push_back(std::string(rt::clip(w.cell("?List", r, c))));
    return out;
}

class DictionaryColumns : public DataFolder {
protected:
    void SetUp() override
    {
        DataFolder::SetUp();
        glo::currentGroup().CL = "1";
        seed("S21OKER",
             {{{"S21:ОKER", "030"}, {"S21:NAME", "Северо-Западный"}, {"S21:CENTR", "Санкт-Петербург"}},
              {{"S21:ОKER", "040"}, {"S21:NAME", "Южный"}, {"S21:CENTR", "Ростов-на-Дону"}},
              {{"S21:ОKER", "040"}, {"S21:NAME", "Южный второй"}}});
        seed("S2OKATO", {{{"S2:GAI", "1"}, {"S2:NAME", "Адыгея"}, {"S2:ОKER", "040"}},
                         {{"S2:GAI", "2"}, {"S2:NAME", "Башкортостан"}, {"S2:ОKER", "099"}},
                         {{"S2:GAI", "3"}, {"S2:NAME", "Карелия"}, {"S2:ОKER", "030"}}});
    }
};

// Each row shows its own district's name, blank without one, and is listed once even when two
// districts share its code (the first of the key is shown).
TEST_F(DictionaryColumns, ALookupColumnShowsEachRowsMatchOnce)
{
    auto d = std::make_shared<lib::DictionaryDescription>(regions());
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Регионы");
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"Адыгея", "Башкортостан", "Карелия"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"Южный", "", "Северо-Западный"}));
    w.press("?Close");
}

// The lookup is made before the search: a search over the lookup table's field finds the row.
TEST_F(DictionaryColumns, TheSearchSeesTheLookedUpFields)
{
    auto d = std::make_shared<lib::DictionaryDescription>(regions());
    d->findExpression = "clip(S2:NAME) & ' ' & clip(S21:NAME)";
    lib::WindowDriver driver;
    driver.start([d] {
        rt::currentBindings().bindProcedure("CompileFind", 3, [](std::span<const std::string> p) {
            return p[2].empty() ? std::string("(clip(S21:NAME) = 'Северо-Западный')") : std::string("Ok!\r\n");
        });
        lib::runDictionaryBrowse(*d);
    });
    auto w = driver.window("Регионы");
    w.press("?Find");
    driver.window("Поисковое выражение").type("?Text", "Северо").press("?Find");
    EXPECT_EQ(column(w, 1), std::vector<std::string>{"Карелия"});
    w.press("?Close");
}

// The rows read only the lookup fields the list shows; a search and the selected row see the
// lookup table's whole record all the same.
TEST_F(DictionaryColumns, FieldsNotShownAreLookedUpForTheSearchAndTheSelection)
{
    auto d = std::make_shared<lib::DictionaryDescription>(regions());
    d->findExpression = "clip(S2:NAME) & ' ' & clip(S21:CENTR)";
    auto chosen = std::make_shared<std::string>();
    lib::WindowDriver driver;
    driver.start([d, chosen] {
        rt::currentBindings().bindProcedure("CompileFind", 3, [](std::span<const std::string> p) {
            return p[2].empty() ? std::string("(clip(S21:CENTR) = 'Ростов-на-Дону')")
                                : std::string("Ok!\r\n");
        });
        glo::thread().REQUEST = 4;
        data::TableDirectory("", "S21OKER", 1, 0);
        lib::runDictionaryBrowse(*d);
        *chosen = fieldText(table("S21OKER"), "S21:CENTR");
        data::TableDirectory("", "S21OKER", 0, 0);
    });
    auto w = driver.window("Регионы");
    w.press("?Find");
    driver.window("Поисковое выражение").type("?Text", "Ростов").press("?Find");
    EXPECT_EQ(column(w, 1), std::vector<std::string>{"Адыгея"});
    w.choose("?List", 1).press("?Select");
    driver.run();
    EXPECT_EQ(*chosen, "Ростов-на-Дону");
}

// The form opened on a row finds that row's match in the lookup table's buffer, not the match of
// the row read last; so does a caller after a selection.
TEST_F(DictionaryColumns, TheSelectedRowsMatchIsInTheBufferForTheFormAndTheCaller)
{
    auto d = std::make_shared<lib::DictionaryDescription>(regions());
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Регионы");
    w.choose("?List", 1).press("?Change");
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(rt::clip(form.value("?S21:NAME")), "Южный");
    form.press("?Cancel");
    w.press("?Close");

    auto chosen = std::make_shared<std::string>();
    driver.start([d, chosen] {
        glo::thread().REQUEST = 4;
        data::TableDirectory("", "S21OKER", 1, 0);
        lib::runDictionaryBrowse(*d);
        *chosen = fieldText(table("S21OKER"), "S21:NAME");
        data::TableDirectory("", "S21OKER", 0, 0);
    });
    auto select = driver.window("Регионы");
    select.choose("?List", 3).press("?Select");
    driver.run();
    EXPECT_EQ(*chosen, "Северо-Западный");
}

// Two lookups into one table: the second searches by a key of two fields and gives only the
// second, so the first's value, left in the record by the lookup before it, is not searched for.
TEST_F(DictionaryColumns, ALookupSearchesBlankForTheKeysFieldsTheRowDoesNotGive)
{
    seed("S21OKER", {{{"S21:ОKER", "050"}, {"S21:NAME", "Пятидесятый"}}});
    seed("S2OKATO", {{{"S2:GAI", "4"}, {"S2:NAME", "Регион округа"}, {"S2:ОKER", "050"}, {"S2:OKATO1", "12"}},
                     {{"S2:GAI", "50"}, {"S2:NAME", "Регион пятидесятый"}}});
    lib::DictionaryDescription districts;
    districts.table = "S21OKER";
    districts.rightsArea = "CLAS";
    districts.lookupTables = {"S2OKATO"};
    // The region of the district's code, then the region whose number is the code (S2:KKOD is
    // S2:OKATO1 and S2:GAI): the first found has S2:OKATO1 "12", the second has it blank.
    districts.lookups = {{"S2OKATO", "S2:KOKER", {{"S2:ОKER", "S21:ОKER"}}},
                         {"S2OKATO", "S2:KKOD", {{"S2:GAI", "S21:ОKER"}}}};
    districts.browseTitle = "Округа";
    districts.columns = {{"Округ", "S21:NAME", "@s100"}, {"Регион", "S2:NAME", "@s60"}};
    districts.orders = {{"S21:KOKER", "S21:ОKER"}};
    districts.form.fields = {{"Округ:", "S21:NAME", "@s100"}};
    auto d = std::make_shared<lib::DictionaryDescription>(districts);
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Округа");
    EXPECT_EQ(column(w, 1),
              (std::vector<std::string>{"Северо-Западный", "Южный", "Южный второй", "Пятидесятый"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"", "", "", "Регион пятидесятый"}));
    w.press("?Close");
}

// A computed column takes its text from the record, and a colour rule names it by its header.
TEST_F(DictionaryColumns, AComputedColumnIsBuiltFromTheRecord)
{
    auto d = std::make_shared<lib::DictionaryDescription>(regions());
    d->columns.insert(d->columns.begin(),
                      {.header = "Код",
                       .picture = "@s7",
                       .text = [](const rt::Record& r) {
                           std::string gai, name;
                           r.text("S2:GAI", gai);
                           r.text("S2:NAME", name);
                           return gai + " " + std::string(rt::clip(name)).substr(0, 2);
                       }});
    d->colours = {{"S2:GAI", 0, 12632256, 0, 12632256, "Код"}};
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Регионы");
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"1 А", "2 Б", "3 К"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"Адыгея", "Башкортостан", "Карелия"}));
    const int list = w.number("?List");
    EXPECT_EQ(w.window().cellStyle(list, 1, 1).background, 12632256);
    EXPECT_EQ(w.window().cellStyle(list, 1, 2).background, -1);
    // The computed text is not put back into the record: the form shows the stored name.
    w.choose("?List", 2).press("?Change");
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(rt::clip(form.value("?S2:NAME")), "Башкортостан");
    form.press("?Cancel");
    w.press("?Close");
}

// The tabs of the sheet switch the sort order and with it what the locator searches; the locator
// and the counter show their texts; the text stands above the list; the first control is the one
// named.
TEST_F(DictionaryColumns, TabsSwitchTheOrderAndTheLocator)
{
    auto d = std::make_shared<lib::DictionaryDescription>(regions());
    d->listText = "Субъекты";
    d->orders = {{"S2:KNAME", "S2:NAME"}, {"S2:KOKER", "S2:ОKER"}};
    d->columns.push_back({"Код ОКЭР", "S2:ОKER", "@s3"});
    d->tabs = {{"По названию", "Поиск по названию:"}, {"По округу", "Поиск по коду:"}};
    d->locator = true;
    d->counter = true;
    d->firstControl = "?Find";
    d->findExpression = "clip(S2:NAME)";
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Регионы");
    EXPECT_EQ(w.text("?ListText"), "Субъекты");
    EXPECT_LT(w.number("?ListText"), w.number("?List"));
    EXPECT_EQ(w.text("?Tab2Text"), "Поиск по коду:");
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 3");
    EXPECT_TRUE(w.widget("?Find")->hasFocus());
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"Адыгея", "Башкортостан", "Карелия"}));

    w.choose("?Sheet", 2);
    ASSERT_TRUE(driver.runUntil([&] { return column(w, 1).front() == "Карелия"; }));
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"Карелия", "Адыгея", "Башкортостан"}));
    w.key("?List", '0').key("?List", '9');
    EXPECT_EQ(w.text("?Locator"), "09");
    ASSERT_TRUE(driver.runUntil([&] { return w.choice("?List") == 3; }));

    w.choose("?Sheet", 1);
    ASSERT_TRUE(driver.runUntil([&] { return column(w, 1).front() == "Адыгея"; }));
    EXPECT_EQ(w.text("?Locator"), "");
    w.press("?Close");
}

// The window resizer holds the opening size as the minimum; so does the proportional resizer, under
// which the list takes the window's growth and "Закрыть" moves with the right edge (the window's
// layout places the controls it holds).
TEST_F(DictionaryColumns, ResizersFollowTheWindow)
{
    auto d = std::make_shared<lib::DictionaryDescription>(regions());
    d->resizer = lib::DictionaryResizer::Window;
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Регионы");
    QWidget* frame = w.window().frame();
    EXPECT_EQ(frame->minimumSize(), frame->size());
    w.press("?Close");

    auto p = std::make_shared<lib::DictionaryDescription>(regions());
    p->resizer = lib::DictionaryResizer::Proportional;
    p->shares = {{"?List", 0, 0, 1, 1}, {"?Close", 1, 1, 0, 0}};
    driver.start([p] { lib::runDictionaryBrowse(*p); });
    auto v = driver.window("Регионы");
    QWidget* f = v.window().frame();
    EXPECT_EQ(f->minimumSize(), f->size());
    const int closeX = v.widget("?Close")->x(), listWidth = v.widget("?List")->width();
    f->resize(f->width() + 100, f->height() + 40);
    driver.run();
    EXPECT_GT(v.widget("?Close")->x(), closeX);
    EXPECT_EQ(v.widget("?List")->width(), listWidth + 100);
    v.press("?Close");
}

// The form's focus goes first to the field the description names.
TEST_F(DictionaryColumns, TheFormsFirstFieldGetsTheFocus)
{
    auto d = std::make_shared<lib::DictionaryDescription>(regions());
    d->form.fields = {{"Регион:", "S2:NAME", "@s149"}, {"Код МНС:", "S2:GAI", "@n02"}};
    d->form.firstField = "S2:GAI";
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Регионы");
    w.choose("?List", 1).press("?Change");
    auto form = driver.window("Редактирование записи");
    EXPECT_TRUE(form.widget("?S2:GAI")->hasFocus());
    form.press("?Cancel");
    w.press("?Close");
}

} // namespace
