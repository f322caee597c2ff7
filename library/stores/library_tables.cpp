/*
 * Looks up the library's nine tables by number or name and hands out their descriptions, file
 * names, thread copies, views and formula bindings. File names are shared by the process, while
 * copies, views and bindings are built on first use in one thread-local object and live until the
 * thread ends. Callers turn a name into a number first; the numbered lookups all pass through
 * checkNumber, so a 0 from a failed search throws instead of indexing. The field helpers at the
 * end work on whatever record the given copy currently holds.
 */
#include "library/stores/library_tables.h"

#include "data/application_tables.h"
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

namespace lib {
namespace {

// checkNumber limits numbers by this count and the result indexes the table list, so both counts
// have to agree.
static_assert(LibraryTableCount == data::kLibraryTableCount);

const std::vector<rt::TableDescription>& tables()
{
    return data::libraryTables();
}

void checkNumber(int number)
{
    if (number < 1 || number > LibraryTableCount)
        throw std::out_of_range("no library table number " + std::to_string(number));
}

// Indexed by the table number directly: slot 0 stays unused, hence the extra element.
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
    // Scope of the latest bindLibraryTable call; null while the thread has bound nothing.
    const void* boundInto = nullptr;
    LibraryThreadState state;

    // Tears down from the dependent objects to their source: bindings are made from a copy's
    // record and views from a copy, so the copies go last.
    ~LibraryThreadTables()
    {
        // The names are taken out only when the scope they were last bound into is still the
        // current one.
        if (boundInto && boundInto == data::currentBindingScope())
            data::unbindRecordFields(bindings);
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
    // Table 1 sits at index 0 of the list.
    return tables()[std::size_t(number - 1)];
}

data::TableHandle libraryHandle(int number)
{
    checkNumber(number);
    return data::libraryTableHandle(number);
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
        // Number 7 answers to its label ZSQGP, to ZSQP:, to 7 and to -7.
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
    // Views carry the negated table number: table 3 becomes -3.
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
    // The binding is made once from the copy's record and then reused; the bind below runs on each
    // call.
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

// Returns its own string, so the text stays valid when the record buffer changes.
std::string fieldText(rt::TableCopy& table, std::string_view label)
{
    return std::string(rt::clip(table.record().text(table.description().requiredField(label))));
}

void setField(rt::TableCopy& table, std::string_view label, std::string_view value)
{
    table.record().setText(table.description().requiredField(label), value);
}

std::int64_t fieldNumber(rt::TableCopy& table, std::string_view label)
{
    return table.record().integer(table.description().requiredField(label));
}

void setFieldNumber(rt::TableCopy& table, std::string_view label, std::int64_t value)
{
    table.record().setInteger(table.description().requiredField(label), value);
}

} // namespace lib
