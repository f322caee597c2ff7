// The copy of a service contract on real data files: the copy's number, dates, kinds of work and
// items; the source left as it was; a copy that cannot be written leaves nothing and warns.
#include "library/contracts/contract_copy.h"

#include "data/directory/table_directory.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using testdata::table;

// Seeds two contracts that share the device D1, so rows picked by anything but the contract's
// identifier would show up as extra copies. The helpers read each table back as text rows, fields
// joined by "|", which lets whole tables be compared at once.
class ContractCopyTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        // C1 has both dates filled; C2 has no end date and no cost, which makes it the empty-date
        // case.
        seed("AA17", {{{"AA17:ID", "H1"},
                       {"AA17:OOKPO", "500"},
                       {"AA17:ND", "12/3"},
                       {"AA17:DN", "80000"},
                       {"AA17:DK", "80365"},
                       {"AA17:CENA", "1500.5"},
                       {"AA17:MES", "Обслуживание"},
                       {"AA17:IDD", "C1"}},
                      {{"AA17:ID", "H1"}, {"AA17:ND", "7"}, {"AA17:DN", "80001"}, {"AA17:IDD", "C2"}}});
        seed("AA17VD", {{{"AA17V:IDD", "C1"}, {"AA17V:KOD", "3"}},
                        {{"AA17V:IDD", "C1"}, {"AA17V:KOD", "9"}},
                        {{"AA17V:IDD", "C2"}, {"AA17V:KOD", "4"}}});
        // The fields omitted here read back as 0, so D2 of C1 is expected as "C1|D2|0|0|1".
        seed("AA18", {{{"AA18:IDD", "C1"}, {"AA18:IDMT", "D1"}, {"AA18:CENA", "100"}, {"AA18:KF", "2"}},
                      {{"AA18:IDD", "C1"}, {"AA18:IDMT", "D2"}, {"AA18:OSN", "1"}},
                      {{"AA18:IDD", "C2"}, {"AA18:IDMT", "D1"}}});
    }
    void TearDown() override { tearDown(); }

    static std::vector<std::string> contracts()
    {
        return stored(
            "AA17", "AA17:KOKPOPP",
            {"AA17:ID", "AA17:OOKPO", "AA17:ND", "AA17:DN", "AA17:DK", "AA17:CENA", "AA17:MES", "AA17:IDD"});
    }
    static std::vector<std::string> kinds()
    {
        return stored("AA17VD", "AA17V:KIDDKOD", {"AA17V:IDD", "AA17V:KOD"});
    }
    static std::vector<std::string> items()
    {
        return stored("AA18", "AA18:KIDD", {"AA18:IDD", "AA18:IDMT", "AA18:CENA", "AA18:KF", "AA18:OSN"});
    }
};

TEST_F(ContractCopyTest, CopiesTheContractItsKindsAndItemsOneDayLater)
{
    auto copy = std::make_shared<std::string>();
    // The shared pointer carries the identifier from the program thread back to the test body.
    onThread([copy] {
        // AA17 is opened outside the copy so that there is a caller's buffer whose content can be
        // checked afterwards.
        data::TableDirectory("", "AA17", 1, 0);
        table("AA17").record().setText("AA17:ND", "in the buffer");
        *copy = lib::copyServiceContract("C1");
        // The caller's buffer is as it left it.
        EXPECT_EQ(testdata::fieldText(table("AA17"), "AA17:ND"), "in the buffer");
        data::TableDirectory("", "AA17", 0, 0);
    });
    // The expected rows below are built from this identifier, so a wrong length ends the test
    // here.
    ASSERT_EQ(copy->size(), 32u);
    const std::string number = ("xx-" + *copy);
    // Both originals must be unchanged, while the copy has 80000 moved to 80001 and 80365 to
    // 80366. The rows come in the order of the key AA17:KOKPOPP, where the copy falls last.
    EXPECT_EQ(contracts(), (std::vector<std::string>{
                               "H1|500|12/3|80000|80365|1500.5|Обслуживание|C1",
                               "H1||7|80001|0|0||C2",
                               "H1|500|" + number + "|80001|80366|1500.5|Обслуживание|" + *copy,
                           }));
    // The copy's identifier is random: compared in one order.
    const auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // Each of C1's rows must appear twice, once under each identifier, and C2's row only once.
    EXPECT_EQ(sorted(kinds()), sorted({*copy + "|3", *copy + "|9", "C1|3", "C1|9", "C2|4"}));
    EXPECT_EQ(sorted(items()), sorted({*copy + "|D1|100|2|0", *copy + "|D2|0|0|1", "C1|D1|100|2|0",
                                       "C1|D2|0|0|1", "C2|D1|0|0|0"}));
}

TEST_F(ContractCopyTest, AnEmptyDateStaysEmpty)
{
    // C2 starts on 80001 and has no end date, so its copy must start on 80002 and keep 0 as the
    // end, not 1.
    onThread([] { EXPECT_FALSE(lib::copyServiceContract("C2").empty()); });
    const auto all = contracts();
    ASSERT_EQ(all.size(), 3u);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(all.back().rfind("H1||xx-", 0), 0u) << all.back();
    // The pieces are the start date, the empty end date, the zero cost and the empty content.
    EXPECT_NE(all.back().find("|80002|0|0||"), std::string::npos) << all.back();
}

TEST_F(ContractCopyTest, ACopyThatCannotBeWrittenLeavesNothingAndWarns)
{
    const auto before = std::vector{contracts(), kinds(), items()};
    // The starting text differs from the empty result of a failed copy, so the wait below can tell
    // a finished call from one still held by the warning.
    auto copy = std::make_shared<std::string>("not called");
    lib::WindowDriver driver;
    // The copy runs apart from the test body, which has to press the warning's button before the
    // call can return.
    driver.start([copy] {
        data::TableDirectory("", "AA18", 1, 0);
        // Another session holds the data file for writing, so the copy's transaction cannot start.
        rt::DataSession theirs;
        rt::TableCopy other(table("AA18").description(), theirs);
        ASSERT_EQ(other.open(table("AA18").path(), table("AA18").nameInFile()), 0);
        // This transaction stays open for the whole copy and is rolled back only after the call
        // has returned.
        ASSERT_EQ(theirs.begin({&other}, 1), 0);
        *copy = lib::copyServiceContract("C1");
        theirs.rollback();
        other.close();
        data::TableDirectory("", "AA18", 0, 0);
    });
    ASSERT_TRUE(driver.runUntil([&driver] { return driver.hasWindow("Ошибка при добавлении записи"); }));
    driver.window("Ошибка при добавлении записи").press("Ok");
    ASSERT_TRUE(driver.runUntil([copy] { return *copy != "not called"; }));
    EXPECT_EQ(*copy, "");
    // All three tables are compared, though only AA18 was held: no contract row or kind may remain
    // either.
    EXPECT_EQ((std::vector{contracts(), kinds(), items()}), before);
}

TEST_F(ContractCopyTest, AMissingContractIsNotCopied)
{
    lib::WindowDriver driver;
    // No seeded row has this identifier, so the copy ends before its transaction, yet with the
    // same warning window.
    driver.start([] { EXPECT_EQ(lib::copyServiceContract("none"), ""); });
    driver.window("Ошибка при добавлении записи").press("Ok");
    EXPECT_EQ(contracts().size(), 2u);
}

} // namespace
