// The number a new act proposes: never one that another act of its date holds, whichever act the
// list has selected, in every act list that numbers its acts by date.
#include "operations/tests/acts_fixture.h"

#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace operations::act_numbers {
namespace {

const long Today = rt::dayNumber(2024, 3, 5);

struct ActList {
    const char* browse;
    const char* title;
    const char* table;
    const char* id;     // empty: the table has no identifier
    const char* number; // the number field, shown in the list's column numberColumn; its key "…:KDN"
    const char* date;
    int numberColumn;
    const char* required = ""; // a field OK asks for, typed before OK
};

std::ostream& operator<<(std::ostream& out, const ActList& c)
{
    return out << c.browse;
}

const ActList lists[] = {
    {"BRAOC1", "Форма № ОС-1  (прием-передача ОС)", "AOC1", "AOC1:ID", "AOC1:N", "AOC1:DN", 1, "AOC1:INVN"},
    {"BRAOC1B", "Форма № ОС-1б (прием - передача групп ОС)", "AOC1B", "AOC1B:ID", "AOC1B:N", "AOC1B:DN", 2},
    {"BRAOC2", "Печать Формы ОС-2 (внутреннее перемещение ОС)", "AOC2", "AOC2:ID", "AOC2:N", "AOC2:DN", 2},
    {"BRAOC3", "Печать Формы ОС-3  (передача в ремонт)", "AOC3", "AOC3:ID", "AOC3:N", "AOC3:DN", 2},
    {"BRAO8A", "Печать Формы 8а  (драгметаллы)", "AO8A", "A8A:ID", "A8A:N", "A8A:DN", 1},
    {"BRAKTS", "Техническое заключение и справка о списании", "AKTS", "", "AKTS:N", "AKTS:DAKT", 2},
};

class ActNumbers : public testing::ActsTest, public ::testing::WithParamInterface<ActList> {};

// Today's acts "1" and "2", and the act "1" selected: the new act is "3", and it is added.
TEST_P(ActNumbers, ANewActTakesTheNextNumberFreeOnItsDate)
{
    const ActList c = GetParam();
    auto act = [&c](const char* id, const char* number) {
        testing::Values v{{c.number, number}, {c.date, std::to_string(Today)}};
        if (*c.id)
            v.push_back({c.id, id});
        return v;
    };
    seed(c.table, {act("A1", "1"), act("A2", "2")});
    lib::WindowDriver driver;
    driver.fixClock(Today, rt::timeNumber(10, 0, 0));
    driver.start([browse = c.browse] {
        glo::thread().REQUEST = 0;
        lib::callProcedure(browse);
    });
    auto w = driver.window(c.title);
    ASSERT_EQ(w.rowCount("?List"), 2);
    const int first = w.cell("?List", 1, c.numberColumn) == "1" ? 1 : 2;
    w.choose("?List", first).press("?Insert");
    ASSERT_TRUE(driver.hasWindow("Добавление записи"));
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?" + std::string(c.number)), "3");
    if (*c.required)
        form.type("?" + std::string(c.required), "555");
    form.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    w.press("?Close");
    const std::string number(c.number);
    std::vector<std::string> numbers = stored(c.table, number.substr(0, number.find(':')) + ":KDN", {number});
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
}

INSTANTIATE_TEST_SUITE_P(Lists, ActNumbers, ::testing::ValuesIn(lists),
                         [](const auto& info) { return std::string(info.param.browse); });

} // namespace
} // namespace operations::act_numbers
