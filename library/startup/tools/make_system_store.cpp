// Writes the system store that the program requires beside itself: the data file with its
// parameter table PROP, object table ZOBJ and system-parameter table SYSTAB. The program needs no
// parameter of the system store to start, so the tables start empty. An existing store is kept
// as it is (only missing tables are added), so a rebuild never loses settings. Each further
// argument NAME=FILE puts the file into the object table under the name, replacing an object of
// that name (the report engine's macro workbooks).
//
//   yarven_make_system_store build/app/yarven.S MACRO=MACRO.XLS MACRO1=MACRO1.XLS

#include "library/stores/blob_store.h"
#include "library/stores/library_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int ObjectBlob = 1;

// Puts the file into the object table under the name; false when the file cannot be read or the
// table not written.
bool putObject(rt::TableCopy& objects, const std::string& name, const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    objects.record().clear();
    lib::setField(objects, "ZOBJ:NAME", name);
    if (objects.get(0) == 0) {
        const std::int64_t rowid = objects.recordId();
        if (objects.erase() != 0)
            return false;
        lib::eraseBlobs(objects, rowid);
    }
    objects.record().clear();
    lib::setField(objects, "ZOBJ:NAME", name);
    const std::string extension = std::filesystem::path(file).extension().string();
    lib::setField(objects, "ZOBJ:DOP", extension.empty() ? std::string() : extension.substr(1));
    if (objects.add() != 0)
        return false;
    lib::eraseBlobs(objects, objects.recordId());
    return lib::writeBlob(objects, ObjectBlob, bytes) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s STORE.S [NAME=FILE ...]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path store = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(store.parent_path(), ec);
    rt::setDataWorkFolder(store.parent_path().string());
    rt::DataSession session;
    for (int table : {lib::PROPS, lib::ZOBJ, lib::SYSTAB}) {
        rt::TableCopy copy(lib::libraryTable(table), session);
        const std::string inFile = lib::libraryTable(table).nameInFile;
        if (const int error = copy.create(store.string(), inFile)) {
            std::fprintf(stderr, "%s: table %s: error %d %s\n", store.c_str(), inFile.c_str(), error,
                         copy.lastError().fileError.c_str());
            return 1;
        }
        copy.close();
    }
    if (argc > 2) {
        rt::TableCopy objects(lib::libraryTable(lib::ZOBJ), session);
        if (objects.open(store.string(), lib::libraryTable(lib::ZOBJ).nameInFile) != 0) {
            std::fprintf(stderr, "%s: the object table cannot be opened\n", store.c_str());
            return 1;
        }
        for (int i = 2; i < argc; ++i) {
            const std::string argument = argv[i];
            const std::size_t eq = argument.find('=');
            if (eq == std::string::npos || eq == 0 ||
                !putObject(objects, argument.substr(0, eq), argument.substr(eq + 1))) {
                std::fprintf(stderr, "%s: object %s not stored\n", store.c_str(), argument.c_str());
                return 1;
            }
        }
        objects.close();
    }
    return 0;
}
