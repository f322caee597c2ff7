// The layout check on real data files written through the old layouts, driven as the user answers.
#include "shell/exchange/layout_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "data/application_tables.h"
#include "data/tables/AA11.h"
#include "data/tables/AA131.h"
#include "data/tables/AA15.h"
#include "data/tables/AA_RO1.h"
#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/folders/data_folders.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// The fixed head of the converter's question. The tests append the full backup path to it, so the
// expected message also pins where the backup goes.
const std::string Question = "Конвертировать ?\nТекущее состояние будет сохранено в\n";

// The data file's pages after its header: what a backup keeps of the file (the backup writes its own
// change counter into the header).
std::string pages(const std::string& path)
{
    const std::string bytes = rt::testing::readBytes(path);
    // A file of 100 bytes or fewer comes back whole, not as an empty string that would equal that
    // of any other short file.
    return bytes.size() > 100 ? bytes.substr(100) : bytes;
}

// Writes records into the table label of the file at path through the layout given (old or current).
void write(const rt::TableDescription& layout, const std::string& path, int count,
           const std::function<void(rt::Record&, int)>& fill)
{
    rt::DataSession session;
    rt::TableCopy t(layout, session);
    // A second call on the same path adds its table to the file and keeps the earlier one; the
    // tests that need two tables in LPU_MT.TPS build on this.
    ASSERT_EQ(t.create(path, layout.nameInFile), 0);
    rt::DataTransaction tr(session, {&t}, 1);
    // With a count of 0 the table is created empty and fill is not called, so a caller may then
    // pass an empty function.
    for (int i = 0; i < count; ++i) {
        // Clearing first keeps a field that fill does not set from carrying over the value of the
        // record before.
        t.record().clear();
        fill(t.record(), i);
        ASSERT_EQ(t.add(), 0) << i;
    }
    ASSERT_EQ(tr.commit(), 0);
}

// The prefix must be one that the lookup knows, since its result is dereferenced at once.
const rt::TableDescription& old(const char* prefix)
{
    return *data::oldLayoutByPrefix(prefix);
}

// The serial number is 20 characters long, "SN-" and 17 equal letters that depend on the record: 0
// gives A, 1 gives B, and 26 is A again. The length and the letter let a test see both the
// widening and which record it reads.
void device(rt::Record& r, int i)
{
    r.setText(AA15::IDMT.index, "ID" + std::to_string(i));
    r.setText(AA15::SERNUM.index, "SN-" + std::string(17, char('A' + i % 26)));
    r.setText(AA15::NAMEMT.index, "Аппарат " + std::to_string(i));
}

// Each test gets its own temporary data folder, set as the working base, a fixed clock and a
// scripted user. A test writes its files, queues the expected messages with their answers, and
// only then calls check().
class LayoutCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = (folder.path() / "data").string() + "/";
        fs::create_directories(data);
        glo::process().PATHBASE = data;
        glo::process().PATHBASE1 = data;
        // The handler only counts, so a test can go on after a refusal and see that the close-down
        // was asked for once.
        setCloseDown([this] { ++closeDowns; });
        // This moment, 7 March 2026 at 09:05:03, gives the backup folder the name held in the
        // backup field; the two must change together.
        driver.fixClock(rt::dayNumber(2026, 3, 7), rt::timeNumber(9, 5, 3));
    }
    // The handler holds a pointer to this fixture, so it is removed before the fixture is
    // destroyed.
    void TearDown() override { setCloseDown({}); }

    // Runs the check under the window driver and returns its verdict. Messages must be queued
    // before the call, as the driver's script is verified before the return.
    bool check(const std::string& where = {})
    {
        bool passed = false, done = false;
        driver.start([&] {
            passed = CHECKCONVERT(where);
            done = true;
        });
        // The converter's window waits for its timer: the check ends after the driver goes idle.
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 60000));
        driver.verifyScriptDone();
        return passed;
    }
    // A name given here replaces the layout's own, which lets a test read a differently named
    // table through an old layout. An open error comes back negated, so absence can be tested by
    // its code.
    std::int64_t records(const rt::TableDescription& layout, const std::string& path,
                         const std::string& name = {})
    {
        rt::DataSession session;
        rt::TableCopy t(layout, session);
        const int e = t.openExisting(path, name.empty() ? layout.nameInFile : name, 0);
        return e ? -e : t.count().value();
    }

    lib::Installation installation;
    lib::WindowDriver driver;
    rt::testing::TempFolder folder;
    std::string data;
    int closeDowns = 0;
    // Relative to the data folder, so that it can be appended both to the path and to the expected
    // message.
    const std::string backup = "SAVE/20260307 09-05-03/";
};

TEST_F(LayoutCheck, OldDevicesAreBackedUpAndWidened)
{
    const std::string lpu = data + "LPU_MT.TPS";
    write(old("AA15O"), lpu, 3, device);
    // This file is in the current layout and has no records, so it needs no conversion; it is
    // there to show that the backup takes it all the same.
    write(data::tableOf(AA11::table), data + "REG_MT.TPS", 0, {});
    // Taken before the check, because the conversion changes the file and the backup has to match
    // what was there earlier.
    const std::string before = pages(lpu);
    driver.expectMessage(Question + data + backup, "Да", "Требуется конвертирование !");
    EXPECT_TRUE(check());
    EXPECT_EQ(closeDowns, 0);
    // The comparison sits inside EXPECT_TRUE so that a failure does not print the binary contents
    // of both files.
    EXPECT_TRUE(pages(data + backup + "LPU_MT.TPS") == before);
    EXPECT_TRUE(fs::exists(data + backup + "REG_MT.TPS"));
    EXPECT_FALSE(fs::exists(data + backup + "INV_MT.TPS")); // there was none to copy

    rt::DataSession session;
    rt::TableCopy devices(data::tableOf(AA15::table), session);
    ASSERT_EQ(devices.openExisting(lpu), 0);
    EXPECT_EQ(devices.count().value(), 3);
    // The key field is set first and get then reads the record by that key. ID1 was written with i
    // = 1, so its letter is B.
    devices.record().setText(AA15::IDMT.index, "ID1");
    ASSERT_EQ(devices.get(AA15::KIDMT.index), 0);
    // The 20 characters written through the old layout come back followed by 10 spaces: the field
    // is now 30 wide and the old value is kept in full.
    EXPECT_EQ(devices.record().text(AA15::SERNUM.index), "SN-" + std::string(17, 'B') + std::string(10, ' '));
    EXPECT_EQ(rt::clip(devices.record().text(AA15::NAMEMT.index)), "Аппарат 1");
    devices.close();
    // Opening by the name TMP must fail as not found: the conversion leaves no table of that name
    // in the file.
    EXPECT_EQ(records(old("AA15O"), lpu, "TMP"), -rt::DataErr::FileNotFound);
    EXPECT_EQ(rt::checkDataFile(lpu), 0);
}

TEST_F(LayoutCheck, RefusalEndsTheProgramAndChangesNothing)
{
    const std::string lpu = data + "LPU_MT.TPS";
    write(old("AA15O"), lpu, 2, device);
    // The whole file is compared here, header included, since a refusal must not write to it at
    // all.
    const std::string before = rt::testing::readBytes(lpu);
    driver.expectMessage(Question + data + backup, "Нет");
    driver.expectMessage("Требуется конвертирование!", "OK");
    EXPECT_FALSE(check());
    EXPECT_EQ(closeDowns, 1);
    EXPECT_TRUE(rt::testing::readBytes(lpu) == before);
    EXPECT_FALSE(fs::exists(data + "SAVE"));
    EXPECT_FALSE(fs::exists(data + "REG_MT.TPS")); // the check creates nothing
}

TEST_F(LayoutCheck, AFailedBackupStopsTheConversion)
{
    const std::string lpu = data + "LPU_MT.TPS";
    write(old("AA15O"), lpu, 2, device);
    // A plain file takes the name SAVE, so the backup folder cannot be created beneath it.
    rt::testing::writeBytes(data + "SAVE", "a file where the folder should be");
    const std::string before = rt::testing::readBytes(lpu);
    driver.expectMessage(Question + data + backup, "Да");
    // The user agreed, yet the failed backup leads to the same end as a refusal: a second message,
    // one close-down and an unchanged file.
    driver.expectMessage("Резервная копия не сделана: Не удалось создать папку " + data + backup, "OK", "Ошибка");
    driver.expectMessage("Требуется конвертирование!", "OK");
    EXPECT_FALSE(check());
    EXPECT_EQ(closeDowns, 1);
    EXPECT_TRUE(rt::testing::readBytes(lpu) == before);
}

TEST_F(LayoutCheck, TwoOldTablesOneQuestionOneBackup)
{
    const std::string lpu = data + "LPU_MT.TPS";
    write(old("AA15O"), lpu, 2, device);
    write(old("AA131O"), lpu, 2, [](rt::Record& r, int i) {
        r.setText(AA131::IDO.index, "O1");
        r.setText(AA131::IDU.index, "U" + std::to_string(i));
        r.setText(AA131::ID.index, "A" + std::to_string(i));
    });
    // Only one question is queued for the two old tables of the file.
    driver.expectMessage(Question + data + backup, "Да");
    EXPECT_TRUE(check());
    // Counts the entries in SAVE: a separate backup for each table would give more than one.
    EXPECT_EQ(std::distance(fs::directory_iterator(data + "SAVE"), fs::directory_iterator()), 1);
    EXPECT_EQ(records(data::tableOf(AA131::table), lpu), 2);
    EXPECT_EQ(records(data::tableOf(AA15::table), lpu), 2);
}

TEST_F(LayoutCheck, RefusedOrganisationIsKeptAndTold)
{
    const std::string reg = data + "REG_MT.TPS";
    // Both records carry the same OKPO and differ in the name; the new layout accepts just one of
    // them.
    write(old("RO1O"), reg, 2, [](rt::Record& r, int i) {
        r.setText(AA_RO1::OKPO.index, "12345678");
        r.setText(AA_RO1::NAME.index, "Организация " + std::to_string(i));
    });
    driver.expectMessage(Question + data + backup, "Да");
    driver.expectMessage("Файл " + reg + ": таблица AA_RO1: 1 записей не приняты новой структурой и сохранены в таблице " +
                             keptTableName("AA_RO1") + ".",
                         "OK");
    EXPECT_TRUE(check());
    EXPECT_EQ(records(data::tableOf(AA_RO1::table), reg), 1);
    // The refused record is read through the old layout, under the name of the kept table. With
    // the one accepted above, both of the original two are accounted for.
    EXPECT_EQ(records(old("RO1O"), reg, keptTableName("AA_RO1")), 1);
    EXPECT_EQ(rt::checkDataFile(reg), 0);
}

TEST_F(LayoutCheck, CatalogueInNeitherLayoutIsLeftAndTold)
{
    const std::string base = data + "BASE_MT.TPS";
    // A copy of the description, so that dropping its last field does not alter the shared one.
    // The table written through it then matches neither the current layout nor an old one.
    rt::TableDescription other = *data::tableByLabel("R1PROD");
    other.fields.pop_back();
    write(other, base, 1, [](rt::Record&, int) {});
    const std::string before = rt::testing::readBytes(base);
    driver.expectMessage("Файл " + base + ": таблица R1PROD хранится в неизвестной структуре и оставлена без изменений.",
                         "OK");
    // An unknown layout does not stop the program: the user is told, the check passes, and with
    // nothing to convert there is neither a question nor a backup.
    EXPECT_TRUE(check());
    EXPECT_TRUE(rt::testing::readBytes(base) == before);
    EXPECT_FALSE(fs::exists(data + "SAVE"));
}

TEST_F(LayoutCheck, SourceFolderIsBackedUpBesideTheDataFolder)
{
    const std::string source = (folder.path() / "source").string() + "/";
    fs::create_directories(source);
    // The working file is already in the current layout, so the question comes from the source
    // folder alone; the working file is backed up nevertheless.
    write(data::tableOf(AA15::table), data + "LPU_MT.TPS", 1, device);
    write(old("AA15O"), source + "LPU_MT.TPS", 2, device);
    const std::string before = pages(source + "LPU_MT.TPS");
    driver.expectMessage(Question + data + backup, "Да");
    EXPECT_TRUE(check(source));
    EXPECT_TRUE(fs::exists(data + backup + "LPU_MT.TPS"));
    // The source file has the same name as the working one, so its copy goes into the SOURCE
    // subfolder, where the two cannot collide.
    EXPECT_TRUE(pages(data + backup + "SOURCE/LPU_MT.TPS") == before);
    EXPECT_EQ(records(data::tableOf(AA15::table), source + "LPU_MT.TPS"), 2);
}

struct HospitalCase {
    const char* name;
    const char* idlpu;   // of the device
    const char* ido;     // of the device
    // The device's hospital after the check, without trailing spaces; empty means that it stays
    // blank.
    const char* expected;
};

// The parameter comes through WithParamInterface because LayoutCheck already derives from Test,
// and TestWithParam would bring in that base a second time.
class HospitalFill : public LayoutCheck, public ::testing::WithParamInterface<HospitalCase> {};

TEST_P(HospitalFill, DevicesTakeTheirDepartmentsHospital)
{
    const std::string lpu = data + "LPU_MT.TPS";
    // The one known department, DEP1, belongs to HOSP1. Both tables are in the current layout, so
    // no message is queued: the hospitals are filled in without asking the user.
    write(data::tableOf(AA11::table), lpu, 1, [](rt::Record& r, int) {
        r.setText(AA11::IDO.index, "DEP1");
        r.setText(AA11::ID.index, "HOSP1");
    });
    write(data::tableOf(AA15::table), lpu, 1, [](rt::Record& r, int) {
        r.setText(AA15::IDMT.index, "M1");
        r.setText(AA15::IDLPU.index, GetParam().idlpu);
        r.setText(AA15::IDO.index, GetParam().ido);
    });
    EXPECT_TRUE(check());
    rt::DataSession session;
    rt::TableCopy devices(data::tableOf(AA15::table), session);
    ASSERT_EQ(devices.openExisting(lpu), 0);
    // The file holds a single device, so the first record read from the start is the one under
    // test.
    devices.setStart();
    ASSERT_EQ(devices.next(), 0);
    EXPECT_EQ(rt::clip(devices.record().text(AA15::IDLPU.index)), GetParam().expected);
}

// A blank hospital is taken from the department: DEP1 gives HOSP1, while DEP2 has no record and
// leaves it blank. A device that already has OWN keeps it, although its department would give
// HOSP1.
INSTANTIATE_TEST_SUITE_P(Cases, HospitalFill,
                         ::testing::Values(HospitalCase{"KnownDepartment", "", "DEP1", "HOSP1"},
                                           HospitalCase{"UnknownDepartment", "", "DEP2", ""},
                                           HospitalCase{"HospitalAlreadyGiven", "OWN", "DEP1", "OWN"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace shell
