// The procurement programmes of the region and of the governing agencies as trees: the regions (or
// the agencies) and under each its programmes in their order, and, in the regions' tree of the
// programme window, each programme's items. The programme window and the choice of a programme
// both show them; they differ in the root row, the owners listed, the items and the columns.
#pragma once

#include "library/browse/tree_browse.h"

#include <functional>
#include <string>

namespace rt {
class Decimal;
class Record;
class TableCopy;
class Window;
} // namespace rt

namespace region {

// The texts every programme list shows: a date as day.month.year (blank when none), an amount as a
// plain number without trailing zeros (1500.5), or with two decimals.
std::string programmeDate(long day);
std::string programmeAmount(const rt::Decimal& amount, bool twoDecimals = false);
// A programme's name indented by three blanks per level of the record's level field.
std::string programmeName(const rt::Record& record, int levelField, int nameField);
// The owner code of an agency's programmes: its OKOGU code read as a number.
long agencyOwner(const rt::Record& agency);
// Whether the programme in the FIN3 buffer is marked as deleted, and whether it may be chosen.
bool programmeDeleted();
bool programmeChoosable();
// The colours of a programme row: silver when it may not be chosen, else red text when deleted.
void colourProgramme(rt::TreeRow& row);

struct ProgrammeTreeKind {
    bool agencies = false; // the agencies (S11OKOGU) and their programmes, else the regions (AA_R1)
    std::string root = {}; // the root row's text; empty: no root row
    bool items = false;    // the regions' programmes show their items
    bool byCode = false;   // the regions in the order of their code, else of their name
    bool twoDecimals = false;
    bool comment = false;                 // a fifth column with the programme's comment
    std::function<bool()> ownerKept = {}; // whether the owner in its buffer is listed; empty: all
    std::function<bool()> showDeleted = {};
    std::function<int(int level, int action)> update = {}; // the tree's insert, change and delete
};

class ProgrammeTree final : public lib::TreeBrowse {
public:
    ProgrammeTree(rt::Window& w, int tree, ProgrammeTreeKind kind);

    int CallBack(int level, int code, int argument) override;
    // The level (1 owner, 2 programme, 3 item) of the row (from 1); 0 the root or no row.
    int levelOf(long row) const;
    // The level of the current row.
    int currentLevel() const { return levelOf(CUR); }

private:
    ProgrammeTreeKind kind_;
};

// The thread's copies of the programme tables.
rt::TableCopy& programmes();
rt::TableCopy& programmeItems();
rt::TableCopy& regionsTable();
rt::TableCopy& agencies();

} // namespace region
