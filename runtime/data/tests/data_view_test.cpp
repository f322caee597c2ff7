/*
 * Runs a view over a device table, alone or joined to a hospital table, against a small set of
 * rows and checks which device ids come back and in what order. The tests share a fixture that
 * fills both tables in one temporary file through one session. A view is configured first, then
 * opened, then read with next or previous, and each read leaves its row in the record buffers of
 * the tables themselves. The expectations therefore look at those buffers, not at a value the view
 * returns. Positions taken from a row are fed back to check that reading resumes there in either
 * direction.
 */
#include "runtime/data/data_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "runtime/data/data_session.h"
#include "runtime/data/keyset_reader.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace rt {
namespace {

TableDescription hospitals()
{
    TableDescription d;
    d.label = d.nameInFile = "HOSP";
    // Fields are addressed by their place in this list: 0 is the number and 1 the name. The string
    // length of 20 is why texts read back padded with blanks to 20 characters.
    d.fields = {{"H:ID", FieldType::Long, 0, 0}, {"H:NAME", FieldType::String, 20, 0}};
    d.keys = {{"H:KID", true, true, false, false, {{0, false}}}};
    return d;
}

// Field 1 holds the number of the device's hospital and is the field the joins start from. Its key
// is not unique, since several devices share a hospital; field 2, the name, has no key, so an
// order by name has to be sorted.
TableDescription devices()
{
    TableDescription d;
    d.label = d.nameInFile = "DEV";
    d.fields = {{"D:ID", FieldType::Long, 0, 0},
                {"D:HID", FieldType::Long, 0, 0},
                {"D:NAME", FieldType::String, 20, 0},
                {"D:STATE", FieldType::Short, 0, 0}};
    d.keys = {{"D:KHID", false, false, false, false, {{1, false}}}};
    return d;
}

class DataViewTest : public ::testing::Test {
protected:
    // The rows are chosen for their edge cases. Device 14 names hospital 9, which does not exist;
    // device 13 is the one with state 0; devices 10 and 15 agree in hospital and name, so their
    // relative order shows how ties are settled. Changing a row here changes the expected ids of
    // nearly all the tests below.
    void SetUp() override
    {
        ASSERT_EQ(hosp.open(folder.file("LPU.TPS")), 0);
        // The same file as the hospitals: the two tables are told apart by the name in their
        // descriptions.
        ASSERT_EQ(dev.open(folder.file("LPU.TPS")), 0);
        for (auto [id, name] : std::vector<std::pair<int, const char*>>{{1, "больница"}, {2, "Аптека"}}) {
            hosp.record().setInteger(0, id);
            hosp.record().setText(1, name);
            ASSERT_EQ(hosp.add(), 0);
        }
        struct Dev {
            int id, hid;
            const char* name;
            int state;
        };
        for (const auto& d : std::vector<Dev>{{10, 1, "Томограф", 1},
                                              {11, 1, "Аппарат", 1},
                                              {12, 2, "Весы", 1},
                                              {13, 2, "Шприц", 0},
                                              {14, 9, "Без ЛПУ", 1},
                                              {15, 1, "Томограф", 1}}) {
            dev.record().setInteger(0, d.id);
            dev.record().setInteger(1, d.hid);
            dev.record().setText(2, d.name);
            dev.record().setInteger(3, d.state);
            ASSERT_EQ(dev.add(), 0);
        }
    }
    // Reads from where the view stands, without rewinding, until a read returns a nonzero status,
    // so a failure shows up as a list that is too short. The id comes from the device buffer, so
    // the view has to be one over dev.
    std::vector<int> readIds(DataView& v, bool backward = false)
    {
        std::vector<int> ids;
        while ((backward ? v.previous() : v.next()) == 0)
            ids.push_back(int(dev.record().integer(0)));
        return ids;
    }

    // Members are built in this order and destroyed in reverse. The descriptions and the session
    // must exist before the tables constructed from them, and the tables go before the session and
    // the folder that holds their file.
    testing::TempFolder folder;
    TableDescription hd = hospitals(), dd = devices();
    DataSession session;
    TableCopy hosp{hd, session}, dev{dd, session};
};

TEST_F(DataViewTest, JoinedOrderedFilteredBothWays)
{
    DataView v(dev);
    // Looks the hospital up by its key 0, with the value taken from field 1 of table 0, the
    // device. In the orders, conditions and field lists that follow, table 0 is the view's own
    // table and table 1 this joined one.
    v.join(hosp, 0, {{0, 1}});
    // Hospital name (case-insensitive; none sorts first), then device name descending.
    v.setOrder({{1, 1, false, true}, {0, 2, true, false}});
    v.setFilter([&] { return dev.record().integer(3) == 1; });
    ASSERT_EQ(v.open(), 0);
    // Device 14 has no hospital and leads; 12 belongs to "Аптека"; 10, 15 and 11 belong to
    // "больница", with "Томограф" before "Аппарат" because names descend. The tie of 10 and 15
    // keeps the order of addition, and 13 falls to the filter.
    EXPECT_EQ(readIds(v), (std::vector<int>{14, 12, 10, 15, 11}));
    EXPECT_EQ(v.next(), DataErr::RecordNotAvailable);
    ASSERT_EQ(v.setEnd(), 0);
    // An exact mirror of the forward list, ties included: 15 now comes before 10.
    EXPECT_EQ(readIds(v, true), (std::vector<int>{11, 15, 10, 12, 14}));

    ASSERT_EQ(v.setStart(), 0);
    ASSERT_EQ(v.next(), 0);
    EXPECT_EQ(hosp.recordId(), 0); // no hospital 9: a cleared buffer
    EXPECT_EQ(hosp.record().integer(0), 0);
    ASSERT_EQ(v.next(), 0);
    EXPECT_EQ(hosp.record().text(1), "Аптека              ");
    // Taken while the view stands on device 12. After a reset to it the next read gives 12 again,
    // whichever way it goes, whereas simply reading on continues with 10.
    const std::string pos = v.position();
    EXPECT_EQ(readIds(v), (std::vector<int>{10, 15, 11}));
    ASSERT_EQ(v.resetTo(pos), 0);
    EXPECT_EQ(readIds(v), (std::vector<int>{12, 10, 15, 11}));
    ASSERT_EQ(v.resetTo(pos), 0);
    EXPECT_EQ(readIds(v, true), (std::vector<int>{12, 14}));
}

TEST_F(DataViewTest, InnerJoinAndAnOrderChangedAtRunTime)
{
    DataView v(dev);
    v.join(hosp, 0, {{0, 1}}, true);
    ASSERT_EQ(v.open(), 0);
    // The inner join drops device 14. Device 13 stays, because this view has no filter on the
    // state.
    EXPECT_EQ(readIds(v), (std::vector<int>{10, 11, 12, 13, 15}));
    // The new order is picked up by the open that follows, which also starts the reading again
    // from the first row.
    v.setOrder({{0, 2, false, true}});
    ASSERT_EQ(v.open(), 0);
    EXPECT_EQ(readIds(v), (std::vector<int>{11, 12, 10, 15, 13}));
}

TEST_F(DataViewTest, ReadingGoesOnPastARecordDeletedUnderIt)
{
    DataView v(dev);
    v.setOrder({{0, 2, false, true}});
    ASSERT_EQ(v.open(), 0);
    std::vector<int> ids;
    while (v.next() == 0) {
        ids.push_back(int(dev.record().integer(0)));
        // The read has just made this row the current record of dev, so the erase hits the row the
        // view stands on. The view must still find its way to the following one.
        ASSERT_EQ(dev.erase(), 0);
    }
    EXPECT_EQ(ids, (std::vector<int>{11, 14, 12, 10, 15, 13}));
    EXPECT_EQ(testing::records(dev), 0);
}

// Rows over several refills of the read-ahead, each way, in an order a key serves (read as SQLite
// goes) and in one SQLite sorts (read a batch at a time through its sort), every row once, in order.
struct LongOrder {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    int field; // of the device table: 1 its key's, 2 no key's
};

// The parameter comes from WithParamInterface, which does not itself derive from Test; the fixture
// already brings that base in, and a second one would make it ambiguous.
class DataViewLongReads : public DataViewTest, public ::testing::WithParamInterface<LongOrder> {};

TEST_P(DataViewLongReads, EveryRowOnceInOrderBothWays)
{
    struct Row {
        int id, hid;
        std::string name;
    };
    // Repeats the rows of SetUp, which are in the table already, so that the expected list covers
    // them too.
    std::vector<Row> rows{{10, 1, "Томограф"}, {11, 1, "Аппарат"}, {12, 2, "Весы"},
                          {13, 2, "Шприц"},    {14, 9, "Без ЛПУ"}, {15, 1, "Томограф"}};
    DataTransaction added(session, {&dev}, 5);
    for (int id = 100; id < 2700; ++id) {
        // The hospital numbers run from 0 to 12, giving long runs of equal values for the key's
        // order. The names are distinct, as 37 and 2600 share no factor and the ids span 2600
        // consecutive values; adding 1000 keeps four digits, so text order agrees with number
        // order. Id 100 gives hospital 11 and "N2100".
        rows.push_back({id, (id * 7) % 13, "N" + std::to_string((id * 37) % 2600 + 1000)});
        dev.record().clear();
        dev.record().setInteger(0, id);
        dev.record().setInteger(1, rows.back().hid);
        dev.record().setText(2, rows.back().name);
        ASSERT_EQ(dev.add(), 0);
    }
    ASSERT_EQ(added.commit(), 0);
    const int field = GetParam().field;
    // Equal values in the order's field follow the rows' order of addition.
    std::stable_sort(rows.begin(), rows.end(), [field](const Row& a, const Row& b) {
        // Must compare as the view is told to below: the number plainly, the name without regard
        // to case.
        return field == 1 ? a.hid < b.hid : compareText(a.name, b.name, Case::Insensitive) < 0;
    });
    std::vector<int> expected;
    for (const Row& r : rows)
        expected.push_back(r.id);

    DataView v(dev);
    v.setOrder({{0, field, false, field == 2}});
    ASSERT_EQ(v.open(), 0);
    EXPECT_EQ(readIds(v), expected);
    ASSERT_EQ(v.setEnd(), 0);
    // Reversing the whole list also reverses the runs of equal values, so backward reading has to
    // undo the order of addition within a run.
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(readIds(v, true), expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, DataViewLongReads,
                         ::testing::Values(LongOrder{"ByKey", 1}, LongOrder{"Sorted", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataViewTest, ReadingSomeFieldsLeavesTheOthersBlankAndTheRecordReadableByPosition)
{
    DataView v(dev);
    v.join(hosp, 0, {{0, 1}});
    v.setOrder({{0, 2, false, true}});
    // The hospital number is left out although the join depends on it. The join still finds
    // hospital 1 below, while the device's own field reads 0.
    v.setFields(0, {2, 0}); // the name and the number; not the hospital or the state
    v.setFields(1, {1});    // the hospital's name only
    ASSERT_EQ(v.open(), 0);
    ASSERT_EQ(v.next(), 0); // "Аппарат" of hospital 1
    EXPECT_EQ(dev.record().integer(0), 11);
    EXPECT_EQ(dev.record().text(2), "Аппарат             ");
    EXPECT_EQ(dev.record().integer(1), 0);
    EXPECT_EQ(dev.record().integer(3), 0);
    EXPECT_EQ(hosp.record().text(1), "больница            ");
    EXPECT_EQ(hosp.record().integer(0), 0);
    // With the hospital's number not read, a 0 in that field says nothing about a match; the
    // record id is what tells a hospital found from a cleared buffer.
    ASSERT_NE(hosp.recordId(), 0);
    ASSERT_EQ(v.next(), 0); // "Без ЛПУ": no hospital 9, a cleared buffer
    EXPECT_EQ(hosp.recordId(), 0);
    EXPECT_EQ(hosp.record().text(1), std::string(20, ' '));
    // Written back as read, the blank fields would go over the stored ones: refused.
    EXPECT_EQ(dev.put(), DataErr::RecordNotAvailable);
    // The whole record again by its position; the order and a reset still work.
    ASSERT_EQ(dev.getAt(dev.position(-1)), 0);
    EXPECT_EQ(dev.record().integer(1), 9);
    EXPECT_EQ(dev.record().integer(3), 1);
    ASSERT_EQ(dev.put(), 0);
    // Fetching and writing the record directly through dev has not moved the view: it still stands
    // on device 14 and continues with 12.
    const std::string pos = v.position();
    EXPECT_EQ(readIds(v), (std::vector<int>{12, 10, 15, 13}));
    ASSERT_EQ(v.resetTo(pos), 0);
    EXPECT_EQ(readIds(v, true), (std::vector<int>{14, 11}));
    // The device table has fields 0 to 3. The wrong number is reported by open, not here.
    v.setFields(0, {7});
    EXPECT_EQ(v.open(), DataErr::Unsupported);
}

// Row after row of the same fields, the fields not read stay blank: left alone they are not blanked
// again, and a value put into one between two reads, by any road, is blanked by the next read.
TEST_F(DataViewTest, FieldsNotReadAreBlankAfterEveryRowWhateverWasWrittenBetween)
{
    DataView v(dev);
    v.join(hosp, 0, {{0, 1}});
    v.setOrder({{0, 2, false, true}});
    v.setFields(0, {2, 0});
    v.setFields(1, {1});
    ASSERT_EQ(v.open(), 0);
    // Carries 7 in both of the fields the view does not read, so a copy or a move of it dirties
    // the two at once.
    const Record stored = [&] {
        Record r(dev.description());
        r.setInteger(1, 7);
        r.setInteger(3, 7);
        return r;
    }();
    // Entry i runs just before row i is read, so this list and the rows below must be of equal
    // length. The slot entry changes the value through a reference, without a setter, and the
    // "nothing" entries cover a row read with no write before it.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"nothing", [] {}},
        {"a setter", [&] { dev.record().setInteger(3, 5); }},
        {"a field taken to change", [&] { dev.record().slot(1).i = 5; }},
        {"a copy", [&] { dev.record() = stored; }},
        {"nothing again", [] {}},
        {"a move", [&] { dev.record() = Record(stored); }},
    };
    const std::vector<std::pair<int, std::string>> rows = {{11, "Аппарат"},  {14, "Без ЛПУ"},  {12, "Весы"},
                                                           {10, "Томограф"}, {15, "Томограф"}, {13, "Шприц"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(writes[i].first);
        writes[i].second();
        ASSERT_EQ(v.next(), 0);
        EXPECT_EQ(dev.record().integer(0), rows[i].first);
        EXPECT_EQ(clip(dev.record().text(2)), rows[i].second);
        EXPECT_EQ(dev.record().integer(1), 0);
        EXPECT_EQ(dev.record().integer(3), 0);
    }
}

TEST_F(DataViewTest, HeldRowsServeAResetToTheRowReadUnlessAWriteCameBetween)
{
    DataView v(dev);
    v.setOrder({{0, 2, false, true}}); // by name: 11, 14, 12, 10, 15, 13
    ASSERT_EQ(v.open(), 0);
    // The round without a write has to come first, since the other one erases device 10 for good.
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write);
        ASSERT_EQ(v.setStart(), 0);
        ASSERT_EQ(v.next(), 0);
        ASSERT_EQ(v.next(), 0); // 14, the rows after it read ahead
        const std::string pos = v.position();
        // Keeps the rows read ahead across the setStart that follows, so that the reset can use
        // them.
        v.hold();
        ASSERT_EQ(v.setStart(), 0);
        if (write) { // 10, the first record in the file, goes
            // Goes through the table itself, not the view, in the order of the file.
            ASSERT_EQ(dev.setStart(-1), 0);
            ASSERT_EQ(dev.next(), 0);
            ASSERT_EQ(dev.record().integer(0), 10);
            ASSERT_EQ(dev.erase(), 0);
        }
        ASSERT_EQ(v.resetTo(pos), 0);
        // Rows held from before the erase would still contain device 10; its absence shows that
        // they were given up after the write.
        EXPECT_EQ(readIds(v),
                  write ? (std::vector<int>{14, 12, 15, 13}) : (std::vector<int>{14, 12, 10, 15, 13}));
    }
}

TEST_F(DataViewTest, APositionWithEveryTablesRowNumberIsTaken)
{
    DataView v(dev);
    v.join(hosp, 0, {{0, 1}});         // on the hospital's unique key: its row number orders nothing
    v.setOrder({{0, 2, false, true}}); // by name: 11, 14, 12, 10, 15, 13
    ASSERT_EQ(v.open(), 0);
    // "Весы" (device 12, the third record) of hospital 2 (the second), as a list positions at a
    // record: the order's value, then the row number of each table.
    const SqlRow values = {
        {SqlValue::Text, 0, 0, "Весы"}, {SqlValue::Integer, 3, 0, {}}, {SqlValue::Integer, 2, 0, {}}};
    ASSERT_EQ(v.resetTo(encodeValues(values)), 0);
    EXPECT_EQ(readIds(v), (std::vector<int>{12, 10, 15, 13}));
    // The reading above ran past the end, yet the position is still that of the last row read,
    // device 13, so reading backward starts with it.
    ASSERT_EQ(v.resetTo(v.position()), 0); // and a position the view made
    EXPECT_EQ(readIds(v, true), (std::vector<int>{13, 15, 10, 12, 14, 11}));
}

TEST_F(DataViewTest, MatchedFieldsNarrowTheQueryToTheBuffersValues)
{
    DataView v(dev);
    v.setOrder({{0, 2, true, false}});
    v.setMatch({{1, false}});
    // The match takes its value from this buffer when the view opens. Reading rows overwrites the
    // buffer, so the value is set anew before each open.
    dev.record().setInteger(1, 1);
    ASSERT_EQ(v.open(), 0);
    EXPECT_EQ(readIds(v), (std::vector<int>{10, 15, 11}));
    // The values are taken at each open; a text with a quote is a value like any other.
    dev.record().setInteger(1, 2);
    ASSERT_EQ(v.open(), 0);
    EXPECT_EQ(readIds(v), (std::vector<int>{13, 12}));
    // Replaces the match on the hospital number instead of adding to it: the buffer no longer
    // holds hospital 1, yet its devices 10 and 15 are found. The true makes the comparison ignore
    // case.
    v.setMatch({{2, true}});
    dev.record().setText(2, "ТОМОГРАФ");
    ASSERT_EQ(v.open(), 0);
    EXPECT_EQ(readIds(v), (std::vector<int>{10, 15}));
    dev.record().setText(2, "x' OR '1'='1");
    ASSERT_EQ(v.open(), 0);
    EXPECT_EQ(readIds(v), std::vector<int>{});
}

TEST_F(DataViewTest, ConditionsNarrowTheQuery)
{
    using C = ViewCondition;
    struct Case {
        const char* name;
        std::vector<C> conditions;
        std::vector<int> ids;
    };
    // A condition names a table, a field, a comparison and its values, written as text even for a
    // number. Several values in one condition are alternatives, while several conditions must hold
    // together. Equality here minds case, so "весы" does not find "Весы", although the order by
    // hospital name ignores it.
    const std::vector<Case> cases = {
        {"state not 0", {{0, 3, C::NotEqual, {"0"}}}, {14, 12, 10, 15, 11}},
        {"one of two names", {{0, 2, C::Equal, {"Весы", "Шприц"}}}, {13, 12}},
        {"a name with case and a quote", {{0, 2, C::Equal, {"весы", "x' OR '1'='1"}}}, {}},
        // The device without a hospital has the cleared buffer's blank name.
        {"joined name blank or Аптека", {{1, 1, C::Equal, {"", "Аптека"}}}, {14, 13, 12}},
        {"both", {{1, 1, C::NotEqual, {""}}, {0, 3, C::Equal, {"1"}}}, {12, 10, 15, 11}},
    };
    for (const Case& c : cases) {
        DataView v(dev);
        v.join(hosp, 0, {{0, 1}});
        v.setOrder({{1, 1, false, true}, {0, 2, true, false}});
        v.setConditions(c.conditions);
        ASSERT_EQ(v.open(), 0) << c.name;
        EXPECT_EQ(readIds(v), c.ids) << c.name;
    }
    // This view has no joined table, so table 2 does not exist, and open refuses the condition.
    DataView v(dev);
    v.setConditions({{2, 0, C::Equal, {"1"}}});
    EXPECT_EQ(v.open(), DataErr::Unsupported);
}

TEST_F(DataViewTest, TheKeysConditionLeavesItsEmptyValuesOut)
{
    TableDescription d = devices();
    d.label = d.nameInFile = "DEVN";
    // The last flag is the one that leaves records with an empty key value out of the key.
    d.keys = {{"D:KNAME", false, false, true, true, {{2, false}}}};
    TableCopy named(d, session);
    ASSERT_EQ(named.open(folder.file("LPU.TPS")), 0);
    for (const char* name : {"Весы", "", "аппарат"}) {
        named.record().clear();
        named.record().setText(2, name);
        ASSERT_EQ(named.add(), 0);
    }
    DataView v(named);
    v.setOrder({{0, 2, false, true}});
    // Brings the key's own condition into the view, so the record with the blank name is not read
    // even though it is in the table.
    v.setKey(0);
    ASSERT_EQ(v.open(), 0);
    std::vector<std::string> names;
    while (v.next() == 0)
        names.emplace_back(clip(named.record().text(2)));
    // The lower-case name comes first because the order ignores case; by plain character codes
    // "Весы" would precede it.
    EXPECT_EQ(names, (std::vector<std::string>{"аппарат", "Весы"}));
}

TEST_F(DataViewTest, AJoinByAKeyThatLeavesEmptyValuesOutFindsNothingForAnEmptyValue)
{
    TableDescription d = hospitals();
    d.label = d.nameInFile = "HOSPE";
    // Differs from the key of hospitals() in the last flag alone: a hospital numbered 0 is stored
    // but is not in the key.
    d.keys = {{"H:KID", true, true, false, true, {{0, false}}}};
    TableCopy keyed(d, session);
    ASSERT_EQ(keyed.open(folder.file("LPU.TPS")), 0);
    for (auto [id, name] : std::vector<std::pair<int, const char*>>{{0, "без номера"}, {1, "больница"}}) {
        keyed.record().setInteger(0, id);
        keyed.record().setText(1, name);
        ASSERT_EQ(keyed.add(), 0);
    }
    // Empties the hospital number, which SetUp last set to 1. Device 16 thus asks for hospital 0,
    // a number that a stored hospital does have.
    dev.record().clear();
    dev.record().setInteger(0, 16);
    dev.record().setText(2, "Без номера ЛПУ");
    ASSERT_EQ(dev.add(), 0);
    for (bool inner : {false, true}) {
        DataView v(dev);
        v.join(keyed, 0, {{0, 1}}, inner);
        ASSERT_EQ(v.open(), 0);
        std::vector<std::string> rows;
        while (v.next() == 0)
            rows.push_back(std::to_string(dev.record().integer(0)) + " " +
                           std::string(clip(keyed.record().text(1))));
        const std::vector<std::string> joined = {"10 больница", "11 больница", "15 больница"};
        // Devices 12, 13 and 14 name hospitals that this table lacks, and 16 names one that its
        // key leaves out. Each keeps its row with a blank name, which clips to nothing after the
        // space; the inner join drops the four.
        std::vector<std::string> outer = {"10 больница", "11 больница", "12 ", "13 ",
                                          "14 ",         "15 больница", "16 "};
        EXPECT_EQ(rows, inner ? joined : outer) << inner;
    }
}

TEST_F(DataViewTest, TablesMustBeOpenAndOfOneSession)
{
    DataSession other;
    TableCopy foreign(hd, other);
    DataView v(dev);
    v.join(foreign, 0, {{0, 1}});
    // The closed table is reported first; once it is open, the differing session is what stops the
    // view.
    EXPECT_EQ(v.open(), DataErr::FileNotOpen);
    ASSERT_EQ(foreign.open(folder.file("LPU.TPS")), 0);
    EXPECT_EQ(v.open(), DataErr::Unsupported);
    // A refused open leaves the view closed, so a read reports that instead of returning rows.
    EXPECT_EQ(v.next(), DataErr::FileNotOpen);
}

} // namespace
} // namespace rt
