/*
 * Works out which tables a delete or an update reaches through its links, and turns that into a
 * ready list of tables for the transaction and another for opening. A recursive walk gathers the
 * children, aliases are then resolved to the tables they declare again, and the lists are sorted
 * by label so that their order does not depend on the order of the links. The plans are built
 * together once and afterwards only read, so the pointers handed out stay valid.
 */
#include "data/links/integrity_plan.h"

#include "data/application_tables.h"
#include "data/links/label_order.h"

#include <algorithm>

namespace data {
namespace {

std::span<const Link> linksOf(TableHandle table, LinkUse use)
{
    return use == LinkUse::Delete ? deleteLinksOf(table) : updateLinksOf(table);
}

void collect(TableHandle table, LinkUse use, std::vector<TableHandle>& out)
{
    for (const Link& link : linksOf(table, use)) {
        if (std::find(out.begin(), out.end(), link.child) != out.end())
            continue;
        // The child is recorded before the descent, so a table that cascades to itself, or a ring
        // of cascades, ends at the check above.
        out.push_back(link.child);
        if (link.kind == LinkKind::Cascade)
            collect(link.child, use, out);
    }
}

void sortByLabel(std::vector<TableHandle>& tables)
{
    std::sort(tables.begin(), tables.end(),
              [](TableHandle a, TableHandle b) { return labelBefore(tableOf(a).label, tableOf(b).label); });
    // unique drops equal neighbours only, so the sort has to come first.
    tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
}

TableHandle storedTable(TableHandle table)
{
    const rt::TableDescription& description = tableOf(table);
    if (description.aliasOf.empty())
        return table;
    return {static_cast<std::uint16_t>(tableNumber(description.aliasOf))};
}

std::vector<TableHandle> transactionList(TableHandle table, const std::vector<TableHandle>& dependentTables)
{
    std::vector<TableHandle> rest;
    // Both sides are resolved before comparing, so a dependent that is an alias of the table, or
    // the table behind it, does not appear a second time after the head of the list.
    for (TableHandle dependent : dependentTables)
        if (storedTable(dependent) != storedTable(table))
            rest.push_back(storedTable(dependent));
    sortByLabel(rest);
    std::vector<TableHandle> list{storedTable(table)};
    list.insert(list.end(), rest.begin(), rest.end());
    return list;
}

std::vector<TableHandle> openList(TableHandle table, const std::vector<TableHandle>& dependentTables)
{
    std::vector<TableHandle> list;
    // A dependent that is no alias is pushed twice here; sortByLabel reduces it to one entry.
    for (TableHandle dependent : dependentTables) {
        list.push_back(dependent);
        list.push_back(storedTable(dependent));
    }
    // The caller already has this table open, so it is not opened and closed along with the
    // dependents.
    std::erase(list, table);
    sortByLabel(list);
    return list;
}

std::optional<KeyHandle> primaryOrFirstKey(TableHandle table)
{
    const rt::TableDescription& description = tableOf(table);
    for (std::size_t i = 0; i < description.keys.size(); ++i)
        if (description.keys[i].primary)
            return KeyHandle{table.number, static_cast<std::uint16_t>(i)};
    if (description.keys.empty())
        return std::nullopt;
    return KeyHandle{table.number, 0};
}

std::vector<IntegrityPlan> buildPlans()
{
    std::vector<IntegrityPlan> plans;
    for (int number = 1; number <= kTableCount; ++number) {
        const TableHandle table{static_cast<std::uint16_t>(number)};
        const rt::TableDescription& description = tableOf(table);
        IntegrityPlan plan;
        plan.table = table;
        plan.stored = storedTable(table);
        plan.hasRoutines = description.driver == rt::FileDriver::Data;
        plan.rereadKey = primaryOrFirstKey(table);
        // rereadKey may be the fallback to the first key, so being primary is tested again.
        if (description.aliasOf.empty() && plan.rereadKey && keyOf(*plan.rereadKey).primary)
            plan.positionKey = plan.rereadKey;
        const std::vector<TableHandle> onDelete = dependents(table, LinkUse::Delete);
        const std::vector<TableHandle> onUpdate = dependents(table, LinkUse::Update);
        plan.deleteTransaction = transactionList(table, onDelete);
        plan.updateTransaction = transactionList(table, onUpdate);
        plan.deleteOpen = openList(table, onDelete);
        plan.updateOpen = openList(table, onUpdate);
        plans.push_back(std::move(plan));
    }
    return plans;
}

} // namespace

// A ring of cascades can put the table itself into the result; transactionList and openList take
// it out.
std::vector<TableHandle> dependents(TableHandle table, LinkUse use)
{
    std::vector<TableHandle> out;
    collect(table, use, out);
    sortByLabel(out);
    return out;
}

const IntegrityPlan* integrityPlan(TableHandle table)
{
    static const std::vector<IntegrityPlan> plans = buildPlans();
    if (table.number < 1 || table.number > plans.size())
        return nullptr;
    // buildPlans pushes from number 1 upwards, so table 1 is at index 0.
    return &plans[table.number - 1];
}

} // namespace data
