// The register entry form UPR1REG: the "?-" placeholder of a new entry, Cancel removing a new entry
// with its marks, the date checks, the enterprise and risk-class lookups, the level rule, and a
// changed registration number carried into the products.
#include "catalogue/tests/catalogue_fixture.h"

#include "dictionaries/dictionary_procedures.h"
#include "library/dictionary/dictionary_registry.h"
#include "runtime/windows/window.h"

#include <QWidget>

using namespace cataloguetest;

namespace {

class RegisterEntry : public CatalogueFixture {
protected:
    // The form by name with the request on the entry of that number (0: a blank buffer).
    void open(long request, int id)
    {
        Values buffer;
        if (id)
            buffer = {{"RG:ID", std::to_string(id)}};
        driver.start(call(out, {.procedure = "UPR1REG",
                                .request = request,
                                .label = "R1REG",
                                .buffer = buffer,
                                .readBy = id ? "RG:KID" : ""}));
    }
    static std::vector<std::string> entries()
    {
        return stored("R1REG", "RG:KID", {"RG:ID", "RG:REGNUM", "RG:NAMEP", "RG:ADRP", "RG:CLRISK"});
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(RegisterEntry, ANewEntryStartsAsPlaceholderThatOkRefusesUntilReplaced)
{
    seed("R1REG", {{{"RG:ID", "4"}, {"RG:REGNUM", "ФС 04"}}});
    open(1, 0);
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?RG:REGNUM"), "?-");
    for (const char* refused : {"?-", "   ?ФС 05"}) {
        form.type("?RG:REGNUM", refused).press("?OK");
        EXPECT_TRUE(form.isOpen()) << refused;
        EXPECT_TRUE(form.widget("?RG:REGNUM")->hasFocus()) << refused;
    }
    EXPECT_TRUE(driver.messagesShown().empty());
    form.type("?RG:REGNUM", "ФС 05").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(entries(), (std::vector<std::string>{"4|ФС 04|||", "5|ФС 05|||"}));
}

TEST_F(RegisterEntry, CancelOfANewEntryRemovesItAndItsMarks)
{
    // Marks of the number the new entry is given, as its lists write them at once.
    seed("R1R1", {{{"R1:ID", "1"}, {"R1:NUM", "10"}}});
    seed("R1R2", {{{"R2:ID", "1"}, {"R2:NUM", "101"}}});
    open(1, 0);
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?RG:REGNUM"), "?-");
    form.press("?Cancel");
    driver.run();
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(stored("R1R1", "R1:KSYS", {"R1:NUM"}).empty());
    EXPECT_TRUE(stored("R1R2", "R2:KSYS", {"R2:NUM"}).empty());
}

struct DateCase {
    std::string registered, expiry; // day numbers, empty: none
    std::string message;            // empty: written
    std::string focus;
};

class EntryDates : public RegisterEntry, public ::testing::WithParamInterface<DateCase> {};

TEST_P(EntryDates, OkChecksTheExpiryAgainstTheRegistration)
{
    const DateCase& c = GetParam();
    seed("R1REG", {{{"RG:ID", "1"},
                    {"RG:REGNUM", "ФС 01"},
                    {"RG:DTR", c.registered},
                    {"RG:DK", c.expiry},
                    {"RG:NAME", "Шприц"}}});
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    form.type("?RG:NAME", "Шприц одноразовый");
    if (!c.message.empty())
        driver.expectMessage(c.message, "OK");
    form.press("?OK");
    if (c.message.empty()) {
        driver.run();
        EXPECT_EQ(stored("R1REG", "RG:KID", {"RG:NAME"}), std::vector<std::string>{"Шприц одноразовый"});
        return;
    }
    EXPECT_TRUE(form.isOpen());
    EXPECT_TRUE(form.widget(c.focus)->hasFocus());
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(stored("R1REG", "RG:KID", {"RG:NAME"}), std::vector<std::string>{"Шприц"});
}

INSTANTIATE_TEST_SUITE_P(Dates, EntryDates,
                         ::testing::Values(DateCase{"80000", "79000", "Ош: Дата окончания меньше начала!",
                                                    "?RG:DK"},
                                           DateCase{"", "79000", "Ош: Нет даты начала!", "?RG:DTR"},
                                           DateCase{"", "", "", ""}, DateCase{"80000", "80000", "", ""}));

TEST_F(RegisterEntry, AMakerIsCopiedOnlyIntoABlankField)
{
    seed("APRED", {{{"APR:SYSPR", "1"}, {"APR:NAME", "Завод"}, {"APR:ADDR", "Москва"}}});
    seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}, {"RG:NAMEP", "Фирма"}}});
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    form.press("?LookupMaker");
    driver.window("Все предприятия").choose("?List", 1).press("?Select");
    EXPECT_EQ(form.value("?RG:NAMEP"), "Фирма");
    EXPECT_EQ(form.value("?RG:ADRP"), "");
    form.type("?RG:NAMEP", "").press("?LookupMaker");
    driver.window("Все предприятия").choose("?List", 1).press("?Select");
    EXPECT_EQ(form.value("?RG:NAMEP"), "Завод");
    EXPECT_EQ(form.value("?RG:ADRP"), "Москва");
    form.press("?OK");
    driver.run();
    EXPECT_EQ(entries(), std::vector<std::string>{"1|ФС 01|Завод|Москва|"});
}

TEST_F(RegisterEntry, AFourCharacterRiskClassIsStoredAsTwo)
{
    lib::registerDictionary(dict::riskClasses());
    seed("S5RISK", {{{"S5:KOD", "2БКЛ"}, {"S5:NAME", "Класс 2б"}}});
    seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}}});
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    form.press("?LookupRisk");
    driver.window("Степень риска").choose("?List", 1).press("?Select");
    EXPECT_EQ(form.value("?RG:CLRISK"), "2Б");
    form.press("?OK");
    driver.run();
    EXPECT_EQ(entries(), std::vector<std::string>{"1|ФС 01|||2Б"});
}

TEST_F(RegisterEntry, AwayFromTheCentreTheEntryOnlyShows)
{
    seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}}});
    glo::process().LEVEL = "CENTER1";
    open(2, 1);
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    EXPECT_TRUE(form.hidden("?RG:DEL"));
    form.press("?Cancel");
    driver.run();
}

TEST_F(RegisterEntry, AChangedNumberIsCarriedIntoTheProducts)
{
    seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}}});
    seed("R1PROD",
         {{{"PRO:SYSMT", "1"}, {"PRO:REGNUM", "ФС 01"}}, {{"PRO:SYSMT", "2"}, {"PRO:REGNUM", "ФС 02"}}});
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    form.type("?RG:REGNUM", "ФС 01/2").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(stored("R1PROD", "PRO:KSYSMT", {"PRO:REGNUM"}), (std::vector<std::string>{"ФС 01/2", "ФС 02"}));
}

} // namespace

namespace {

TEST_F(RegisterEntry, TheKindAndTheSphereAreNamedFromTheFirstOpening)
{
    seed("BB4", {{{"BB4:V", "7"}, {"BB4:NAME", "Аппарат"}}});
    seed("R1CP", {{{"CP:KOD", "5"}, {"CP:NAME", "Хирургия"}}});
    seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}, {"RG:V", "7"}, {"RG:CP", "5"}},
                   {{"RG:ID", "2"}, {"RG:REGNUM", "ФС 02"}, {"RG:V", "8"}, {"RG:CP", "6"}}});
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value("?BB4:NAME"), "Аппарат");
    EXPECT_EQ(form.value("?CP:NAME"), "Хирургия");
    form.press("?Cancel");
    driver.run();
    open(2, 2); // a kind and a sphere that are missing show blank
    auto other = driver.window("Редактирование записи");
    EXPECT_EQ(other.value("?BB4:NAME"), "");
    EXPECT_EQ(other.value("?CP:NAME"), "");
    other.press("?Cancel");
    driver.run();
}

} // namespace
