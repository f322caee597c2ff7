// The integrity routines of the library's tables: plain writes and deletes for the parameter,
// object, system and function tables, and the restricts and key cascades of the report-job
// hierarchy (groups ZSQG, subgroups ZSQGP, jobs ZSQL).
#include "library/stores/library_directory.h"

#include "library/checked/checked_steps.h"
#include "library/stores/blob_store.h"
#include "library/stores/library_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"

#include <string>
#include <vector>

namespace lib {
namespace {

constexpr int TransactionSeconds = 2;
constexpr int FirstKey = 0; // every library table with records to change has its first key at 0

// Opens the listed tables through the library directory for the routine's run and closes them
// again on every way out.
class OpenedTables {
public:
    explicit OpenedTables(std::vector<const char*> labels) : labels_(std::move(labels))
    {
        for (const char* label : labels_)
            LibraryTableDirectory("", label, 1, 0);
    }
    ~OpenedTables()
    {
        for (const char* label : labels_)
            LibraryTableDirectory("", label, 0, 0);
    }

private:
    std::vector<const char*> labels_;
};

void endTransaction(rt::TableCopy& own)
{
    if (own.session().inTransaction())
        own.session().rollback();
}

int plainUpdate(int number, int fromForm, int key)
{
    rt::TableCopy& own = libraryThreadTable(number);
    own.session().begin({&own}, TransactionSeconds);
    int result = 1;
    if (CheckedPut(own, fromForm, key, "LOGPUT") == 0 && own.session().commit() == 0)
        result = 0;
    endTransaction(own);
    return result;
}

int plainDelete(int number, bool hasBlobs)
{
    rt::TableCopy& own = libraryThreadTable(number);
    own.session().begin({&own}, TransactionSeconds);
    int result = 1;
    if (CheckedDelete(own, FirstKey, "LOG") == 0) {
        const std::int64_t rowid = own.recordId();
        if (CheckedDelete(own, NoKey, "DELC") == 0) {
            result = 0;
            if (hasBlobs)
                eraseBlobs(own, rowid);
        }
    }
    endTransaction(own);
    return result;
}

// Positions of the records of `table` that follow the buffer's key value in the first key while
// same() holds. Collected before any is rewritten: a rewritten child moves away in the key order.
// Returns false when a read failed (reported by the checked step).
template <class Same> bool collectChildren(rt::TableCopy& table, Same same, std::vector<std::string>& out)
{
    table.setAtBuffer(FirstKey);
    for (;;) {
        table.next();
        const int judged = CheckedPut(table, 0, NoKey, "NEXT");
        if (judged == 1)
            return true; // the end of the table
        if (judged != 0)
            return false;
        if (!same())
            return true;
        out.push_back(table.position(NoKey));
    }
}

bool readAt(rt::TableCopy& table, const std::string& position)
{
    table.getAt(position);
    return CheckedPut(table, 0, NoKey, "NEXT") == 0;
}

// The jobs of the saved subgroup move to the subgroup record's group and subgroup.
bool jobCascade()
{
    LibraryThreadState& state = libraryThreadState();
    rt::TableCopy& sub = libraryThreadTable(ZSQGP);
    rt::TableCopy& jobs = libraryThreadTable(ZSQL);
    const long oldGroup = state.savedSubGroup[0], oldSub = state.savedSubGroup[1];
    const std::int64_t newGroup = fieldNumber(sub, "ZSQP:GR"), newSub = fieldNumber(sub, "ZSQP:PGR");
    jobs.record().clear();
    setFieldNumber(jobs, "ZSQ:GR", oldGroup);
    setFieldNumber(jobs, "ZSQ:PGR", oldSub);
    jobs.record().setLowest(libraryField(ZSQL, "ZSQ:NUM"));
    std::vector<std::string> children;
    if (!collectChildren(
            jobs,
            [&] { return fieldNumber(jobs, "ZSQ:GR") == oldGroup && fieldNumber(jobs, "ZSQ:PGR") == oldSub; },
            children))
        return false;
    for (const std::string& position : children) {
        if (!readAt(jobs, position))
            return false;
        setFieldNumber(jobs, "ZSQ:GR", newGroup);
        setFieldNumber(jobs, "ZSQ:PGR", newSub);
        if (CheckedPut(jobs, 0, NoKey, "UPD") != 0)
            return false;
    }
    return true;
}

// The subgroups of the saved group, each with its jobs, move to the group record's number.
bool subgroupCascade()
{
    LibraryThreadState& state = libraryThreadState();
    rt::TableCopy& group = libraryThreadTable(ZSQG);
    rt::TableCopy& sub = libraryThreadTable(ZSQGP);
    const long oldGroup = state.savedGroup;
    const std::int64_t newGroup = fieldNumber(group, "ZSQG:GR");
    sub.record().clear();
    setFieldNumber(sub, "ZSQP:GR", oldGroup);
    sub.record().setLowest(libraryField(ZSQGP, "ZSQP:PGR"));
    std::vector<std::string> children;
    if (!collectChildren(
            sub, [&] { return fieldNumber(sub, "ZSQP:GR") == oldGroup; }, children))
        return false;
    for (const std::string& position : children) {
        if (!readAt(sub, position))
            return false;
        RISnapLibrary("ZSQGP");
        setFieldNumber(sub, "ZSQP:GR", newGroup);
        if (newGroup != oldGroup && !jobCascade())
            return false;
        if (CheckedPut(sub, 0, NoKey, "UPD") != 0)
            return false;
    }
    return true;
}

// Refuses the delete while the child table holds a record of the parent: the child's buffer is set
// to the parent's key with the rest at its lowest, then read once.
template <class Same> bool childrenAllowDelete(rt::TableCopy& child, Same same)
{
    child.setAtBuffer(FirstKey);
    child.next();
    const int judged = CheckedDelete(child, NoKey, "NEXT");
    if (judged == 1)
        return true;
    if (judged != 0)
        return false;
    if (!same())
        return true;
    CheckedDelete(child, NoKey, "REST");
    return false;
}

} // namespace

int RIUpdate_PROPS(int fromForm)
{
    return plainUpdate(PROPS, fromForm, NoKey);
}

int RIUpdate_ZOBJ(int fromForm)
{
    return plainUpdate(ZOBJ, fromForm, NoKey);
}

int RIUpdate_SYSTAB(int fromForm)
{
    return plainUpdate(SYSTAB, fromForm, NoKey);
}

int RIUpdate_ZFF(int fromForm)
{
    return plainUpdate(ZFF, fromForm, FirstKey);
}

int RIUpdate_ZSQL(int fromForm)
{
    return plainUpdate(ZSQL, fromForm, NoKey);
}

int RIUpdate_ZSQGP(int fromForm)
{
    OpenedTables opened({"ZSQL"});
    rt::TableCopy& own = libraryThreadTable(ZSQGP);
    own.session().begin({&own, &libraryThreadTable(ZSQL)}, TransactionSeconds);
    int result = 1;
    if (CheckedPut(own, fromForm, NoKey, "LOGPUT") == 0) {
        const LibraryThreadState& state = libraryThreadState();
        const bool same = fieldNumber(own, "ZSQP:GR") == state.savedSubGroup[0] &&
                          fieldNumber(own, "ZSQP:PGR") == state.savedSubGroup[1];
        if ((same || jobCascade()) && own.session().commit() == 0)
            result = 0;
    }
    endTransaction(own);
    return result;
}

int RIUpdate_ZSQG(int fromForm)
{
    OpenedTables opened({"ZSQGP", "ZSQL"});
    rt::TableCopy& own = libraryThreadTable(ZSQG);
    own.session().begin({&own, &libraryThreadTable(ZSQGP), &libraryThreadTable(ZSQL)}, TransactionSeconds);
    int result = 1;
    if (CheckedPut(own, fromForm, FirstKey, "LOGPUT") == 0) {
        const bool same = fieldNumber(own, "ZSQG:GR") == libraryThreadState().savedGroup;
        if ((same || subgroupCascade()) && own.session().commit() == 0)
            result = 0;
    }
    endTransaction(own);
    return result;
}

int RIDelete_PROPS()
{
    return plainDelete(PROPS, false);
}

int RIDelete_ZOBJ()
{
    return plainDelete(ZOBJ, true);
}

int RIDelete_SYSTAB()
{
    return plainDelete(SYSTAB, false);
}

int RIDelete_ZFF()
{
    return plainDelete(ZFF, false);
}

int RIDelete_ZSQL()
{
    return plainDelete(ZSQL, true);
}

int RIDelete_ZSQGP()
{
    OpenedTables opened({"ZSQL"});
    rt::TableCopy& own = libraryThreadTable(ZSQGP);
    rt::TableCopy& jobs = libraryThreadTable(ZSQL);
    own.session().begin({&own, &jobs}, TransactionSeconds);
    int result = 1;
    if (CheckedDelete(own, FirstKey, "LOG") == 0) {
        const std::int64_t group = fieldNumber(own, "ZSQP:GR"), sub = fieldNumber(own, "ZSQP:PGR");
        jobs.record().clear();
        setFieldNumber(jobs, "ZSQ:GR", group);
        setFieldNumber(jobs, "ZSQ:PGR", sub);
        jobs.record().setLowest(libraryField(ZSQL, "ZSQ:NUM"));
        const bool allowed = childrenAllowDelete(jobs, [&] {
            return fieldNumber(jobs, "ZSQ:GR") == group && fieldNumber(jobs, "ZSQ:PGR") == sub;
        });
        if (allowed && CheckedDelete(own, NoKey, "DELC") == 0)
            result = 0;
    }
    endTransaction(own);
    return result;
}

int RIDelete_ZSQG()
{
    OpenedTables opened({"ZSQGP"});
    rt::TableCopy& own = libraryThreadTable(ZSQG);
    rt::TableCopy& sub = libraryThreadTable(ZSQGP);
    own.session().begin({&own, &sub}, TransactionSeconds);
    int result = 1;
    if (CheckedDelete(own, FirstKey, "LOG") == 0) {
        const std::int64_t group = fieldNumber(own, "ZSQG:GR");
        sub.record().clear();
        setFieldNumber(sub, "ZSQP:GR", group);
        sub.record().setLowest(libraryField(ZSQGP, "ZSQP:PGR"));
        const bool allowed = childrenAllowDelete(sub, [&] { return fieldNumber(sub, "ZSQP:GR") == group; });
        if (allowed && CheckedDelete(own, NoKey, "DELC") == 0)
            result = 0;
    }
    endTransaction(own);
    return result;
}

} // namespace lib
