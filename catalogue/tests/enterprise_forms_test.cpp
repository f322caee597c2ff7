// The forms of what belongs to an enterprise: licences UPP1LIZ with their suspensions UPP1LIZD,
// description files UPP2IMAGE and turnover UPP4GOBOROT.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/warnings/warning_content.h"
#include "runtime/values/date_time.h"

using namespace cataloguetest;

namespace enterpriseformstest {

// Calls the forms for an enterprise's licences, suspensions, description files and turnover by
// name and checks what they offer, refuse and store. open keeps P1PRED on enterprise 1 around the
// call, and openLicence adds the key of the seeded licence. Suspensions and links to kinds of
// activity repeat the licence's enterprise, number and issue date, so the seeds share the constant
// Issued. A test takes the form by its title, closes it, and lets driver.run() end the call before
// it reads `out` or the tables.
constexpr long Issued = 80000, Ends = 80400;

class EnterpriseForms : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        seed("P1PRED",
             {{{"P1P:SYSPR", "1"}, {"P1P:NAME", "Альфа"}}, {{"P1P:SYSPR", "2"}, {"P1P:NAME", "Бета"}}});
        seed("P1LIZ", {{{"P1L:SYSPR", "1"},
                        {"P1L:REGNOM", "Л-1"},
                        {"P1L:DATLIC", std::to_string(Issued)},
                        {"P1L:DATENDLIC", std::to_string(Ends)},
                        {"P1L:VID", "1"}}});
        // This suspension and the link below belong to the licence by carrying its three key
        // values, so a change of the licence's number must reach them too.
        seed("P1LIZD", {{{"P1LD:SYSPR", "1"},
                         {"P1LD:REGNOM", "Л-1"},
                         {"P1LD:DATLIC", std::to_string(Issued)},
                         {"P1LD:DATP", "80100"},
                         {"P1LD:OCN", "проверка"}}});
        seed("P5LIZVIDD", {{{"P5LV:SYSPR", "1"},
                            {"P5LV:REGNOM", "Л-1"},
                            {"P5LV:DATLIC", std::to_string(Issued)},
                            {"P5LV:KOD", "10"},
                            {"P5LV:IDLD", "A1"}}});
    }
    // The form by name on the record read by the key, or on a blank buffer with the enterprise 1
    // in P1PRED.
    void open(const char* procedure, long request, const char* label, Values buffer = {},
              const char* key = "")
    {
        // The fields are copied into the lambda, which runs on another thread. The procedure,
        // table and key names are kept as bare pointers, so they have to be literals or otherwise
        // live through the call.
        driver.start([this, procedure, request, label, buffer, key] {
            data::TableDirectory("", "P1PRED", 1, 0);
            rt::TableCopy& e = table("P1PRED");
            e.record().clear();
            e.record().setText("P1P:SYSPR", "1");
            e.get(e.description().keyIndex("P1P:KSYSPR"));
            // call only builds a function; the trailing () runs it at once on this same thread, so
            // the form sees the P1PRED record read above. An empty key means no read, and the
            // form's own table then starts blank.
            call(out, {.procedure = procedure,
                       .request = request,
                       .label = label,
                       .buffer = buffer,
                       .readBy = key})();
            data::TableDirectory("", "P1PRED", 0, 0);
        });
    }
    // The three fields must all be set before the read, since they make up the key by which the
    // seeded licence is found.
    void openLicence(long request)
    {
        open("UPP1LIZ", request, "P1LIZ",
             {{"P1L:SYSPR", "1"}, {"P1L:DATLIC", std::to_string(Issued)}, {"P1L:REGNOM", "Л-1"}},
             "P1L:KSYSPR");
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(EnterpriseForms, ALicenceAwayFromTheCentreOnlyShowsItsSuspensionsToo)
{
    glo::process().LEVEL = "REGION";
    openLicence(2);
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    EXPECT_EQ(form.rowCount("?Q:BR"), 1);
    EXPECT_TRUE(form.hidden("?BINS"));
    EXPECT_TRUE(form.hidden("?BDEL"));
    // Hiding the buttons is not enough: the list's Insert and Delete keys must open nothing
    // either, which the single window title confirms.
    form.key("?Q:BR", rt::key::Insert).key("?Q:BR", rt::key::Delete);
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Просмотр"});
    form.press("?Cancel");
    driver.run();
    // Called directly, the suspension form writes nothing there either.
    open("UPP1LIZD", 1, "P1LIZD");
    driver.run();
    // No window is taken for this call: the form returns by itself with 0, a value that differs
    // from the initial -1 of Outcome.
    EXPECT_EQ(out->response, 0);
    EXPECT_EQ(stored("P1LIZD", "P1LD:KSYSPR", {"P1LD:DATP"}), std::vector<std::string>{"80100"});
}

// The number is part of what ties the dependent rows to the licence; left at Л-1 they would no
// longer belong to it. The identifier A1 has to survive the change.
TEST_F(EnterpriseForms, AChangedNumberIsCarriedIntoSuspensionsAndLinks)
{
    openLicence(2);
    auto form = driver.window("Редактирование записи");
    form.type("?P1L:REGNOM", "Л-2").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(stored("P1LIZD", "P1LD:KSYSPR", {"P1LD:REGNOM"}), std::vector<std::string>{"Л-2"});
    EXPECT_EQ(stored("P5LIZVIDD", "P5LV:KKL", {"P5LV:REGNOM", "P5LV:IDLD"}),
              std::vector<std::string>{"Л-2|A1"});
}

TEST_F(EnterpriseForms, ANewLicenceIsOfKindOneAndNeedsItsDates)
{
    open("UPP1LIZ", 1, "P1LIZ");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?P1L:VID"), "1");
    EXPECT_EQ(rt::clip(form.value("?P1P:NAME")), "Альфа");
    EXPECT_TRUE(form.hidden("?BINS"));
    // Only the number is typed. With the dates missing OK must leave the form open, and after
    // Cancel the table still holds just Л-1.
    form.type("?P1L:REGNOM", "Л-9").press("?OK");
    EXPECT_TRUE(form.isOpen());
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(stored("P1LIZ", "P1L:KSYSPR", {"P1L:REGNOM"}), std::vector<std::string>{"Л-1"});
}

struct PeriodCase {
    long start, end;
    bool passes;
};

class LicencePeriods : public EnterpriseForms, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(LicencePeriods, AnEndBeforeTheIssueIsRefusedAndEqualDatesPass)
{
    // The licence of each case belongs to enterprise 2, so it does not clash with the one that
    // SetUp seeds for enterprise 1.
    seed("P1LIZ", {{{"P1L:SYSPR", "2"},
                    {"P1L:REGNOM", "Л-5"},
                    {"P1L:DATLIC", std::to_string(GetParam().start)},
                    {"P1L:DATENDLIC", std::to_string(GetParam().end)}}});
    // The message is announced before the form opens, because the press of OK that raises it comes
    // later and the driver must already know the answer.
    if (!GetParam().passes)
        driver.expectMessage("Ош: Дата окончания меньше начала!", "OK");
    open("UPP1LIZ", 2, "P1LIZ",
         {{"P1L:SYSPR", "2"}, {"P1L:DATLIC", std::to_string(GetParam().start)}, {"P1L:REGNOM", "Л-5"}},
         "P1L:KSYSPR");
    auto form = driver.window("Редактирование записи");
    form.press("?OK");
    if (!GetParam().passes) {
        EXPECT_TRUE(form.isOpen());
        form.press("?Cancel");
    }
    driver.run();
    driver.verifyScriptDone();
    // A period that passes ends with 1, the response to OK; a refused one is left through Cancel
    // and ends with 2.
    EXPECT_EQ(out->response, GetParam().passes ? 1 : 2);
}

// The limit from both sides: the end on the day of issue, one day before it and one day after it.
INSTANTIATE_TEST_SUITE_P(Periods, LicencePeriods,
                         ::testing::Values(PeriodCase{80000, 80000, true}, PeriodCase{80000, 79999, false},
                                           PeriodCase{80000, 80001, true}));

TEST_F(EnterpriseForms, DescriptionFilesAreNumberedWithinTheEnterprise)
{
    // Enterprise 1 has one file and enterprise 2 has two. The number 2 offered below is the next
    // within enterprise 1; counting over the whole table or within enterprise 2 would offer 3.
    seed("P2IMAGE", {{{"P2I:SYSPR", "1"}, {"P2I:ID", "1"}},
                     {{"P2I:SYSPR", "2"}, {"P2I:ID", "1"}},
                     {{"P2I:SYSPR", "2"}, {"P2I:ID", "2"}}});
    open("UPP2IMAGE", 1, "P2IMAGE");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?P2I:ID"), "2");
    form.type("?P2I:NAME", "Общий вид").press("?OK");
    EXPECT_TRUE(form.isOpen()); // no file yet
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(stored("P2IMAGE", "P2I:KNUM", {"P2I:SYSPR", "P2I:ID"}),
              (std::vector<std::string>{"1|1", "2|1", "2|2"}));
}

TEST_F(EnterpriseForms, DescriptionFilesAreNotAddedAwayFromTheCentre)
{
    // A level that merely begins with "CENTER" does not count as the centre, so the form must
    // compare the whole word.
    glo::process().LEVEL = "CENTER1";
    open("UPP2IMAGE", 1, "P2IMAGE");
    driver.run();
    EXPECT_EQ(out->response, 0);
    EXPECT_TRUE(stored("P2IMAGE", "P2I:KNUM", {"P2I:ID"}).empty());
}

TEST_F(EnterpriseForms, TurnoverDefaultsToThisYearOnceAndNeedsAnAmount)
{
    // The clock is fixed before the form opens, which makes the offered year 2026 whenever the
    // test is run.
    driver.fixClock(rt::dayNumber(2026, 3, 7), 0);
    open("UPP4GOBOROT", 1, "P4GOBOROT");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?GOBR:GOD"), "2026");
    form.press("?OK");
    EXPECT_TRUE(form.isOpen()); // a turnover of 0
    form.type("?GOBR:OB", "100").type("?GOBR:OBMT", "500").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(stored("P4GOBOROT", "GOBR:KKOD", {"GOBR:SYSPR", "GOBR:GOD", "GOBR:OB", "GOBR:OBMT"}),
              std::vector<std::string>{"1|2026|100|500"});

    open("UPP4GOBOROT", 1, "P4GOBOROT");
    auto again = driver.window("Добавление записи");
    // An amount is typed so that the check for 0 passes and the addition gets as far as the
    // repeated enterprise and year, which is refused with warning 14.
    again.type("?GOBR:OB", "7").press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(6);
    again.press("?Cancel");
    driver.run();
    EXPECT_EQ(stored("P4GOBOROT", "GOBR:KKOD", {"GOBR:GOD"}), std::vector<std::string>{"2026"});
}

} // namespace enterpriseformstest
