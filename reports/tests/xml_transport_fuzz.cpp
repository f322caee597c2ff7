// libFuzzer target of the XML transport's reading: the input is split at its first NUL byte into a
// name-map file and an XML transport file. Besides crashes, hangs and leaks, these are findings:
// - the name map read from the file, written as a name-map file and read again, is not the same map;
// - the records read from the transport file with that map, written as a transport file through the
//   same map and read again, lose a value (a field the file left out may come back as its type's
//   empty value), or written and read once more, change.
// The program is installed once (its tables' declarations, the handle registry of the formulas);
// each input runs on fresh transport instances and leaves nothing behind but the files it rewrites.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include <QApplication>

#include "data/directory/table_file_names.h"
#include "library/globals/globals.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "reports/data_handles.h"
#include "reports/formula_state.h"
#include "reports/vocabulary.h"
#include "reports/xml_instance.h"
#include "reports/xml_transport.h"
#include "runtime/data/record_buffer.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace {

using reports::xml::CollectedRecord;
using reports::xml::MapTable;
using reports::xml::XmlInstance;

void failed(int line)
{
    std::fprintf(stderr, "xml_transport_fuzz.cpp:%d: the check failed\n", line);
    std::abort();
}
#define check(holds) ((holds) ? void() : failed(__LINE__))

// At most this many records of a file are read: enough for nesting, bounded in time.
constexpr int MaxRecords = 64;

struct World {
    World()
    {
        // lib::Work("APP") names the program by its file.
        static int argc = 1;
        static char name[] = "yarven_xml_fuzz";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        program.install("xmlfuzz");
        // The application tables in the program's folder: the handle registry holds the tables
        // whose files are named.
        data::SETPATH(program.folder, "BASE");
        data::SETPATH(program.folder, "DICT");
        reports::supplyXmlTransport(true);
        glo::process().PATHTEMP = program.folder;
        driver = std::make_unique<lib::WindowDriver>();
        mapFile = program.folder + "input_map.xml";
        dataFile = program.folder + "input.dat";
    }
    std::unique_ptr<QApplication> application;
    testdata::InstalledProgram program;
    std::unique_ptr<lib::WindowDriver> driver; // after the application
    std::string mapFile, dataFile;
};

void writeFile(const std::string& name, std::string_view bytes)
{
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool sameMaps(const std::vector<MapTable>& a, const std::vector<MapTable>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].TBASE != b[i].TBASE || a[i].TXML != b[i].TXML || a[i].FIELDS.size() != b[i].FIELDS.size())
            return false;
        for (std::size_t j = 0; j < a[i].FIELDS.size(); ++j) {
            const auto& f = a[i].FIELDS[j];
            const auto& g = b[i].FIELDS[j];
            if (f.FBASE != g.FBASE || f.FXML != g.FXML || f.TYP != g.TYP || f.FMT != g.FMT)
                return false;
        }
    }
    return true;
}

// A name that libxml2 takes as an element name without a namespace prefix. Its check reads a broken
// UTF-8 sequence as a character ("\xd1=" passes), so the text is checked to be UTF-8 first.
bool xmlName(const std::string& name)
{
    const auto* text = reinterpret_cast<const xmlChar*>(name.c_str());
    return xmlCheckUTF8(text) != 0 && xmlValidateNCName(text, 0) == 0;
}

// A record read: its table and the texts of its fields. A text field holds its value padded with
// blanks to its width, and a value put there through another type (a map may declare a text field a
// date) is padded or not by the way it came: the blanks at the end are no difference.
using RecordTexts = std::vector<std::string>;

RecordTexts recordTexts(const CollectedRecord& c)
{
    RecordTexts out{c.TBASE};
    if (c.record)
        for (int f = 0; f < c.record->fieldCount(); ++f)
            out.emplace_back(rt::clip(c.record->text(f)));
    if (c.row) {
        for (const std::string& t : c.row->text)
            out.push_back(t);
        for (std::int32_t n : c.row->integer)
            out.push_back(std::to_string(n));
    }
    return out;
}

// Reads the file's records with the map the instance holds (left in its QLOAD); none when the
// reading cannot start.
std::vector<RecordTexts> readRecords(XmlInstance& x, const std::string& file)
{
    std::vector<RecordTexts> records;
    if (!x.startInput("NOMAP", file).empty())
        return records;
    for (int i = 0; i < MaxRecords && x.readNext().empty(); ++i) {
    }
    for (const CollectedRecord& c : x.QLOAD)
        records.push_back(recordTexts(c));
    return records;
}

// Writes the records that `reader` read through the map `writer` holds, and reads the file written
// with the reader's map.
std::vector<RecordTexts> rewritten(XmlInstance& reader, XmlInstance& writer)
{
    const std::vector<CollectedRecord> collected = std::move(reader.QLOAD);
    reader.QLOAD.clear();
    check(writer.startOutput("NOMAP", reader.CODO == "2" ? "1" : "0", reader.ROOTTAG).empty());
    for (const CollectedRecord& c : collected) {
        const reports::RegisteredHandle* h = reports::xml::registeredHandle(c.TBASE);
        check(h != nullptr);
        if (c.record)
            *h->handle.record = *c.record;
        else
            reports::formulaState().memory[reports::xml::memoryNumber(h->handle.label)] = *c.row;
        check(writer.writeRecord(c.TBASE, true, true).empty());
    }
    check(writer.endOutput().empty());
    return readRecords(reader, writer.NAMEASC);
}

// The records read again keep every value of the records read. A field the file left out or left
// empty may come back as its type's empty value: the writer writes every field of the map, and an
// empty element read as a date or number (a map may say so of a text field) is 0.
bool keepsValues(const std::vector<RecordTexts>& read, const std::vector<RecordTexts>& again)
{
    if (read.size() != again.size())
        return false;
    for (std::size_t r = 0; r < read.size(); ++r) {
        if (read[r].size() != again[r].size())
            return false;
        for (std::size_t f = 0; f < read[r].size(); ++f)
            if (read[r][f] != again[r][f] && !read[r][f].empty())
                return false;
    }
    return true;
}

void report(const char* title, const std::vector<RecordTexts>& records)
{
    for (const RecordTexts& r : records) {
        std::fprintf(stderr, "%s:\n", title);
        for (const std::string& t : r)
            std::fprintf(stderr, "%s\n", t.c_str());
    }
}

// One input, on a program thread: the handle registry holds the application tables only there.
void run(World& world, std::string_view input)
{
    const std::size_t nul = input.find('\0');
    writeFile(world.mapFile, input.substr(0, nul));
    writeFile(world.dataFile, nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));

    // The name map: read, written, read again. Two instances serve the whole input: each builds its
    // own index of the registry's fields, which costs more than anything else here.
    XmlInstance first;
    if (!first.readMapFile(world.mapFile).empty())
        return;
    check(first.writeMapFile(false).empty());
    XmlInstance again;
    check(again.readMapFile(first.NAMEASC).empty());
    // The byte 0x98, which Windows-1251 leaves undefined, reads as U+FFFD and is written back as
    // '?': a map in Windows-1251 holding it is not compared.
    const std::string_view map = input.substr(0, nul);
    if (first.CODO != "1" && map.find('\x98') != std::string_view::npos)
        return;
    check(again.ROOTMAP == first.ROOTMAP && sameMaps(again.QMAP, first.QMAP));

    // The records: read with the map, written through the map read back, read again. A map from
    // outside whose names are not plain XML names (or carry a namespace prefix, whose declaration
    // the root read back does not keep) makes a file no reader takes: its records are not compared.
    // Nor is a map that gives two tables, or two fields of a table, the same name: the reader takes
    // the first, the writer writes each. Nor one that lists a field twice, once with a date picture
    // and once without: the writer writes its value under both names, and the reader sets it from
    // each element in turn, the date's reading a text that is not a date as 0.
    std::set<std::string> tableNames, elementNames;
    // Whether each field listed has a date picture, by its registry entry.
    std::map<const reports::RegisteredField*, bool> datePictures;
    for (const MapTable& t : first.QMAP) {
        if (!xmlName(t.TXML) || !tableNames.insert(t.TBASE).second || !elementNames.insert(t.TXML).second)
            return;
        std::set<std::string> fieldNames;
        for (const auto& f : t.FIELDS) {
            if (!xmlName(f.FXML) || !fieldNames.insert(f.FXML).second)
                return;
            if (f.field && datePictures.emplace(f.field, f.date()).first->second != f.date())
                return;
        }
    }
    const std::vector<RecordTexts> records = readRecords(first, world.dataFile);
    if (records.empty())
        return;
    const std::vector<RecordTexts> once = rewritten(first, again);
    // Written once, every field has its value in the file: written again, nothing changes.
    const std::vector<RecordTexts> twice = rewritten(first, again);
    if (!keepsValues(records, once) || twice != once) {
        report("read", records);
        report("read again", once);
        report("read the third time", twice);
    }
    check(keepsValues(records, once));
    check(twice == once);
}

// The program thread that runs the inputs, started once: each new thread would build the
// formulas' handle registry (every table and field) again.
struct Worker {
    int thread = 0;
    const std::string_view* input = nullptr; // the input to run; null while none waits
    bool ran = false;
};

void serve(World& world, Worker& worker)
{
    rt::Bindings scope;
    rt::CurrentBindingsScope installed{scope};
    reports::BindAll("ALL");
    XmlInstance keeper; // holds the registry between the inputs
    for (;;) {
        rt::waitUntil([&] { return worker.input != nullptr; });
        run(world, *worker.input);
        worker.input = nullptr;
        worker.ran = true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: the formula state it relies on may end first at the process's exit.
    static World& world = *new World;
    static Worker& worker = *new Worker;
    if (worker.thread == 0) {
        worker.thread = world.driver->start([] { serve(world, worker); });
        // The thread ends with the process, before the leak check looks at what it holds.
        std::atexit([] {
            rt::cancel(worker.thread);
            rt::processUntil([] { return rt::liveThreadCount() == 0; }, 10000);
        });
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    worker.ran = false;
    worker.input = &input;
    rt::wake(rt::findThread(worker.thread));
    check(world.driver->runUntil([] { return worker.ran; }, 60000));
    return 0;
}
