// The state classifiers and the purpose dictionaries from the menu: each opens by its name with its
// title and shows the buttons of its level rule; and the product and activity classifiers through
// their windows: the read-only form, select mode on grouping rows, the grey code cells, long names.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/dictionary/dictionary.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"
#include "runtime/windows/window.h"

using namespace dicttest;
using lib::WindowDriver;

namespace {

// Sets DICT after the common setup and before a test opens its window. Tests that need another
// level or a missing right change the globals themselves, also before the start.
class Classifiers : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        glo::currentGroup().DICT = "1";
    }
    void TearDown() override { tearDown(); }
};

// ---- Every browse by its name, at the centre and away from it ---------------------------------

// What the level rule leaves of the edit buttons away from "CENTER".
enum class Away { ViewOnly, HideEdits, KeepChange, Everything };

struct BrowseCase {
    const char* procedure;
    const char* title;
    Away away;
};

class EveryBrowse : public Classifiers, public ::testing::WithParamInterface<std::tuple<BrowseCase, const char*>> {};

// Each browse is started through the registry, so a name that is not registered fails at once.
// Select stays hidden because the browse is not opened for choosing.
TEST_P(EveryBrowse, OpensByNameWithTheButtonsOfItsLevel)
{
    const auto& [c, level] = GetParam();
    glo::process().LEVEL = level;
    const bool centre = std::string(level) == "CENTER";
    WindowDriver driver;
    EXPECT_NE(lib::startProcedure(c.procedure), 0);
    driver.run();
    auto browse = driver.window(c.title);
    // At the centre the Away value has no effect. At "LPU" BRS3OKOFG, a KeepChange browse, loses
    // Insert and Delete but shows Change as "Изменить"; BRS1OKSM, with HideEdits, loses Change
    // too, and the caption of the hidden button is still expected to be "Изменить".
    const bool insertShown = centre || c.away == Away::Everything;
    const bool changeShown = centre || c.away != Away::HideEdits;
    EXPECT_EQ(browse.hidden("?Insert"), !insertShown);
    EXPECT_EQ(browse.hidden("?Delete"), !insertShown);
    EXPECT_EQ(browse.hidden("?Change"), !changeShown);
    EXPECT_EQ(browse.text("?Change"), !centre && c.away == Away::ViewOnly ? "Просмотр" : "Изменить");
    EXPECT_TRUE(browse.hidden("?Select"));
    EXPECT_FALSE(browse.hidden("?Close"));
    browse.press("?Close");
    EXPECT_FALSE(driver.hasWindow(c.title));
}

const BrowseCase everyBrowse[] = {
    {"BRS3OKP", "ОКП - Общероссийский классификатор продукции (медицинские изделия)", Away::ViewOnly},
    {"BRS11OKPD", "ОКПД - Общероссийский классификатор видов экономической деятельности", Away::ViewOnly},
    {"BRS11OKVED", "ОКВЭД - Общероссийский классификатор видов экономической деятельности", Away::ViewOnly},
    {"BRS1OKSM", "ОКСМ - Общероссийский классификатор стран мира", Away::HideEdits},
    {"BROKER", "ОКЭР - Общероссийский классификатор экономических регионов (федеральные округа)", Away::ViewOnly},
    {"BRS2OKATO",
     "ОКАТО - Общероссийский классификатор объектов административно-территориального деления (регионы)",
     Away::ViewOnly},
    {"BRS23OKATOR",
     "ОКАТО - Общероссийский классификатор объектов административно-территориального деления (районы)",
     Away::ViewOnly},
    {"BRS9GO1", "Населенные пункты", Away::Everything},
    {"BRS3OKOFG", "Группы ОКОФ", Away::KeepChange},
    {"BRS3OKOF", "Классификатор ОКОФ", Away::ViewOnly},
    {"BRBB8", "Функциональное назначение", Away::ViewOnly},
    {"BRBB6", "Область применения", Away::ViewOnly},
    {"BRBB7", "Назначение", Away::ViewOnly},
    {"BRBB9", "Виды работ (услуг) при осуществлении медицинской деятельности", Away::ViewOnly},
};

// Crosses the 14 browses with two levels, which makes 28 tests. The suffix, such as "BRS3OKP_LPU",
// has to be unique and made of letters, digits and underscores, as gtest demands of parameter
// names.
INSTANTIATE_TEST_SUITE_P(Dictionaries, EveryBrowse,
                         ::testing::Combine(::testing::ValuesIn(everyBrowse), ::testing::Values("CENTER", "LPU")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).procedure) + "_" +
                                    std::get<1>(info.param);
                         });

// Every form the browses call is registered by name too.
TEST_F(Classifiers, EveryFormIsRegistered)
{
    // The forms are looked up without being opened, and the message names the one that is not
    // found.
    for (const char* name : {"UPS3OKP", "UPS11OKPD", "UPS11OKVED", "UPS1OKSM", "UPS21OKER", "UPS2OKATO",
                             "UPS23OKATOR", "UPS9GO", "UPS3OKOFG", "UPS3OKOF", "UPBB8", "UPBB6", "UPBB7", "UPBB9"})
        EXPECT_NE(lib::findProcedure(name), nullptr) << name;
}

// ---- ОКП, ОКПД, ОКВЭД --------------------------------------------------------------------------

const char* const OkpTitle = "ОКП - Общероссийский классификатор продукции (медицинские изделия)";

// The base SetUp() has to run before the seeding. Row 1, 940000, is a grouping row with NS set;
// row 2, 944000, lies one level down and is an ordinary row. The tests below count on these two
// codes being taken.
class Products : public Classifiers {
protected:
    void SetUp() override
    {
        Classifiers::SetUp();
        seed("S3OKP", {{{"S3:KOD", "940000"}, {"S3:NAME", "Изделия медицинские"}, {"S3:NS", "1"}},
                       {{"S3:KOD", "944000"}, {"S3:NAME", "Аппараты"}, {"S3:LVL", "1"}}});
    }
};

// Away from the centre, and at the centre without the "CLAS" right, a change shows the record only:
// no OK, no level spin box with its label, no "не выбирать".
struct ViewCase {
    const char* name;
    const char* level;
    bool right;
};

class ProductsReadOnly : public Products, public ::testing::WithParamInterface<ViewCase> {};

// The two cases reach the same form by different ways. At "REGION" the browse itself changes: no
// Insert, and the caption "Просмотр". At the centre without CL the browse keeps its buttons and
// captions, and the restriction shows in the form that opens.
TEST_P(ProductsReadOnly, TheFormShowsTheRecordOnly)
{
    glo::process().LEVEL = GetParam().level;
    if (!GetParam().right)
        glo::currentGroup().CL.clear();
    WindowDriver driver;
    driver.start(byName("BRS3OKP"));
    auto browse = driver.window(OkpTitle);
    const bool centre = std::string(GetParam().level) == "CENTER";
    EXPECT_EQ(browse.hidden("?Insert"), !centre);
    EXPECT_EQ(browse.text("?Change"), centre ? "Изменить" : "Просмотр");
    browse.choose("?List", 2).press("?Change");
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    EXPECT_TRUE(form.hidden("?S3:LVL"));
    EXPECT_TRUE(form.hidden("?S3:LVL:PROMPT"));
    EXPECT_TRUE(form.hidden("?S3:NS"));
    EXPECT_FALSE(form.hidden("?S3:KOD"));
    EXPECT_EQ(rt::clip(form.value("?S3:NAME")), "Аппараты");
    form.press("?Cancel");
    browse.press("?Close");
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductsReadOnly,
                         ::testing::Values(ViewCase{"AtRegion", "REGION", true},
                                           ViewCase{"AtCentreWithoutTheRight", "CENTER", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Select mode over the three: a grouping row cannot be chosen, another row is; the code cell of a
// grouping row is black on grey, also while selected, where the classifier colours it.
struct SelectCase {
    const char* table;
    const char* code;
    const char* name;
    const char* ns;
    const char* extra; // a further field set on the grouping row's neighbour
    std::function<void()> browse;
    const char* title;
    bool coloured;
};

class GroupingRows : public Classifiers, public ::testing::WithParamInterface<SelectCase> {};

// Seeds a grouping row and an ordinary neighbour, tries to select the first and then the second.
// The returned code must be "20", so a refused press may neither close the window nor decide the
// result.
TEST_P(GroupingRows, CannotBeChosenAndAreGreyWhereColoured)
{
    const SelectCase& c = GetParam();
    Values neighbour{{c.code, "20"}, {c.name, "Второй"}};
    // An empty text means no further field. The pointer itself must not be null, as its first
    // character is read here.
    if (*c.extra)
        neighbour.push_back({c.extra, "1"});
    seed(c.table, {{{c.code, "10"}, {c.name, "Группа"}, {c.ns, "1"}}, neighbour});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, c.browse, 4, c.table, {}, {c.code}));
    auto browse = driver.window(c.title);
    const int list = browse.number("?List");
    using Style = rt::Window::CellStyle;
    const Style grey{0, 12632256, 0, 12632256, 0};
    EXPECT_EQ(browse.window().cellStyle(list, 1, 1), c.coloured ? grey : Style{});
    EXPECT_EQ(browse.window().cellStyle(list, 2, 1), Style{});
    browse.choose("?List", 1).press("?Select");
    ASSERT_TRUE(driver.hasWindow(c.title));
    // The refusal also leaves the grouping row current and does not skip to the next one.
    EXPECT_EQ(browse.choice("?List"), 1);
    browse.choose("?List", 2).press("?Select");
    EXPECT_FALSE(driver.hasWindow(c.title));
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields[c.code], "20");
}

// Refusal and colour are independent: the S11OKPD browse refuses its grouping row as the others do
// but leaves the code cell in the default style.
INSTANTIATE_TEST_SUITE_P(
    Classifiers, GroupingRows,
    ::testing::Values(SelectCase{"S3OKP", "S3:KOD", "S3:NAME", "S3:NS", "", byName("BRS3OKP"), OkpTitle, true},
                      // An ОКПД row marked "Удален" is listed and chosen like any other.
                      SelectCase{"S11OKPD", "S11V1:OKPD", "S11V1:NAME", "S11V1:NS", "S11V1:DEL",
                                 byName("BRS11OKPD"),
                                 "ОКПД - Общероссийский классификатор видов экономической деятельности", false},
                      SelectCase{"S11OKVED", "S11V:OKVED", "S11V:NAME", "S11V:NS", "",
                                 byName("BRS11OKVED"),
                                 "ОКВЭД - Общероссийский классификатор видов экономической деятельности", true}),
    [](const auto& info) { return std::string(info.param.table); });

// A long text written from outside is shown whole and survives a change of its first word.
struct LongTextCase {
    const char* table;
    // The key orders the read-back from the table, while keyField is the field that is seeded with
    // "1".
    const char* key;
    const char* keyField;
    const char* field;
    int column;
    const char* browse;
    const char* title;
    std::string start; // the text's first word, changed in the form
    Values others;     // further fields of the record
};

class LongTexts : public Classifiers, public ::testing::WithParamInterface<LongTextCase> {};

// Carries one long text from the table to the list cell, into the form and back to the table,
// comparing it whole each time, so a cut at any of these steps would show.
TEST_P(LongTexts, AreShownWholeAndKeptByAChange)
{
    const LongTextCase& c = GetParam();
    std::string tail;
    // Fills the text up to 200 characters with the alphabet over and over: "Word " has 5, so the
    // tail gets 195. The start must not be longer than 200, or the unsigned subtraction would wrap
    // round.
    for (int i = 0; tail.size() < 200 - c.start.size(); ++i)
        tail += char('a' + i % 26);
    Values record{{c.keyField, "1"}, {c.field, c.start + tail}};
    record.insert(record.end(), c.others.begin(), c.others.end());
    seed(c.table, {record});
    WindowDriver driver;
    EXPECT_NE(lib::startProcedure(c.browse), 0);
    driver.run();
    auto browse = driver.window(c.title);
    EXPECT_EQ(browse.cell("?List", 1, c.column), c.start + tail);
    browse.choose("?List", 1).press("?Change");
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(rt::clip(form.value(std::string("?") + c.field)), c.start + tail);
    // Replaces the first letter and keeps the length: "Word " becomes "Zord ". The start must not
    // be empty, since substr(1) would then throw.
    const std::string changed = "Z" + c.start.substr(1) + tail;
    form.type(std::string("?") + c.field, changed).press("?OK");
    browse.press("?Close");
    EXPECT_EQ(stored(c.table, c.key, {c.field}), std::vector<std::string>{changed});
}

INSTANTIATE_TEST_SUITE_P(Texts, LongTexts,
                         ::testing::Values(LongTextCase{"S3OKP", "S3:KKOD", "S3:KOD", "S3:NAME", 2, "BRS3OKP",
                                                        OkpTitle, "Word ", {}},
                                           LongTextCase{"BB6", "B6:KNUM", "B6:NUM", "B6:COMM", 2, "BRBB6",
                                                        "Область применения", "Word ", {{"B6:NAME", "Кардиология"}}}),
                         [](const auto& info) { return std::string(info.param.table); });

// A code that is already taken brings up the warning and adds no record. The level box is checked
// as well: it shows in an insert form, unlike in the read-only form above.
TEST_F(Products, ADuplicateCodeWarnsFourteenAndKeepsTheForm)
{
    WindowDriver driver;
    driver.start(byName("BRS3OKP"));
    auto browse = driver.window(OkpTitle);
    browse.press("?Insert");
    auto form = driver.window("Добавление записи");
    EXPECT_FALSE(form.hidden("?S3:LVL"));
    form.type("?S3:KOD", "944000").type("?S3:NAME", "Дубль").press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(6);
    ASSERT_TRUE(driver.hasWindow("Добавление записи"));
    // Just the code is typed again. The stored "945000|Дубль" shows that the form kept the name
    // entered before the warning, and three rows in all show that the failed attempt left nothing
    // behind.
    form.type("?S3:KOD", "945000").press("?OK");
    EXPECT_EQ(browse.rowCount("?List"), 3);
    browse.press("?Close");
    EXPECT_EQ(stored("S3OKP", "S3:KKOD", {"S3:KOD", "S3:NAME"}),
              (std::vector<std::string>{"940000|Изделия медицинские", "944000|Аппараты", "945000|Дубль"}));
}

} // namespace
