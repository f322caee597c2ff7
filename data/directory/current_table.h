// The thread's current table: which table the thread last named through the table directory (or
// the library's), with direct access to it. The formula language keeps its own data handles in the
// same record.
#pragma once

#include <cstdint>
#include <string>

namespace rt {
class Record;
class TableCopy;
struct KeyDescription;
} // namespace rt

namespace data {

struct TableView;

struct CurrentTable {
    std::string LABEL1;   // CSTRING(41): the label; empty when there is none
    std::string PRE1;     // CSTRING(21): the field prefix with its colon, "AA15:"
    long VID1 = 0;        // 1 for a table of a directory; the formula language's own kinds; 0 cleared
    int* USEF1 = nullptr; // the table's open count in this thread (process-wide for ZUSER, ZGUSER)
    TableView* VIEW1 = nullptr;
    rt::TableCopy* FILE1 = nullptr;
    const rt::KeyDescription* KEY1 = nullptr; // not set by the directory
    void* QUEUE1 = nullptr;                   // not set by the directory
    rt::Record* REC1 = nullptr;
    std::intptr_t HAND1 = 0;      // the same table as FILE1, held as a number
    std::string* NAME1 = nullptr; // the table's name variable (an alias: that of its table)
    std::string PNAME1;           // CSTRING(261), not set by the directory
    std::string DRIVER1;          // CSTRING(30): the file driver's name, "NATIVE"
    std::string SQL1;             // STRING(1): "1" for an SQL driver, else blank
    struct SavedReading {
        long CURSTATE = 0;
        std::string CURPOS; // STRING(1024)
        std::string CURORD; // CSTRING(255)
        std::string CURFLT; // CSTRING(500)
    } SAV1;
    void* ANY1 = nullptr;
    struct BlobReference {
        rt::TableCopy* table = nullptr;
        int number = 0;
    } BLOB1;
};

// The running program thread's current table.
CurrentTable& currentTable();

} // namespace data
