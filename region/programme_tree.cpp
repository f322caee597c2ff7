/*
 * Builds and fills the trees of regional and agency programmes, and holds the small helpers for
 * texts, tests and colours that programme rows need. The constructor declares the levels, and the
 * base class then calls CallBack() for the root, for filtering and for filling each row.
 * CallBack() takes its data from the thread's shared table buffers, so the record of a level must
 * be in its buffer when that level is handled. What differs between the windows comes in through
 * ProgrammeTreeKind, partly as functions that are asked again at every filtering.
 */
#include "region/programme_tree.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA_R1.h"
#include "data/tables/FIN3.h"
#include "data/tables/FIN3V.h"
#include "data/tables/S11OKOGU.h"
#include "library/recordops/record_access.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/decimal.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <cstdlib>

namespace region {

namespace {

constexpr int Silver = 0xC0C0C0, Red = 0x0000FF;

} // namespace

rt::TableCopy& programmes()
{
    return data::threadTable(FIN3::table.number);
}

rt::TableCopy& programmeItems()
{
    return data::threadTable(FIN3V::table.number);
}

rt::TableCopy& regionsTable()
{
    return data::threadTable(AA_R1::table.number);
}

rt::TableCopy& agencies()
{
    return data::threadTable(S11OKOGU::table.number);
}

std::string programmeDate(long day)
{
    return day == 0 ? std::string() : rt::formatValue(std::to_string(day), "@d6.b");
}

std::string programmeAmount(const rt::Decimal& amount, bool twoDecimals)
{
    return twoDecimals ? amount.toFixed(2) : amount.toString();
}

std::string programmeName(const rt::Record& record, int levelField, int nameField)
{
    // The level is held between 0 and 40: level 2 gives six blanks, level 50 gives 120, and a
    // negative one gives none instead of turning into a huge length.
    const long level = std::clamp<long>(long(record.integer(levelField)), 0, 40);
    return std::string(std::size_t(level) * 3, ' ') + lib::clipped(record, nameField);
}

long agencyOwner(const rt::Record& agency)
{
    // Leading zeros drop out, so "00123" gives 123; a blank code gives 0.
    return std::strtol(lib::clipped(agency, S11OKOGU::OKOGU.index).c_str(), nullptr, 10);
}

bool programmeDeleted()
{
    return !lib::clipped(programmes().record(), FIN3::DEL.index).empty();
}

bool programmeChoosable()
{
    return programmes().record().integer(FIN3::NS.index) == 0;
}

void colourProgramme(rt::TreeRow& row)
{
    if (!programmeChoosable())
        row.background = Silver;
    else if (programmeDeleted())
        row.text = Red;
}

// The order of the AddLevel calls fixes the level numbers that CallBack() tests: owner 1,
// programme 2, item 3. The kind is moved into kind_, so the body must read kind_ and not the
// parameter.
ProgrammeTree::ProgrammeTree(rt::Window& w, int tree, ProgrammeTreeKind kind)
    : lib::TreeBrowse(w, tree, false, true, false, true), kind_(std::move(kind))
{
    if (kind_.agencies) {
        AddLevel(agencies(), S11OKOGU::KKOD.index, false, true);
        // The owner is the agency's code read as a number, which no key link can express: each
        // agency's programmes are picked by the filter.
        AddLevel(programmes(), FIN3::KPP.index, false, true);
        return;
    }
    AddLevel(regionsTable(), kind_.byCode ? AA_R1::KKOD.index : AA_R1::KNAME.index, false, true);
    AddLevel(programmes(), FIN3::KPP.index, false, true);
    AddRange(FIN3::R.index, AA_R1::GAI.index);
    if (kind_.items) {
        AddLevel(programmeItems(), FIN3V::KCOD.index, false, true);
        // Items are tied by owner and code together, because programme codes are numbered within
        // each owner and the same code can occur under several.
        AddRange(FIN3V::R.index, FIN3::R.index);
        AddRange(FIN3V::COD.index, FIN3::COD.index);
    }
}

int ProgrammeTree::levelOf(long row) const
{
    // Rows count from 1, so 0 or a row past the end gives level 0, which callers take as no
    // programme.
    if (row < 1 || row > long(rows().size()))
        return 0;
    // A row's level may carry a minus sign; only its size tells the depth.
    return std::abs(rows()[std::size_t(row - 1)].level);
}

int ProgrammeTree::CallBack(int level, int code, int argument)
{
    rt::TreeRow& row = fillingRow().shown;
    if (code == lib::treeCode::Root || code == lib::treeCode::FillRow) {
        // Texts and colours are reset before each fill, so nothing set for an earlier row can
        // remain. The fifth cell exists only with kind_.comment, the same condition under which it
        // is written below.
        row.cells.assign(kind_.comment ? 5 : 4, std::string());
        row.text = row.background = row.selectedText = row.selectedBackground = rt::DefaultColour;
    }
    if (level == 0 && code == lib::treeCode::Root) {
        if (kind_.root.empty())
            return 0;
        row.cells[0] = kind_.root;
        return 1;
    }
    if (code == lib::treeCode::Filter) {
        if (level == 1)
            return !kind_.ownerKept || kind_.ownerKept() ? 1 : 0;
        if (level != 2)
            return 1;
        // For agencies this comparison does the work that AddRange does for regions; without it
        // every agency would show all the programmes.
        if (kind_.agencies &&
            programmes().record().integer(FIN3::R.index) != agencyOwner(agencies().record()))
            return 0;
        // With no showDeleted function given, deleted programmes stay hidden.
        return !programmeDeleted() || (kind_.showDeleted && kind_.showDeleted()) ? 1 : 0;
    }
    if (code == lib::treeCode::FillRow) {
        if (level == 1) {
            row.cells[0] = kind_.agencies ? lib::clipped(agencies().record(), S11OKOGU::NAME.index)
                                          : lib::clipped(regionsTable().record(), AA_R1::NAME.index);
        } else if (level == 2) {
            const rt::Record& p = programmes().record();
            row.cells[0] = programmeName(p, FIN3::LVL.index, FIN3::NAME.index);
            row.cells[1] = programmeDate(long(p.integer(FIN3::DN.index)));
            row.cells[2] = programmeDate(long(p.integer(FIN3::DK.index)));
            row.cells[3] = programmeAmount(p.decimal(FIN3::OBF.index), kind_.twoDecimals);
            if (kind_.comment)
                row.cells[4] = lib::clipped(p, FIN3::COMM.index);
            colourProgramme(row);
        } else if (level == 3) {
            // Items share the programme's columns: quantity, price and sum stand where the two
            // dates and the funding volume do. Their amounts are shown without twoDecimals,
            // whatever the kind says.
            const rt::Record& i = programmeItems().record();
            row.cells[0] = lib::clipped(i, FIN3V::NAME.index);
            row.cells[1] = std::to_string(i.integer(FIN3V::KOL.index));
            row.cells[2] = programmeAmount(i.decimal(FIN3V::CENA.index));
            row.cells[3] = programmeAmount(i.decimal(FIN3V::SUMM.index));
        }
        return 0;
    }
    // A tree given no update function answers 0 and changes nothing.
    if (code == lib::treeCode::Update)
        return kind_.update ? kind_.update(level, argument) : 0;
    return 2;
}

} // namespace region
