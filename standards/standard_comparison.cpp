/*
 * Builds a tree that leads from regions or hospitals down to device kinds, each with a count such
 * as "2/3" whose second part is the requirement. The constructor chains tables as levels in one of
 * two orders and notes the role of each in roles_. For a record, keep decides whether it is shown
 * and leaves licensed_, department_, capacity_ and count_, from which fill makes the row. The
 * table buffers are shared state: lower levels are ranged on what the upper ones hold. Counts and
 * licence answers are reused until the root is built again.
 */
#include "standards/standard_comparison.h"

#include "standards/kind_windows.h"

#include "data/tables/AA1.h"
#include "data/tables/AA10.h"
#include "data/tables/AA11.h"
#include "data/tables/AA1L.h"
#include "data/tables/AA1LV.h"
#include "data/tables/AA1V.h"
#include "data/tables/AA_R1.h"
#include "data/tables/BB4.h"
#include "data/tables/BB9.h"
#include "data/tables/BB91.h"
#include "data/tables/BB92.h"
#include "data/tables/BB94.h"
#include "data/tables/S23OKATOR.h"
#include "library/recordops/record_access.h"
#include "library/standard_count/standard_count.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>

namespace standards {

namespace {

namespace role {
// What a level shows, whatever its depth. Numbering starts at 1 because roleOf returns 0 for the
// root and for numbers outside the tree.
constexpr int Region = 1, District = 2, Hospital = 3, KindOfWork = 4, KindOfHelp = 5, Branch = 6,
              Department = 7, DeviceKind = 8;
}

constexpr int DepartmentBackground = 0x00C4FC03;

// The part of a standard count after its "/": the requirement.
bool hasRequirement(const std::string& count)
{
    // "2/3" gives true; "2/", "2" and a slash followed by blanks give false.
    const std::size_t slash = count.find('/');
    return slash != std::string::npos && !rt::clip(std::string_view(count).substr(slash + 1)).empty();
}

// Whether the hospital declares the kind of work (AA1LV).
bool declares(const std::string& hospital, long kindOfWork)
{
    // This moves the AA1LV buffer, so keep calls it only in the order where AA1LV is not a level
    // of the tree.
    rt::TableCopy& declared = threadTable(AA1LV::table);
    declared.record().clear();
    declared.record().setText(AA1LV::ID.index, hospital);
    declared.record().setInteger(AA1LV::KOD.index, kindOfWork);
    return declared.get(AA1LV::KID.index) == 0;
}

} // namespace

// Leaves the unit it finds in the BB92 buffer, and callers count on that: the device kind level
// takes its range from BB92::IDO. A miss clears the buffer, so that the unit found before does not
// linger there.
bool findDepartmentUnit(const std::string& kindOfHelp, long departmentKind)
{
    rt::TableCopy& units = threadTable(BB92::table);
    units.record().clear();
    units.record().setText(BB92::ID.index, kindOfHelp);
    units.record().setInteger(BB92::CODOID.index, departmentKind);
    if (units.get(BB92::KCODO.index) == 0)
        return true;
    units.record().clear();
    return false;
}

// True as soon as one department has a unit for this kind of help; a branch without departments
// gives false. The scan moves the AA11 buffer, and the lookups move that of BB92.
bool branchHasUnit(const std::string& branch, const std::string& kindOfHelp)
{
    rt::TableCopy& departments = threadTable(AA11::table);
    std::vector<long> kinds;
    departments.record().clear();
    departments.record().setText(AA11::IDF.index, branch);
    // Only the branch is set in the cleared record, so the walk starts at its first department and
    // ends at the first record of another branch.
    if (departments.setAtBuffer(AA11::KPP.index) == 0)
        while (departments.next() == 0 && lib::clipped(departments.record(), AA11::IDF) == branch)
            kinds.push_back(long(departments.record().integer(AA11::CODOID.index)));
    for (long kind : kinds)
        if (findDepartmentUnit(kindOfHelp, kind))
            return true;
    return false;
}

// Works in two passes: first the hospital's licences that lib::licenceCounts accepts for today,
// then a lookup of the kind of work under each. With L1 refused and L2 accepted, AA1V is asked
// about L2 alone. Without an accepted licence the answer is false.
bool licenceCovers(const std::string& hospital, long kindOfWork, std::int32_t today)
{
    std::vector<std::string> counting;
    rt::TableCopy& licences = threadTable(AA1L::table);
    licences.record().clear();
    licences.record().setText(AA1L::ID.index, hospital);
    if (licences.setAtBuffer(AA1L::KID.index) == 0)
        while (licences.next() == 0 && lib::clipped(licences.record(), AA1L::ID) == hospital) {
            const rt::Record& l = licences.record();
            if (lib::licenceCounts(l.integer(AA1L::DATENDLIC.index), l.integer(AA1L::DATAN.index), today))
                counting.push_back(lib::clipped(l, AA1L::IDL));
        }
    rt::TableCopy& works = threadTable(AA1V::table);
    for (const std::string& licence : counting) {
        works.record().clear();
        works.record().setText(AA1V::ID.index, hospital);
        works.record().setText(AA1V::IDL.index, licence);
        works.record().setInteger(AA1V::KOD.index, kindOfWork);
        if (works.get(AA1V::KID.index) == 0)
            return true;
    }
    return false;
}

// Each entry of roles_ must match one AddLevel in the same order, as a level number is turned into
// its role by position. For a hospital by kind of help the levels are hospital 1, kind of work 2,
// kind of help 3, branch 4, department 5, device kind 6; in the other order hospital 1, branch 2,
// department 3, kind of help 4, device kind 5. Region scope puts two levels on top, which adds 2
// to each.
ComparisonTree::ComparisonTree(rt::Window& w, int list, ComparisonScope scope, ComparisonOrder order)
    : lib::TreeBrowse(w, list, false, false, false, false), scope_(scope), order_(order)
{
    const bool region = scope == ComparisonScope::Region;
    if (region) {
        roles_ = {role::Region, role::District};
        AddLevel(threadTable(AA_R1::table), AA_R1::KNAME.index, false, false);
        AddLevel(threadTable(S23OKATOR::table), S23OKATOR::KOKATOG.index, false, false);
        AddRange(S23OKATOR::OKATO1.index, AA_R1::OKATO1.index);
    }
    roles_.push_back(role::Hospital);
    // The key goes with the ranges below: the region key when hospitals hang under a district, the
    // name key when they are the top level.
    AddLevel(threadTable(AA1::table), region ? AA1::KREG.index : AA1::KNAME.index, false, false);
    if (region) {
        AddRange(AA1::OKATO1.index, S23OKATOR::OKATO1.index);
        AddRange(AA1::GAI.index, S23OKATOR::GAI.index);
        AddRange(AA1::OKATO2.index, S23OKATOR::OKATO2.index);
    }
    rt::TableCopy& hospitals = threadTable(AA1::table);
    rt::TableCopy& units = threadTable(BB92::table);
    if (order == ComparisonOrder::ByKindOfHelp) {
        roles_.insert(roles_.end(), {role::KindOfWork, role::KindOfHelp, role::Branch, role::Department});
        AddLevel(threadTable(AA1LV::table), AA1LV::KID.index, false, false);
        AddRange(AA1LV::ID.index, AA1::ID.index);
        AddLevel(threadTable(BB91::table), BB91::KNUM.index, false, false);
        AddRange(BB91::NUM.index, AA1LV::KOD.index);
        AddLevel(threadTable(AA10::table), AA10::KID.index, false, false);
        // The hospital stands three levels above the branch here, so its ID is read from the AA1
        // buffer by a function; in the other order it is the level directly above and AddRange
        // serves.
        AddRangeValue(AA10::ID.index,
                      [&hospitals] { return std::string(hospitals.record().text(AA1::ID.index)); });
        AddLevel(threadTable(AA11::table), AA11::KPP.index, false, false);
        AddRange(AA11::IDF.index, AA10::IDF.index);
    } else {
        roles_.insert(roles_.end(), {role::Branch, role::Department, role::KindOfHelp});
        AddLevel(threadTable(AA10::table), AA10::KID.index, false, false);
        AddRange(AA10::ID.index, AA1::ID.index);
        AddLevel(threadTable(AA11::table), AA11::KPP.index, false, false);
        AddRange(AA11::IDF.index, AA10::IDF.index);
        // There is no range here: every department is offered the whole of BB91, and keep drops
        // the kinds of help the hospital does not declare or the department has no unit for.
        AddLevel(threadTable(BB91::table), BB91::KNUM.index, false, false);
    }
    roles_.push_back(role::DeviceKind);
    AddLevel(threadTable(BB94::table), BB94::KNAME.index, false, false);
    // BB92 is not a level of the tree. Its buffer holds the unit keep found for the parent row, so
    // this value is right only after that row was read.
    AddRangeValue(BB94::IDO.index, [&units] { return std::string(units.record().text(BB92::IDO.index)); });
    NOUPD = 1;
    readInOneTransaction = true;
}

// fill names these icons by position, counted from 1. Region scope has one more in third place,
// which moves the later ones up: the folder is 3 for a hospital and 4 for a region. A change of
// order here needs the same change in fill.
std::vector<std::string> ComparisonTree::icons(ComparisonScope scope, bool byDepartment)
{
    const char* pick = byDepartment ? "~pick.ico" : "~Pick.ico";
    if (scope == ComparisonScope::Hospital)
        return {"~BUL_B.BMP", "~BUL_R.bmp", "~fold.bmp", pick, "~romb.bmp", "~R4.ICO"};
    return {"~BUL_B.BMP", "~BUL_R.bmp", "~Do3.ico", "~fold.bmp", pick, "~romb.bmp", "~R4.ICO"};
}

// Gives 0 when the tree has no such level, as with the kind of work in the order that starts from
// branches.
int ComparisonTree::levelOf(int r) const
{
    for (std::size_t i = 0; i < roles_.size(); ++i)
        if (roles_[i] == r)
            return int(i) + 1;
    return 0;
}

// The inverse of levelOf. A role of 0 falls to the default in keep, which shows the record.
int ComparisonTree::roleOf(int level) const
{
    return level >= 1 && level <= int(roles_.size()) ? roles_[std::size_t(level - 1)] : 0;
}

int ComparisonTree::deviceKindLevel() const
{
    return levelOf(role::DeviceKind);
}

int ComparisonTree::departmentLevel() const
{
    return levelOf(role::Department);
}

// Rows count from 1, and one outside the list gives 0. The sign of the stored level is dropped.
int ComparisonTree::rowLevel(long row) const
{
    return row >= 1 && row <= long(rows().size()) ? std::abs(rows()[std::size_t(row - 1)].level) : 0;
}

// Returns what fill stored beside the row: empty above the department level, and also for a row
// outside the list.
std::string ComparisonTree::rowDepartment(long row) const
{
    if (row < 1 || row > long(rows().size()))
        return {};
    const auto& fields = rows()[std::size_t(row - 1)].fields;
    return fields.empty() ? std::string() : fields[0];
}

// For a filter the answer is 1 to show the record and 0 to drop it; 2 is returned for whatever is
// not handled here.
int ComparisonTree::CallBack(int level, int code, int)
{
    switch (code) {
    case lib::treeCode::Root: {
        if (level != 0)
            return 2;
        // The caches last for one load: a new root drops them, so changed holdings and licences
        // are read again.
        holdings_.clear();
        licences_.clear();
        department_.clear();
        fill(0);
        return 1;
    }
    case lib::treeCode::Filter:
        return keep(level) ? 1 : 0;
    case lib::treeCode::FillRow:
        fill(level);
        return 0;
    default:
        return 2;
    }
}

// The reading of a record: what its row needs, and whether it is shown.
bool ComparisonTree::keep(int level)
{
    const bool byHelp = order_ == ComparisonOrder::ByKindOfHelp;
    switch (roleOf(level)) {
    case role::District:
        return buffer(S23OKATOR::table).integer(S23OKATOR::LVL.index) > 1;
    case role::Hospital:
        // No department is known yet below a hospital or a branch, so the one remembered from the
        // part before must not stay.
        department_.clear();
        return true;
    case role::KindOfHelp: {
        const long work = long(buffer(BB91::table).integer(BB91::NUM.index));
        std::string hospital;
        // The hospital comes from the level above that holds it. Under AA1LV the kind of work is
        // declared already; under a department both the declaration and the unit have to be
        // checked.
        if (byHelp) {
            hospital = bufferText(AA1LV::ID);
        } else {
            hospital = bufferText(AA11::ID);
            if (!declares(hospital, work) ||
                !findDepartmentUnit(bufferText(BB91::ID), long(bufferNumber(AA11::CODOID))))
                return false;
        }
        // A hospital's licences are read once per kind of work while the tree loads.
        const auto known = licences_.find({hospital, work});
        // Three kinds of help under one kind of work call licenceCovers once and take the stored
        // answer twice. A false answer does not hide the row, it only changes its colour in fill.
        licensed_ = known != licences_.end()
                        ? known->second
                        : licences_[{hospital, work}] = licenceCovers(hospital, work, rt::today());
        return true;
    }
    case role::Branch:
        department_.clear();
        // By kind of help, a branch with no matching unit would open onto no departments, so it is
        // left out.
        return !byHelp || branchHasUnit(bufferText(AA10::IDF), bufferText(BB91::ID));
    case role::Department:
        // Remembered for the rows below, as countText needs both for each device kind of the
        // department.
        department_ = bufferText(AA11::IDO);
        capacity_ = bufferText(AA11::MO);
        // The call also loads the BB92 buffer for the device kinds below; in the other order the
        // kind of help level does this.
        return !byHelp || findDepartmentUnit(bufferText(BB91::ID), long(bufferNumber(AA11::CODOID)));
    case role::DeviceKind:
        // Region scope shows a device kind whatever its count; hospital scope only one with a
        // requirement, so "2/3" stays and "2/" goes. The text is kept for fill.
        count_ = holdings_.countText(department_, capacity_, bufferText(BB94::IDO), bufferText(BB94::IDV),
                                     bufferNumber(BB94::V));
        return scope_ == ComparisonScope::Region || hasRequirement(count_);
    default:
        return true;
    }
}

void ComparisonTree::fill(int level)
{
    const bool region = scope_ == ComparisonScope::Region;
    const int folder = region ? 4 : 3;
    lib::TreeBrowseRow& r = fillingRow();
    rt::TreeRow& row = r.shown;
    // The row is reset first, so that no text or colour left in it carries over and each case sets
    // only what differs.
    row.cells.assign(1, std::string());
    row.text = row.background = row.selectedText = row.selectedBackground = rt::DefaultColour;
    // In a hospital tree by kind of help, levels 1 to 4 store an empty ID, levels 5 and 6 that of
    // the department.
    r.fields.assign(1, level >= departmentLevel() ? department_ : std::string());
    switch (level == 0 ? 0 : roleOf(level)) {
    case 0:
        row.cells[0] = "ЛПУ";
        row.icon = region ? 5 : 4;
        break;
    case role::Region:
        row.cells[0] = bufferText(AA_R1::NAME);
        row.icon = 4;
        break;
    case role::District:
        row.cells[0] = bufferText(S23OKATOR::NAME);
        row.icon = bufferNumber(S23OKATOR::NS) != 0 ? 3 : 4;
        break;
    case role::Hospital:
        row.cells[0] = bufferText(AA1::NAME);
        row.icon = folder;
        break;
    case role::KindOfWork:
        // The name is looked up by the number in AA1LV; without a matching BB9 record the cell
        // stays empty.
        if (readByNumber(BB9::KNUM, BB9::NUM, long(bufferNumber(AA1LV::KOD))))
            row.cells[0] = bufferText(BB9::NAME);
        row.icon = folder;
        break;
    case role::KindOfHelp:
        row.cells[0] = bufferText(BB91::NAME);
        row.icon = region ? 7 : 6;
        // Relies on keep having run for this same record; otherwise the colour would be that of an
        // earlier one.
        if (!licensed_)
            row.text = row.selectedText = Unlicensed;
        break;
    case role::Branch:
        row.cells[0] = bufferText(AA10::NAME);
        row.icon = 2;
        break;
    case role::Department:
        row.cells[0] = bufferText(AA11::NAME);
        row.icon = 1;
        row.background = DepartmentBackground;
        break;
    case role::DeviceKind:
        // One order shows the device kind's own name from BB94, the other the name BB4 has for its
        // number, or just the count when BB4 has no such record.
        if (order_ == ComparisonOrder::ByKindOfHelp) {
            row.cells[0] = std::string(rt::clip(count_)) + " " + bufferText(BB94::NAME);
        } else {
            const std::string kind =
                readByNumber(BB4::KVID, BB4::V, long(bufferNumber(BB94::V))) ? bufferText(BB4::NAME) : "";
            row.cells[0] = count_ + " " + kind;
        }
        row.icon = region ? 6 : 5;
        break;
    default:
        break;
    }
}

} // namespace standards
