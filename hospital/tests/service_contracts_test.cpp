// The service contract form UPAA17 and the contract item form UPAA18 on the hospital fixture,
// driven as a user drives them, with a stand-in for the tree of service organisations.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/driven_form_test.h"

#include "data/directory/table_directory.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/list_icons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital::contracts {
namespace {

using hospital::testing::id::CityHospital;

constexpr const char* Insert = "Добавление записи";
constexpr const char* Change = "Редактирование записи";
constexpr const char* Refused = "Ош: Дата окончания меньше начала!";
constexpr const char* AskDelete = "Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?";

// What the tree of service organisations saw and answers.
struct Tree {
    std::string chosen;    // the OKPO code it leaves; empty: cancelled
    // The start value -1 is neither of the flag's values, so a tree that was not called cannot
    // pass for one called with 0 or 1.
    int fromContract = -1; // GLO:FROMCONTRACT while it was open
    std::string primed;    // RO1:OKPO as it was called
    // MODE as it stood when the tree was called.
    std::string mode;
};
// Global because the tree is registered as a plain function without captures. SetUp resets it, so
// no answer carries over from one test to the next.
Tree tree;

// The tree stand-in also spoils the thread's AA17 buffer, as the organisation's card does.
void treeStandIn()
{
    // What the form passed in is read first, because the clearing below wipes RO1:OKPO.
    rt::TableCopy& ro = data::threadTable(data::tableNumber("AA_RO1"));
    tree.fromContract = glo::process().FROMCONTRACT;
    tree.primed = std::string(rt::clip(ro.record().text(ro.description().fieldIndex("RO1:OKPO"))));
    tree.mode = std::string(rt::clip(glo::process().MODE));
    data::threadTable(data::tableNumber("AA17")).record().clear();
    ro.record().clear();
    ro.record().setText("RO1:OKPO", tree.chosen);
    // An empty code answers 2, cancelled, and any other answers 1. In both cases the
    // organisation's buffer has been overwritten, so after a cancel too the form has to restore
    // its own organisation.
    glo::thread().RESPONSE = tree.chosen.empty() ? 2 : 1;
}

class ServiceContractsTest : public hospital::testing::DrivenFormTest {
protected:
    void SetUp() override
    {
        DrivenFormTest::SetUp();
        tree = {};
        lib::registerProcedure("TRAA_RO11REM", treeStandIn);
        seed("AA_RO1", {{{"RO1:OKPO", "500"}, {"RO1:NAME", "Медтехника"}, {"RO1:VID", "2"}},
                        {{"RO1:OKPO", "600"}, {"RO1:NAME", "Сервис-Плюс"}, {"RO1:VID", "2"}}});
        seed("S4VIDD", {{{"S4:KOD", "1"}, {"S4:NAME", "Техническое обслуживание"}, {"S4:PP", "1"}},
                        {{"S4:KOD", "2"}, {"S4:NAME", "Ремонт"}, {"S4:PP", "2"}},
                        {{"S4:KOD", "3"}, {"S4:NAME", "Поверка"}, {"S4:PP", "3"}}});
        // Organisation 500 does kinds 1 and 2, and 600 does kind 3. The sets share nothing, so
        // after a change of organisation any kind left from the old one would show.
        seed("AA_RO1VD", {{{"AV:OKPO", "500"}, {"AV:KOD", "1"}},
                          {{"AV:OKPO", "500"}, {"AV:KOD", "2"}},
                          {{"AV:OKPO", "600"}, {"AV:KOD", "3"}}});
    }

    static std::string day(int d) { return std::to_string(rt::dayNumber(2026, 3, d)); }

    // A contract of the city hospital with organisation 500, valid from 1 to 31 March. Its
    // content, AA17:MES, is left unset.
    void seedContract(const std::string& idd = "C1")
    {
        seed("AA17", {{{"AA17:ID", CityHospital},
                       {"AA17:OOKPO", "500"},
                       {"AA17:ND", "12"},
                       {"AA17:DN", day(1)},
                       {"AA17:DK", day(31)},
                       {"AA17:IDD", idd}}});
    }

    // Calls UPAA17 with the request: a new contract of the city hospital, or the contract `idd`.
    void start(long request, const std::string& idd = "C1")
    {
        call(
            {"AA1", "AA17"},
            [request, idd] {
                table("AA1").record().setText("AA1:ID", CityHospital);
                rt::TableCopy& aa17 = table("AA17");
                // A new contract has no row to read yet; for the other requests the form expects
                // the stored row in the AA17 buffer.
                if (request != glo::request::Insert) {
                    aa17.record().setText("AA17:IDD", idd);
                    ASSERT_EQ(aa17.get(aa17.description().keyIndex("AA17:KIDD")), 0);
                }
            },
            UPAA17, request);
    }

    // Each contract as its fields joined by "|", so an empty field shows as two bars side by side.
    std::vector<std::string> contracts()
    {
        return now("AA17", "AA17:KOKPOPP", {"AA17:ID", "AA17:OOKPO", "AA17:ND", "AA17:DN", "AA17:DK"});
    }
    std::vector<std::string> marks() { return now("AA17VD", "AA17V:KIDDKOD", {"AA17V:IDD", "AA17V:KOD"}); }

    // The icon in the first column of each kind: 0 is unmarked, 1 is marked.
    static std::vector<int> icons(lib::DriverWindow& form)
    {
        std::vector<int> out;
        for (int row = 1; row <= form.rowCount("?KindsList"); ++row)
            out.push_back(rt::cellIcon(form.window(), form.number("?KindsList"), row, 1));
        return out;
    }
};

TEST_F(ServiceContractsTest, NewContractNeedsAValidityFromItsStartOn)
{
    start(glo::request::Insert);
    auto form = d->window(Insert);
    EXPECT_EQ(form.value("?AA17:DN"), day(10));
    EXPECT_EQ(form.value("?AA17:DK"), "0"); // shown blank
    const std::string number = form.value("?AA17:ND");
    // The provisional number is 36 characters long: the 4 of the prefix and 32 more.
    EXPECT_EQ(number.substr(0, 4), "?XX-");
    EXPECT_EQ(number.size(), 36u);
    // Stored at once, with the provisional number.
    ASSERT_EQ(contracts().size(), 1u);

    // The expected message and its answer are queued before the press, because the message appears
    // while the press is being handled. The end date is still 0, which is before the start.
    d->expectMessage(Refused, "OK");
    form.press("?OK");
    EXPECT_TRUE(form.isOpen());
    // An end equal to the start is accepted: a contract from the 10th to the 10th is valid.
    form.type("?AA17:DK", "10.03.2026").type("?AA17:ND", "15/1").press("?OK");
    EXPECT_FALSE(d->hasWindow(Insert));
    // The two bars after the hospital are the organisation, which was not chosen and is not
    // required.
    EXPECT_EQ(contracts(), std::vector<std::string>{CityHospital + "||15/1|" + day(10) + "|" + day(10)});
    // Fails if the refusal queued above did not appear.
    d->verifyScriptDone();
}

TEST_F(ServiceContractsTest, CancelledNewContractGoesWithItsMarks)
{
    // An organisation has to be chosen first, since without one there are no kinds to mark.
    tree.chosen = "500";
    start(glo::request::Insert);
    auto form = d->window(Insert);
    form.press("?BORG").choose("?KindsList", 2).press("?BMK");
    // The mark is written at once, before OK. Cancel must therefore delete it along with the
    // contract row that was stored when the form opened.
    EXPECT_EQ(marks().size(), 1u);
    form.press("?Cancel");
    EXPECT_TRUE(contracts().empty());
    EXPECT_TRUE(marks().empty());
}

TEST_F(ServiceContractsTest, OrganisationLookupKeepsTheFormsValues)
{
    seedContract();
    start(glo::request::Change);
    auto form = d->window(Change);
    EXPECT_EQ(rt::clip(form.value("?RO1:NAME")), "Медтехника");
    // Typed but not yet saved, so it exists only in the form, while the tree clears the AA17
    // buffer behind it.
    form.type("?AA17:MES", "Полное ТО");
    // Cancelled: the organisation and the typed content stay.
    form.press("?BORG");
    EXPECT_EQ(tree.fromContract, 1);
    // The form hands the tree its present organisation to start from.
    EXPECT_EQ(tree.primed, "500");
    EXPECT_EQ(tree.mode, "2");
    // The flag is up only while the tree is open and must be lowered after a cancel too.
    EXPECT_EQ(glo::process().FROMCONTRACT, 0);
    EXPECT_EQ(rt::clip(form.value("?RO1:NAME")), "Медтехника");
    EXPECT_EQ(rt::clip(form.value("?AA17:MES")), "Полное ТО");
    EXPECT_EQ(form.rowCount("?KindsList"), 2);
    // Chosen: the new organisation and its kinds.
    tree.chosen = "600";
    form.press("?BORG");
    EXPECT_EQ(rt::clip(form.value("?RO1:NAME")), "Сервис-Плюс");
    EXPECT_EQ(form.rows("?KindsList"), (std::vector<std::vector<std::string>>{{"Поверка", "3"}}));
    form.press("?OK");
    // OK writes the new organisation together with the content typed before both lookups.
    EXPECT_EQ(now("AA17", "AA17:KIDD", {"AA17:OOKPO", "AA17:MES"}),
              std::vector<std::string>{"600|Полное ТО"});
}

TEST_F(ServiceContractsTest, MarkingTwiceRemovesTheMark)
{
    seedContract();
    start(glo::request::Change);
    auto form = d->window(Change);
    EXPECT_EQ(form.rows("?KindsList"),
              (std::vector<std::vector<std::string>>{{"Техническое обслуживание", "1"}, {"Ремонт", "2"}}));
    EXPECT_EQ(icons(form), (std::vector<int>{0, 0}));
    form.choose("?KindsList", 2).press("?BMK");
    EXPECT_EQ(icons(form), (std::vector<int>{0, 1}));
    EXPECT_EQ(marks(), std::vector<std::string>{"C1|2"});
    // Row 2 is still selected, so the same button now takes its mark away.
    form.press("?BMK");
    EXPECT_EQ(icons(form), (std::vector<int>{0, 0}));
    EXPECT_TRUE(marks().empty());
    // Marks stay whatever Cancel does.
    form.press("?BMK").press("?Cancel");
    EXPECT_EQ(marks(), std::vector<std::string>{"C1|2"});
}

TEST_F(ServiceContractsTest, NoOrganisationNoMarks)
{
    start(glo::request::Insert);
    auto form = d->window(Insert);
    EXPECT_EQ(form.rowCount("?KindsList"), 0);
    // With no row to act on, the button must not write a mark with an empty kind.
    form.press("?BMK");
    EXPECT_TRUE(marks().empty());
    form.press("?Cancel");
}

TEST_F(ServiceContractsTest, AContractWithItemsIsNotDeleted)
{
    seedContract();
    seed("AA17VD", {{{"AA17V:IDD", "C1"}, {"AA17V:KOD", "1"}}});
    // The item is what blocks the deletion; the mark alone does not, as C2 below shows.
    seed("AA18", {{{"AA18:IDD", "C1"}, {"AA18:IDMT", "D1"}}});
    d->expectMessage(AskDelete, "OK");
    start(glo::request::Delete);
    // The question is confirmed first, and the refusal comes after it in a window of its own. The
    // mark must survive as well, so nothing may be deleted before the items are checked.
    d->window("Разрушение связей при удалении записи").press("Ok");
    EXPECT_EQ(contracts().size(), 1u);
    EXPECT_EQ(marks().size(), 1u);

    // C2 has a mark but no items, so it is deleted and its mark goes with it. C1 is what remains
    // in both tables.
    seed("AA17", {{{"AA17:ID", CityHospital}, {"AA17:ND", "2"}, {"AA17:DN", day(2)}, {"AA17:IDD", "C2"}}});
    seed("AA17VD", {{{"AA17V:IDD", "C2"}, {"AA17V:KOD", "1"}}});
    d->expectMessage(AskDelete, "OK");
    start(glo::request::Delete, "C2");
    EXPECT_EQ(contracts().size(), 1u);
    EXPECT_EQ(marks(), std::vector<std::string>{"C1|1"});
    d->verifyScriptDone();
}

TEST_F(ServiceContractsTest, RegLevelsShowOnly)
{
    struct Case {
        const char* level;
        bool viewOnly;
    };
    seedContract();
    for (const Case c :
         {Case{"REGION", true}, Case{"REG", true}, Case{"LPU", false}, Case{"CENTER", false}}) {
        // Names the level in a failure message, since the same checks run for four of them.
        SCOPED_TRACE(c.level);
        glo::process().LEVEL = c.level;
        start(glo::request::Change);
        auto form = d->window(Change);
        for (const char* control : {"?OK", "?BORG", "?BDN", "?BDK", "?BMK"})
            EXPECT_EQ(form.hidden(control), c.viewOnly) << control;
        form.press("?Cancel");
        // The other levels stop here: an insert or a delete would open windows that this test does
        // not answer.
        if (!c.viewOnly)
            continue;
        // Neither an insert nor a delete writes anything there.
        start(glo::request::Insert);
        EXPECT_FALSE(d->hasWindow(Insert));
        start(glo::request::Delete);
        // One contract left covers both calls, as the insert would have made it 2 and the delete
        // 0.
        EXPECT_EQ(contracts().size(), 1u);
    }
}

TEST_F(ServiceContractsTest, ItemFormWritesCostCoefficientAndState)
{
    seedContract();
    seed("AA18", {{{"AA18:IDD", "C1"}, {"AA18:IDMT", "D1"}, {"AA18:CENA", "10"}}});
    // The item is found by contract and device together and must be in the AA18 buffer when UPAA18
    // is called, as with the contract form.
    call(
        {"AA17", "AA18"},
        [] {
            rt::TableCopy& aa18 = table("AA18");
            aa18.record().setText("AA18:IDD", "C1");
            aa18.record().setText("AA18:IDMT", "D1");
            ASSERT_EQ(aa18.get(aa18.description().keyIndex("AA18:KIDD")), 0);
        },
        UPAA18, glo::request::Change);
    // The cost takes a sign and a fraction, -12.5 in place of the seeded 10, and the ticked box is
    // stored as 1.
    d->window(Change)
        .type("?AA18:CENA", "-12.5")
        .type("?AA18:KF", "1.25")
        .type("?AA18:OB", "Договор ТО")
        .check("?AA18:OSN")
        .press("?OK");
    EXPECT_EQ(now("AA18", "AA18:KIDD", {"AA18:CENA", "AA18:KF", "AA18:OB", "AA18:OSN"}),
              std::vector<std::string>{"-12.5|1.25|Договор ТО|1"});
}

} // namespace
} // namespace hospital::contracts
