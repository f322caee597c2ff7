// Loading exchange files into a working base, on real data files: adding, loading again, replacing a
// hospital, the organisations' merge, the periods of use, skipped tables and a read-only source.
#include "shell/exchange/exchange_load.h"

#include <gtest/gtest.h>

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
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"
#include "shell/exchange/device_use_cleanup.h"
#include "shell/exchange/tests/exchange_files.h"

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
