// A service contract of an organisation through its form: a new contract numbered in advance and
// completed with its hospital, dates and kinds of works; one without a hospital or ending before it
// starts is not saved; a cancelled new contract leaves nothing, its marked kinds neither; a change
// keeps the hospital; a contract covering devices cannot be deleted.
#include "region/tests/region_fixture.h"

#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"

#include <QWidget>

using namespace regiontest;
using lib::WindowDriver;

namespace contract_form_test {

constexpr const char* Insert = "Добавление записи";
constexpr const char* Change = "Редактирование записи";
// AA17 stores its dates as day numbers, so the tests seed and compare with std::to_string(Start).
const int Start = rt::dayNumber(2026, 1, 1), End = rt::dayNumber(2026, 12, 31);

// The text typed into a date entry for a day number; the form turns it back into the number that
// is stored.
std::string shown(int day)
{
    return rt::formatValue(std::to_string(day), "@d6.b");
}

// Organisation 100 and hospital H1 with three kinds of works. No contract is seeded here, so a
// test for a new contract starts with an empty AA17.
class ContractForm : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        seed("AA_RO1", {organisation("100", "Ремсервис", "2")});
        seed("AA1", {{{"AA1:ID", "H1"}, {"AA1:OKPO", "777"}, {"AA1:NAME", "Городская больница"}}});
        seed("S4VIDD", {{{"S4:KOD", "1"}, {"S4:NAME", "Ремонт"}},
                        {{"S4:KOD", "2"}, {"S4:NAME", "Поверка"}},
                        {{"S4:KOD", "3"}, {"S4:NAME", "Монтаж"}}});
        // Kind 3 belongs only to organisation 999. The form of organisation 100 must therefore
        // list two kinds, not the three of S4VIDD.
        seed("AA_RO1VD", {{{"AV:OKPO", "100"}, {"AV:KOD", "1"}},
                          {{"AV:OKPO", "100"}, {"AV:KOD", "2"}},
                          {{"AV:OKPO", "999"}, {"AV:KOD", "3"}}});
    }
    // The dates are taken as given, without a check of their order, so a test can also store a
    // contract that ends before it starts.
    static void seedContract(int start, int end)
    {
        seed("AA17", {{{"AA17:ID", "H1"},
                       {"AA17:OOKPO", "100"},
                       {"AA17:ND", "12"},
                       {"AA17:DN", std::to_string(start)},
                       {"AA17:DK", std::to_string(end)},
                       {"AA17:IDD", "C1"}}});
    }
    // The form on a new contract of the organisation, or on the stored contract C1.
    static rt::Procedure onContract(std::shared_ptr<Outcome> out, long request)
    {
        // A new contract needs only its organisation in the buffer; the form creates the record
        // itself. For a change (2) or a deletion (3) the record must be loaded beforehand, which
        // the second branch does.
        if (request == 1)
            return caller(out, "UPAA17REM", 1, "", {{"AA_RO1", {{"RO1:OKPO", "100"}}}});
        return [out, request] {
            data::TableDirectory("", "AA_RO1", 1, 0);
            table("AA_RO1").record().setText("RO1:OKPO", "100");
            data::TableDirectory("", "AA17", 1, 0);
            rt::TableCopy& t = table("AA17");
            t.record().clear();
            t.record().setText("AA17:IDD", "C1");
            // Reads C1 by its identifier, the one field set after the clear. If the read fails,
            // the assertion leaves the lambda and the form is not opened on an empty record.
            ASSERT_EQ(t.get(t.description().keyIndex("AA17:KIDD")), 0);
            glo::thread().REQUEST = request;
            lib::callProcedure("UPAA17REM");
            out->response = glo::thread().RESPONSE;
        };
    }
    // For use once the form has ended; while it is still open the tests read through storedNow
    // with the driver, as kinds does.
    static std::vector<std::string> contracts()
    {
        return stored("AA17", "AA17:KORG", {"AA17:ID", "AA17:OOKPO", "AA17:ND", "AA17:DN", "AA17:DK"});
    }
    static std::vector<std::string> kinds(WindowDriver& driver)
    {
        return storedNow(driver, "AA17VD", "AA17V:KIDDKOD", {"AA17V:KOD"});
    }
};

TEST_F(ContractForm, ANewContractIsNumberedInAdvanceAndCompleted)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onContract(out, 1));
    auto form = driver.window(Insert);
    // Added as the form opened, under its new identifier.
    const auto added = storedNow(driver, "AA17", "AA17:KORG", {"AA17:OOKPO", "AA17:ND", "AA17:IDD"});
    ASSERT_EQ(added.size(), 1u);
    // The identifier is unknown in advance. It was asked for as the last field, so it is whatever
    // follows the last separator.
    const std::string id = added[0].substr(added[0].rfind('|') + 1);
    ASSERT_EQ(id.size(), 32u);
    // The provisional number is "x-" followed by the identifier, which keeps the numbers of
    // unfinished contracts distinct until the user types a real one.
    EXPECT_EQ(added[0], "100|x-" + id + "|" + id);
    EXPECT_EQ(form.value("?AA17:ND"), "x-" + id);
    // The organisation's own kinds of activity only.
    ASSERT_EQ(form.rowCount("?Q:BR"), 2);
    EXPECT_EQ(form.cell("?Q:BR", 1, 1), "Ремонт");
    form.press("?BLPU");
    // Selecting in the directory returns to the form, which must show the name and the OKPO of H1
    // at once.
    driver.window("Справочник ЛПУ").choose("?Q:BR", 1).press("?BSEL");
    EXPECT_EQ(form.value("?AAA1:NAME"), "Городская больница");
    EXPECT_EQ(form.value("?AAA1:OKPO"), "777");
    form.type("?AA17:ND", "12").type("?AA17:DN", shown(Start)).type("?AA17:DK", shown(End));
    // Row 2 is "Поверка" with code 2; the mark ends up as the row id|2 checked at the end.
    form.choose("?Q:BR", 2).press("?BMARK1");
    form.press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(contracts(),
              (std::vector<std::string>{"H1|100|12|" + std::to_string(Start) + "|" + std::to_string(End)}));
    EXPECT_EQ(stored("AA17VD", "AA17V:KIDDKOD", {"AA17V:IDD", "AA17V:KOD"}),
              (std::vector<std::string>{id + "|2"}));
}

TEST_F(ContractForm, AContractWithoutAHospitalStaysOnTheHospitalButton)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onContract(out, 1));
    auto form = driver.window(Insert);
    // Both dates are valid, so the missing hospital is the only thing that can hold the form back.
    form.type("?AA17:DN", shown(Start)).type("?AA17:DK", shown(End));
    form.press("?OK");
    EXPECT_TRUE(form.isOpen());
    EXPECT_TRUE(form.widget("?BLPU")->hasFocus());
    // The form is still open after the refused OK and has to be ended by cancelling.
    form.press("Отменить");
}

TEST_F(ContractForm, AnEndBeforeTheStartIsNotSaved)
{
    // The arguments are swapped on purpose: the contract starts on 31 December and ends on 1
    // January of the same year.
    seedContract(End, Start);
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onContract(out, 2));
    auto form = driver.window(Change);
    // A stored contract keeps its hospital.
    EXPECT_FALSE(form.enabled("?BLPU"));
    EXPECT_EQ(form.value("?AAA1:NAME"), "Городская больница");
    driver.expectMessage("Ош: Дата окончания меньше начала!", "OK");
    form.press("?OK");
    EXPECT_TRUE(form.isOpen());
    // The cursor goes to the end date, the field that the message complains about.
    EXPECT_TRUE(form.widget("?AA17:DK")->hasFocus());
    // Both dates are corrected in the same form, which shows that a refusal does not spoil the
    // record: the next OK saves it.
    form.type("?AA17:DK", shown(End)).type("?AA17:DN", shown(Start)).press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(contracts(),
              (std::vector<std::string>{"H1|100|12|" + std::to_string(Start) + "|" + std::to_string(End)}));
}

TEST_F(ContractForm, ACancelledNewContractLeavesNothingBehind)
{
    // A mark of another contract. It must outlive the cancel, so the clean-up has to go by the
    // contract's identifier and not empty the table.
    seed("AA17VD", {{{"AA17V:IDD", "C9"}, {"AA17V:KOD", "1"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onContract(out, 1));
    auto form = driver.window(Insert);
    form.choose("?Q:BR", 1).press("?BMARK1");
    form.choose("?Q:BR", 2).press("?BMARK1");
    // Marks are written at once and not on OK: two of the new contract plus the one of C9 make 3.
    // The button toggles, so a second press on row 2 brings the number down to 2.
    EXPECT_EQ(kinds(driver).size(), 3u);
    // Unmarked again at once.
    form.choose("?Q:BR", 2).press("?BMARK1");
    EXPECT_EQ(kinds(driver).size(), 2u);
    form.press("Отменить");
    // Cancelling must undo two things written while the form was open: the record added in advance
    // and the one mark still set.
    EXPECT_EQ(out->response, 2);
    EXPECT_TRUE(contracts().empty());
    EXPECT_EQ(stored("AA17VD", "AA17V:KIDDKOD", {"AA17V:IDD", "AA17V:KOD"}),
              std::vector<std::string>{"C9|1"});
}

TEST_F(ContractForm, AContractCoveringDevicesIsNotDeleted)
{
    seedContract(Start, End);
    // One AA18 row refers to C1, which is enough to block the deletion.
    seed("AA18", {{{"AA18:IDD", "C1"}, {"AA18:IDMT", "D1"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // Scripted before the start, because a form opened for deletion asks right away, before the
    // test has a window to work with.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    driver.start(onContract(out, 3));
    driver.window("Разрушение связей при удалении записи").press(6); // the warning's OK
    EXPECT_EQ(contracts().size(), 1u);
    // 1 would tell the caller that the deletion was carried out.
    EXPECT_NE(out->response, 1);
}

} // namespace contract_form_test
