// Hospital types' departments and capacity levels: links added once at the centre, levels kept in
// numeric order whatever is typed, deletes refused while something hangs on the row, the colours
// of the departments, and the report job's buffers.
#include "library/standard_count/standard_count.h"
#include "standards/tests/standards_fixture.h"
#include "standards/type_departments.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "runtime/data/table_copy.h"

#include <optional>

using namespace standardstest;
using lib::WindowDriver;
namespace tc = standards::typeDepartmentControl;

namespace type_departments_test {

// Checks lib::capacityLevel directly, then drives the BRB2P window over seeded types, departments
// and links. A B2P record links a type to a department, and its B2P:ID is repeated in B2M:ID, so a
// department's levels are reached through its link. The tests choose rows, type and press, then
// read the stored records with links and levels while the window stays open, and the colours with
// style. The report test also replaces the job starters, which TearDown clears.
constexpr const char* Title = "ЛПУ - отделение - мощность";
constexpr int WarningOk = 6;
// Colours hold red in the lowest byte, then green, then blue: 255 is pure red, and 0xFFFF00 is
// blue with green.
constexpr int Red = 255;
constexpr int Silver = 0xC0C0C0;
constexpr int Aqua = 0xFFFF00;

TEST(CapacityLevel, TypedTextsBecomeLevelsThatSortByNumber)
{
    // A stored level is a number from 1 to 9999 right-aligned in four characters, or ">" alone.
    // "007" becomes 7 and then "   7", and ">7" loses its digit. Zero, a sign, a point, letters, a
    // fifth digit and blank text give no level.
    const struct {
        const char* typed;
        std::optional<std::string> stored;
    } cases[] = {
        {"5", "   5"},
        {"10", "  10"},
        {"  42 ", "  42"},
        {"9999", "9999"},
        {"007", "   7"},
        {">", ">"},
        {">7", ">"},
        {"0", std::nullopt},
        {"000", std::nullopt},
        {"слово", std::nullopt},
        {"10000", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lib::capacityLevel(c.typed), c.stored) << c.typed;
    // The comparison is of texts: "   5" precedes "  10" because a space sorts before "1", whereas
    // unpadded "5" would follow "10". The character ">" sorts after "9", so that level comes last.
    EXPECT_LT(*lib::capacityLevel("5"), *lib::capacityLevel("10"));
    EXPECT_LT(*lib::capacityLevel("9999"), *lib::capacityLevel(">"));
}

class TypeDepartments : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        // Type 3 and department 3 carry the NS mark and must be missing from the lists of types
        // and departments. Department 2 carries DEL: it is not offered for linking, but an
        // existing link to it is still shown.
        seed("B2", {{{"B2:T", "1"}, {"B2:NAME", "Городская больница"}, {"B2:COD", "1"}},
                    {{"B2:T", "2"}, {"B2:NAME", "ЦРБ"}, {"B2:COD", "2"}},
                    {{"B2:T", "3"}, {"B2:NAME", "Не выбирать"}, {"B2:COD", "3"}, {"B2:NS", "1"}}});
        seed("BB5", {{{"B5:KOD", "1"}, {"B5:NAME", "Терапевтическое"}, {"B5:PP", "1"}},
                     {{"B5:KOD", "2"}, {"B5:NAME", "Хирургическое"}, {"B5:PP", "2"}, {"B5:DEL", "1"}},
                     {{"B5:KOD", "3"}, {"B5:NAME", "Стационар"}, {"B5:PP", "3"}, {"B5:NS", "1"}}});
        // The deleted department stays linked to type 1, with one level.
        seed("B2P", {{{"B2P:T", "1"}, {"B2P:KOD", "2"}, {"B2P:ID", "L2"}}});
        seed("B2M", {{{"B2M:ID", "L2"}, {"B2M:MAX", "  20"}, {"B2M:IDM", "M1"}}});
    }
    void TearDown() override
    {
        // The starters are set outside the fixture's object, so they are cleared here, before the
        // data folder goes.
        lib::setJobStarters({}, {});
        tearDown();
    }
    static lib::DriverWindow open(WindowDriver& driver)
    {
        driver.start(call(std::make_shared<Outcome>(), "BRB2P", 0));
        return driver.window(Title);
    }
    static std::vector<std::string> links(WindowDriver& driver)
    {
        return storedNow(driver, "B2P", "B2P:KTOT", {"B2P:T", "B2P:KOD"});
    }
    // The separator is part of the prefix, so "L2" does not match a row of "L20". Brackets make
    // the padding visible in a failure: "L2|  20" becomes "[  20]". The order of the key B2M:KID
    // is kept, so a comparison checks the sorting too.
    static std::vector<std::string> levels(WindowDriver& driver, const std::string& id)
    {
        std::vector<std::string> out;
        for (const std::string& row : storedNow(driver, "B2M", "B2M:KID", {"B2M:ID", "B2M:MAX"}))
            if (row.rfind(id + "|", 0) == 0)
                out.push_back("[" + row.substr(id.size() + 1) + "]");
        return out;
    }
    // A link made through the window gets an identifier the test can't know beforehand, so it is
    // looked up by department code. The type is not compared, which is enough while type 1 is the
    // only one linked. Without a link the result is empty.
    static std::string linkId(WindowDriver& driver, int kod)
    {
        for (const std::string& row : storedNow(driver, "B2P", "B2P:KTOT", {"B2P:KOD", "B2P:ID"}))
            if (row.rfind(std::to_string(kod) + "|", 0) == 0)
                return row.substr(row.find('|') + 1);
        return {};
    }
    // Reads the first column's cell only; a colour of -1 is what a row without a colour of its own
    // returns.
    static int style(lib::DriverWindow& w, const char* list, int row, bool background)
    {
        const auto s = w.window().cellStyle(w.number(list), row, 1);
        return background ? s.background : s.text;
    }
};

TEST_F(TypeDepartments, LevelsAreStoredOnceRightAlignedAndInNumericOrder)
{
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(column(w, 1, tc::Types), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(column(w, 1, tc::Departments), std::vector<std::string>{"Терапевтическое"});
    w.choose(tc::Types, 1).choose(tc::Departments, 1).press(tc::Link);
    w.choose(tc::Departments, 1).press(tc::Link); // linked already: nothing more
    // Two links, one seeded and one new: the second press on the same department added no
    // duplicate.
    EXPECT_EQ(links(driver), (std::vector<std::string>{"1|1", "1|2"}));
    EXPECT_EQ(column(w, 1, tc::Linked), (std::vector<std::string>{"Терапевтическое", "Хирургическое"}));
    EXPECT_EQ(column(w, 2, tc::Departments), std::vector<std::string>{"1"});
    EXPECT_EQ(style(w, tc::Departments, 1, true), Silver);
    EXPECT_EQ(column(w, 1, tc::TypesOfDepartment), std::vector<std::string>{"1"});

    w.choose(tc::Linked, 1);
    // Eight entries leave three levels: "0", "слово" and "10000" are refused, ">7" becomes the ">"
    // already stored, and the second "10" is a duplicate.
    for (const char* typed : {"5", "10", ">", "0", "слово", "10000", ">7", "10"})
        w.type(tc::Level, typed).press(tc::AddLevel);
    const std::string id = linkId(driver, 1);
    EXPECT_EQ(levels(driver, id), (std::vector<std::string>{"[   5]", "[  10]", "[>]"}));
    // The same levels without padding, since column strips the leading spaces that the stored
    // texts keep.
    EXPECT_EQ(column(w, 1, tc::Levels), (std::vector<std::string>{"5", "10", ">"}));
    EXPECT_EQ(style(w, tc::Linked, 1, true), Aqua);

    // A level changed in place; a change to 0 does nothing.
    w.choose(tc::Levels, 1);
    EXPECT_EQ(w.value(tc::Level), "5");
    // The level 5 becomes 15 and so moves behind 10 in the key's order. The following "0" is typed
    // without choosing a row again, and 15 must survive it.
    w.type(tc::Level, "15").press(tc::ChangeLevel);
    w.type(tc::Level, "0").press(tc::ChangeLevel);
    EXPECT_EQ(levels(driver, id), (std::vector<std::string>{"[  10]", "[  15]", "[>]"}));
    w.close();
}

TEST_F(TypeDepartments, ALinkWithLevelsIsNotUnlinkedUntilItsLevelsAreDeleted)
{
    WindowDriver driver;
    auto w = open(driver);
    // The deleted department shows in red on aqua among the departments of its type.
    ASSERT_EQ(column(w, 1, tc::Linked), std::vector<std::string>{"Хирургическое"});
    EXPECT_EQ(style(w, tc::Linked, 1, false), Red);
    EXPECT_EQ(style(w, tc::Linked, 1, true), Aqua);
    w.choose(tc::Linked, 1).press(tc::Unlink);
    // The refusal opens a warning that has to be answered before the window can be used again; the
    // link must still be stored afterwards.
    driver.window("Разрушение связей при удалении записи").press(WarningOk);
    EXPECT_EQ(links(driver), std::vector<std::string>{"1|2"});

    w.choose(tc::Levels, 1).press(tc::DeleteLevel);
    EXPECT_EQ(levels(driver, "L2"), std::vector<std::string>{});
    // Aqua follows the levels and goes with the last one; red follows the department's deletion
    // mark and stays.
    EXPECT_EQ(style(w, tc::Linked, 1, true), -1);
    EXPECT_EQ(style(w, tc::Linked, 1, false), Red);
    // With no level left the same press removes the link, and no warning has to be answered.
    w.choose(tc::Linked, 1).press(tc::Unlink);
    EXPECT_EQ(links(driver), std::vector<std::string>{});
    EXPECT_EQ(w.rowCount(tc::Linked), 0);
    w.close();
}

TEST_F(TypeDepartments, AwayFromTheCentreOnlyTheLevelsAreKept)
{
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_TRUE(w.hidden(tc::Link));
    // The link L2 already exists, so a level can be added to it although the linking button is
    // hidden.
    w.choose(tc::Linked, 1).type(tc::Level, "30").press(tc::AddLevel);
    EXPECT_EQ(levels(driver, "L2"), (std::vector<std::string>{"[  20]", "[  30]"}));
    w.close();
}

TEST_F(TypeDepartments, TheReportReadsTheTypeTheLinkAndTheLevelAsTyped)
{
    auto seen = std::make_shared<std::string>();
    lib::setJobStarters(
        [seen](std::string_view action, std::string_view key) {
            // Reads the record buffers of the thread that starts the job, at the moment of the
            // start, so the test sees the values handed over in them.
            const auto text = [](const char* table, const char* field) {
                rt::TableCopy& t = data::threadTable(data::tableNumber(table));
                return std::string(rt::clip(t.record().text(t.description().fieldIndex(field))));
            };
            *seen = std::string(action) + " " + std::string(key) + " " + text("B2", "B2:T") + " " +
                    text("B2P", "B2P:ID") + " [" + text("B2M", "B2M:MAX") + "]";
            return std::string();
        },
        {});
    WindowDriver driver;
    auto w = open(driver);
    w.choose(tc::Linked, 1).type(tc::Level, "25").press(tc::Report);
    // The last three parts come from the buffers: type 1, link L2 and the level. The level is "25"
    // without padding, unlike a stored level, which would be "  25".
    EXPECT_EQ(*seen, "SELEXEC 0,10,0,H 1 L2 [25]");
    // The typed level served the report alone; no record was added for it.
    EXPECT_EQ(levels(driver, "L2"), std::vector<std::string>{"[  20]"});
    w.close();
}

} // namespace type_departments_test
