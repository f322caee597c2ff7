// The purpose dictionaries through their windows: numbering, the locator by code or by name, the
// purposes' list without a select button, the kinds of works' view request.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/dictionary/dictionary.h"
#include "library/registry/procedure_registry.h"
#include "runtime/windows/window.h"

using namespace dicttest;
using lib::WindowDriver;

namespace {

// Fixture of the purpose tests. The group's DICT value is assigned after the shared setUp(), so a
// test that needs another value must change it in its own body, before the driver starts a window.
// Nothing is seeded here; each test fills the table it opens.
class Purposes : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        glo::currentGroup().DICT = "1";
    }
    void TearDown() override { tearDown(); }
};

// Request 4 is the one under which other dictionaries offer selection. Here the button must stay
// hidden even so, and closing leaves 2 in the outcome, the same answer as closing a list without
// choosing.
TEST_F(Purposes, ThePurposesListCannotSelectAndClosesWithTwo)
{
    seed("BB7", {{{"B7:NUM", "1"}, {"B7:NAME", "Диагностика"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, byName("BRBB7"), 4, "BB7"));
    auto w = driver.window("Назначение");
    EXPECT_TRUE(w.hidden("?Select"));
    w.press("?Close");
    EXPECT_EQ(out->response, 2);
}

// Typing positions the list: by code in the functional purposes, by name in the others.
struct LocatorCase {
    const char* browse;
    const char* title;
    const char* table;
    // Field names of the number and the name, needed because each table has its own prefix (B8:,
    // B6: and so on).
    const char* num;
    const char* name;
    // Character codes sent one at a time, so {'1', '2'} means typing 12.
    std::vector<int> keys;
    // Row expected after the last key, counted from 1 in the list's own order and not in the
    // seeding order.
    int row;
};

class Locators : public Purposes, public ::testing::WithParamInterface<LocatorCase> {};

// One seed serves both kinds of order. By number the rows run 5, 12, 30, so typing 1 and 2 lands
// on 12 in row 2. By name they run Analysis, Diagnostics, Treatment, so D gives row 2 and T gives
// row 3.
TEST_P(Locators, TypedKeysPositionTheList)
{
    const LocatorCase& c = GetParam();
    // Names in Latin letters: the keys typed are the test driver's.
    seed(c.table, {{{c.num, "5"}, {c.name, "Analysis"}},
                   {{c.num, "12"}, {c.name, "Treatment"}},
                   {{c.num, "30"}, {c.name, "Diagnostics"}}});
    WindowDriver driver;
    driver.start(byName(c.browse));
    auto w = driver.window(c.title);
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 3");
    for (int k : c.keys)
        w.key("?List", k);
    // The position is awaited rather than read once after the keys. On failure the message prints
    // the row that was reached.
    ASSERT_TRUE(driver.runUntil([&] { return w.choice("?List") == c.row; })) << w.choice("?List");
    w.press("?Close");
}

// The table name becomes the test's suffix, so two cases for one table would clash.
INSTANTIATE_TEST_SUITE_P(
    Dictionaries, Locators,
    ::testing::Values(LocatorCase{"BRBB8", "Функциональное назначение", "BB8", "B8:NUM", "B8:NAME", {'1', '2'}, 2},
                      LocatorCase{"BRBB6", "Область применения", "BB6", "B6:NUM", "B6:NAME", {'T'}, 3},
                      LocatorCase{"BRBB7", "Назначение", "BB7", "B7:NUM", "B7:NAME", {'D'}, 2},
                      LocatorCase{"BRBB9", "Виды работ (услуг) при осуществлении медицинской деятельности", "BB9",
                                  "B9:NUM", "B9:NAME", {'T'}, 3}),
    [](const auto& info) { return std::string(info.param.table); });

// A new record in an empty table gets number 1, shown before anything is typed.
TEST_F(Purposes, TheFirstRecordGetsOne)
{
    // No seed comes before this: the table has to be empty for the number to be 1.
    WindowDriver driver;
    driver.start(byName("BRBB8"));
    auto w = driver.window("Функциональное назначение");
    w.press("?Insert");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?B8:NUM"), "1");
    EXPECT_EQ(form.window().tip(form.number("?B8:NUM")), "Код области использования");
    EXPECT_EQ(form.window().tip(form.number("?B8:COMM")), "Кометарий");
    form.type("?B8:NAME", "Терапия").press("?OK");
    w.press("?Close");
    EXPECT_EQ(stored("BB8", "B8:KNUM", {"B8:NUM", "B8:NAME"}), std::vector<std::string>{"1|Терапия"});
}

// Request 0 opens the form directly, without a list, on the record passed in the buffer. The
// buffer repeats the seeded values, and hiding the OK button leaves Cancel as the way out.
TEST_F(Purposes, KindsOfWorksViewRequestAtTheCentreIsReadOnly)
{
    seed("BB9", {{{"B9:NUM", "3"}, {"B9:NAME", "Рентгенология"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, byName("UPBB9"), 0, "BB9", {{"B9:NUM", "3"}, {"B9:NAME", "Рентгенология"}}));
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    EXPECT_EQ(rt::clip(form.value("?B9:NAME")), "Рентгенология");
    form.press("?Cancel");
}

} // namespace
