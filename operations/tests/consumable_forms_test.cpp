// The consumables' record forms: the numbering of new invoices and lines, the country and the kinds
// of a line, the end-date check and the shown-only quantity of an issued consumable, and the
// deletion of an invoice with its lines.
#include "operations/tests/consumables_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/stores/settings_store.h"
#include "library/testing/window_driver.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/record_buffer.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace operations {
namespace {

using testdata::table;
using testing::invoice;
using testing::line;
using testing::prime;
using testing::Values;

using testing::Day;

using testing::trimmed;

// The whole joined row is compared, so the order of the fields asked of `stored` has to match the
// order in `row`.
bool holds(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Every test goes through `open`, which prepares a buffer and starts the form on the driver's
// thread. An insertion is handed the buffer of the parent table (the department for an invoice,
// the invoice for a line); a change or deletion is handed the record itself, read by its key.
class ConsumableFormsTest : public testing::ConsumablesTest {
protected:
    // Calls the form with the request, the table's buffer set to the values and, with a key, the
    // record read by it.
    static void open(lib::WindowDriver& driver, const char* form, long request, const std::string& label,
                     const Values& values, const std::string& key = {})
    {
        // Everything is copied into the lambda, because it goes on running with the form after
        // `open` has returned and the caller's temporary values are gone.
        driver.start([=] {
            prime(label, values);
            // Without a key nothing is read, so a parent need not be stored at all: the line tests
            // pass an invoice identifier that has no record in AN0.
            if (!key.empty()) {
                rt::TableCopy& t = table(label);
                ASSERT_EQ(t.get(t.description().keyIndex(key)), 0);
            }
            glo::thread().REQUEST = request;
            lib::callProcedure(form);
            // The table is closed only after the form has returned, as the form works from its
            // buffer.
            data::TableDirectory("", label, 0, 0);
        });
    }

    static void newInvoice(lib::WindowDriver& driver)
    {
        open(driver, "UPAN0", glo::request::Insert, "AA11", {{"AA11:IDO", "O1"}, {"AA11:NAME", "Хирургия"}});
    }
};

TEST_F(ConsumableFormsTest, ANewInvoiceTakesTheNextNumberOfItsDay)
{
    // Numbers count per day. In the first case number 5 of the day before is ignored and the new
    // invoice gets 1. In the second the day already has 1, so the new one gets 2, whatever the 7
    // and 9 of the neighbouring days. The second case lies ten days later, clear of the invoice
    // the first one leaves behind.
    const struct {
        const char* name;
        long today;
        std::vector<Values> earlier;
        const char* number;
    } cases[] = {
        {"the first of the day", Day, {invoice("A1", "O2", Day - 1, 5)}, "1"},
        {"the second of the day",
         Day + 10,
         {invoice("B1", "O2", Day + 10, 1), invoice("B2", "O2", Day + 9, 7),
          invoice("B3", "O2", Day + 11, 9)},
         "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seed("AN0", c.earlier);
        lib::WindowDriver driver;
        // The clock is set before the form opens, because the number depends on the day the
        // invoice is begun.
        driver.fixClock(c.today, rt::timeNumber(9, 0, 0));
        newInvoice(driver);
        auto form = driver.window("Добавление записи");
        EXPECT_EQ(trimmed(form.value("?AN0:NS")), c.number);
        form.press("?OK");
        EXPECT_FALSE(driver.hasWindow("Добавление записи"));
        EXPECT_TRUE(holds(stored("AN0", "AN0:KDTNS", {"AN0:DT", "AN0:NS", "AN0:IDO", "AN0:NAME"}),
                          std::to_string(c.today) + "|" + c.number + "|O1|Хирургия"));
    }
    // The new invoices' identifiers: 32 characters of a new identifier each.
    for (const std::string& row : stored("AN0", "AN0:KIDO", {"AN0:IDO", "AN0:ID"}))
        if (row.starts_with("O1|"))
            EXPECT_EQ(row.size(), 3u + 32u) << row;
}

TEST_F(ConsumableFormsTest, ACancelledNewInvoiceIsRemoved)
{
    lib::WindowDriver driver;
    driver.fixClock(Day, rt::timeNumber(9, 0, 0));
    newInvoice(driver);
    driver.window("Добавление записи").press("?Cancel");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    // Nothing was seeded, so an empty table shows that no trace of the cancelled invoice remains.
    EXPECT_TRUE(stored("AN0", "AN0:KDTNS", {"AN0:NS"}).empty());
}

TEST_F(ConsumableFormsTest, AnInvoiceCannotTakeTheDateAndNumberOfAnother)
{
    // Both invoices are of the same day, so typing 1 into the second makes its date and number
    // equal to the first's.
    seed("AN0", {invoice("I1", "O1", Day, 1), invoice("I2", "O1", Day, 2)});
    lib::WindowDriver driver;
    open(driver, "UPAN0", glo::request::Change, "AN0", {{"AN0:ID", "I2"}}, "AN0:KID");
    auto form = driver.window("Редактирование записи");
    form.type("?AN0:NS", "1").press("?OK");
    // The form's own window is one of the titles; more than one means that the warning has opened,
    // and it is the last of them.
    ASSERT_GT(driver.windowTitles().size(), 1u);
    lib::DriverWindow warning = driver.window(driver.windowTitles().back());
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "15");
    // The warning has to be answered before the form can be used again. The form stays open with
    // the user's input, and the free number 3 is then accepted.
    warning.press(lib::WarningButton6);
    ASSERT_TRUE(form.isOpen());
    form.type("?AN0:NS", "3").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(stored("AN0", "AN0:KID", {"AN0:ID", "AN0:NS"}), (std::vector<std::string>{"I1|1", "I2|3"}));
}

TEST_F(ConsumableFormsTest, ANewLineTakesTheNextNumberOfItsInvoice)
{
    seed("AN1", {line("N1", 1, "1", "1"), line("N1", 4, "1", "1"), line("N2", 9, "1", "1")});
    const struct {
        const char* invoice;
        const char* number;
    } cases[] = {{"N1", "5"}, {"N3", "1"}, {"N0", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invoice);
        lib::WindowDriver driver;
        open(driver, "UPAN1", glo::request::Insert, "AN0", {{"AN0:ID", c.invoice}});
        auto form = driver.window("Добавление записи");
        EXPECT_EQ(trimmed(form.value("?AN1:PS")), c.number);
        EXPECT_EQ(form.value("?AN1:STRANA"), "RU");
        form.press("?OK");
        EXPECT_TRUE(holds(stored("AN1", "AN1:KIDPS", {"AN1:ID", "AN1:PS", "AN1:STRANA"}),
                          std::string(c.invoice) + "|" + c.number + "|RU"));
    }
}

TEST_F(ConsumableFormsTest, TheCountryButtonTakesOnlyAChosenCountry)
{
    seed("AN1", {line("N1", 1, "1", "1")});
    const struct {
        const char* name;
        long response;
        const char* stored;
    } cases[] = {{"cancelled", 2, "BYX"}, {"chosen", 1, "KZ"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto primed = std::make_shared<std::string>();
        lib::registerProcedure("BRS1OKSM", [primed, response = c.response] {
            rt::Record& r = table("S1OKSM").record();
            *primed = testdata::fieldText(table("S1OKSM"), "S1:A2");
            r.setText("S1:A2", "KZ");
            glo::thread().RESPONSE = response;
        });
        lib::WindowDriver driver;
        open(driver, "UPAN1", glo::request::Change, "AN1", {{"AN1:ID", "N1"}, {"AN1:PS", "1"}}, "AN1:KIDPS");
        auto form = driver.window("Редактирование записи");
        // The typed "BYX" reaches the picker's two-character code as "BY", while the field of the
        // line itself keeps all three characters when the picker is cancelled.
        form.type("?AN1:STRANA", "BYX").press("?BSTRANA");
        EXPECT_EQ(*primed, "BY");
        EXPECT_EQ(form.value("?AN1:STRANA"), c.stored);
        form.press("?OK");
        EXPECT_EQ(stored("AN1", "AN1:KIDPS", {"AN1:STRANA"}).front(), c.stored);
    }
}

TEST_F(ConsumableFormsTest, TheKindsOfALineComeFromTheSetting)
{
    seed("AN1", {line("N1", 1, "1", "1")});
    lib::setStoreBases(folder + "app", folder + "app");
    // The store bases are global, so the destructor puts them back however the test is left;
    // otherwise later tests would go on using this test's folder.
    struct Reset {
        ~Reset() { lib::setStoreBases({}, {}); }
    } reset;
    // Kinds are separated by line breaks. An empty setting gives an empty list, not a list with
    // one blank kind.
    const struct {
        const char* setting;
        int kinds;
    } cases[] = {{"Реактивы\r\nПлёнки", 2}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds);
        onThread(
            [setting = c.setting] { lib::Prop("GLOSET", "ВИДС1", setting, "Виды расходных материалов"); });
        lib::WindowDriver driver;
        open(driver, "UPAN1", glo::request::Change, "AN1", {{"AN1:ID", "N1"}, {"AN1:PS", "1"}}, "AN1:KIDPS");
        auto form = driver.window("Редактирование записи");
        EXPECT_EQ(form.rowCount("?AN1:VID"), c.kinds);
        if (c.kinds == 2) {
            EXPECT_EQ(form.rows("?AN1:VID"),
                      (std::vector<std::vector<std::string>>{{"Реактивы"}, {"Плёнки"}}));
        }
        // The list only suggests: a kind that is not in it is stored as typed, even when the list
        // is empty.
        form.type("?AN1:VID", "Бумага").press("?OK");
        EXPECT_EQ(stored("AN1", "AN1:KIDPS", {"AN1:VID"}).front(), "Бумага");
    }
}

class IssuedFormTest : public ConsumableFormsTest {
protected:
    // In this table `AA155:ID` is the last day of use, not an identifier, and 0 means that the use
    // is still open. The amounts agree with each other: 3 at 10 each make 30.
    static Values issued(const std::string& invoice, long end)
    {
        return {{"AA155:IDMTO", "D1"},
                {"AA155:IDN", invoice},
                {"AA155:PS", "1"},
                {"AA155:DP", std::to_string(Day)},
                {"AA155:ID", std::to_string(end)},
                {"AA155:NAME", "Электроды"},
                {"AA155:KOL", "3"},
                {"AA155:CENA1", "10"},
                {"AA155:CENA", "30"}};
    }
    static void change(lib::WindowDriver& driver, const std::string& invoice)
    {
        // The record is found by receiver, invoice and line number. The invoice may be empty, for
        // a consumable that was issued without one.
        open(driver, "UPAA155", glo::request::Change, "AA155",
             {{"AA155:IDMTO", "D1"}, {"AA155:IDN", invoice}, {"AA155:PS", "1"}}, "AA155:KIDMTMO");
    }
};

TEST_F(IssuedFormTest, AnEndOfUseBeforeItsStartIsRefused)
{
    // Ending on the first day is allowed. An end of 0 is smaller than any start, yet it is
    // accepted, because it stands for no end at all; only a real day before the start is refused.
    const struct {
        const char* name;
        long end;
        bool refused;
    } cases[] = {{"the day it started", Day, false}, {"open", 0, false}, {"a day before", Day - 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seed("AA155", {issued("N1", c.end)});
        lib::WindowDriver driver;
        change(driver, "N1");
        auto form = driver.window("Редактирование записи");
        if (c.refused)
            driver.expectMessage("Ош: Дата окончания меньше начала!", "OK");
        form.press("?OK");
        EXPECT_EQ(form.isOpen(), c.refused);
        // A refused form stays open and has to be cancelled before the case can finish.
        if (c.refused)
            form.press("?Cancel");
        EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
        // Each case seeds a record with the same key, so the table is emptied between them:
        // reading starts at the beginning of the key and goes on until `next` no longer returns 0.
        onThread([] {
            data::TableDirectory("", "AA155", 1, 0);
            rt::TableCopy& t = table("AA155");
            t.setStart(t.description().keyIndex("AA155:KIDMTMO"));
            while (t.next() == 0)
                t.erase();
            data::TableDirectory("", "AA155", 0, 0);
        });
    }
}

TEST_F(IssuedFormTest, OnlyTheQuantityOfARecordWithoutInvoiceCanBeChanged)
{
    seed("AA155", {issued("N1", 0), issued("", 0)});
    const struct {
        const char* invoice;
        bool editable;
    } cases[] = {{"N1", false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invoice);
        lib::WindowDriver driver;
        change(driver, c.invoice);
        auto form = driver.window("Редактирование записи");
        // The quantity of a record with an invoice counts towards the used quantity of that
        // invoice's line, so it is only shown. Without an invoice there is no line to keep in
        // step. The price can be edited in both cases.
        EXPECT_EQ(form.enabled("?AA155:KOL"), c.editable);
        EXPECT_TRUE(form.enabled("?AA155:CENA"));
        form.press("?Cancel");
    }
}

TEST_F(ConsumableFormsTest, DeletingAnInvoiceDeletesItsLinesAndKeepsWhatWasIssued)
{
    // I2 and its line stand by to show that only I1's records go. The used quantity 3 on I1's
    // first line matches the issue record seeded below.
    seed("AN0", {invoice("I1", "O1", Day, 1), invoice("I2", "O1", Day, 2)});
    seed("AN1", {line("I1", 1, "10", "100", "3"), line("I1", 2, "5", "50"), line("I2", 1, "1", "1")});
    seed("AA155", {{{"AA155:IDMTO", "D1"}, {"AA155:IDN", "I1"}, {"AA155:PS", "1"}, {"AA155:KOL", "3"}}});
    lib::WindowDriver driver;
    // The deletion asks its question as soon as the form is called, so the answer is scripted
    // before `open`.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK");
    open(driver, "UPAN0", glo::request::Delete, "AN0", {{"AN0:ID", "I1"}}, "AN0:KID");
    EXPECT_EQ(stored("AN0", "AN0:KID", {"AN0:ID"}), std::vector<std::string>{"I2"});
    EXPECT_EQ(stored("AN1", "AN1:KIDPS", {"AN1:ID", "AN1:PS"}), std::vector<std::string>{"I2|1"});
    // The issue record still names I1 after the invoice is gone: what a device has received does
    // not depend on the invoice being kept.
    EXPECT_EQ(stored("AA155", "AA155:KNSPS", {"AA155:IDN", "AA155:PS", "AA155:KOL"}),
              std::vector<std::string>{"I1|1|3"});
}

} // namespace
} // namespace operations
