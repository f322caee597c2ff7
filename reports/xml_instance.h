// The instance behind XMLio (the class "XML"): its name map, the transport file it writes, the
// file it reads with the records collected from it, and the state of both. Shared by the XML
// transport's sources only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/memtables/memory_table.h"
#include "reports/class_instances.h"
#include "runtime/data/record_buffer.h"

namespace reports {

struct FormulaState;
struct RegisteredField;
struct RegisteredHandle;

namespace xml {

// A field of a name-map entry.
struct MapField {
    std::string FBASE;                      // the field's name with its table's prefix, AA15:IDMT
    std::string FXML;                       // its element name
    std::string TYP;                        // its type text
    std::string FMT;                        // its display picture; a second character "D" marks a date
    const RegisteredField* field = nullptr; // the registry's field of FBASE, when it has one
    bool outside = false;                   // from a map file: never evaluated as a formula
    std::string OPEN, CLOSE;                // "<FXML>" and "</FXML>", made when output starts
    bool date() const;
};

// A table of the name map.
struct MapTable {
    std::string TBASE; // the table's name, upper case
    std::string TXML;  // its element name
    std::vector<MapField> FIELDS;
};

// A record read and not yet saved: a copy of its table's record buffer or memory-table row.
struct CollectedRecord {
    long PP = 0;
    std::string TBASE;
    std::optional<rt::Record> record;
    std::optional<lib::MemoryRow> row;
};

// An element open while reading.
struct OpenElement {
    std::string name;
    const MapTable* table = nullptr;          // the map's table of a record element
    const RegisteredHandle* handle = nullptr; // and its handle
    // A field of the enclosing record named like a table's element: it becomes a record element of
    // that table when an element opens inside it, and stays the field's value otherwise.
    const MapTable* tableIfNesting = nullptr;
    std::string text; // the element's own character data
    bool hasChildren = false;
    long number = 0; // the running number of a record element
};

class Reader; // the streaming reader of the file being read (xml_reading.cpp)
struct ReaderDeleter {
    void operator()(Reader* reader) const;
};

class XmlInstance : public ClassInstance {
public:
    XmlInstance();
    ~XmlInstance() override;
    std::string operate(std::string_view op, std::string_view parameter) override;

    // ---- The name map (xml_name_map.cpp)
    // Loads the map that the parameter names: a name-map file (an "xml" extension), or table names
    // separated by "|" built from the descriptions table. '' or the error text (also in ER).
    std::string loadMap(std::string_view parameter, std::string_view encoding, std::string_view rootTag);
    std::string buildMap(std::string_view tables, std::string_view encoding, std::string_view rootTag);
    std::string readMapFile(const std::string& file);
    // Writes the name-map file of the map; '' or the error text.
    std::string writeMapFile(bool rootGiven);
    const MapTable* tableByName(std::string_view tbase) const;
    const MapTable* tableByElement(std::string_view txml) const;

    // ---- Writing (xml_transport.cpp)
    std::string startOutput(std::string_view map, std::string_view encoding, std::string_view rootTag);
    std::string writeRecord(std::string_view table, bool open, bool close);
    // A line of the file; ER when output is not started.
    void writeLine(std::string_view line);
    // Ends output (the root's end written, the file closed) and input; '' or the error of a failed
    // write.
    std::string endOutput();
    std::string finish();

    // ---- Reading (xml_reading.cpp)
    std::string startInput(std::string_view map, std::string_view file);
    std::string readNext();
    std::string saveRecords();

    std::vector<MapTable> QMAP;
    std::vector<CollectedRecord> QLOAD;
    std::vector<OpenElement> QSTAK;
    std::string ROOTMAP;
    std::string ROOTTAG;
    std::string NAMEASC;
    std::string CODO;
    bool SUPPORTNAMESPACES = false;
    std::string ER;
    bool INITO = false;
    bool INITI = false;

private:
    std::string fail(std::string text);
    void closeInput();
    void resolveFields(MapTable& table);

    FormulaState& owner_;
    std::FILE* out_ = nullptr;
    std::string pending_; // lines not yet handed to the file
    std::string line_;    // a line of a Windows-1251 file before it is converted
    std::string value_;   // a field's value made for the file
    // Ends the line in pending_, which goes to the file when it holds enough.
    void endLine();
    bool writeFailed_ = false;
    std::unique_ptr<Reader, ReaderDeleter> reader_;
    long numbered_ = 0; // record elements met while reading
};

// Texts shared by the sources.
std::string upperName(std::string_view text);
std::string firstWord(std::string_view text);
std::string temporaryFolder();
// Opens the file in the HTML viewer of the local settings (IEXPLORE), without waiting.
void openInViewer(const std::string& file);
// Appends the value as the file holds it: right-trimmed and escaped once. In a Windows-1251 file a
// character that the code page lacks goes as a character reference, so that nothing is lost.
void appendEscaped(std::string& out, std::string_view value, bool windows1251);
// Day.month.year of a day number (blank for 0), and back (0 for a blank or unreadable text).
std::string dateText(std::int64_t day);
std::int64_t dateNumber(std::string_view text);
// The memory table (0 to 2) of a handle's label, -1 for any other.
int memoryNumber(std::string_view label);
// The registered handle of a label, or nullptr.
const RegisteredHandle* registeredHandle(std::string_view label);

} // namespace xml
} // namespace reports
