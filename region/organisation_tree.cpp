/*
 * Fills a tree of regions and their organisations and opens the card of an organisation from it.
 * The base tree drives the work through CallBack(), which supplies the root, fills rows, filters
 * them and passes updates on. Filling and filtering read the record at hand from the buffers of
 * the thread's shared tables, so code called from there must not move them. While organisation
 * rows are filled, their node keys are kept by position, and the search for a row by key depends
 * on this: a row not yet filled cannot be found.
 */
#include "region/organisation_tree.h"

#include "region/card_steps.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA17.h"
#include "data/tables/AA_RO1.h"
#include "data/tables/AA_RO1VD.h"
#include "data/tables/S2OKATO.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>

namespace region {

namespace {

// The colours of an organisation that has the chosen kind of works.
constexpr int WorkText = 0, WorkBackground = 0xFFFF00, WorkSelectedText = 0xFFFFFF,
              WorkSelectedBackground = 0xC08000;

rt::TableCopy& organisations()
{
    return data::threadTable(AA_RO1::table.number);
}

rt::TableCopy& regions()
{
    return data::threadTable(S2OKATO::table.number);
}

// Whether the organisation has the kind of works among its kinds of activity.
bool doesWork(const std::string& code, long work)
{
    // The buffer is cleared before the two key fields are set, so nothing of an earlier record
    // remains. With work at 0 the table is not read at all and the answer is false; a failed
    // search leaves the buffer empty instead of holding a bare key.
    rt::TableCopy& t = data::threadTable(AA_RO1VD::table.number);
    t.record().clear();
    t.record().setText(AA_RO1VD::OKPO.index, code);
    t.record().setInteger(AA_RO1VD::KOD.index, work);
    const bool found = work != 0 && t.get(AA_RO1VD::KOKPO.index) == 0;
    if (!found)
        t.record().clear();
    return found;
}

// Whether a hospital has a service contract with the organisation.
bool hasContract(const std::string& code)
{
    rt::TableCopy& t = data::threadTable(AA17::table.number);
    t.record().clear();
    t.record().setText(AA17::OOKPO.index, code);
    // Positioning by the key does not prove a match: the record read next may belong to another
    // organisation. With no contract for code 100, the next record may be that of 205, and the
    // comparison then gives false.
    const bool found =
        t.setAtBuffer(AA17::KORG.index) == 0 && t.next() == 0 &&
        rt::compareText(lib::clipped(t.record(), AA17::OOKPO.index), code, rt::Case::Insensitive) == 0;
    if (!found)
        t.record().clear();
    return found;
}

} // namespace

OrganisationTree::OrganisationTree(rt::Window& w, int tree, OrganisationTreeKind kind, bool expanded)
    : lib::TreeBrowse(w, tree, false, true, false, expanded), kind_(std::move(kind))
{
    AddLevel(regions(), S2OKATO::KNAME.index, false, true);
    // A linked tree has the organisations limited to the region by two range fields. The other
    // kind reads them by name without a range, so CallBack() has to filter out those of other
    // regions.
    if (kind_.linked) {
        AddLevel(organisations(), AA_RO1::KOKATO.index, false, true);
        AddRange(AA_RO1::OKATO1.index, S2OKATO::OKATO1.index);
        AddRange(AA_RO1::GAI.index, S2OKATO::GAI.index);
    } else {
        AddLevel(organisations(), AA_RO1::KNAME.index, false, true);
    }
}

int OrganisationTree::CallBack(int level, int code, int argument)
{
    rt::TreeRow& row = fillingRow().shown;
    // Cells and colours are reset on each call, so nothing carries over from an earlier row. Only
    // a service tree has cells 1 and 2, which is why fillOrganisation() returns before touching
    // them otherwise.
    row.cells.assign(kind_.service ? 3 : 1, std::string());
    row.text = row.background = row.selectedText = row.selectedBackground = rt::DefaultColour;
    if (level == 0 && code == lib::treeCode::Root) {
        row.cells[0] = kind_.root;
        // Icon numbers count from 1 in the window's icon list: 4 for the root, 2 or 3 for a region
        // by whether its branch is loaded, 1 for an organisation.
        row.icon = 4;
        return 1;
    }
    if (code == lib::treeCode::FillRow && level == 1) {
        row.cells[0] = lib::clipped(regions().record(), S2OKATO::NAME.index);
        row.icon = fillingRow().loaded ? 3 : 2;
        return 0;
    }
    if (code == lib::treeCode::FillRow && level == 2) {
        fillOrganisation(row);
        return 0;
    }
    // For a filter, 1 keeps the row and 0 drops it, so a region without an organisation of the
    // tree does not appear.
    if (code == lib::treeCode::Filter && level == 1)
        return regionHoldsKind() ? 1 : 0;
    if (code == lib::treeCode::Filter && level == 2) {
        const rt::Record& r = organisations().record();
        // The ranges have already done this for a linked tree. Otherwise an organisation with
        // RO1:GAI 78 is dropped while the region with 77 is being filled.
        const bool inRegion =
            kind_.linked || r.integer(AA_RO1::GAI.index) == regions().record().integer(S2OKATO::GAI.index);
        return inRegion && kind_.belongs(organisationKind(r)) ? 1 : 0;
    }
    if (code == lib::treeCode::Update)
        return update(level, argument);
    return 2;
}

void OrganisationTree::fillOrganisation(rt::TreeRow& row)
{
    const rt::Record& r = organisations().record();
    const std::string code = lib::clipped(r, AA_RO1::OKPO.index);
    row.cells[0] = lib::clipped(r, AA_RO1::NAME.index);
    row.icon = 1;
    // Saved now, while the AA_RO1 buffer holds this row's record; filling the same position again
    // replaces the key.
    keys_[fillingRow().position] = nodeKey();
    if (!kind_.service)
        return;
    row.cells[1] = code;
    row.cells[2] = hasContract(code) ? "*" : "";
    // Calling an empty std::function would throw, so a tree without chosenWork uses 0, for which
    // doesWork() answers false.
    if (doesWork(code, kind_.chosenWork ? kind_.chosenWork() : 0)) {
        row.text = WorkText;
        row.background = WorkBackground;
        row.selectedText = WorkSelectedText;
        row.selectedBackground = WorkSelectedBackground;
    }
}

std::string OrganisationTree::nodeKey() const
{
    const rt::Record& r = organisations().record();
    std::string key = lib::clipped(r, AA_RO1::OKPO.index);
    if (kind_.service)
        return key;
    // The fixed width keeps code and name apart: code 123 is followed by eight blanks, then the
    // name. Clipping turns a blank record into an empty key, which OrganisationsWindow takes as
    // nothing to look for.
    return std::string(rt::clip(rt::fixedString(key, 11) + lib::clipped(r, AA_RO1::NAME.index)));
}

int OrganisationTree::rowOf(const std::string& key) const
{
    for (std::size_t i = 0; i < rows().size(); ++i) {
        // The level's sign does not matter here, only its depth. The result counts from 1, as the
        // window does, which leaves 0 free for "not found".
        if (std::abs(rows()[i].level) != 2)
            continue;
        const auto k = keys_.find(rows()[i].position);
        if (k != keys_.end() && k->second == key)
            return int(i) + 1;
    }
    return 0;
}

bool OrganisationTree::organisationRow(int row) const
{
    // The bounds are tested first: with row 0, row - 1 would turn into a huge unsigned index.
    return row >= 1 && row <= int(rows().size()) && std::abs(rows()[std::size_t(row - 1)].level) == 2;
}

void OrganisationTree::selectKey(const std::string& key)
{
    if (const int row = rowOf(key)) {
        // The row must be selected before FetchSelected(), which reads the current one. When the
        // key is not found, the selection stays as it was.
        window().select(list(), row);
        FetchSelected();
    }
}

bool OrganisationTree::fetchOrganisation()
{
    return organisationRow(window().choice(list())) && FetchSelected();
}

// Whether the region in the S2OKATO buffer holds an organisation of the tree: its organisations
// are read by region from the region's codes on, until another region starts. A copy of its own
// reads them, so that the tree's reading of its organisations keeps its place.
bool OrganisationTree::regionHoldsKind()
{
    const rt::Record& region = regions().record();
    rt::TableCopy& t = organisations();
    rt::TableCopy scan(t.description(), t.session());
    // If the copy cannot be opened, the region counts as holding nothing and is left out of the
    // tree.
    if (scan.open(t.path(), t.nameInFile()) != 0)
        return false;
    scan.record().clear();
    scan.record().setText(AA_RO1::OKATO1.index, region.text(S2OKATO::OKATO1.index));
    scan.record().setInteger(AA_RO1::GAI.index, region.integer(S2OKATO::GAI.index));
    if (scan.setAtBuffer(AA_RO1::KOKATO.index) != 0)
        return false;
    while (scan.next() == 0) {
        if (scan.record().integer(AA_RO1::GAI.index) != region.integer(S2OKATO::GAI.index))
            return false;
        // The first organisation that belongs settles the answer. In a tree of kind 4, a region
        // with kinds 0 and 4 is kept as soon as the second is read.
        if (kind_.belongs(organisationKind(scan.record())))
            return true;
    }
    return false;
}

// The card of a new organisation of a region (an insert below the root or a region) or of the
// organisation selected; a change or delete of a region or the root does nothing.
int OrganisationTree::update(int level, int action)
{
    if (level == 1 && action != glo::request::Insert)
        return 2;
    if (level != 1 && level != 2)
        return 2;
    // Cleared so that the new card does not start from the organisation read last. The S2OKATO
    // buffer is left alone, because the card takes the new organisation's region from it.
    if (level == 1)
        organisations().record().clear();
    // Must come before the call: the card copies GLO:MODE when it is constructed and stores it as
    // the kind of a new organisation.
    glo::process().MODE = std::to_string(kind_.kind);
    return int(callWith(kind_.card, action));
}

} // namespace region
