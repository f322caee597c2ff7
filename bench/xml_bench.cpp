// XMLio exporting 100,000 AA15 records in the installed program: "OUTSTART" with a map built from the
// descriptions, "OUTRECEND" for every record read through the table's view, "OUTSTOP"; against a
// plain program: SQLite alone reading the same rows of the same file (its own connection, kept from
// run to run as the data layer keeps its own) and the libxml2 text writer writing the same elements
// (one per field, right-trimmed values, decimals with their point). Every run is timed in CPU time
// inside a program thread of its own. Prints the ratio at the end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"
#include "bench/table_view_bench.h"

#include <libxml/xmlwriter.h>
#include <sqlite3.h>

#include <QApplication>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/runtables/table_by_name.h"
#include "library/setup/installation.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "reports/xml_transport.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_view.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace {

constexpr int Records = 100000;
std::string folder;

double timedOnThread(const std::function<void()>& body)
{
    return bench::timedOnProgramThread(body);
}

void fill()
{
    timedOnThread([] {
        data::TableDirectory("", "AA15", 1, 0);
        rt::TableCopy& t = data::threadTable(data::tableNumber("AA15"));
        rt::DataTransaction tx(data::threadSession(), {&t}, 5);
        for (int i = 0; i < Records; ++i) {
            rt::Record& r = t.record();
            r.clear();
            r.setText("AA15:IDMT", "ИЗДЕЛИЕ" + std::to_string(i));
            r.setText("AA15:IDO", "ОТД" + std::to_string(i % 200));
            r.setText("AA15:NAMEMT", "Аппарат <ультразвуковой> & диагностический №" + std::to_string(i));
            r.setText("AA15:MODEL", "Модель " + std::to_string(i % 37));
            r.setText("AA15:SERNUM", "SN-" + std::to_string(i * 7));
            r.setText("AA15:DBAL", std::to_string(70000 + i % 3000));
            r.setText("AA15:BALS", std::to_string(i % 1000) + ".25");
            t.add();
        }
        tx.commit();
        data::TableDirectory("", "AA15", 0, 0);
        // The table's description, for the map.
        lib::LibraryTableDirectory("", "ZFF", 1);
        rt::TableCopy& zff = lib::libraryThreadTable(lib::ZFF);
        zff.record().clear();
        lib::setField(zff, "ZFF:NAME", "AA15");
        lib::setField(zff, "ZFF:DESC", "Оборудование");
        zff.add();
        lib::LibraryTableDirectory("", "ZFF", 0);
    });
}

void measure(benchmark::State& state, const std::function<void()>& body)
{
    bench::measureOnProgramThread(state, body);
}

// ---- The plain side: SQLite and libxml2 alone.

struct Plain {
    std::unique_ptr<bench::PlainConnection> connection;
    std::string select;             // every field's column, in the file's order
    std::vector<std::string> names; // the element of each field
    std::vector<int> places;        // a decimal field's digits after the point, else 0
};

Plain& plain()
{
    static Plain p;
    return p;
}

// Made once, outside the timed part, as a hand-written exporter knows its table's columns.
void makePlain()
{
    data::TableDirectory("", "AA15", 1, 0);
    rt::TableCopy& t = data::threadTable(data::tableNumber("AA15"));
    Plain& p = plain();
    p.connection = std::make_unique<bench::PlainConnection>(t.path());
    const rt::TableDescription& d = t.description();
    const std::vector<std::string>& columns = rt::schema::columnNames(d);
    p.select = "SELECT ";
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        p.select += (i ? ", \"" : "\"") + columns[i] + "\"";
        p.names.push_back(reports::validElementName(rt::lowerText(d.fields[i].label), false));
        p.places.push_back(d.fields[i].type == rt::FieldType::Decimal ? d.fields[i].places : 0);
    }
    p.select += " FROM " + d.nameInFile + " ORDER BY rowid";
    data::TableDirectory("", "AA15", 0, 0);
}

// A column's text as the export writes it: a decimal stored in units of its last place gets its
// point back.
const std::string& plainValue(sqlite3_stmt* st, int column, int places, std::string& buffer)
{
    buffer = bench::columnText(st, column);
    if (places <= 0 || sqlite3_column_type(st, column) != SQLITE_INTEGER)
        return buffer;
    const sqlite3_int64 v = sqlite3_column_int64(st, column);
    char digits[32];
    auto end = std::to_chars(digits, digits + sizeof digits, v < 0 ? -v : v).ptr;
    std::string whole(digits, end);
    if (whole.size() <= std::size_t(places))
        whole.insert(0, std::size_t(places) + 1 - whole.size(), '0');
    whole.insert(whole.size() - std::size_t(places), 1, '.');
    buffer = (v < 0 ? "-" : "") + whole;
    return buffer;
}

void BM_LibxmlWriter(benchmark::State& state)
{
    measure(state, [] {
        Plain& p = plain();
        sqlite3_stmt* st = p.connection->kept(p.select);
        xmlTextWriterPtr w = xmlNewTextWriterFilename((folder + "plain.xml").c_str(), 0);
        xmlTextWriterSetIndent(w, 1);
        xmlTextWriterSetIndentString(w, BAD_CAST "");
        xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr);
        xmlTextWriterStartElement(w, BAD_CAST "obmen");
        int written = 0;
        std::string value;
        while (sqlite3_step(st) == SQLITE_ROW) {
            xmlTextWriterStartElement(w, BAD_CAST "оборудование");
            for (std::size_t i = 0; i < p.names.size(); ++i)
                xmlTextWriterWriteElement(w, BAD_CAST p.names[i].c_str(),
                                          BAD_CAST plainValue(st, int(i), p.places[i], value).c_str());
            xmlTextWriterEndElement(w);
            ++written;
        }
        sqlite3_reset(st);
        xmlTextWriterEndDocument(w);
        xmlFreeTextWriter(w);
        if (written != Records)
            std::abort();
    });
}

void BM_XMLioOutRecEnd(benchmark::State& state)
{
    measure(state, [] {
        if (reports::XMLio("OUTSTART", "AA15", "1", "obmen") != "")
            std::abort();
        rt::DataView& view = bench::openedView("AA15");
        int written = 0;
        while (view.next() == 0) {
            if (!reports::XMLio("OUTRECEND", "AA15", "", "").empty())
                std::abort();
            ++written;
        }
        bench::closeView(view);
        reports::XMLio("OUTSTOP", "", "", "");
        if (written != Records)
            std::abort();
    });
}

BENCHMARK(BM_LibxmlWriter)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XMLioOutRecEnd)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder = bench::runFolder("yarven-xml-bench") + "/";
    rt::setDataWorkFolder(folder);
    data::clearTableFileNames();
    {
        lib::Installation installed(app::programParts());
        data::SETPATH(folder, "BASE");
        lib::libraryTableFileName(lib::ZFF) = folder + "app.S\\!ZFF";
        glo::process().PATHTEMP = folder;
        fill();
        timedOnThread(makePlain);
        bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatio("XMLio OUTRECEND export / plain SQLite and libxml2 (CPU time)",
                            "BM_XMLioOutRecEnd", "BM_LibxmlWriter", 2.0);
        plain().connection.reset();
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
