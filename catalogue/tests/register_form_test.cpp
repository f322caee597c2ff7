// The register entry form UPR1REG: the "?-" placeholder of a new entry, Cancel removing a new entry
// with its marks, the date checks, the enterprise and risk-class lookups, the level rule, and a
// changed registration number carried into the products.
#include "catalogue/tests/catalogue_fixture.h"

#include "dictionaries/dictionary_procedures.h"
#include "library/dictionary/dictionary_registry.h"
#include "runtime/windows/window.h"

#include <QDir>
#include <QFile>
#include <QWidget>

using namespace cataloguetest;

namespace {

// A case starts the form with open(), works it through the driver's window, lets driver.run()
// finish the call and then reads what was stored.
class RegisterEntry : public CatalogueFixture {
protected:
    // The form by name with the request on the entry of that number (0: a blank buffer).
    void open(long request, int id)
    {
        // The id steers two things: it fills RG:ID in the buffer and makes the call read the entry
        // by RG:KID. With id 0 both stay empty, which the cases pair with request 1 for adding.
        Values buffer;
        if (id)
            buffer = {{"RG:ID", std::to_string(id)}};
        driver.start(call(out, {.procedure = "UPR1REG",
                                .request = request,
                                .label = "R1REG",
                                .buffer = buffer,
                                .readBy = id ? "RG:KID" : ""}));
    }
    // One string per entry in RG:KID order, the fields joined by "|". An entry with just a number
    // and a registration number reads "4|ФС 04|||", the three blank fields still leaving their
    // separators.
    static std::vector<std::string> entries()
    {
        return stored("R1REG", "RG:KID", {"RG:ID", "RG:REGNUM", "RG:NAMEP", "RG:ADRP", "RG:CLRISK"});
    }
    // Shared with the started call, which leaves its response here, so a case reads it after
    // driver.run().
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(RegisterEntry, ANewEntryStartsAsPlaceholderThatOkRefusesUntilReplaced)
{
    // The seeded entry has number 4, so the new one is expected under 5.
    seed("R1REG", {{{"RG:ID", "4"}, {"RG:REGNUM", "ФС 04"}}});
    open(1, 0);
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?RG:REGNUM"), "?-");
    // The second text has blanks before the question mark and more after it, so a plain comparison
    // with "?-" would let it through.
    for (const char* refused : {"?-", "   ?ФС 05"}) {
        form.type("?RG:REGNUM", refused).press("?OK");
        EXPECT_TRUE(form.isOpen()) << refused;
        EXPECT_TRUE(form.widget("?RG:REGNUM")->hasFocus()) << refused;
    }
    // The refusal is silent: the form stays open with the focus back in the number field, and no
    // message appears.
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
    // The register itself is left empty, so the new entry gets number 1, the one these marks
    // carry. Without them the two checks for empty mark tables would pass whatever Cancel did.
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

// The dates go into the seeded row as they stand. An empty message selects the branch that expects
// the entry to be written, and focus is then not looked at.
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
    // The changed name shows whether OK wrote the entry: "Шприц одноразовый" is stored after an
    // accepted OK, "Шприц" remains after a refused one.
    form.type("?RG:NAME", "Шприц одноразовый");
    // The expectation has to stand before the press, since the message comes up while OK is being
    // handled.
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
    // After a refusal the form is still open, so Cancel has to end the call before the stored name
    // is read.
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(stored("R1REG", "RG:KID", {"RG:NAME"}), std::vector<std::string>{"Шприц"});
}

// Expiry 79000 before registration 80000 is refused at the expiry field, and an expiry without a
// registration at the registration field. No dates at all pass, and so do equal ones (80000 and
// 80000), so the expiry may fall on the registration day itself.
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
    // The address was blank and still is: a filled maker's name keeps the whole choice out,
    // address included.
    EXPECT_EQ(form.value("?RG:ADRP"), "");
    // With the name cleared, the same choice fills both the name and the address.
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
    // The dictionary is registered before the form opens so that the lookup button finds its list.
    lib::registerDictionary(dict::riskClasses());
    seed("S5RISK", {{{"S5:KOD", "2БКЛ"}, {"S5:NAME", "Класс 2б"}}});
    seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}}});
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    form.press("?LookupRisk");
    driver.window("Степень риска").choose("?List", 1).press("?Select");
    // "2БКЛ" is cut to its first two characters as soon as it is chosen, before OK. The cut counts
    // characters, not bytes: in UTF-8 "2Б" takes three bytes, and a cut after two would split the
    // letter.
    EXPECT_EQ(form.value("?RG:CLRISK"), "2Б");
    form.press("?OK");
    driver.run();
    EXPECT_EQ(entries(), std::vector<std::string>{"1|ФС 01|||2Б"});
}

TEST_F(RegisterEntry, AwayFromTheCentreTheEntryOnlyShows)
{
    seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}}});
    // The level is set before open(), because the form takes its title and the state of its
    // controls from it. The request is still 2, yet the title is "Просмотр" and not
    // "Редактирование записи".
    glo::process().LEVEL = "CENTER1";
    open(2, 1);
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    EXPECT_TRUE(form.hidden("?RG:DEL"));
    // The mark boxes need their own check: they write at the press, without waiting for OK, so
    // hiding OK alone would not keep the entry unchanged.
    EXPECT_FALSE(form.enabled("?MarkPurpose"));
    EXPECT_FALSE(form.enabled("?MarkArea"));
    form.press("?Cancel");
    driver.run();
}

TEST_F(RegisterEntry, AChangedNumberIsCarriedIntoTheProducts)
{
    seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}}});
    // The second product has another number and must keep it, which shows that the change goes by
    // the old number and does not reach every product.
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
    // Entry 1 points to the seeded kind 7 and sphere 5. Entry 2 points to kind 8 and sphere 6,
    // which have no rows.
    seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}, {"RG:V", "7"}, {"RG:CP", "5"}},
                   {{"RG:ID", "2"}, {"RG:REGNUM", "ФС 02"}, {"RG:V", "8"}, {"RG:CP", "6"}}});
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value("?BB4:NAME"), "Аппарат");
    EXPECT_EQ(form.value("?CP:NAME"), "Хирургия");
    // The first form is ended before the second opens in the same process, so the blanks expected
    // below also show that the names found for entry 1 do not linger.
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

namespace {

// Adds the purposes and areas that the form's two mark lists draw on, with two entries, so that a
// case can tell the marks of one from those of the other.
class EntryMarks : public RegisterEntry {
protected:
    void SetUp() override
    {
        RegisterEntry::SetUp();
        seed("BB8", {{{"B8:NUM", "10"}, {"B8:NAME", "Диагностика"}},
                     {{"B8:NUM", "11"}, {"B8:NAME", "Лучевая"}},
                     {{"B8:NUM", "20"}, {"B8:NAME", "Лечение"}}});
        // The two areas sort differently by number (5, then 12) and by name (Акушерство, then
        // Хирургия), so a change of order is visible in the first row.
        seed("BB6",
             {{{"B6:NUM", "5"}, {"B6:NAME", "Хирургия"}}, {{"B6:NUM", "12"}, {"B6:NAME", "Акушерство"}}});
        seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}}, {{"RG:ID", "2"}, {"RG:REGNUM", "ФС 02"}}});
        // A mark of another entry, which this entry's lists never show.
        seed("R1R1", {{{"R1:ID", "2"}, {"R1:NUM", "11"}}});
    }
    // Marks of all entries as "entry|number", so a mark written to or removed from the wrong entry
    // shows up too.
    static std::vector<std::string> purposeMarks() { return stored("R1R1", "R1:KSYS", {"R1:ID", "R1:NUM"}); }
    static std::vector<std::string> areaMarks() { return stored("R1R2", "R2:KSYS", {"R2:ID", "R2:NUM"}); }
};

TEST_F(EntryMarks, PurposesShowAsAnOutlineWithSilverGroupRows)
{
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    const auto rows = form.rows("?Q:BR");
    // ASSERT and not EXPECT: with fewer than two rows the case must stop here, before rows[0] and
    // rows[1] are indexed.
    ASSERT_GE(rows.size(), 2u);
    // The third column is the number set right in five characters. The fourth is blank while the
    // row is unmarked and holds the number once it is marked, as
    // MarksAreWrittenAtOnceAndKeptAfterCancel checks.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"", "10 Диагностика", "   10", "", "Диагностика"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"", "11 Лучевая", "   11", "", "Лучевая"}));
    const rt::Window& w = form.window();
    const int list = form.number("?Q:BR");
    // Rows count from 1 here and from 0 in the vector above: list row 1 is the group "10
    // Диагностика", row 2 its child "11 Лучевая".
    EXPECT_EQ(w.cellStyle(list, 1, 2).background, 0xC0C0C0);
    EXPECT_EQ(w.cellStyle(list, 1, 2).level, 0);
    EXPECT_EQ(w.cellStyle(list, 2, 2).level, 1);
    EXPECT_NE(w.cellStyle(list, 2, 2).background, 0xC0C0C0);
    form.press("?Cancel");
    driver.run();
}

// Marks are written the moment the box is pressed and stay whatever the form's end.
TEST_F(EntryMarks, MarksAreWrittenAtOnceAndKeptAfterCancel)
{
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value("?MarkPurpose"), "0");
    form.choose("?Q:BR", 2).press("?MarkPurpose");
    EXPECT_EQ(form.value("?MarkPurpose"), "1");
    EXPECT_EQ(form.cell("?Q:BR", 2, 4), "11");
    // The box follows the chosen row: 0 on unmarked row 1, and 1 again on return to row 2.
    form.choose("?Q:BR", 1);
    EXPECT_EQ(form.value("?MarkPurpose"), "0");
    form.choose("?Q:BR", 2);
    EXPECT_EQ(form.value("?MarkPurpose"), "1");
    // In the opening order row 2 of the areas is number 12, hence the stored "1|12".
    form.choose("?Q:BR:1", 2).press("?MarkArea");
    EXPECT_EQ(form.value("?MarkArea"), "1");
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(purposeMarks(), (std::vector<std::string>{"1|11", "2|11"}));
    EXPECT_EQ(areaMarks(), std::vector<std::string>{"1|12"});

    // Pressed again, the box removes the mark through the link table's delete routine.
    open(2, 1);
    auto again = driver.window("Редактирование записи");
    again.choose("?Q:BR", 2);
    EXPECT_EQ(again.value("?MarkPurpose"), "1");
    again.press("?MarkPurpose");
    EXPECT_EQ(again.value("?MarkPurpose"), "0");
    EXPECT_EQ(again.cell("?Q:BR", 2, 4), "");
    again.press("?Cancel");
    driver.run();
    // Both entries had a mark on 11, and entry 2 keeps its own, so the removal goes by entry and
    // number together.
    EXPECT_EQ(purposeMarks(), std::vector<std::string>{"2|11"});
}

TEST_F(EntryMarks, TheAreaTabsSwitchTheOrder)
{
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    // Area numbers are shown with three digits, 5 as "005".
    EXPECT_EQ(form.cell("?Q:BR:1", 1, 2), "005");
    form.choose("?AreaOrder", 2);
    EXPECT_EQ(form.cell("?Q:BR:1", 1, 3), "Акушерство");
    // Choosing a tab passes the focus on to the list it reorders.
    EXPECT_TRUE(form.widget("?Q:BR:1")->hasFocus());
    form.choose("?AreaOrder", 1);
    EXPECT_EQ(form.cell("?Q:BR:1", 1, 3), "Хирургия");
    form.press("?Cancel");
    driver.run();
}

} // namespace

namespace {

// The picture file: chosen under the descriptions folder and stored by its name there; a file
// outside the folder or with a name longer than the field is refused with its message and the
// dialog opens again.
TEST_F(RegisterEntry, ThePictureFileIsChosenUnderTheDescriptionsFolder)
{
    const std::string descriptions = folder + "/Descr";
    QDir().mkpath(QString::fromStdString(descriptions + "/Sub"));
    QDir().mkpath(QString::fromStdString(folder + "/Outside"));
    // 77 letters and the four of ".JPG" make one character more than the 80 allowed. The file lies
    // directly in the descriptions folder, so its length is the sole ground for refusal.
    const std::string longName = std::string(77, 'A') + ".JPG"; // 81 characters
    for (const std::string& f :
         {descriptions + "/Sub/Pic1.jpg", folder + "/Outside/Pic2.jpg", descriptions + "/" + longName})
        QFile(QString::fromStdString(f)).open(QIODevice::WriteOnly);
    // The setting spells the folder "DESCR" while the disk has "Descr", so the comparison of paths
    // has to ignore case.
    glo::process().PATHIMAGE = folder + "/DESCR/";
    seed("R1REG", {{{"RG:ID", "1"}, {"RG:REGNUM", "ФС 01"}, {"RG:FILEIMG", "OLD.JPG"}}});
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    // These five expectations are used up by a single press, in this order: outside the folder,
    // too long, accepted.
    driver.expectFileDialog(folder + "/Outside/Pic2.jpg", "Найдите файл");
    driver.expectMessage("Переместите файл в путь к описаниям\n" + folder + "/DESCR/", "OK");
    driver.expectFileDialog(descriptions + "/" + longName, "Найдите файл");
    driver.expectMessage("Имя файла длиннее 80 символов", "OK");
    driver.expectFileDialog(descriptions + "/Sub/Pic1.jpg", "Найдите файл");
    form.press("?PickFile");
    // What is kept is the path below the descriptions folder, in upper case and with a backslash:
    // Sub/Pic1.jpg becomes SUB\PIC1.JPG.
    EXPECT_EQ(form.value("?RG:FILEIMG"), "SUB\\PIC1.JPG");
    driver.expectFileDialog("", "Найдите файл"); // cancelled: the name stays
    form.press("?PickFile");
    EXPECT_EQ(form.value("?RG:FILEIMG"), "SUB\\PIC1.JPG");
    form.press("?OK");
    driver.run();
    // The setting belongs to the process and would otherwise reach the cases that run after this
    // one.
    glo::process().PATHIMAGE.clear();
    EXPECT_EQ(stored("R1REG", "RG:KID", {"RG:FILEIMG"}), std::vector<std::string>{"SUB\\PIC1.JPG"});
}

} // namespace
