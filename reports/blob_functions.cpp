/*
 * Gives formulas one function per kind of long data, where an empty value argument reads and any
 * other value writes or empties. The functions that formulas call ask RuntimeOnly first and, when
 * it holds them back, return the text in ERR before touching data. Failures come back as result
 * texts rather than exceptions; blob and file errors pass through fileError. Between calls, state
 * lives in the formula state's BS_1 and BS_2 and, for Bado, in a per-thread note of the long field
 * last written. The record operations all end in recordOp and differ in the operation digit they
 * pass.
 */
#include "reports/blob_functions.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <map>

#include "data/directory/current_table.h"
#include "data/links/integrity.h"
#include "library/dialogs/message_function.h"
#include "library/recordops/record_op_by_name.h"
#include "library/sql/recordset_registry.h"
#include "library/stores/blob_store.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/files/file_open.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/runtime_texts.h"
#include "runtime/values/text.h"

namespace reports {
namespace {

// Characters taken from a file name argument; a longer name is cut, not refused.
constexpr std::size_t FileNameWidth = 259;

std::string tableName(std::string_view table)
{
    return upperTrimmed(table);
}

std::string recordOp(const char* operation, std::string_view table)
{
    return std::to_string(lib::RecordOpByName(operation, tableName(table)));
}

// The error of a file operation, as ERR_ words a runtime error.
std::string fileError(int code)
{
    // The same text is the result and the content of ERR, number first, so a formula can look at
    // either.
    std::string text = std::to_string(code) + " " + rt::errorText(code);
    setERR(text);
    return text;
}

// Stored paths may use "\" as their separator.
std::string localPath(std::string_view file)
{
    // The cut comes before the left justification, so leading blanks use up part of the 259
    // characters. A blank name ends as an empty path, which BFile answers with ''.
    std::string path(rt::clip(leftJustified(rt::firstChars(file, FileNameWidth))));
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

QClipboard* clipboard()
{
    // The cast gives null when there is no application object or it is one without a GUI, and
    // QGuiApplication::clipboard() must not be called then. ClipB answers '' in that case.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

// Types whose writes Bado may append to; a field of another type is replaced by each write.
bool longType(int type)
{
    using namespace lib::sql::columnType;
    return type == LongVarChar || type == LongVarWChar || type == LongVarBinary;
}

// A long field is written in chunks: the first write after the field was left (another field of
// the recordset or another row touched) replaces its value, the ones that follow append to it.
struct AppendedField {
    // -1 matches no column, because Bado compares after checking that its column is 0 or more. A
    // new or reset entry therefore makes the next write replace the value.
    int column = -1;
    // The row of the last chunk; on a row with another bookmark the write starts afresh even in
    // the same column.
    long bookmark = 0;
};
using AppendedFields = std::map<long, AppendedField>; // by recordset number

AppendedField& appendedField(long number)
{
    // Used when no program thread is running the call; program threads keep the map in their own
    // local storage. Indexing creates the entry on first use, with column -1.
    static thread_local AppendedFields outside;
    rt::ProgramThread* thread = rt::currentThread();
    return (thread ? thread->local<AppendedFields>() : outside)[number];
}

} // namespace

bool isClearWord(std::string_view value)
{
    // The 30 characters are cut off first, so "CLEAR", 25 blanks and then more text still counts
    // as the word. Each CR LF becomes two blanks, which the trimming then removes: CR LF followed
    // by "clear" matches too.
    std::string head = rt::firstChars(value, 30);
    for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at))
        head.replace(at, 2, "  ");
    return upperTrimmed(head) == "CLEAR";
}

std::string BBlob(std::string_view field, std::string_view value)
{
    if (RuntimeOnly(0))
        return ERR();
    // BLOB1 is read below only after this call has answered "1"; any other answer gives ''.
    if (lib::BlobFieldByName(field) != "1")
        return "";
    const data::CurrentTable::BlobReference blob = data::currentTable().BLOB1;
    if (!blob.table)
        return "";
    std::string bytes;
    if (value.empty()) {
        if (const int error = lib::readBlob(*blob.table, blob.number, bytes))
            return fileError(error);
        return bytes;
    }
    // For the clear word bytes stays empty, so an empty blob is written and the result is "0".
    if (!isClearWord(value))
        bytes = value;
    if (const int error = lib::writeBlob(*blob.table, blob.number, bytes))
        return fileError(error);
    return std::to_string(bytes.size());
}

std::string BFile(std::string_view file, std::string_view data)
{
    if (RuntimeOnly(0))
        return ERR();
    const std::string path = localPath(file);
    if (path.empty())
        return "";
    std::FILE* f = nullptr;
    if (data.empty()) {
        if (const int error = rt::files::openFile(path, false, false, false, f))
            return fileError(error);
        std::string bytes;
        // Blocks are appended with the count fread returned, so zero bytes in the file are kept
        // and a short last block adds no filler.
        char block[64000];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
            bytes.append(block, n);
        std::fclose(f);
        return bytes;
    }
    if (const int error = rt::files::openFile(path, true, true, true, f))
        return fileError(error);
    const std::size_t written = std::fwrite(data.data(), 1, data.size(), f);
    // fclose writes out what stdio still buffers, so it can fail although fwrite took every byte.
    // Its result is checked along with the count, and either failure is reported as error 5.
    const bool closed = std::fclose(f) == 0;
    if (written != data.size() || !closed)
        return fileError(5);
    return std::to_string(written);
}

std::string Bstr(std::string_view name, std::string_view value)
{
    if (RuntimeOnly(0))
        return ERR();
    const std::string n = upperTrimmed(name);
    FormulaState& state = formulaState();
    // A null target marks an unknown name, which goes back as given, with its blanks and case.
    std::string* target = n.empty() || n == "BS_1" ? &state.BS_1 : n == "BS_2" ? &state.BS_2 : nullptr;
    if (!target)
        return std::string(name);
    if (value.empty())
        return *target;
    if (isClearWord(value))
        target->clear();
    else
        *target = value;
    // After the clear word the result is '', not "0" as BBlob gives.
    return target->empty() ? std::string() : std::to_string(rt::charCount(*target));
}

std::string Bado(std::string_view recordset, std::string_view field, std::string_view value)
{
    if (RuntimeOnly(0))
        return ERR();
    const int number = lib::oleControl(recordset, 1);
    if (number == 0) {
        setERR(recordset);
        return std::string(recordset);
    }
    lib::sql::HeldRecordset* held = lib::sql::heldRecordset(number);
    // A recordset that is held but not open is treated like a missing one: nothing is written and
    // the result is ''.
    lib::sql::Recordset* rs = held && held->recordset.isOpen() ? &held->recordset : nullptr;
    int column = -1;
    if (rs) {
        const std::string_view f = trimmed(field);
        // A field made of digits is a position from 1, so "3" means index 2, and "0" gives -1,
        // which the range check below rejects. Anything else is looked up as a column name.
        column = !f.empty() && f.find_first_not_of("0123456789") == std::string_view::npos
                     ? int(wholeNumber(f)) - 1
                     : rs->columnIndex(f);
    }
    const bool found = rs && column >= 0 && column < rs->fieldCount();
    if (found) {
        // A reference into the thread's map, so the assignments below are what the next call sees.
        AppendedField& appended = appendedField(number);
        // Writing "ab" and then "cd" to one long field of one row leaves "abcd". Reading that
        // field in between keeps the note, while touching another field, even to read it, resets
        // it, and the next write replaces.
        const bool appending = appended.column == column && appended.bookmark == rs->bookmark();
        const int type = rs->column(column).type;
        if (!appending)
            appended = {};
        if (!value.empty()) {
            const std::string_view chunk = isClearWord(value) ? std::string_view() : value;
            if (longType(type)) {
                rs->setValue(column, appending ? std::string(rs->value(column)) + std::string(chunk) : chunk);
                // Noted after the write, and for long types alone, so a second write to a short
                // field never appends.
                appended = {column, rs->bookmark()};
            } else {
                rs->setValue(column, chunk);
            }
        }
    }
    ERR_("1");
    if (!found)
        return "";
    if (value.empty())
        return std::string(rs->value(column));
    // A text field's size counts its characters, as the system's single-byte texts did.
    const int type = rs->column(column).type;
    // Binary values have no characters to count, so the recordset's own actualSize is taken for
    // them.
    const bool binary = type == lib::sql::columnType::Binary || type == lib::sql::columnType::VarBinary ||
                        type == lib::sql::columnType::LongVarBinary;
    return std::to_string(binary ? rs->actualSize(column) : long(rt::charCount(rs->value(column))));
}

std::string RIInsert(std::string_view table)
{
    if (RuntimeOnly(0))
        return ERR();
    return recordOp("1", table);
}

std::string RIUpdate(std::string_view table, std::string_view program)
{
    if (RuntimeOnly(0))
        return ERR();
    // Checked before the snapshot, so a blank program leaves the snapshot and the table alone.
    if (blank(ParamValue(program))) {
        setERR("Нет новых значений!");
        return ERR();
    }
    // The snapshot has to precede PRG: the program may change key fields, and afterwards their
    // former values could no longer be recorded.
    data::RISnap(tableName(table));
    PRG(program);
    return recordOp("2", table);
}

std::string RIDelete(std::string_view table)
{
    if (RuntimeOnly(0))
        return ERR();
    return recordOp("3", table);
}

std::string ClipB(std::string_view text)
{
    if (RuntimeOnly(2))
        return ERR();
    QClipboard* board = clipboard();
    if (!board)
        return "";
    // The parameter's value only decides between reading, emptying and setting; what goes onto the
    // clipboard is the argument as given.
    const std::string given = ParamValue(text);
    if (blank(given))
        return board->text().toStdString();
    if (upperTrimmed(given) == "CLEAR") {
        // Read before the clearing, which would lose it; CellPropertiesDialog relies on this to
        // take the text and empty the clipboard in one call.
        std::string former = board->text().toStdString();
        board->clear();
        return former;
    }
    board->setText(QString::fromStdString(std::string(text)));
    return "";
}

} // namespace reports
