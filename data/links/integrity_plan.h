// What the integrity routines of a table need besides its links, derived from the links and the
// table declarations: the table a transaction names for it, the key by which a delete re-reads
// its record and an update keeps its position, and the tables a delete or an update takes into
// its transaction and opens beforehand.
#pragma once

#include "data/links/links.h"

#include <optional>
#include <vector>

namespace data {

struct IntegrityPlan {
    TableHandle table;
    TableHandle stored;       // the table itself, or the table that an alias declares again
    bool hasRoutines = false; // every table but the text and binary work files
    // Delete: the primary key, else the first key; none (VERSIA): the record's place in the file.
    std::optional<KeyHandle> rereadKey;
    // Update: the primary key of a table that is no alias; none: the record's place in the file.
    std::optional<KeyHandle> positionKey;
    // The stored table first, then every dependent (aliases replaced), each once, in label order.
    std::vector<TableHandle> deleteTransaction, updateTransaction;
    // Every dependent and the table behind each dependent alias, each once, in label order.
    std::vector<TableHandle> deleteOpen, updateOpen;
};

// Built for all tables on first use, the library's too; nullptr for a number of no table.
const IntegrityPlan* integrityPlan(TableHandle table);

// The child tables of the table's links of that use and, behind every cascade, the child's own
// dependents; each once, in label order.
std::vector<TableHandle> dependents(TableHandle table, LinkUse use);

} // namespace data
