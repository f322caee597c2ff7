// The certifying organisations: the card UPPP2ORGAN with its OKVED list, the list BRP2ORGAN, and
// the price dictionaries BRS9PC, BRSVAL and BRS4SP1 with their forms.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/warnings/warning_content.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

using namespace cataloguetest;

namespace {

// Extra pairs go after the number and the name, so organisation(4, "X", {{"P2R:OKPO", "44"}})
// gives three pairs. A field that is not passed is not in the row at all, which is why the user
// field reads back empty for seeded organisations.
Values organisation(int number, const std::string& name, Values more = {})
{
    Values v = {{"P2R:SYSNUM", std::to_string(number)}, {"P2R:NAME", name}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

class Organisations : public CatalogueFixture {
protected:
    // Number 0 starts the procedure with an empty buffer and no key to read by, as for a new
    // organisation. Any other number primes P2R:SYSNUM and reads by P2R:KSYSNUM, so the record
    // must have been seeded first.
    void open(const char* procedure, long request, int number)
    {
        Values buffer;
        if (number)
            buffer = {{"P2R:SYSNUM", std::to_string(number)}};
        driver.start(call(out, {.procedure = procedure,
                                .request = request,
                                .label = "P2ORGAN",
                                .buffer = buffer,
                                .readBy = number ? "P2R:KSYSNUM" : "",
                                .read = {"P2R:SYSNUM"}}));
    }
    // Each stored record becomes one string with its fields joined by bars. An empty last field
    // still leaves its bar, as in "4|44|Орган по сертификации|", so the expected strings must keep
    // it.
    static std::vector<std::string> organisations()
    {
        return stored("P2ORGAN", "P2R:KSYSNUM", {"P2R:SYSNUM", "P2R:OKPO", "P2R:NAME", "P2R:USERID"});
    }
    static std::vector<std::string> codes()
    {
        return stored("P5OKVEDO", "P5VEDO:KID", {"P5VEDO:SYSPR", "P5VEDO:OKVED"});
    }
    // The tests look at the response only after driver.run(), when the started procedure has come
    // to its end.
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(Organisations, ANewOrganisationIsSavedWithNAndItsNumberAsOkpo)
{
    // The seeded number 4 makes the expected number of the new organisation 5, and its OKPO is
    // that number behind an N, "N5". The seeded row has no user, so the name in the last column
    // can only come from saving the new one.
    seed("P2ORGAN", {organisation(4, "Орган по сертификации", {{"P2R:OKPO", "44"}})});
    open("UPPP2ORGAN", 1, 0);
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?P2R:OKPO"), "N5");
    form.type("?P2R:NAME", "Испытательный центр").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(organisations(),
              (std::vector<std::string>{"4|44|Орган по сертификации|", "5|N5|Испытательный центр|Иванов"}));
}

TEST_F(Organisations, CancelOfANewOrganisationRemovesItWithItsOkvedCodes)
{
    // Takes the place of the OKVED dictionary: it leaves 71.20 in the record of S11OKVED and
    // answers 1, the response of a completed choice. It has to be registered before the code's
    // form asks for it.
    lib::registerProcedure("BRS11OKVED", [] {
        table("S11OKVED").record().setText("S11V:OKVED", "71.20");
        glo::thread().RESPONSE = 1;
    });
    open("UPPP2ORGAN", 1, 0);
    auto form = driver.window("Добавление записи");
    // The code is added while the organisation itself is not yet confirmed. Its form bears the
    // same title as the card, so the card's handle is taken before the Insert key and the code's
    // handle after it.
    form.key("?Q:BR:1", rt::key::Insert);
    auto code = driver.window("Добавление записи");
    code.press("?BUTTON3");
    code.press("?OK");
    // Without this check the empty tables at the end would prove little: the code has to be in the
    // list before Cancel for its removal to be seen.
    EXPECT_EQ(column(form, "?Q:BR:1"), std::vector<std::string>{"71.20"});
    form.press("?Cancel");
    driver.run();
    EXPECT_TRUE(organisations().empty());
    EXPECT_TRUE(codes().empty());
}

struct LicenceDateCase {
    const char* name;
    int begin, end; // days from today; 0: none
    // An empty message means that OK accepts the dates. Otherwise it is the exact text that OK
    // must show while it leaves the form open.
    std::string message;
    // Looked at only when there is a message.
    std::string focus;
};

class OrganisationDates : public Organisations, public ::testing::WithParamInterface<LicenceDateCase> {};

TEST_P(OrganisationDates, OkChecksTheLicenceDates)
{
    const LicenceDateCase& c = GetParam();
    // Read once and captured by value, so both dates count from the same day even if midnight
    // passes during the test.
    const auto today = rt::today();
    // Offsets are whole days added to today's number, so the cases do not age. Zero gives an empty
    // string and therefore cannot mean today itself.
    auto day = [today](int offset) {
        return offset ? rt::formatValue(std::to_string(today + offset), "@d6.b") : std::string();
    };
    seed("P2ORGAN", {organisation(2, "Центр", {{"P2R:OKPO", "22"}})});
    open("UPPP2ORGAN", 2, 2);
    auto form = driver.window("Редактирование записи");
    form.type("?P2R:DATLIC", day(c.begin)).type("?P2R:DATENDLIC", day(c.end));
    // The message comes up during the press of OK, so it has to be announced before that press.
    if (!c.message.empty())
        driver.expectMessage(c.message, "OK");
    form.press("?OK");
    // A refusal leaves the form open with the cursor in the field at fault. Cancel then closes it,
    // since the procedure would otherwise still be waiting for the user at driver.run().
    if (!c.message.empty()) {
        EXPECT_TRUE(form.isOpen());
        EXPECT_TRUE(form.widget(c.focus)->hasFocus());
        form.press("?Cancel");
    }
    driver.run();
    // 1 is the answer of a saved card. 2 comes from the Cancel that ends each refused case.
    EXPECT_EQ(out->response, c.message.empty() ? 1 : 2);
}

// With begin 10 and end 5 the end is earlier, so the focus goes to the end date. With begin 0 and
// end 5 there is an end but no begin, so it goes to the begin date. A begin without an end is
// accepted, and so is 5 followed by 10.
INSTANTIATE_TEST_SUITE_P(
    Organisations, OrganisationDates,
    ::testing::Values(LicenceDateCase{"EndBeforeBegin", 10, 5, "Ош: Дата окончания меньше начала!",
                                      "?P2R:DATENDLIC"},
                      LicenceDateCase{"EndWithoutBegin", 0, 5, "Ош: Дата нет начала!", "?P2R:DATLIC"},
                      LicenceDateCase{"NoEnd", 10, 0, "", ""},
                      LicenceDateCase{"EndAfterBegin", 5, 10, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Organisations, AtARegionTheListChoosesNothingAndTheCardAndItsCodesWriteNothing)
{
    seed("P2ORGAN", {organisation(3, "Лаборатория", {{"P2R:OKPO", "33"}})});
    seed("P5OKVEDO", {{{"P5VEDO:SYSPR", "3"}, {"P5VEDO:OKVED", "72.19"}}});
    // Set after the seeding and before the start, so that the list and the card it opens both run
    // at this level.
    glo::process().LEVEL = "REGION";
    driver.start(call(out, {.procedure = "BRP2ORGAN", .request = 4, .label = "P2ORGAN"}));
    auto list = driver.window("Все предприятия");
    // Request 4 is select mode, in which the price lists below do show their ?Select. Here the
    // level takes the button away, while ?Insert stays visible and has to be tried by pressing it.
    EXPECT_TRUE(list.hidden("?Select"));
    EXPECT_FALSE(list.hidden("?Insert"));
    // The same ?Change that edits elsewhere opens the card for viewing here, under another title
    // and without ?OK.
    list.choose("?List", 1).press("?Change");
    auto card = driver.window("Просмотр");
    EXPECT_TRUE(card.hidden("?OK"));
    // A row is chosen first so that the Delete key has a code to act on. The unchanged "3|72.19"
    // at the end then shows that the key did nothing.
    card.choose("?Q:BR:1", 1);
    card.key("?Q:BR:1", rt::key::Delete);
    card.key("?Q:BR:1", rt::key::Insert);
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    card.press("?Cancel");
    // The button can be pressed but opens no form. The tables are compared at the end as well, in
    // case something were written without a window.
    list.press("?Insert");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    list.press("?Close");
    driver.run();
    EXPECT_EQ(organisations(), std::vector<std::string>{"3|33|Лаборатория|"});
    EXPECT_EQ(codes(), std::vector<std::string>{"3|72.19"});
}

TEST_F(Organisations, DeleteIsRefusedWhileAConformityCertificateNamesTheIssuer)
{
    seed("P2ORGAN", {organisation(6, "Орган", {{"P2R:OKPO", "66"}})});
    // The certificate points to organisation 6 through PR1:SYSPRVID. This is the link that has to
    // hold back the delete.
    seed("PP1SERT", {{{"PR1:ID", "1"}, {"PR1:SYSPRVID", "6"}}});
    driver.start(call(out, {.procedure = "BRP2ORGAN", .label = "P2ORGAN"}));
    auto list = driver.window("Все предприятия");
    EXPECT_TRUE(list.hidden("?Select"));
    list.choose("?List", 1);
    // The question is answered with OK, so the user does agree to the delete. The record survives
    // only because the warning about broken links comes after it.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    list.press("?Delete");
    auto warning = driver.window("Разрушение связей при удалении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "13");
    warning.press(6);
    list.press("?Close");
    driver.run();
    EXPECT_EQ(organisations(), std::vector<std::string>{"6|66|Орган|"});
}

// ---- The price dictionaries.

struct PriceListCase {
    const char* name;
    std::string procedure, label, title, field, key;
    // At least two values are needed, because the test primes and expects the second one,
    // values[1]. The list's order matters too: it makes values[1] row 2.
    std::vector<std::string> values; // stored, in the list's order
};

class PriceLists : public CatalogueFixture, public ::testing::WithParamInterface<PriceListCase> {};

TEST_P(PriceLists, SelectModeOpensOnThePrimedValueAndChoosesIt)
{
    const PriceListCase& c = GetParam();
    std::vector<Values> rows;
    for (const std::string& v : c.values)
        rows.push_back({{c.field, v}});
    seed(c.label, rows);
    auto out = std::make_shared<Outcome>();
    // The buffer is primed with the second value and read by the case's key, as a calling form
    // does with the value it already holds.
    driver.start(call(out, {.procedure = c.procedure,
                            .request = 4,
                            .label = c.label,
                            .buffer = {{c.field, c.values[1]}},
                            .readBy = c.key,
                            .read = {c.field}}));
    auto w = driver.window(c.title);
    EXPECT_FALSE(w.hidden("?Select"));
    // Rows count from 1, so values[1] is row 2. No row is chosen before ?Select: the value
    // returned at the end can only be the one the list opened on.
    EXPECT_EQ(w.choice("?List"), 2);
    w.press("?Select");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields[c.field], c.values[1]);
}

// The values are given in ascending order, as the lists are expected to show them. Seeding them in
// another order would break the link between values[1] and row 2.
INSTANTIATE_TEST_SUITE_P(
    Prices, PriceLists,
    ::testing::Values(PriceListCase{"PriceAttributes",
                                    "BRS9PC",
                                    "S9PC",
                                    "Признаки цены",
                                    "PC:PRC",
                                    "PC:KPRC",
                                    {"Оптовая", "Розничная", "Тендерная"}},
                      PriceListCase{
                          "Currencies", "BRSVAL", "SVAL", "Валюта", "V:VL", "V:KVL", {"EUR", "RUB", "USD"}},
                      PriceListCase{"States",
                                    "BRS4SP1",
                                    "S4SP",
                                    "Справочник состояния производства",
                                    "S4S:KOD",
                                    "S4S:KKOD",
                                    {"1", "2", "7"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueFixture, StatesOfProductionAreNumberedOneThenTheHighestPlusOne)
{
    auto out = std::make_shared<Outcome>();
    // The first pass finds an empty table and gets 1, the second finds 1 as the highest and gets
    // 2. Each pass runs to its end before the next begins, so the second form sees the first one's
    // record.
    for (const char* name : {"Серийное", "Снято с производства"}) {
        driver.start(call(out, {.procedure = "UPS4SP", .request = 1, .label = "S4SP"}));
        driver.window("Добавление записи").type("?S4S:NAME", name).press("?OK");
        driver.run();
    }
    EXPECT_EQ(stored("S4SP", "S4S:KKOD", {"S4S:KOD", "S4S:NAME"}),
              (std::vector<std::string>{"1|Серийное", "2|Снято с производства"}));
}

struct PriceRightsCase {
    const char* name;
    std::string procedure, label, key, field, value;
    bool dict, sert; // the user's rights
    // True when the form must open and save one record, false when it must not open at all.
    bool adds;
};

class PriceRights : public CatalogueFixture, public ::testing::WithParamInterface<PriceRightsCase> {};

TEST_P(PriceRights, EachFormNeedsTheRightOfItsArea)
{
    const PriceRightsCase& c = GetParam();
    // A right is held as the text "1" and its lack as an empty text. Both are set in every case,
    // so nothing depends on what the fixture gave the user.
    glo::currentGroup().DICT = c.dict ? "1" : "";
    glo::currentGroup().SERT = c.sert ? "1" : "";
    auto out = std::make_shared<Outcome>();
    driver.start(call(out, {.procedure = c.procedure, .request = 1, .label = c.label}));
    // Without the right no window is looked for: the procedure has to return by itself, with the
    // response 0 and an empty table. With the right, typing the one field and pressing OK is
    // enough to save.
    if (c.adds)
        driver.window("Добавление записи").type("?" + c.field, c.value).press("?OK");
    driver.run();
    EXPECT_EQ(out->response, c.adds ? 1 : 0);
    EXPECT_EQ(stored(c.label, c.key, {c.field}).size(), c.adds ? 1u : 0u);
}

// Each right is tried alone, so a form that accepted either of them would fail. UPS9PC opens with
// DICT and not with SERT, UPSVAL the other way round, and UPS4SP does not open with DICT alone.
INSTANTIATE_TEST_SUITE_P(Prices, PriceRights,
                         ::testing::Values(PriceRightsCase{"PriceAttributeWithDict", "UPS9PC", "S9PC",
                                                           "PC:KPRC", "PC:PRC", "Оптовая", true, false, true},
                                           PriceRightsCase{"PriceAttributeWithSert", "UPS9PC", "S9PC",
                                                           "PC:KPRC", "PC:PRC", "Оптовая", false, true,
                                                           false},
                                           PriceRightsCase{"CurrencyWithSert", "UPSVAL", "SVAL", "V:KVL",
                                                           "V:VL", "RUB", false, true, true},
                                           PriceRightsCase{"CurrencyWithDict", "UPSVAL", "SVAL", "V:KVL",
                                                           "V:VL", "RUB", true, false, false},
                                           PriceRightsCase{"StateWithDict", "UPS4SP", "S4SP", "S4S:KKOD",
                                                           "S4S:NAME", "Серийное", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueFixture, AtARegionDeleteInAPriceListWritesNothing)
{
    seed("SVAL", {{{"V:VL", "RUB"}}});
    glo::process().LEVEL = "REGION";
    auto out = std::make_shared<Outcome>();
    driver.start(call(out, {.procedure = "BRSVAL", .label = "SVAL"}));
    auto w = driver.window("Валюта");
    // The button stays visible at a region, so its being hidden cannot be what protects the
    // record. It is pressed on a chosen row, and the row has to be there afterwards.
    EXPECT_FALSE(w.hidden("?Delete"));
    w.choose("?List", 1).press("?Delete");
    w.press("?Close");
    driver.run();
    EXPECT_EQ(stored("SVAL", "V:KVL", {"V:VL"}), std::vector<std::string>{"RUB"});
}

} // namespace
