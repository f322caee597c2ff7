// The number a new act proposes: never one that another act of its date holds, whichever act the
// list has selected, in every act list that numbers its acts by date.
#include "operations/tests/acts_fixture.h"

#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace operations::act_numbers {
namespace {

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

// The acts already stored, the act selected when "Добавить" is pressed and the number proposed.
struct Stored {
    const char* name;
    std::vector<const char*> today;     // numbers of the acts of the day the new act is made on
    std::vector<const char*> yesterday; // numbers of the acts of the day before
    const char* selected;               // the number of the act selected (an act of today)
    const char* proposed;
};

const Stored storedCases[] = {
    {"TwoActsToday", {"1", "2"}, {}, "1", "3"},
    // "10" sorts before "2" as a text: the numbers are counted, not compared as texts.
    {"NumbersPastNine", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, {}, "1", "11"},
    {"AnotherDayKeepsItsNumbers", {"1", "2"}, {"3", "4"}, "2", "3"},
    {"PastNineBesideAnotherDay",
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
     {"11", "12"},
     "10",
     "11"},
};

class ActNumbers : public testing::ActsTest,
                   public ::testing::WithParamInterface<std::tuple<ActList, Stored>> {};

// A new act made on 10 January 2025 proposes the first number after the selected act's that no
// act of that day holds, and is added with it.
TEST_P(ActNumbers, ANewActTakesTheNextNumberFreeOnItsDate)
{
    const auto& [c, s] = GetParam();
    const long today = rt::dayNumber(2025, 1, 10);
    auto act = [&c](const std::string& id, const char* number, long date) {
        testing::Values v{{c.number, number}, {c.date, std::to_string(date)}};
        if (*c.id)
            v.push_back({c.id, id});
        return v;
    };
    std::vector<testing::Values> acts;
    std::vector<std::string> expected;
    for (const char* n : s.today) {
        acts.push_back(act("T" + std::string(n), n, today));
        expected.push_back(std::string(n) + "|" + std::to_string(today));
    }
    for (const char* n : s.yesterday) {
        acts.push_back(act("Y" + std::string(n), n, today - 1));
        expected.push_back(std::string(n) + "|" + std::to_string(today - 1));
    }
    expected.push_back(std::string(s.proposed) + "|" + std::to_string(today));
    seed(c.table, acts);
    lib::WindowDriver driver;
    driver.fixClock(today, rt::timeNumber(10, 0, 0));
    driver.start([browse = c.browse] {
        glo::thread().REQUEST = 0;
        lib::callProcedure(browse);
    });
    auto w = driver.window(c.title);
    ASSERT_GT(w.rowCount("?List"), 0);
    // The selected act may lie below the list's page (an order by descending number): the list is
    // scrolled down a row at a time, as a user would, until it shows.
    int selected = 0;
    for (std::size_t step = 0; step <= acts.size() && !selected; ++step) {
        for (int row = 1; row <= w.rowCount("?List") && !selected; ++row)
            if (w.cell("?List", row, c.numberColumn) == s.selected)
                selected = row;
        if (!selected)
            w.choose("?List", w.rowCount("?List")).key("?List", rt::key::Down);
    }
    ASSERT_NE(selected, 0) << "act " << s.selected << " not shown";
    w.choose("?List", selected).press("?Insert");
    ASSERT_TRUE(driver.hasWindow("Добавление записи"));
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.text("?" + std::string(c.number)), s.proposed);
    if (*c.required)
        form.type("?" + std::string(c.required), "555");
    form.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    w.press("?Close");
    const std::string number(c.number);
    std::vector<std::string> numbers =
        stored(c.table, number.substr(0, number.find(':')) + ":KDN", {number, std::string(c.date)});
    std::sort(numbers.begin(), numbers.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(numbers, expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, ActNumbers,
                         ::testing::Combine(::testing::ValuesIn(lists), ::testing::ValuesIn(storedCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).browse) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
} // namespace operations::act_numbers
