// An organisation's licences and their suspensions through their windows: the kind of a new
// licence, the date checks, the duplicate refused, the kinds of works marked and unmarked, a
// changed registration number that keeps suspensions and marks, a suspension not yet resumed.
#include "region/tests/region_fixture.h"

#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"

#include <QWidget>

using namespace regiontest;
using lib::WindowDriver;

namespace licences_test {

// The licence form opened with request 1 and the suspension form opened by ?BINS both carry this
// title, and the tests find a window by its title.
constexpr const char* Insert = "Добавление записи";
constexpr const char* Change = "Редактирование записи";
constexpr const char* Reversed = "Ош: Дата окончания меньше начала!";
// Dates are day numbers, so the other dates come from adding days to this one: Issued + 30 is 31
// March 2024.
const int Issued = rt::dayNumber(2024, 3, 1);

// Turns a day number into the text a user would type. Zero stands for no date and gives an empty
// string, so the date field is left blank instead of receiving a formatted zero.
std::string shown(int day)
{
    return day ? rt::formatValue(std::to_string(day), "@d6.b") : std::string();
}

// Seeds organisation 200 with two kinds of works and no licence; tests that need a stored licence
// add it with seedLicence. The form is then run either through caller with request 1 or through
// onLicence with request 2.
class Licences : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        seed("AA_RO1", {organisation("200", "Снабжение", "3")});
        // A new licence takes kind 1, while the stored licence has kind 2, so the name shown in
        // the form tells the default from a value read from the record.
        seed("S4VIDDOC",
             {{{"S41:KOD", "1"}, {"S41:NAME", "Лицензия"}}, {{"S41:KOD", "2"}, {"S41:NAME", "Сертификат"}}});
        seed("S4VIDD", {{{"S4:KOD", "1"}, {"S4:NAME", "Ремонт"}},
                        {{"S4:KOD", "2"}, {"S4:NAME", "Поверка"}},
                        {{"S4:KOD", "3"}, {"S4:NAME", "Монтаж"}}});
        // The third row belongs to another organisation: a list not limited to organisation 200
        // would show three kinds instead of two.
        seed("AA_RO1VD", {{{"AV:OKPO", "200"}, {"AV:KOD", "1"}},
                          {{"AV:OKPO", "200"}, {"AV:KOD", "2"}},
                          {{"AV:OKPO", "999"}, {"AV:KOD", "3"}}});
    }
    // The suspension and the mark repeat the licence's organisation, number and issue date, which
    // tie them to it. The suspension has no resumption date, which reads back as 0, and kind 2 is
    // the one kind marked.
    static void seedLicence()
    {
        const std::string issued = std::to_string(Issued);
        seed("AA_RO1LIZ", {{{"AL:OKPO", "200"},
                            {"AL:REGNOM", "Л-1"},
                            {"AL:DATLIC", issued},
                            {"AL:DATENDLIC", std::to_string(Issued + 365)},
                            {"AL:VID", "2"}}});
        seed("AA_RO1LIZD", {{{"ALD:OKPO", "200"},
                             {"ALD:REGNOM", "Л-1"},
                             {"ALD:DATLIC", issued},
                             {"ALD:DATP", std::to_string(Issued + 10)}}});
        seed("AA_RO1LIZVID",
             {{{"ALV:OKPO", "200"}, {"ALV:REGNOM", "Л-1"}, {"ALV:DATLIC", issued}, {"ALV:KOD", "2"}}});
    }
    // Opens the licence form on the stored licence (the organisation in its buffer as well).
    static rt::Procedure onLicence(std::shared_ptr<Outcome> out, long request)
    {
        // The procedure runs after this function has returned, so it holds its own share of the
        // outcome and a copy of the request.
        return [out, request] {
            data::TableDirectory("", "AA_RO1", 1, 0);
            // This sets the organisation's code in the buffer without reading its record; the
            // licence below is really fetched.
            table("AA_RO1").record().setText("RO1:OKPO", "200");
            data::TableDirectory("", "AA_RO1LIZ", 1, 0);
            rt::TableCopy& t = table("AA_RO1LIZ");
            t.record().clear();
            t.record().setText("AL:OKPO", "200");
            t.record().setText("AL:REGNOM", "Л-1");
            t.record().setInteger(t.description().fieldIndex("AL:DATLIC"), Issued);
            // The key parts set above must find the record, with 0 meaning found. A failed
            // assertion leaves this procedure alone, so the form never opens and the test fails at
            // its window.
            ASSERT_EQ(t.get(t.description().keyIndex("AL:KOKPO")), 0);
            glo::thread().REQUEST = request;
            lib::callProcedure("UPAA_RO1LIZ");
            out->response = glo::thread().RESPONSE;
        };
    }
    // Each row is the listed fields joined by "|", for example "200|Л-7|1|" followed by the day
    // number of the end date.
    static std::vector<std::string> licenceRows()
    {
        return stored("AA_RO1LIZ", "AL:KOKPO", {"AL:OKPO", "AL:REGNOM", "AL:VID", "AL:DATENDLIC"});
    }
};

TEST_F(Licences, ANewLicenceIsOfKindOneWithItsNameAndTheOrganisationsKindsOfWorks)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1LIZ", 1, "", {{"AA_RO1", {{"RO1:OKPO", "200"}}}}));
    auto form = driver.window(Insert);
    EXPECT_EQ(form.value("?S41:NAME"), "Лицензия");
    // The group stays hidden while a licence is being added; on a stored licence it is visible.
    EXPECT_TRUE(form.hidden("?GROUP1"));
    EXPECT_EQ(form.rowCount("?Q:BR:1"), 2);
    EXPECT_EQ(form.cell("?Q:BR:1", 1, 1), "Ремонт");
    EXPECT_EQ(form.cell("?Q:BR:1", 2, 1), "Поверка");
    form.type("?AL:REGNOM", "Л-7")
        .type("?AL:DATLIC", shown(Issued))
        .type("?AL:DATENDLIC", shown(Issued + 30));
    // Row 2 is "Поверка", code 2. The mark is made before the licence is saved, and its row must
    // still carry the number typed above, giving "Л-7|2".
    form.choose("?Q:BR:1", 2).press("?BMK");
    form.press("?OK");
    EXPECT_EQ(out->response, 1);
    // The test never enters a kind; the 1 in this row is the form's own default.
    EXPECT_EQ(licenceRows(), (std::vector<std::string>{"200|Л-7|1|" + std::to_string(Issued + 30)}));
    EXPECT_EQ(stored("AA_RO1LIZVID", "ALV:KOKPO", {"ALV:REGNOM", "ALV:KOD"}),
              std::vector<std::string>{"Л-7|2"});
}

// A date of 0 means the field is left blank; saved tells whether OK is accepted or answered with
// the message about reversed dates.
struct DateCase {
    const char* name;
    int issued;
    int end;
    bool saved;
};

class DateChecks : public Licences, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateChecks, TheEndOfValidityNotBeforeTheIssue)
{
    const DateCase& c = GetParam();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1LIZ", 1, "", {{"AA_RO1", {{"RO1:OKPO", "200"}}}}));
    auto form = driver.window(Insert);
    form.type("?AL:REGNOM", "Л-9").type("?AL:DATLIC", shown(c.issued)).type("?AL:DATENDLIC", shown(c.end));
    // The expected message has to be announced before the press, because it appears while OK is
    // being handled.
    if (!c.saved)
        driver.expectMessage(Reversed, "OK");
    form.press("?OK");
    if (c.saved) {
        EXPECT_EQ(out->response, 1);
        EXPECT_EQ(licenceRows().size(), 1u);
        return;
    }
    EXPECT_TRUE(form.isOpen());
    // After the refusal the focus goes to the end date, the field to correct, and the typed data
    // stay in the open form.
    EXPECT_TRUE(form.widget("?AL:DATENDLIC")->hasFocus());
    form.press("Отменить");
    EXPECT_TRUE(licenceRows().empty());
}

// An end earlier than the issue is refused, and a blank end counts as 0: with an issue date it is
// 0 < Issued and refused, while with both blank 0 is not less than 0 and the licence is saved.
INSTANTIATE_TEST_SUITE_P(Cases, DateChecks,
                         ::testing::Values(DateCase{"IssueWithoutEnd", Issued, 0, false},
                                           DateCase{"NeitherDate", 0, 0, true},
                                           DateCase{"EndBeforeIssue", Issued, Issued - 1, false},
                                           DateCase{"EndAfterIssue", Issued, Issued + 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Organisation, number and issue date match the stored licence while the end date differs, 5 days
// after issue against 365, so a different end does not make it another licence.
TEST_F(Licences, ADuplicateLicenceIsRefused)
{
    seedLicence();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_RO1LIZ", 1, "", {{"AA_RO1", {{"RO1:OKPO", "200"}}}}));
    auto form = driver.window(Insert);
    form.type("?AL:REGNOM", "Л-1").type("?AL:DATLIC", shown(Issued)).type("?AL:DATENDLIC", shown(Issued + 5));
    form.press("?OK");
    // Dismissing the error returns to the form with nothing added; cancelling then leaves the one
    // seeded row.
    driver.window("Ошибка при добавлении записи").press(6);
    EXPECT_TRUE(form.isOpen());
    form.press("Отменить");
    EXPECT_EQ(licenceRows().size(), 1u);
}

// The number is part of what links suspensions and marks to a licence, so changing it must rewrite
// their rows too, including marks changed in the same session.
TEST_F(Licences, ANewNumberKeepsTheSuspensionsAndMarks)
{
    seedLicence();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onLicence(out, 2));
    auto form = driver.window(Change);
    EXPECT_EQ(form.value("?S41:NAME"), "Сертификат");
    EXPECT_FALSE(form.hidden("?GROUP1"));
    EXPECT_EQ(form.rowCount("?Q:BR"), 1);
    // Marking "Ремонт", unmarking "Поверка" and marking it again.
    form.choose("?Q:BR:1", 1).press("?BMK");
    // Kind 2 is marked at the start, so the first press removes its mark and the second adds it
    // again.
    form.choose("?Q:BR:1", 2).press("?BMK").press("?BMK");
    form.type("?AL:REGNOM", "Л-2").press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(stored("AA_RO1LIZD", "ALD:KOKPO", {"ALD:REGNOM"}), std::vector<std::string>{"Л-2"});
    // Kind 1 was added and kind 2 ended as it began, both now under the new number.
    EXPECT_EQ(stored("AA_RO1LIZVID", "ALV:KOKPO", {"ALV:REGNOM", "ALV:KOD"}),
              (std::vector<std::string>{"Л-2|1", "Л-2|2"}));
}

TEST_F(Licences, UnmarkingRemovesTheKind)
{
    seedLicence();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onLicence(out, 2));
    auto form = driver.window(Change);
    form.choose("?Q:BR:1", 2).press("?BMK");
    // Cancelling does not bring the mark back: unmarking has already changed the stored rows.
    form.press("Отменить");
    EXPECT_TRUE(stored("AA_RO1LIZVID", "ALV:KOKPO", {"ALV:KOD"}).empty());
}

// A suspension may lack its resumption date, unlike a licence with an issue date and no end; a
// resumption date that is given must not precede the suspension.
TEST_F(Licences, ASuspensionNotYetResumedIsSavedAResumptionBeforeItIsRefused)
{
    seedLicence();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(onLicence(out, 2));
    auto form = driver.window(Change);
    form.press("?BINS");
    auto suspension = driver.window(Insert);
    suspension.type("?ALD:DATP", shown(Issued + 40)).type("?ALD:OCN", "Проверка").press("?OK");
    EXPECT_FALSE(suspension.isOpen());
    // The seeded suspension plus the one just saved: the list behind the form is refreshed when it
    // closes.
    EXPECT_EQ(form.rowCount("?Q:BR"), 2);
    form.press("?BINS");
    auto resumed = driver.window(Insert);
    resumed.type("?ALD:DATP", shown(Issued + 60)).type("?ALD:DATAN", shown(Issued + 50));
    driver.expectMessage(Reversed, "OK");
    resumed.press("?OK");
    EXPECT_TRUE(resumed.isOpen());
    resumed.press("Отменить");
    // Cancelling the licence form keeps the suspension saved from it, as the check below shows.
    form.press("Отменить");
    // Both rows have 0 for the missing resumption. The seeded one has no reason either, and
    // nothing was stored from the refused entry starting at Issued + 60.
    EXPECT_EQ(stored("AA_RO1LIZD", "ALD:KOKPO", {"ALD:DATP", "ALD:DATAN", "ALD:OCN"}),
              (std::vector<std::string>{std::to_string(Issued + 10) + "|0|",
                                        std::to_string(Issued + 40) + "|0|Проверка"}));
}

} // namespace licences_test
