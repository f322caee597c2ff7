#include "data/links/integrity.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity_plan.h"
#include "data/links/key_snapshot.h"
#include "data/links/links.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

namespace data {
namespace {

constexpr int kNoKey = -1;
constexpr int kTransactionSeconds = 2;

using Slot = rt::Record::Slot;

// What the shared library lends the engine.
struct Steps {
    CheckedPutStep put = nullptr;
    CheckedDeleteStep erase = nullptr;
    LibraryThreadTable libraryTable = nullptr;
};

Steps& steps()
{
    static Steps s;
    return s;
}

// The routines work through the library's checked steps; a program or test that runs them without
// the installation (lib::Installation) is broken, not refused by its data.
bool stepsInstalled()
{
    const bool installed = steps().put && steps().erase;
    assert(installed && "integrity routine run without the checked steps: no lib::Installation");
    return installed;
}

// The copies of the library's tables a LibraryTablesGiven of the thread stands in with (index the
// ordinal; null: the thread's own).
struct GivenTables {
    std::array<rt::TableCopy*, 10> copies{};
};

rt::TableCopy* givenCopy(TableHandle table)
{
    const int ordinal = libraryOrdinal(table);
    if (ordinal <= 0 || ordinal >= 10 || !rt::currentThread())
        return nullptr;
    return rt::threadLocal<GivenTables>().copies[std::size_t(ordinal)];
}

rt::TableCopy& copyOf(TableHandle table)
{
    return *threadCopy(table);
}

// Puts a parent value into a link field: a text is padded or cut to the child's width, a text in a
// numeric field is read as a number (the record's own conversion), a number keeps its value.
void carry(rt::Record& child, const LinkField& field, const Slot& value)
{
    const int index = field.child.index;
    if (isText(field.parent.type))
        child.setText(index, value.s);
    else if (isInteger(field.parent.type))
        child.setInteger(index, value.i);
    else if (field.parent.type == rt::FieldType::Real)
        child.setReal(index, value.r);
    else
        child.setDecimal(index, value.d);
}

bool sameSlot(rt::FieldType type, const Slot& a, const Slot& b)
{
    if (isText(type))
        return rt::clip(a.s) == rt::clip(b.s);
    if (isInteger(type))
        return a.i == b.i;
    if (type == rt::FieldType::Real)
        return a.r == b.r;
    return a.d == b.d;
}

// What a walk compares every child record with: per link field, the parent's value (a text,
// compared blank-padded and letter for letter) or the number the link field holds when it is
// filled from it (so that a text read as a number compares as that number).
class LinkValues {
public:
    // parentValue gives the value of a parent field: the parent's record or the saved copies.
    template <typename ParentValue>
    LinkValues(const Link& link, rt::Record& child, ParentValue parentValue) : link_(link)
    {
        child.clear();
        for (const LinkField& f : link.fields) {
            const Slot& value = parentValue(f.parent);
            carry(child, f, value);
            expected_.push_back(isText(f.child.type) ? value : child.slot(f.child.index));
        }
        for (const KeyStart& start : link.rest) {
            if (start.highest)
                child.setHighest(start.field.index);
            else
                child.setLowest(start.field.index);
        }
    }

    // Whether the child record read last still holds the link, compared as the walked key compares
    // (a case-insensitive key matches regardless of letter case), so that the walk stops exactly
    // where the key's run of matching entries ends.
    bool heldBy(const rt::Record& child) const
    {
        const rt::Case mode = keyOf(link_.key).caseInsensitive ? rt::Case::Insensitive : rt::Case::Sensitive;
        for (std::size_t i = 0; i < link_.fields.size(); ++i) {
            const FieldHandle f = link_.fields[i].child;
            if (isText(f.type)) {
                if (rt::compareText(child.slot(f.index).s, expected_[i].s, mode) != 0)
                    return false;
            } else if (!sameSlot(f.type, child.slot(f.index), expected_[i])) {
                return false;
            }
        }
        return true;
    }

private:
    const Link& link_;
    std::vector<Slot> expected_;
};

// The table copies a transaction names. An alias's own copy stands for the table it declares
// again where that table is process-wide and the alias is not: one connection must hold the
// transaction and the write. A listed table that is not open stays in the list, so that the start
// fails and the first checked step reports it.
std::vector<rt::TableCopy*> transactionCopies(const std::vector<TableHandle>& tables, rt::TableCopy& own)
{
    std::vector<rt::TableCopy*> copies;
    for (TableHandle table : tables) {
        rt::TableCopy* copy = &copyOf(table);
        if (&copy->session() != &own.session() && copy->isOpen() &&
            own.description().aliasOf == copy->description().label)
            copy = &own;
        copies.push_back(copy);
    }
    return copies;
}

// The routine's transaction with the caller's joined tables added, each once.
std::vector<TableHandle> withJoined(std::vector<TableHandle> tables, const JoinedWrites& joined)
{
    for (TableHandle table : joined.tables)
        if (std::find(tables.begin(), tables.end(), table) == tables.end())
            tables.push_back(table);
    return tables;
}

bool joinedWritten(const JoinedWrites& joined)
{
    return !joined.write || joined.write() == 0;
}

void openOrClose(const std::vector<TableHandle>& tables, int open)
{
    for (TableHandle table : tables)
        if (!givenCopy(table))
            TableDirectory("", tableOf(table).label, open, 0);
}

// ---- Delete ------------------------------------------------------------------------------------

// Whether a parent record other than the current one holds the link values of a shared cascade,
// whose children then stay. The parent's copy may be the one an outer cascade is walking: its
// buffer, its reading place and its current record are put back afterwards.
bool heldByAnotherParent(const Link& link)
{
    rt::TableCopy& parent = copyOf(link.parent);
    const std::int64_t own = parent.recordId();
    const std::string ownPosition = parent.position(kNoKey);
    const int order = parent.readingOrder();
    const auto place = parent.readingPlace();
    const rt::Record kept = parent.record();
    const rt::Case mode = keyOf(link.sharedKey).caseInsensitive ? rt::Case::Insensitive : rt::Case::Sensitive;
    auto sameValues = [&](const rt::Record& r) {
        for (const LinkField& f : link.fields) {
            const Slot& a = r.slot(f.parent.index);
            const Slot& b = kept.slot(f.parent.index);
            if (isText(f.parent.type) ? rt::compareText(a.s, b.s, mode) != 0 : !sameSlot(f.parent.type, a, b))
                return false;
        }
        return true;
    };
    bool held = false;
    if (parent.setAtBuffer(link.sharedKey.index) == 0)
        while (!held && parent.next() == 0 && sameValues(parent.record()))
            held = parent.recordId() != own;
    if (place)
        parent.setReadingPlace(order, *place);
    if (own != 0)
        parent.getAt(ownPosition);
    parent.record() = kept;
    return held;
}

int deleteScan(const Link& link)
{
    if (link.shared && heldByAnotherParent(link))
        return 0;
    rt::TableCopy& parent = copyOf(link.parent);
    rt::TableCopy& child = copyOf(link.child);
    const LinkValues values(link, child.record(),
                            [&](FieldHandle f) -> const Slot& { return parent.record().slot(f.index); });
    child.setAtBuffer(link.key.index);
    for (;;) {
        child.next();
        const int read = steps().erase(child, kNoKey, "NEXT");
        if (read == 1)
            return 0;
        if (read != 0)
            return 1;
        if (!values.heldBy(child.record()))
            return 0;
        switch (link.kind) {
        case LinkKind::Restrict:
            return steps().erase(child, kNoKey, "REST");
        case LinkKind::Cascade:
            for (const Link& nested : firstLinksOf(link))
                if (deleteScan(nested) != 0)
                    return 1;
            if (steps().erase(child, kNoKey, "DELS") != 0)
                return 1;
            break;
        case LinkKind::Clear:
            for (const LinkField& f : link.fields) {
                if (isText(f.child.type))
                    child.record().setText(f.child.index, "");
                else
                    child.record().setInteger(f.child.index, 0);
            }
            // A record that cannot be written is reported and undoes the whole delete.
            if (steps().put(child, 0, kNoKey, "UPD") != 0)
                return 1;
            break;
        }
    }
}

// ---- Update ------------------------------------------------------------------------------------

int updateLink(const Link& link);

bool keyChanged(TableHandle table)
{
    const SnapshotTable* snapshot = snapshotOf(table);
    if (!snapshot)
        return false;
    const rt::Record& record = copyOf(table).record();
    for (FieldHandle f : snapshot->fields)
        if (!sameSlot(f.type, record.slot(f.index), savedKey(f)))
            return true;
    return false;
}

// Whether every new text value of the parent fits the child's link field: a value cut to the
// child's width would tie the child to another parent, so such a change is refused instead.
bool fitsChild(const Link& link, const rt::Record& parent)
{
    for (const LinkField& f : link.fields) {
        if (!isText(f.parent.type) || !isText(f.child.type))
            continue;
        const std::size_t width = f.child.type == rt::FieldType::CString ? f.child.size - 1u : f.child.size;
        if (rt::charCount(rt::clip(parent.slot(f.parent.index).s)) > width)
            return false;
    }
    return true;
}

int updateLink(const Link& link)
{
    rt::TableCopy& parent = copyOf(link.parent);
    rt::TableCopy& child = copyOf(link.child);
    const LinkValues old(link, child.record(), [](FieldHandle f) -> const Slot& { return savedKey(f); });
    child.setAtBuffer(link.key.index);
    for (;;) {
        child.next();
        const int read = steps().put(child, 0, kNoKey, "NEXT");
        if (read == 1)
            return 0;
        if (read != 0)
            return 1;
        if (!old.heldBy(child.record()))
            return 0;
        if (link.kind == LinkKind::Restrict || !fitsChild(link, parent.record())) {
            steps().put(child, 0, kNoKey, "REST");
            // The refused change goes back out of the parent's buffer.
            for (const LinkField& f : link.fields)
                parent.record().slot(f.parent.index) = savedKey(f.parent);
            return 1;
        }
        // The child's own old values, for its own links below.
        takeSnapshot(link.child);
        for (const LinkField& f : link.fields)
            carry(child.record(), f, parent.record().slot(f.parent.index));
        if (!old.heldBy(child.record())) {
            for (const Link& nested : firstLinksOf(link))
                if (updateLink(nested) != 0)
                    return 1;
        }
        if (steps().put(child, 0, kNoKey, "UPD") != 0)
            return 1;
    }
}

int keyIndex(const std::optional<KeyHandle>& key)
{
    return key ? key->index : kNoKey;
}

} // namespace

void setCheckedSteps(CheckedPutStep put, CheckedDeleteStep erase)
{
    steps().put = put;
    steps().erase = erase;
}

LibraryTablesGiven::LibraryTablesGiven(const std::vector<std::pair<int, rt::TableCopy*>>& tables)
{
    GivenTables& given = rt::threadLocal<GivenTables>();
    for (const auto& [ordinal, copy] : tables) {
        if (ordinal <= 0 || ordinal >= 10)
            continue;
        previous_.emplace_back(ordinal, given.copies[std::size_t(ordinal)]);
        given.copies[std::size_t(ordinal)] = copy;
    }
}

LibraryTablesGiven::~LibraryTablesGiven()
{
    GivenTables& given = rt::threadLocal<GivenTables>();
    for (auto it = previous_.rbegin(); it != previous_.rend(); ++it)
        given.copies[std::size_t(it->first)] = it->second;
}

rt::TableCopy* threadCopy(TableHandle table)
{
    if (rt::TableCopy* given = givenCopy(table))
        return given;
    if (const int ordinal = libraryOrdinal(table))
        return steps().libraryTable ? &steps().libraryTable(ordinal) : nullptr;
    return &threadTable(table.number);
}

void setLibraryThreadTable(LibraryThreadTable function)
{
    steps().libraryTable = function;
}

void RIDeleteFiles(TableHandle table, int open)
{
    if (const IntegrityPlan* plan = integrityPlan(table); plan && !deleteLinksOf(table).empty())
        openOrClose(plan->deleteOpen, open);
}

void RIUpdateFiles(TableHandle table, int open)
{
    if (const IntegrityPlan* plan = integrityPlan(table); plan && !updateLinksOf(table).empty())
        openOrClose(plan->updateOpen, open);
}

int RIDelete(TableHandle table, const JoinedWrites& joined)
{
    const IntegrityPlan* plan = integrityPlan(table);
    if (!plan || !plan->hasRoutines || !stepsInstalled())
        return 1;
    if (!threadCopy(table))
        return 1;
    RIDeleteFiles(table, 1);
    rt::TableCopy& own = copyOf(table);
    int result = 1;
    {
        // "LOG" reports a start that failed; "DELC" commits and reports a commit that failed; the
        // guard rolls back whatever a failed step left.
        rt::DataTransaction transaction(own.session(), transactionCopies(withJoined(plan->deleteTransaction, joined), own),
                                        kTransactionSeconds);
        if (steps().erase(own, keyIndex(plan->rereadKey), "LOG") == 0) {
            bool scansPassed = true;
            for (const Link& link : deleteLinksOf(table)) {
                if (deleteScan(link) != 0) {
                    scansPassed = false;
                    break;
                }
            }
            if (scansPassed && joinedWritten(joined) && steps().erase(own, kNoKey, "DELC") == 0)
                result = 0;
        }
    }
    RIDeleteFiles(table, 0);
    return result;
}

int RIUpdate(TableHandle table, int fromForm, const JoinedWrites& joined)
{
    const IntegrityPlan* plan = integrityPlan(table);
    if (!plan || !plan->hasRoutines || !stepsInstalled())
        return 1;
    if (!threadCopy(table))
        return 1;
    RIUpdateFiles(table, 1);
    rt::TableCopy& own = copyOf(table);
    int result = 1;
    {
        // "LOGPUT" reports a start that failed; "COMMIT" commits and reports a commit that failed,
        // so that nothing half-written is ever answered as written.
        rt::DataTransaction transaction(own.session(), transactionCopies(withJoined(plan->updateTransaction, joined), own),
                                        kTransactionSeconds);
        if (steps().put(own, fromForm, keyIndex(plan->positionKey), "LOGPUT") == 0) {
            bool linksPassed = true;
            if (keyChanged(table)) {
                for (const Link& link : updateLinksOf(table)) {
                    if (updateLink(link) != 0) {
                        linksPassed = false;
                        break;
                    }
                }
            }
            if (linksPassed && joinedWritten(joined) && steps().put(own, fromForm, kNoKey, "COMMIT") == 0)
                result = 0;
        }
    }
    RIUpdateFiles(table, 0);
    return result;
}

std::optional<IntegrityRoutine> integrityRoutine(std::string_view name)
{
    IntegrityRoutine routine;
    const std::string upper = asciiUpper(name);
    std::string_view label = upper;
    if (label.starts_with("RIDELETE_")) {
        label.remove_prefix(9);
    } else if (label.starts_with("RIUPDATE_")) {
        routine.update = true;
        label.remove_prefix(9);
    } else {
        return std::nullopt;
    }
    // The name itself carries the label: "RIDelete_AA_RO1" is the routine of AA_RO1.
    const rt::TableDescription* description = tableByLabel(label);
    if (!description)
        return std::nullopt;
    routine.table = {static_cast<std::uint16_t>(tableNumber(label))};
    if (!integrityPlan(routine.table)->hasRoutines)
        return std::nullopt;
    return routine;
}

int callIntegrityRoutine(const IntegrityRoutine& routine, int argument)
{
    return routine.update ? RIUpdate(routine.table, argument) : RIDelete(routine.table);
}

} // namespace data
