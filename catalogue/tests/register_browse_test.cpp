// The register of medical devices BRR1REG: orders, the kind per row, colours, the show-deleted box,
// the soft delete, the level rule and select mode.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"
#include "runtime/windows/window.h"

#include <QWidget>

#include <tuple>

using namespace cataloguetest;

namespace {

// Colours hold red in the lowest byte: 255 is pure red, and 0xBDFFFF is full red and green with
// less blue.
constexpr int Red = 255;
constexpr int LightYellow = 0xBDFFFF;

// A row number in these tests is a place in the current sort order, with or without the deleted
// entries, and not an RG:ID. A change of the seeded entries can therefore shift the rows that the
// tests choose.
class Register : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // Kind 5 has a name and kind 9 has none, so entry 2 shows an empty kind in column 12.
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Аппарат"}}});
        // Entry 1 is plain, 2 has the unknown kind, 3 is excluded, and 4 is both excluded and
        // deleted, so it stays hidden until ?ShowDeleted is pressed.
        seed("R1REG", {entry(1, "ФС 01", "Шприц", "Россия", "5"), entry(2, "ФС 02", "Бинт", "Китай", "9"),
                       entry(3, "ФС 03", "Зонд", "Германия", "5", "1", ""),
                       entry(4, "ФС 04", "Катетер", "Индия", "5", "1", "1")});
    }
    static Values entry(int id, const std::string& number, const std::string& name,
                        const std::string& country, const std::string& kind, const std::string& excluded = {},
                        const std::string& deleted = {})
    {
        return {{"RG:ID", std::to_string(id)},
                {"RG:REGNUM", number},
                {"RG:NAME", name},
                {"RG:CTRANA", country},
                {"RG:V", kind},
                {"RG:ISKL", excluded},
                {"RG:DEL", deleted}};
    }
    void open(long request = 0)
    {
        driver.start(
            call(out, {.procedure = "BRR1REG", .request = request, .label = "R1REG", .read = {"RG:ID"}}));
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(Register, OrdersKindsAndColours)
{
    open();
    auto w = driver.window("Госреестр МИ");
    EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"ФС 01", "ФС 02", "ФС 03"}));
    EXPECT_EQ(column(w, "?List", 12), (std::vector<std::string>{"Аппарат", "", "Аппарат"}));
    const int list = w.number("?List");
    EXPECT_EQ(w.window().cellStyle(list, 3, 1).background, LightYellow);
    w.choose("?Sheet", 2);
    EXPECT_EQ(column(w, "?List", 2), (std::vector<std::string>{"Бинт", "Зонд", "Шприц"}));
    w.choose("?Sheet", 3);
    EXPECT_EQ(column(w, "?List", 5), (std::vector<std::string>{"Германия", "Китай", "Россия"}));
    // Deleted and excluded: red, not yellow.
    w.press("?ShowDeleted");
    // With the deleted entry shown, "Индия" moves in as row 2 of the country order, so the cells
    // checked below belong to entry 4.
    EXPECT_EQ(column(w, "?List", 5), (std::vector<std::string>{"Германия", "Индия", "Китай", "Россия"}));
    EXPECT_EQ(w.window().cellStyle(list, 2, 1).text, Red);
    EXPECT_NE(w.window().cellStyle(list, 2, 1).background, LightYellow);
    w.press("?Close");
    driver.run();
}

TEST_F(Register, TheSoftDeleteMarksOnceAndKeepsTheEntry)
{
    open();
    auto w = driver.window("Госреестр МИ");
    w.choose("?List", 2);
    w.press("?Delete");
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите удалить?");
    question.press("?OK");
    EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"ФС 01", "ФС 03"}));
    // With deleted entries shown, entry 2 is back in row 2 of the number order, so the second
    // Delete falls on the same entry.
    w.press("?ShowDeleted");
    EXPECT_EQ(w.window().cellStyle(w.number("?List"), 2, 1).text, Red);
    w.choose("?List", 2).press("?Delete"); // already deleted: no question
    EXPECT_FALSE(driver.hasWindow("Подтвердите удаление"));
    w.press("?Close");
    driver.run();
    EXPECT_EQ(stored("R1REG", "RG:KID", {"RG:ID", "RG:DEL"}),
              (std::vector<std::string>{"1|", "2|1", "3|", "4|1"}));
}

TEST_F(Register, AwayFromTheCentreNothingIsDeleted)
{
    // CENTER1 counts as away from the centre too, despite its name.
    glo::process().LEVEL = "CENTER1";
    open();
    auto w = driver.window("Госреестр МИ");
    EXPECT_TRUE(w.hidden("?Insert"));
    EXPECT_TRUE(w.hidden("?Delete"));
    EXPECT_EQ(w.text("?Change"), "Просмотр");
    // The Delete button is hidden, so the key is tried as well; neither way may mark an entry.
    w.choose("?List", 1).key("?List", rt::key::Delete);
    w.press("?Close");
    driver.run();
    EXPECT_EQ(stored("R1REG", "RG:KID", {"RG:DEL"}), (std::vector<std::string>{"", "", "", "1"}));
}

TEST_F(Register, SelectModeChoosesByDoubleClick)
{
    // Request 4 makes the double click a choice: row 2 in number order is entry 2, returned
    // without pressing a button.
    open(4);
    auto w = driver.window("Госреестр МИ");
    w.doubleClick("?List", 2);
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["RG:ID"], "2");
}

} // namespace

namespace {

// The page "Поиск": the search jobs fill the memory table, the page lists what they found, and the
// register follows the highlighted entry by the field of its sort order.
TEST_F(Register, TheSearchPageListsTheFoundEntriesAndTheRegisterFollowsThem)
{
    auto asked = std::make_shared<std::string>();
    // This starter runs in place of a search job and fills memory table 0 itself, which is where
    // the page takes the found entries from.
    lib::setJobStarters(
        [asked](std::string_view action, std::string_view key) {
            *asked = std::string(action) + " " + std::string(key);
            // ФС 03 comes before ФС 02, the reverse of the register's number order, so a register
            // that merely stood on its own first rows would fail.
            for (const auto& [number, country, name] :
                 {std::tuple{"ФС 03", "Германия", "Зонд"}, std::tuple{"ФС 02", "Китай", "Бинт"}}) {
                lib::MemoryRow row;
                // Columns 0, 4 and 5 carry the number, country and name, the three fields the
                // register is ordered by in this test.
                row.text[0] = number;
                row.text[4] = country;
                row.text[5] = name;
                lib::memoryTable(0).append(row);
            }
            return std::string();
        },
        {});
    open();
    auto w = driver.window("Госреестр МИ");
    w.choose("?Pages", 2).press("?RunSearch");
    EXPECT_EQ(*asked, "SELEXEC 0,4,0");
    EXPECT_EQ(w.rowCount("?Found"), 2);
    EXPECT_EQ(w.text("?FoundCount"), "2");
    // The first found row is highlighted; the register stands on its number.
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 1), "ФС 03");
    w.choose("?Found", 2);
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 1), "ФС 02");
    // By name the list follows the name and takes the focus.
    w.choose("?Pages", 1).choose("?Sheet", 2).choose("?Pages", 2).choose("?Found", 1);
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 2), "Зонд");
    EXPECT_TRUE(w.widget("?List")->hasFocus());
    // By country.
    w.choose("?Pages", 1).choose("?Sheet", 3).choose("?Pages", 2).choose("?Found", 2);
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 5), "Китай");
    // The starters are set outside the fixture, so the test clears them itself and leaves none
    // behind for the next one.
    lib::setJobStarters({}, {});
    w.press("?Close");
    driver.run();
}

// A long name is taken up to its 50th character, not its 50th byte: the register stands on the
// found entry, not on the next one after a name cut inside a letter.
TEST_F(Register, TheRegisterFollowsALongFoundNameByItsFirstFiftyCharacters)
{
    // The first 50 characters end after "де" in "детей". Counted in UTF-8 bytes, with two for each
    // Cyrillic letter, the 50th falls inside the 11th letter of "искусственной", and the text to
    // look for would end in half a letter.
    const std::string longName = "Аппарат ИВЛ для искусственной вентиляции лёгких детей раннего возраста";
    seed("R1REG", {entry(5, "ФС 05", longName, "Россия", "5"),
                   entry(6, "ФС 06", "Монитор слежения за детьми", "Россия", "5")});
    lib::setJobStarters(
        [longName](std::string_view, std::string_view) {
            lib::MemoryRow row;
            row.text[0] = "ФС 05";
            row.text[4] = "Россия";
            row.text[5] = longName;
            lib::memoryTable(0).append(row);
            return std::string();
        },
        {});
    open();
    auto w = driver.window("Госреестр МИ");
    // The name order is chosen before the search, so the first found row already makes the
    // register look for the name.
    w.choose("?Sheet", 2).choose("?Pages", 2).press("?RunSearch");
    ASSERT_EQ(w.rowCount("?Found"), 1);
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 2), longName);
    lib::setJobStarters({}, {});
    w.press("?Close");
    driver.run();
}

} // namespace
