// libFuzzer target of the XML transport's reading: the input is split at its first NUL byte into a
// name-map file and an XML transport file. Besides crashes, hangs and leaks, these are findings:
// - the name map read from the file, written as a name-map file and read again, is not the same map;
// - the records read from the transport file with that map, written as a transport file through the
//   same map and read again, are not the same records.
// The program is installed once (its tables' declarations, the handle registry of the formulas);
// each input runs on fresh transport instances and leaves nothing behind but the files it rewrites.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A name that libxml2 takes as an element name without a namespace prefix.
bool xmlName(const std::string& name)
{
    return xmlValidateNCName(reinterpret_cast<const xmlChar*>(name.c_str()), 0) == 0;
}

// A record read as one text: its table and the texts of its fields.
std::string recordText(const CollectedRecord& c)
{
    std::string out = c.TBASE + "\n";
    if (c.record)
        for (int f = 0; f < c.record->fieldCount(); ++f)
            out += c.record->text(f) + "\n";
    if (c.row) {
        for (const std::string& t : c.row->text)
            out += t + "\n";
        for (std::int32_t n : c.row->integer)
            out += std::to_string(n) + "\n";
    }
    return out;
}

// Reads the file's records with the map the instance holds; empty when the reading cannot start.
std::vector<std::string> readRecords(XmlInstance& x, const std::string& file)
{
    std::vector<std::string> records;
    if (!x.startInput("NOMAP", file).empty())
        return records;
    for (int i = 0; i < MaxRecords && x.readNext().empty(); ++i) {
    }
    for (const CollectedRecord& c : x.QLOAD)
        records.push_back(recordText(c));
    return records;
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
    // the first, the writer writes each.
    std::set<std::string> tableNames, elementNames;
    for (const MapTable& t : first.QMAP) {
        if (!xmlName(t.TXML) || !tableNames.insert(t.TBASE).second || !elementNames.insert(t.TXML).second)
            return;
        std::set<std::string> fieldNames;
        for (const auto& f : t.FIELDS)
            if (!xmlName(f.FXML) || !fieldNames.insert(f.FXML).second)
                return;
    }
    const std::vector<std::string> records = readRecords(first, world.dataFile);
    if (records.empty())
        return;
    const std::vector<CollectedRecord> collected = std::move(first.QLOAD);
    first.QLOAD.clear();
    check(again.startOutput("NOMAP", first.CODO == "2" ? "1" : "0", first.ROOTTAG).empty());
    for (const CollectedRecord& c : collected) {
        const reports::RegisteredHandle* h = reports::xml::registeredHandle(c.TBASE);
        check(h != nullptr);
        if (c.record)
            *h->handle.record = *c.record;
        else
            reports::formulaState().memory[reports::xml::memoryNumber(h->handle.label)] = *c.row;
        check(again.writeRecord(c.TBASE, true, true).empty());
    }
    check(again.endOutput().empty());
    const std::vector<std::string> reread = readRecords(first, again.NAMEASC);
    if (reread != records) {
        for (const std::string& r : records)
            std::fprintf(stderr, "read:\n%s", r.c_str());
        for (const std::string& r : reread)
            std::fprintf(stderr, "read again:\n%s", r.c_str());
    }
    check(reread == records);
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
