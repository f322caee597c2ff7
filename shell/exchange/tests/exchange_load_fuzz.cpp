// libFuzzer target of the exchange loader: the input is the bytes of a hospital exchange file
// (LPU_MT.TPS). The layout check converts its tables stored in an older layout, as a user who
// agrees to the conversion has it done; then the file is loaded into a working base of two
// hospitals by adding, and into the same base afresh by replacing. Besides crashes, hangs and leaks,
// these are findings:
// - the working base does not pass the integrity check after a load;
// - a load that was refused changed the working base;
// - a conversion of a sound file leaves it unsound.
//
// Seeds: `yarven_exchange_fuzz --write-seeds=FOLDER` writes a sound one-hospital file of a few
// records, and one whose device table is stored in the older layout, into the folder and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
    }
    std::map<std::string, std::vector<std::string>> rows() const
    {
        return exchangetest::rowsOf(base + "LPU_MT.TPS", exchangetest::hospitalLabels());
    }
    std::string folder, source, base, baseBytes;
    std::map<std::string, std::vector<std::string>> baseRows;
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

void load(bool replace)
{
    World& w = world();
    writeBytes(w.base + "LPU_MT.TPS", w.baseBytes);
    const shell::FileLoad outcome =
        shell::loadHospitalFile(w.source + "LPU_MT.TPS", w.base, replace, shell::LoadHooks{});
    check(rt::checkDataFile(w.base + "LPU_MT.TPS") == 0);
    if (outcome.error != 0)
        check(w.rows() == w.baseRows);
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
    load(false);
    load(true);
    return 0;
}
