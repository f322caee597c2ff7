/*
 * Writes exchange data files filled by formula, damages them in chosen ways, and reads tables back
 * as sorted texts for comparison. Hospital and region files go through one writer, which creates
 * the tables together with VERSIA and then fills them in one transaction. Every value follows from
 * hospital number, record number and variant, so that files written apart still agree on their
 * links. The damage steps rely on those values and on file order. Reading treats a table that
 * cannot be opened as empty, so whole folders can be compared even when a file is absent.
 */
#include "shell/exchange/tests/exchange_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <thread>

#include "data/application_tables.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"
#include "runtime/values/decimal.h"
#include "runtime/values/text.h"

namespace exchangetest {
namespace {

// Tables whose ID names the hospital.
const std::set<std::string> hospitalIdTables = {"AA1",  "AA1OR", "AA1OKV", "AA1L", "AA1LP", "AA1LV",
                                                "AA1V", "AA10",  "AA11",   "AA17", "AA133", "AA134"};
// Tables with one record a hospital: a unique key of theirs holds the hospital's link alone.
const std::set<std::string> oneRecordTables = {"AA1", "AA10"};

// The part of a label after its first colon. Without a colon, find gives npos, npos + 1 wraps to 0
// and the whole label comes back.
std::string fieldName(const std::string& label)
{
    return label.substr(label.find(':') + 1);
}

// A failed ASSERT leaves only this function: the callers carry on, and the test is marked as
// failed.
void writeTables(const std::string& path, const std::vector<std::string>& labels, const FileContent& content)
{
    rt::DataSession session;
    std::vector<rt::TableInFile> all;
    for (const std::string& label : labels)
        all.push_back({data::tableByLabel(label), {}});
    const rt::TableDescription& versia = *data::tableByLabel("VERSIA");
    // VERSIA is created under an explicit name, and the open below must give the same one.
    all.push_back({&versia, "VERSIA"});
    ASSERT_EQ(rt::createTables(session, path, all), 0) << path;
    rt::TableCopy version(versia, session);
    ASSERT_EQ(version.open(path, "VERSIA"), 0);
    rt::DataTransaction tr(session, {&version}, 1);
    version.record().clear();
    version.record().setText(0, content.version);
    ASSERT_EQ(version.add(), 0);
    for (const std::string& label : labels) {
        // The table itself was created above, so it is present in the file with no records.
        if (content.emptyTables.count(label))
            continue;
        rt::TableCopy t(*data::tableByLabel(label), session);
        ASSERT_EQ(t.open(path), 0) << label;
        // With hospitals 1 and 2 and two records each, AA1 gets two rows and AA11 four. A second
        // row in AA1 would repeat the unique key and make add fail.
        const int records = oneRecordTables.count(label) ? 1 : content.records;
        for (int h : content.hospitals)
            for (int n = 1; n <= records; ++n) {
                fillRecord(t.record(), h, n, content.variant);
                ASSERT_EQ(t.add(), 0) << label << " " << h << "/" << n << ": " << t.lastError().fileError;
            }
    }
    ASSERT_EQ(tr.commit(), 0);
}

} // namespace

const std::vector<std::string>& hospitalLabels()
{
    static const std::vector<std::string> l = {
        "AA1",   "AA1OR", "AA1OKV", "AA1L",  "AA1LP", "AA1LV", "AA1V",  "AA10",  "AA11",   "AA12",
        "AA13",  "AA15",  "AA15V",  "AA15S", "AA131", "AA132", "AA133", "AA134", "AA150",  "AA151",
        "AA152", "AA153", "AA155",  "AA156", "AA16",  "AA3",   "AA31",  "AA17",  "AA17VD", "AA18"};
    return l;
}

const std::vector<std::string>& regionLabels()
{
    static const std::vector<std::string> l = {
        "AA_R1",  "AA_RO1", "AA_RO1OK", "AA_RO1OKV", "AA_RO1LIZ", "AA_RO1LIZD", "AA_RO1LIZVID", "AA_RO1VD",
        "AA_RO2", "F11",    "F12",      "F121",      "F13",       "F130",       "F131",         "FIN3"};
    return l;
}

// Link fields get the same text in every table, which is what ties the records together: for h = 1
// and n = 2, IDMT is "H1M2" and IDO "H1O2" wherever they occur. The variant leaves these links
// alone and changes the plain values, so an older state still refers to the same records.
void fillRecord(rt::Record& r, int h, int n, int variant)
{
    const rt::TableDescription& d = r.description();
    const std::string hs = "H" + std::to_string(h), ns = std::to_string(n);
    r.clear();
    for (int f = 0; f < r.fieldCount(); ++f) {
        const rt::FieldDescription& fd = d.fields[std::size_t(f)];
        // The rules go by the bare field name, so one rule serves that field in all tables; ID
        // alone also depends on the table.
        const std::string name = fieldName(fd.label);
        switch (fd.type) {
        case rt::FieldType::String:
        case rt::FieldType::CString: {
            std::string v;
            if (name == "ID" && hospitalIdTables.count(d.label))
                v = hs;
            else if (name == "ID" && (d.label == "AA151" || d.label == "AA152" || d.label == "AA153"))
                v = hs + "W" + ns;
            else if (name == "IDF")
                v = hs + "F";
            else if (name == "IDO")
                v = hs + "O" + ns;
            else if (name == "IDMT" || name == "IDMTO")
                v = hs + "M" + ns;
            else if (name == "IDD")
                v = hs + "C" + ns;
            else if (name == "IDU")
                v = hs + "U" + ns;
            else if (name == "IDLPU")
                v = hs;
            else if (name == "RNR")
                v = "";
            else
                // The hospital and record first: short fields (codes, OKPO) stay distinct.
                v = std::to_string(h) + ns + (variant ? "v" : "") + name;
            r.setText(f, v);
            break;
        }
        case rt::FieldType::Real:
            // Hospital 1, record 2 gives 1.2, and 2.2 in variant 1.
            r.setReal(f, h + n / 10.0 + variant);
            break;
        case rt::FieldType::Decimal:
            r.setDecimal(f, rt::Decimal::fromInt(h * 10 + n + variant));
            break;
        case rt::FieldType::Date:
            // Hospital 1, record 2 falls 102 days after 1 January 2020, on 12 April; variant 1
            // moves it to 22 April.
            r.setInteger(f, rt::dayNumber(2020, 1, 1) + 100 * h + 10 * variant + n);
            break;
        case rt::FieldType::Byte:
            // 12 for hospital 1, record 2. Small numbers keep the sum within a byte's 255.
            r.setInteger(f, 10 * h + n + variant);
            break;
        default:
            // 1020 for hospital 1, record 2, and 1021 in variant 1: the last digit is left to the
            // variant.
            r.setInteger(f, 1000 * h + 10 * n + variant);
        }
    }
}

void writeHospitalFile(const std::string& path, const FileContent& content)
{
    writeTables(path, hospitalLabels(), content);
}

void writeRegionFile(const std::string& path, const FileContent& content)
{
    writeTables(path, regionLabels(), content);
}

void writeExchangeFolder(const std::string& folder, const FileContent& content)
{
    writeRegionFile(folder + "REG_MT.TPS", content);
    writeHospitalFile(folder + "LPU_MT.TPS", content);
}

namespace {

// The second entry (in key order) of the index of AA15's device number key, on its only page: its
// device number "H1M2" becomes "H0M2", so that the entry no longer holds its record's values and
// stands before the first one.
void damageKeyEntry(const std::string& path)
{
    // SQLite is asked only where the index lies. The connection is closed before the bytes are
    // read and rewritten, so it holds no lock or cached page of the old content.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                           "WHERE type = 'index' AND name LIKE 'AA15.KIDMT.%'",
                           -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const std::size_t pageSize = std::size_t(sqlite3_column_int(st, 1));
    // SQLite numbers pages from 1: root page 5 with pages of 4096 bytes starts at byte 16384.
    const std::size_t page = std::size_t(sqlite3_column_int(st, 0) - 1) * pageSize;
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::string bytes = rt::testing::readBytes(path);
    // Page 1 carries the file header and the schema, so an index root is never there.
    ASSERT_GT(page, 0u);
    ASSERT_LE(page + pageSize, bytes.size());
    // The cast keeps bytes from 0x80 up positive; a signed char would spoil the offset put
    // together below.
    auto byte = [&](std::size_t at) { return std::uint8_t(bytes[page + at]); };
    ASSERT_EQ(byte(0), 0x0A) << "not a leaf page of an index";
    // Two entries means a file of one hospital with two records; more hospitals or records stop
    // here.
    ASSERT_EQ(byte(4), 2) << "not two entries";
    // A leaf page's header takes 8 bytes, then come two-byte cell offsets, high byte first, in key
    // order. The second entry's offset is therefore at bytes 10 and 11.
    const std::size_t cell = std::size_t(byte(10)) << 8 | byte(11);
    // The payload's size and the record's header size take a byte each at these sizes; the first
    // value follows the header.
    ASSERT_LT(byte(cell), 0x80);
    // One byte of payload size, then the record header, whose first byte counts its own length
    // too: a header of 3 bytes puts the value at cell + 4.
    const std::size_t value = page + cell + 1 + byte(cell + 1);
    ASSERT_EQ(bytes.substr(value, 4), "H1M2");
    // One character replaces another, so no size or offset in the page changes and only the key's
    // value is wrong.
    bytes[value + 1] = '0';
    rt::testing::writeBytes(path, bytes);
}

} // namespace

// A missing table goes through the data layer and a key entry through the file's bytes; the other
// kinds are plain SQL on a direct connection.
void damageDevices(const std::string& path, Damage damage)
{
    if (damage == Damage::MissingTable) {
        ASSERT_EQ(rt::dropDataTables(path, {"AA15"}), 0);
        return;
    }
    if (damage == Damage::KeyEntry) {
        damageKeyEntry(path);
        return;
    }
    // As another program would write the file: its layout record stays as it was.
    const char* statement = damage == Damage::OtherColumns ? "ALTER TABLE AA15 RENAME COLUMN BALS TO BALS2"
                            : damage == Damage::TextInNumber
                                ? "UPDATE AA15 SET BALS = '1500,50' WHERE rowid = 1"
                                : "UPDATE AA15 SET DBAL = '01.02.2020' WHERE rowid = 1";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // SQLite refuses a statement that needs a collation unknown to the connection, and a
    // connection opened directly has only the built-in ones.
    rt::registerCollations(db);
    char* message = nullptr;
    // EXPECT rather than ASSERT, so that the message is freed and the connection closed after a
    // failure too. The message stays null on success, which sqlite3_free accepts.
    EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, &message), SQLITE_OK) << message;
    sqlite3_free(message);
    sqlite3_close(db);
}

// The slots are copied by position, so r must have the field layout of the table named by label.
void addRecord(const std::string& path, const std::string& label, const rt::Record& r)
{
    rt::DataSession session;
    rt::TableCopy t(*data::tableByLabel(label), session);
    ASSERT_EQ(t.open(path), 0) << label;
    for (int f = 0; f < r.fieldCount(); ++f)
        t.record().slot(f) = r.slot(f);
    ASSERT_EQ(t.add(), 0) << label << ": " << t.lastError().fileError;
}

// body must open its own data files: an SQLite connection must not be carried across a fork.
int runKilled(std::mt19937& random, std::chrono::microseconds within, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    // Both ends are included, so the kill may come at once, before body has done anything.
    std::uniform_int_distribution<long> moment(0, long(within.count()));
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    // A child that has already ended keeps its process number until waitpid, so the signal reaches
    // no other process and its exit status survives.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // An exit status lies in 0 to 255, so -1 cannot be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string rowText(const rt::Record& r)
{
    std::string row;
    // Empty fields keep their separators, so values stay in their column: "a||b" has an empty
    // second field.
    for (int f = 0; f < r.fieldCount(); ++f)
        row += (f ? "|" : "") + std::string(rt::clip(r.text(f)));
    return row;
}

// A file or table that cannot be opened gives an empty list and no test failure. Repeated records
// remain repeated, so their number is compared too.
std::vector<std::string> rowsOf(const std::string& path, const std::string& label)
{
    rt::DataSession session;
    rt::TableCopy t(*data::tableByLabel(label), session);
    std::vector<std::string> out;
    if (t.openExisting(path, {}, rt::OpenMode::ReadOnly) != 0)
        return out;
    t.setStart(-1);
    while (t.next() == 0)
        out.push_back(rowText(t.record()));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> versionsOf(const std::string& path)
{
    std::vector<std::string> versions = rowsOf(path, "VERSIA");
    // "1.91 выгрузка 7" becomes "1.91"; a text without the stamp is kept whole, since find then
    // gives npos.
    for (std::string& v : versions)
        v = v.substr(0, v.find(" выгрузка "));
    return versions;
}

std::map<std::string, std::vector<std::string>> rowsOf(const std::string& path,
                                                       const std::vector<std::string>& labels)
{
    std::map<std::string, std::vector<std::string>> out;
    // Each label gets an entry even when its table could not be read, so two results always have
    // the same keys for the same labels.
    for (const std::string& label : labels)
        out[label] = rowsOf(path, label);
    return out;
}

FolderContents contentsOf(const std::string& folder)
{
    FolderContents out;
    for (const char* name : {"REG_MT.TPS", "INV_MT.TPS", "LPU_MT.TPS"}) {
        // string_view compares the characters; == on the bare pointers would compare addresses.
        out[name] =
            rowsOf(folder + name, std::string_view(name) == "LPU_MT.TPS" ? hospitalLabels() : regionLabels());
        // VERSIA is in neither label list and is added here without its stamp, so that folders
        // unloaded at different times can still be equal.
        out[name]["VERSIA"] = versionsOf(folder + name);
    }
    return out;
}

void writeBase(const std::string& folder, const FileContent& content)
{
    std::filesystem::create_directories(folder);
    writeExchangeFolder(folder, content);
    // copy_file throws when the target exists, so a base can be written only into a folder without
    // INV_MT.TPS.
    std::filesystem::copy_file(folder + "REG_MT.TPS", folder + "INV_MT.TPS");
}

// Meant for a flat folder and a target holding none of the same file names, as copy_file throws on
// an existing file. Names are appended directly, so `to` must end with its separator.
void copyFolder(const std::string& from, const std::string& to)
{
    std::filesystem::create_directories(to);
    for (const auto& f : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(f.path(), to + f.path().filename().string());
}

} // namespace exchangetest
