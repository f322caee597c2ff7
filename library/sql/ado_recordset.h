// AdoRecordset: one connection of its own (not pooled) and one recordset read whole, with the
// parameters, open, sort, filter, step and close that the SQL selection lists and the formulas'
// queries use. Created by its user with every field empty:
//
//     lib::sql::AdoRecordset rs;
//     rs.SetParameters("TXT", "select KOD, NAME from T where ?", "", "");
//     rs.DFLTR = "KOD > 5";
//     for (long rows = rs.Open(""); rows > 0 && rs.Next() == 0;)
//         ... rs.recordset().value(0) ...
//     rs.Close();
//
// Messages go to the thread's ERR.
#pragma once

#include "library/sql/recordset.h"

#include <memory>
#include <string>
#include <string_view>

namespace lib::sql {

class OdbcConnection;

class AdoRecordset {
public:
    AdoRecordset();
    ~AdoRecordset();
    AdoRecordset(const AdoRecordset&) = delete;
    AdoRecordset& operator=(const AdoRecordset&) = delete;

    std::string DFLTR; // 254: put in place of each "?" of the command
    long RSN = 0;      // the recordset, 0 when none
    long CNN = 0;      // the own connection, 0 when none
    std::string CONN;  // 511: the connection description
    std::string COMM;  // 7999: SQL text, table name or procedure name
    std::string FLTR;  // 254: the base filter
    std::string CURT;  // 10: cursor type, lock type and command kind ("1,3,1")
    std::string CURL;  // 3: the cursor location, "3"
    std::string BT;    // non-blank: Open runs in a transaction that is rolled back
    std::string PROVIDER;
    std::string OBJ; // the connection's reference
    long RECORDCOUNT = 0;
    long FIELDSCOUNT = 0;
    long POS = 0; // position of the current row; 0 before the first Next
    long BPOS = 0;

    // kind: blank or "TXT" "1,3,1", "TAB" "1,3,2", "SP" "1,3,4", any other text the triple itself.
    void SetParameters(std::string_view kind, std::string_view command, std::string_view filter,
                       std::string_view connection);
    // Opens the own connection (login time-out 300 seconds); its handle, 0 without a connection
    // string ("Нет CONNECT String!"). Returned even when the driver reported errors (in ERR).
    long Connect(std::string_view description);
    // (Re)opens on COMM; the row count, or -1 with ERR set.
    long Open(std::string_view reconnect);
    long Errors();
    // The row count, or a negative position code with "Er SORT=" / "Er FILTER=" in ERR when no row
    // is current afterwards.
    long Sort(std::string_view sort);
    long Filter(std::string_view filter);
    // 0 on the next row (the first call after Open, Sort or Filter stays on row 1), 33 at the end.
    long Next();
    void Cancel();
    void Close();

    Recordset& recordset() { return recordset_; }
    const std::shared_ptr<OdbcConnection>& connection() const { return connection_; }
    // The statement Open ran last.
    const std::string& commandText() const { return commandText_; }

private:
    long positionResult(const char* message, const std::string& inForce);

    std::shared_ptr<OdbcConnection> connection_;
    Recordset recordset_;
    std::string commandText_;
};

// The statement a kind triple runs for a command: kind 2 "SELECT * FROM" the table, 4 the ODBC call
// escape of the procedure, else the text itself.
std::string statementFor(std::string_view triple, const std::string& command);

} // namespace lib::sql
