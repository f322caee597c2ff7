// Writes the system store that the program requires beside itself: the data file with its
// parameter table PROP, object table ZOBJ and system-parameter table SYSTAB. The program needs no
// parameter of the system store to start, so the tables start empty. An existing store is kept
// as it is (only missing tables are added), so a rebuild never loses settings.
//
//   yarven_make_system_store build/app/yarven.S

#include "library/stores/library_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s STORE.S\n", argv[0]);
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
    return 0;
}
