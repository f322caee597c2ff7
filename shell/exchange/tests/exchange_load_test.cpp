// Loading exchange files into a working base, on real data files: adding, loading again, replacing a
// hospital, the organisations' merge, the periods of use, skipped tables and a read-only source.
#include "shell/exchange/exchange_load.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "data/application_tables.h"
#include "data/tables/AA12.h"
#include "data/tables/AA13.h"
#include "data/tables/AA15.h"
#include "data/tables/AA151.h"
#include "data/tables/AA156.h"
#include "data/tables/AA15V.h"
#include "data/tables/AA_RO1.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/data/tests/full_disk.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "shell/exchange/device_use_cleanup.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/exchange/unload_run.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

class ExchangeLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = (folder.path() / "source").string() + "/";
        base = (folder.path() / "base").string() + "/";
        fs::create_directories(source);
        fs::create_directories(base);
    }
    FileLoad region(bool whole = false) { return loadRegionFile(source + "REG_MT.TPS", base, whole, hooks); }
    FileLoad hospital(bool replace = false)
    {
        return loadHospitalFile(source + "LPU_MT.TPS", base, replace, hooks);
    }
    std::vector<std::string> linesStarting(const std::string& start) const
    {
        std::vector<std::string> out;
        for (const std::string& l : log)
            if (l.rfind(start, 0) == 0)
                out.push_back(l);
        return out;
    }

    rt::testing::TempFolder folder;
    std::string source, base;
    std::vector<std::string> log;
    int steps = 0;
    LoadHooks hooks{[this](const std::string& l) { log.push_back(l); }, [this] { ++steps; }, {}};
};

TEST_F(ExchangeLoad, AddingIntoAnEmptyBaseBringsEveryRecordAndAgainChangesNothing)
{
    FileContent content;
    content.emptyTables = {"F130", "AA134"};
    writeExchangeFolder(source, content);
    FileLoad r = region(), h = hospital();
    EXPECT_EQ(r.error, 0) << r.reason;
    EXPECT_EQ(h.error, 0) << h.reason;
    EXPECT_TRUE(r.whole && h.whole);
    EXPECT_EQ(rowsOf(base + "REG_MT.TPS", regionLabels()), rowsOf(source + "REG_MT.TPS", regionLabels()));
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()), rowsOf(source + "LPU_MT.TPS", hospitalLabels()));
    const std::vector<std::string> expected = {"Add !Ok AA_R1",        "Add !Ok AA_RO1",
                                               "Add !Ok AA_RO1ok",     "Add !Ok AA_RO1okv",
                                               "Add !Ok AA_RO1LIZ",    "Add !Ok AA_RO1LIZD",
                                               "Add !Ok AA_RO1LIZVID", "Add !Ok AA_RO1VD",
                                               "Add !Ok AA_RO2",       "Add !Ok F11",
                                               "Add !Ok F12",          "Add !Ok F121",
                                               "Add !Ok F13",          "F130 ",
                                               "Add !Ok F131",         "Add !Ok FIN3",
                                               "Add !Ok AA1",          "Add !Ok AA1OR",
                                               "Add !Ok AA1OKV",       "Add !Ok AA1L",
                                               "Add !Ok AA1LP",        "Add !Ok AA1LV",
                                               "Add !Ok AA1V",         "Add !Ok AA10",
                                               "Add !Ok AA11",         "Add !Ok AA12",
                                               "Add !Ok AA13",         "Add !Ok AA15",
                                               "Add !Ok AA15V",        "Add !Ok AA15S",
                                               "Add !Ok AA131",        "Add !Ok AA132",
                                               "Add !Ok AA133",        "AA134 ",
                                               "Add !Ok AA150",        "Add !Ok AA151",
                                               "Add !Ok AA152",        "Add !Ok AA153",
                                               "Add !Ok AA155",        "Add !Ok AA156",
                                               "Add !Ok AA16",         "Add !Ok AA3",
                                               "Add !Ok AA31",         "Add !Ok AA17",
                                               "Add !Ok AA17VD",       "Add !Ok AA18"};
    EXPECT_EQ(log, expected);

    const std::string regionBytes = rt::testing::readBytes(base + "REG_MT.TPS");
    const std::string hospitalBytes = rt::testing::readBytes(base + "LPU_MT.TPS");
    log.clear();
    r = region();
    h = hospital();
    EXPECT_EQ(r.error + h.error, 0);
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(rt::testing::readBytes(base + "REG_MT.TPS") == regionBytes) << "the region base changed";
    EXPECT_TRUE(rt::testing::readBytes(base + "LPU_MT.TPS") == hospitalBytes) << "the hospital base changed";
}

// A record of hospital h (number n, variant) with a field changed.
rt::Record record(const char* label, int h, int n, int variant = 0)
{
    rt::Record r(*data::tableByLabel(label));
    fillRecord(r, h, n, variant);
    return r;
}

const char* const deviceTables[] = {"AA132", "AA150", "AA151", "AA152", "AA153", "AA155",
                                    "AA156", "AA15S", "AA16",  "AA3",   "AA31",  "AA18"};

TEST_F(ExchangeLoad, ReplacingDeletesTheIncomingHospitalsRecordsAndNothingElse)
{
    FileContent incoming;
    incoming.hospitals = {1};
    writeHospitalFile(source + "LPU_MT.TPS", incoming);

    // The base: the whole of H2, an older state of H1 with a device (3) that the file no longer
    // holds in one of its incoming departments and a worker (3) the file does not name, and records
    // of no hospital (blank links).
    FileContent stored;
    stored.hospitals = {2};
    writeHospitalFile(base + "LPU_MT.TPS", stored);
    const std::string lpu = base + "LPU_MT.TPS";
    for (const std::string& label : hospitalLabels())
        for (int n = 1; n <= (label == "AA1" || label == "AA10" ? 1 : 2); ++n)
            addRecord(lpu, label, record(label.c_str(), 1, n, 1));
    rt::Record gone = record("AA15", 1, 3, 1);
    gone.setText(AA15::IDO.index, "H1O1");
    addRecord(lpu, "AA15", gone);
    for (const char* label : deviceTables)
        addRecord(lpu, label, record(label, 1, 3, 1));
    const rt::Record oldWorker = record("AA13", 1, 3, 1);
    addRecord(lpu, "AA13", oldWorker);
    rt::Record noHospital[] = {record("AA12", 7, 1), record("AA15", 7, 1), record("AA15V", 7, 1)};
    noHospital[0].setText(AA12::IDF.index, "");
    noHospital[1].setText(AA15::IDO.index, "");
    noHospital[2].setText(AA15V::IDO.index, "");
    const char* noHospitalTables[] = {"AA12", "AA15", "AA15V"};
    for (int i = 0; i < 3; ++i)
        addRecord(lpu, noHospitalTables[i], noHospital[i]);

    const FileLoad h = hospital(true);
    EXPECT_EQ(h.error, 0) << h.reason;
    EXPECT_TRUE(h.whole);

    // What the base must hold: H1 as the file has it, H2, the old worker and the records of no
    // hospital.
    const std::string expected = (folder.path() / "expected.TPS").string();
    FileContent both;
    both.hospitals = {1, 2};
    writeHospitalFile(expected, both);
    addRecord(expected, "AA13", oldWorker);
    for (int i = 0; i < 3; ++i)
        addRecord(expected, noHospitalTables[i], noHospital[i]);
    const auto got = rowsOf(lpu, hospitalLabels());
    const auto want = rowsOf(expected, hospitalLabels());
    for (const std::string& label : hospitalLabels())
        EXPECT_EQ(got.at(label), want.at(label)) << label;

    const std::vector<std::string> deletions = {
        "Delete OK AA1",   "Delete OK AA1okv", "Delete OK AA1or",  "Delete OK AA1L",        "Delete OK AA1LV",
        "Delete OK AA1LP", "Delete OK AA1V",   "Delete OK AA17VD", "Delete OK AA17",        "Delete OK AA10",
        "Delete OK AA11",  "Delete OK AA12",   "Delete OK AA131",  "Delete OK AA132",       "Delete OK AA133",
        "Delete OK AA134", "Delete OK AA15V",  "Delete OK AA15",   "Delete OK AA152 AA153", "Delete OK AA150",
        "Delete OK AA3",   "Delete OK AA31",   "Delete OK AA16",   "Delete OK AA15S",       "Delete OK AA151",
        "Delete OK AA155", "Delete OK AA156",  "Delete OK AA18"};
    EXPECT_EQ(linesStarting("Delete OK"), deletions);
    EXPECT_EQ(linesStarting("Add !Ok").size(), 30u);
    EXPECT_EQ(log.front(), "Delete OK AA1");
}

// A base that holds the incoming hospital alone, in an older state with a device the file no longer
// holds, has every stored record of its department and device tables deleted: the base then holds
// exactly the file. Records whose links are blank (a device without its number, a work without
// its own) go too when they hang on an incoming department or device.
struct AloneCase {
    const char* name;
    bool blankLinks;
};

class ReplacingAlone : public ExchangeLoad, public ::testing::WithParamInterface<AloneCase> {};

TEST_P(ReplacingAlone, TheBaseEndsAsTheFile)
{
    writeHospitalFile(source + "LPU_MT.TPS", FileContent{{1}});
    const std::string lpu = base + "LPU_MT.TPS";
    FileContent older;
    older.hospitals = {1};
    older.variant = 1;
    writeHospitalFile(lpu, older);
    rt::Record gone = record("AA15", 1, 3, 1);
    gone.setText(AA15::IDO.index, "H1O1");
    addRecord(lpu, "AA15", gone);
    for (const char* label : deviceTables)
        addRecord(lpu, label, record(label, 1, 3, 1));
    if (GetParam().blankLinks) {
        rt::Record unnumbered = record("AA15", 1, 4, 1);
        unnumbered.setText(AA15::IDO.index, "H1O2");
        unnumbered.setText(AA15::IDMT.index, "");
        addRecord(lpu, "AA15", unnumbered);
        rt::Record work = record("AA151", 1, 1, 2);
        work.setText(AA151::ID.index, "");
        addRecord(lpu, "AA151", work);
    }

    const FileLoad h = hospital(true);
    EXPECT_EQ(h.error, 0) << h.reason;
    EXPECT_TRUE(h.whole);
    const auto got = rowsOf(lpu, hospitalLabels());
    const auto want = rowsOf(source + "LPU_MT.TPS", hospitalLabels());
    for (const std::string& label : hospitalLabels())
        EXPECT_EQ(got.at(label), want.at(label)) << label;
}

const AloneCase aloneCases[] = {{"Linked", false}, {"BlankLinks", true}};
INSTANTIATE_TEST_SUITE_P(Cases, ReplacingAlone, ::testing::ValuesIn(aloneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file whose device table has a key entry that holds other values than its record's and stands
// out of order. Copied as stored into an empty table, the entry would arrive in the working base,
// which would then fail its own check: the records arrive with key entries of the base's own.
// Read in that key's order for matching, records would go missing or the reading would never come
// to its end: the table is skipped. Either way the base stays sound.
struct DamagedKeysCase {
    const char* name;
    bool replace;
    bool sameHospital;   // the base holds the incoming hospital, in an older state; else another one
    const char* skipped; // the log's line of the device table skipped; none when it arrived
};

class DamagedKeys : public ExchangeLoad, public ::testing::WithParamInterface<DamagedKeysCase> {};

TEST_P(DamagedKeys, TheBaseStaysSound)
{
    writeHospitalFile(source + "LPU_MT.TPS", FileContent{{1}});
    const auto incoming = rowsOf(source + "LPU_MT.TPS", "AA15");
    damageDevices(source + "LPU_MT.TPS", Damage::KeyEntry);
    ASSERT_EQ(rt::checkDataFile(source + "LPU_MT.TPS"), rt::DataErr::BadDataFile);
    const std::string lpu = base + "LPU_MT.TPS";
    FileContent stored;
    stored.hospitals = {GetParam().sameHospital ? 1 : 2};
    stored.variant = 1;
    if (!GetParam().sameHospital)
        stored.emptyTables = {"AA15"};
    writeHospitalFile(lpu, stored);
    const auto before = rowsOf(lpu, "AA15");

    const FileLoad h = hospital(GetParam().replace);
    EXPECT_EQ(h.error, 0) << h.reason;
    EXPECT_EQ(rt::checkDataFile(lpu), 0);
    const bool loaded = GetParam().skipped == nullptr;
    EXPECT_EQ(linesStarting("AA15 "),
              loaded ? std::vector<std::string>{} : std::vector<std::string>{GetParam().skipped});
    EXPECT_EQ(h.whole, loaded);
    EXPECT_TRUE(rowsOf(lpu, "AA15") == (loaded ? incoming : before));
    EXPECT_EQ(linesStarting("Add !Ok").size(), loaded ? 30u : 29u);
}

const DamagedKeysCase damagedKeysCases[] = {
    {"AddedIntoAnEmptyTable", false, false, nullptr},
    {"AddedByMatching", false, true, "AA15 - таблица пропущена, ошибка 36 Поврежденный файл данных"},
    {"Replaced", true, true, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Cases, DamagedKeys, ::testing::ValuesIn(damagedKeysCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MergeCase {
    const char* name;
    bool wholeOrganisations;
    const char* storedName; // the stored organisation's name; its address is blank
    const char* name2;      // the name afterwards; the address is the incoming one
};

class OrganisationMerge : public ExchangeLoad, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(OrganisationMerge, ChosenRegionFileReplacesOthersFillTheEmptyFields)
{
    const MergeCase& c = GetParam();
    writeExchangeFolder(source);
    FileContent none;
    none.hospitals = {};
    writeRegionFile(base + "REG_MT.TPS", none);
    rt::Record stored = record("AA_RO1", 1, 1);
    stored.setText(AA_RO1::ADDR.index, "");
    stored.setText(AA_RO1::NAME.index, c.storedName);
    addRecord(base + "REG_MT.TPS", "AA_RO1", stored);
    const rt::Record incoming = record("AA_RO1", 1, 1);

    EXPECT_EQ(region(c.wholeOrganisations).error, 0);
    rt::Record after = stored;
    after.setText(AA_RO1::NAME.index, c.name2);
    after.setText(AA_RO1::ADDR.index, incoming.text(AA_RO1::ADDR.index));
    const std::vector<std::string> rows = rowsOf(base + "REG_MT.TPS", "AA_RO1");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(std::find(rows.begin(), rows.end(), rowText(after)), rows.end()) << rowText(after);
}

const MergeCase mergeCases[] = {
    {"RegionFileReplacesWhole", true, "Старое имя", "11NAME"},
    {"BesideAHospitalKeepsAndFills", false, "Старое имя", "Старое имя"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OrganisationMerge, ::testing::ValuesIn(mergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExchangeLoad, ASourceTableOfAnUnknownLayoutIsSkippedWithItsReason)
{
    writeExchangeFolder(source);
    ASSERT_EQ(rt::dropDataTables(source + "LPU_MT.TPS", {"AA16"}), 0);
    {
        rt::TableDescription strange;
        strange.label = strange.prefix = "X";
        strange.fields = {{"X:A", rt::FieldType::String, 5, 0}};
        rt::DataSession session;
        rt::TableCopy t(strange, session);
        ASSERT_EQ(t.create(source + "LPU_MT.TPS", "AA16"), 0);
    }
    const FileLoad h = hospital();
    EXPECT_EQ(h.error, 0);
    EXPECT_FALSE(h.whole);
    EXPECT_EQ(linesStarting("AA16"),
              std::vector<std::string>{"AA16 - таблица пропущена, ошибка 47 " + rt::dataErrorText(47)});
    EXPECT_EQ(linesStarting("Add !Ok").size(), 29u);
    EXPECT_TRUE(rowsOf(base + "LPU_MT.TPS", "AA16").empty());
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", "AA15"), rowsOf(source + "LPU_MT.TPS", "AA15"));
}

TEST_F(ExchangeLoad, AReadOnlySourceLoadsAndStaysAsItWas)
{
    writeExchangeFolder(source);
    const std::string bytes = rt::testing::readBytes(source + "LPU_MT.TPS");
    fs::permissions(source + "LPU_MT.TPS", fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_exec);
    const FileLoad h = hospital();
    fs::permissions(source, fs::perms::owner_all);
    EXPECT_EQ(h.error, 0) << h.reason;
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", "AA15"), rowsOf(source + "LPU_MT.TPS", "AA15"));
    EXPECT_TRUE(rt::testing::readBytes(source + "LPU_MT.TPS") == bytes);
}

TEST_F(ExchangeLoad, TheWorkingBaseItselfIsRefused)
{
    writeExchangeFolder(source);
    fs::create_directory_symlink(fs::path(source).parent_path(), folder.path() / "link");
    const FileLoad h =
        loadHospitalFile((folder.path() / "link" / "LPU_MT.TPS").string(), source, false, hooks);
    EXPECT_NE(h.error, 0);
    EXPECT_EQ(linesStarting("Add !Ok").size(), 0u);
}

// ---- Tables the file does not hold, tables that cannot be read, values that do not fit.

// Runs statements on a data file as another program would, its layout records left as they were.
void alter(const std::string& path, const std::string& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    rt::registerCollations(db);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
    sqlite3_free(message);
    sqlite3_close(db);
}

struct AbsentCase {
    const char* name;
    bool replace;
    std::vector<int> stored; // the hospitals the base holds
    int variant;             // their state there: 0 the file's, 1 an older one
    bool refused;            // replacing would delete stored records of the file's hospitals
};

const AbsentCase absentCases[] = {
    {"Added", false, {1, 2, 3}, 0, false},
    {"ReplacedWhereNothingStoredGoes", true, {3}, 1, false},
    {"ReplacedIntoAnEmptyBase", true, {}, 1, false},
    {"ReplacedWhereStoredRecordsWouldGo", true, {1, 3}, 1, true},
};

class AbsentTables : public ExchangeLoad, public ::testing::WithParamInterface<AbsentCase> {};

// A table the file does not hold is an empty one: its name and a blank in the log, the load whole.
// Replacing refuses the file, and leaves the base as it was, where it would delete stored records
// of the file's hospitals from that table.
TEST_P(AbsentTables, AreEmptyUnlessReplacingWouldLoseStoredRecords)
{
    const AbsentCase& c = GetParam();
    writeExchangeFolder(source);
    ASSERT_EQ(rt::dropDataTables(source + "LPU_MT.TPS", {"AA15V", "AA134"}), 0);
    ASSERT_EQ(rt::dropDataTables(source + "REG_MT.TPS", {"F130", "AA_RO2"}), 0);
    if (!c.stored.empty()) {
        FileContent stored;
        stored.variant = c.variant;
        stored.hospitals = c.stored;
        writeExchangeFolder(base, stored);
    }
    const auto before = rowsOf(base + "LPU_MT.TPS", hospitalLabels());
    const auto regionBefore = rowsOf(base + "REG_MT.TPS", regionLabels());
    const FileLoad r = region(), h = hospital(c.replace);
    EXPECT_EQ(r.error, 0) << r.reason;
    EXPECT_TRUE(r.whole);
    EXPECT_EQ(linesStarting("F130"), std::vector<std::string>{"F130 "});
    EXPECT_EQ(linesStarting("AA_RO2"), std::vector<std::string>{"AA_RO2 "});
    EXPECT_EQ(rowsOf(base + "REG_MT.TPS", "AA_RO2"), regionBefore.at("AA_RO2"));
    for (const std::string& l : log)
        EXPECT_EQ(l.find("пропущена"), std::string::npos) << l;
    if (c.refused) {
        EXPECT_EQ(h.error, rt::DataErr::FileNotFound);
        EXPECT_EQ(h.reason, "таблица AA134: нет в файле");
        EXPECT_EQ(linesStarting("AA134"), std::vector<std::string>{"AA134 - нет в файле"});
        EXPECT_TRUE(linesStarting("Delete OK").empty());
        EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()), before);
        return;
    }
    EXPECT_EQ(h.error, 0) << h.reason;
    EXPECT_TRUE(h.whole);
    // No table skipped and no record left out or refused.
    for (const std::string& l : log)
        EXPECT_EQ(l.find(" - "), std::string::npos) << l;
    EXPECT_EQ(linesStarting("AA15V"), std::vector<std::string>{"AA15V "});
    EXPECT_EQ(linesStarting("AA134"), std::vector<std::string>{"AA134 "});
    // Fourteen of the region's tables and twenty-eight of the hospital's hold records.
    EXPECT_EQ(linesStarting("Add !Ok").size(), 42u);
    // The absent tables keep what the base held; the others hold the file's records too.
    const auto now = rowsOf(base + "LPU_MT.TPS", hospitalLabels());
    const auto sent = rowsOf(source + "LPU_MT.TPS", hospitalLabels());
    for (const char* label : {"AA15V", "AA134"})
        EXPECT_EQ(now.at(label), before.at(label)) << label;
    for (const std::string& record : sent.at("AA15"))
        EXPECT_TRUE(std::binary_search(now.at("AA15").begin(), now.at("AA15").end(), record)) << record;
}

INSTANTIATE_TEST_SUITE_P(Cases, AbsentTables, ::testing::ValuesIn(absentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExchangeLoad, AFileThatIsNotThereLoadsNothing)
{
    const FileLoad h = hospital();
    EXPECT_EQ(h.error, rt::DataErr::FileNotFound);
    EXPECT_FALSE(h.whole);
    EXPECT_TRUE(linesStarting("AA1").empty());
}

// Gives the table AA15V of the hospital file 2,000 more records of hospital 1 and overwrites one
// page that holds records of it (not of a key), as a failing disk would.
void damageAPageOfDeviceUse(const std::string& path)
{
    {
        rt::DataSession session;
        rt::TableCopy t(*data::tableByLabel("AA15V"), session);
        ASSERT_EQ(t.open(path), 0);
        rt::DataTransaction transaction(session, {&t}, 1);
        for (int n = 3; n < 2003; ++n) {
            fillRecord(t.record(), 1, n);
            t.record().setText(AA15V::ID.index, "страница-" + std::to_string(10000 + n));
            ASSERT_EQ(t.add(), 0) << t.lastError().fileError;
        }
        ASSERT_EQ(transaction.commit(), 0);
    }
    std::string bytes = rt::testing::readBytes(path);
    const std::size_t pageSize = std::size_t(std::uint8_t(bytes[16])) << 8 | std::uint8_t(bytes[17]);
    // The record's text stands in its row and in two keys' entries: the row's is on a leaf page of
    // a table, not of a key.
    const std::string marker = "страница-11000";
    std::size_t at = bytes.find(marker);
    while (at != std::string::npos && bytes[at / pageSize * pageSize] != 0x0D)
        at = bytes.find(marker, at + 1);
    ASSERT_NE(at, std::string::npos);
    const std::size_t page = at / pageSize * pageSize;
    bytes.replace(page, pageSize, std::string(pageSize, '\x5a'));
    rt::testing::writeBytes(path, bytes);
}

// A page of a text-only table that cannot be read is never "no records": replacing refuses the
// file, adding skips the table with its reason; the stored records stay either way.
TEST_F(ExchangeLoad, ADamagedPageIsNeverAnEmptyTable)
{
    writeExchangeFolder(source);
    FileContent older;
    older.variant = 1;
    writeExchangeFolder(base, older);
    damageAPageOfDeviceUse(source + "LPU_MT.TPS");
    const auto before = rowsOf(base + "LPU_MT.TPS", hospitalLabels());
    const std::string why = "ошибка 36 " + rt::dataErrorText(rt::DataErr::BadDataFile);

    const FileLoad replaced = hospital(true);
    EXPECT_EQ(replaced.error, rt::DataErr::BadDataFile);
    EXPECT_FALSE(replaced.whole);
    EXPECT_EQ(linesStarting("AA15V"), std::vector<std::string>{"AA15V - " + why});
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()), before);

    log.clear();
    const FileLoad added = hospital(false);
    EXPECT_EQ(added.error, 0) << added.reason;
    EXPECT_FALSE(added.whole);
    EXPECT_EQ(linesStarting("AA15V"), std::vector<std::string>{"AA15V - таблица пропущена, " + why});
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", "AA15V"), before.at("AA15V"));
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", "AA15"), rowsOf(source + "LPU_MT.TPS", "AA15"));
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct UnfitCase {
    std::string name;
    std::string change;    // on hospital 1's first device, as another program would write it
    bool fits;             // cut to its field, as reading the record cuts it; otherwise left out
    std::string rnr, idmt; // the device's stored fields afterwards
};

// The texts made by SQLite: n characters as n pairs of zeros replaced.
const UnfitCase unfitCases[] = {
    {"LongTextIntoAOneCharacterField", "RNR = replace(hex(zeroblob(3000)), '00', 'Ж')", true, "Ж", "H1M1"},
    {"LongDeviceNumber", "IDMT = 'H1M1' || replace(hex(zeroblob(60)), '00', 'Ё')", true, "",
     "H1M1" + repeated("Ё", 36)},
    {"BlobInATextField", "MODEL = x'd09cd0bed0b4d0b5d0bbd18c'", false, "", ""},
};

class UnfitValues : public ExchangeLoad, public ::testing::WithParamInterface<UnfitCase> {};

// Replacing, and adding into an empty table (both add the file's rows in one statement), store what
// adding record by record stores: a text too long for its field cut to its characters; a value that
// does not fit its field refuses the file when replacing and is left out, counted, when adding.
TEST_P(UnfitValues, AreCutOrRefusedAsRecordByRecord)
{
    const UnfitCase& c = GetParam();
    writeExchangeFolder(source);
    alter(source + "LPU_MT.TPS", std::string("UPDATE AA15 SET ") + c.change + " WHERE IDMT = 'H1M1'");
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replacing" : "adding");
        fs::remove_all(base);
        fs::create_directories(base);
        log.clear();
        const FileLoad h = hospital(replace);
        const std::string refused = "не принято записей: 1, значение не подходит к типу поля";
        if (!c.fits && replace) {
            EXPECT_EQ(h.error, rt::DataErr::BadLayout);
            EXPECT_EQ(h.reason, "таблица AA15: " + refused);
            EXPECT_TRUE(rowsOf(base + "LPU_MT.TPS", "AA15").empty());
            continue;
        }
        EXPECT_EQ(h.error, 0) << h.reason;
        EXPECT_EQ(h.whole, c.fits);
        std::vector<std::string> devicesLine;
        for (const std::string& l : linesStarting("Add !Ok AA15"))
            if (l == "Add !Ok AA15" || l.rfind("Add !Ok AA15 ", 0) == 0)
                devicesLine.push_back(l);
        EXPECT_EQ(devicesLine,
                  std::vector<std::string>{c.fits ? "Add !Ok AA15" : "Add !Ok AA15 - " + refused});
        std::vector<std::string> sent = rowsOf(source + "LPU_MT.TPS", "AA15");
        if (!c.fits)
            sent.erase(std::remove_if(sent.begin(), sent.end(),
                                      [](const std::string& row) { return row.find("|H1M1|") != row.npos; }),
                       sent.end());
        EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", "AA15"), sent);
        if (!c.fits)
            continue;
        // Stored no longer than the field: the device is found by its number as stored.
        rt::DataSession session;
        rt::TableCopy devices(*data::tableByLabel("AA15"), session);
        ASSERT_EQ(devices.open(base + "LPU_MT.TPS"), 0);
        devices.record().setText(AA15::IDMT.index, c.idmt);
        ASSERT_EQ(devices.get(devices.description().keyIndex("AA15:KIDMT")), 0) << c.idmt;
        EXPECT_EQ(rt::clip(devices.record().text(AA15::RNR.index)), c.rnr);
        EXPECT_EQ(rt::clip(devices.record().text(AA15::IDMT.index)), c.idmt);
        // As stored, no longer than the field.
        const auto longest = rt::testing::storedNumbers(
            base + "LPU_MT.TPS", "SELECT max(length(RNR)), max(length(IDMT)) FROM AA15");
        ASSERT_EQ(longest.size(), 2u);
        EXPECT_LE(longest[0], 1);
        EXPECT_LE(longest[1], 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnfitValues, ::testing::ValuesIn(unfitCases),
                         [](const auto& info) { return info.param.name; });

// A text that ends in blanks is stored without them whichever way the file's rows are added, as
// reading the record stores it. (The file's key columns carry the program's collation, which a plain
// connection lacks: the device is found by its bytes.)
TEST_F(ExchangeLoad, TextsEndingInBlanksAreStoredWithoutThem)
{
    writeExchangeFolder(source);
    alter(source + "LPU_MT.TPS", "UPDATE AA15 SET MODEL = 'Модель   ' WHERE IDMT = 'H1M1'");
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replacing" : "adding");
        fs::remove_all(base);
        fs::create_directories(base);
        const FileLoad h = hospital(replace);
        ASSERT_EQ(h.error, 0) << h.reason;
        EXPECT_TRUE(h.whole);
        EXPECT_EQ(rt::testing::storedNumbers(base + "LPU_MT.TPS",
                                             "SELECT length(MODEL) FROM AA15 WHERE hex(IDMT) = hex('H1M1')"),
                  std::vector<std::int64_t>{6});
        EXPECT_EQ(rt::testing::storedNumbers(base + "LPU_MT.TPS",
                                             "SELECT count(*) FROM AA15 WHERE MODEL LIKE '% '"),
                  std::vector<std::int64_t>{0});
        EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", "AA15").size(), rowsOf(source + "LPU_MT.TPS", "AA15").size());
    }
}

// A text with a NUL inside, as a file of another program may hold one, is stored as the record
// buffer reads it and the windows show it, up to the NUL, whichever way its table goes in: copied
// whole into an empty base, or record by record matched against stored records.
struct NulText {
    std::string incoming; // the file's bytes
    std::string stored;
};

std::string hexOf(const std::string& bytes)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char c : bytes)
        hex += std::string{digits[c >> 4], digits[c & 0xF]};
    return hex;
}

TEST_F(ExchangeLoad, ATextWithANulIsStoredTheSameWhicheverWayItsTableGoes)
{
    using namespace std::string_literals;
    const std::vector<NulText> cases = {
        {"AB\0CD"s, "AB"},
        {"\0AB"s, ""},
        {"AB  \0CD"s, "AB"},
        {"Ж\0Ё"s, "Ж"},
        {"A\0\0\0"s, "A"},
        {std::string(52, 'x') + "\0yz"s, std::string(50, 'x')}, // MODEL keeps 50 characters
        {"AB", "AB"},
    };
    FileContent content;
    content.hospitals = {1};
    content.records = int(cases.size());
    writeExchangeFolder(source, content);
    for (std::size_t i = 0; i < cases.size(); ++i)
        alter(source + "LPU_MT.TPS", "UPDATE AA15 SET MODEL = CAST(X'" + hexOf(cases[i].incoming) +
                                         "' AS TEXT) WHERE hex(IDMT) = hex('H1M" + std::to_string(i + 1) +
                                         "')");
    for (const bool wholeTable : {true, false}) {
        SCOPED_TRACE(wholeTable ? "copied whole into an empty base" : "matched record by record");
        fs::remove_all(base);
        fs::create_directories(base);
        if (!wholeTable) {
            FileContent stored;
            stored.hospitals = {3};
            writeHospitalFile(base + "LPU_MT.TPS", stored);
        }
        const FileLoad h = hospital(false);
        ASSERT_EQ(h.error, 0) << h.reason;
        for (std::size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(
                rt::testing::storedNumbers(base + "LPU_MT.TPS",
                                           "SELECT hex(MODEL) = '" + hexOf(cases[i].stored) +
                                               "', length(CAST(MODEL AS BLOB)) FROM AA15 WHERE hex(IDMT) = "
                                               "hex('H1M" +
                                               std::to_string(i + 1) + "')"),
                (std::vector<std::int64_t>{1, std::int64_t(cases[i].stored.size())}))
                << "case " << i + 1;
    }
}

// ---- One stored record per key from one file.

// A hospital file as the program's own unload makes it, with one thing written in afterwards: a
// NUL inside a key, so that two of its records differ where the stored values cannot (a text is
// stored up to its first NUL), or a stored value is named only with a NUL after it.
struct OneKeyCase {
    const char* name;
    const char* written; // the statements run on the file
    bool replace;
    bool intoStored; // the base holds an older state of the hospital; else it is empty
    bool refused;    // AA15 leaves one record out, as a repeated key
};

// H1M3 a second time, "H1M3" NUL "Z", with the values of H1M2, after the file's own records.
const char* const nulTwin = "CREATE TEMP TABLE twin AS SELECT * FROM AA15 WHERE IDMT = 'H1M2';"
                            "UPDATE twin SET IDMT = CAST(X'48314D33005A' AS TEXT);"
                            "INSERT INTO AA15 SELECT * FROM twin;";
// The department H1O1 named "H1O1" NUL "X" in AA11 alone.
const char* const nulDepartment = "UPDATE AA11 SET IDO = CAST(X'48314F310058' AS TEXT) WHERE IDO = 'H1O1';";

const OneKeyCase oneKeyCases[] = {
    {"TwinAddedIntoStoredRecords", nulTwin, false, true, true},
    {"TwinAddedIntoAnEmptyBase", nulTwin, false, false, true},
    {"TwinReplacing", nulTwin, true, true, true},
    {"DepartmentWithANulReplacesItsStoredDevices", nulDepartment, true, true, false},
};

class OneKey : public ExchangeLoad, public ::testing::WithParamInterface<OneKeyCase> {};

// Each stored record comes from one record of the file, whichever way the file is loaded: a second
// record with the same stored key is left out and said, as a repeated key, and never overwrites the
// first; and replacing deletes the stored records of what the file names, NUL or not.
TEST_P(OneKey, EachStoredRecordComesFromOneRecordOfTheFile)
{
    const OneKeyCase& c = GetParam();
    const std::string hospitalBase = (folder.path() / "hospital").string() + "/";
    fs::create_directories(hospitalBase);
    FileContent content;
    content.hospitals = {1};
    content.records = 3;
    writeExchangeFolder(hospitalBase, content);
    fs::copy_file(hospitalBase + "REG_MT.TPS", hospitalBase + "INV_MT.TPS");
    UnloadJob job;
    job.dataFolder = hospitalBase;
    job.target = source;
    job.period = {rt::dayNumber(2020, 1, 1), rt::dayNumber(2020, 12, 31)};
    const UnloadOutcome unloaded = runUnload(job);
    ASSERT_TRUE(unloaded.ok()) << unloaded.failure;
    const std::vector<std::string> sent = rowsOf(source + "LPU_MT.TPS", "AA15");
    ASSERT_EQ(sent.size(), 3u);
    alter(source + "LPU_MT.TPS", c.written);

    if (c.intoStored) {
        FileContent older = content;
        older.variant = 1;
        writeExchangeFolder(base, older);
    }
    const FileLoad h = hospital(c.replace);
    ASSERT_EQ(h.error, 0) << h.reason;
    EXPECT_EQ(h.whole, !c.refused);
    std::vector<std::string> devicesLines;
    for (const std::string& l : linesStarting("Add !Ok AA15"))
        if (l == "Add !Ok AA15" || l.rfind("Add !Ok AA15 ", 0) == 0)
            devicesLines.push_back(l);
    const std::string repeated =
        " - не записано записей: 1, первая ошибка 40 " + rt::dataErrorText(rt::DataErr::DuplicateKey);
    EXPECT_EQ(devicesLines, std::vector<std::string>{"Add !Ok AA15" + (c.refused ? repeated : "")});
    // H1M3 holds its own values, and every device the file's own.
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", "AA15"), sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneKey, ::testing::ValuesIn(oneKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A load that finds the disk full says so, with SQLite's own reason, and leaves the base as it was.
TEST_F(ExchangeLoad, AFullDiskIsSaid)
{
    FileContent older;
    older.variant = 1;
    writeExchangeFolder(base, older);
    FileContent more;
    more.records = 40;
    writeExchangeFolder(source, more);
    const auto before = rowsOf(base + "LPU_MT.TPS", hospitalLabels());
    rt::testing::FullDisk full(base, std::int64_t(fs::file_size(base + "LPU_MT.TPS")));
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replacing" : "adding");
        const FileLoad h = hospital(replace);
        EXPECT_NE(h.error, 0);
        EXPECT_EQ(h.reason.rfind("Недостаточно места на диске. ", 0), 0u) << h.reason;
        EXPECT_NE(h.reason.find("database or disk is full"), std::string::npos) << h.reason;
        EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()), before);
    }
}

// ---- The periods of device use.

struct Period {
    const char* device;
    int start, end; // days of a month, 0 no end
    const char* marked;
    const char* reason;
};

struct TidyCase {
    const char* name;
    std::vector<Period> before;
    std::vector<std::string> after; // "device start end days", sorted
};

class DeviceUse : public ExchangeLoad, public ::testing::WithParamInterface<TidyCase> {};

std::int64_t day(int d)
{
    return d ? rt::dayNumber(2024, 5, d) : 0;
}

TEST_P(DeviceUse, PeriodsAreTidiedAsTheRuleSays)
{
    const rt::TableDescription& t = *data::tableByLabel("AA156");
    rt::DataSession session;
    rt::TableCopy reader(t, session), writer(*data::tableByLabel("A156"), session);
    ASSERT_EQ(reader.create(base + "LPU_MT.TPS"), 0);
    ASSERT_EQ(writer.open(base + "LPU_MT.TPS"), 0);
    for (const Period& p : GetParam().before) {
        reader.record().clear();
        reader.record().setText(AA156::IDMT.index, p.device);
        reader.record().setInteger(AA156::DT.index, day(p.start));
        reader.record().setInteger(AA156::DK.index, day(p.end));
        reader.record().setText(AA156::RNR.index, p.marked);
        reader.record().setText(AA156::PRICHINA.index, p.reason);
        ASSERT_EQ(reader.add(), 0);
    }
    rt::DataTransaction tr(session, {&reader, &writer}, 1);
    const CleanupCounts c = tidyDeviceUse(reader, writer, {});
    EXPECT_EQ(c.unwritten + c.readError, 0);
    ASSERT_EQ(tr.commit(), 0);
    std::vector<std::string> after;
    reader.setStart(-1);
    while (reader.next() == 0) {
        const rt::Record& r = reader.record();
        const std::int64_t dk = r.integer(AA156::DK.index);
        after.push_back(std::string(rt::clip(r.text(AA156::IDMT.index))) + " " +
                        std::to_string(r.integer(AA156::DT.index) - day(1) + 1) + " " +
                        std::to_string(dk ? dk - day(1) + 1 : 0) + " " +
                        std::to_string(r.integer(AA156::NSM.index)));
    }
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, GetParam().after);
}

const TidyCase tidyCases[] = {
    {"UnusedThenUsedTheSameDayEndsThatDay",
     {{"M", 3, 0, "Н", "ремонт"}, {"M", 3, 9, "", ""}},
     {"M 3 3 0", "M 3 9 0"}},
    {"UnusedThenUsedLaterEndsTheDayBefore",
     {{"M", 3, 0, "Н", "ремонт"}, {"M", 10, 0, "", ""}},
     {"M 10 0 0", "M 3 9 7"}},
    {"TwoUnusedForOneReasonKeepTheLater",
     {{"M", 3, 0, "Н", "ремонт"}, {"M", 8, 0, "Н", "ремонт"}},
     {"M 8 0 0"}},
    {"TwoUnusedForOtherReasonsStay",
     {{"M", 3, 0, "Н", "ремонт"}, {"M", 8, 0, "Н", "поверка"}},
     {"M 3 0 0", "M 8 0 0"}},
    {"OverlappedPeriodGoes", {{"M", 1, 10, "", ""}, {"M", 5, 20, "", ""}}, {"M 5 20 0"}},
    {"SameDayOtherEndGoes", {{"M", 5, 0, "", ""}, {"M", 5, 8, "", ""}}, {"M 5 8 0"}},
    {"FollowingPeriodsStay", {{"M", 1, 4, "", ""}, {"M", 5, 9, "", ""}}, {"M 1 4 0", "M 5 9 0"}},
    {"OtherDevicesAreNotCompared", {{"A", 1, 10, "", ""}, {"B", 5, 20, "", ""}}, {"A 1 10 0", "B 5 20 0"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DeviceUse, ::testing::ValuesIn(tidyCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace shell
