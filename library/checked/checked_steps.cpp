#include "library/checked/checked_steps.h"

#include "library/checked/checked_words.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"

namespace lib {
namespace {

// Keeps the failed step's error and rolls the transaction back; returns the kept error's text.
std::string keepError(rt::TableCopy& table)
{
    SaveFileError(table.session());
    return heldFileError().text;
}

// The text of warnings 15, 17, 35 and 38: "Ошибка: ", the file name, a blank, the error text.
std::string failureText(const rt::TableCopy& table, const std::string& errorText)
{
    return "Ошибка: " + checkedTableName(table) + " " + errorText;
}

// "LOGPUT" and "LOG" follow the start of the transaction: a start that failed left its error.
bool startFailed(const rt::TableCopy& table)
{
    return table.session().lastError().code != 0;
}

int transactionStartFailed(rt::TableCopy& table, std::string_view what)
{
    const std::string errorText = keepError(table);
    StandardWarning(34, errorText, std::string(what) + checkedTableName(table));
    return 1;
}

// "NEXT" judges the read the caller has just made on the table.
int judgeRead(rt::TableCopy& table)
{
    const int error = table.lastError().code;
    if (error == 0)
        return 0;
    if (error == rt::DataErr::RecordNotAvailable)
        return 1;
    const std::string errorText = keepError(table);
    StandardWarning(35, failureText(table, errorText), "");
    return 2;
}

int restricted(rt::TableCopy& child, int warning)
{
    keepError(child);
    StandardWarning(warning, checkedTableName(child), "");
    return 1;
}

int logPut(rt::TableCopy& table, int fromForm, int key)
{
    if (startFailed(table))
        return transactionStartFailed(table, "Update для ");
    const std::string position = table.position(key);
    const int error = table.put();
    if (error == 0)
        return 0;
    const std::string errorText = keepError(table);
    if (error == rt::DataErr::ChangedByOther) {
        StandardWarning(fromForm != 0 ? 38 : 15, failureText(table, errorText), "");
        // Show the other station's version: read it again, watched, so that the next write of it
        // is checked once more.
        table.watch();
        table.getAt(position);
        return 2;
    }
    StandardWarning(15, failureText(table, errorText), "");
    return 1;
}

int update(rt::TableCopy& table)
{
    if (table.put() == 0)
        return 0;
    StandardWarning(15, failureText(table, keepError(table)), "");
    return 1;
}

int logDelete(rt::TableCopy& table, int key)
{
    const std::string position = table.position(key);
    if (startFailed(table) || position.empty())
        return transactionStartFailed(table, "Delete для ");
    table.getAt(position);
    return 0;
}

// Commits the caller's transaction. A commit that fails has saved nothing (the session rolled it
// back): reported with the warning of the write or delete it was to end.
int commit(rt::TableCopy& table, int warning)
{
    if (table.session().commit() == 0)
        return 0;
    StandardWarning(warning, failureText(table, keepError(table)), "");
    return 1;
}

int erase(rt::TableCopy& table, bool commitAfter)
{
    if (table.erase() != 0) {
        StandardWarning(17, failureText(table, keepError(table)), "");
        return 1;
    }
    return commitAfter ? commit(table, 17) : 0;
}

} // namespace

std::string checkedTableName(const rt::TableCopy& table)
{
    std::string name = table.path();
    if (!table.nameInFile().empty())
        name += "\\!" + table.nameInFile();
    return name;
}

int CheckedPut(rt::TableCopy& table, int fromForm, int key, std::string_view word)
{
    switch (putWordOf(word)) {
    case PutWord::LogPut:
        return logPut(table, fromForm, key);
    case PutWord::Next:
        return judgeRead(table);
    case PutWord::Upd:
        return update(table);
    case PutWord::Rest:
        return restricted(table, 12);
    case PutWord::Commit:
        return commit(table, 15);
    case PutWord::None:
        break;
    }
    return 0;
}

int CheckedDelete(rt::TableCopy& table, int key, std::string_view word)
{
    switch (deleteWordOf(word)) {
    case DeleteWord::Log:
        return logDelete(table, key);
    case DeleteWord::Del:
        return erase(table, false);
    case DeleteWord::DelC:
        return erase(table, true);
    case DeleteWord::DelS:
        return erase(table, false);
    case DeleteWord::Next:
        return judgeRead(table);
    case DeleteWord::Rest:
        return restricted(table, 13);
    case DeleteWord::None:
        break;
    }
    return 0;
}

} // namespace lib
