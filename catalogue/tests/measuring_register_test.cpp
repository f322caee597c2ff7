// The register of measuring instruments: the list BRR1REGCI with its soft delete and the level rule,
// and the entry form UPR1REGCI with the interval, the year button, the date check and the number
// carried into the products' instruments.
#include "catalogue/tests/catalogue_fixture.h"

#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

using namespace cataloguetest;

namespace {

constexpr int DeletedRed = 255;

// The country is the same for every instrument, and anything else, such as the kind or the
// deletion mark, is appended by the test.
Values instrument(int id, const std::string& number, const std::string& name, Values more = {})
{
    Values v = {
        {"RCI:ID", std::to_string(id)}, {"RCI:REGNUM", number}, {"RCI:NAME", name}, {"RCI:SNAME", "Россия"}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// Both windows work on R1REGCI: the list is started by openList() and the form by openEntry().
// Further instruments seeded by a test get numbers from 4 up, so they follow these three in
// stored().
class MeasuringRegister : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        seed("SVIZ", {{{"SVIZ:VIDIZ", "Давление"}, {"SVIZ:COMM", "Измерения давления"}}});
        // The kind of instrument 1 matches the SVIZ row and instrument 2 has none, which gives one
        // filled and one blank description in the list. Instrument 3 is marked from the start.
        seed("R1REGCI", {instrument(1, "10001-01", "Манометр", {{"RCI:VIDIZ", "Давление"}}),
                         instrument(2, "10002-02", "Термометр"),
                         instrument(3, "10003-03", "Барометр", {{"RCI:DEL", "1"}})});
    }
    void openList(long request = 0)
    {
        driver.start(call(
            out, {.procedure = "BRR1REGCI", .request = request, .label = "R1REGCI", .read = {"RCI:ID"}}));
    }
    // The entry is read by its RCI:ID before the form opens. No fields are asked back, so the
    // outcome tells only the response.
    void openEntry(long request, int id)
    {
        driver.start(call(out, {.procedure = "UPR1REGCI",
                                .request = request,
                                .label = "R1REGCI",
                                .buffer = {{"RCI:ID", std::to_string(id)}},
                                .readBy = "RCI:KID"}));
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(MeasuringRegister, TheSoftDeleteMarksAndShowDeletedListsTheMarkedInRed)
{
    openList();
    auto w = driver.window("Госреестр СИ");
    EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"10001-01", "10002-02"}));
    // Column 16 shows the description found in SVIZ and not the stored kind; without a kind it is
    // blank.
    EXPECT_EQ(column(w, "?List", 16), (std::vector<std::string>{"Измерения давления", ""}));
    w.choose("?List", 2).press("?Delete");
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите удалить?");
    question.press("?OK");
    // The row leaves the list but not the table: the next step brings it back together with the
    // seeded one.
    EXPECT_EQ(column(w, "?List"), std::vector<std::string>{"10001-01"});
    w.press("?ShowDeleted");
    EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"10001-01", "10002-02", "10003-03"}));
    EXPECT_EQ(w.window().cellStyle(w.number("?List"), 3, 1).text, DeletedRed);
    EXPECT_NE(w.window().cellStyle(w.number("?List"), 1, 1).text, DeletedRed);
    // The second tab orders the same list by name, and the marked entries stay in view across the
    // change.
    w.choose("?Sheet", 2);
    EXPECT_EQ(column(w, "?List", 2), (std::vector<std::string>{"Барометр", "Манометр", "Термометр"}));
    w.press("?Close");
    driver.run();
    // In order of RCI:ID: untouched, marked just now, marked by the seed.
    EXPECT_EQ(stored("R1REGCI", "RCI:KID", {"RCI:DEL"}), (std::vector<std::string>{"", "1", "1"}));
}

TEST_F(MeasuringRegister, AwayFromTheCentreTheListDeletesNothingAndShowsAnEntryReadOnly)
{
    glo::process().LEVEL = "REGION";
    openList();
    auto w = driver.window("Госреестр СИ");
    EXPECT_TRUE(w.hidden("?Insert"));
    EXPECT_TRUE(w.hidden("?Delete"));
    EXPECT_EQ(w.text("?Change"), "Просмотр");
    // The delete key is tried as well as the hidden button, since the keyboard could reach the
    // deletion without it. The marks read at the end are those seeded.
    w.choose("?List", 1).key("?List", rt::key::Delete);
    w.press("?Change");
    auto entry = driver.window("Просмотр");
    EXPECT_TRUE(entry.hidden("?OK"));
    EXPECT_TRUE(entry.hidden("?RCI:DEL"));
    entry.press("?Cancel");
    w.press("?Close");
    driver.run();
    EXPECT_EQ(stored("R1REGCI", "RCI:KID", {"RCI:DEL"}), (std::vector<std::string>{"", "", "1"}));
}

TEST_F(MeasuringRegister, PrimaryVerificationDisablesTheIntervalAndKeepsIt)
{
    seed("R1REGCI", {instrument(4, "10004-04", "Весы", {{"RCI:VPOV", "1"}, {"RCI:PERIODP", "12"}})});
    openEntry(2, 4);
    auto form = driver.window("Редактирование записи");
    EXPECT_TRUE(form.enabled("?RCI:PERIODP"));
    // The first option stores 0 in place of the seeded 1, and the interval with its prompt is
    // disabled at once.
    form.choose("?RCI:VPOV", 1);
    EXPECT_FALSE(form.enabled("?RCI:PERIODP"));
    EXPECT_FALSE(form.enabled("?RCI:PERIODP:PROMPT"));
    EXPECT_EQ(form.value("?RCI:PERIODP"), "12");
    form.press("?OK");
    driver.run();
    // Index 3 is the fourth row by RCI:ID, the one seeded here. The interval 12 is saved although
    // its field was disabled.
    EXPECT_EQ(stored("R1REGCI", "RCI:KID", {"RCI:ID", "RCI:VPOV", "RCI:PERIODP"})[3], "4|0|12");
}

TEST_F(MeasuringRegister, TheYearButtonStoresTheYearOfTheDayChosen)
{
    // The calendar opens on the registration date, 15 March 2011, hence the year 2011 and the
    // month 3 below.
    const auto registered = rt::dayNumber(2011, 3, 15);
    seed("R1REGCI", {instrument(5, "10005-05", "Счетчик", {{"RCI:DTR", std::to_string(registered)}})});
    openEntry(2, 5);
    auto form = driver.window("Редактирование записи");
    form.press("?BYear");
    auto calendar = driver.window("Выбрать год");
    EXPECT_EQ(calendar.value("?YEAR"), "2011");
    EXPECT_EQ(calendar.value("?MONTH"), "3");
    // A whole day is chosen, 20 March 2012, but only its year goes into RCI:GOD.
    calendar.type("?YEAR", "2012").press("?DAY20").press("?OK");
    EXPECT_EQ(form.value("?RCI:GOD"), "2012");
    form.press("?OK");
    driver.run();
    EXPECT_EQ(stored("R1REGCI", "RCI:KID", {"RCI:GOD"})[3], "2012");
}

struct RegistrationDateCase {
    const char* name;
    int registered, expiry; // days of 2011 from 1 January; 0: none
    bool refused;
};

class MeasuringDates : public MeasuringRegister,
                       public ::testing::WithParamInterface<RegistrationDateCase> {};

TEST_P(MeasuringDates, AnExpiryBeforeTheRegistrationIsRefused)
{
    const RegistrationDateCase& c = GetParam();
    // Turns an offset into the text to type: 20 becomes 20 January 2011 in the form's date
    // picture, and 0 becomes an empty text, which leaves the date blank.
    auto day = [](int offset) {
        return offset ? rt::formatValue(std::to_string(rt::dayNumber(2011, 1, offset)), "@d6.b")
                      : std::string();
    };
    openEntry(2, 2);
    auto form = driver.window("Редактирование записи");
    form.type("?RCI:DTR", day(c.registered)).type("?RCI:DK", day(c.expiry));
    if (c.refused)
        driver.expectMessage("Ош: Дата окончания меньше даты регистрации!", "OK");
    form.press("?OK");
    if (c.refused) {
        EXPECT_TRUE(form.isOpen());
        // The refusal puts the focus on the expiry date, the field the message speaks of.
        EXPECT_TRUE(form.widget("?RCI:DK")->hasFocus());
        // A refused form is still open and must be cancelled before the call can end, which is why
        // the response is 2 in that case.
        form.press("?Cancel");
    }
    driver.run();
    EXPECT_EQ(out->response, c.refused ? 2 : 1);
}

// An expiry of 10 January is refused against a registration of 20 January but accepted when there
// is no registration date: the check needs both.
INSTANTIATE_TEST_SUITE_P(Register, MeasuringDates,
                         ::testing::Values(RegistrationDateCase{"ExpiryBeforeRegistration", 20, 10, true},
                                           RegistrationDateCase{"ExpiryWithoutRegistration", 0, 10, false},
                                           RegistrationDateCase{"ExpiryAfterRegistration", 10, 20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeasuringRegister, AChangedNumberIsCarriedIntoEveryBuiltInInstrument)
{
    // The old number occurs in two different products, and the second product also has an
    // instrument with another number, so a change made too narrowly or too widely would show.
    seed("R2CIZM", {{{"VC:SYSNMT", "1"}, {"VC:PP", "1"}, {"VC:REGNUM", "10001-01"}},
                    {{"VC:SYSNMT", "2"}, {"VC:PP", "1"}, {"VC:REGNUM", "10001-01"}},
                    {{"VC:SYSNMT", "2"}, {"VC:PP", "2"}, {"VC:REGNUM", "10002-02"}}});
    openEntry(2, 1);
    driver.window("Редактирование записи").type("?RCI:REGNUM", "20001-01").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    // Both rows with 10001-01 carry the new number, and 10002-02 is left as it was.
    EXPECT_EQ(stored("R2CIZM", "VC:KPP", {"VC:SYSNMT", "VC:REGNUM"}),
              (std::vector<std::string>{"1|20001-01", "2|20001-01", "2|10002-02"}));
}

} // namespace
