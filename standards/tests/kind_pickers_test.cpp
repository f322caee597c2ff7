// The three pickers of a kind, called by name as their callers call them: the primed kind shown
// selected, a choice answered with the record in the buffer, a close leaving the caller's buffer;
// marked kinds; the tree's rows that are not kinds.
#include "standards/tests/kinds_fixture.h"

#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

using namespace kindstest;

namespace {

// Data for one run of the picker tests. The label names the table whose buffer the caller holds,
// while the prefix starts its field and key names; they differ for the alias, where table ABB4 has
// the field AB4:V.
struct PickerCase {
    const char* name;
    const char* procedure;
    const char* title;
    const char* label;
    const char* prefix;
    const char* control;
};

// Runs every test body once per PickerCase. The outcome is filled only after the called procedure
// returns, so a test must close the window before it reads the response or the fields.
class Pickers : public ::testing::TestWithParam<PickerCase>, protected KindsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seedKinds();
    }
    void TearDown() override { tearDown(); }

    std::string field(const char* name) const { return std::string(GetParam().prefix) + ":" + name; }

    // Only the code is set here; call then reads the record by the KVID key, so with code 2 the
    // name "Сканер УЗИ" is in the buffer before the picker starts.
    lib::DriverWindow open(long request, int code)
    {
        const PickerCase& p = GetParam();
        driver.start(call(out, {.procedure = p.procedure,
                                .request = request,
                                .label = p.label,
                                .buffer = {{field("V"), std::to_string(code)}},
                                .readBy = field("KVID"),
                                .read = {field("V"), field("NAME")}}));
        return driver.window(p.title);
    }

    // Rows count from 1 and the vector from 0, hence the subtraction. Without a selection the
    // result is an empty text, which keeps the index from going below zero.
    std::string selectedText(lib::DriverWindow& w)
    {
        const int row = w.choice(GetParam().control);
        return row < 1 ? std::string() : column(w, GetParam().control)[std::size_t(row - 1)];
    }

    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    lib::WindowDriver driver;
};

TEST_P(Pickers, ShowTheCallersKindAndAnswerTheChosenOne)
{
    auto w = open(4, 2);
    EXPECT_EQ(selectedText(w), "Сканер УЗИ");
    w.choose(GetParam().control, rowOf(w, GetParam().control, "Скальпель"));
    w.press("?Select");
    EXPECT_FALSE(w.isOpen());
    // The outcome starts at -1, so a 1 can only come from a call that returned after the choice.
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields[field("V")], "3");
    EXPECT_EQ(out->fields[field("NAME")], "Скальпель");
}

// The highlight moves to another kind before the close, so the test fails if highlighting alone
// changes the buffer. The expected name was not set by the test but read by call.
TEST_P(Pickers, CloseLeavesTheCallersBuffer)
{
    auto w = open(4, 2);
    w.choose(GetParam().control, rowOf(w, GetParam().control, "Скальпель"));
    w.press("?Close");
    EXPECT_EQ(out->response, 2);
    EXPECT_EQ(out->fields[field("V")], "2");
    EXPECT_EQ(out->fields[field("NAME")], "Сканер УЗИ");
}

TEST_P(Pickers, MarkedKindsOnlyInTheFlatListWithItsBoxAndInRed)
{
    auto w = open(4, 1);
    const char* list = GetParam().control;
    auto shown = column(w, list);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Старый аппарат"), 0);
    // Only the flat list has the box. In the other pickers asking for the number of ?DL must
    // throw, and the test ends there. The std::string makes this a comparison of texts, not of
    // pointers.
    if (std::string(GetParam().procedure) != "BRBB4") {
        EXPECT_THROW(w.number("?DL"), std::exception);
        w.press("?Close");
        return;
    }
    w.check("?DL");
    // The row has to be looked up after the box is checked, because the marked kind is not listed
    // before that.
    const int row = rowOf(w, list, "Старый аппарат");
    EXPECT_EQ(w.rowTextColour(list, row), 255);
    w.choose(list, row);
    // A marked kind can still be chosen: the answer is its code, 4.
    w.press("?Select");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields[field("V")], "4");
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// usable in a test name.
INSTANTIATE_TEST_SUITE_P(Kinds, Pickers,
                         ::testing::Values(PickerCase{"List", "BRBB4", "Виды МИ", "BB4", "BB4", "?List"},
                                           PickerCase{"Alias", "BRABB4", "Выбор вида ", "ABB4", "AB4",
                                                      "?List"},
                                           PickerCase{"Tree", "TRBB4S", "Виды МИ", "BB4", "BB4", "?Tree"}),
                         [](const auto& info) { return std::string(info.param.name); });

class KindsTree : public ::testing::Test, protected KindsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seedKinds();
    }
    void TearDown() override { tearDown(); }

    // A code with no record, such as 99, makes the read in call fail; call then clears the buffer
    // and sets the code again, so the tree starts with 99 in BB4:V.
    lib::DriverWindow open(long request, int code)
    {
        driver.start(call(out, {.procedure = "TRBB4S",
                                .request = request,
                                .label = "BB4",
                                .buffer = {{"BB4:V", std::to_string(code)}},
                                .readBy = "BB4:KVID",
                                .read = {"BB4:V"}}));
        return driver.window("Виды МИ");
    }

    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    lib::WindowDriver driver;
};

TEST_F(KindsTree, OpensExpandedOnKindsUnderExistingSubgroupsOnly)
{
    auto w = open(4, 99);
    // One root, two groups, three subgroups and three kinds make nine rows. Kind 4 is absent as
    // marked, kind 5 because it has no subgroup, and kind 6 because subgroup 3, 1 does not exist.
    EXPECT_EQ(column(w, "?Tree"), (std::vector<std::string>{"Виды", "1  Диагностика", "1  Рентген",
                                                            "Аппарат рентгеновский", "2  УЗИ", "Сканер УЗИ",
                                                            "2  Хирургия", "1  Инструменты", "Скальпель"}));
    // Multiplying by 0x010101 puts 219 into all three colour bytes, giving the grey 0xDBDBDB.
    EXPECT_EQ(w.window().cellStyle(w.number("?Tree"), 2, 1).background, 219 * 0x010101);
    // Each kind row carries its code in a hidden column.
    EXPECT_EQ(w.cell("?Tree", rowOf(w, "?Tree", "Сканер УЗИ"), 2), "2");
    // No kind has the primed code: no kind row is selected, and "Выбрать" on a group keeps the window.
    const int selected = w.choice("?Tree");
    // Either no row or the root row is accepted. The order of the test matters: the cell is read
    // only when the row is at least 1.
    EXPECT_TRUE(selected < 1 || w.cell("?Tree", selected, 1) == "Виды");
    w.choose("?Tree", rowOf(w, "?Tree", "1  Диагностика"));
    w.press("?Select");
    EXPECT_TRUE(w.isOpen());
    w.choose("?Tree", rowOf(w, "?Tree", "1  Рентген"));
    w.press("?Select");
    EXPECT_TRUE(w.isOpen());
    w.press("?Close");
    EXPECT_EQ(out->response, 2);
    EXPECT_EQ(out->fields["BB4:V"], "99");
}

// Request 0 stands for the call from the menu, against 4 in the tests that choose a kind. The
// subgroups and kinds are seeded here too, yet only the root and the groups are listed.
TEST_F(KindsTree, FromTheMenuShowsTheGroupsOnlyAndNoSelect)
{
    auto w = open(0, 0);
    EXPECT_EQ(column(w, "?Tree"), (std::vector<std::string>{"Виды", "1  Диагностика", "2  Хирургия"}));
    EXPECT_TRUE(w.hidden("?Select"));
    w.press("?Close");
}

} // namespace
