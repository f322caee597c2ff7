// The certificate form UPPP1SERT: the caller codes (which side is fixed, preset and required), the
// stamp and the blanks of unnumbered certificates on OK, the form away from the centre, and its
// opening size in the frame.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/testing/sheet_tabs.h"
#include "library/testing/test_room.h"
#include "library/warnings/warning_content.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

#include <QLabel>

using namespace cataloguetest;

namespace certificateformtest {

// Drives the certificate form through a call by name on a thread of the driver and checks both
// what its controls show and what the tables hold. A test seeds its certificates, calls open,
// takes the form by its window title, presses and types, and closes it; driver.run() then ends the
// call before the final rows are read. The enterprise and product lookups are replaced by
// procedures that choose at once, so no lookup window has to be answered. The form's response
// comes back through `out`, which belongs to the fixture and is filled on the call's thread.
class Certificate : public CatalogueFixture {
protected:
    // The base comes first because it sets up the data folder that the seeds below are written to.
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        glo::process().LEVEL = "CENTER";
        seed("R1PROD",
             {{{"PRO:SYSMT", "1"}, {"PRO:NAME", "Аппарат"}, {"PRO:LNAME", "А-1"}, {"PRO:MOD", "исп. 2"}}});
        // DV ties product 1 to the kind 5, and BB4 gives that kind the risk class 2а. The fourth
        // field of the rows expected in TheCallerCodeFixesOneSide depends on this chain: with no
        // product chosen it stays blank.
        seed("DV", {{{"DV:SYSMT", "1"}, {"DV:V", "5"}}});
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Тонометр"}, {"BB4:KODRISC", "2а"}}});
        seed("P1PRED", {{{"P1P:SYSPR", "11"}, {"P1P:NAME", "Завод Север"}}});
        // Stands in for choosing an enterprise: only the key is put in the APRED buffer, and the
        // response 1 tells the form that a choice was made. No window opens, so a press of ?BPR
        // comes straight back with enterprise 11.
        lib::registerProcedure("BRAPRED", [] {
            rt::TableCopy& t = table("APRED");
            t.record().setText("APR:SYSPR", "11");
            glo::thread().RESPONSE = 1;
        });
        // The same for products: a press of ?BMI answers with product 1.
        lib::registerProcedure("BRAPROD1", [] {
            rt::TableCopy& t = table("APROD");
            t.record().setText("AP:SYSMT", "1");
            glo::thread().RESPONSE = 1;
        });
    }
    // LEVEL belongs to the process, not to the test, so it is cleared here; otherwise the "REGION"
    // of one test would still be set when the next begins.
    void TearDown() override
    {
        glo::process().LEVEL.clear();
        CatalogueFixture::TearDown();
    }
    // The form by name with a caller code, the product and the enterprise in their buffers.
    void open(int caller, long request, Values certificate = {})
    {
        // The certificate fields are captured by value because the lambda runs on another thread
        // and may outlive this function's arguments. The fixture itself is captured by pointer, so
        // a test has to finish the call with driver.run() before it ends.
        driver.start([this, caller, request, certificate] {
            // The tables are opened around the whole call and given back in the reverse order
            // after it, so the buffers filled here are still there when the form looks at them.
            data::TableDirectory("", "R1PROD", 1, 0);
            data::TableDirectory("", "P1PRED", 1, 0);
            data::TableDirectory("", "PP1SERT", 1, 0);
            table("R1PROD").record().setText("PRO:SYSMT", "1");
            table("P1PRED").record().setText("P1P:SYSPR", "11");
            rt::TableCopy& c = table("PP1SERT");
            c.record().clear();
            for (const auto& [field, value] : certificate)
                c.record().setText(field, value);
            // With fields given, the rest of the record is read by its key: {"PR1:ID", "7"} brings
            // in the whole seeded certificate 7. Without them the buffer stays blank, as adding a
            // record needs, and no read is tried.
            if (!certificate.empty())
                c.get(c.description().keyIndex("PR1:KID"));
            // Set before the call, since the form has already hidden the fixed side's button by
            // the time a test first sees it.
            catalogue::setCertificateCaller(caller);
            glo::thread().REQUEST = request;
            lib::callProcedure("UPPP1SERT");
            // Copied while still on the call's thread, whose globals hold it; a test reads the
            // copy after driver.run().
            out->response = glo::thread().RESPONSE;
            data::TableDirectory("", "PP1SERT", 0, 0);
            data::TableDirectory("", "P1PRED", 0, 0);
            data::TableDirectory("", "R1PROD", 0, 0);
        });
    }
    // Each row is the fields joined by "|" in the order given here. "7|1|11||Иван||0" is
    // certificate 7 of product 1 and enterprise 11, with no risk class, stamped by the user,
    // without a number and with the date 0. The user Иванов comes back as his first four letters.
    static std::vector<std::string> certificates()
    {
        return stored(
            "PP1SERT", "PR1:KID",
            {"PR1:ID", "PR1:SYSMT", "PR1:SYSPR", "PR1:KODRISC", "PR1:USERID", "PR1:NUMSORT", "PR1:DATSORT"});
    }
    // The stored records while the form stays open, read on a thread of the driver.
    std::vector<std::string> storedHere(const std::string& label, const std::string& key,
                                        const std::vector<std::string>& fields)
    {
        // The lambda fills a local by reference, so this relies on driver.start coming back only
        // when the reading is done. The base's function has to be named in full: this one has the
        // same name and parameters and would otherwise call itself.
        std::vector<std::string> rows;
        driver.start([&] { rows = DataFolder::storedHere(label, key, fields); });
        return rows;
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

// One row for each caller code. An empty `hidden` equals neither button name, so both buttons must
// then be visible.
struct CallerCase {
    int caller;
    const char* hidden;   // the fixed side's button
    const char* required; // the button OK stops on first; empty: none
    const char* stored;   // after choosing the required side and OK
};

// Code 1 fixes the product and asks for the enterprise, code 2 the reverse, and code 0 fixes
// nothing and lets a certificate without either side be stored, as 0|0.
TEST_F(Certificate, TheCallerCodeFixesOneSide)
{
    const std::vector<CallerCase> cases = {
        {1, "?BMI", "?BPR", "1|1|11|2а|Иван||0"},
        {2, "?BPR", "?BMI", "1|1|11|2а|Иван||0"}, // the chosen product brings its risk class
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
        // The first OK must be refused with the form left open. The required button then runs the
        // replaced lookup, after which the same OK passes.
        if (*c.required) {
            form.press("?OK");
            EXPECT_TRUE(form.isOpen());
            form.press(c.required);
        }
        form.press("?OK");
        driver.run();
        EXPECT_EQ(out->response, 1);
        EXPECT_EQ(certificates(), std::vector<std::string>{c.stored});
        // Emptied between cases: the next one expects its certificate to be number 1 again and to
        // be the single row in the table.
        driver.start([] {
            data::TableDirectory("", "PP1SERT", 1, 0);
            table("PP1SERT").empty();
            data::TableDirectory("", "PP1SERT", 0, 0);
        });
    }
}

TEST_F(Certificate, ABlankNumberBlanksItsDateAndTheProductShowsItsMark)
{
    // No PR1:NUMSORT is seeded, so the date 80000 belongs to no number; OK without any typing must
    // turn it into 0 and add the user's stamp.
    seed("PP1SERT", {{{"PR1:ID", "7"}, {"PR1:SYSMT", "1"}, {"PR1:SYSPR", "11"}, {"PR1:DATSORT", "80000"}}});
    open(1, 2, {{"PR1:ID", "7"}});
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.text("?MAISP"), "А-1  (исп. 2)");
    form.press("?OK");
    driver.run();
    EXPECT_EQ(certificates(), std::vector<std::string>{"7|1|11||Иван||0"});
}

// In the frame, which is narrower than the titles of the form's tabs, the form opens as wide as the
// frame with its tab titles shortened, every tab in view, rather than wrapping its labels.
TEST_F(Certificate, InTheFrameItsTabTitlesGiveWayBeforeItsLabels)
{
    // The room is made before the form is opened, because the size under test is the one the form
    // takes on opening.
    lib::TestRoom room;
    seed("PP1SERT", {{{"PR1:ID", "7"}, {"PR1:SYSMT", "1"}, {"PR1:SYSPR", "11"}}});
    open(1, 2, {{"PR1:ID", "7"}});
    auto form = driver.window("Редактирование записи");
    EXPECT_TRUE(form.fits()) << form.placement();
    EXPECT_EQ(lib::tabsBehindArrows(form), std::vector<std::string>{}) << form.placement();
    auto* label = qobject_cast<QLabel*>(form.widget("?PR1:EKPAR1:PROMPT"));
    // The cast gives null when the control is missing or is no QLabel, and the lines below
    // dereference it, hence ASSERT rather than EXPECT.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "Экземпляр/Партия:");
    // A label that wraps or is cut off still returns its full text, so the text alone proves
    // nothing. The space inside the label is compared with the width of the whole text on one line
    // in the label's own font.
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
        << form.placement();
    form.press("?Cancel");
    driver.run();
}

// The request is 2, the same that opens an editable form at the centre; the level alone turns it
// into a view.
TEST_F(Certificate, AwayFromTheCentreTheFormOnlyShows)
{
    glo::process().LEVEL = "REGION";
    seed("PP1SERT", {{{"PR1:ID", "7"}, {"PR1:SYSMT", "1"}, {"PR1:SYSPR", "11"}, {"PR1:NUMSORT", "С-1"}}});
    // Gives enterprise 11 one kind of activity, so that the list on tab 7 has a row to show and an
    // empty list would be noticed.
    seed("S4VIDD", {{{"S4:KOD", "3"}, {"S4:NAME", "Производство"}}});
    seed("P5VIDD", {{{"P5V:SYSPR", "11"}, {"P5V:KOD", "3"}}});
    open(1, 2, {{"PR1:ID", "7"}});
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    // The read-only form's lists offer no writing.
    for (const char* button : {"?BINS", "?BDEL", "?BINS:2", "?BDEL:2"})
        EXPECT_TRUE(form.hidden(button)) << button;
    // Nor do its warranty, activity marks and licence links; the sheet stays open for viewing.
    for (const char* button : {"?BUTTON23", "?BUTTON24", "?BMARK1", "?BUTTON26"})
        EXPECT_FALSE(form.enabled(button)) << button;
    form.choose("?SHEET1", 7);
    EXPECT_EQ(form.rowCount("?Q:BR:3"), 1);
    form.press("?Cancel");
    driver.run();
    // The user field is still blank: a form that had written the record would have stamped it with
    // Иван, as the tests at the centre show.
    EXPECT_EQ(certificates(), std::vector<std::string>{"7|1|11|||С-1|0"});
}

// The form for a yearly output offers the current year, so adding twice without touching the year
// gives the same certificate and year both times.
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
    // Nothing is typed here: the offered year alone repeats the stored row. The addition is
    // refused with warning 14, and once that is answered the form is still open and has to be
    // cancelled.
    auto again = driver.window("Добавление записи");
    again.press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(6);
    EXPECT_TRUE(again.isOpen());
    again.press("?Cancel");
    form.press("?Cancel");
    driver.run();
    // The first output survives although the certificate form was left with Cancel: it was stored
    // by its own form's OK.
    EXPECT_EQ(stored("PP5GOBJEM", "GOBM:KKOD", {"GOBM:ID", "GOBM:GOD", "GOBM:OB"}),
              std::vector<std::string>{"7|" + year + "|100"});
}

// The date is never typed, so the stored UPO:DATCENA can only be the one the form offers. The
// product's name comes from the certificate's product 1.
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

// The kinds of activity of the certificate's enterprise: the licence link acts only on a marked
// kind and toggles; "Отметить" toggles the mark; the licences follow the selected kind; choosing
// the enterprise lists its kinds.
TEST_F(Certificate, KindsOfActivityAreMarkedAndLinkedToALicence)
{
    // The certificate starts without an enterprise, which is why the list of kinds is empty until
    // ?BPR chooses enterprise 11.
    seed("PP1SERT", {{{"PR1:ID", "7"}, {"PR1:SYSMT", "1"}}});
    seed("S4VIDD",
         {{{"S4:KOD", "3"}, {"S4:NAME", "Производство"}}, {{"S4:KOD", "4"}, {"S4:NAME", "Ремонт"}}});
    seed("P5VIDD", {{{"P5V:SYSPR", "11"}, {"P5V:KOD", "3"}}, {{"P5V:SYSPR", "11"}, {"P5V:KOD", "4"}}});
    seed("P1LIZ",
         {{{"P1L:SYSPR", "11"}, {"P1L:DATLIC", "80000"}, {"P1L:REGNOM", "Л-1"}, {"P1L:MES", "Сборка"}}});
    // Ties the licence Л-1 to kind 3 only, under the identifier L1. Kind 4 has no such row, so
    // selecting it later must leave the list of licences empty.
    seed("P5LIZVIDD", {{{"P5LV:SYSPR", "11"},
                        {"P5LV:DATLIC", "80000"},
                        {"P5LV:REGNOM", "Л-1"},
                        {"P5LV:KOD", "3"},
                        {"P5LV:IDLD", "L1"}}});
    open(0, 2, {{"PR1:ID", "7"}});
    auto form = driver.window("Редактирование записи");
    form.choose("?SHEET1", 7);
    EXPECT_EQ(form.rowCount("?Q:BR:3"), 0);
    form.press("?BPR");
    EXPECT_EQ(column(form, "?Q:BR:3"), (std::vector<std::string>{"Производство", "Ремонт"}));
    form.choose("?Q:BR:3", 1);
    EXPECT_EQ(column(form, "?Q:BR:4"), std::vector<std::string>{"Л-1"});
    EXPECT_EQ(column(form, "?Q:BR:4", 4), std::vector<std::string>{"Сборка"});
    // A row is the certificate, the kind and the linked licence: "7|3|" is marked without a
    // licence, "7|3|L1" is linked. The rows are read while the form is open, so they show that
    // each press writes at once and does not wait for OK.
    const auto marks = [this] { return storedHere("R1VIDD", "R1V:KID", {"R1V:ID", "R1V:KOD", "R1V:IDLD"}); };
    form.press("?BUTTON26");
    EXPECT_EQ(marks(), std::vector<std::string>{});
    form.press("?BMARK1");
    EXPECT_EQ(marks(), std::vector<std::string>{"7|3|"});
    form.choose("?Q:BR:4", 1).press("?BUTTON26");
    EXPECT_EQ(marks(), std::vector<std::string>{"7|3|L1"});
    // The second press takes back the link but keeps the mark; removing the mark is left to
    // ?BMARK1 below.
    form.press("?BUTTON26");
    EXPECT_EQ(marks(), std::vector<std::string>{"7|3|"});
    form.choose("?Q:BR:3", 1).press("?BMARK1");
    EXPECT_EQ(marks(), std::vector<std::string>{});
    form.choose("?Q:BR:3", 2);
    EXPECT_EQ(form.rowCount("?Q:BR:4"), 0);
    form.press("?OK");
    driver.run();
    EXPECT_EQ(certificates(), std::vector<std::string>{"7|1|11||Иван||0"});
}

// An enterprise lookup that leaves another certificate in the buffer: the form reads its own again
// before it takes the chosen enterprise.
TEST_F(Certificate, TheCertificateIsReadAgainWhenTheLookupLostIt)
{
    // Certificate 8 is the one the lookup strays to; its own number С-8 makes a mix-up of the two
    // records visible.
    seed("PP1SERT", {{{"PR1:ID", "7"}, {"PR1:SYSMT", "1"}, {"PR1:NUMSORT", "С-7"}},
                     {{"PR1:ID", "8"}, {"PR1:SYSMT", "2"}, {"PR1:NUMSORT", "С-8"}}});
    // Registered under the same name as in SetUp, before the form opens, so that ?BPR runs this
    // version. It moves the PP1SERT buffer, which the form on the same thread is using, to
    // certificate 8.
    lib::registerProcedure("BRAPRED", [] {
        rt::TableCopy& other = table("PP1SERT");
        other.record().setText("PR1:ID", "8");
        other.get(other.description().keyIndex("PR1:KID"));
        table("APRED").record().setText("APR:SYSPR", "11");
        glo::thread().RESPONSE = 1;
    });
    open(0, 2, {{"PR1:ID", "7"}});
    auto form = driver.window("Редактирование записи");
    form.press("?BPR");
    EXPECT_EQ(std::string(rt::clip(form.value("?PR1:NUMSORT"))), "С-7");
    form.press("?OK");
    driver.run();
    // Certificate 8 must still have enterprise 0. A form that went on with the strayed buffer
    // would have written 11 there instead of into certificate 7.
    EXPECT_EQ(stored("PP1SERT", "PR1:KID", {"PR1:ID", "PR1:SYSPR", "PR1:NUMSORT"}),
              (std::vector<std::string>{"7|11|С-7", "8|0|С-8"}));
}

// A warranty enterprise is added once (its key admits it once) and removed without a question.
TEST_F(Certificate, WarrantyEnterprisesAreAddedOnceAndRemoved)
{
    seed("PP1SERT", {{{"PR1:ID", "7"}, {"PR1:SYSMT", "1"}, {"PR1:SYSPR", "11"}}});
    open(1, 2, {{"PR1:ID", "7"}});
    auto form = driver.window("Редактирование записи");
    // Two presses in a row: the single row 7|11 read below shows that the second adds nothing.
    form.choose("?SHEET1", 5).press("?BUTTON23").press("?BUTTON23");
    const auto services = [this] { return storedHere("PP4GAROBSL", "GAR:KKOD", {"GAR:ID", "GAR:SYSPR"}); };
    EXPECT_EQ(services(), std::vector<std::string>{"7|11"});
    EXPECT_EQ(column(form, "?Q:BR:2"), std::vector<std::string>{"Завод Север"});
    form.choose("?Q:BR:2", 1).press("?BUTTON24");
    EXPECT_EQ(services(), std::vector<std::string>{});
    EXPECT_EQ(form.rowCount("?Q:BR:2"), 0);
    // Both changes were already in the table while the form was open, so leaving with Cancel has
    // nothing to do with them.
    form.press("?Cancel");
    driver.run();
}

// Clearing the name unlinks the issuer, giving 0. A name that P2ORGAN does not hold, such as
// "Другой", leaves the link at 5.
struct IssuerCase {
    const char* typed;  // into the conformity issuer's name
    const char* stored; // PR1:SYSPRVID after OK
};

TEST_F(Certificate, ABlankConformityIssuerUnlinksIt)
{
    seed("P2ORGAN", {{{"P2R:SYSNUM", "5"}, {"P2R:NAME", "ЦСМ"}}});
    for (const IssuerCase& c : {IssuerCase{"", "0"}, IssuerCase{"Другой", "5"}}) {
        SCOPED_TRACE(c.typed);
        // Seeded afresh in each case and emptied at its end, since both cases use the certificate
        // 7; the issuer stays in place for both.
        seed("PP1SERT", {{{"PR1:ID", "7"},
                          {"PR1:SYSMT", "1"},
                          {"PR1:SYSPR", "11"},
                          {"PR1:NUMSORT", "С-1"},
                          {"PR1:SYSPRVID", "5"}}});
        open(1, 2, {{"PR1:ID", "7"}});
        auto form = driver.window("Редактирование записи");
        EXPECT_EQ(std::string(rt::clip(form.value("?P2R:NAME"))), "ЦСМ");
        form.type("?P2R:NAME", c.typed).press("?OK");
        driver.run();
        EXPECT_EQ(stored("PP1SERT", "PR1:KID", {"PR1:SYSPRVID"}), std::vector<std::string>{c.stored});
        driver.start([] {
            data::TableDirectory("", "PP1SERT", 1, 0);
            table("PP1SERT").empty();
            data::TableDirectory("", "PP1SERT", 0, 0);
        });
    }
}

} // namespace certificateformtest
