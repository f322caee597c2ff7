// The round trip of the exchange: a hospital's unload for a period, loaded by the loader into an
// empty region base, brings the region every record of the hospital's own base that the period
// keeps, table by table; and a hospital just installed by the program's own first start reaches a
// region just installed the same way, in both ways of loading. The region's records are compared
// with the hospital's base, never with the unloaded file alone: a record the unload drops fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/collation.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "shell/exchange/exchange_load.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/exchange/tests/fresh_station.h"
#include "shell/exchange/unload_run.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

// What a period keeps of the hospital's dated tables, as the exchange between hospital and region
// defines it: a record that starts no later than the period's last day and has no end (0) or ends
// no earlier than its first day; the records of a child table go with the parent they link to.
struct DatedRule {
    const char* label;
    const char* start;
    const char* end;
};
struct ChildRule {
    const char* label;
    const char* link;
    const char* parent;
    const char* parentLink;
};
const DatedRule datedRules[] = {
    {"AA151", "AA151:DN", "AA151:DK"},
    {"AA155", "AA155:DP", "AA155:ID"},
    {"AA156", "AA156:DT", "AA156:DK"},
    {"AA17", "AA17:DN", "AA17:DK"},
};
const ChildRule childRules[] = {
    {"AA152", "AA152:ID", "AA151", "AA151:ID"},
    {"AA153", "AA153:ID", "AA151", "AA151:ID"},
    {"AA17VD", "AA17V:IDD", "AA17", "AA17:IDD"},
    {"AA18", "AA18:IDD", "AA17", "AA17:IDD"},
};

// Each record of a table of the data file at path that keep says to keep, as texts, sorted (as
// rowsOf gives them).
std::vector<std::string> rowsKept(const std::string& path, const std::string& label,
                                  const std::function<bool(const rt::Record&)>& keep)
{
    rt::DataSession session;
    rt::TableCopy t(*data::tableByLabel(label), session);
    std::vector<std::string> out;
    if (t.openExisting(path, {}, rt::OpenMode::ReadOnly) != 0)
        return out; // a table the station never opened holds nothing
    t.setStart(-1);
    while (t.next() == 0)
        if (keep(t.record()))
            out.push_back(rowText(t.record()));
    std::sort(out.begin(), out.end());
    return out;
}

// What the region must hold of each hospital table after the period's unload of the hospital base
// at path: the whole tables as they are, the dated ones as the period keeps them.
std::map<std::string, std::vector<std::string>> keptByPeriod(const std::string& path, DayPeriod period)
{
    std::map<std::string, std::vector<std::string>> out = rowsOf(path, hospitalLabels());
    std::map<std::string, std::set<std::string>> links; // by parent: the links of the kept records
    for (const DatedRule& rule : datedRules) {
        const rt::TableDescription& d = *data::tableByLabel(rule.label);
        const int start = d.requiredField(rule.start), end = d.requiredField(rule.end);
        out[rule.label] = rowsKept(path, rule.label, [&](const rt::Record& r) {
            return r.integer(start) <= period.last && (r.integer(end) == 0 || r.integer(end) >= period.first);
        });
    }
    for (const ChildRule& rule : childRules) {
        if (!links.count(rule.parent)) {
            const rt::TableDescription& d = *data::tableByLabel(rule.parent);
            const DatedRule& dated =
                *std::find_if(std::begin(datedRules), std::end(datedRules),
                              [&](const DatedRule& r) { return rule.parent == std::string(r.label); });
            const int start = d.requiredField(dated.start), end = d.requiredField(dated.end);
            const int link = d.requiredField(rule.parentLink);
            rowsKept(path, rule.parent, [&](const rt::Record& r) {
                if (r.integer(start) <= period.last &&
                    (r.integer(end) == 0 || r.integer(end) >= period.first))
                    links[rule.parent].insert(rt::upperText(rt::clip(r.text(link))));
                return false;
            });
        }
        const int link = data::tableByLabel(rule.label)->requiredField(rule.link);
        out[rule.label] = rowsKept(path, rule.label, [&](const rt::Record& r) {
            const std::string value = rt::upperText(rt::clip(r.text(link)));
            return !value.empty() && links[rule.parent].count(value) > 0;
        });
    }
    return out;
}

// The period unload of the working base into the target folder.
UnloadOutcome unloadPeriod(const std::string& base, const std::string& target, DayPeriod period)
{
    UnloadJob job;
    job.dataFolder = base;
    job.target = target;
    job.period = period;
    return runUnload(job);
}

TEST(UnloadRoundTrip, APeriodUnloadLoadsIntoAnEmptyRegionBaseWhole)
{
    rt::testing::TempFolder folder;
    const std::string root = folder.path().string() + "/";
    const std::string base = root + "base/", out = root + "out/", region = root + "region/";
    for (const std::string& f : {base, out, region})
        fs::create_directories(f);
    FileContent content;
    content.hospitals = {1, 2, 3};
    writeExchangeFolder(base, content);
    fs::copy_file(base + "REG_MT.TPS", base + "INV_MT.TPS");

    // The records of the first hospital lie in the period, those of the others after it.
    const DayPeriod period{rt::dayNumber(2020, 1, 1), rt::dayNumber(2020, 5, 31)};
    const auto kept = keptByPeriod(base + "LPU_MT.TPS", period);
    for (const DatedRule& rule : datedRules)
        EXPECT_LT(kept.at(rule.label).size(), rowsOf(base + "LPU_MT.TPS", rule.label).size()) << rule.label;
    for (const char* label : {"AA151", "AA152", "AA17", "AA18"})
        EXPECT_GT(kept.at(label).size(), 0u) << label;
    const UnloadOutcome unloaded = unloadPeriod(base, out, period);
    ASSERT_TRUE(unloaded.ok()) << unloaded.failure;

    LoadHooks hooks{[](const std::string&) {}, [] {}, [] {}};
    const FileLoad r = loadRegionFile(out + "REG_MT.TPS", region, false, hooks);
    const FileLoad h = loadHospitalFile(out + "LPU_MT.TPS", region, false, hooks);
    ASSERT_EQ(r.error, 0) << r.reason;
    ASSERT_EQ(h.error, 0) << h.reason;
    EXPECT_TRUE(r.whole && h.whole);
    for (const std::string& label : hospitalLabels()) {
        EXPECT_EQ(rowsOf(region + "LPU_MT.TPS", label), kept.at(label)) << label;
        if (unloaded.copied.count(label)) {
            EXPECT_EQ(std::int64_t(kept.at(label).size()), unloaded.copied.at(label)) << label;
        }
    }
    EXPECT_EQ(rowsOf(region + "REG_MT.TPS", regionLabels()), rowsOf(base + "REG_MT.TPS", regionLabels()));
}

// The hospital's first records, as its windows store them through the table directory: the
// hospital, a department, a device of it (with its hospital, which the layout check at the load
// would otherwise fill in from the department), and an organisation of the region file. Every other table was
// never opened, so the working files do not hold it.
void enterFirstRecords(lib::WindowDriver& driver)
{
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>> records = {
        {"AA1", {{"AA1:ID", "H1"}}},
        {"AA11", {{"AA11:ID", "H1"}, {"AA11:IDO", "D1"}}},
        {"AA15", {{"AA15:IDMT", "M1"}, {"AA15:IDO", "D1"}, {"AA15:IDLPU", "H1"}}},
        {"AA_RO1", {{"RO1:OKPO", "12345678"}}},
    };
    bool done = false;
    driver.start([&] {
        for (const auto& [label, fields] : records) {
            data::TableDirectory("", label, 1, 0);
            rt::TableCopy& t = data::threadTable(data::tableNumber(label));
            t.record().clear();
            for (const auto& [field, value] : fields)
                EXPECT_TRUE(t.record().setText(field, value)) << field;
            EXPECT_EQ(t.add(), 0) << label;
            data::TableDirectory("", label, 0, 0);
        }
        done = true;
    });
    EXPECT_TRUE(driver.runUntil([&] { return done; }));
}

using FreshRoundTrip = FreshStation;

TEST_F(FreshRoundTrip, AFreshHospitalsUnloadLoadsIntoAFreshRegionWholeInBothWays)
{
    const std::string hospital = firstStart("hospital", FirstLevel::Hospital);
    enterFirstRecords(driver);
    ASSERT_FALSE(std::filesystem::exists(hospital + "INV_MT.TPS"));
    const std::string out = folder + "out/";
    std::filesystem::create_directories(out);
    const UnloadOutcome unloaded =
        unloadPeriod(hospital, out, {rt::dayNumber(2020, 1, 1), rt::dayNumber(2020, 12, 31)});
    ASSERT_TRUE(unloaded.ok()) << unloaded.failure;
    ASSERT_EQ(rowsOf(out + "LPU_MT.TPS", "AA15").size(), 1u);

    const std::string region = firstStart("region", FirstLevel::Region);
    ASSERT_EQ(std::string(rt::clip(glo::process().LEVEL)), "REGION");
    struct Way {
        const char* code;
        const char* title;
    };
    for (const Way& way : {Way{"LOADLPU", "Дополнение"}, Way{"LOADLPU1", "Замена!"}}) {
        SCOPED_TRACE(way.code);
        // A warning box would fail the test: none is scripted.
        driver.expectFileDialog(out + "LPU_MT.TPS", "Найдите файл ЛПУ (LPU_MT.TPS)");
        driver.start([code = way.code] { SERVICE(code); });
        auto w = driver.window(way.title);
        ASSERT_TRUE(driver.runUntil(
            [&] { return !w.value("?S1").empty() && w.window().enabled(w.window().controlNumber("?BOK")); },
            60000));
        // Whole: no table skipped, no record left out, and no box saying the file came in part.
        const std::string log = w.value("?S1");
        EXPECT_EQ(log.find("нет в файле"), std::string::npos) << log;
        EXPECT_EQ(log.find("таблица пропущена"), std::string::npos) << log;
        EXPECT_EQ(log.find("не принято"), std::string::npos) << log;
        EXPECT_EQ(log.find("не загружен"), std::string::npos) << log;
        EXPECT_NE(log.find("Add !Ok AA15"), std::string::npos) << log;
        w.press("Ok");
        EXPECT_TRUE(driver.runUntil([&] { return !driver.hasWindow(way.title); }));
        driver.verifyScriptDone();
        EXPECT_EQ(
            rowsOf(region + "LPU_MT.TPS", hospitalLabels()),
            keptByPeriod(hospital + "LPU_MT.TPS", {rt::dayNumber(2020, 1, 1), rt::dayNumber(2020, 12, 31)}));
        EXPECT_EQ(rowsOf(region + "REG_MT.TPS", regionLabels()),
                  rowsOf(hospital + "REG_MT.TPS", regionLabels()));
        EXPECT_EQ(rowsOf(region + "REG_MT.TPS", "AA_RO1").size(), 1u);
    }
}

} // namespace
} // namespace shell
