// The organisation card and its OKVED codes through their windows: a new organisation's provisional
// code, identifier and region, its cancel, the key change that carries its codes, licences and
// contracts along, the refused delete, the captions by kind and the view request.
#include "region/tests/region_fixture.h"

#include "region/card_steps.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <regex>

using namespace regiontest;
using lib::WindowDriver;

namespace organisation_card_test {

constexpr const char* Insert = "Добавление записи";
constexpr const char* Change = "Редактирование записи";

class OrganisationCard : public RegionFixture {
protected:
    static std::vector<std::string> organisations()
    {
        return stored("AA_RO1", "RO1:KOKPO",
                      {"RO1:OKPO", "RO1:NAME", "RO1:VID", "RO1:OKATO1", "RO1:GAI", "RO1:OKCM"});
    }
    static std::vector<std::string> okved()
    {
        return stored("AA_RO1OKV", "AA1ROKV:KOKPO", {"AA1ROKV:OKPO", "AA1ROKV:OKVED"});
    }
    // Adds an OKVED code through the card's list and the code's form.
    static void addOkved(WindowDriver& driver, lib::DriverWindow& card, const std::string& code)
    {
        card.key("?Q:BR:1", rt::key::Insert);
        driver.window(Insert).type("?AA1ROKV:OKVED", code).press("?OK");
    }
};

TEST_F(OrganisationCard, ANewOrganisationGetsAProvisionalCodeAnIdentifierAndTheRegion)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, "0", {{"S2OKATO", {{"S2:OKATO1", "45"}, {"S2:GAI", "77"}}}},
                        "AA_RO1", {"RO1:OKPO", "RO1:ID"}));
    auto card = driver.window(Insert);
    const std::string provisional = card.value("?RO1:OKPO");
    EXPECT_TRUE(std::regex_match(provisional, std::regex("x-[0-9]+"))) << provisional;
    EXPECT_LE(provisional.size(), 11u);
    EXPECT_EQ(card.value("?RO1:OKATO1"), "45");
    EXPECT_EQ(card.text("?SORG"), "Организация управления");
    card.type("?RO1:NAME", "Минздрав области");
    card.press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_TRUE(std::regex_match(out->fields["RO1:ID"], std::regex("[0-9A-F]{32}"))) << out->fields["RO1:ID"];
    EXPECT_EQ(organisations(), (std::vector<std::string>{provisional + "|Минздрав области|0|45|77|RU"}));
}

TEST_F(OrganisationCard, FromTheRootANewOrganisationHasNoRegion)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, "1", {{"S2OKATO", {}}}));
    auto card = driver.window(Insert);
    const std::string code = card.value("?RO1:OKPO");
    card.type("?RO1:NAME", "Росгосстрах").press("?OK");
    EXPECT_EQ(organisations(), (std::vector<std::string>{code + "|Росгосстрах|1||0|RU"}));
}

TEST_F(OrganisationCard, TheDistrictAsksForTheRegionFirstWhenThereIsNone)
{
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
    card.press("?BRG");
    driver
        .window("ОКАТО - Общероссийский классификатор объектов административно-территориального деления "
                "(регионы)")
        .choose("?List", 1)
        .press("?Select");
    EXPECT_EQ(card.value("?RO1:OKATO1"), "45");
    EXPECT_EQ(card.value("?RO1:OKATO2"), "");
    card.type("?RO1:NAME", "Управление").press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(stored("AA_RO1", "RO1:KOKPO", {"RO1:OKATO1", "RO1:GAI", "RO1:OKATO2"}),
              std::vector<std::string>{"45|77|"});
}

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
    EXPECT_EQ(out->response, 2);
    EXPECT_TRUE(organisations().empty());
    EXPECT_TRUE(okved().empty());
}

TEST_F(OrganisationCard, ATypedCodeKeepsTheOkvedCodesAttached)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1", 1, "0", {{"S2OKATO", {}}}));
    auto card = driver.window(Insert);
    addOkved(driver, card, "85.11");
    card.type("?RO1:OKPO", "12345678").type("?RO1:NAME", "Управление");
    addOkved(driver, card, "85.14");
    card.press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(okved(), (std::vector<std::string>{"12345678|85.11", "12345678|85.14"}));
}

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
    EXPECT_TRUE(driver.window(Insert).isOpen());
    driver.window(Insert).press("Отменить");
    EXPECT_EQ(okved(), (std::vector<std::string>{"555|85.11"}));
}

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
    EXPECT_EQ(card.hidden("?RO1:NPIPLE:PROMPT"), !c.served);
    card.press("Отменить");
    EXPECT_TRUE(organisations().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Captions,
    ::testing::Values(CaptionCase{"Healthcare", "0", "Организация управления", true, true},
                      CaptionCase{"Insurance", "1", "Страховая организация", false, true},
                      CaptionCase{"Supplier", "3", "Прочие организации", true, false},
                      CaptionCase{"Hospital", "4", "ЛПУ", false, false},
                      CaptionCase{"Other", "7", "Прочие организации", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrganisationCard, AViewShowsTheRecordWithoutOk)
{
    seed("AA_RO1", {organisation("555", "Управление", "0")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start([out] {
        data::TableDirectory("", "AA_RO1", 1, 0);
        rt::TableCopy& t = table("AA_RO1");
        t.record().clear();
        t.record().setText("RO1:OKPO", "555");
        ASSERT_EQ(t.get(t.description().keyIndex("RO1:KOKPO")), 0);
        glo::process().MODE = "0";
        glo::thread().REQUEST = 0;
        lib::callProcedure("UPAA_RO1");
        out->response = glo::thread().RESPONSE;
    });
    auto card = driver.window("Только просмотр");
    EXPECT_EQ(card.value("?RO1:NAME"), "Управление");
    EXPECT_TRUE(card.hidden("?OK"));
    card.press("Отменить");
    EXPECT_EQ(out->response, 2);
}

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

TEST(KindNumber, DigitsOnlyAnythingElseIsZero)
{
    for (const KindCase& c : {KindCase{"", 0}, KindCase{"0", 0}, KindCase{"3", 3}, KindCase{"12", 12},
                              KindCase{"x", 0}, KindCase{"1a", 0}})
        EXPECT_EQ(region::kindNumber(c.text), c.number) << c.text;
}

TEST(PeriodCheck, EndBeforeStart)
{
    EXPECT_TRUE(region::periodReversed(100, 50, false));
    EXPECT_FALSE(region::periodReversed(100, 100, false));
    EXPECT_TRUE(region::periodReversed(100, 0, false));
    EXPECT_FALSE(region::periodReversed(100, 0, true));
    EXPECT_FALSE(region::periodReversed(0, 0, false));
}

} // namespace organisation_card_test
