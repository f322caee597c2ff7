// XMLio exporting 100,000 AA15 records in the installed program: "OUTSTART" with a map built from the
// descriptions, "OUTRECEND" for every record read through the table's view, "OUTSTOP"; against a
// plain libxml2 text writer loop over the same view writing the same elements (one per field,
// right-trimmed values) from the same rows. Every run is timed inside a program thread of its own.
// Prints the ratio at the end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"
#include "bench/table_view_bench.h"

#include <libxml/xmlwriter.h>

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <functional>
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

void BM_LibxmlWriter(benchmark::State& state)
{
    measure(state, [] {
        rt::DataView& view = bench::openedView("AA15");
        rt::Record& r = data::threadTable(data::tableNumber("AA15")).record();
        std::vector<std::string> names;
        for (const auto& f : r.description().fields)
            names.push_back(reports::validElementName(rt::lowerText(f.label), false));
        xmlTextWriterPtr w = xmlNewTextWriterFilename((folder + "plain.xml").c_str(), 0);
        xmlTextWriterSetIndent(w, 1);
        xmlTextWriterSetIndentString(w, BAD_CAST "");
        xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr);
        xmlTextWriterStartElement(w, BAD_CAST "obmen");
        int written = 0;
        while (view.next() == 0) {
            xmlTextWriterStartElement(w, BAD_CAST "оборудование");
            for (int i = 0; i < r.fieldCount(); ++i)
                xmlTextWriterWriteElement(w, BAD_CAST names[std::size_t(i)].c_str(),
                                          BAD_CAST std::string(rt::clip(r.text(i))).c_str());
            xmlTextWriterEndElement(w);
            ++written;
        }
        xmlTextWriterEndDocument(w);
        xmlFreeTextWriter(w);
        bench::closeView(view);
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

BENCHMARK(BM_LibxmlWriter)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XMLioOutRecEnd)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
        bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatio("XMLio OUTRECEND export / plain libxml2 writer", "BM_XMLioOutRecEnd",
                            "BM_LibxmlWriter", 2.0);
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
