// The service organisation's card through its window: what each kind shows, the kind option held
// by contracts, the kinds of works marked and unmarked with the licences that include them, the
// licences' ended validity, and the fills from an enterprise and a hospital.
#include "region/tests/region_fixture.h"

#include "library/globals/globals.h"
#include "runtime/values/date_time.h"

#include <QWidget>

using namespace regiontest;
using lib::WindowDriver;

namespace service_card_test {

// Caption under which the driver finds the card once onCard has opened it with REQUEST 2.
constexpr const char* Change = "Редактирование записи";
// Colours here keep red in the lowest byte and blue in the highest, so 0x0000FF is red.
constexpr int Red = 0x0000FF;

// The seeds give one organisation for each of the kinds 2, 3, 4 and 0. A test picks one through
// onCard and adds just the contracts, licences or hospitals its own case needs.
class ServiceCard : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        // The third argument is the kind, stored in RO1:VID. The first is the code by which onCard
        // looks the row up, and stored rows come back in the order of these codes, which the uses
        // of front() and back() below rely on.
        seed("AA_RO1",
             {organisation("100", "Ремсервис", "2"), organisation("200", "Снабжение", "3"),
              organisation("300", "Больница-организация", "4"), organisation("400", "Минздрав", "0")});
        // The third kind of works has S4:LVL 1 while the others leave it unset. It is there to be
        // left out: the works list is expected to show two rows, not three.
        seed("S4VIDD", {{{"S4:KOD", "1"}, {"S4:NAME", "Ремонт"}},
                        {{"S4:KOD", "2"}, {"S4:NAME", "Поверка"}},
                        {{"S4:KOD", "3"}, {"S4:NAME", "Подраздел"}, {"S4:LVL", "1"}}});
    }
    void TearDown() override
    {
        // FROMCONTRACT belongs to the whole process, and ShownByKind sets it to 1 in one case.
        // Left at 1, it would hide the contracts tab in whichever test ran next.
        glo::process().FROMCONTRACT = 0;
        RegionFixture::TearDown();
    }
    // Opens the card on the stored organisation with the kind in GLO:MODE.
    static rt::Procedure onCard(std::shared_ptr<Outcome> out, const std::string& code,
                                const std::string& mode)
    {
        // Captures by value because the procedure runs later, when the strings passed by the
        // caller may be gone. The shared outcome stays alive for both sides.
        return [=] {
            data::TableDirectory("", "AA_RO1", 1, 0);
            rt::TableCopy& t = table("AA_RO1");
            // The record is cleared first so that the lookup rests on the code alone and no field
            // from an earlier use remains. The successful get leaves the organisation in the
            // record for the card to edit.
            t.record().clear();
            t.record().setText("RO1:OKPO", code);
            // A failed assertion returns from this procedure, so the card is not opened on a wrong
            // or empty record.
            ASSERT_EQ(t.get(t.description().keyIndex("RO1:KOKPO")), 0);
            // MODE and REQUEST are how the card is told its kind and its task, so both must be set
            // before the call. REQUEST 2 asks for a change.
            glo::process().MODE = mode;
            glo::thread().REQUEST = 2;
            lib::callProcedure("UPAA_RO1REM");
            // The response belongs to the thread, so it is copied out here, on the thread that ran
            // the card. The tests expect 1 after OK and 2 after cancelling.
            out->response = glo::thread().RESPONSE;
        };
    }
};

// One row of the table below: how the card is opened, then what must be visible on it.
struct KindCase {
    const char* name;
    const char* code; // the organisation
    const char* mode;
    // Goes into FROMCONTRACT; 1 stands for a card opened while an organisation is being picked for
    // a contract.
    unsigned char fromContract;
    const char* caption;
    // True means visible. In order they stand for ?GROUP1, ?BPRED, ?BAA1, ?RO1:VID and ?TAB3.
    bool metrology, enterprises, hospitals, option, contracts;
};

class ShownByKind : public ServiceCard, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ShownByKind, TheCardShowsWhatItsKindNeeds)
{
    const KindCase& c = GetParam();
    // Set before the driver starts, so that the card already finds it while it decides what to
    // show.
    glo::process().FROMCONTRACT = c.fromContract;
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onCard(out, c.code, c.mode));
    auto card = driver.window(Change);
    EXPECT_EQ(card.text("?SORG"), c.caption);
    // The driver reports whether a control is hidden while the case says whether it is shown,
    // hence the negation here and in the next four checks.
    EXPECT_EQ(!card.hidden("?GROUP1"), c.metrology);
    EXPECT_EQ(!card.hidden("?BPRED"), c.enterprises);
    EXPECT_EQ(!card.hidden("?BAA1"), c.hospitals);
    EXPECT_EQ(!card.hidden("?RO1:VID"), c.option);
    EXPECT_EQ(!card.hidden("?TAB3"), c.contracts);
    card.press("Отменить");
    EXPECT_EQ(out->response, 2);
}

// The first two cases differ in fromContract alone: organisation 100 with kind 2 shows the
// contracts tab at 0 and hides it at 1, with everything else equal. Kind 4 is the one case with
// the hospital button, and it loses the kind option.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownByKind,
    ::testing::Values(
        KindCase{"Service", "100", "2", 0, "Сервисная, поставщик", true, true, false, true, true},
        KindCase{"ServicePickedForAContract", "100", "2", 1, "Сервисная, поставщик", true, true, false, true,
                 false},
        KindCase{"Supplier", "200", "3", 0, "Сервисная, поставщик", false, true, false, true, true},
        KindCase{"Hospital", "300", "4", 0, "ЛПУ поставщик", false, false, true, false, true},
        KindCase{"Other", "400", "0", 0, "Организация управления", true, false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A contract holds its organisation to the service kind: choosing the second option is undone at
// once, and OK then stores the old kind.
TEST_F(ServiceCard, AServiceOrganisationWithContractsStaysOne)
{
    // One contract is enough to hold the option. It belongs to the organisation through
    // AA17:OOKPO, which carries the organisation's code.
    seed("AA17", {{{"AA17:ID", "H1"}, {"AA17:OOKPO", "100"}, {"AA17:ND", "Д-1"}, {"AA17:DK", "80000"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onCard(out, "100", "2"));
    auto card = driver.window(Change);
    card.choose("?SHEET", 3);
    card.choose("?RO1:VID", 2);
    // The option jumps back to its first choice although the second was just chosen.
    EXPECT_EQ(card.choice("?RO1:VID"), 1);
    card.press("?OK");
    // Organisation 100 has the lowest code, so it is the first row; its kind is still 2.
    EXPECT_EQ(stored("AA_RO1", "RO1:KOKPO", {"RO1:VID"})[0], "2");
}

TEST_F(ServiceCard, ContractsWithAValidityAreListedAndAnExpiredOneIsLightYellow)
{
    seed("AA1", {{{"AA1:ID", "H1"}, {"AA1:OKPO", "777"}, {"AA1:NAME", "Городская больница"}}});
    // Both dates are counted from today, so the first contract has ended and the second is running
    // on whatever day the test is run.
    const std::string future = std::to_string(rt::today() + 100), past = std::to_string(rt::today() - 1);
    // Four contracts, two of them listed. Д-1 ended yesterday, Д-2 runs for another hundred days,
    // Д-3 has no AA17:DK and is left out, and Д-4 belongs to organisation 200.
    seed("AA17",
         {{{"AA17:ID", "H1"}, {"AA17:OOKPO", "100"}, {"AA17:ND", "Д-1"}, {"AA17:DN", "1"}, {"AA17:DK", past}},
          {{"AA17:ID", "H1"},
           {"AA17:OOKPO", "100"},
           {"AA17:ND", "Д-2"},
           {"AA17:DN", "2"},
           {"AA17:DK", future}},
          {{"AA17:ID", "H1"}, {"AA17:OOKPO", "100"}, {"AA17:ND", "Д-3"}, {"AA17:DN", "3"}},
          {{"AA17:ID", "H1"}, {"AA17:OOKPO", "200"}, {"AA17:ND", "Д-4"}, {"AA17:DK", future}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onCard(out, "100", "2"));
    auto card = driver.window(Change);
    // The list stays empty until its tab is chosen, so a check made before that would see no
    // contracts even where there are some.
    EXPECT_EQ(card.rowCount("?Q:BR:4"), 0);
    card.choose("?SHEET", 3);
    ASSERT_EQ(card.rowCount("?Q:BR:4"), 2);
    EXPECT_EQ(card.cell("?Q:BR:4", 1, 1), "Д-1");
    // The contract holds just the hospital's identifier H1; the name in column 5 comes from the
    // AA1 row with that AA1:ID.
    EXPECT_EQ(card.cell("?Q:BR:4", 1, 5), "Городская больница");
    EXPECT_EQ(card.cell("?Q:BR:4", 2, 1), "Д-2");
    // Light yellow with blue in the highest byte: blue 0x80, green and red full. Row 1 is the
    // expired contract, row 2 the running one.
    EXPECT_EQ(card.window().cellStyle(card.number("?Q:BR:4"), 1, 1).background, 0x80FFFF);
    EXPECT_NE(card.window().cellStyle(card.number("?Q:BR:4"), 2, 1).background, 0x80FFFF);
    card.press("Отменить");
}

// Kinds of works and licences are tied by rows in AA_RO1LIZVID, so unmarking a kind has to remove
// its rows there as well as its own mark.
TEST_F(ServiceCard, UnmarkingAKindOfWorksTakesItFromEveryLicence)
{
    seed("AA_RO1VD", {{{"AV:OKPO", "100"}, {"AV:KOD", "1"}}, {{"AV:OKPO", "100"}, {"AV:KOD", "2"}}});
    seed("AA_RO1LIZ", {{{"AL:OKPO", "100"}, {"AL:REGNOM", "Л-1"}, {"AL:DATLIC", "80000"}},
                       {{"AL:OKPO", "100"}, {"AL:REGNOM", "Л-2"}, {"AL:DATLIC", "80001"}}});
    // Kind 1 is included in both licences and kind 2 in Л-2 alone. Each row repeats the licence's
    // number and date, which together with the organisation tell the licences apart.
    seed("AA_RO1LIZVID",
         {{{"ALV:OKPO", "100"}, {"ALV:REGNOM", "Л-1"}, {"ALV:DATLIC", "80000"}, {"ALV:KOD", "1"}},
          {{"ALV:OKPO", "100"}, {"ALV:REGNOM", "Л-2"}, {"ALV:DATLIC", "80001"}, {"ALV:KOD", "1"}},
          {{"ALV:OKPO", "100"}, {"ALV:REGNOM", "Л-2"}, {"ALV:DATLIC", "80001"}, {"ALV:KOD", "2"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onCard(out, "100", "2"));
    auto card = driver.window(Change);
    card.choose("?SHEET", 2);
    // Only the kinds of level 0.
    EXPECT_EQ(card.rowCount("?Q:BR:2"), 2);
    // Kind 1 was marked, so the button unmarks it and takes it out of both Л-1 and Л-2.
    card.choose("?Q:BR:2", 1).press("?BMK");
    // A double click toggles too: the second kind unmarked (and taken from its licence), then marked.
    card.doubleClick("?Q:BR:2", 2).doubleClick("?Q:BR:2", 2);
    // Marks are written as they are toggled: the checks below find the changes although the card
    // is cancelled.
    card.press("Отменить");
    // Kind 2 was unmarked and marked again, so its mark is back and kind 1 is gone.
    EXPECT_EQ(stored("AA_RO1VD", "AV:KOKPO", {"AV:KOD"}), std::vector<std::string>{"2"});
    // Marking kind 2 again does not return it to Л-2, so no row is left: two went with kind 1 and
    // one with the first double click on kind 2.
    EXPECT_TRUE(stored("AA_RO1LIZVID", "ALV:KOKPO", {"ALV:REGNOM", "ALV:KOD"}).empty());
}

TEST_F(ServiceCard, OnlyMarkedWithNothingMarkedIsEmptyAndALicenceWithoutEndIsRed)
{
    seed("S4VIDDOC", {{{"S41:KOD", "1"}, {"S41:NAME", "Лицензия"}}});
    // Л-1 has a document kind but no end date, while Л-2 ends thirty days from today. They are the
    // red and the plain row in the colour checks.
    seed("AA_RO1LIZ", {{{"AL:OKPO", "100"}, {"AL:REGNOM", "Л-1"}, {"AL:DATLIC", "80000"}, {"AL:VID", "1"}},
                       {{"AL:OKPO", "100"},
                        {"AL:REGNOM", "Л-2"},
                        {"AL:DATLIC", "80001"},
                        {"AL:DATENDLIC", std::to_string(rt::today() + 30)}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onCard(out, "100", "2"));
    auto card = driver.window(Change);
    card.choose("?SHEET", 2);
    EXPECT_EQ(card.value("?M"), "0");
    card.check("?M");
    // No marks are seeded in AA_RO1VD, so with ?M on none of the kinds of works qualifies.
    EXPECT_EQ(card.rowCount("?Q:BR:2"), 0);
    // The licence stores the code 1 in AL:VID; the text shown is the S41:NAME of that code.
    EXPECT_EQ(card.cell("?Q:BR:3", 1, 1), "Лицензия");
    // Column 4 is the one that turns red, and here it is the text colour that is checked, not the
    // background.
    EXPECT_EQ(card.window().cellStyle(card.number("?Q:BR:3"), 1, 4).text, Red);
    EXPECT_NE(card.window().cellStyle(card.number("?Q:BR:3"), 2, 4).text, Red);
    card.press("Отменить");
}

// The fill from an enterprise outside the regions leaves the organisation without a region, which
// the tree would not list: OK asks for the region first.
TEST_F(ServiceCard, AnEnterpriseOutsideTheRegionsLeavesNoRegionUntilOneIsChosen)
{
    auto primedName = std::make_shared<std::string>();
    // Stands in for the list of enterprises that ?BPRED opens. It answers as if the user had
    // picked a row: the record of P1PRED is filled and RESPONSE is 1.
    lib::registerProcedure("BRPREDSERT", [primedName] {
        rt::TableCopy& t = table("P1PRED");
        *primedName = fieldText(t, "P1P:NAME");
        // The name has to be read before this line, since clearing the record wipes what the card
        // put there for the list to start from.
        t.record().clear();
        t.record().setText("P1P:OKPO", "555");
        t.record().setText("P1P:NAME", "Завод");
        t.record().setText("P1P:INN", "7701");
        t.record().setText("P1P:REGION", "99");
        glo::thread().RESPONSE = 1;
    });
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onCard(out, "100", "2"));
    auto card = driver.window(Change);
    card.press("?BPRED");
    EXPECT_EQ(*primedName, "Ремсервис");
    EXPECT_EQ(card.value("?SOKPO"), "555");
    // The message is announced before the press that raises it, because the press itself has to
    // get past it.
    driver.expectMessage("Поле \"Регион\" должно быть заполнено", "OK", "Сообщение");
    card.press("?OK");
    driver.verifyScriptDone();
    ASSERT_TRUE(card.isOpen());
    // Read while the card is still open: the refused OK has stored nothing, and the row keeps its
    // old name, code and region 77.
    EXPECT_EQ(storedNow(driver, "AA_RO1", "RO1:KOKPO", {"RO1:NAME", "RO1:OKPO", "RO1:GAI"}).front(),
              "Ремсервис|100|77");
    chooseRegion(driver, card, 1);
    card.press("?OK");
    EXPECT_EQ(out->response, 1);
    // The new code 555 is higher than the other seeded codes, so the changed row is now the last
    // one. The chosen region supplied both 77 and 45.
    EXPECT_EQ(
        stored("AA_RO1", "RO1:KOKPO", {"RO1:NAME", "RO1:OKPO", "RO1:INN", "RO1:GAI", "RO1:OKATO1"}).back(),
        "Завод|555|7701|77|45");
}

// A hospital registered as an organisation is listed on its own tab whatever its region: it needs
// none.
TEST_F(ServiceCard, AHospitalOrganisationNeedsNoRegion)
{
    // The last argument is the region, stored in RO1:GAI; "0" means the organisation has none.
    seed("AA_RO1", {organisation("310", "Больница без региона", "4", "", "0")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onCard(out, "310", "4"));
    auto card = driver.window(Change);
    card.type("?RO1:LNAME", "Больница").press("?OK");
    EXPECT_EQ(out->response, 1);
    // The same OK without a region raises a message for a service organisation in the test above;
    // here there must be none.
    EXPECT_TRUE(driver.messagesShown().empty());
    const auto rows = stored("AA_RO1", "RO1:KOKPO", {"RO1:OKPO", "RO1:LNAME", "RO1:GAI"});
    // Code 310 falls between 300 and 400, so the row is searched for instead of being taken from
    // either end.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "310|Больница|0"), rows.end());
}

TEST_F(ServiceCard, AHospitalHandsItsDetails)
{
    // Names of the fields differ between the tables: AA1:ML is expected in RO1:EML and AA1:WW in
    // RO1:HTML.
    seed("AA1", {{{"AA1:OKPO", "777"},
                  {"AA1:NAME", "Городская больница"},
                  {"AA1:ML", "gb@example.ru"},
                  {"AA1:WW", "gb.example.ru"},
                  {"AA1:GAI", "77"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onCard(out, "300", "4"));
    auto card = driver.window(Change);
    card.press("?BAA1");
    auto list = driver.window("Справочник ЛПУ");
    list.choose("?Q:BR", 1).press("?BSEL");
    card.press("?OK");
    EXPECT_EQ(out->response, 1);
    // The hospital's code replaces 300, so the organisation moves to the end of the key order and
    // is found with back().
    EXPECT_EQ(
        stored("AA_RO1", "RO1:KOKPO", {"RO1:OKPO", "RO1:NAME", "RO1:EML", "RO1:HTML", "RO1:GAI"}).back(),
        "777|Городская больница|gb@example.ru|gb.example.ru|77");
}

} // namespace service_card_test
