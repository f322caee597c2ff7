// The usage log BRAA156 on the hospital fixture: the average line over usage entries of single days
// and periods beside a downtime, the device's total raised to the entries' sum, and the level rule
// at the region.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/device_window_test.h"

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hospital::log_window {
namespace {

using hospital::testing::Values;
using hospital::testing::id::Ventilator;

const char* const Title = "Интенсивность эксплуатации";

std::string day(int d)
{
    return std::to_string(rt::dayNumber(2026, 3, d));
}

Values entry(int dt, int dk, const std::string& nsm, const std::string& kol, const std::string& sum,
             const std::string& downtime = "")
{
    return {{"AA156:IDMT", Ventilator},
            {"AA156:DT", day(dt)},
            {"AA156:DK", day(dk)},
            {"AA156:NSM", nsm},
            {"AA156:KOL", kol},
            {"AA156:SUMCLI", sum},
            {"AA156:RNR", downtime},
            {"AA156:PRICHINA", downtime.empty() ? std::string() : std::string("Ремонт")}};
}

// The device's total stored and in the caller's buffer when the log has closed, and its stored name.
struct Totals {
    std::string stored, buffer, name;
};

class UsageLogTest : public hospital::testing::DeviceWindowTest {
protected:
    // Opens the log on a program thread with the ventilator's total stored as `total` and read into
    // the AA15 buffer, `unsaved` put there after, as a card holding an edit would.
    void start(lib::WindowDriver& driver, std::string total, Values unsaved, std::shared_ptr<Totals> out)
    {
        driver.start([total, unsaved, out] {
            data::TableDirectory("", "AA15", 1, 0);
            rt::TableCopy& aa15 = table("AA15");
            const auto read = [&aa15] {
                aa15.record().clear();
                aa15.record().setText("AA15:IDMT", Ventilator);
                ASSERT_EQ(aa15.get(aa15.description().keyIndex("AA15:KIDMT")), 0);
            };
            read();
            aa15.record().setText("AA15:SUMALL", total);
            ASSERT_EQ(aa15.put(), 0);
            for (const auto& [field, value] : unsaved)
                aa15.record().setText(field, value);
            hospital::BRAA156();
            std::string text;
            aa15.record().text("AA15:SUMALL", text);
            out->buffer = std::string(rt::clip(text));
            read();
            aa15.record().text("AA15:SUMALL", text);
            out->stored = std::string(rt::clip(text));
            aa15.record().text("AA15:NAMEMT", text);
            out->name = std::string(rt::clip(text));
            data::TableDirectory("", "AA15", 0, 0);
        });
    }
};

TEST_F(UsageLogTest, AverageLineAndTheTotalRaisedToTheEntriesSum)
{
    // 3 applications on one shift, a period of 4 shifts with 5 each, a downtime of two days.
    seed("AA156",
         {entry(1, 1, "1", "3", "10"), entry(2, 5, "4", "5", "100"), entry(6, 7, "0", "0", "10", "1")});
    lib::WindowDriver driver;
    auto out = std::make_shared<Totals>();
    start(driver, "100", {{"AA15:NAMEMT", "Несохранённое имя"}}, out);
    auto log = driver.window(Title);
    EXPECT_EQ(log.text("?SUM1"), "23");
    EXPECT_EQ(log.text("?REC1"), "5");
    EXPECT_EQ(log.text("?SR"), "4.6");
    EXPECT_EQ(log.text("?SO"), "120.000");
    EXPECT_EQ(log.text("?AA15:SUMALL"), "120.000");
    // Newest first; the shift columns split single days from periods.
    ASSERT_EQ(log.rowCount("?List"), 3);
    EXPECT_EQ(log.cell("?List", 1, 1), " 6.03.2026");
    EXPECT_EQ(log.cell("?List", 2, 3), "");
    EXPECT_EQ(log.cell("?List", 2, 4), "    4");
    EXPECT_EQ(log.cell("?List", 3, 3), "    1");
    EXPECT_EQ(log.cell("?List", 3, 4), "");
    EXPECT_EQ(log.cell("?List", 3, 7), "      10.000");
    log.press("?Close");
    EXPECT_FALSE(driver.hasWindow(Title));
    EXPECT_EQ(out->stored, "120");
    EXPECT_EQ(out->buffer, "120");
    // The caller's unsaved name stays unsaved.
    EXPECT_NE(out->name, "Несохранённое имя");
}

struct TotalCase {
    const char* name;
    const char* total; // the device's total before
    const char* line;
    const char* after;
};

class UsageLogTotals : public UsageLogTest, public ::testing::WithParamInterface<TotalCase> {};

TEST_P(UsageLogTotals, SmallerSumsLeaveTheTotalAlone)
{
    const TotalCase& c = GetParam();
    seed("AA156", {entry(6, 7, "0", "0", "10", "1")});
    lib::WindowDriver driver;
    auto out = std::make_shared<Totals>();
    start(driver, c.total, {}, out);
    auto log = driver.window(Title);
    EXPECT_EQ(log.text("?SUM1") + " / " + log.text("?REC1") + " = " + log.text("?SR"), c.line);
    log.press("?Close");
    EXPECT_EQ(out->stored, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, UsageLogTotals,
                         ::testing::Values(TotalCase{"Above", "250.5", "0 / 0 = 0", "250.5"},
                                           TotalCase{"Equal", "10", "0 / 0 = 0", "10"},
                                           TotalCase{"Below", "4", "0 / 0 = 0", "10"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsageLogTest, AtTheRegionEntriesOpenWithoutOk)
{
    glo::process().LEVEL = "REGION";
    seed("AA156", {entry(1, 1, "1", "3", "10")});
    lib::WindowDriver driver;
    auto out = std::make_shared<Totals>();
    start(driver, "10", {}, out);
    auto log = driver.window(Title);
    EXPECT_TRUE(log.hidden("?Insert"));
    EXPECT_TRUE(log.hidden("?Delete"));
    EXPECT_EQ(log.text("?Change"), "Изменить");
    log.press("?Change");
    auto form = driver.window("Редактирование записи");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
    log.press("?Close");
    EXPECT_EQ(out->stored, "10");
}

} // namespace
} // namespace hospital::log_window
