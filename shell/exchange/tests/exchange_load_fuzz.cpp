// libFuzzer target of the exchange loader: the input is the bytes of a hospital exchange file
// (LPU_MT.TPS). The layout check converts its tables stored in an older layout, as a user who
// agrees to the conversion has it done; then the file is loaded into a working base of two
// hospitals by adding, and into the same base afresh by replacing. Besides crashes, hangs and leaks,
// these are findings:
// - the working base does not pass the integrity check after a load;
// - a load that was refused changed the working base;
// - a hospital that the file does not hold lost a stored record (or had one changed);
// - a load reported whole lacks a record of the file (the periods of device use aside, which the
//   load tidies by rule);
// - a conversion of a sound file leaves it unsound.
//
// Seeds: `yarven_exchange_fuzz --write-seeds=FOLDER` writes a sound one-hospital file of a few
// records, and one whose device table is stored in the older layout, into the folder and ends.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "data/application_tables.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "shell/exchange/exchange_load.h"
#include "shell/exchange/layout_check.h"
#include "shell/exchange/tests/exchange_files.h"

namespace {

namespace fs = std::filesystem;

void failed(int line)
{
    std::fprintf(stderr, "exchange_load_fuzz.cpp:%d: the check failed\n", line);
    std::abort();
}
#define check(holds) ((holds) ? void() : failed(__LINE__))

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A folder of the process's own, in memory where the machine has it.
std::string ownFolder(const std::string& kind)
{
    const fs::path top = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (top / ("yarven-" + kind + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern + "/";
}

// The seed small: the same file with pages of 512 bytes.
void smallPages(const std::string& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db) == SQLITE_OK);
    rt::registerCollations(db); // the keys are rebuilt in the program's own order
    check(sqlite3_exec(db, "PRAGMA page_size = 512; VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(db);
}

void storeDevicesInOldLayout(const std::string& path)
{
    const rt::TableDescription& old = *data::oldLayoutByPrefix("AA15O");
    check(rt::dropDataTables(path, {"AA15"}) == 0);
    rt::DataSession session;
    rt::TableCopy t(old, session);
    check(t.create(path, "AA15") == 0);
    rt::DataTransaction tr(session, {&t}, 1);
    for (int n = 1; n <= 2; ++n) {
        exchangetest::fillRecord(t.record(), 1, n, 1);
        check(t.add() == 0);
    }
    check(tr.commit() == 0);
}

// A one-hospital file of a few records; oldDevices: its device table in the older layout.
void writeSeed(const std::string& path, bool oldDevices)
{
    exchangetest::FileContent content;
    content.hospitals = {1};
    content.records = 2;
    content.variant = 1;
    if (oldDevices)
        content.emptyTables = {"AA15"};
    exchangetest::writeHospitalFile(path, content);
    if (oldDevices)
        storeDevicesInOldLayout(path);
    smallPages(path);
}

// The tables the layout check converts in a hospital file, with their older layouts.
const std::pair<const char*, const char*> convertedTables[] = {{"AA131", "AA131O"}, {"AA15", "AA15O"}};

// The records of every hospital table of a data file that can be read, each as its field texts
// (trailing blanks aside), by table label.
using FieldTexts = std::vector<std::string>;
std::map<std::string, std::vector<FieldTexts>> recordsOf(const std::string& path)
{
    std::map<std::string, std::vector<FieldTexts>> out;
    for (const std::string& label : exchangetest::hospitalLabels()) {
        rt::DataSession session;
        rt::TableCopy t(*data::tableByLabel(label), session);
        if (t.openExisting(path, {}, rt::OpenMode::ReadOnly) != 0)
            continue;
        auto& records = out[label];
        t.setStart(-1);
        while (t.next() == 0) {
            FieldTexts& fields = records.emplace_back();
            for (int f = 0; f < t.record().fieldCount(); ++f)
                fields.emplace_back(rt::clip(t.record().text(f)));
        }
    }
    return out;
}

// A value as the working base's keys and sets compare it: trailing blanks and letter case aside.
std::string compared(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A key's values in a record, as compared.
std::string keyValues(const rt::KeyDescription& key, const FieldTexts& fields)
{
    std::string out;
    for (const rt::KeyComponent& c : key.components)
        out += compared(fields[c.field]) + '\x1f';
    return out;
}

// Whether a field holds text: the links by which replacing finds a hospital's records are texts.
bool isText(const rt::TableDescription& d, std::size_t field)
{
    return d.fields[field].type == rt::FieldType::String || d.fields[field].type == rt::FieldType::CString;
}

// The hospital no file is meant to hold (2), as the working base stores it: its rows, and what a
// file record would have to share with one of them to reach it (a text of any field, as the links
// by which replacing deletes are, or all the values of a key of the same table, by which adding
// matches).
struct Untouched {
    std::map<std::string, std::vector<std::string>> rows;
    std::set<std::string> values;
    std::map<std::string, std::set<std::string>> keys; // by table label

    explicit Untouched(const std::string& path)
    {
        rows = exchangetest::rowsOf(path, exchangetest::hospitalLabels());
        for (const auto& [label, records] : recordsOf(path)) {
            const rt::TableDescription& d = *data::tableByLabel(label);
            for (const FieldTexts& fields : records) {
                for (std::size_t f = 0; f < fields.size(); ++f)
                    if (isText(d, f) && !fields[f].empty())
                        values.insert(compared(fields[f]));
                for (const rt::KeyDescription& key : d.keys)
                    keys[label].insert(keyValues(key, fields));
            }
        }
    }

    // Whether a record of the file could reach a stored record of the hospital. A field's blank
    // value reaches nothing: blank links belong to no hospital.
    bool reachedBy(const std::map<std::string, std::vector<FieldTexts>>& file) const
    {
        for (const auto& [label, records] : file) {
            const rt::TableDescription& d = *data::tableByLabel(label);
            const auto stored = keys.find(label);
            for (const FieldTexts& fields : records) {
                for (std::size_t f = 0; f < fields.size(); ++f)
                    if (isText(d, f) && !fields[f].empty() && values.count(compared(fields[f])))
                        return true;
                if (stored != keys.end())
                    for (const rt::KeyDescription& key : d.keys)
                        if (stored->second.count(keyValues(key, fields)))
                            return true;
            }
        }
        return false;
    }
};

struct World {
    World()
    {
        folder = ownFolder("exchange-fuzz");
        rt::setDataWorkFolder(folder);
        source = folder + "source/";
        base = folder + "base/";
        fs::create_directories(source);
        fs::create_directories(base);
        // The working base: hospital 1 in an older state, and hospital 2, which no load touches.
        exchangetest::FileContent content;
        content.hospitals = {1, 2};
        exchangetest::writeHospitalFile(base + "LPU_MT.TPS", content);
        baseBytes = readBytes(base + "LPU_MT.TPS");
        check(rt::checkDataFile(base + "LPU_MT.TPS") == 0);
        baseRows = rows();
        content.hospitals = {2};
        exchangetest::writeHospitalFile(folder + "UNTOUCHED.TPS", content);
        untouched = std::make_unique<Untouched>(folder + "UNTOUCHED.TPS");
    }
    std::map<std::string, std::vector<std::string>> rows() const
    {
        return exchangetest::rowsOf(base + "LPU_MT.TPS", exchangetest::hospitalLabels());
    }
    std::string folder, source, base, baseBytes;
    std::map<std::string, std::vector<std::string>> baseRows;
    std::unique_ptr<Untouched> untouched;
};

World& world()
{
    // Never destroyed: the data layer it uses may end first at the process's exit.
    static World& w = *new World;
    return w;
}

// The layout check's conversions of the file, as agreed to by the user.
void convertOldLayouts(const std::string& path)
{
    const bool soundBefore = rt::checkDataFile(path) == 0;
    for (const auto& [label, oldPrefix] : convertedTables) {
        const rt::TableDescription& now = *data::tableByLabel(label);
        {
            rt::DataSession session;
            rt::TableCopy table(now, session);
            if (table.openExisting(path, {}, rt::OpenMode::Exclusive) != rt::DataErr::BadLayout)
                continue;
        }
        shell::convertTable(*data::oldLayoutByPrefix(oldPrefix), now, path, now.nameInFile);
    }
    if (soundBefore)
        check(rt::checkDataFile(path) == 0);
}

// Whether the sorted rows hold every one of wanted.
bool holdsAll(const std::vector<std::string>& rows, const std::vector<std::string>& wanted)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& row) {
        return std::binary_search(rows.begin(), rows.end(), row);
    });
}

// The file's records of a table as the working base's rows read them.
std::vector<std::string> rowsOfFile(const std::vector<FieldTexts>& records)
{
    std::vector<std::string> rows;
    for (const FieldTexts& fields : records) {
        std::string row;
        for (std::size_t f = 0; f < fields.size(); ++f)
            row += (f ? "|" : "") + fields[f];
        rows.push_back(std::move(row));
    }
    return rows;
}

// file: the records the file holds (recordsOf), reachesUntouched: whether any of them could reach a
// stored record of the hospital the base keeps apart.
void load(bool replace, const std::map<std::string, std::vector<FieldTexts>>& file, bool reachesUntouched)
{
    World& w = world();
    writeBytes(w.base + "LPU_MT.TPS", w.baseBytes);
    const shell::FileLoad outcome =
        shell::loadHospitalFile(w.source + "LPU_MT.TPS", w.base, replace, shell::LoadHooks{});
    check(rt::checkDataFile(w.base + "LPU_MT.TPS") == 0);
    const auto rows = w.rows();
    if (outcome.error != 0)
        check(rows == w.baseRows);
    // A hospital that the file does not hold keeps every stored record as it was.
    if (!reachesUntouched)
        for (const auto& [label, kept] : w.untouched->rows)
            check(holdsAll(rows.at(label), kept));
    // A load reported whole brought every record of the file.
    if (outcome.error == 0 && outcome.whole)
        for (const auto& [label, records] : file)
            if (label != "AA156")
                check(holdsAll(rows.at(label), rowsOfFile(records)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (std::strncmp(arg, "--write-seeds=", 14) != 0)
            continue;
        const std::string seeds = std::string(arg + 14) + "/";
        fs::create_directories(seeds);
        rt::setDataWorkFolder(seeds);
        writeSeed(seeds + "one_hospital", false);
        writeSeed(seeds + "old_device_layout", true);
        std::exit(0);
    }
    world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();
    const std::string path = w.source + "LPU_MT.TPS";
    for (const char* leftOver : {"-journal", "-wal", "-shm"})
        fs::remove(path + leftOver);
    writeBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    convertOldLayouts(path);
    const auto file = recordsOf(path);
    const bool reachesUntouched = w.untouched->reachedBy(file);
    load(false, file, reachesUntouched);
    load(true, file, reachesUntouched);
    return 0;
}
