// The enterprise card UPP1PRED and its twin UPAPRED, the OKVED form UPP5OKVED reached through the
// card's list, and the selection list BRAPRED.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/warnings/warning_content.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

#include <span>

using namespace cataloguetest;

namespace {

// Sets the number and name and appends whatever else the test needs. Fields not named stay blank,
// which the tests of the default OKPO rely on.
Values enterprise(int number, const std::string& name, Values more = {})
{
    Values v = {{"P1P:SYSPR", std::to_string(number)}, {"P1P:NAME", name}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// Runs either card through one open() and checks the result in the P1PRED register, where both of
// them write.
class EnterpriseCard : public CatalogueFixture {
protected:
    // The card by name with the request on the enterprise of that number (0: a blank buffer).
    void open(const char* procedure, long request, int number, std::vector<std::string> read = {},
              std::string readFrom = {})
    {
        // The twin works on the same register under the label APRED with the prefix APR:, so
        // label, buffer field and key all follow from the procedure name.
        const bool twin = std::string(procedure) == "UPAPRED";
        const std::string p = twin ? "APR:" : "P1P:";
        Values buffer;
        // With number 0 both the buffer and the key stay empty, so no record is read before the
        // call. That is the way to start an insertion.
        if (number)
            buffer = {{p + "SYSPR", std::to_string(number)}};
        driver.start(call(out, {.procedure = procedure,
                                .request = request,
                                .label = twin ? "APRED" : "P1PRED",
                                .buffer = buffer,
                                .readBy = number ? p + "KSYSPR" : "",
                                .read = std::move(read),
                                .readFrom = std::move(readFrom)}));
    }

    // One text per row, joined by bars in the order listed: "125||Фирма||" has a blank OKPO, user
    // and mark.
    static std::vector<std::string> enterprises()
    {
        return stored("P1PRED", "P1P:KSYSPR", {"P1P:SYSPR", "P1P:OKPO", "P1P:NAME", "P1P:USERID", "P1P:DEL"});
    }
    static std::vector<std::string> codes()
    {
        return stored("P5OKVED", "P5VED:KID", {"P5VED:SYSPR", "P5VED:OKVED"});
    }

    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(EnterpriseCard, ANewEnterpriseInAnEmptyRegisterIsNumberOneWithOkpoN1)
{
    // Request 1 inserts, 2 changes and 0 only views; the window title differs accordingly.
    open("UPP1PRED", 1, 0);
    auto form = driver.window("Добавление записи");
    // The default is the letter N followed by the enterprise number. The register is empty, the
    // new number is 1, and the value stands in the form before anything is typed.
    EXPECT_EQ(form.value("?P1P:OKPO"), "N1");
    form.type("?P1P:NAME", "Завод медицинской техники").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    // The user was not typed but stamped on saving, and the mark stays blank.
    EXPECT_EQ(enterprises(), std::vector<std::string>{"1|N1|Завод медицинской техники|Иванов|"});
}

TEST_F(EnterpriseCard, ABlankOkpoShowsTheDefaultInAViewAndCancelWritesNothing)
{
    seed("P1PRED", {enterprise(125, "Фирма")});
    open("UPP1PRED", 0, 125);
    auto form = driver.window("Просмотр");
    // N125 is made for display from the number 125. The stored OKPO remains blank, as the last
    // check shows.
    EXPECT_EQ(form.value("?P1P:OKPO"), "N125");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(enterprises(), std::vector<std::string>{"125||Фирма||"});
}

TEST_F(EnterpriseCard, OkWithABlankFullNameStaysOnItWithoutAMessage)
{
    open("UPP1PRED", 1, 0);
    auto form = driver.window("Добавление записи");
    // No message is expected from the driver here: the form simply stays open, and has to be
    // cancelled for the call to end.
    form.press("?OK");
    EXPECT_TRUE(form.isOpen());
    form.press("?Cancel");
    driver.run();
    EXPECT_TRUE(enterprises().empty());
}

// user and daysAgo set the scene: who presses OK, and how old the seeded stamp is. storedUser and
// stampedToday are what must be found afterwards. The name becomes part of the test name, so it
// may hold only letters and digits.
struct StampCase {
    const char* name;
    const char* user;
    int daysAgo;
    const char* storedUser;
    bool stampedToday;
};

class EnterpriseStamp : public EnterpriseCard, public ::testing::WithParamInterface<StampCase> {};

TEST_P(EnterpriseStamp, OkStampsTheDayAndUserOnlyWhenTheyChange)
{
    // Taken once, so the seeded day and the expected day are counted from the same number.
    const auto today = rt::today();
    seed("P1PRED", {enterprise(3, "Фирма",
                               {{"P1P:OKPO", "123"},
                                {"P1P:USERID", "Иванов"},
                                {"P1P:DAT", std::to_string(today - GetParam().daysAgo)}})});
    // The current user is replaced before the card opens, while the seeded row keeps the earlier
    // one.
    glo::currentUser().USERID = GetParam().user;
    open("UPP1PRED", 2, 3);
    // Nothing is typed, so any change in the row comes from the stamp alone.
    driver.window("Редактирование записи").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    const auto stamp = stored("P1PRED", "P1P:KSYSPR", {"P1P:USERID", "P1P:DAT"});
    // Guards the stamp[0] below, which would be out of range if the row were gone.
    ASSERT_EQ(stamp.size(), 1u);
    // For SameUserLaterDay the row is seeded with today less 3 and must come back with today. For
    // SameUserSameDay both days are equal, so the stamp reads the same as before.
    const std::string day = std::to_string(GetParam().stampedToday ? today : today - GetParam().daysAgo);
    EXPECT_EQ(stamp[0], std::string(GetParam().storedUser) + "|" + day);
}

INSTANTIATE_TEST_SUITE_P(Enterprises, EnterpriseStamp,
                         ::testing::Values(StampCase{"SameUserSameDay", "Иванов", 0, "Иванов", true},
                                           StampCase{"AnotherUser", "Петров", 0, "Петров", true},
                                           StampCase{"SameUserLaterDay", "Иванов", 3, "Иванов", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnterpriseCard, TheTwinLeavesTheNumberInTheEnterpriseBufferAndKeepsTheMark)
{
    seed("P1PRED",
         {enterprise(7, "Поставщик", {{"P1P:OKPO", "77"}, {"P1P:DEL", "1"}, {"P1P:SYSPRNEW", "9"}})});
    // The card works on APRED, yet the number is read from the P1PRED record afterwards: the
    // caller finds the enterprise in that buffer too.
    open("UPAPRED", 2, 7, {"P1P:SYSPR"}, "P1PRED");
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.text("?APR:EADDR:PROMPT"), "Address:");
    // The mark has no control on this form, so saving has to carry it over from the record that
    // was read.
    EXPECT_FALSE(form.window().controlNumber("?APR:DEL"));
    form.type("?APR:LNAME", "Пост").press("?OK");
    driver.run();
    EXPECT_EQ(out->fields["P1P:SYSPR"], "7");
    // Only the short name was typed. The mark and SYSPRNEW must survive the save unchanged, hence
    // "Пост|1|9".
    EXPECT_EQ(stored("P1PRED", "P1P:KSYSPR", {"P1P:LNAME", "P1P:DEL", "P1P:SYSPRNEW"}),
              std::vector<std::string>{"Пост|1|9"});
}

TEST_F(EnterpriseCard, OkvedCodesAreAddedThroughTheListKeysAndADuplicateIsRefused)
{
    seed("P1PRED", {enterprise(4, "Фирма", {{"P1P:OKPO", "44"}})});
    seed("P5OKVED", {{{"P5VED:SYSPR", "4"}, {"P5VED:OKVED", "33.10"}}});
    auto chosen = std::make_shared<std::string>("26.60");
    // Plays the list of codes: leaves the chosen code in the S11OKVED record and answers 1. It
    // looks at *chosen on each call, so the second insertion can return a code the enterprise
    // already has.
    lib::registerProcedure("BRS11OKVED", [chosen] {
        table("S11OKVED").record().setText("S11V:OKVED", *chosen);
        glo::thread().RESPONSE = 1;
    });
    open("UPP1PRED", 2, 4);
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(column(form, "?Q:BR:1"), std::vector<std::string>{"33.10"});
    form.key("?Q:BR:1", rt::key::Insert);
    auto code = driver.window("Добавление записи");
    code.press("?OK"); // blank: stays open
    EXPECT_TRUE(code.isOpen());
    code.press("?LookupOkved").press("?OK");
    // The list is ordered by code, so the new 26.60 stands above 33.10.
    EXPECT_EQ(column(form, "?Q:BR:1"), (std::vector<std::string>{"26.60", "33.10"}));

    *chosen = "33.10";
    form.key("?Q:BR:1", rt::key::Insert);
    auto again = driver.window("Добавление записи");
    again.press("?LookupOkved").press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    // The warning is recognised by its number and not by its wording. Its controls are reached by
    // number, not by name.
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(6);
    // Refusing the duplicate does not close the form, so the user could choose another code. Here
    // it is cancelled instead.
    EXPECT_TRUE(again.isOpen());
    again.press("?Cancel");
    // The card is cancelled, yet 26.60 stays in the table below: a code is written when its own
    // form is saved and does not wait for the card.
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(codes(), (std::vector<std::string>{"4|26.60", "4|33.10"}));
}

TEST_F(EnterpriseCard, CodedLookupsPrimeTheirListAndCopyBackOnlyAChoice)
{
    // ZZ has no row in S1OKSM, while region 77 has one in S2OKATO. So the lookups are tried with
    // both an unknown and a known code.
    seed("P1PRED",
         {enterprise(4, "Фирма",
                     {{"P1P:OKPO", "44"}, {"P1P:KFC", "1634"}, {"P1P:REGION", "77"}, {"P1P:OKCM", "ZZ"}})});
    seed("S2OKATO", {{{"S2:OKATO1", "45"}, {"S2:GAI", "77"}, {"S2:NAME", "Москва"}},
                     {{"S2:OKATO1", "40"}, {"S2:GAI", "78"}, {"S2:NAME", "Санкт-Петербург"}}});
    // All three registered lists write to this one vector, so it also records the order in which
    // the buttons were pressed.
    auto primed = std::make_shared<std::vector<std::string>>();
    lib::registerProcedure("BRS11KFC", [primed] {
        primed->push_back(fieldText(table("S11KFC"), "S11K:KOD"));
        glo::thread().RESPONSE = 2;
    });
    lib::registerProcedure("BRS1OKSM", [primed] {
        // The brackets make a blank visible: an unknown country code primes its list with nothing,
        // giving "[]".
        primed->push_back("[" + fieldText(table("S1OKSM"), "S1:A2") + "]");
        glo::thread().RESPONSE = 2;
    });
    lib::registerProcedure("BRS2OKATO", [primed] {
        primed->push_back(fieldText(table("S2OKATO"), "S2:NAME"));
        // Sets only the region code and leaves the old name in the record, so the new name on the
        // card has to come from looking the code up again.
        table("S2OKATO").record().setText("S2:GAI", "78");
        glo::thread().RESPONSE = 1;
    });
    open("UPP1PRED", 2, 4);
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value("?S2:NAME"), "Москва");
    form.press("?BKFC").press("?BUTTON5").press("?BUTTON5:2");
    EXPECT_EQ(*primed, (std::vector<std::string>{"163", "[]", "Москва"}));
    // The list was primed with 163, but it answered 2, so the field keeps its full 1634. ZZ
    // survives for the same reason, even though its list was primed with a blank.
    EXPECT_EQ(form.value("?P1P:KFC"), "1634");
    EXPECT_EQ(form.value("?P1P:OKCM"), "ZZ");
    EXPECT_EQ(form.value("?P1P:REGION"), "78");
    EXPECT_EQ(form.value("?S2:NAME"), "Санкт-Петербург");
    form.press("?Cancel");
    driver.run();
}

struct LevelCase {
    const char* level;
    bool edits;
};

class EnterpriseLevels : public EnterpriseCard, public ::testing::WithParamInterface<LevelCase> {};

// The same change request opens an editable card at the centre and a view elsewhere, and the OKVED
// list follows the card: its keys work only where the card can be edited.
TEST_P(EnterpriseLevels, OnlyTheCentreEditsTheCardAndItsCodes)
{
    seed("P1PRED", {enterprise(4, "Фирма", {{"P1P:OKPO", "44"}})});
    seed("P5OKVED", {{{"P5VED:SYSPR", "4"}, {"P5VED:OKVED", "33.10"}}});
    glo::process().LEVEL = GetParam().level;
    open("UPP1PRED", 2, 4);
    auto form = driver.window(GetParam().edits ? "Редактирование записи" : "Просмотр");
    EXPECT_EQ(form.hidden("?OK"), !GetParam().edits);
    form.choose("?Q:BR:1", 1);
    if (GetParam().edits) {
        // The answer is given to the driver before the key is pressed, because the question comes
        // up while the key is being handled.
        driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                             "Подтвердите удаление");
        form.key("?Q:BR:1", rt::key::Delete);
    } else {
        // No answer is arranged here: neither key may bring up a question or a form.
        form.key("?Q:BR:1", rt::key::Delete);
        form.key("?Q:BR:1", rt::key::Insert);
        EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    }
    form.press("?Cancel");
    driver.run();
    // Where editing is allowed the code is gone although the card was cancelled, since the list
    // deletes at once. Elsewhere it is still there.
    EXPECT_EQ(codes().empty(), GetParam().edits);
}

INSTANTIATE_TEST_SUITE_P(Enterprises, EnterpriseLevels,
                         ::testing::Values(LevelCase{"CENTER", true}, LevelCase{"CENTER1", false},
                                           LevelCase{"REGION", false}),
                         [](const auto& info) { return std::string(info.param.level); });

// ---- BRAPRED.

class EnterpriseSelection : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // Only Альфа has an address, only Бета is liquidated and only Гамма is marked as deleted,
        // so each test can tell by the row which rule was at work.
        seed("P1PRED", {enterprise(1, "Альфа", {{"P1P:LNAME", "А"}, {"P1P:ADDR", "Тверская улица"}}),
                        enterprise(2, "Бета", {{"P1P:LNAME", "Б"}, {"P1P:NUMLIC", "Л-5"}}),
                        enterprise(3, "Гамма", {{"P1P:LNAME", "Г"}, {"P1P:DEL", "1"}})});
    }
    // The before function runs inside the started call, just ahead of the procedure, which lets a
    // test bind a formula procedure there. Both functions are captured by value, since they run
    // after open() has its arguments no longer at hand.
    void open(
        int primed, std::function<void()> before = [] {})
    {
        driver.start([before, run = call(out, {.procedure = "BRAPRED",
                                               .request = 4,
                                               .label = "APRED",
                                               .buffer = {{"APR:SYSPR", std::to_string(primed)}},
                                               .readBy = "APR:KSYSPR",
                                               .read = {"APR:SYSPR"}})] {
            before();
            run();
        });
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(EnterpriseSelection, AMarkedEnterpriseIsNeverListedEvenWhenPrimed)
{
    // Primes the marked enterprise: being asked for does not bring it into the list.
    open(3);
    auto w = driver.window("Все предприятия");
    EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"Альфа", "Бета"}));
    EXPECT_TRUE(w.hidden("?Delete"));
    w.press("?Close");
    driver.run();
    // Closing without a choice answers 2, while a choice answers 1.
    EXPECT_EQ(out->response, 2);
}

TEST_F(EnterpriseSelection, TheCentreChoosesAndARegionChoosesNothing)
{
    open(1);
    auto w = driver.window("Все предприятия");
    w.choose("?List", 2).press("?Select");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["APR:SYSPR"], "2");

    // Changed between two runs in the same test. The second call writes to the same outcome, so
    // the response goes from 1 to 2.
    glo::process().LEVEL = "REGION";
    open(1);
    auto region = driver.window("Все предприятия");
    EXPECT_TRUE(region.hidden("?Insert"));
    EXPECT_EQ(region.text("?Change"), "Просмотр");
    region.choose("?List", 2).press("?Select");
    // At this level the select button neither chooses nor closes, so the window has to be closed
    // by hand.
    EXPECT_TRUE(region.isOpen());
    region.press("?Close");
    driver.run();
    EXPECT_EQ(out->response, 2);
}

TEST_F(EnterpriseSelection, FindSearchesTheAddressAndALiquidatedShortNameIsRed)
{
    auto fields = std::make_shared<std::string>();
    open(1, [fields] {
        // The formula vocabulary's CompileFind, as the program binds it, stands in here.
        rt::currentBindings().bindProcedure("CompileFind", 3, [fields](std::span<const std::string> p) {
            *fields = p[1];
            // An empty third argument gets the filter expression. It holds for Альфа, whose
            // address is "Тверская улица", and fails for Бета, whose address is blank.
            return p[2].empty() ? std::string("instring('Тверская', clip(APR:ADDR), 1, 1) > 0")
                                : std::string("Ok!\r\n");
        });
    });
    auto w = driver.window("Все предприятия");
    const int list = w.number("?List");
    // The red is confined to the short name in column 2 of Бета. Its full name and the short name
    // of Альфа are checked to be free of it.
    EXPECT_EQ(w.window().cellStyle(list, 2, 2).text, 255);
    EXPECT_NE(w.window().cellStyle(list, 2, 1).text, 255);
    EXPECT_NE(w.window().cellStyle(list, 1, 2).text, 255);
    w.press("?Find");
    driver.window("Поисковое выражение").type("?Text", "Тверская").press("?Find");
    EXPECT_EQ(column(w, "?List"), std::vector<std::string>{"Альфа"});
    // The second argument names the text to be searched: short name, full name and address, joined
    // by spaces.
    EXPECT_EQ(*fields, "clip(APR:LNAME) & ' ' & clip(APR:NAME) & ' ' & clip(APR:ADDR)");
    w.press("?Close");
    driver.run();
}

} // namespace
