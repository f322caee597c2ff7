// The organisation card and its OKVED codes through their windows: a new organisation's provisional
// code, identifier and region, its cancel, the key change that carries its codes, licences and
// contracts along, the refused delete, the captions by kind and the view request.
#include "region/tests/region_fixture.h"

#include "region/card_steps.h"
#include "runtime/data/data_session.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

using namespace regiontest;
using lib::WindowDriver;

namespace organisation_card_test {

// A new organisation's card and the OKVED form opened over it share this title, so a lookup made
// after opening the form has to yield the newer window.
constexpr const char* Insert = "Добавление записи";
constexpr const char* Change = "Редактирование записи";

// Opening a card for a new organisation already stores a record under a provisional code, to which
// OKVED codes can be attached. The tests therefore read the tables after OK, cancel or a kill to
// see what became of that record and its codes.
class OrganisationCard : public RegionFixture {
protected:
    // Rows come in the order of the organisation code, fields joined by "|". An empty field leaves
    // nothing between its bars, so a nameless provisional record reads "x-...||0|45|77|RU".
    static std::vector<std::string> organisations()
    {
        return stored("AA_RO1", "RO1:KOKPO",
                      {"RO1:OKPO", "RO1:NAME", "RO1:VID", "RO1:OKATO1", "RO1:GAI", "RO1:OKCM"});
    }
    static std::vector<std::string> okved()
    {
        return stored("AA_RO1OKV", "AA1ROKV:KOKPO", {"AA1ROKV:OKPO", "AA1ROKV:OKVED"});
    }
    // Opens the card of the stored organisation of that code for the request, as its tree does.
    static rt::Procedure onStored(std::shared_ptr<Outcome> out, std::string code, long request)
    {
        // The code is copied and the outcome shared, because the procedure runs after onStored has
        // returned.
        return [out, code, request] {
            data::TableDirectory("", "AA_RO1", 1, 0);
            rt::TableCopy& t = table("AA_RO1");
            t.record().clear();
            t.record().setText("RO1:OKPO", code);
            // The card works on the record in the buffer, so the read must succeed first; on
            // failure the assertion ends the procedure before the card opens.
            ASSERT_EQ(t.get(t.description().keyIndex("RO1:KOKPO")), 0);
            // Mode 0 is the healthcare kind, matching the organisations these tests seed.
            glo::process().MODE = "0";
            glo::thread().REQUEST = request;
            lib::callProcedure("UPAA_RO1");
            out->response = glo::thread().RESPONSE;
            // The 0 here pairs with the 1 in the call that opened the table above.
            data::TableDirectory("", "AA_RO1", 0, 0);
        };
    }
    // Adds an OKVED code through the card's list and the code's form.
    static void addOkved(WindowDriver& driver, lib::DriverWindow& card, const std::string& code)
    {
        // The Insert key on the list opens the code's form, and its OK stores the code at once,
        // while the card is still open.
        card.key("?Q:BR:1", rt::key::Insert);
        driver.window(Insert).type("?AA1ROKV:OKVED", code).press("?OK");
    }
};

// The region comes from the S2OKATO buffer that the caller fills, as when a tree opens the card
// under a region. Identifier and code are generated, so they are matched by pattern and the final
// row is built from the code the card showed.
TEST_F(OrganisationCard, ANewOrganisationGetsAProvisionalCodeAnIdentifierAndTheRegion)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, "0", {{"S2OKATO", {{"S2:OKATO1", "45"}, {"S2:GAI", "77"}}}},
                        "AA_RO1", {"RO1:OKPO", "RO1:ID"}));
    auto card = driver.window(Insert);
    const std::string provisional = card.value("?RO1:OKPO");
    EXPECT_TRUE(std::regex_match(provisional, std::regex("x-[0-9]+"))) << provisional;
    // The same limit of 11 characters is given to provisionalCode in its own test below.
    EXPECT_LE(provisional.size(), 11u);
    EXPECT_EQ(card.value("?RO1:OKATO1"), "45");
    EXPECT_EQ(card.text("?SORG"), "Организация управления");
    card.type("?RO1:NAME", "Минздрав области");
    card.press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_TRUE(std::regex_match(out->fields["RO1:ID"], std::regex("[0-9A-F]{32}"))) << out->fields["RO1:ID"];
    // The provisional code is kept because no other was typed; RU is filled in by the card, not by
    // the test.
    EXPECT_EQ(organisations(), (std::vector<std::string>{provisional + "|Минздрав области|0|45|77|RU"}));
}

// From the root a new organisation has no region: the tree lists organisations under their region
// only, so the card keeps it until a region is chosen.
TEST_F(OrganisationCard, FromTheRootANewOrganisationIsKeptUntilItHasARegion)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, "1", {{"S2OKATO", {}}}));
    auto card = driver.window(Insert);
    const std::string code = card.value("?RO1:OKPO");
    EXPECT_EQ(card.value("?RO1:OKATO1"), "");
    // The script must know the message before OK is pressed, since it appears during the press.
    driver.expectMessage("Поле \"Регион\" должно быть заполнено", "OK", "Сообщение");
    card.type("?RO1:NAME", "Росгосстрах").press("?OK");
    // The message must really have been shown; an open card alone would not prove why OK was
    // refused.
    driver.verifyScriptDone();
    ASSERT_TRUE(card.isOpen());
    // The focus moves to the region button, so the missing value can be chosen straight away.
    EXPECT_TRUE(card.widget("?BRG")->hasFocus());
    chooseRegion(driver, card, 1);
    card.press("?OK");
    EXPECT_EQ(out->response, 1);
    // Row 1 of the region list supplied both 45 and 77, and the second OK stores the same
    // organisation under its first code.
    EXPECT_EQ(organisations(), (std::vector<std::string>{code + "|Росгосстрах|1|45|77|RU"}));
}

// A district belongs to a region, so with no region set the district button leads through the
// region list first and then the districts of that region.
TEST_F(OrganisationCard, TheDistrictAsksForTheRegionFirstWhenThereIsNone)
{
    // The one district lies in region 40, so the test has to pick row 2 of the region list to
    // reach it.
    seed("S23OKATOR",
         {{{"S23:OKATO1", "40"}, {"S23:GAI", "78"}, {"S23:OKATO2", "262"}, {"S23:NAME", "Адмиралтейский"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, "0", {{"S2OKATO", {}}}));
    auto card = driver.window(Insert);
    card.press("?BRA");
    driver
        .window("ОКАТО - Общероссийский классификатор объектов административно-территориального деления "
                "(регионы)")
        .choose("?List", 2)
        .press("?Select");
    driver
        .window(
            "ОКАТО - Общероссийский классификатор объектов административно-территориального деления (районы)")
        .choose("?List", 1)
        .press("?Select");
    EXPECT_EQ(card.value("?RO1:OKATO1"), "40");
    EXPECT_EQ(card.value("?RO1:OKATO2"), "262");
    // The region alone blanks the district again.
    chooseRegion(driver, card, 1);
    EXPECT_EQ(card.value("?RO1:OKATO1"), "45");
    EXPECT_EQ(card.value("?RO1:OKATO2"), "");
    card.type("?RO1:NAME", "Управление").press("?OK");
    EXPECT_EQ(out->response, 1);
    // The trailing bar with nothing after it is the blanked district: the stored record keeps no
    // district of the former region.
    EXPECT_EQ(stored("AA_RO1", "RO1:KOKPO", {"RO1:OKATO1", "RO1:GAI", "RO1:OKATO2"}),
              std::vector<std::string>{"45|77|"});
}

// The organisation and both OKVED codes are stored while the card is open, so cancel has to remove
// them. The code is typed over after the codes were added, so they must go whichever code they
// stand under by then.
TEST_F(OrganisationCard, CancelLeavesNoRecordAndNoOkvedCodes)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, "0", {{"S2OKATO", {}}}));
    auto card = driver.window(Insert);
    addOkved(driver, card, "85.11");
    addOkved(driver, card, "85.12");
    EXPECT_EQ(card.rowCount("?Q:BR:1"), 2);
    card.type("?RO1:OKPO", "12345678");
    card.press("Отменить");
    // Response 2 is what a cancelled card returns; a saved one returns 1.
    EXPECT_EQ(out->response, 2);
    EXPECT_TRUE(organisations().empty());
    EXPECT_TRUE(okved().empty());
}

// The first OKVED code is added under the provisional code, the second after the real code has
// been typed. Both must end under 12345678, so codes added earlier have to follow the change.
TEST_F(OrganisationCard, ATypedCodeKeepsTheOkvedCodesAttached)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, "0", {{"S2OKATO", {{"S2:OKATO1", "45"}, {"S2:GAI", "77"}}}}));
    auto card = driver.window(Insert);
    addOkved(driver, card, "85.11");
    card.type("?RO1:OKPO", "12345678").type("?RO1:NAME", "Управление");
    addOkved(driver, card, "85.14");
    card.press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(okved(), (std::vector<std::string>{"12345678|85.11", "12345678|85.14"}));
}

// The OKVED form is opened directly, without the card; the organisation's code in the caller's
// buffer is what the new row is attached to.
TEST_F(OrganisationCard, ADuplicateOkvedCodeIsRefused)
{
    seed("AA_RO1", {organisation("555", "Управление", "0")});
    seed("AA_RO1OKV", {{{"AA1ROKV:OKPO", "555"}, {"AA1ROKV:OKVED", "85.11"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1OKV", 1, "0", {{"AA_RO1", {{"RO1:OKPO", "555"}}}}));
    auto form = driver.window(Insert);
    form.type("?AA1ROKV:OKVED", "85.11").press("?OK");
    driver.window("Ошибка при добавлении записи").press(6);
    // Closing the error leaves the form open with the entry unsaved, and cancelling then leaves
    // the seeded row alone.
    EXPECT_TRUE(driver.window(Insert).isOpen());
    driver.window(Insert).press("Отменить");
    EXPECT_EQ(okved(), (std::vector<std::string>{"555|85.11"}));
}

// ---- A program killed with a new organisation's card open -------------------------------------

// The second program of the test below: this test binary run again for this test alone, on the
// first one's data folder. It opens the card of a new organisation, which adds the organisation in
// advance under a provisional code, says so through a file and waits to be killed. Skipped when
// the test binary runs as a whole.
constexpr const char* KilledCardFolder = "YARVEN_KILLED_CARD_FOLDER";

TEST_F(OrganisationCard, KilledProgramOpensANewOrganisationsCard)
{
    // The environment variable carries the first program's data folder and doubles as the sign
    // that this run is the second program.
    const char* shared = std::getenv(KilledCardFolder);
    if (shared == nullptr)
        GTEST_SKIP() << "run by AnOrganisationAKilledProgramAddedInAdvanceLeavesWhenATreeOpens";
    // From here on this program works on the first one's tables, so the organisation its card adds
    // can be seen there after the kill.
    data::SETPATH(shared, "BASE");
    data::SETPATH(shared, "DICT");
    rt::setDataWorkFolder(shared);
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, "0", {{"S2OKATO", {{"S2:OKATO1", "45"}, {"S2:GAI", "77"}}}}));
    // The ready file may be written only once the card is open, because opening it is what adds
    // the organisation. Both programs append the file's name to the folder without a separator, so
    // they must build the path alike.
    ASSERT_TRUE(driver.hasWindow(Insert));
    // The first program removes this one's own folder after the kill.
    std::ofstream(std::string(shared) + "card-ready") << folder;
    // Sixty waits of 1000 ms keep the windows running for about a minute, longer than the 30000 ms
    // the first program waits. If no kill comes, the program still ends by itself.
    for (int second = 0; second < 60; ++second)
        driver.runUntil([] { return false; }, 1000);
}

// A real kill is needed: cancelling or closing the card would run its own clean-up, whereas here
// the provisional record must be left behind for the next tree to remove.
TEST_F(OrganisationCard, AnOrganisationAKilledProgramAddedInAdvanceLeavesWhenATreeOpens)
{
    seed("AA_RO1", {organisation("100", "Минздрав", "0")});
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(KilledCardFolder, QString::fromStdString(folder));
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=OrganisationCard.KilledProgramOpensANewOrganisationsCard"});
    ASSERT_TRUE(program.waitForStarted());
    WindowDriver driver;
    // Waits up to 30 seconds for the ready file. The result is checked only after the kill, so a
    // failed wait does not leave the second program running.
    const bool ready = driver.runUntil([&] { return std::filesystem::exists(folder + "card-ready"); }, 30000);
    program.kill();
    program.waitForFinished();
    ASSERT_TRUE(ready) << program.readAllStandardOutput().toStdString();
    std::string programFolder;
    std::getline(std::ifstream(folder + "card-ready"), programFolder);
    // Deletes the second program's folder only if its name has the expected marker; an empty name,
    // read from a missing or blank file, fails the check, so nothing else is removed.
    if (programFolder.find("yarven-data-") != std::string::npos) {
        // With the error code passed in, a failed deletion is not thrown and does not fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(programFolder, ec);
    }
    const std::vector<std::string> left = organisations();
    ASSERT_EQ(left.size(), 2u);
    // The seeded row has no value in the last field, while the row added by the card has RU.
    // Digits sort before "x", so the seeded one comes first.
    EXPECT_EQ(left[0], "100|Минздрав|0|45|77|");
    EXPECT_TRUE(std::regex_match(left[1], std::regex("x-[0-9]+\\|\\|0\\|45\\|77\\|RU"))) << left[1];

    // The tree of the healthcare organisations removes it as it opens, and shows only the other.
    auto out = std::make_shared<Outcome>();
    driver.start(caller(out, "TRAA_RO11", 0, "0"));
    auto tree = driver.window("Организации");
    // Row 1 is the root and row 2 the region Москва.
    tree.expand("?Q:BR", 2);
    EXPECT_EQ(treeTexts(tree),
              (std::vector<std::string>{"Организации и учреждения здравоохранения", "Москва", "Минздрав"}));
    tree.press("?CLOSE");
    EXPECT_EQ(organisations(), std::vector<std::string>{"100|Минздрав|0|45|77|"});
}

// The counterpart of the killed program: the record is just as provisional, but its card is still
// open in a running program, so the tree's clean-up must spare it. Otherwise the later OK would
// have no record to save.
TEST_F(OrganisationCard, AnOpenCardsOrganisationStaysWhenATreeOpens)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, "0", {{"S2OKATO", {{"S2:OKATO1", "45"}, {"S2:GAI", "77"}}}}));
    auto card = driver.window(Insert);
    const std::string code = card.value("?RO1:OKPO");
    // A tree opened meanwhile by this running program leaves the organisation alone.
    auto out2 = std::make_shared<Outcome>();
    driver.start(caller(out2, "TRAA_RO11", 0, "0"));
    driver.window("Организации").press("?CLOSE");
    card.type("?RO1:NAME", "Минздрав").press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(organisations(), std::vector<std::string>{code + "|Минздрав|0|45|77|RU"});
}

// One kind of organisation with what its card shows: the caption, whether ?GROUP1 is visible, and
// whether the number of hospitals served is.
struct CaptionCase {
    const char* name;
    const char* mode;
    const char* caption;
    bool metrology;
    bool served; // "Число обслуживаемых ЛПУ:" shown
};

class Captions : public OrganisationCard, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, ByTheKindOpenedFor)
{
    const CaptionCase& c = GetParam();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, c.mode, {{"S2OKATO", {}}}));
    auto card = driver.window(Insert);
    EXPECT_EQ(card.text("?SORG"), c.caption);
    EXPECT_EQ(card.hidden("?GROUP1"), !c.metrology);
    EXPECT_EQ(card.hidden("?RO1:NPIPLE"), !c.served);
    // The prompt is a separate control from its entry field, so both have to be hidden together.
    EXPECT_EQ(card.hidden("?RO1:NPIPLE:PROMPT"), !c.served);
    card.press("Отменить");
    EXPECT_TRUE(organisations().empty());
}

// Kinds 3 and 7 look the same, with the general caption. The group is absent for 1 and 4, and the
// served number appears for 0 and 1 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, Captions,
    ::testing::Values(CaptionCase{"Healthcare", "0", "Организация управления", true, true},
                      CaptionCase{"Insurance", "1", "Страховая организация", false, true},
                      CaptionCase{"Supplier", "3", "Прочие организации", true, false},
                      CaptionCase{"Hospital", "4", "ЛПУ", false, false},
                      CaptionCase{"Other", "7", "Прочие организации", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Request 0 opens the card for viewing: the record is shown, OK is hidden, and leaving gives
// response 2.
TEST_F(OrganisationCard, AViewShowsTheRecordWithoutOk)
{
    seed("AA_RO1", {organisation("555", "Управление", "0")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onStored(out, "555", 0));
    auto card = driver.window("Только просмотр");
    EXPECT_EQ(card.value("?RO1:NAME"), "Управление");
    EXPECT_TRUE(card.hidden("?OK"));
    card.press("Отменить");
    EXPECT_EQ(out->response, 2);
}

// A value the field cannot hold is refused or not taken: twenty nines in the number of hospitals
// served (shown "######", stored -1 before), more than the field's 1000 characters of "Доп.
// сведения" (2001 taken and shown, 1000 stored before).
TEST_F(OrganisationCard, TakesNoValueItsFieldsCannotHold)
{
    seed("AA_RO1", {organisation("555", "Управление", "0")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onStored(out, "555", 2));
    auto card = driver.window(Change);
    const std::string tooLarge =
        "Число 99999999999999999999 не помещается в поле \"Число обслуживаемых ЛПУ\"";
    // The same message is expected twice: once when the typed number is taken from the field, and
    // again when OK is pressed with it still there.
    driver.expectMessage(tooLarge, "OK");
    card.type("?RO1:NPIPLE", "99999999999999999999");
    driver.expectMessage(tooLarge, "OK");
    card.press("?OK");
    // The card must survive the refused OK, since the steps below correct the value in it.
    ASSERT_TRUE(driver.hasWindow(Change));
    card.type("?RO1:NPIPLE", "12");
    card.type("?RO1:DOP", std::string(2001, 'd'));
    // Unlike the number, overlong text brings no message: the field stops at 1000 characters, so
    // what is shown equals what is stored.
    EXPECT_EQ(card.value("?RO1:DOP"), std::string(1000, 'd'));
    card.press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(stored("AA_RO1", "RO1:KOKPO", {"RO1:NPIPLE", "RO1:DOP"}),
              std::vector<std::string>{"12|" + std::string(1000, 'd')});
}

// The code is "x-", the clock and the day, cut to the given length. 4320001 and 15 give exactly 11
// characters; 86400001 and 31 would give 12, so the last digit is dropped. Short values are not
// padded: 1 and 1 give "x-11".
TEST(ProvisionalCode, IsTheClockAndTheDayCut)
{
    EXPECT_EQ(region::provisionalCode(4320001, 15, 11), "x-432000115");
    EXPECT_EQ(region::provisionalCode(8640001, 31, 11), "x-864000131");
    EXPECT_EQ(region::provisionalCode(86400001, 31, 11), "x-864000013");
    EXPECT_EQ(region::provisionalCode(1, 1, 11), "x-11");
}

struct KindCase {
    const char* text;
    int number;
};

// The whole text has to be digits: "1a" gives 0, not the 1 that reading its leading digits would
// give. Blank text is 0 too, the healthcare kind.
TEST(KindNumber, DigitsOnlyAnythingElseIsZero)
{
    for (const KindCase& c : {KindCase{"", 0}, KindCase{"0", 0}, KindCase{"3", 3}, KindCase{"12", 12},
                              KindCase{"x", 0}, KindCase{"1a", 0}})
        EXPECT_EQ(region::kindNumber(c.text), c.number) << c.text;
}

// The last argument says whether a blank end is allowed: 100 with end 0 is reversed without it and
// accepted with it. Equal dates pass, as do two blank ones.
TEST(PeriodCheck, EndBeforeStart)
{
    EXPECT_TRUE(region::periodReversed(100, 50, false));
    EXPECT_FALSE(region::periodReversed(100, 100, false));
    EXPECT_TRUE(region::periodReversed(100, 0, false));
    EXPECT_FALSE(region::periodReversed(100, 0, true));
    EXPECT_FALSE(region::periodReversed(0, 0, false));
}

} // namespace organisation_card_test
