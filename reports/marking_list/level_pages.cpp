/*
 * Keeps one page of a level's records in rows and moves it through the reading order without
 * loading the rest. Every move positions the table or view first, at an end, at key values or at
 * the place of an edge row, and then lets fill read accepted records from there. fill calls the
 * owner's FillRow while the record is still in the buffer, joins the new rows to the page and
 * drops the surplus at the far end. reopen must succeed before a page is read, and the line,
 * reader and level are held by reference, so they must outlive the object.
 */
#include "reports/marking_list/level_pages.h"

#include "reports/executor/job_run.h"
#include "reports/formula_functions.h"
#include "runtime/data/data_view.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <iterator>

namespace reports::marking {

using executor::jobRun;

namespace {

constexpr int EndOfData = 33;

} // namespace

LevelPages::LevelPages(jobs::LineQueueEntry& line, executor::LevelReader& reader,
                       jobs::LevelQueueEntry& level, int pageRows, FillRow fill)
    : line_(line), reader_(reader), level_(level), page_(std::max(1, pageRows)), fill_(std::move(fill))
{
}

// HKEY must be a valid index into the table's keys; a level of type 2 or more without such a key
// is read through a view like the others.
bool LevelPages::keyed() const
{
    return level_.TYPE >= 2 && line_.HKEY >= 0 && reader_.table &&
           std::size_t(line_.HKEY) < reader_.table->description().keys.size();
}

rt::TableCopy& LevelPages::table() const
{
    return *reader_.table;
}

// Reading is switched off first and on again only at a successful end, so after an error the
// reader has neither a view nor the reading flag. The keyed branch leaves count_ alone, which is
// -1 until a view has been counted.
int LevelPages::reopen(const std::string& filter)
{
    rt::TableCopy& t = table();
    reader_.reading = false;
    if (reader_.view)
        reader_.view->close();
    reader_.view.reset();
    if (keyed()) {
        // The level's own reads apply its view filter record by record.
        reader_.key = line_.HKEY;
        level_.VFILTER = filter;
        // A page step reads the edge row again and then its new rows, so a page of 5 takes 6
        // records.
        t.setReadAhead(page_ + 1);
        reader_.reading = true;
        return 0;
    }
    reader_.key = -1;
    level_.VFILTER.clear();
    auto view = std::make_unique<rt::DataView>(t);
    if (!rt::blank(filter))
        view->setFilter([filter] { return !Filtr(filter).empty(); });
    std::vector<rt::ViewOrder> order;
    if (!rt::blank(line_.ORDERS) &&
        rt::parseViewOrder(t.description(), std::string(rt::clip(line_.ORDERS)), order))
        view->setOrder(std::move(order));
    view->setReadAhead(page_ + 1);
    int rc = view->open();
    if (rc == 0 && (rc = view->setStart()) == 0) {
        // The count costs one full walk of the filtered view; the second setStart brings it back
        // for the first page.
        count_ = 0;
        while (view->next() == 0)
            ++count_;
        rc = view->setStart();
    }
    if (rc != 0)
        return rc;
    reader_.view = std::move(view);
    reader_.reading = true;
    return 0;
}

void LevelPages::keyStart(bool end)
{
    if (!keyed()) {
        if (reader_.view)
            end ? reader_.view->setEnd() : reader_.view->setStart();
        return;
    }
    // The key fields from the key items; toward the end with the reverse switch.
    jobRun().reverseKeys = end;
    executor::SetKeyFields(line_.QC);
    jobRun().reverseKeys = false;
    table().setAtBuffer(line_.HKEY);
}

// The backward flag is shared by the whole run, so it holds for this one read only. False means
// that no further record was accepted.
bool LevelPages::next(bool backward)
{
    executor::JobRun& run = jobRun();
    run.backward = backward;
    executor::NextAcceptedRecord();
    run.backward = false;
    return run.recordState == 1;
}

// With a page of 5 showing r1 to r5, a forward fill from r5 that finds only r6 and r7 leaves r3 to
// r7 and returns 2. If the edge can no longer be positioned on, it returns 0 and the page stays
// unchanged.
int LevelPages::fill(bool backward, int count, const std::string& edge)
{
    if (!edge.empty()) {
        const int rc = keyed() ? table().setAtPosition(line_.HKEY, edge)
                               : (reader_.view ? reader_.view->resetTo(edge) : EndOfData);
        if (rc != 0)
            return 0;
    }
    bool skipEdge = !edge.empty();
    // The rows read join the page once, in the order shown, and push as many off its other end.
    std::vector<MarkRow>& read = read_;
    read.clear();
    while (int(read.size()) < count) {
        // The row is built inside spare_ and leaves it only once it is accepted, so a failed read
        // or a skipped edge row keeps its storage for the next turn.
        if (spare_.empty())
            spare_.emplace_back();
        MarkRow& row = spare_.back();
        if (!next(backward))
            break;
        if (keyed())
            table().position(line_.HKEY, row.place);
        else
            row.place = reader_.view->position();
        if (skipEdge) {
            skipEdge = false;
            if (row.place == edge)
                continue; // the edge row itself comes first, unless it is gone
        }
        table().position(-1, row.BRPOS);
        fill_(row);
        read.push_back(std::move(row));
        spare_.pop_back();
    }
    const int added = int(read.size());
    auto drop = [this](std::vector<MarkRow>::iterator from, std::vector<MarkRow>::iterator to) {
        spare_.insert(spare_.end(), std::make_move_iterator(from), std::make_move_iterator(to));
        rows.erase(from, to);
    };
    if (backward) {
        // Backward reading delivers the nearest row first, so the rows are reversed to stand in
        // reading order.
        rows.insert(rows.begin(), std::make_move_iterator(read.rbegin()),
                    std::make_move_iterator(read.rend()));
        if (int(rows.size()) > page_)
            drop(rows.begin() + page_, rows.end());
    } else {
        rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        if (int(rows.size()) > page_)
            drop(rows.begin(), rows.end() - page_);
    }
    return added;
}

void LevelPages::clearRows()
{
    spare_.insert(spare_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    rows.clear();
}

// With a page of 5 and only 3 rows from the position on, 2 more are read backward from the first
// of them, and current becomes 5 - 3 + 1 = 3, still the starting record. With no row forward, the
// last row is current.
void LevelPages::around(const std::function<void()>& position)
{
    clearRows();
    position();
    const int forward = fill(false, page_, {});
    if (forward < page_) {
        if (rows.empty())
            position();
        fill(true, page_ - forward, rows.empty() ? std::string() : rows.front().place);
    }
    current = forward > 0 ? int(rows.size()) - forward + 1 : int(rows.size());
}

void LevelPages::top()
{
    around([this] { keyStart(false); });
}

void LevelPages::bottom()
{
    clearRows();
    keyStart(true);
    fill(true, page_, {});
    current = int(rows.size());
}

void LevelPages::atBuffer()
{
    if (!keyed()) {
        top();
        return;
    }
    around([this] { table().setAtBuffer(line_.HKEY); });
}

void LevelPages::atPlace(const std::string& place)
{
    around([this, &place] {
        if (keyed())
            table().setAtPosition(line_.HKEY, place);
        else if (reader_.view)
            reader_.view->resetTo(place);
    });
}

void LevelPages::scrollDown()
{
    if (current < int(rows.size())) {
        ++current;
        return;
    }
    if (rows.empty() || fill(false, 1, rows.back().place) == 0)
        return;
    current = int(rows.size());
}

void LevelPages::scrollUp()
{
    if (current > 1) {
        --current;
        return;
    }
    if (!rows.empty())
        fill(true, 1, rows.front().place);
    current = rows.empty() ? 0 : 1;
}

// The bar keeps its row number while new rows come in, and drops to the last row only when nothing
// more could be read.
void LevelPages::pageDown()
{
    if (rows.empty())
        return;
    if (fill(false, page_, rows.back().place) == 0)
        current = int(rows.size());
}

void LevelPages::pageUp()
{
    if (rows.empty())
        return;
    if (fill(true, page_, rows.front().place) == 0)
        current = 1;
}

int LevelPages::readRecord(const std::string& position)
{
    return table().getAt(position);
}

// This moves the level's reading to its end and leaves rows alone. The positions have the same
// form as BRPOS, so callers can compare the two.
void LevelPages::forEachRecord(const std::function<void(const std::string&)>& each)
{
    keyStart(false);
    while (next(false))
        each(table().position(-1));
}

} // namespace reports::marking
