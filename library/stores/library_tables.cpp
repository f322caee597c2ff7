#include "library/stores/library_tables.h"

#include "data/directory/record_binding.h"
#include "data/directory/thread_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_view.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lib {
namespace {

using rt::FieldType;

struct FieldRow {
    const char* label;
    FieldType type;
    int size;
};

struct KeyRow {
    const char* label;
    bool primary, unique, skipEmpty;
    std::vector<const char*> fields;
};

rt::TableDescription makeTable(const char* label, const char* prefix, const char* inFile,
                               rt::FileDriver driver, bool reuse, std::vector<FieldRow> fields,
                               std::vector<KeyRow> keys)
{
    rt::TableDescription t;
    t.label = label;
    t.prefix = prefix;
    t.nameInFile = inFile;
    t.driver = driver;
    t.perThread = true;
    t.createWhenMissing = true;
    t.reuseDeletedSpace = reuse;
    for (const FieldRow& f : fields)
        t.fields.push_back({f.label, f.type, std::uint16_t(f.size), 0});
    for (const KeyRow& k : keys) {
        rt::KeyDescription key;
        key.label = k.label;
        key.primary = k.primary;
        key.unique = k.unique || k.primary;
        key.caseInsensitive = true; // every key of the library's tables ignores case
        key.excludeEmpty = k.skipEmpty;
        for (const char* name : k.fields)
            key.components.push_back({std::uint16_t(t.fieldIndex(name)), false});
        t.keys.push_back(std::move(key));
    }
    return t;
}

std::vector<rt::TableDescription> buildTables()
{
    using D = rt::FileDriver;
    constexpr FieldType S = FieldType::String, C = FieldType::CString, L = FieldType::Long,
                        B = FieldType::Byte, T = FieldType::Date;
    std::vector<rt::TableDescription> v;
    v.push_back(makeTable("PROPS", "P_", "PROP", D::Data, false,
                          {{"P_:NAME", S, 32},
                           {"P_:DSC", S, 64},
                           {"P_:TYP", S, 10},
                           {"P_:FRM", S, 20},
                           {"P_:VAL", C, 8001},
                           {"P_:HID", B, 0},
                           {"P_:NS", B, 0}},
                          {{"P_:KNAME", false, true, false, {"P_:NAME"}}}));
    v.push_back(makeTable("ZOBJ", "ZOBJ", "ZOBJ", D::Data, true,
                          {{"ZOBJ:NAME", S, 32}, {"ZOBJ:DSC", S, 255}, {"ZOBJ:DOP", C, 8001}},
                          {{"ZOBJ:KNAME", false, true, true, {"ZOBJ:NAME"}}}));
    v.push_back(makeTable("SYSTAB", "SS_", "SYSTAB", D::Data, true,
                          {{"SS_:GR", S, 32},
                           {"SS_:PP", L, 0},
                           {"SS_:CGR", S, 32},
                           {"SS_:DESC", S, 64},
                           {"SS_:TYP", S, 10},
                           {"SS_:FM", S, 20},
                           {"SS_:VAL", S, 8000},
                           {"SS_:COMM", S, 255},
                           {"SS_:HID", B, 0},
                           {"SS_:NS", B, 0},
                           {"SS_:LVL", L, 0}},
                          {{"SS_:KNUM", false, false, true, {"SS_:GR", "SS_:PP"}}}));
    v.push_back(makeTable("ZDOS", "ZDO", "", D::Binary, false, {{"ZDO:S", S, 64000}}, {}));
    v.push_back(makeTable("ZASCI", "ZAS", "", D::Text, false, {{"ZAS:S", S, 65520}}, {}));
    v.push_back(makeTable("ZSQG", "ZSQG", "FMG", D::Data, true, {{"ZSQG:GR", L, 0}, {"ZSQG:NAME", S, 130}},
                          {{"ZSQG:KNUM", true, true, false, {"ZSQG:GR"}}}));
    v.push_back(makeTable("ZSQGP", "ZSQP", "FMP", D::Data, true,
                          {{"ZSQP:GR", L, 0}, {"ZSQP:PGR", L, 0}, {"ZSQP:NAME", S, 130}},
                          {{"ZSQP:KNUM", false, true, false, {"ZSQP:GR", "ZSQP:PGR"}}}));
    v.push_back(makeTable("ZFF", "ZFF", "ZFF", D::Data, true,
                          {{"ZFF:VID", S, 1},
                           {"ZFF:FILE", S, 32},
                           {"ZFF:NAME", S, 32},
                           {"ZFF:DESC", S, 64},
                           {"ZFF:TYP", S, 10},
                           {"ZFF:FM", S, 20},
                           {"ZFF:DOP", S, 60},
                           {"ZFF:HID", B, 0},
                           {"ZFF:NS", B, 0},
                           {"ZFF:PP", L, 0}},
                          {{"ZFF:KNUM", true, true, true, {"ZFF:VID", "ZFF:FILE", "ZFF:PP"}},
                           {"ZFF:KNAME", false, false, true, {"ZFF:NAME"}}}));
    v.push_back(makeTable("ZSQL", "ZSQ", "FMS", D::Data, true,
                          {{"ZSQ:GR", L, 0},
                           {"ZSQ:PGR", L, 0},
                           {"ZSQ:NUM", L, 0},
                           {"ZSQ:NAME", S, 130},
                           {"ZSQ:PSW", S, 10},
                           {"ZSQ:GRFUNC", S, 4000},
                           {"ZSQ:GRHEAD", S, 4000},
                           {"ZSQ:GRFOOT", S, 4000},
                           {"ZSQ:COMM", S, 1500},
                           {"ZSQ:DATKOR", T, 0},
                           {"ZSQ:COUNT", L, 0},
                           {"ZSQ:LVL", L, 0},
                           {"ZSQ:HID", B, 0},
                           {"ZSQ:NS", B, 0},
                           {"ZSQ:VID", B, 0},
                           {"ZSQ:RQZ", B, 0},
                           {"ZSQ:ID", S, 32},
                           // The memo: up to 64,000 characters of job lines.
                           {"ZSQ:FIELDS", C, 64001}},
                          {{"ZSQ:KNUM", false, true, false, {"ZSQ:GR", "ZSQ:PGR", "ZSQ:NUM"}}}));
    return v;
}

const std::vector<rt::TableDescription>& tables()
{
    static const std::vector<rt::TableDescription> t = buildTables();
    return t;
}

void checkNumber(int number)
{
    if (number < 1 || number > LibraryTableCount)
        throw std::out_of_range("no library table number " + std::to_string(number));
}

std::array<std::string, LibraryTableCount + 1>& nameVariables()
{
    static std::array<std::string, LibraryTableCount + 1> names;
    return names;
}

struct LibraryThreadTables {
    // The thread's data session belongs to the application tables' thread state; asking for it
    // first makes that state older than this one, so that it outlives these copies.
    rt::DataSession& session = data::threadSession();
    std::array<std::unique_ptr<rt::TableCopy>, LibraryTableCount + 1> copies;
    std::array<std::unique_ptr<data::TableView>, LibraryTableCount + 1> views;
    std::array<data::RecordBindingPtr, LibraryTableCount + 1> bindings;
    const void* boundInto = nullptr;
    LibraryThreadState state;

    ~LibraryThreadTables()
    {
        if (boundInto && boundInto == data::currentBindingScope()) {
            for (auto& b : bindings)
                if (b)
                    data::unbindRecordFields(*b);
        }
        for (auto& b : bindings)
            b.reset();
        for (auto& v : views) {
            if (v && v->view->isOpen())
                v->view->close();
            v.reset();
        }
        for (auto& c : copies) {
            if (c && c->isOpen())
                c->close();
            c.reset();
        }
    }
};

LibraryThreadTables& threadTables()
{
    return rt::threadLocal<LibraryThreadTables>();
}

std::string normalised(std::string_view name)
{
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return rt::upperText(rt::clip(name.substr(first)));
}

} // namespace

const rt::TableDescription& libraryTable(int number)
{
    checkNumber(number);
    return tables()[std::size_t(number - 1)];
}

int libraryTableByLabel(std::string_view label)
{
    const std::string n = normalised(label);
    for (int i = 1; i <= LibraryTableCount; ++i)
        if (tables()[std::size_t(i - 1)].label == n)
            return i;
    return 0;
}

int libraryTableNumber(std::string_view name)
{
    const std::string n = normalised(name);
    if (n.empty())
        return 0;
    for (int i = 1; i <= LibraryTableCount; ++i) {
        const rt::TableDescription& t = tables()[std::size_t(i - 1)];
        const std::string ordinal = std::to_string(i);
        if (n == t.label || n == t.prefix + ":" || n == ordinal || n == "-" + ordinal)
            return i;
    }
    return 0;
}

std::string& libraryTableFileName(int number)
{
    checkNumber(number);
    return nameVariables()[std::size_t(number)];
}

void clearLibraryTableFileNames()
{
    for (std::string& n : nameVariables())
        n.clear();
}

rt::TableCopy& libraryThreadTable(int number)
{
    checkNumber(number);
    LibraryThreadTables& t = threadTables();
    auto& slot = t.copies[std::size_t(number)];
    if (!slot)
        slot = std::make_unique<rt::TableCopy>(libraryTable(number), t.session);
    return *slot;
}

data::TableView& libraryThreadView(int number)
{
    rt::TableCopy& copy = libraryThreadTable(number);
    auto& slot = threadTables().views[std::size_t(number)];
    if (!slot)
        slot = std::make_unique<data::TableView>(-number, copy);
    return *slot;
}

LibraryThreadState& libraryThreadState()
{
    return threadTables().state;
}

void bindLibraryTable(int number)
{
    rt::TableCopy& copy = libraryThreadTable(number);
    LibraryThreadTables& t = threadTables();
    auto& slot = t.bindings[std::size_t(number)];
    if (!slot)
        slot = data::makeRecordBinding(copy.record());
    t.boundInto = data::currentBindingScope();
    data::bindRecordFields(*slot, libraryTable(number).prefix + ":");
}

int libraryField(int number, std::string_view label)
{
    return libraryTable(number).fieldIndex(label);
}

int libraryKey(int number, std::string_view label)
{
    return libraryTable(number).keyIndex(label);
}

namespace {
int fieldOf(rt::TableCopy& table, std::string_view label)
{
    const int f = table.description().fieldIndex(label);
    if (f < 0)
        throw std::logic_error("no field " + std::string(label) + " in " + table.description().label);
    return f;
}
} // namespace

std::string fieldText(rt::TableCopy& table, std::string_view label)
{
    return std::string(rt::clip(table.record().text(fieldOf(table, label))));
}

void setField(rt::TableCopy& table, std::string_view label, std::string_view value)
{
    table.record().setText(fieldOf(table, label), value);
}

std::int64_t fieldNumber(rt::TableCopy& table, std::string_view label)
{
    return table.record().integer(fieldOf(table, label));
}

void setFieldNumber(rt::TableCopy& table, std::string_view label, std::int64_t value)
{
    table.record().setInteger(fieldOf(table, label), value);
}

} // namespace lib
