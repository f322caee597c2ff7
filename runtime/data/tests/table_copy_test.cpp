#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <vector>

#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/keyset_reader.h"
#include "runtime/data/table_transfer.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/text.h"

namespace rt {
namespace {

struct Person {
    int id;
    const char* name;
    const char* city;
    int kind;
};

class TableCopyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(people.open(file), 0) << people.lastError().fileError; }
    void add(const Person& p)
    {
        auto& r = people.record();
        r.clear();
        r.setInteger(0, p.id);
        r.setText(1, p.name);
        r.setText(2, p.city);
        r.setInteger(6, p.kind);
        ASSERT_EQ(people.add(), 0) << people.lastError().fileError;
    }
    void addAll()
    {
        for (const auto& p : std::vector<Person>{{1, "борисов", "Тверь", 1},
                                                 {2, "Абрамов", "Омск", 2},
                                                 {3, "", "Тверь", 1},
                                                 {4, "БОРИСОВ", "Омск", 1},
                                                 {5, "Яковлев", "Псков", 2},
                                                 {6, "Alpha", "Тверь", 3}})
            add(p);
    }
    // Ids read from the current position onward.
    std::vector<int> readIds(bool backward = false, int limit = 100)
    {
        std::vector<int> ids;
        while (int(ids.size()) < limit && (backward ? people.previous() : people.next()) == 0)
            ids.push_back(int(people.record().integer(0)));
        return ids;
    }

    testing::TempFolder folder;
    std::string file = folder.file("TEST.TPS");
    TableDescription desc = testing::peopleTable();
    DataSession session;
    TableCopy people{desc, session};
};

TEST_F(TableCopyTest, ReadsInEveryKeyOrderBothWays)
{
    addAll();
    struct Case {
        int key;
        std::vector<int> ids;
    };
    // Case-insensitive names with duplicates in rowid order; the empty name is left out of KNAME;
    // Latin before Cyrillic; KCITY has its id descending.
    for (const auto& c : std::vector<Case>{{-1, {1, 2, 3, 4, 5, 6}},
                                           {0, {1, 2, 3, 4, 5, 6}},
                                           {1, {6, 2, 1, 4, 5}},
                                           {2, {4, 2, 5, 6, 3, 1}},
                                           {3, {3, 1, 4, 2, 5, 6}}}) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(people.setStart(c.key), 0);
        EXPECT_EQ(readIds(), c.ids);
        EXPECT_EQ(people.next(), DataErr::RecordNotAvailable);
        ASSERT_EQ(people.setEnd(c.key), 0);
        EXPECT_EQ(readIds(true), std::vector<int>(c.ids.rbegin(), c.ids.rend()));
        EXPECT_EQ(people.previous(), DataErr::RecordNotAvailable);
    }
    EXPECT_EQ(people.count().value(), 6);
    EXPECT_EQ(people.count(1).value(), 5);
}

// The read-ahead hint changes how many rows a query fetches, never which rows are read: every key
// order both ways, a positioning at a key value, a turn of direction and a write during the scan.
TEST_F(TableCopyTest, ReadAheadHintNeverChangesWhatIsRead)
{
    addAll();
    for (int ahead : {0, 1, 2, 3, 7, 300}) {
        SCOPED_TRACE(ahead);
        people.setReadAhead(ahead);
        EXPECT_EQ(people.readAhead(), ahead);
        ASSERT_EQ(people.setStart(2), 0);
        EXPECT_EQ(readIds(), (std::vector<int>{4, 2, 5, 6, 3, 1}));
        ASSERT_EQ(people.setEnd(3), 0);
        EXPECT_EQ(readIds(true), (std::vector<int>{6, 5, 2, 4, 1, 3}));
        people.record().clear();
        people.record().setInteger(6, 1);
        ASSERT_EQ(people.setAtBuffer(3), 0);
        EXPECT_EQ(readIds(false, 2), (std::vector<int>{3, 1}));
        EXPECT_EQ(readIds(true, 1), (std::vector<int>{3}));
        ASSERT_EQ(people.setStart(0), 0);
        EXPECT_EQ(readIds(false, 1), (std::vector<int>{1}));
        people.record().setText(1, "борисов");
        ASSERT_EQ(people.put(), 0);
        EXPECT_EQ(readIds(), (std::vector<int>{2, 3, 4, 5, 6}));
    }
    people.setReadAhead(-5);
    EXPECT_EQ(people.readAhead(), 0);
}

// Positioning back at the record just read after holdReadAhead reads the same rows as a fresh read,
// also when a write in between moved the session's state.
TEST_F(TableCopyTest, HeldReadAheadResumesAtTheRecordReadLast)
{
    addAll();
    for (bool writeBetween : {false, true}) {
        SCOPED_TRACE(writeBetween);
        people.setReadAhead(3);
        ASSERT_EQ(people.setStart(0), 0);
        ASSERT_EQ(people.next(), 0);
        ASSERT_EQ(people.next(), 0);
        EXPECT_EQ(people.record().integer(0), 2);
        people.holdReadAhead();
        const std::string at = people.position(0);
        ASSERT_EQ(people.setStart(0), 0);
        if (writeBetween) {
            TableCopy other(desc, session);
            ASSERT_EQ(other.open(file), 0);
            other.record().setInteger(0, 3);
            ASSERT_EQ(other.get(0), 0);
            ASSERT_EQ(other.erase(), 0);
        }
        ASSERT_EQ(people.setAtPosition(0, at), 0);
        EXPECT_EQ(readIds(),
                  writeBetween ? (std::vector<int>{2, 4, 5, 6}) : (std::vector<int>{2, 3, 4, 5, 6}));
        // A positioning elsewhere in between, or a read, ends the hold.
        ASSERT_EQ(people.setAtPosition(0, at), 0);
        EXPECT_EQ(readIds(true, 2), (std::vector<int>{2, 1}));
    }
    people.setReadAhead(0);
}

// The record read last, read again in part before the positioning back at it: the read that
// follows gives it whole, not the part.
TEST_F(TableCopyTest, HeldReadAheadResumesWholeAfterAReadInPart)
{
    addAll();
    auto& r = people.record();
    r.setInteger(0, 2);
    ASSERT_EQ(people.get(0), 0);
    r.setInteger(5, 80000);
    ASSERT_EQ(people.put(), 0);
    people.setReadAhead(3);
    ASSERT_EQ(people.setStart(0), 0);
    ASSERT_EQ(people.next(), 0);
    ASSERT_EQ(people.next(), 0);
    people.holdReadAhead();
    const std::string at = people.position(0);
    ASSERT_EQ(people.setStart(0), 0);
    r.setInteger(0, 2);
    ASSERT_EQ(people.getFields(0, {4}), 0);
    EXPECT_EQ(r.integer(5), 0);
    ASSERT_EQ(people.setAtPosition(0, at), 0);
    ASSERT_EQ(people.next(), 0);
    EXPECT_EQ(r.integer(0), 2);
    EXPECT_EQ(r.integer(5), 80000);
    EXPECT_EQ(readIds(), (std::vector<int>{3, 4, 5, 6}));
    people.setReadAhead(0);
}

TEST(PositionText, ValuesEncodeAndDecodeBack)
{
    const SqlRow values{{SqlValue::Null, 0, 0, {}},
                        {SqlValue::Integer, -9007199254740993, 0, {}},
                        {SqlValue::Real, 0, 0.1, {}},
                        {SqlValue::Text, 0, 0, "Иванов; t3:x"},
                        {SqlValue::Text, 0, 0, ""}};
    const std::string text = encodeValues(values);
    EXPECT_EQ(text, "n;i-9007199254740993;r0.10000000000000001;t18:Иванов; t3:x;t0:;");
    SqlRow back;
    ASSERT_TRUE(decodeValues(text, back));
    ASSERT_EQ(back.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(back[i].type, values[i].type);
        EXPECT_EQ(back[i].i, values[i].i);
        EXPECT_EQ(back[i].r, values[i].r);
        EXPECT_EQ(back[i].s, values[i].s);
    }
}

TEST(PositionText, MalformedTextsAreRejected)
{
    SqlRow back;
    for (const char* text : {"i12x;", "i;", "t:;", "t3:ab;", "tx:abc;", "t-1:;", "i5", "q1;", "t2:abc;"})
        EXPECT_FALSE(decodeValues(text, back)) << text;
    EXPECT_TRUE(decodeValues("", back));
    EXPECT_TRUE(back.empty());
}

TEST_F(TableCopyTest, ChildScanPositionsAtTheKeyValueAndSurvivesDeletes)
{
    addAll();
    // Position at KIND 1 and read while the key matches, deleting each record read.
    people.record().clear();
    people.record().setInteger(6, 1);
    ASSERT_EQ(people.setAtBuffer(3), 0);
    std::vector<int> seen;
    while (people.next() == 0 && people.record().integer(6) == 1) {
        seen.push_back(int(people.record().integer(0)));
        ASSERT_EQ(people.erase(), 0);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(people.count().value(), 3);
}

// A range read gives the records whose leading key values are the buffer's, and none past them
// either way, whatever the read-ahead: a key with a descending field, a case-insensitive key, an
// empty range.
TEST_F(TableCopyTest, RangeReadStaysAmongTheRecordsOfTheLeadingKeyValues)
{
    addAll();
    struct Case {
        int key;
        const char* city; // KCITY's value, else KKIND's kind below
        int kind;
        std::vector<int> ids;
    };
    for (int ahead : {0, 1, 2, 300}) {
        people.setReadAhead(ahead);
        for (const auto& c : std::vector<Case>{{2, "Омск", 0, {4, 2}},
                                               {2, "Тверь", 0, {6, 3, 1}},
                                               {2, "Казань", 0, {}},
                                               {3, nullptr, 1, {3, 1, 4}},
                                               {3, nullptr, 2, {2, 5}},
                                               {3, nullptr, 4, {}}}) {
            SCOPED_TRACE(std::to_string(ahead) + " " + std::to_string(c.key) + " " + std::to_string(c.kind));
            people.record().clear();
            if (c.city) {
                people.record().setText(2, c.city);
                people.record().setHighest(0); // the id descends in the key
            } else {
                people.record().setInteger(6, c.kind);
            }
            ASSERT_EQ(people.setRangeAtBuffer(c.key, 1), 0);
            EXPECT_EQ(readIds(), c.ids);
            EXPECT_EQ(people.next(), DataErr::RecordNotAvailable);
            // Back from the last record read: the ones before it in the range, and no further.
            std::vector<int> back(c.ids.rbegin(), c.ids.rend());
            if (!back.empty())
                back.erase(back.begin());
            EXPECT_EQ(readIds(true), back);
        }
    }
}

TEST_F(TableCopyTest, RewritingTheKeyOfTheRecordJustReadDoesNotMoveThePosition)
{
    addAll();
    ASSERT_EQ(people.setStart(0), 0);
    std::vector<int> seen;
    while (people.next() == 0) {
        const int id = int(people.record().integer(0));
        seen.push_back(id);
        if (id < 100) {
            people.record().setInteger(0, id + 100); // moves the record after the end of the key
            ASSERT_EQ(people.put(), 0);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 101, 102, 103, 104, 105, 106}));
}

TEST_F(TableCopyTest, PreviousAfterNextReadsTheRecordBefore)
{
    addAll();
    ASSERT_EQ(people.setStart(0), 0);
    EXPECT_EQ(readIds(false, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(readIds(true, 2), (std::vector<int>{2, 1}));
    EXPECT_EQ(people.previous(), DataErr::RecordNotAvailable);
}

TEST_F(TableCopyTest, DuplicateUniqueKeyIsError40AndChangesNothing)
{
    addAll();
    auto& r = people.record();
    r.clear();
    r.setInteger(0, 2);
    EXPECT_EQ(people.add(), DataErr::DuplicateKey);
    EXPECT_EQ(people.lastError().code, DataErr::DuplicateKey);
    EXPECT_EQ(session.lastError().code, DataErr::DuplicateKey);
    EXPECT_EQ(dataErrorText(DataErr::DuplicateKey), "Уже есть! Повторение ключа");
    EXPECT_EQ(people.count().value(), 6);
}

TEST_F(TableCopyTest, GetByKeyAndByPosition)
{
    addAll();
    auto& r = people.record();
    r.clear();
    r.setText(1, "борисов"); // case-insensitive: the first of борисов/БОРИСОВ
    ASSERT_EQ(people.get(1), 0);
    EXPECT_EQ(r.integer(0), 1);
    const std::string pos = people.position(1);
    const std::string filePos = people.position();
    r.clear();
    r.setText(1, "Нет такого");
    EXPECT_EQ(people.get(1), DataErr::RecordNotFound);
    ASSERT_EQ(people.getAt(pos), 0);
    EXPECT_EQ(r.integer(0), 1);
    ASSERT_EQ(people.getAt(filePos), 0);
    EXPECT_EQ(r.integer(0), 1);
    // The next read after a reset to the position returns that record, then goes on in the key.
    ASSERT_EQ(people.setAtPosition(1, pos), 0);
    EXPECT_EQ(readIds(), (std::vector<int>{1, 4, 5}));
    ASSERT_EQ(people.setAtPosition(1, pos), 0);
    EXPECT_EQ(readIds(true), (std::vector<int>{1, 2, 6}));
    ASSERT_EQ(people.getAt(pos), 0);
    ASSERT_EQ(people.erase(), 0);
    EXPECT_EQ(people.getAt(pos), DataErr::RecordNotFound);
}

// A read of some fields: those asked and every key's come from the record, the others are blank
// whatever the buffer held; positions are those of the whole read.
TEST_F(TableCopyTest, GetFieldsReadsTheFieldsAskedAndTheKeys)
{
    addAll();
    auto& r = people.record();
    r.clear();
    r.setInteger(0, 4);
    ASSERT_EQ(people.get(0), 0);
    r.setDecimal(3, Decimal::parse("12.50").value());
    r.setReal(4, 0.25);
    r.setInteger(5, 80000);
    r.setInteger(7, 1);
    ASSERT_EQ(people.put(), 0);
    const std::vector<std::string> positions = {people.position(), people.position(0), people.position(1),
                                                people.position(2), people.position(3)};

    r.clear();
    r.setInteger(0, 4);
    r.setInteger(5, 12345); // left in the buffer: not read, so blanked
    r.setInteger(7, 9);
    ASSERT_EQ(people.getFields(0, {4}), 0);
    EXPECT_EQ(r.integer(0), 4);
    EXPECT_EQ(clip(r.text(1)), "БОРИСОВ"); // key fields
    EXPECT_EQ(r.text(2), "Омск");
    EXPECT_EQ(r.integer(6), 1);
    EXPECT_EQ(r.real(4), 0.25);                               // asked
    EXPECT_EQ(r.decimal(3).toString(), Decimal().toString()); // neither
    EXPECT_EQ(r.integer(5), 0);
    EXPECT_EQ(r.integer(7), 0);
    EXPECT_EQ((std::vector<std::string>{people.position(), people.position(0), people.position(1),
                                        people.position(2), people.position(3)}),
              positions);

    // Case-insensitive key as get() reads it; a record that is not there; a key out of range.
    r.clear();
    r.setText(1, "борисов");
    ASSERT_EQ(people.getFields(1, {}), 0);
    EXPECT_EQ(r.integer(0), 1);
    r.setText(1, "Нет такого");
    EXPECT_EQ(people.getFields(1, {3}), DataErr::RecordNotFound);
    EXPECT_EQ(people.getFields(9, {3}), DataErr::Unsupported);
    // Written back, the blank fields would go over the stored ones: refused until a whole read.
    r.clear();
    r.setInteger(0, 4);
    ASSERT_EQ(people.getFields(0, {4}), 0);
    r.setReal(4, 0.5);
    EXPECT_EQ(people.put(), DataErr::RecordNotAvailable);
    ASSERT_EQ(people.get(0), 0);
    EXPECT_EQ(r.real(4), 0.25);
    EXPECT_EQ(r.integer(5), 80000);
    EXPECT_EQ(r.integer(7), 1);
    r.setReal(4, 0.5);
    ASSERT_EQ(people.put(), 0);
}

// Reads of the same fields one after another leave the other fields blank once and trust them to
// stay blank: a value put into one of them between two reads, by any road, is blanked again.
TEST_F(TableCopyTest, GetFieldsBlanksAgainWhatWasWrittenBetweenTwoReads)
{
    addAll();
    auto& r = people.record();
    const Record other = [&] {
        r.clear();
        r.setInteger(0, 4);
        EXPECT_EQ(people.get(0), 0);
        Record copy = r;
        copy.setInteger(5, 777);
        return copy;
    }();
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"nothing", [] {}},
        {"a setter", [&] { r.setInteger(5, 777); }},
        {"a setter of a text", [&] { r.setText(3, "Тверь"); }},
        {"a field taken to change", [&] { r.slot(5).i = 777; }},
        {"a copy", [&] { r = other; }},
        {"a move", [&] { r = Record(other); }},
    };
    for (const auto& [road, write] : writes) {
        SCOPED_TRACE(road);
        r.clear();
        r.setInteger(0, 4);
        ASSERT_EQ(people.getFields(0, {4}), 0);
        write();
        r.setInteger(0, 1);
        ASSERT_EQ(people.getFields(0, {4}), 0);
        EXPECT_EQ(clip(r.text(1)), "борисов"); // the second record's key
        EXPECT_EQ(r.integer(5), 0);
        EXPECT_EQ(r.text(3), Record(r.description()).text(3));
    }
}

TEST_F(TableCopyTest, FirstKeyValuesReadsOnlyTheKeyOfTheFirstMatch)
{
    addAll();
    auto& r = people.record();
    struct Case {
        int key, prefix;
        const char* name; // P:NAME in the buffer before the read
        const char* city;
        int id;
        int rc;
        const char* nameAfter;
        const char* cityAfter;
        int idAfter;
    };
    // KCITY has its id descending; KNAME is case-insensitive, first by rowid, empty left out.
    for (const auto& c :
         std::vector<Case>{{2, 1, "x", "Тверь", 0, 0, "x", "Тверь", 6},
                           {2, 2, "x", "Тверь", 3, 0, "x", "Тверь", 3},
                           {2, 2, "x", "Тверь", 2, DataErr::RecordNotFound, "x", "Тверь", 2},
                           {2, 1, "x", "Казань", 7, DataErr::RecordNotFound, "x", "Казань", 7},
                           {1, 1, "БОРИСОВ", "y", 9, 0, "борисов", "y", 9},
                           {1, 1, "", "y", 9, DataErr::RecordNotFound, "", "y", 9},
                           {0, 2, "x", "y", 1, DataErr::Unsupported, "x", "y", 1},
                           {2, 0, "x", "y", 1, DataErr::Unsupported, "x", "y", 1},
                           {7, 1, "x", "y", 1, DataErr::Unsupported, "x", "y", 1}}) {
        SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.prefix) + " " + c.name + c.city);
        r.clear();
        r.setText(1, c.name);
        r.setText(2, c.city);
        r.setInteger(0, c.id);
        EXPECT_EQ(people.firstKeyValues(c.key, c.prefix), c.rc);
        EXPECT_EQ(std::string(clip(r.text(1))), c.nameAfter);
        EXPECT_EQ(std::string(clip(r.text(2))), c.cityAfter);
        EXPECT_EQ(r.integer(0), c.idAfter);
    }
}

TEST_F(TableCopyTest, FirstKeyValuesLeavesTheReadingPlace)
{
    addAll();
    ASSERT_EQ(people.setStart(0), 0);
    EXPECT_EQ(readIds(false, 2), (std::vector<int>{1, 2}));
    people.record().setText(2, "Омск");
    ASSERT_EQ(people.firstKeyValues(2, 1), 0);
    EXPECT_EQ(people.record().integer(0), 4);
    EXPECT_EQ(readIds(false, 2), (std::vector<int>{3, 4}));
}

TEST_F(TableCopyTest, LowestAndHighestValuesPosition)
{
    addAll();
    auto& r = people.record();
    r.setLowest(2);
    r.setLowest(0);
    ASSERT_EQ(people.setAtBuffer(2), 0);
    EXPECT_EQ(readIds(false, 1), (std::vector<int>{4}));
    r.setHighest(2);
    r.setHighest(0);
    ASSERT_EQ(people.setAtBuffer(2), 0);
    EXPECT_EQ(readIds(true, 1), (std::vector<int>{1}));
    EXPECT_EQ(people.next(), DataErr::RecordNotAvailable);
}

TEST_F(TableCopyTest, ValuesRoundTrip)
{
    auto& r = people.record();
    r.clear();
    r.setInteger(0, 77);
    r.setText(1, "Ёлкин");
    r.setText(2, "Москва");
    r.setText(3, "-1234567.89");
    r.setReal(4, 0.125);
    r.setInteger(5, 80000);
    r.setInteger(6, -5);
    r.setInteger(7, 200);
    ASSERT_EQ(people.add(), 0);
    r.clear();
    r.setInteger(0, 77);
    ASSERT_EQ(people.get(0), 0);
    EXPECT_EQ(r.text(1), "Ёлкин               ");
    EXPECT_EQ(r.text(2), "Москва");
    EXPECT_EQ(r.text(3), "-1234567.89");
    EXPECT_EQ(r.real(4), 0.125);
    EXPECT_EQ(r.integer(5), 80000);
    EXPECT_EQ(r.integer(6), -5);
    EXPECT_EQ(r.integer(7), 200);
}

TEST_F(TableCopyTest, WatchedWriteAfterAnotherConnectionsWriteIsError89)
{
    addAll();
    DataSession other;
    TableCopy theirs(desc, other);
    ASSERT_EQ(theirs.open(file), 0);

    people.record().setInteger(0, 2);
    people.watch();
    ASSERT_EQ(people.get(0), 0);

    theirs.record().setInteger(0, 2);
    ASSERT_EQ(theirs.get(0), 0);
    theirs.record().setText(1, "Другой");
    ASSERT_EQ(theirs.put(), 0);

    people.record().setText(1, "Мой");
    EXPECT_EQ(people.put(), DataErr::ChangedByOther);
    EXPECT_EQ(dataErrorText(people.lastError().code), "Запись была изменена другим пользователем");
    theirs.record().setInteger(0, 2);
    ASSERT_EQ(theirs.get(0), 0);
    EXPECT_EQ(theirs.record().text(1), "Другой              ");

    // Read again with watching: the write now goes through.
    people.watch();
    ASSERT_EQ(people.get(0), 0);
    people.record().setText(1, "Мой");
    EXPECT_EQ(people.put(), 0);
    // Unwatched reads write over another's change.
    ASSERT_EQ(theirs.put(), 0);
}

TEST_F(TableCopyTest, ReadingSeesAnotherSessionsChangesAtOnce)
{
    addAll();
    DataSession other;
    TableCopy theirs(desc, other);
    ASSERT_EQ(theirs.open(file), 0);
    ASSERT_EQ(people.setStart(0), 0);
    ASSERT_EQ(people.next(), 0); // reads ahead
    theirs.record().setInteger(0, 2);
    ASSERT_EQ(theirs.get(0), 0);
    ASSERT_EQ(theirs.erase(), 0);
    EXPECT_EQ(readIds(), (std::vector<int>{3, 4, 5, 6}));
}

// Another process's change shows once the rows read ahead are used up, or at once when this process
// writes to the same file; a write to another file leaves the rows read ahead be.
TEST_F(TableCopyTest, OnlyAWriteToTheSameFileDropsTheRowsReadAhead)
{
    addAll();
    struct Case {
        const char* what;
        bool sameFile;
        std::vector<int> after;
    };
    for (const Case& c :
         {Case{"same file", true, {3, 4, 5, 6}}, Case{"another file", false, {2, 3, 4, 5, 6}}}) {
        SCOPED_TRACE(c.what);
        const auto otherDesc = testing::peopleTable("OTHER");
        TableCopy other(otherDesc, session);
        ASSERT_EQ(other.open(c.sameFile ? file : folder.file(std::string("OTHER-") + c.what + ".TPS")), 0);
        ASSERT_EQ(people.setStart(0), 0);
        ASSERT_EQ(people.next(), 0); // reads ahead
        {
            // Another process removes the next record.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            registerCollations(db);
            EXPECT_EQ(sqlite3_exec(db, "DELETE FROM PEOPLE WHERE ID = 2", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
        }
        other.record().clear();
        other.record().setInteger(0, 9);
        ASSERT_EQ(other.add(), 0);
        EXPECT_EQ(readIds(), c.after);
        people.record().clear();
        people.record().setInteger(0, 2);
        people.record().setText(1, "Абрамов");
        ASSERT_EQ(people.add(), 0);
    }
}

// A count is kept until the file changes: by this session, another session, or another process.
TEST_F(TableCopyTest, AKeptCountFollowsEveryChangeOfTheFile)
{
    addAll();
    EXPECT_EQ(people.count().value(), 6);
    EXPECT_EQ(people.count(0).value(), 6);
    add({7, "Петров", "Тверь", 1});
    EXPECT_EQ(people.count().value(), 7);
    DataSession other;
    TableCopy theirs(desc, other);
    ASSERT_EQ(theirs.open(file), 0);
    theirs.record().setInteger(0, 7);
    ASSERT_EQ(theirs.get(0), 0);
    ASSERT_EQ(theirs.erase(), 0);
    EXPECT_EQ(people.count().value(), 6);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    registerCollations(db);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM PEOPLE WHERE ID = 6", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(people.count().value(), 5);
    EXPECT_EQ(people.count(0).value(), 5);
}

// A count taken by one connection serves the process's others while nothing changes the file; a
// transaction's own writes, another process's commit and the file put back from a copy are seen.
TEST_F(TableCopyTest, ACountSharedByTheProcessFollowsTheFile)
{
    addAll();
    const auto fresh = [&] {
        auto session = std::make_unique<DataSession>();
        auto copy = std::make_unique<TableCopy>(desc, *session);
        EXPECT_EQ(copy->open(file), 0);
        return std::pair{std::move(session), std::move(copy)};
    };
    EXPECT_EQ(people.count().value(), 6);
    EXPECT_EQ(fresh().second->count().value(), 6);
    {
        auto [session, writer] = fresh();
        DataTransaction tr(*session, {writer.get()}, 1);
        ASSERT_EQ(tr.error(), 0);
        writer->record().clear();
        writer->record().setInteger(0, 7);
        ASSERT_EQ(writer->add(), 0);
        EXPECT_EQ(writer->count().value(), 7);         // its own write, not yet committed
        EXPECT_EQ(fresh().second->count().value(), 6); // others see what is committed
        ASSERT_EQ(tr.rollback(), 0);
    }
    EXPECT_EQ(fresh().second->count().value(), 6);
    people.close();
    const std::string aside = file + ".aside";
    std::filesystem::copy_file(file, aside);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    registerCollations(db);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM PEOPLE WHERE ID > 4", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(fresh().second->count().value(), 4);
    std::filesystem::copy_file(aside, file, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(fresh().second->count().value(), 6);
}

// Creating the tables of a new file at once: each is there with its layout, and a second call, or a
// table already there, changes nothing.
TEST(CreateTables, AllTablesOfANewFileInOneGo)
{
    testing::TempFolder folder;
    const std::string file = folder.file("NEW.TPS");
    auto first = testing::peopleTable("FIRST"), second = testing::peopleTable("SECOND");
    first.createWhenMissing = second.createWhenMissing = false;
    DataSession session;
    ASSERT_EQ(createTables(session, file, {{&first, {}}, {&second, "OTHERNAME"}}), 0);
    ASSERT_EQ(createTables(session, file, {{&first, {}}, {&second, "OTHERNAME"}}), 0);
    TableCopy a(first, session), b(second, session);
    EXPECT_EQ(a.open(file), 0);
    EXPECT_EQ(b.open(file, "OTHERNAME"), 0);
    EXPECT_EQ(testing::records(a), 0);
    TableCopy missing(second, session);
    EXPECT_EQ(missing.open(file), DataErr::FileNotFound);
}

TEST(TableCopyLifetime, ASessionEndingFirstClosesItsCopies)
{
    testing::TempFolder folder;
    const auto d = testing::peopleTable();
    auto session = std::make_unique<DataSession>();
    TableCopy t(d, *session);
    ASSERT_EQ(t.open(folder.file("TEST.TPS")), 0);
    session.reset();
    EXPECT_FALSE(t.isOpen());
}

TEST_F(TableCopyTest, EmptyAndCounts)
{
    addAll();
    ASSERT_EQ(people.empty(), 0);
    EXPECT_EQ(testing::records(people), 0);
    ASSERT_EQ(people.setStart(1), 0);
    EXPECT_EQ(people.next(), DataErr::RecordNotAvailable);
}

// A count that failed (a closed table, a key it does not have) is no value in any build: asking
// for its value stops loudly instead of giving 0.
TEST_F(TableCopyTest, AFailedCountCannotBeReadAsANumber)
{
    TableCopy closed(desc, session);
    const struct {
        const char* name;
        DataResult<std::int64_t> count;
        int error;
    } cases[] = {
        {"closed table", closed.count(), DataErr::FileNotOpen},
        {"no such key", people.count(9), DataErr::Unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.count.has_value());
        EXPECT_EQ(c.count.error().code, c.error);
        EXPECT_THROW((void)c.count.value(), BadDataResultAccess);
        EXPECT_THROW((void)*c.count, BadDataResultAccess);
    }
    // A failure given without its number still counts as one.
    const DataResult<std::int64_t> unnumbered(DataError{});
    EXPECT_FALSE(unnumbered.has_value());
    EXPECT_THROW((void)unnumbered.value(), BadDataResultAccess);
}

TEST_F(TableCopyTest, WritesWithoutACurrentRecordAreError33)
{
    EXPECT_EQ(people.put(), DataErr::RecordNotAvailable);
    EXPECT_EQ(people.erase(), DataErr::RecordNotAvailable);
}

TEST_F(TableCopyTest, ManyTablesInOneFile)
{
    const auto secondDesc = testing::peopleTable("SECOND");
    TableCopy second(secondDesc, session);
    ASSERT_EQ(second.open(file), 0);
    add({1, "А", "Б", 1});
    EXPECT_EQ(testing::records(second), 0);
    EXPECT_EQ(people.count().value(), 1);
    EXPECT_EQ(people.open(file), DataErr::AlreadyOpen);
}

} // namespace
} // namespace rt

namespace rt {
namespace {

// Every read in a key's order is served by the key's index: no statement of the session sorts.
TEST(TableCopyPlans, KeyReadsNeverSort)
{
    testing::TempFolder folder;
    const auto d = testing::peopleTable();
    DataSession s;
    TableCopy t(d, s);
    ASSERT_EQ(t.open(folder.file("TEST.TPS")), 0);
    {
        DataTransaction tr(s, {&t}, 1);
        for (int i = 1; i <= 3000; ++i) {
            t.record().clear();
            t.record().setInteger(0, i);
            t.record().setText(1, i % 7 ? "Имя " + std::to_string(i % 500) : std::string());
            t.record().setText(2, "Город " + std::to_string(i % 50));
            t.record().setInteger(6, i % 13);
            ASSERT_EQ(t.add(), 0);
        }
        ASSERT_EQ(tr.commit(), 0);
    }
    for (int key = -1; key < int(d.keys.size()); ++key) {
        for (bool backward : {false, true}) {
            t.record().clear();
            t.record().setInteger(0, 1749); // in the middle of every order
            ASSERT_EQ(t.get(0), 0);
            ASSERT_EQ(t.setAtBuffer(key), 0);
            for (int n = 0; n < 200; ++n)
                ASSERT_EQ(backward ? t.previous() : t.next(), 0) << key;
            ASSERT_EQ(backward ? t.setEnd(key) : t.setStart(key), 0);
            for (int n = 0; n < 10; ++n)
                ASSERT_EQ(backward ? t.previous() : t.next(), 0) << key;
        }
        if (key >= 0) {
            ASSERT_EQ(t.get(key), 0);
        }
    }
    int statements = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(s.impl().db, nullptr); st;
         st = sqlite3_next_stmt(s.impl().db, st)) {
        const std::string text = sqlite3_sql(st);
        if (text.find("ORDER BY") == std::string::npos)
            continue;
        ++statements;
        EXPECT_EQ(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 0), 0) << text;
        EXPECT_LT(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0), 3000) << text;
    }
    EXPECT_GT(statements, 10);
}

TEST_F(TableCopyTest, AddRowsOfCopiesEveryRowInPlace)
{
    addAll();
    TableCopy out{desc, session};
    ASSERT_EQ(out.open(folder.file("OUT.TPS")), 0);
    std::int64_t n = 0;
    ASSERT_EQ(TableTransfer(out).addRowsOf(people, &n), 0);
    EXPECT_EQ(n, 6);
    people.record().setInteger(0, 4);
    ASSERT_EQ(people.get(0), 0);
    ASSERT_EQ(out.getAt(people.position(-1)), 0); // the same position in the copy
    EXPECT_EQ(out.record().text(1), people.record().text(1));
    EXPECT_EQ(TableTransfer(out).addRowsOf(people), DataErr::DuplicateKey);
    EXPECT_EQ(out.count().value(), 6);
}

TEST_F(TableCopyTest, AddRowsOfASelectionCopiesTheKeptRowsInPlace)
{
    addAll();
    // Children link to a kept parent's name (a case-insensitive key of the parent starts with it)
    // or city (none does), letter case aside; blank names link nothing.
    TableCopy kids{desc, session};
    ASSERT_EQ(kids.open(folder.file("KIDS.TPS")), 0);
    for (const Person& p : std::vector<Person>{{1, "Борисов", "омск", 0},
                                               {2, "Абрамов", "Псков", 0},
                                               {3, "", "Тверь", 0},
                                               {7, "Яковлев", "Тверь", 0}}) {
        kids.record().clear();
        kids.record().setInteger(0, p.id);
        kids.record().setText(1, p.name);
        kids.record().setText(2, p.city);
        ASSERT_EQ(kids.add(), 0);
    }
    struct Case {
        const char* what;
        std::vector<FieldRange> ranges;
        std::vector<int> parents, byName, byCity;
    };
    const std::vector<Case> cases = {
        {"kind 1", {{6, 1, 1, false}}, {1, 3, 4}, {1}, {1, 3, 7}},
        {"born 0 passes", {{5, 100, 200, true}}, {1, 2, 3, 4, 5, 6}, {1, 2, 7}, {1, 2, 3, 7}},
        {"kind 1 born 100 to 200", {{6, 1, 1, false}, {5, 100, 200, false}}, {}, {}, {}},
        {"no range", {}, {1, 2, 3, 4, 5, 6}, {1, 2, 7}, {1, 2, 3, 7}},
    };
    auto idsOf = [](TableCopy& t) {
        std::vector<int> ids;
        t.setStart();
        while (t.next() == 0)
            ids.push_back(int(t.record().integer(0)));
        return ids;
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableCopy out{desc, session};
        ASSERT_EQ(out.open(folder.file("OUT" + std::to_string(++made) + ".TPS")), 0);
        std::int64_t n = -1;
        ASSERT_EQ(TableTransfer(out).addRowsOf(people, {c.ranges}, &n), 0);
        EXPECT_EQ(n, std::int64_t(c.parents.size()));
        EXPECT_EQ(idsOf(out), c.parents);
        for (int id : c.parents) { // each at its position in the source
            people.record().setInteger(0, id);
            ASSERT_EQ(people.get(0), 0);
            ASSERT_EQ(out.getAt(people.position(-1)), 0);
            EXPECT_EQ(out.record().integer(0), id);
        }
        for (const auto& [link, kept] : {std::pair{1, c.byName}, std::pair{2, c.byCity}}) {
            TableCopy copied{desc, session};
            ASSERT_EQ(copied.open(folder.file("KIDS" + std::to_string(++made) + ".TPS")), 0);
            ASSERT_EQ(TableTransfer(copied).addRowsOf(kids, {c.ranges, &out, link, link}, &n), 0);
            EXPECT_EQ(n, std::int64_t(kept.size())) << link;
            EXPECT_EQ(idsOf(copied), kept) << link;
        }
    }
}

} // namespace
} // namespace rt
