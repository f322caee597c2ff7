// The works journal entry UPAA151 and its units and spare parts UPAA153, UPAA152 on the hospital
// fixture, with stand-ins for the contract choice and the organisation tree.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/driven_form_test.h"

#include "data/directory/table_directory.h"
#include "data/links/integrity.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital::works_journal {
namespace {

using hospital::testing::id::Ventilator;

// The title of the entry window, by which the tests find it; the journal entry and both part forms
// open under the same one.
constexpr const char* Insert = "Добавление записи";

// The contract choice: leaves contract C1 with the kind `kind` in the buffers.
long chosenKind = 0;
// Behaves like a choice the user has confirmed: it fills the buffers of the thread's tables and
// stores nothing, so the form must take its values from there.
void contractStandIn()
{
    rt::TableCopy& items = data::threadTable(data::tableNumber("AA18"));
    items.record().setText("AA18:IDD", "C1");
    rt::TableCopy& kinds = data::threadTable(data::tableNumber("AA17VD"));
    kinds.record().setText("AA17V:IDD", "C1");
    // The kind comes from a variable outside the function because a registered procedure takes no
    // arguments.
    kinds.record().setText("AA17V:KOD", std::to_string(chosenKind));
    rt::TableCopy& contracts = data::threadTable(data::tableNumber("AA17"));
    contracts.record().setText("AA17:IDD", "C1");
    contracts.record().setText("AA17:OOKPO", "500");
    // Reports the choice as made, in the same field in which the forms report that they were
    // completed.
    glo::thread().RESPONSE = 1;
}

class WorksJournalTest : public hospital::testing::DrivenFormTest {
protected:
    void SetUp() override
    {
        DrivenFormTest::SetUp();
        // Set again for each test, because the variable outlives a test and one of them changes it
        // to 1.
        chosenKind = 2;
        lib::registerProcedure("BRAA18", contractStandIn);
        seed("AA_RO1", {{{"RO1:OKPO", "500"}, {"RO1:NAME", "Медтехника"}}});
        seed("S4VIDD", {{{"S4:KOD", "1"}, {"S4:NAME", "ТО"}, {"S4:PP", "1"}},
                        {{"S4:KOD", "2"}, {"S4:NAME", "Ремонт"}, {"S4:PP", "2"}}});
        // The contract runs through all of 2026, so it is in force on 10 March, the date a new
        // entry gets here.
        seed("AA17", {{{"AA17:ID", hospital::testing::id::CityHospital},
                       {"AA17:OOKPO", "500"},
                       {"AA17:ND", "12/1"},
                       {"AA17:DN", std::to_string(rt::dayNumber(2026, 1, 1))},
                       {"AA17:DK", std::to_string(rt::dayNumber(2026, 12, 31))},
                       {"AA17:IDD", "C1"}}});
    }

    void startEntry()
    {
        // The form takes its device from the AA15 buffer, so the key is put there before the form
        // is called with an insert request.
        call(
            {"AA15", "AA151"}, [] { table("AA15").record().setText("AA15:IDMT", Ventilator); }, UPAA151,
            glo::request::Insert);
    }

    // Each stored entry as one text, its fields joined by "|" in the order listed, so one
    // comparison covers the whole row and the number of rows.
    std::vector<std::string> entries()
    {
        return now("AA151", "AA151:KID",
                   {"AA151:IDMT", "AA151:DN", "AA151:DK", "AA151:VIDR", "AA151:OOKPO", "AA151:IDD"});
    }
};

TEST_F(WorksJournalTest, NewEntryIsStoredAtOnceAndCancelRemovesIt)
{
    startEntry();
    auto form = d->window(Insert);
    // Read while the window is still open and OK has not been pressed. The row holds just the
    // device and today's start; the end and the kind are 0, the organisation and the contract
    // empty.
    EXPECT_EQ(entries(), std::vector<std::string>{Ventilator + "|" +
                                                  std::to_string(rt::dayNumber(2026, 3, 10)) + "|0|0||"});
    form.press("?Cancel");
    EXPECT_TRUE(entries().empty());
}

TEST_F(WorksJournalTest, ContractSetsKindAndOrganisationAndTheBoxClearsOnlyTheLink)
{
    startEntry();
    auto form = d->window(Insert);
    EXPECT_EQ(form.value("?AA151:IDD"), "0");
    form.press("?B17");
    EXPECT_EQ(rt::clip(form.value("?AA17:ND")), "12/1");
    EXPECT_EQ(rt::clip(form.value("?S4:NAME")), "Ремонт");
    EXPECT_EQ(rt::clip(form.value("?RO1:NAME")), "Медтехника");
    EXPECT_EQ(form.value("?AA151:IDD"), "1");
    // The box shows whether a contract is linked. Pressing it removes the link, while the kind and
    // the organisation taken from the contract stay in the entry.
    form.press("?AA151:IDD");
    EXPECT_EQ(rt::clip(form.value("?AA17:ND")), "");
    EXPECT_EQ(form.value("?AA151:IDD"), "0");
    EXPECT_EQ(rt::clip(form.value("?S4:NAME")), "Ремонт");
    // Pressed again, it sets nothing.
    form.press("?AA151:IDD");
    EXPECT_EQ(form.value("?AA151:IDD"), "0");
    form.press("?OK");
    // The stored row confirms it: kind 2 and organisation 500 are kept, and the last field, the
    // contract, is empty.
    EXPECT_EQ(entries(), std::vector<std::string>{Ventilator + "|" +
                                                  std::to_string(rt::dayNumber(2026, 3, 10)) + "|0|2|500|"});
}

TEST_F(WorksJournalTest, OkNeedsAnOrganisationAndAKind)
{
    startEntry();
    auto form = d->window(Insert);
    // Nothing has been chosen yet, so OK is refused and the window stays.
    form.press("?OK");
    EXPECT_TRUE(form.isOpen());
    chosenKind = 1;
    // The contract supplies both values and is then unlinked, so OK passes with them alone: an
    // entry needs no contract.
    form.press("?B17").press("?AA151:IDD").press("?OK");
    EXPECT_FALSE(d->hasWindow(Insert));
}

TEST_F(WorksJournalTest, CalendarEndBeforeTheStartIsDroppedATypedOneKept)
{
    startEntry();
    auto form = d->window(Insert);
    form.press("?BUTTON4");
    // The 5th is before the start on the 10th, so the chosen date is dropped and the end stays 0.
    d->window("Календарь").press("?DAY5").press("?OK");
    EXPECT_EQ(form.value("?AA151:DK"), "0");
    form.press("?BUTTON4");
    d->window("Календарь").press("?DAY12").press("?OK");
    EXPECT_EQ(form.value("?AA151:DK"), std::to_string(rt::dayNumber(2026, 3, 12)));
    // The same early date typed by hand is accepted; the comparison with the start belongs to the
    // calendar button and not to the field.
    form.type("?AA151:DK", "05.03.2026");
    EXPECT_EQ(form.value("?AA151:DK"), std::to_string(rt::dayNumber(2026, 3, 5)));
    form.press("?Cancel");
}

TEST_F(WorksJournalTest, PartNamedTwiceIsRefusedAndGoesWithTheEntry)
{
    seed("AA151", {{{"AA151:IDMT", Ventilator}, {"AA151:ID", "W1"}, {"AA151:VIDR", "1"}}});
    // Adds one part or unit to entry W1 through its own form. The field names are built from the
    // table's label, so the one helper serves both tables.
    const auto part = [this](const char* label, void (*form)(), const char* name) {
        call(
            {"AA151", label}, [] { table("AA151").record().setText("AA151:ID", "W1"); }, form,
            glo::request::Insert);
        const std::string p = std::string("?") + label + ":";
        d->window(Insert).type(p + "NAME", name).type(p + "CENA", "-5.5").press("?OK");
    };
    part("AA152", UPAA152, "Фильтр");
    part("AA153", UPAA153, "Блок питания");
    // The same name a second time in the same entry and table. The form reports an error and stays
    // open, so the message and then the window have to be closed.
    part("AA152", UPAA152, "Фильтр");
    d->window("Ошибка при добавлении записи").press("Ok");
    d->window(Insert).press("?Cancel");
    // One row remains, the first one, and its negative price was stored as typed.
    EXPECT_EQ(now("AA152", "AA152:KID", {"AA152:ID", "AA152:NAME", "AA152:CENA"}),
              std::vector<std::string>{"W1|Фильтр|-5.5"});
    EXPECT_EQ(now("AA153", "AA153:KID", {"AA153:NAME"}), std::vector<std::string>{"Блок питания"});
    d->start([] {
        data::TableDirectory("", "AA151", 1, 0);
        rt::TableCopy& entries = table("AA151");
        entries.record().setText("AA151:ID", "W1");
        // The deletion works on the record in the buffer, so the entry is first read by its key.
        ASSERT_EQ(entries.get(entries.description().keyIndex("AA151:KID")), 0);
        EXPECT_EQ(data::RIDelete({static_cast<std::uint16_t>(data::tableNumber("AA151"))}), 0);
        data::TableDirectory("", "AA151", 0, 0);
    });
    // Deleting the entry through the integrity rules must take its parts and units along.
    EXPECT_TRUE(now("AA152", "AA152:KID", {"AA152:NAME"}).empty());
    EXPECT_TRUE(now("AA153", "AA153:KID", {"AA153:NAME"}).empty());
}

TEST_F(WorksJournalTest, ActiveContractsOneRowPerKindExpiredOnlyWithAll)
{
    lib::registerProcedure("BRAA18", BRAA18);
    // This contract ended on 9 March, one day before the date the entries get, so it just counts
    // as expired.
    seed("AA17", {{{"AA17:ID", hospital::testing::id::CityHospital},
                   {"AA17:OOKPO", "500"},
                   {"AA17:ND", "старый"},
                   {"AA17:DN", std::to_string(rt::dayNumber(2025, 1, 1))},
                   {"AA17:DK", std::to_string(rt::dayNumber(2026, 3, 9))},
                   {"AA17:IDD", "C0"}}});
    // Two kinds for C1 and none for C0: the first must give two rows, the second a single row with
    // an empty kind.
    seed("AA17VD", {{{"AA17V:IDD", "C1"}, {"AA17V:KOD", "1"}}, {{"AA17V:IDD", "C1"}, {"AA17V:KOD", "2"}}});
    seed("AA18",
         {{{"AA18:IDD", "C1"}, {"AA18:IDMT", Ventilator}}, {{"AA18:IDD", "C0"}, {"AA18:IDMT", Ventilator}}});
    startEntry();
    auto form = d->window(Insert);
    form.press("?B17");
    auto list = d->window("Действующие договора");
    // Just the two rows of C1, one per kind; the expired contract is left out until the box is
    // ticked.
    EXPECT_EQ(list.rowCount("?Q:BR"), 2);
    list.check("?AL");
    ASSERT_EQ(list.rowCount("?Q:BR"), 3);
    int expired = 0;
    for (int row = 1; row <= 3; ++row)
        if (list.cell("?Q:BR", row, 2) == "старый") {
            expired = row;
            EXPECT_EQ(list.cell("?Q:BR", row, 5), ""); // a contract without kinds: once, no kind
        }
    // Guards the style check below, which would otherwise ask for row 0.
    ASSERT_GT(expired, 0);
    EXPECT_EQ(list.window().cellStyle(list.number("?Q:BR"), expired, 4).background,
              rt::colourNumber(255, 255, 128));
    // Hides the expired row again, so the row numbers found before no longer hold and the wanted
    // row is searched for anew.
    list.check("?AL", false);
    // The second kind of C1.
    int second = 0;
    for (int row = 1; row <= list.rowCount("?Q:BR"); ++row)
        if (list.cell("?Q:BR", row, 5) == "Ремонт")
            second = row;
    ASSERT_GT(second, 0);
    // The two rows differ in their kind, so the kind shown on the form proves that the chosen row
    // was taken and not merely its contract.
    list.choose("?Q:BR", second).press("?BSEL");
    EXPECT_EQ(rt::clip(form.value("?S4:NAME")), "Ремонт");
    EXPECT_EQ(rt::clip(form.value("?AA17:ND")), "12/1");
    form.press("?OK");
    EXPECT_FALSE(d->hasWindow(Insert));
}

} // namespace
} // namespace hospital::works_journal
