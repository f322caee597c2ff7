// The certificate form UPPP1SERT: the caller codes (which side is fixed, preset and required), the
// stamp and the blanks of unnumbered certificates on OK, and the form away from the centre.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/warnings/warning_content.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

using namespace cataloguetest;

namespace certificateformtest {

class Certificate : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        glo::process().LEVEL = "CENTER";
        seed("R1PROD",
             {{{"PRO:SYSMT", "1"}, {"PRO:NAME", "Аппарат"}, {"PRO:LNAME", "А-1"}, {"PRO:MOD", "исп. 2"}}});
        seed("DV", {{{"DV:SYSMT", "1"}, {"DV:V", "5"}}});
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Тонометр"}, {"BB4:KODRISC", "2а"}}});
        seed("P1PRED", {{{"P1P:SYSPR", "11"}, {"P1P:NAME", "Завод Север"}}});
        lib::registerProcedure("BRAPRED", [] {
            rt::TableCopy& t = table("APRED");
            t.record().setText("APR:SYSPR", "11");
            glo::thread().RESPONSE = 1;
        });
        lib::registerProcedure("BRAPROD1", [] {
            rt::TableCopy& t = table("APROD");
            t.record().setText("AP:SYSMT", "1");
            glo::thread().RESPONSE = 1;
        });
    }
    void TearDown() override
    {
        glo::process().LEVEL.clear();
        CatalogueFixture::TearDown();
    }
    // The form by name with a caller code, the product and the enterprise in their buffers.
    void open(int caller, long request, Values certificate = {})
    {
        driver.start([this, caller, request, certificate] {
            data::TableDirectory("", "R1PROD", 1, 0);
            data::TableDirectory("", "P1PRED", 1, 0);
            data::TableDirectory("", "PP1SERT", 1, 0);
            table("R1PROD").record().setText("PRO:SYSMT", "1");
            table("P1PRED").record().setText("P1P:SYSPR", "11");
            rt::TableCopy& c = table("PP1SERT");
            c.record().clear();
            for (const auto& [field, value] : certificate)
                c.record().setText(field, value);
            if (!certificate.empty())
                c.get(c.description().keyIndex("PR1:KID"));
            catalogue::setCertificateCaller(caller);
            glo::thread().REQUEST = request;
            lib::callProcedure("UPPP1SERT");
            out->response = glo::thread().RESPONSE;
            data::TableDirectory("", "PP1SERT", 0, 0);
            data::TableDirectory("", "P1PRED", 0, 0);
            data::TableDirectory("", "R1PROD", 0, 0);
        });
    }
    static std::vector<std::string> certificates()
    {
        return stored(
            "PP1SERT", "PR1:KID",
            {"PR1:ID", "PR1:SYSMT", "PR1:SYSPR", "PR1:KODRISC", "PR1:USERID", "PR1:NUMSORT", "PR1:DATSORT"});
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

struct CallerCase {
    int caller;
    const char* hidden;   // the fixed side's button
    const char* required; // the button OK stops on first; empty: none
    const char* stored;   // after choosing the required side and OK
};

TEST_F(Certificate, TheCallerCodeFixesOneSide)
{
    const std::vector<CallerCase> cases = {
        {1, "?BMI", "?BPR", "1|1|11|2а|Иван||0"},
        {2, "?BPR", "?BMI", "1|1|11||Иван||0"},
        {0, "", "", "1|0|0||Иван||0"},
    };
    for (const CallerCase& c : cases) {
        SCOPED_TRACE(c.caller);
        open(c.caller, 1);
        auto form = driver.window("Добавление записи");
        for (const char* button : {"?BMI", "?BPR"})
            EXPECT_EQ(form.hidden(button), std::string(button) == c.hidden) << button;
        EXPECT_TRUE(form.hidden("Условия поставки"));
        EXPECT_TRUE(form.hidden("Гарантийное обслуживание"));
        if (*c.required) {
            form.press("?OK");
            EXPECT_TRUE(form.isOpen());
            form.press(c.required);
        }
        form.press("?OK");
        driver.run();
        EXPECT_EQ(out->response, 1);
        EXPECT_EQ(certificates(), std::vector<std::string>{c.stored});
        driver.start([] {
            data::TableDirectory("", "PP1SERT", 1, 0);
            table("PP1SERT").empty();
            data::TableDirectory("", "PP1SERT", 0, 0);
        });
    }
}

TEST_F(Certificate, ABlankNumberBlanksItsDateAndTheProductShowsItsMark)
{
    seed("PP1SERT", {{{"PR1:ID", "7"}, {"PR1:SYSMT", "1"}, {"PR1:SYSPR", "11"}, {"PR1:DATSORT", "80000"}}});
    open(1, 2, {{"PR1:ID", "7"}});
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.text("?MAISP"), "А-1  (исп. 2)");
    form.press("?OK");
    driver.run();
    EXPECT_EQ(certificates(), std::vector<std::string>{"7|1|11||Иван||0"});
}

TEST_F(Certificate, AwayFromTheCentreTheFormOnlyShows)
{
    glo::process().LEVEL = "REGION";
    seed("PP1SERT", {{{"PR1:ID", "7"}, {"PR1:SYSMT", "1"}, {"PR1:SYSPR", "11"}, {"PR1:NUMSORT", "С-1"}}});
    open(1, 2, {{"PR1:ID", "7"}});
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    // The read-only form's lists offer no writing.
    for (const char* button : {"?BINS", "?BDEL", "?BINS:2", "?BDEL:2"})
        EXPECT_TRUE(form.hidden(button)) << button;
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(certificates(), std::vector<std::string>{"7|1|11|||С-1|0"});
}

TEST_F(Certificate, ASecondOutputOfTheSameYearIsRefused)
{
    seed("PP1SERT", {{{"PR1:ID", "7"}, {"PR1:SYSMT", "1"}, {"PR1:SYSPR", "11"}}});
    open(1, 2, {{"PR1:ID", "7"}});
    auto form = driver.window("Редактирование записи");
    form.choose("?SHEET1", 3).press("?BINS");
    auto output = driver.window("Добавление записи");
    const std::string year = output.value("?GOBM:GOD");
    EXPECT_EQ(year, std::to_string(rt::civilDate(rt::today()).year));
    output.type("?GOBM:OB", "100").press("?OK");
    EXPECT_EQ(column(form, "?Q:BR"), std::vector<std::string>{year});
    form.press("?BINS");
    auto again = driver.window("Добавление записи");
    again.press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(6);
    EXPECT_TRUE(again.isOpen());
    again.press("?Cancel");
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(stored("PP5GOBJEM", "GOBM:KKOD", {"GOBM:ID", "GOBM:GOD", "GOBM:OB"}),
              std::vector<std::string>{"7|" + year + "|100"});
}

TEST_F(Certificate, ASupplyPriceShowsTheProductAndStartsToday)
{
    seed("PP1SERT", {{{"PR1:ID", "7"}, {"PR1:SYSMT", "1"}, {"PR1:SYSPR", "11"}}});
    open(1, 2, {{"PR1:ID", "7"}});
    auto form = driver.window("Редактирование записи");
    form.choose("?SHEET1", 4).press("?BINS:2");
    auto price = driver.window("Добавление записи");
    EXPECT_EQ(std::string(rt::clip(price.value("?PRO:NAME"))), "Аппарат");
    price.type("?UPO:PRCENA", "Опт").press("?OK");
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(stored("PP3UPOST", "UPO:KKOD", {"UPO:ID", "UPO:DATCENA", "UPO:PRCENA"}),
              std::vector<std::string>{"7|" + std::to_string(rt::today()) + "|Опт"});
}

} // namespace certificateformtest
