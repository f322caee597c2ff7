/*
 * Runs one statement in its own transaction on the pooled connection and returns the driver's
 * messages as text, beside two helpers for quoting literals. UpdSQL turns the kind into the triple
 * that statementFor takes, and the work fills a shared error list that is read once runWaiting
 * returns.
 */
#include "library/sql/sql_functions.h"

#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"
#include "library/sql/ado_recordset.h"
#include "library/sql/connection_pool.h"
#include "library/sql/odbc_connection.h"
#include "library/sql/worker_call.h"
#include "runtime/values/text.h"

#include <memory>

namespace lib::sql {

std::string UpdSQL(std::string_view kind, std::string_view statement, std::string_view description)
{
    if (RuntimeOnly(0))
        return ERR();
    const long handle = AdoConnection("OPEN", description);
    if (handle == 0)
        return "-1";
    const std::shared_ptr<OdbcConnection> connection = pooledConnection(handle);
    const std::string k(rt::clip(upperText(trimLeft(kind))));
    // The kind is trimmed and upper-cased first, so " tab" counts as TAB; a blank or unknown kind
    // gets "3,3,1".
    const std::string triple = k == "1" || k == "TAB" ? "1,3,2" : k == "2" || k == "SP" ? "1,3,4" : "3,3,1";
    const std::string sql = statementFor(triple, std::string(statement));
    auto errors = std::make_shared<std::vector<std::string>>();
    runWaiting([connection, sql, errors] {
        if (!connection->beginTransaction()) {
            *errors = connection->errors();
            // No transaction has begun, so there is none to end.
            return;
        }
        const bool ran = connection->execute(sql, nullptr);
        *errors = connection->errors();
        connection->endTransaction(ran);
        for (const std::string& e : connection->errors())
            errors->push_back(e);
    });
    std::string text;
    for (const std::string& e : *errors)
        text += e + "\r\n";
    // The text is stored even when empty, so a success does not leave an earlier message standing.
    setERR(text);
    return ERR();
}

std::string SqlQuoteFor(int type)
{
    switch (type) {
    case 7:
    case 8:
    case 9:
    case 72:
    case 129:
    case 130:
    case 133:
    case 134:
    case 135:
    case 200:
    case 201:
    case 202:
    case 203:
        return "'";
    default:
        return "";
    }
}

std::string sqlLiteral(std::string_view text)
{
    return textLiteral(text);
}

} // namespace lib::sql
