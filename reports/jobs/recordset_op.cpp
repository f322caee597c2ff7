/*
 * Runs an SQL line's recordset through four operations that share one entry in the recordset
 * registry, found by the line's RSN. OPEN connects, registers the entry and reads the rows; NEXT
 * and REC look the entry up again, and CLOSE releases it. Failures of OPEN are reported through
 * ERR while its result stays empty, so a caller learns of them there or from NEXT answering with
 * the end of data.
 */
#include "reports/jobs/recordset_op.h"

#include "reports/jobs/executor_queues.h"

#include "library/dialogs/job_state.h"
#include "library/sql/ado_recordset.h"
#include "library/sql/connection_pool.h"
#include "library/sql/connection_string.h"
#include "library/sql/odbc_connection.h"
#include "library/sql/recordset_registry.h"
#include "library/sql/worker_call.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/text.h"

namespace reports::jobs {
namespace {

constexpr int ConnectionTimeout = 10;
constexpr const char* DefaultCursor = "3,1,1"; // static, read-only, a command text
constexpr const char* EndOfData = "33";

// The errors move into the ERR text and the error code of the bindings is cleared, so a failed
// connection does not also stand as a data error.
void collectErrors(const lib::sql::OdbcConnection& connection)
{
    lib::sql::appendErrors(connection);
    rt::currentBindings().clearError();
}

std::string open(RecordsetSource& rs)
{
    const lib::sql::ConnectionTarget target = lib::sql::connectionTarget(rs.CONN);
    if (target.openCall.empty()) {
        setERR(lib::sql::NoConnectString);
        return {};
    }
    auto connection = std::make_shared<lib::sql::OdbcConnection>();
    // Set before connecting, so that it already holds for errors of the connection attempt itself.
    connection->hideInErrors(target.password);
    // The lambda owns its copies of the connection pointer and the string, so it does not depend
    // on this function's locals.
    lib::sql::runWaiting(
        [connection, s = target.connectionString] { connection->connect(s, ConnectionTimeout); });
    collectErrors(*connection);
    rs.CNN = std::int32_t(lib::sql::newConnectionHandle());
    rs.PROVIDER = lib::sql::providerName(connection->dbmsName());
    rs.OBJ = std::to_string(rs.CNN);

    if (rs.RSN == 0)
        rs.RSN = std::int32_t(lib::sql::freeRecordsetNumber());
    // The entry is registered before the connection is checked, so after a failed OPEN the RSN
    // still has an entry, with a recordset that is not open.
    lib::sql::HeldRecordset& held = lib::sql::holdRecordset(rs.RSN);
    held.connection = connection;
    held.connectionHandle = rs.CNN;
    held.provider = rs.PROVIDER;
    // Both formulas are evaluated even when the connection failed, so whatever they do besides
    // giving a text still happens.
    const std::string command(rt::clip(CALC(rs.COMM, "")));
    const std::string filter = CALC(rs.FLTR, "");
    const std::string cursor =
        rt::clip(rs.CURT).empty() ? std::string(DefaultCursor) : std::string(rt::clip(rs.CURT));
    if (!connection->connected())
        return {};
    if (!held.recordset.open(connection, lib::sql::statementFor(cursor, command))) {
        collectErrors(*connection);
        return {};
    }
    // A refused filter adds a line to ERR but leaves the recordset open.
    if (!rt::clip(filter).empty() && !held.recordset.setFilter(filter))
        setERR(ERR() + "Er FILTER=" + filter + "\r\n");
    return {};
}

// The rows of the recordset, 0 when it is not open.
long rowCount(const lib::sql::HeldRecordset* held)
{
    return held && held->recordset.isOpen() ? held->recordset.recordCount() : 0;
}

std::string next(const RecordsetSource& rs)
{
    lib::sql::HeldRecordset* held = lib::sql::heldRecordset(rs.RSN);
    const auto& levels = executorQueues().LevelQueue;
    // Opening already stands on the first row, so moving here would lose it; only the presence of
    // a row is checked.
    if (!levels.empty() && levels.back().POSMEMO == 1)
        return rowCount(held) < 1 ? EndOfData : "";
    if (!held || !held->recordset.isOpen())
        return EndOfData;
    held->recordset.moveNext();
    return held->recordset.eof() ? EndOfData : "";
}

} // namespace

std::string RecordsetOp(std::string_view operation, RecordsetSource& rs)
{
    const std::string op(rt::clip(lib::upperText(operation)));
    if (op == "OPEN")
        return open(rs);
    if (op == "NEXT")
        return next(rs);
    if (op == "CLOSE") {
        lib::sql::releaseRecordset(rs.RSN);
        // RSN is kept, so a later OPEN of the same line takes the same number again instead of a
        // free one.
        rs.CNN = 0;
        return {};
    }
    if (op == "REC") {
        const long count = rowCount(lib::sql::heldRecordset(rs.RSN));
        const std::string result = count == 0 ? std::string() : std::to_string(count);
        formulaState().B[0] = result;
        return result;
    }
    return {};
}

} // namespace reports::jobs
