// XMLio exporting 100,000 AA15 records in the installed program: "OUTSTART" with a map built from the
// descriptions, "OUTRECEND" for every record read through the table's view, "OUTSTOP"; against a
// plain program: SQLite alone reading the same rows of the same file (its own connection, kept from
// run to run as the data layer keeps its own), each column as its type, and the same bytes written
// by hand through a buffer of 64 KB (one element per field, right-trimmed and escaped values,
// decimals with their point, lines ended by CR LF). Every run is timed in CPU time inside a program
// thread of its own, the two by turns in one loop. Prints the ratio at the end, and whether the two
// files hold the same bytes.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"
#include "bench/table_view_bench.h"

#include <sqlite3.h>

#include <QApplication>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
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

// ---- The plain side: SQLite and a writer by hand.

struct Plain {
    std::unique_ptr<bench::PlainConnection> connection;
    std::string select;              // every field's column, in the file's order
    std::vector<std::string> opens;  // "<element>" of each field
    std::vector<std::string> closes; // "</element>\r\n" of each field
    std::vector<int> places;         // a decimal field's digits after the point, else 0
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
    // The elements in the order of the fields' names (as the export's map lists them), each read
    // from its column.
    std::vector<std::size_t> order(d.fields.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&d](std::size_t a, std::size_t b) {
        return rt::compareText(d.fields[a].label, d.fields[b].label) < 0;
    });
    p.select = "SELECT ";
    for (const std::size_t i : order) {
        p.select += (p.opens.empty() ? "\"" : ", \"") + columns[i] + "\"";
        const std::string name = reports::validElementName(rt::lowerText(d.fields[i].label), false);
        p.opens.push_back("<" + name + ">");
        p.closes.push_back("</" + name + ">\r\n");
        p.places.push_back(d.fields[i].type == rt::FieldType::Decimal ? d.fields[i].places : 0);
    }
    p.select += " FROM " + d.nameInFile + " ORDER BY rowid";
    data::TableDirectory("", "AA15", 0, 0);
}

// The XML file written by hand through a buffer of 64 KB: each line appended, the buffer written
// out whenever it holds 64 KB or more.
class HandWriter {
public:
    explicit HandWriter(const std::string& path) : out_(std::fopen(path.c_str(), "wb"))
    {
        buffer_.reserve(Size * 2);
    }
    ~HandWriter()
    {
        flush();
        std::fclose(out_);
    }
    void append(std::string_view text) { buffer_.append(text); }
    void lineEnd()
    {
        buffer_ += "\r\n";
        if (buffer_.size() >= Size)
            flush();
    }
    // A text without its trailing blanks, the five markup characters and line breaks escaped.
    void escaped(const char* text, std::size_t size)
    {
        while (size > 0 && text[size - 1] == ' ')
            --size;
        for (std::size_t i = 0; i < size; ++i) {
            switch (text[i]) {
            case '&':
                buffer_ += "&amp;";
                break;
            case '>':
                buffer_ += "&gt;";
                break;
            case '<':
                buffer_ += "&lt;";
                break;
            case '\'':
                buffer_ += "&apos;";
                break;
            case '"':
                buffer_ += "&quot;";
                break;
            case '\r':
                buffer_ += "&#13;";
                break;
            case '\n':
                buffer_ += "&#10;";
                break;
            default:
                buffer_ += text[i];
            }
        }
    }
    // A column's value as its type: a text escaped, a number in digits, a decimal stored in units
    // of its last place with its point back.
    void value(sqlite3_stmt* st, int column, int places)
    {
        char digits[40];
        switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(st, column);
            if (places <= 0) {
                buffer_.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
                return;
            }
            if (v < 0)
                buffer_ += '-';
            const char* end = std::to_chars(digits, digits + sizeof digits, v < 0 ? -v : v).ptr;
            const auto size = std::size_t(end - digits), point = std::size_t(places);
            if (size <= point) {
                buffer_ += "0.";
                buffer_.append(point - size, '0');
                buffer_.append(digits, size);
            } else {
                buffer_.append(digits, size - point);
                buffer_ += '.';
                buffer_.append(digits + (size - point), point);
            }
            return;
        }
        case SQLITE_FLOAT:
            buffer_.append(
                digits, std::to_chars(digits, digits + sizeof digits, sqlite3_column_double(st, column)).ptr);
            return;
        case SQLITE_NULL:
            return;
        default:
            escaped(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                    std::size_t(sqlite3_column_bytes(st, column)));
        }
    }

private:
    static constexpr std::size_t Size = 1 << 16;
    void flush()
    {
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
        buffer_.clear();
    }
    std::FILE* out_;
    std::string buffer_;
};

std::string plainFile()
{
    return folder + "plain.xml";
}

void handWritten()
{
    Plain& p = plain();
    sqlite3_stmt* st = p.connection->kept(p.select);
    int written = 0;
    {
        HandWriter w(plainFile());
        w.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        w.lineEnd();
        w.append("<obmen>");
        w.lineEnd();
        while (sqlite3_step(st) == SQLITE_ROW) {
            w.append("<оборудование>");
            w.lineEnd();
            for (std::size_t i = 0; i < p.opens.size(); ++i) {
                w.append(p.opens[i]);
                w.value(st, int(i), p.places[i]);
                w.append(p.closes[i]);
            }
            w.append("</оборудование>");
            w.lineEnd();
            ++written;
        }
        w.append("</obmen>");
        w.lineEnd();
    }
    sqlite3_reset(st);
    if (written != Records)
        std::abort();
}

void exported()
{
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
}

double cpuOnThread(const std::function<void()>& body)
{
    double cpu = 0;
    bench::timedOnProgramThread(body, {}, &cpu);
    return cpu;
}

bench::SideBySide series;

// The export and the writer by hand by turns.
void BM_XMLioOutRecEnd(benchmark::State& state)
{
    bench::timeByTurns(
        state, series, [] { return cpuOnThread(exported); }, [] { return cpuOnThread(handWritten); });
}

BENCHMARK(BM_XMLioOutRecEnd)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// Whether the export's file and the writer's hold the same bytes; where they differ, prints the
// first difference with the lines around it on each side.
bool sameBytes()
{
    std::string exportedFile;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("Transport_"))
            exportedFile = entry.path().string();
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    if (exportedFile.empty()) {
        std::printf("the export wrote no file\n");
        return false;
    }
    const std::string ours = read(exportedFile), plainBytes = read(plainFile());
    if (ours == plainBytes)
        return true;
    std::size_t at = 0;
    while (at < ours.size() && at < plainBytes.size() && ours[at] == plainBytes[at])
        ++at;
    const std::size_t from = at > 120 ? at - 120 : 0;
    std::printf("the files differ at byte %zu of %zu (export) and %zu (plain writer)\n", at, ours.size(),
                plainBytes.size());
    std::printf("export:\n%s\nplain writer:\n%s\n", ours.substr(from, 240).c_str(),
                plainBytes.substr(from, 240).c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder = bench::runFolder("yarven-xml-bench") + "/";
    rt::setDataWorkFolder(folder);
    data::clearTableFileNames();
    int code = 0;
    {
        lib::Installation installed(app::programParts());
        data::SETPATH(folder, "BASE");
        lib::libraryTableFileName(lib::ZFF) = folder + "app.S\\!ZFF";
        glo::process().PATHTEMP = folder;
        fill();
        timedOnThread(makePlain);
        code = bench::runSpecified([](const bench::RatioReporter&) {
            bench::printMedianRatio("BM_XMLioOutRecEnd",
                                    "XMLio OUTRECEND export / plain SQLite and a 64 KB buffer (CPU time)",
                                    series, 2.0);
        });
        // Two files that differ mean the plain side did other work than the export: the run fails.
        const bool same = sameBytes();
        std::printf("the export and the plain writer wrote %s\n",
                    same ? "the same bytes" : "DIFFERENT bytes");
        if (!same)
            code = 1;
        plain().connection.reset();
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return code;
}
