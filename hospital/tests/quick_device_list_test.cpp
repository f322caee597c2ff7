// The quick device list BRAA15X1 on the hospital fixture: what is listed and how it is coloured,
// the filter, the header, the usage log and the card, the search tab, and a deleted device's
// components.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/device_window_test.h"

#include "data/directory/table_directory.h"
#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hospital::quick_list {
namespace {

using namespace hospital::testing;

// Colours are packed as red + green * 256 + blue * 65536. Yellow is thus 255 + 65280 = 65535, and
// Silver is 192 + 49152 + 12582912 = 12632256.
constexpr int Red = 255;
constexpr int Yellow = 255 + 255 * 256;
constexpr int Silver = 192 + 192 * 256 + 192 * 65536;

// Adds one device, D9, to those of the base fixture. It stands in another building (H2) and
// department (O9), so its header differs from theirs, and it has a kind, which joins AA15:V to
// BB4:V by the value 7. The tests open the list by its registered name, as the program's own
// callers can, and work through the one driver below.
class QuickList : public DeviceWindowTest {
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        seed("AA10", {{{"AA10:ID", "H2"},
                       {"AA10:IDF", "F9"},
                       {"AA10:NAME", "Корпус В"},
                       {"AA10:RNAME", "Область"},
                       {"AA10:RANAME", "Северный"}}});
        seed("AA11", {{{"AA11:IDF", "F9"}, {"AA11:IDO", "O9"}, {"AA11:ID", "H2"}, {"AA11:NAME", "Терапия"}}});
        seed("BB4", {{{"BB4:V", "7"}, {"BB4:NAME", "Аппараты ИВЛ"}}});
        // TRZ and DSBAL make this row both written off and due for replacement, the case in which
        // two colour rules meet. Number 900 keeps it apart from the inventory numbers that the
        // tests look for.
        seed("AA15", {{{"AA15:IDLPU", "H2"},
                       {"AA15:IDO", "O9"},
                       {"AA15:IDMT", "D9"},
                       {"AA15:NAMEMT", "Аспиратор"},
                       {"AA15:PINV", "1"},
                       {"AA15:INVN", "900"},
                       {"AA15:V", "7"},
                       {"AA15:NAME", "Аппараты ИВЛ"},
                       {"AA15:TRZ", "1"},
                       {"AA15:DSBAL", "80000"}}});
    }
    void open()
    {
        driver.start([] {
            // The request is set to 0 explicitly, so that the list opens outside select mode.
            glo::thread().REQUEST = 0;
            lib::callProcedure("BRAA15X1");
        });
    }
    // The row of the list whose first column reads `name`; 0 when none is shown.
    static int rowOf(lib::DriverWindow& w, const std::string& name)
    {
        // rowCount gives the rows on show, not those of the table, so 0 can also mean that the
        // device lies beyond the visible page. Cells are padded and are clipped before the
        // comparison.
        for (int r = 1; r <= w.rowCount("?Q:BR"); ++r)
            if (rt::clip(w.cell("?Q:BR", r, 1)) == name)
                return r;
        return 0;
    }
    lib::WindowDriver driver;
};

// The opening size is the window's least; a taller window shows more of a long list.
TEST_F(QuickList, GrownWindowShowsMoreDevices)
{
    std::vector<Values> many;
    // Eighty devices, M10 to M89, are more than one page holds. The two-digit numbers keep the
    // order of the names equal to that of the numbers.
    for (int i = 10; i < 90; ++i)
        many.push_back({{"AA15:IDLPU", "H2"},
                        {"AA15:IDO", "O9"},
                        {"AA15:IDMT", "M" + std::to_string(i)},
                        {"AA15:NAMEMT", "Монитор " + std::to_string(i)},
                        {"AA15:PINV", "1"},
                        {"AA15:INVN", std::to_string(1000 + i)}});
    seed("AA15", many);
    open();
    auto w = driver.window("Быстрый просмотр");
    QWidget* frame = w.window().frame();
    EXPECT_EQ(frame->minimumSize(), frame->size());
    const int rows = w.rowCount("?Q:BR"), height = w.widget("?Q:BR")->height();
    // If the whole list fitted already, a taller window could not show more, and the last check
    // would mean nothing.
    ASSERT_LT(rows, 80);
    frame->resize(frame->width(), frame->height() + 300);
    // The resize reaches the list through the event loop, so the loop has to run before the new
    // height is measured.
    driver.run();
    EXPECT_GT(w.widget("?Q:BR")->height(), height);
    EXPECT_GT(w.rowCount("?Q:BR"), rows);
    w.press("?CLOSE");
}

// In select mode "Выбрать" answers 1 with the chosen device in the buffer; else it is hidden.
TEST_F(QuickList, SelectModeGivesTheChosenDevice)
{
    // The first opening has request 0 and covers the hidden button; it is closed before the list
    // is opened again in select mode.
    open();
    EXPECT_TRUE(driver.window("Быстрый просмотр").hidden("?BSEL"));
    driver.window("Быстрый просмотр").press("?CLOSE");

    struct Answer {
        long response = 0;
        std::string device;
        bool ended = false;
    };
    // Shared between the test and the lambda. The lambda sets `ended` last, so once it is true the
    // response and the device are already filled in.
    auto answer = std::make_shared<Answer>();
    driver.start([answer] {
        data::TableDirectory("", "AA15", 1, 0);
        glo::thread().REQUEST = glo::request::Select;
        lib::callProcedure("BRAA15X1");
        answer->response = glo::thread().RESPONSE;
        // The chosen device is read from the AA15 buffer while this lambda still has the table
        // open; the closing call below must stay after it.
        answer->device = std::string(
            rt::clip(table("AA15").record().text(table("AA15").description().fieldIndex("AA15:IDMT"))));
        data::TableDirectory("", "AA15", 0, 0);
        answer->ended = true;
    });
    auto w = driver.window("Быстрый просмотр");
    ASSERT_FALSE(w.hidden("?BSEL"));
    const int row = rowOf(w, "Аспиратор");
    ASSERT_GT(row, 0);
    w.choose("?Q:BR", row).press("?BSEL");
    // Waits for the lambda to end and not merely for the window to close, because the answer is
    // written after the list returns.
    ASSERT_TRUE(driver.runUntil([&] { return answer->ended; }));
    EXPECT_EQ(answer->response, 1);
    EXPECT_EQ(answer->device, "D9");
}

TEST_F(QuickList, ComponentsSetsKindsAndColours)
{
    open();
    auto w = driver.window("Быстрый просмотр");
    const int list = w.number("?Q:BR");
    // Written off and needing replacement: red, not yellow; its own kind.
    ASSERT_EQ(rowOf(w, "Аспиратор"), 2);
    EXPECT_EQ(w.window().cellStyle(list, 2, 1).text, Red);
    // Both conditions hold for this row, and written off wins: the text is red and the yellow
    // background is not applied.
    EXPECT_NE(w.window().cellStyle(list, 2, 1).background, Yellow);
    // Columns 11 and 13 both give the kind's name for a device that has one.
    EXPECT_EQ(rt::clip(w.cell("?Q:BR", 2, 11)), "Аппараты ИВЛ");
    EXPECT_EQ(rt::clip(w.cell("?Q:BR", 2, 13)), "Аппараты ИВЛ");
    // The fixture's devices have no kind.
    ASSERT_EQ(rowOf(w, "Аппарат ИВЛ"), 1);
    // A device without a kind shows this text in column 13, compared with its leading space.
    EXPECT_EQ(w.cell("?Q:BR", 1, 13), " *Нет*");
    EXPECT_EQ(rt::clip(w.cell("?Q:BR", 1, 2)), "");
    // The second tab of ?SHEET2 puts the list in order of inventory number, and the locator's
    // label changes with it.
    w.choose("?SHEET2", 2);
    EXPECT_EQ(w.text("?SLOC"), "По инв.№");
    // By inventory number: 105 the component, 99 the written-off one; the set has no number.
    const auto rows = w.rows("?Q:BR");
    ASSERT_GE(rows.size(), 1u);
    // rows() counts from 0 while cell() counts from 1, so this is row 1, column 3 of the list.
    EXPECT_EQ(rt::clip(rows[0][2]), "101");
    w.press("?BFIND");
    auto dialog = driver.window("Поисковое выражение");
    // The search leaves the matching rows only. Column 2 marks a component; for the ventilator
    // above it was blank.
    dialog.type("?Text", "Зажим").press("?Find");
    ASSERT_EQ(w.rowCount("?Q:BR"), 1);
    EXPECT_EQ(rt::clip(w.cell("?Q:BR", 1, 2)), "Комплектующее");
    w.press("?CLOSE");
    driver.run();
}

TEST_F(QuickList, TheFilterHidesGroupAccountingAndKeepsTheCount)
{
    open();
    auto w = driver.window("Быстрый просмотр");
    // Taken before the filter is pressed, to be compared with the count afterwards.
    const std::string count = w.text("?KOL");
    EXPECT_EQ(count, "11");
    w.choose("?SHEET2", 1);
    ASSERT_EQ(rowOf(w, "Аппарат ИВЛ"), 1);
    EXPECT_NE(w.window().cellStyle(w.number("?Q:BR"), 1, 9).background, Silver);
    w.press("?NAR");
    for (const char* group : {"Шприцы", "Тонометр", "Скальпель", "Набор хирургический"})
        EXPECT_EQ(rowOf(w, group), 0) << group;
    // The count stands for the devices as a whole, so it stays at 11 although the filter has taken
    // rows out of the list.
    EXPECT_EQ(w.text("?KOL"), count);
    w.press("?CLOSE");
    driver.run();
}

TEST_F(QuickList, TheHeaderFollowsTheSelectedDevice)
{
    open();
    auto w = driver.window("Быстрый просмотр");
    // Row 2 is the seeded D9, whose building is the one with a region and a district name.
    w.choose("?Q:BR", 2);
    EXPECT_EQ(w.text("?AA10:RNAME"), "Область");
    EXPECT_EQ(w.text("?AA10:RANAME"), "Северный");
    EXPECT_EQ(w.text("?AA1:NAME"), "Областная больница");
    EXPECT_EQ(w.text("?AA10:NAME"), "Корпус В");
    EXPECT_EQ(w.text("?AA11:NAME"), "Терапия");
    w.choose("?Q:BR", 1);
    EXPECT_EQ(w.text("?AA10:NAME"), "Главный корпус");
    EXPECT_EQ(w.text("?AA11:NAME"), "Хирургия");
    EXPECT_NE(w.text("?AA1:NAME"), "Областная больница");
    // Going back to row 1 must also empty what its building lacks; otherwise the region of the
    // device selected before would stay on show.
    EXPECT_EQ(w.text("?AA10:RNAME"), "");
    w.press("?CLOSE");
    driver.run();
}

TEST_F(QuickList, UsageLogOnlyForIndividualDevicesAndTheSearchTabFindsOne)
{
    auto opened = std::make_shared<std::vector<std::string>>();
    // Replaces the usage log. Each call notes the device then in the AA15 buffer, so the list
    // shows both how often the log was opened and for what.
    lib::registerProcedure("BRAA156", [opened] {
        std::string device;
        table("AA15").record().text("AA15:IDMT", device);
        opened->push_back(std::string(rt::clip(device)));
    });
    // Takes the place of the job behind the search tab. For the key "0,6,0" it adds one found row
    // to memory table 0, with the device id in text[5]; for other keys it adds nothing.
    lib::setJobStarters(
        [](std::string_view, std::string_view key) {
            if (key == "0,6,0") {
                lib::MemoryRow row;
                row.text[0] = "104";
                row.text[1] = "Электрокардиограф";
                row.text[5] = id::Cardiograph;
                lib::memoryTable(0).append(row);
            }
            return std::string();
        },
        {});
    open();
    auto w = driver.window("Быстрый просмотр");
    // Row 1 is the ventilator, which is kept individually, so this press must open the log.
    w.choose("?Q:BR", 1).press("?BUTTON8");
    w.choose("?SHEET1", 2).press("?BREF:2");
    // The search tab shows the number of rows found, here the one added above.
    EXPECT_EQ(w.text("?STRING16"), "1");
    w.choose("?SHEET1", 1);
    // The starters are dropped once the search is done, so that later job starts do not reach
    // these lambdas.
    lib::setJobStarters({}, {});
    // The first tab must now stand on the device found, so the row is taken from the list's own
    // choice and not given as a number.
    EXPECT_EQ(rt::clip(w.cell("?Q:BR", w.choice("?Q:BR"), 1)), "Электрокардиограф");
    w.press("?BFIND");
    auto dialog = driver.window("Поисковое выражение");
    dialog.type("?Text", "Шприцы").press("?Find");
    // The syringes are under group accounting, so the same button must do nothing for them.
    w.choose("?Q:BR", 1).press("?BUTTON8");
    w.press("?CLOSE");
    driver.run();
    // Two presses, one entry: the ventilator's.
    EXPECT_EQ(*opened, std::vector<std::string>{id::Ventilator});
}

TEST_F(QuickList, ADeletedSetLeavesItsComponentsAsDevicesOfTheirDepartment)
{
    // The set itself is not listed: its components' parent is deleted through a device that is.
    seed("AA15", {{{"AA15:IDLPU", "H1"},
                   {"AA15:IDO", id::Surgery},
                   {"AA15:IDMT", "P1"},
                   {"AA15:NAMEMT", "Аппарат"},
                   {"AA15:PINV", "1"}},
                  {{"AA15:IDLPU", "H1"},
                   {"AA15:IDO", id::Surgery},
                   {"AA15:IDMT", "P2"},
                   {"AA15:NAMEMT", "Блок"},
                   {"AA15:PINV", "1"},
                   {"AA15:IDMTC", "P1"}}});
    // Replaces the device card. On a delete request it erases the row in the AA15 buffer and
    // answers 1; when that fails, or for other requests, it answers 2. The && stops erase() from
    // running unless a delete was asked for.
    lib::registerProcedure("UPAA15", [] {
        rt::TableCopy& t = table("AA15");
        glo::thread().RESPONSE = glo::thread().REQUEST == glo::request::Delete && t.erase() == 0 ? 1 : 2;
    });
    open();
    auto w = driver.window("Быстрый просмотр");
    const int device = rowOf(w, "Аппарат");
    ASSERT_GT(device, 0);
    w.choose("?Q:BR", device).press("?BDEL");
    // An insert gets answer 2 from the card above, as if cancelled, and must leave the table as it
    // was.
    w.press("?BINS");
    w.press("?CLOSE");
    driver.run();
    // Rows come back as device|parent|department.
    const auto left = stored("AA15", "AA15:KIDMT", {"AA15:IDMT", "AA15:IDMTC", "AA15:IDO"});
    // Another set's components keep their parent.
    EXPECT_EQ(std::count(left.begin(), left.end(), "C1|D4|" + id::Surgery), 1);
    // The component outlives its set: the parent is blank and the department kept, so "P2|P1|..."
    // has become "P2||...".
    EXPECT_EQ(std::count(left.begin(), left.end(), "P2||" + id::Surgery), 1);
    EXPECT_EQ(
        std::count_if(left.begin(), left.end(), [](const std::string& s) { return s.rfind("P1|", 0) == 0; }),
        0);
}

} // namespace
} // namespace hospital::quick_list
