/*
 * Runs a query over ODBC and steps through its rows in the manner of an ADO recordset.
 * SetParameters stores the command, filter and connection text; Open connects if necessary, builds
 * the statement and loads the rows; Next then walks them. Sort and Filter work on the loaded rows
 * and start the walk again. Results are left in public fields such as RECORDCOUNT and POS, with
 * error text in ERR. Cancel drops only the rows, while Close gives up the connection as well.
 */
#include "library/sql/ado_recordset.h"

#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"
#include "library/sql/connection_pool.h"
#include "library/sql/connection_string.h"
#include "library/sql/odbc_connection.h"
#include "library/sql/worker_call.h"
#include "runtime/values/text.h"

namespace lib::sql {
namespace {

constexpr int OwnLoginTimeout = 300;

std::string cut(std::string_view text, std::size_t n)
{
    return rt::firstChars(text, n);
}

void release(std::shared_ptr<OdbcConnection>& connection)
{
    // A second Close finds nothing to release and so starts no waiting work.
    if (!connection)
        return;
    // Disconnecting waits on the server.
    runWaiting([c = std::move(connection)]() mutable { c.reset(); });
    connection.reset();
}

} // namespace

// The third number of the triple chooses the form: "1,3,2" with T gives "SELECT * FROM T", "1,3,4"
// with P gives the ODBC call "{call P}", and other values leave the command as it is.
std::string statementFor(std::string_view triple, const std::string& command)
{
    const std::string kind = lib::CarCdr("3", triple, ",");
    const long n = textNumber(kind);
    if (n == 2)
        return "SELECT * FROM " + command;
    if (n == 4)
        return "{call " + command + "}";
    return command;
}

AdoRecordset::AdoRecordset() = default;
AdoRecordset::~AdoRecordset() = default;

void AdoRecordset::SetParameters(std::string_view kind, std::string_view command, std::string_view filter,
                                 std::string_view connection)
{
    // Each field has a length limit, and longer input is cut without an error.
    CONN = cut(connection, 511);
    COMM = cut(command, 7999);
    FLTR = cut(ParamValue(filter), 254);
    // The three known kinds and a blank one map to a ready triple. Other text is taken as the
    // triple itself, so a caller may pass one directly.
    const std::string k = std::string(rt::clip(upperText(ParamValue(kind))));
    if (k.empty() || k == "TXT")
        CURT = "1,3,1";
    else if (k == "TAB")
        CURT = "1,3,2";
    else if (k == "SP")
        CURT = "1,3,4";
    else
        CURT = cut(k, 10);
    CURL = "3";
}

long AdoRecordset::Connect(std::string_view description)
{
    if (connection_)
        Close();
    // A blank description keeps the connection text already stored, which is how Open calls this.
    if (!ParamValue(description).empty())
        CONN = cut(ParamValue(description), 511);
    const ConnectionTarget target = connectionTarget(CONN);
    if (target.openCall.empty()) {
        setERR(NoConnectString);
        return 0;
    }
    auto connection = std::make_shared<OdbcConnection>();
    // The password is registered before connecting, because the connection attempt may already
    // produce error text that contains it.
    connection->hideInErrors(target.password);
    const std::string connectionString = target.connectionString;
    runWaiting([connection, connectionString] { connection->connect(connectionString, OwnLoginTimeout); });
    appendErrors(*connection);
    // The connection object is kept and a handle returned whatever the login's outcome, so the
    // caller has to look at ERR as well as the return value.
    connection_ = std::move(connection);
    CNN = newConnectionHandle();
    PROVIDER = providerName(connection_->dbmsName());
    OBJ = std::to_string(CNN);
    return CNN;
}

long AdoRecordset::Open(std::string_view reconnect)
{
    // ERR is emptied first because the steps below use it to decide whether to go on.
    setERR("");
    // A non-blank argument forces a new connection, but only after an earlier Open. Otherwise the
    // rows are dropped and the connection is used again.
    if (RSN != 0 && !rt::clip(reconnect).empty())
        Close();
    else
        Cancel();
    if (!connection_ && Connect("") == 0)
        return -1;
    if (RSN == 0)
        RSN = newConnectionHandle();
    const std::string filter = quietValue(FLTR);
    if (rt::clip(CURT).empty())
        CURT = "1,3,1";
    std::string command;
    const std::string replacement = rt::clip(DFLTR).empty() ? std::string(" ") : " " + DFLTR + " ";
    // Every "?" in the command gives way to DFLTR with a space on both sides, or to one space when
    // DFLTR is blank. COMM itself is unchanged, so the next Open can insert a different condition.
    for (char c : COMM) {
        if (c == '?')
            command += replacement;
        else
            command += c;
    }
    commandText_ = statementFor(CURT, quietValue(command));
    const bool inTransaction = !rt::clip(BT).empty();
    if (ERR().empty()) {
        auto connection = connection_;
        if (inTransaction) {
            runWaiting([connection] { connection->beginTransaction(); });
            appendErrors(*connection);
        }
        if (ERR().empty() && !recordset_.open(connection_, commandText_))
            appendErrors(*connection);
        // This runs even when opening the rows failed, so a begun transaction is matched by an
        // end.
        if (inTransaction) {
            runWaiting([connection] { connection->endTransaction(false); });
            appendErrors(*connection);
        }
    }
    // The stored filter is applied to the loaded rows and is not part of the statement sent to the
    // server.
    if (ERR().empty() && !filter.empty() && !recordset_.setFilter(filter))
        setERR("Er FILTER=" + filter);
    // After an error the recordset is closed so that no partial rows remain, but the connection
    // stays for another attempt.
    if (!ERR().empty()) {
        recordset_.close();
        return -1;
    }
    RECORDCOUNT = recordset_.recordCount();
    FIELDSCOUNT = recordset_.fieldCount();
    return RECORDCOUNT;
}

long AdoRecordset::Errors()
{
    if (connection_)
        appendErrors(*connection_);
    return 0;
}

long AdoRecordset::positionResult(const char* message, const std::string& inForce)
{
    // POS goes back to 0 so that the following Next hands out the current row instead of moving
    // past it. RECORDCOUNT first holds the position, whose negative values signal failure, and
    // only then the real count.
    POS = 0;
    RECORDCOUNT = recordset_.absolutePosition();
    if (RECORDCOUNT < 0) {
        setERR(message + inForce);
        return RECORDCOUNT;
    }
    RECORDCOUNT = recordset_.recordCount();
    return RECORDCOUNT;
}

long AdoRecordset::Sort(std::string_view sort)
{
    if (!recordset_.setSort(sort)) {
        POS = 0;
        RECORDCOUNT = PositionUnknown;
        setERR("Er SORT=" + std::string(sort));
        return RECORDCOUNT;
    }
    // The rows are stepped through again from the first in the new order.
    recordset_.moveFirst();
    return positionResult("Er SORT=", recordset_.sort());
}

long AdoRecordset::Filter(std::string_view filter)
{
    // Each call starts from FLTR again, so a new condition replaces that of an earlier Filter call
    // while FLTR keeps applying.
    const std::string joined = lib::MkEXP(FLTR, "and", quietValue(std::string(filter)));
    if (!recordset_.setFilter(joined)) {
        POS = 0;
        RECORDCOUNT = PositionUnknown;
        setERR("Er FILTER=" + joined);
        return RECORDCOUNT;
    }
    return positionResult("Er FILTER=", recordset_.filter());
}

long AdoRecordset::Next()
{
    if (RECORDCOUNT <= 0)
        return 33;
    // At POS 0 no row has been handed out and the recordset already stands on the first one, so
    // moving here would skip it. The result is 0 for a row and 33 when there are none left.
    if (POS != 0)
        recordset_.moveNext();
    if (recordset_.eof())
        return 33;
    POS = recordset_.absolutePosition();
    BPOS = recordset_.bookmark();
    return 0;
}

void AdoRecordset::Cancel()
{
    recordset_.close();
    POS = 0;
    RECORDCOUNT = 0;
}

void AdoRecordset::Close()
{
    // The rows are closed before the connection they came from is released. Clearing RSN makes the
    // next Open count as a first one.
    Cancel();
    RSN = 0;
    release(connection_);
    CNN = 0;
}

} // namespace lib::sql
