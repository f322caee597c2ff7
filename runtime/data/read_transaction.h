// One read transaction of a session: the many short reads of one load (a tree's levels with the
// related records of each row) share one shared lock of the data files instead of taking and
// dropping it for every statement. Only for reading, on the program thread that owns the session,
// and ended before that thread waits, writes, opens or closes a table: another station's writer
// waits for it to end. A session already in a transaction is left as it is.
#pragma once

namespace rt {

class DataSession;

class ReadTransaction {
public:
    explicit ReadTransaction(DataSession& session);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    // Ends the transaction (also done at destruction).
    void end();

private:
    DataSession* session_ = nullptr; // while this began the session's transaction
};

// Ends the read transaction the session is in, whoever began it: before a message or any other
// wait of the program thread, where an outer step reads in one transaction.
void endReadTransaction(DataSession& session);

} // namespace rt
