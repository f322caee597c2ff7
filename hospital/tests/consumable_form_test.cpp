// The consumable form UPAA1551 on the hospital fixture: quantity, price and cost kept in step, the
// defaults of a new consumable and of a copy, the end date checked on OK and the kinds offered from
// the global setting.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/driven_form_test.h"

#include "library/stores/settings_store.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital::consumable_form_tests {
namespace {

using hospital::testing::id::Ventilator;

// The titles also serve to find the form's window, so each has to go with the request used.
constexpr const char* Insert = "Добавление записи";
constexpr const char* Change = "Редактирование записи";
const std::string May31 = std::to_string(rt::dayNumber(2026, 5, 31));

// Each test calls the form over buffers prepared by open, works its controls through the driver,
// and reads the result either from the window or, through stored, from the table.
class ConsumableFormTest : public hospital::testing::DrivenFormTest {
protected:
    // The form over the ventilator, the AA155 buffer holding the fields given (a copy, or the
    // record to change).
    void open(long request, std::vector<std::pair<const char*, std::string>> buffer = {})
    {
        // The step that fills the buffers holds its own copy of the fields. It clears AA155 before
        // setting them, so a field not given is blank and nothing remains from an earlier call.
        call(
            {"AA15", "AA155"},
            [buffer] {
                table("AA15").record().setText("AA15:IDMT", Ventilator);
                rt::Record& r = table("AA155").record();
                r.clear();
                for (const auto& [field, value] : buffer)
                    r.setText(field, value);
            },
            hospital::UPAA1551, request);
    }

    // The order of the fields fixes the expected texts: device, PR, start, end, name, quantity,
    // price, cost. A consumable without an end has 0 in the fourth place.
    std::vector<std::string> stored()
    {
        return now("AA155", "AA155:KIDMTMO",
                   {"AA155:IDMTO", "AA155:PR", "AA155:DP", "AA155:ID", "AA155:NAME", "AA155:KOL",
                    "AA155:CENA1", "AA155:CENA"});
    }
};

// What the entry shows, without the blanks of its width.
std::string shown(const lib::DriverWindow& form, const char* control)
{
    const std::string text = form.text(control);
    const std::size_t first = text.find_first_not_of(' ');
    // A control showing only blanks gives npos, and substr from there would throw; such a control
    // counts as empty.
    return first == std::string::npos ? std::string() : std::string(rt::clip(text.substr(first)));
}

// Each step types a value into one of the three controls; the three then show the values given.
struct Step {
    // The steps of one case run on the same open form, so each begins with the values the step
    // before left behind.
    const char* control;
    const char* typed;
    const char* quantity;
    const char* price;
    const char* cost;
};

// With quantity 4, a price of 12.50 gives the cost 50.00; a cost of 60 then gives the price 60 / 4
// = 15.00. A blank quantity is taken as 1, so price and cost become equal. A typed 0 is kept: the
// cost falls to 0.00, and a later cost of 30 leaves the price at 5.00, as there is nothing to
// divide by.
TEST_F(ConsumableFormTest, QuantityPriceAndCostFollowEachOther)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"price times quantity, then the price from the cost",
         {{"?AA155:KOL", "4", "4.00", "0.00", "0.00"},
          {"?AA155:CENA1", "12.50", "4.00", "12.50", "50.00"},
          {"?AA155:CENA", "60", "4.00", "15.00", "60.00"}}},
        {"a blank quantity becomes one", {{"?AA155:CENA1", "7", "1.00", "7.00", "7.00"}}},
        {"a cost with a blank quantity", {{"?AA155:CENA", "9", "1.00", "9.00", "9.00"}}},
        {"a quantity of nothing leaves the price",
         {{"?AA155:CENA1", "5", "1.00", "5.00", "5.00"},
          {"?AA155:KOL", "0", "0.00", "5.00", "0.00"},
          {"?AA155:CENA", "30", "0.00", "5.00", "30.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A form is opened anew for each case and cancelled at its end, so no quantity or price
        // passes from one case to the next.
        open(glo::request::Insert);
        auto form = d->window(Insert);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.control);
            form.type(s.control, s.typed);
            EXPECT_EQ(shown(form, "?AA155:KOL"), s.quantity);
            EXPECT_EQ(shown(form, "?AA155:CENA1"), s.price);
            EXPECT_EQ(shown(form, "?AA155:CENA"), s.cost);
        }
        form.press("?Cancel");
    }
}

TEST_F(ConsumableFormTest, OkRecomputesAndAddsTheConsumableOfTheDevice)
{
    open(glo::request::Insert);
    auto form = d->window(Insert);
    EXPECT_EQ(shown(form, "?AA155:DP"), "10.03.2026");
    // A new consumable has its AA155:IDN filled as soon as the form opens, before anything is
    // typed.
    EXPECT_FALSE(rt::clip(form.value("?AA155:IDN")).empty());
    // The quantity is left blank on purpose: the stored row ends in 1|3|3, a quantity of 1 at the
    // price 3 and the cost 3.
    form.type("?AA155:NAME", "Бумага").type("?AA155:CENA1", "3").press("?OK");
    EXPECT_FALSE(d->hasWindow(Insert));
    EXPECT_EQ(stored(),
              (std::vector<std::string>{Ventilator + "|=|" + std::to_string(rt::dayNumber(2026, 3, 10)) +
                                        "|0|Бумага|1|3|3"}));
}

TEST_F(ConsumableFormTest, ACopyStartsWhereTheCopiedOneEnded)
{
    // The copied record arrives in the buffer with its end on 31 May 2026. That same day, not the
    // next, becomes the start of the copy, and the end is blank again.
    open(glo::request::Insert,
         {{"AA155:IDMTO", Ventilator}, {"AA155:IDN", "N1"}, {"AA155:NAME", "Бумага"}, {"AA155:ID", May31}});
    auto form = d->window(Insert);
    EXPECT_EQ(shown(form, "?AA155:DP"), "31.05.2026");
    EXPECT_EQ(shown(form, "?AA155:ID"), "");
    EXPECT_EQ(form.value("?AA155:NAME"), "Бумага");
    const std::string invoice(rt::clip(form.value("?AA155:IDN")));
    // The name is carried over but AA155:IDN is not: the copy gets a value of its own in place of
    // "N1".
    EXPECT_NE(invoice, "N1");
    EXPECT_FALSE(invoice.empty());
    form.press("?Cancel");
    EXPECT_TRUE(stored().empty());
}

TEST_F(ConsumableFormTest, AnEndBeforeTheStartIsRefusedAndNoEndAccepted)
{
    open(glo::request::Insert);
    auto form = d->window(Insert);
    // The start defaults to 10 March 2026, so this end lies one day before it.
    form.type("?AA155:NAME", "Бумага").type("?AA155:ID", "09.03.2026");
    // The answer is arranged before the press that brings the message up.
    d->expectMessage("Ош: Дата окончания меньше начала!", "OK");
    form.press("?OK");
    EXPECT_TRUE(d->hasWindow(Insert));
    EXPECT_TRUE(stored().empty());
    // The refusal left the form open with its entries, so clearing the end is enough for the
    // second OK to store the record.
    form.type("?AA155:ID", "").press("?OK");
    EXPECT_FALSE(d->hasWindow(Insert));
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(ConsumableFormTest, KindsAreTheLinesOfTheGlobalSetting)
{
    lib::setStoreBases(folder + "app", folder + "app");
    struct Reset {
        // The store bases outlive the test, so they are put back by a destructor, which also runs
        // when a failed ASSERT leaves the test early.
        ~Reset() { lib::setStoreBases({}, {}); }
    } reset;
    struct Case {
        const char* setting;
        std::vector<std::vector<std::string>> kinds;
    };
    // Each line of the setting, parted by "\r\n", gives one row of the list; an empty setting
    // gives no rows.
    for (const Case& c : {Case{"", {}}, Case{"Реактивы\r\nПленка", {{"Реактивы"}, {"Пленка"}}}}) {
        SCOPED_TRACE(c.setting);
        // The flag is shared by the started step and the waiting condition, so it lives as long as
        // either of them holds it.
        auto done = std::make_shared<bool>(false);
        d->start([c, done] {
            lib::Prop("GLOSET", "ВИДС1", c.setting, "Виды расходных материалов");
            *done = true;
        });
        // The setting must be written before the form opens, as the form takes its kinds from it.
        ASSERT_TRUE(d->runUntil([done] { return *done; }));
        open(glo::request::Insert);
        auto form = d->window(Insert);
        EXPECT_EQ(form.rows("?AA155:VID"), c.kinds);
        form.press("?Cancel");
    }
}

} // namespace
} // namespace hospital::consumable_form_tests
