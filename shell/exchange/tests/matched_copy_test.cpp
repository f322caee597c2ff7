// Copying a table between two data files: matching by a unique key, by a key that allows
// duplicates (the group rule), the records a key leaves out, adding, refusals and the progress.
#include "shell/exchange/matched_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/decimal.h"
#include "runtime/values/text.h"

namespace shell {
namespace {

using rt::FieldType;

// ITEMS: 0 I:K STRING(10), 1 I:V LONG, 2 I:W STRING(10);
// key 0 I:KK duplicates, case-insensitive, empty left out (K); key 1 I:KV unique (V, W).
rt::TableDescription itemsTable()
{
    rt::TableDescription d;
    d.label = "ITEMS";
    d.prefix = "I";
    d.file = "TEST.TPS";
    d.nameInFile = "ITEMS";
    d.fields = {
        {"I:K", FieldType::String, 10, 0}, {"I:V", FieldType::Long, 0, 0}, {"I:W", FieldType::String, 10, 0}};
    d.keys = {{"I:KK", false, false, true, true, {{0, false}}},
              {"I:KV", true, false, false, false, {{1, false}, {2, false}}}};
    return d;
}

// "K/V/W" texts, one a record, written in that order.
void fill(rt::TableCopy& t, const std::vector<std::string>& rows)
{
    rt::DataTransaction tr(t.session(), {&t}, 1);
    for (const std::string& row : rows) {
        const std::vector<std::string> v = rt::splitText(row, '/');
        t.record().clear();
        for (std::size_t f = 0; f < v.size(); ++f)
            t.record().setText(int(f), v[f]);
        ASSERT_EQ(t.add(), 0) << row;
    }
    ASSERT_EQ(tr.commit(), 0);
}

std::vector<std::string> rows(rt::TableCopy& t)
{
    std::vector<std::string> out;
    t.setStart(-1);
    while (t.next() == 0) {
        std::string row;
        for (int f = 0; f < t.record().fieldCount(); ++f)
            row += (f ? "/" : "") + std::string(rt::clip(t.record().text(f)));
        out.push_back(row);
    }
    return out;
}

class MatchedCopy : public ::testing::Test {
protected:
    void open(const rt::TableDescription& d)
    {
        source = std::make_unique<rt::TableCopy>(d, session);
        target = std::make_unique<rt::TableCopy>(d, session);
        ASSERT_EQ(source->create(folder.file("SOURCE.TPS")), 0);
        ASSERT_EQ(target->create(folder.file("TARGET.TPS")), 0);
    }
    CopyCounts copy(const CopyOptions& options)
    {
        rt::DataTransaction tr(session, {source.get(), target.get()}, 1);
        EXPECT_EQ(tr.error(), 0);
        CopyCounts c = copyRecords(*source, *target, options);
        EXPECT_EQ(tr.commit(), 0);
        return c;
    }

    // The target holding stored, the source incoming (as fill writes them), then the source matched
    // into the target by the key.
    CopyCounts match(const rt::TableDescription& d, const std::vector<std::string>& stored,
                     const std::vector<std::string>& incoming, int key)
    {
        open(d);
        fill(*target, stored);
        fill(*source, incoming);
        return copy({CopyWay::Match, key, {}, {}});
    }

    rt::testing::TempFolder folder;
    rt::DataSession session;
    std::unique_ptr<rt::TableCopy> source, target;
};

struct GroupCase {
    const char* name;
    std::vector<std::string> stored, incoming, after;
    std::int64_t written, unchanged;
};

class DuplicateKeyGroups : public MatchedCopy, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(DuplicateKeyGroups, MatchLikeTheRuleSaysAndASecondCopyChangesNothing)
{
    const GroupCase& c = GetParam();
    const rt::TableDescription d = itemsTable();
    const CopyCounts counts = match(d, c.stored, c.incoming, 0);
    EXPECT_EQ(rows(*target), c.after);
    EXPECT_EQ(counts.read, std::int64_t(c.incoming.size()));
    EXPECT_EQ(counts.written, c.written);
    EXPECT_EQ(counts.unchanged, c.unchanged);
    EXPECT_EQ(counts.unwritten, 0);
    const CopyCounts again = copy({CopyWay::Match, 0, {}, {}});
    EXPECT_EQ(rows(*target), c.after);
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.unchanged, std::int64_t(c.incoming.size()));
}

const GroupCase groupCases[] = {
    {"EqualRecordIsThatRecord", {"a/1/x", "a/2/y"}, {"a/2/y"}, {"a/1/x", "a/2/y"}, 0, 1},
    {"OthersOverwriteInStoredOrder", {"a/1/x", "a/2/y"}, {"a/3/z", "a/4/z"}, {"a/3/z", "a/4/z"}, 2, 0},
    {"IncomingLeftOverAdded", {"a/1/x"}, {"a/1/x", "a/5/x"}, {"a/1/x", "a/5/x"}, 1, 1},
    {"StoredLeftOverStay",
     {"a/1/x", "a/2/x", "a/3/x"},
     {"a/2/x", "a/9/x"},
     {"a/9/x", "a/2/x", "a/3/x"},
     1,
     1},
    {"GroupsAreCaseInsensitive", {"A/1/x", "b/2/x"}, {"a/1/x"}, {"a/1/x", "b/2/x"}, 1, 0},
    {"GroupsKeepApart", {"a/1/x", "b/2/x"}, {"b/3/x", "c/4/x"}, {"a/1/x", "b/3/x", "c/4/x"}, 2, 0},
    {"EmptyKeysAreAddedUnlessEqual", {"/1/x", "a/1/y"}, {"/1/x", "/2/x"}, {"/1/x", "a/1/y", "/2/x"}, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, DuplicateKeyGroups, ::testing::ValuesIn(groupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// PARTS: 0 P:K STRING(10), 1 P:V LONG, 2 P:W STRING(10); key 0 P:KKV duplicates (K, V); key 1
// P:KVW unique (V, W).
rt::TableDescription partsTable()
{
    rt::TableDescription d = itemsTable();
    d.label = d.nameInFile = "PARTS";
    d.prefix = "P";
    d.fields = {
        {"P:K", FieldType::String, 10, 0}, {"P:V", FieldType::Long, 0, 0}, {"P:W", FieldType::String, 10, 0}};
    d.keys = {{"P:KKV", false, false, false, false, {{0, false}, {1, false}}},
              {"P:KVW", true, false, false, false, {{1, false}, {2, false}}}};
    return d;
}

// Records of the source that differ only where the stored values cannot tell them apart (a text is
// stored up to its first NUL): the stored record the first one wrote is never overwritten by the
// second, which is added as adding would add it (a unique key refuses it).
struct SameStoredKeyCase {
    const char* name;
    int key;
    std::vector<std::string> stored, incoming, after;
    std::int64_t written, unwritten;
};

class SameStoredKey : public MatchedCopy, public ::testing::WithParamInterface<SameStoredKeyCase> {};

TEST_P(SameStoredKey, ASecondRecordOfTheSourceNeverOverwritesTheFirst)
{
    const SameStoredKeyCase& c = GetParam();
    const rt::TableDescription d = partsTable();
    const CopyCounts counts = match(d, c.stored, c.incoming, c.key);
    EXPECT_EQ(rows(*target), c.after);
    EXPECT_EQ(counts.written, c.written);
    EXPECT_EQ(counts.unwritten, c.unwritten);
    if (c.unwritten)
        EXPECT_EQ(counts.firstError, rt::DataErr::DuplicateKey);
}

using namespace std::string_literals;

const SameStoredKeyCase sameStoredKeyCases[] = {
    // Read in file order: the second finds the record the first overwrote.
    {"UniqueKey", 1, {"s/1/x"}, {"a/1/x", "b/1/x\0z"s}, {"a/1/x"}, 1, 1},
    // Read in the key's order ("a" NUL "z" before "a"), the second comes in a group of its own
    // after another group.
    {"KeyWithDuplicates",
     0,
     {"a/1/s"},
     {"a\0z/1/w"s, "a\0z/2/v"s, "a/1/x"},
     {"a/1/w", "a/2/v", "a/1/x"},
     3,
     0},
};

INSTANTIATE_TEST_SUITE_P(Cases, SameStoredKey, ::testing::ValuesIn(sameStoredKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchedCopy, UniqueKeyOverwritesTheMatchAndAddsTheRest)
{
    const rt::TableDescription d = rt::testing::peopleTable();
    open(d);
    fill(*target, {"1/Анна", "2/Борис"});
    fill(*source, {"2/Вера", "3/Глеб", "1/Анна"});
    const CopyCounts c = copy({CopyWay::Match, 0, {}, {}});
    EXPECT_EQ(c.read, 3);
    EXPECT_EQ(c.written, 2);
    EXPECT_EQ(c.unchanged, 1);
    EXPECT_EQ(rows(*target),
              (std::vector<std::string>{"1/Анна//0/0/0/0/0", "2/Вера//0/0/0/0/0", "3/Глеб//0/0/0/0/0"}));
}

TEST_F(MatchedCopy, AddingCountsRefusedRecordsWithTheFirstError)
{
    const rt::TableDescription d = rt::testing::peopleTable();
    open(d);
    fill(*target, {"2/Борис", "3/Вера"});
    fill(*source, {"1/Анна", "2/Борис", "3/Глеб", "4/Дина"});
    const CopyCounts c = copy({CopyWay::Add, 0, {}, {}});
    EXPECT_EQ(c.read, 4);
    EXPECT_EQ(c.written, 2);
    EXPECT_EQ(c.unwritten, 2);
    EXPECT_EQ(c.firstError, rt::DataErr::DuplicateKey);
    EXPECT_EQ(c.firstErrorText, rt::dataErrorText(rt::DataErr::DuplicateKey));
    EXPECT_EQ(rows(*target).size(), 4u);
}

TEST_F(MatchedCopy, MergeFillsOnlyTheStoredEmptyFields)
{
    const rt::TableDescription d = rt::testing::peopleTable();
    open(d);
    fill(*target, {"1//Казань/0/2.5", "2/Борис/Тверь/1"});
    fill(*source, {"1/Анна/Москва/3.25/7/9", "2/Борис/Тверь/1"});
    CopyOptions options{CopyWay::Match, 0, fillEmptyFields, {}};
    const CopyCounts c = copy(options);
    EXPECT_EQ(c.written, 1);
    EXPECT_EQ(c.unchanged, 1);
    EXPECT_EQ(rows(*target),
              (std::vector<std::string>{"1/Анна/Казань/3.25/2.5/9/0/0", "2/Борис/Тверь/1/0/0/0/0"}));
}

TEST_F(MatchedCopy, OverwrittenRecordsMoveTheirRevision)
{
    const rt::TableDescription d = rt::testing::peopleTable();
    open(d);
    fill(*target, {"1/Анна"});
    fill(*source, {"1/Алла"});
    rt::DataSession other;
    rt::TableCopy reader(d, other);
    ASSERT_EQ(reader.open(folder.file("TARGET.TPS")), 0);
    reader.watch();
    reader.setStart(-1);
    ASSERT_EQ(reader.next(), 0);
    copy({CopyWay::Match, 0, {}, {}});
    reader.record().setText(1, "Ада");
    EXPECT_EQ(reader.put(), rt::DataErr::ChangedByOther);
}

TEST_F(MatchedCopy, ProgressEveryTwoThousandReadAndEveryWrite)
{
    const rt::TableDescription d = rt::testing::peopleTable();
    open(d);
    std::vector<std::string> many;
    for (int i = 1; i <= 2500; ++i)
        many.push_back(std::to_string(i) + "/N");
    fill(*source, many);
    int steps = 0;
    const CopyCounts c = copy({CopyWay::Add, 0, {}, [&] { ++steps; }});
    EXPECT_EQ(c.written, 2500);
    EXPECT_EQ(steps, 2501);
}

TEST_F(MatchedCopy, ReadingStopsOnASourceThatIsNotOpen)
{
    const rt::TableDescription d = rt::testing::peopleTable();
    open(d);
    source->close();
    const CopyCounts c = copyRecords(*source, *target, {CopyWay::Match, 0, {}, {}});
    EXPECT_EQ(c.readError, rt::DataErr::FileNotOpen);
    EXPECT_EQ(c.read, 0);
}

} // namespace
} // namespace shell
