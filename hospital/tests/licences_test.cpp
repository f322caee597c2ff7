// The hospital licence form UPAA1L and its suspension form UPAA1LP on the hospital fixture, driven
// as a user drives them: the suspension's date checks, the kind of a new document, its dates on OK,
// the covered kinds of work and what they keep from being cancelled, and the REG levels.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/driven_form_test.h"

#include "data/directory/table_directory.h"
#include "library/globals/globals.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/list_icons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital::licences {
namespace {

using hospital::testing::id::CityHospital;

constexpr const char* Insert = "Добавление записи";
constexpr const char* Change = "Редактирование записи";
constexpr const char* OutOfRange = "Дата начала или окончания \nвне диапоазона срока действия лицензии!";

class LicencesTest : public hospital::testing::DrivenFormTest {
protected:
    void SetUp() override
    {
        DrivenFormTest::SetUp();
        // A new document is expected to take kind 1; seedLicence uses kind 2, so a default cannot
        // be mistaken for a stored value.
        seed("S4VIDDOC", {{{"S41:KOD", "1"}, {"S41:NAME", "Лицензия"}, {"S41:PP", "1"}},
                          {{"S41:KOD", "2"}, {"S41:NAME", "Аттестат"}, {"S41:PP", "2"}}});
        seed("BB9", {{{"B9:NUM", "5"}, {"B9:NAME", "Хирургия"}, {"B9:COMM", "общая"}},
                     {{"B9:NUM", "12"}, {"B9:NAME", "Терапия"}}});
        // Links the hospital to both kinds of work; the names and comments that the licence form
        // lists for them come from BB9.
        seed("AA1LV", {{{"AA1LV:ID", CityHospital}, {"AA1LV:KOD", "5"}},
                       {{"AA1LV:ID", CityHospital}, {"AA1LV:KOD", "12"}}});
    }

    // The year is fixed to 2026 to agree with the dates the tests type as text, such as
    // "05.03.2026". The day number is returned as text because that is how seed takes values.
    static std::string day(int m, int dd) { return std::to_string(rt::dayNumber(2026, m, dd)); }

    // A licence L1 of the city hospital issued on 1 March, valid to `end` (0: no end).
    void seedLicence(const std::string& end)
    {
        seed("AA1L", {{{"AL1L:ID", CityHospital},
                       {"AL1L:IDL", "L1"},
                       {"AL1L:VID", "2"},
                       {"AL1L:LIZENS", "ЛО-1"},
                       {"AL1L:DATLIC", day(3, 1)},
                       {"AL1L:DATENDLIC", end}}});
    }

    // Calls UPAA1L: a new document of the city hospital, or the licence L1.
    void start(long request)
    {
        // An insert needs only the hospital's ID in the AA1 buffer. Other requests also need L1 in
        // the AA1L buffer, so seedLicence has to come first, or the read by key fails the test.
        call(
            {"AA1", "AA1L"},
            [request] {
                table("AA1").record().setText("AA1:ID", CityHospital);
                rt::TableCopy& aa1l = table("AA1L");
                if (request != glo::request::Insert) {
                    aa1l.record().setText("AL1L:IDL", "L1");
                    ASSERT_EQ(aa1l.get(aa1l.description().keyIndex("AL1L:KIDL")), 0);
                }
            },
            UPAA1L, request);
    }
};

TEST_F(LicencesTest, SuspensionDatesLieInTheLicencesPeriod)
{
    struct Case {
        const char* name;
        std::string end, suspended, resumed;
        const char* refusal; // nullptr: accepted
    };
    // Both ends of the period count as inside it. The reversed pair outside the period gets the
    // message about order, so order is checked before range. With an end of 0 every real date lies
    // after the end, so even 5 March is refused.
    const Case cases[] = {
        {"on the issue date", day(3, 31), "01.03.2026", "", nullptr},
        {"on the end date", day(3, 31), "31.03.2026", "31.03.2026", nullptr},
        {"a day before", day(3, 31), "28.02.2026", "", OutOfRange},
        {"resumed a day after", day(3, 31), "05.03.2026", "01.04.2026", OutOfRange},
        {"resumed before suspended", day(3, 31), "05.03.2026", "04.03.2026", "Дата окончания меньше начала!"},
        {"both outside, reversed", day(3, 31), "05.05.2026", "04.05.2026", "Дата окончания меньше начала!"},
        {"no end of validity", "0", "05.03.2026", "", OutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seedLicence(c.end);
        start(glo::request::Change);
        auto licence = d->window(Change);
        licence.press("?BINSP");
        auto form = d->window(Insert);
        form.type("?AA1LP:DATP", c.suspended);
        // An empty resumption date is left untyped, so the form sees a suspension that is still
        // open.
        if (!c.resumed.empty())
            form.type("?AA1LP:DATAN", c.resumed);
        if (c.refusal) {
            d->expectMessage(c.refusal, "OK", "Ошибка");
            form.press("?OK");
            // A refusal keeps the form open with what was typed, so it has to be cancelled before
            // the licence can be.
            EXPECT_TRUE(form.isOpen());
            form.press("?Cancel");
        } else {
            form.press("?OK");
            EXPECT_FALSE(d->hasWindow(Insert));
            EXPECT_EQ(licence.rowCount("?Suspensions"), 1);
        }
        // Checked in each pass, so that a message that never came fails the case that expected it
        // and is not left over for the next one.
        d->verifyScriptDone();
        licence.press("?Cancel");
        // The licence form has been cancelled by now, yet an accepted suspension must be stored:
        // it is written by its own form's OK and does not wait for the licence's.
        const auto stored = now("AA1LP", "AA1LP:KIDL", {"AA1LP:IDL", "AA1LP:ID"});
        EXPECT_EQ(stored.size(), c.refusal ? 0u : 1u);
        if (!c.refusal)
            EXPECT_EQ(stored.front(), "L1|" + CityHospital);
        // Empties both tables so that the next case can seed L1 with another end and count its
        // suspensions from none.
        d->start([] {
            for (const char* t : {"AA1LP", "AA1L"}) {
                data::TableDirectory("", t, 1, 0);
                // Starts from the first record; next answers nonzero once no records are left,
                // which ends the loop.
                table(t).setStart(0);
                while (table(t).next() == 0)
                    table(t).erase();
                data::TableDirectory("", t, 0, 0);
            }
        });
    }
}

TEST_F(LicencesTest, SecondSuspensionOnOneDateIsRefused)
{
    seedLicence(day(3, 31));
    // The same day as the one typed below. It lies within the licence's period, so the date checks
    // pass and only the duplicate can be the reason for the refusal.
    seed("AA1LP", {{{"AA1LP:IDL", "L1"}, {"AA1LP:ID", CityHospital}, {"AA1LP:DATP", day(3, 5)}}});
    start(glo::request::Change);
    auto licence = d->window(Change);
    EXPECT_EQ(licence.rowCount("?Suspensions"), 1);
    licence.press("?BINSP");
    auto form = d->window(Insert);
    form.type("?AA1LP:DATP", "05.03.2026").press("?OK");
    d->window("Ошибка при добавлении записи").press("Ok");
    EXPECT_TRUE(form.isOpen());
    form.press("?Cancel");
    licence.press("?Cancel");
}

TEST_F(LicencesTest, NewDocumentIsALicenceAndItsDatesAreChecked)
{
    start(glo::request::Insert);
    auto form = d->window(Insert);
    EXPECT_EQ(rt::clip(form.value("?S41:NAME")), "Лицензия");
    // Both dates empty: accepted.
    form.press("?OK");
    EXPECT_FALSE(d->hasWindow(Insert));
    EXPECT_EQ(now("AA1L", "AL1L:KIDL", {"AL1L:VID"}), std::vector<std::string>{"1"});

    start(glo::request::Insert);
    auto next = d->window(Insert);
    // Only the issue date is typed. The empty end counts as 0 and so is less than the start, while
    // two empty dates are equal and passed above.
    next.type("?AL1L:DATLIC", "01.03.2026");
    d->expectMessage("Ош: Дата окончания меньше начала!", "OK");
    next.press("?OK");
    EXPECT_TRUE(next.isOpen());
    next.press("?Cancel");
    EXPECT_EQ(now("AA1L", "AL1L:KIDL", {"AL1L:VID"}).size(), 1u);
    d->verifyScriptDone();
}

TEST_F(LicencesTest, MarkedKindsKeepANewDocumentFromCancel)
{
    start(glo::request::Insert);
    auto form = d->window(Insert);
    // Kind numbers are shown padded to three digits, 5 as "005", and the kind without a comment
    // has a blank column.
    EXPECT_EQ(form.rows("?KindsList"),
              (std::vector<std::vector<std::string>>{{"Хирургия", "общая", "005"}, {"Терапия", "", "012"}}));
    form.choose("?KindsList", 2).press("?BMK");
    // Row 2 carries the mark's icon, and row 1 is checked to show that marking touches only the
    // chosen row.
    EXPECT_EQ(rt::cellIcon(form.window(), form.number("?KindsList"), 2, 1), 1);
    EXPECT_EQ(rt::cellIcon(form.window(), form.number("?KindsList"), 1, 1), 0);
    // Cancelling a new document deletes it, and the marked kind in AA1V still refers to it, so the
    // delete is refused and the form stays.
    form.press("?Cancel");
    d->window("Разрушение связей при удалении записи").press("Ok");
    EXPECT_TRUE(form.isOpen());
    // A double click takes the mark away again; then Cancel removes the document.
    form.doubleClick("?KindsList", 2);
    // The form is still open here: taking a mark away reaches AA1V at once, without OK, and that
    // is what frees the document for Cancel.
    EXPECT_TRUE(now("AA1V", "AA1V:KID", {"AA1V:KOD"}).empty());
    form.press("?Cancel");
    EXPECT_FALSE(d->hasWindow(Insert));
    EXPECT_TRUE(now("AA1L", "AL1L:KIDL", {"AL1L:IDL"}).empty());
}

// Unlike the instrument form, which locks only at REGION, this one is locked at REG as well. One
// seeded licence serves both passes because neither may remove it.
TEST_F(LicencesTest, RegLevelsShowOnly)
{
    seedLicence(day(3, 31));
    for (const char* level : {"REGION", "REG"}) {
        SCOPED_TRACE(level);
        glo::process().LEVEL = level;
        start(glo::request::Change);
        auto form = d->window(Change);
        for (const char* control :
             {"?OK", "?BVID", "?BDL", "?BDE", "?BDA", "?BMK", "?BINSP", "?BCHP", "?BDELP"})
            EXPECT_TRUE(form.hidden(control)) << control;
        form.press("?Cancel");
        // No question is scripted for the delete; the licence must simply still be there.
        start(glo::request::Delete);
        EXPECT_EQ(now("AA1L", "AL1L:KIDL", {"AL1L:IDL"}).size(), 1u);
    }
}

} // namespace
} // namespace hospital::licences
