// The service organisation's contracts on its card: the devices the selected contract covers with
// their total, the hospital's devices it could still cover, devices moved in and out, a covered
// device's terms, the device cards, contracts added through their form and copied with their kinds
// and devices, and a copy that cannot be written.
#include "region/tests/region_fixture.h"

#include "runtime/data/data_session.h"
#include "runtime/values/date_time.h"

#include <algorithm>

using namespace regiontest;
using lib::WindowDriver;

namespace service_contracts_test {

constexpr const char* Change = "Редактирование записи";
// Background of a covered device whose AA18:OSN is 1; red and green full, blue none.
constexpr int Yellow = 0x00FFFF;
// A whole calendar year, so that a shift by one day changes the month at the start and the year at
// the end, which the test of the copy works out.
const int Start = rt::dayNumber(2026, 1, 1), End = rt::dayNumber(2026, 12, 31);

// AA15:IDO names the department, not the hospital, and AA15:PINV is "1" for a device accounted
// individually and "0" for one that is not.
Values device(const char* id, const char* name, const char* inventory, const char* department,
              const char* pinv)
{
    return {{"AA15:IDMT", id},     {"AA15:NAMEMT", name},    {"AA15:INVN", inventory},
            {"AA15:SERNUM", "S-"}, {"AA15:IDO", department}, {"AA15:PINV", pinv}};
}

// The contract's own identifier goes into AA17:IDD, while AA17:ID takes the hospital's. Kinds of
// works and covered devices refer to the contract by the first. The organisation is always 100,
// the one the fixture seeds.
Values contract(const char* id, const char* hospital, const char* number, int start, int end)
{
    return {{"AA17:ID", hospital},
            {"AA17:OOKPO", "100"},
            {"AA17:ND", number},
            {"AA17:DN", std::to_string(start)},
            {"AA17:DK", std::to_string(end)},
            {"AA17:IDD", id}};
}

// The seeds form one chain: organisation 100 has contracts C1 with hospital H1 and C2 with H2,
// each hospital has a department, and the devices hang on the departments. Changing a row here
// shifts lists and totals in several tests.
class Contracts : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        seed("AA_RO1", {organisation("100", "Ремсервис", "2")});
        seed("AA1", {{{"AA1:ID", "H1"}, {"AA1:OKPO", "777"}, {"AA1:NAME", "Городская больница"}},
                     {{"AA1:ID", "H2"}, {"AA1:OKPO", "888"}, {"AA1:NAME", "Областная больница"}}});
        // Departments lead from a device to its hospital: D4 is in O2, O2 belongs to H2, so D4 can
        // be covered by C2 and not by C1.
        seed("AA11", {{{"AA11:IDO", "O1"}, {"AA11:ID", "H1"}, {"AA11:NAME", "Хирургия"}},
                      {{"AA11:IDO", "O2"}, {"AA11:ID", "H2"}, {"AA11:NAME", "Терапия"}}});
        // For C1, D1 and D2 are already covered, D3 is not accounted individually and D4 is in the
        // other hospital, which leaves D5 as the one device still on offer.
        seed("AA15",
             {device("D1", "Аппарат ИВЛ", "001", "O1", "1"), device("D2", "Дефибриллятор", "002", "O1", "1"),
              device("D3", "Шприцы", "003", "O1", "0"), device("D4", "Монитор", "004", "O2", "1"),
              device("D5", "Электрокардиограф", "005", "O1", "1")});
        // C2 starts ten days after C1, which leaves room between them for a copy of C1 that starts
        // one day later.
        seed("AA17", {contract("C1", "H1", "12", Start, End), contract("C2", "H2", "13", Start + 10, End)});
        seed("AA17VD",
             {{{"AA17V:IDD", "C1"}, {"AA17V:KOD", "1"}}, {{"AA17V:IDD", "C1"}, {"AA17V:KOD", "2"}}});
        // D2 is seeded before D1, against the order of their names, so a list that kept the order
        // of the rows would show them the other way round.
        seed("AA18", {{{"AA18:IDD", "C1"}, {"AA18:IDMT", "D2"}, {"AA18:CENA", "100"}, {"AA18:KF", "0"}},
                      {{"AA18:IDD", "C1"},
                       {"AA18:IDMT", "D1"},
                       {"AA18:CENA", "50"},
                       {"AA18:KF", "2"},
                       {"AA18:OSN", "1"}}});
    }
    // The card of the organisation, on its contracts tab.
    static rt::Procedure onCard(std::shared_ptr<Outcome> out)
    {
        return [out] {
            data::TableDirectory("", "AA_RO1", 1, 0);
            rt::TableCopy& t = table("AA_RO1");
            t.record().clear();
            t.record().setText("RO1:OKPO", "100");
            // Leaves the procedure if the organisation is missing, before the card could be opened
            // on another record.
            ASSERT_EQ(t.get(t.description().keyIndex("RO1:KOKPO")), 0);
            glo::process().MODE = "2";
            glo::thread().REQUEST = 2;
            lib::callProcedure("UPAA_RO1REM");
            out->response = glo::thread().RESPONSE;
        };
    }
    // Opens the card and its contracts tab.
    static lib::DriverWindow openContracts(WindowDriver& driver, std::shared_ptr<Outcome> out)
    {
        driver.start(onCard(std::move(out)));
        auto card = driver.window(Change);
        // The third tab holds the contracts; their lists are filled when it is chosen, so this
        // comes before any look at the rows.
        card.choose("?SHEET", 3);
        return card;
    }
    // Texts of one column from the top row down, with rows and columns counted from 1, so that a
    // comparison checks content, order and number of rows at once.
    static std::vector<std::string> column(lib::DriverWindow& w, const char* list, int column = 1)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount(list); ++r)
            out.push_back(w.cell(list, r, column));
        return out;
    }
    // Reads AA18 as it is stored while the card is still open, so it shows what a button has
    // written before OK or cancel. The rows of all contracts come in key order, with the fields
    // joined by "|".
    static std::vector<std::string> covered(WindowDriver& driver)
    {
        return storedNow(driver, "AA18", "AA18:KIDD",
                         {"AA18:IDD", "AA18:IDMT", "AA18:CENA", "AA18:OB", "AA18:KF", "AA18:OSN"});
    }
};

using Names = std::vector<std::string>;

// Every contract, kind and device row (read after the driver ended).
std::vector<Names> rows()
{
    // One list per table, each in key order, so that two calls can be compared as a whole. The
    // read does not go through a driver, which is why it also works before one is started.
    return {testdata::DataFolder::stored("AA17", "AA17:KORG", {"AA17:IDD"}),
            testdata::DataFolder::stored("AA17VD", "AA17V:KIDDKOD", {"AA17V:IDD"}),
            testdata::DataFolder::stored("AA18", "AA18:KIDD", {"AA18:IDD", "AA18:IDMT"})};
}

TEST_F(Contracts, TheSelectedContractsDevicesWithTheirTotalBesideTheHospitalsOthers)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // With the clock on 1 June 2026 both contracts are within their dates, whatever day the test
    // is run.
    driver.fixClock(rt::dayNumber(2026, 6, 1), 0);
    auto card = openContracts(driver, out);
    ASSERT_EQ(column(card, "?Q:BR:4"), (Names{"12", "13"}));
    // By name; 50 × 2 + 100 with its coefficient 0 counting as 1.
    EXPECT_EQ(column(card, "?Q:BR:5"), (Names{"Аппарат ИВЛ", "Дефибриллятор"}));
    EXPECT_EQ(card.text("?SM1"), "200.00");
    // Row 1 is D1, seeded with AA18:OSN 1; D2 in row 2 has no such mark.
    EXPECT_EQ(card.window().cellStyle(card.number("?Q:BR:5"), 1, 1).background, Yellow);
    EXPECT_NE(card.window().cellStyle(card.number("?Q:BR:5"), 2, 1).background, Yellow);
    // Neither a device of another hospital nor one not accounted individually.
    EXPECT_EQ(column(card, "?Q:BR:6"), (Names{"Электрокардиограф"}));
    EXPECT_EQ(card.cell("?Q:BR:6", 1, 4), "Хирургия");
    // Choosing another contract refills everything below it. C2 covers nothing, so the total is
    // written as 0.00, and the offer changes to the devices of H2.
    card.choose("?Q:BR:4", 2);
    EXPECT_EQ(card.rowCount("?Q:BR:5"), 0);
    EXPECT_EQ(card.text("?SM1"), "0.00");
    EXPECT_EQ(column(card, "?Q:BR:6"), (Names{"Монитор"}));
    card.press("Отменить");
}

TEST_F(Contracts, ADeviceMovesIntoTheContractAndOutAgain)
{
    auto calls = std::make_shared<int>(0);
    // Stands in for the device card and counts its calls, so that a button which should do nothing
    // can be checked.
    lib::registerProcedure("UPAA15", [calls] { ++*calls; });
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    auto card = openContracts(driver, out);
    card.choose("?Q:BR:6", 1).press("?BAD");
    EXPECT_EQ(card.rowCount("?Q:BR:6"), 0);
    EXPECT_EQ(column(card, "?Q:BR:5"), (Names{"Аппарат ИВЛ", "Дефибриллятор", "Электрокардиограф"}));
    // The selection follows the added device to its place by name, row 3. The later press of ?BD
    // depends on this, since it takes out the selected row.
    EXPECT_EQ(card.choice("?Q:BR:5"), 3);
    // A device enters with price 0, coefficient 0 and no mark, and AA18:OB is empty. Its row is
    // last because D5 comes after D1 and D2 in the key.
    EXPECT_EQ(covered(driver).back(), "C1|D5|0||0|0");
    // Nothing to show on the empty list.
    card.press("?BV");
    EXPECT_EQ(*calls, 0);
    // Takes D5 out again: it leaves the covered list, returns to the offered one, and its stored
    // row goes too.
    card.press("?BD");
    EXPECT_EQ(column(card, "?Q:BR:6"), (Names{"Электрокардиограф"}));
    EXPECT_EQ(column(card, "?Q:BR:5"), (Names{"Аппарат ИВЛ", "Дефибриллятор"}));
    EXPECT_EQ(covered(driver).size(), 2u);
    card.press("Отменить");
}

TEST_F(Contracts, ACoveredDevicesTermsChangeOnItsRow)
{
    auto seen = std::make_shared<std::string>();
    // Stands in for the form of the terms. It works on the AA18 record that the card has
    // positioned, so put rewrites exactly the selected device's row.
    lib::registerProcedure("UPAA18", [seen] {
        rt::TableCopy& t = table("AA18");
        *seen = std::to_string(glo::thread().REQUEST) + "|" + fieldText(t, "AA18:IDMT");
        t.record().setText("AA18:KF", "3");
        ASSERT_EQ(t.put(), 0);
        // Reports the change as made, after which the card shows the new total.
        glo::thread().RESPONSE = 1;
    });
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    auto card = openContracts(driver, out);
    card.choose("?Q:BR:5", 2).press("?BCH");
    EXPECT_EQ(*seen, "2|D2");
    EXPECT_EQ(card.choice("?Q:BR:5"), 2);
    // D2 now counts 100 × 3 = 300 and D1 still 50 × 2 = 100, together 400.
    EXPECT_EQ(card.text("?SM1"), "400.00");
    card.press("Отменить");
}

TEST_F(Contracts, TheDeviceCardsShowTheDeviceAndLeaveTheOrganisation)
{
    auto seen = std::make_shared<std::vector<std::string>>();
    lib::registerProcedure("UPAA15", [seen] {
        seen->push_back(std::to_string(glo::thread().REQUEST) + "|" + fieldText(table("AA15"), "AA15:IDMT") +
                        "|" + fieldText(table("AA15"), "AA15:NAMEMT"));
        // Spoils the organisation's name in the record that the card itself is editing, as a
        // called procedure working on the same table could.
        table("AA_RO1").record().setText("RO1:NAME", "Чужая");
    });
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    auto card = openContracts(driver, out);
    card.choose("?Q:BR:5", 1).press("?BUTTON20");
    card.choose("?Q:BR:6", 1).press("?BV");
    // Both buttons open the device card with REQUEST 0, neither adding nor changing, and with the
    // selected device already in the AA15 record.
    EXPECT_EQ(*seen, (Names{"0|D1|Аппарат ИВЛ", "0|D5|Электрокардиограф"}));
    card.press("?OK");
    EXPECT_EQ(out->response, 1);
    // OK stores the organisation's own name, so the card did not take over the value left behind
    // by the calls.
    EXPECT_EQ(stored("AA_RO1", "RO1:KOKPO", {"RO1:NAME"}), (Names{"Ремсервис"}));
}

TEST_F(Contracts, AContractIsAddedThroughItsForm)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    auto card = openContracts(driver, out);
    card.press("?BINS:2");
    auto form = driver.window("Добавление записи");
    form.press("?BLPU");
    driver.window("Справочник ЛПУ").choose("?Q:BR", 1).press("?BSEL");
    // Dates are typed as text in the picture @d6.b, not as day numbers. Start + 20 is 21 January,
    // later than C2's 11 January, so the new contract comes third.
    form.type("?AA17:ND", "14")
        .type("?AA17:DN", rt::formatValue(std::to_string(Start + 20), "@d6.b"))
        .type("?AA17:DK", rt::formatValue(std::to_string(End), "@d6.b"))
        .press("?OK");
    EXPECT_EQ(column(card, "?Q:BR:4"), (Names{"12", "13", "14"}));
    // The form was never given the organisation: the code 100 came from the card that opened it.
    EXPECT_EQ(storedNow(driver, "AA17", "AA17:KORG", {"AA17:OOKPO", "AA17:ND"}).back(), "100|14");
    card.press("Отменить");
}

TEST_F(Contracts, ACopyIsOneDayLaterWithTheSameKindsAndDevices)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    auto card = openContracts(driver, out);
    card.choose("?Q:BR:4", 1).press("?BDUPX");
    ASSERT_EQ(card.rowCount("?Q:BR:4"), 3);
    const auto all = storedNow(driver, "AA17", "AA17:KORG", {"AA17:ND", "AA17:DN", "AA17:DK", "AA17:IDD"});
    // Stops here if the copy is missing, since the next lines index the rows.
    ASSERT_EQ(all.size(), 3u);
    // By start date: the original, the copy a day later, then the other contract.
    const std::string copy = all[1].substr(all[1].rfind('|') + 1);
    ASSERT_EQ(copy.size(), 32u);
    // The number becomes "xx-" and the identifier, 1 January 2026 becomes 2 January, and 31
    // December 2026 becomes 1 January 2027.
    EXPECT_EQ(all[1], "xx-" + copy + "|" + std::to_string(rt::dayNumber(2026, 1, 2)) + "|" +
                          std::to_string(rt::dayNumber(2027, 1, 1)) + "|" + copy);
    EXPECT_EQ(card.cell("?Q:BR:4", 2, 1), "xx-" + copy);
    auto kinds = storedNow(driver, "AA17VD", "AA17V:KIDDKOD", {"AA17V:IDD", "AA17V:KOD"});
    // Whether the generated identifier sorts before or after C1 is not known in advance, so both
    // lists are sorted before they are compared.
    std::sort(kinds.begin(), kinds.end());
    auto expected = Names{"C1|1", "C1|2", copy + "|1", copy + "|2"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kinds, expected);
    auto items = covered(driver);
    // Counts the rows that begin with the copy's identifier: one each for D1 and D2.
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [&copy](const std::string& s) { return s.rfind(copy, 0) == 0; }),
              2);
    card.press("Отменить");
}

TEST_F(Contracts, ACopyThatCannotBeWrittenLeavesNoRows)
{
    // Taken before the driver starts, as the state that a failed copy has to leave behind.
    const auto before = rows();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    auto card = openContracts(driver, out);
    // Another session holds the devices' file for writing while the copy runs.
    driver.start([] {
        data::TableDirectory("", "AA18", 1, 0);
        rt::DataSession theirs;
        rt::TableCopy other(table("AA18").description(), theirs);
        ASSERT_EQ(other.open(table("AA18").path(), table("AA18").nameInFile()), 0);
        // From here until the rollback the file of AA18 is held. The copy can no longer write its
        // devices, the rows that depend on the contract.
        ASSERT_EQ(theirs.begin({&other}, 1), 0);
        rt::Window w("Занято");
        rt::Event ev;
        // The loop does nothing but keep the procedure, and with it the transaction, alive until
        // the window is closed.
        while (w.next(ev)) {
        }
        // The transaction ends before its table is closed, and the changes of this session, none
        // here, are dropped.
        theirs.rollback();
        other.close();
        data::TableDirectory("", "AA18", 0, 0);
    });
    card.choose("?Q:BR:4", 1).press("?BDUPX");
    // Runs on until the error window is there; if it never comes, the test ends before it tries to
    // press a button in it.
    ASSERT_TRUE(driver.runUntil([&driver] { return driver.hasWindow("Ошибка при добавлении записи"); }));
    driver.window("Ошибка при добавлении записи").press("Ok");
    // Ends the loop above, which releases the file; this has to come after the copy has failed.
    driver.window("Занято").close();
    EXPECT_EQ(card.rowCount("?Q:BR:4"), 2);
    card.press("Отменить");
    // Compares the contracts and their kinds as well as the devices, so a contract written before
    // the failure must have been taken back too.
    EXPECT_EQ(rows(), before);
}

TEST_F(Contracts, TheTreeOfServiceOrganisationsOpensTheCardWithItsContracts)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRAA_RO11REM", 0, "2"));
    auto tree = driver.window("Организации");
    // Row 1 is the root and row 2 the region. The organisation gets its row, the third, only when
    // the region is expanded.
    tree.expand("?Q:BR", 2);
    tree.choose("?Q:BR", 3).press("?BCHAN:4");
    auto card = driver.window(Change);
    EXPECT_EQ(card.text("?SORG"), "Сервисная, поставщик");
    card.choose("?SHEET", 3);
    EXPECT_EQ(column(card, "?Q:BR:4"), (Names{"12", "13"}));
    card.press("Отменить");
    tree.press("?CLOSE");
    EXPECT_EQ(out->response, 2);
}

TEST_F(Contracts, ADeletedContractLeavesTheListAndItsNeighboursDevicesShow)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    auto card = openContracts(driver, out);
    // Selects the last contract, so that after the deletion there is no following row to move to.
    card.choose("?Q:BR:4", 2);
    EXPECT_EQ(column(card, "?Q:BR:6"), (Names{"Монитор"}));
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    card.press("?BDEL:2");
    // With C2 gone the selection falls back to C1, and both device lists must follow it; otherwise
    // Монитор, a device of the other hospital, would still be on offer.
    EXPECT_EQ(column(card, "?Q:BR:4"), (Names{"12"}));
    EXPECT_EQ(column(card, "?Q:BR:5"), (Names{"Аппарат ИВЛ", "Дефибриллятор"}));
    EXPECT_EQ(column(card, "?Q:BR:6"), (Names{"Электрокардиограф"}));
    card.press("Отменить");
}

} // namespace service_contracts_test
