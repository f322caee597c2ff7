/*
 * Carries out the table words of formulas, such as FOPEN, GET or ADD, on run tables, on memory
 * tables and on lists lent as memory tables. FileOp is the common entry: it normalises the word,
 * evaluates the parameters, works out what the handle stands for and passes on to tableOp or
 * MemOp. Data errors travel through the current bindings rather than through return values, and
 * FileOp turns a pending one into the ERR text at the end. MemOp relies on the resolved handle in
 * the formula state, and memoryOp does the row work for every memory kind. The formula names
 * registered at the end are thin wrappers over these functions.
 */
#include "reports/jobs/table_operations.h"

#include "reports/jobs/executor_queues.h"
#include "reports/jobs/memory_lists.h"
#include "reports/jobs/table_views.h"

#include "data/directory/current_table.h"
#include "library/dialogs/job_state.h"
#include "library/memtables/lent_queue.h"
#include "library/memtables/memory_table.h"
#include "library/runtables/table_by_name.h"
#include "reports/data_handles.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/vocabulary.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <functional>
#include <optional>

namespace reports::jobs {

namespace {

// The limit on what FileOp returns, error texts included; SEND, NAME and STATUS results are
// exempt.
constexpr std::size_t ResultChars = 60;

// Line breaks become blanks before the trimming, so those around the word go too: a line break
// followed by " next " gives "NEXT".
std::string normalisedWord(std::string_view text)
{
    std::string word(text);
    for (char& ch : word)
        if (ch == '\r' || ch == '\n')
            ch = ' ';
    return std::string(rt::clip(rt::firstChars(lib::upperText(lib::trimLeft(word)), 30)));
}

std::string notForHandle(const std::string& word, std::string_view handle)
{
    return "N\\A " + word + " для " + std::string(handle);
}

// A whole number written with digits only (blanks around it allowed).
std::optional<long> handleNumber(std::string_view text)
{
    // "12" is a number, while "-1" and "12a" are not and go on to be tried as names.
    const std::string t(rt::clip(lib::trimLeft(text)));
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return lib::textNumber(t);
}

// The runtime's number test: an optional sign, digits with at most one decimal point.
bool isNumber(std::string_view text)
{
    std::string t(rt::clip(lib::trimLeft(text)));
    if (!t.empty() && (t[0] == '-' || t[0] == '+'))
        t.erase(0, 1);
    // Only the first point is taken out, so "2.5" passes, "1.2.3" fails on its second point, and
    // "." alone fails because nothing is left.
    const std::size_t point = t.find('.');
    if (point != std::string::npos)
        t.erase(point, 1);
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}

// Zero leaves the bindings untouched, so a success does not wipe out an error set earlier.
void dataError(int code)
{
    if (code != 0)
        rt::currentBindings().setError(code);
}

// ---- Memory tables

int memoryNumber(const std::string& label)
{
    // -1 marks a label that is not one of the three memory tables; MemOp tests for it before using
    // the number as an index.
    return label == "_MEMORY_" ? 0 : label == "_MEM1_" ? 1 : label == "_MEM2_" ? 2 : -1;
}

// A list that does not parse sets the error with the list as its detail. Callers then skip their
// ordering step, and FileOp reports the error.
std::optional<lib::MemoryOrder> orderOf(const std::string& list, const std::string& prefix)
{
    int error = 0;
    lib::MemoryOrder order = lib::parseMemoryOrder(list, prefix, &error);
    if (error) {
        rt::currentBindings().setError(error, list);
        return std::nullopt;
    }
    return order;
}

// The fields named in a sum list (names separated by commas); names of no field are skipped.
std::vector<int> sumFields(const std::string& sums, const std::string& prefix)
{
    std::vector<int> fields;
    for (int n = 1;; ++n) {
        const std::string name(rt::clip(
            rt::firstChars(lib::upperText(lib::trimLeft(lib::CarCdr(std::to_string(n), sums, ","))), 20)));
        // The first blank element ends the list, so "A,,B" yields A only.
        if (name.empty())
            return fields;
        // No error pointer is passed, so an unknown name leaves no error behind.
        const lib::MemoryOrder field = lib::parseMemoryOrder(name, prefix, nullptr);
        if (field.size() == 1)
            fields.push_back(field[0].field);
    }
}

// showBuffer puts the buffer where formulas read it, when that is not the buffer itself.
std::string memoryOp(lib::MemoryTable& table, lib::MemoryRow& buffer, const std::function<void()>& showBuffer,
                     const std::string& word, const std::string& a, const std::string& b, std::string_view handle)
{
    FormulaState& state = formulaState();
    const std::string prefix = state.handle.prefix;
    std::size_t& current = table.current;
    if (word == "FOPEN") {
        if (!a.empty()) {
            // The filter formula reads its fields from the buffer, so each row has to pass through
            // it; the caller's own values are put back afterwards.
            const lib::MemoryRow saved = buffer;
            // Going from the last row down keeps the indexes still to be visited valid after an
            // erase: with three rows, i runs 2, 1, 0.
            for (std::size_t i = table.size(); i-- > 0;) {
                table.copyRow(i, buffer);
                if (showBuffer)
                    showBuffer();
                // An empty filter result removes the row from the table itself, not just from a
                // selection.
                if (Filtr(a).empty())
                    table.erase(i);
            }
            buffer = saved;
        }
        if (!b.empty())
            if (const auto order = orderOf(b, prefix))
                table.sort(*order);
        return {};
    }
    if (word == "DELETE") {
        table.erase(current);
        ExecutorQueues& queues = executorQueues();
        // The rows behind the erased one move up by one, so the position of the innermost level
        // goes back by one with them.
        if (!queues.LevelQueue.empty())
            --queues.LevelQueue.back().POSMEMO;
        return {};
    }
    if (word == "EMPTY") {
        table.clear();
        buffer.clear();
        return {};
    }
    if (word == "CLEAR") {
        buffer.clear();
        return {};
    }
    if (word == "CHANGE" || word == "PUT") {
        // With no current row nothing is written and the result is still ''.
        if (current >= table.size())
            return {};
        table.row(current) = buffer;
        if (!a.empty())
            if (const auto order = orderOf(a, prefix))
                current = table.moveToOrder(current, *order);
        return {};
    }
    // The parameter picks the place: empty appends, a number is a position from 1, and anything
    // else is an order list. If that list does not parse, no row is added.
    if (word == "ADD" || word == "APPEND") {
        if (a.empty()) {
            table.append(buffer);
            current = table.size() - 1;
        } else if (isNumber(a)) {
            // Positions below 1 are raised to 1: "3" gives index 2, while "0" and "-4" give index
            // 0.
            current = std::size_t(std::max<long>(lib::textNumber(a), 1) - 1);
            table.insertAt(current, buffer);
        } else if (const auto order = orderOf(a, prefix)) {
            current = table.insertInOrder(buffer, *order);
        }
        return {};
    }
    if (word == "RECORDS") {
        // An empty table counts as '' and not "0", in the result and in B alike.
        const std::string count = table.size() ? std::to_string(table.size()) : std::string();
        state.B[0] = count;
        return count;
    }
    if (word == "GET") {
        std::optional<std::size_t> found;
        // A number picks the row by position; otherwise the values now in the buffer are searched
        // for in the fields of the order list, so they must be filled in before the call.
        if (isNumber(a)) {
            const long n = lib::textNumber(a);
            // The lower bound is tested first, because a negative n would turn into a huge value
            // in the unsigned comparison.
            if (n >= 1 && std::size_t(n) <= table.size())
                found = std::size_t(n - 1);
        } else if (const auto order = orderOf(a, prefix)) {
            found = table.find(buffer, *order);
        } else {
            return {}; // error 75
        }
        // A missing row is an ordinary answer: "1", an empty buffer and no pending error, which
        // would otherwise make FileOp replace the result. The current row stays where it was.
        if (!found) {
            buffer.clear();
            rt::currentBindings().clearError();
            return "1";
        }
        current = *found;
        table.copyRow(current, buffer);
        return {};
    }
    // The two words differ only in the last flag passed to sum. The buffer comes out as it went
    // in; the row that sum returns, if any, becomes current.
    if (word == "SUM" || word == "SUMCH") {
        const lib::MemoryRow saved = buffer;
        if (const auto order = orderOf(a, prefix))
            if (const auto row = table.sum(saved, *order, sumFields(b, prefix), word == "SUM"))
                current = *row;
        buffer = saved;
        return {};
    }
    return notForHandle(word, handle);
}

// ---- Tables

// The key named by a number (1-based) or by its label; -2 when none.
int findKey(const rt::TableCopy& table, const std::string& a)
{
    const auto& keys = table.description().keys;
    // A number outside the keys is not refused at once but still compared with the labels. The
    // result counts from 0, so "1" gives 0.
    if (isNumber(a)) {
        const long n = lib::textNumber(a);
        if (n > 0 && std::size_t(n) <= keys.size())
            return int(n - 1);
    }
    const std::string upper = lib::upperText(a);
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (lib::upperText(keys[k].label) == upper)
            return int(k);
    // -1 is left free because the table calls take it for no key, as in setStart(-1); callers
    // therefore test for less than -1.
    return -2;
}

// Does the word on an open run table. Data errors go to the bindings, while a wrong key or an
// unknown word comes back as a text that names the word as the caller wrote it.
std::string tableOp(const lib::RunTable& entry, long number, const std::string& word,
                    std::string_view wordGiven, std::string_view handle, const std::string& a,
                    const std::string& b, const std::string& c)
{
    rt::TableCopy& t = *entry.table;
    const auto keyError = [&] {
        return "Er=" + std::string(wordGiven) + " " + std::string(handle) + " Кеу=" + a;
    };
    if (word == "FOPEN") {
        if (a.empty()) {
            dataError(t.setStart(-1));
        } else {
            const int key = findKey(t, a);
            if (key < -1)
                return keyError();
            // Naming the same key twice, in any case of letters, starts at the values in the
            // record buffer instead of at the start of the key.
            dataError(lib::upperText(a) == lib::upperText(b) ? t.setAtBuffer(key) : t.setStart(key));
        }
        // The result is the table's number, which can be passed as the handle of later calls.
        return std::to_string(number);
    }
    if (word == "NEXT")
        dataError(t.next());
    else if (word == "PREV")
        dataError(t.previous());
    else if (word == "GET") {
        const int key = findKey(t, a);
        if (key < -1)
            return keyError();
        if (const int rc = t.get(key)) {
            // The record is emptied on a failed read, so that formulas do not go on with the
            // values used for the search.
            t.record().clear();
            dataError(rc);
        }
    } else if (word == "CHANGE" || word == "PUT")
        dataError(t.put());
    else if (word == "ADD" || word == "APPEND")
        dataError(t.add());
    else if (word == "DELETE")
        dataError(t.erase());
    else if (word == "CLEAR")
        t.record().clear();
    else if (word == "RECORDS") {
        // Without a key name the count runs with -1. The assignment inside the condition happens
        // only when a name was given.
        int key = -1;
        if (!a.empty() && (key = findKey(t, a)) < -1)
            return keyError();
        const rt::DataResult<std::int64_t> n = t.count(key);
        if (!n) {
            dataError(n.error().code);
            return {};
        }
        // No records gives '', as for memory tables, but here the count is not put into B.
        return *n > 0 ? std::to_string(*n) : std::string();
    } else if (word == "SEND") {
        // The data files take no driver commands: every command is refused by name.
        return a.empty() ? "Er SEND Нет значения!" : "Er SEND Команда не поддерживается: " + a;
    } else if (word == "NAME") {
        return t.isOpen() ? t.path() + (t.nameInFile().empty() ? "" : "\\!" + t.nameInFile()) : std::string();
    } else if (word == "STATUS") {
        return !t.isOpen() ? "0" : t.readOnly() ? "64" : "66";
    } else if (auto viewed = viewWord(t, number, word, a, b, c)) {
        return *viewed;
    } else if (word != "CLOSE") {
        // CLOSE gets past this test and ends in '' without touching the table.
        return "Нет функции! " + std::string(wordGiven);
    }
    return {};
}

} // namespace

// The handle text serves only the messages; the target is the handle already resolved in the
// formula state. FileOp therefore calls HandleKind first, and any other caller has to have the
// handle resolved too.
std::string MemOp(const std::string& word, std::string_view handle, const std::string& a,
                  const std::string& b)
{
    FormulaState& state = formulaState();
    const ResolvedHandle& h = state.handle;
    if (h.kind == HandleVid::Group) {
        // A group counts as a single record, so its count is fixed. Clearing empties the B texts
        // for _BEGIN_ and is accepted without effect for other groups.
        if (word == "RECORDS") {
            state.B[0] = "1";
            return "1";
        }
        if (word == "EMPTY" || word == "CLEAR") {
            if (h.label == "_BEGIN_")
                for (std::string& v : state.B)
                    v.clear();
            return {};
        }
        return notForHandle(word, handle);
    }
    const int number = memoryNumber(h.label);
    // When no window has lent its queue, Q_ falls through to the refusal below, as it has no
    // memory table number.
    if (h.label == "Q_")
        if (lib::LentQueue* queue = lib::lentQueue())
            return memoryOp(queue->rows, queue->buffer, {}, word, a, b, handle);
    if (h.kind == HandleVid::Memory && number < 0)
        if (const auto lent = lendList(h.label))
            return memoryOp(lent->table, lent->buffer, [&] { lent->showBuffer(); }, word, a, b, handle);
    if (h.kind != HandleVid::Memory || number < 0)
        return notForHandle(word, handle);
    // These buffers are the ones formulas read, so no showBuffer function is needed.
    return memoryOp(lib::memoryTable(number), state.memory[number], {}, word, a, b, handle);
}

std::string FileOp(std::string_view operation, std::string_view handle, std::string_view a,
                   std::string_view b, std::string_view c)
{
    if (lib::RuntimeOnly(0))
        return lib::ERR();
    const std::string word = normalisedWord(operation);
    // All three are evaluated before the handle is looked at, so their effects happen even when
    // the handle turns out to be wrong.
    const std::string A = lib::ParamValue(a), B = lib::ParamValue(b), C = lib::ParamValue(c);
    std::string result;
    // The handle is tried as a number, then as a handle name, and last as a table name; a text of
    // digits is thus never looked up as a name.
    if (const auto number = handleNumber(handle)) {
        const auto& tables = lib::runTables();
        // Handle numbers count from 1, so with two run tables 1 and 2 are accepted and 0 and 3 are
        // refused.
        if (*number <= 0 || std::size_t(*number) > tables.size())
            return "Не открыт файл! Функция " + std::string(operation) + " " + std::string(handle);
        result = tableOp(tables[std::size_t(*number - 1)], *number, word, operation, handle, A, B, C);
    } else if (!HandleKind(handle).empty()) {
        result = MemOp(word, handle, A, B);
    } else {
        const std::string label = lib::TableByName("OPEN", handle);
        if (label.empty())
            return lib::ERR();
        const auto& tables = lib::runTables();
        std::size_t i = 0;
        while (i < tables.size() && tables[i].label != label)
            ++i;
        // The index plus one is the table's handle number: a label found at index 2 passes 3, as
        // if the caller had given "3".
        result = tableOp(tables[i], long(i + 1), word, operation, handle, A, B, C);
    }
    // A pending error outweighs any result, including one a word has already produced.
    if (rt::currentBindings().errorCode() != 0) {
        lib::setERR(lib::ERR_("1"));
        return rt::firstChars(lib::ERR(), ResultChars);
    }
    if (word == "SEND" || word == "NAME" || word == "STATUS")
        return result;
    return rt::firstChars(result, ResultChars);
}

// Only leaves a "Yes" under the name that belongs to the table; no rows are touched here. Each
// table is known by two names, and any other name is ignored and still gives ''.
std::string NoFreeMEM(std::string_view table)
{
    if (lib::RuntimeOnly(0))
        return lib::ERR();
    const std::string name(rt::clip(lib::upperText(lib::trimLeft(table))));
    if (name == "M_" || name == "_MEMORY_")
        lib::TS_("_MEM_", "Yes");
    else if (name == "M1_" || name == "_MEM1_")
        lib::TS_("_MEM1_", "Yes");
    else if (name == "M2_" || name == "_MEM2_")
        lib::TS_("_MEM2_", "Yes");
    return {};
}

// The value is stored as given, without being evaluated or checked.
std::string StartBatch(std::string_view value)
{
    if (lib::RuntimeOnly(0))
        return lib::ERR();
    lib::TS_("_BATCH_", value);
    return {};
}

// The parameter is there for the call's form only; the mark is "Yes" whatever is passed.
std::string StopBatch(std::string_view)
{
    if (lib::RuntimeOnly(0))
        return lib::ERR();
    lib::TS_("_STOP_", "Yes");
    return {};
}

namespace {

struct Wrapper {
    // Both must be string literals or live as long: the registered functions keep the word as a
    // bare pointer.
    const char* name;
    const char* word;
};
// Each calls FileOp with its word and its own parameters in order.
constexpr Wrapper Wrappers[] = {{"Fopen", "FOPEN"},    {"Fclose", "CLOSE"}, {"Fstatus", "STATUS"},
                                {"Fnext", "NEXT"},     {"Fprev", "PREV"},   {"Fadd", "ADD"},
                                {"Fappend", "APPEND"}, {"Fput", "PUT"},     {"Fdel", "DELETE"},
                                {"Fsend", "SEND"},     {"Frec", "RECORDS"}, {"Fget", "GET"},
                                // The views, the queries and the start of a transaction.
                                {"Vopen", "VOPEN"}, {"Vnext", "VNEXT"}, {"Vprev", "VPREV"}, {"Vclose", "VCLOSE"},
                                {"Fsqlopen", "SQL"}, {"BeginTrans", "LOGOUT"}};

} // namespace

// Must cover the same names both ways: with false each name is set to an empty function, which
// takes back what true had set.
void supplyTableFunctions(bool supply)
{
    for (const Wrapper& w : Wrappers) {
        FormulaFunction f;
        if (supply)
            f = [word = w.word](Params p) {
                // Parameters left out count as empty text, so Fnext with just a handle still makes
                // a full FileOp call.
                const auto at = [&](std::size_t i) {
                    return i < p.size() ? std::string_view(p[i]) : std::string_view();
                };
                return FileOp(word, at(0), at(1), at(2), at(3));
            };
        setFormulaFunction(w.name, f);
    }
    setFormulaFunction("NoFreeMEM",
                       supply ? FormulaFunction([](Params p) { return NoFreeMEM(p.empty() ? "" : p[0]); })
                              : FormulaFunction());
    setFormulaFunction("StartBatch",
                       supply ? FormulaFunction([](Params p) { return StartBatch(p.empty() ? "" : p[0]); })
                              : FormulaFunction());
    setFormulaFunction("StopBatch",
                       supply ? FormulaFunction([](Params) { return StopBatch(""); }) : FormulaFunction());
    // The views' own functions follow the same switch, so both sets come and go together.
    supplyViewFunctions(supply);
}

} // namespace reports::jobs
