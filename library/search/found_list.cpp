/*
 * Runs a group of search jobs and shows what they leave in the thread's memory table as a
 * read-only list with a count. The window passes its events to take(): the search button starts
 * run(), which empties the table, runs the jobs and copies the result into the list's own rows,
 * and other events go to the list. Later reads such as highlighted() use those copied rows and not
 * the memory table.
 */
#include "library/search/found_list.h"

#include "library/browse/queue_browse.h"
#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <iterator>

namespace lib {

namespace {

// The rows found: the first texts of each row of _MEMORY_, shown as they are; nothing is edited in
// place.
class FoundRows final : public QueueBrowse {
public:
    explicit FoundRows(std::size_t columns) : columns_(columns) {}
    int CallBack(int) override { return 0; }

    void load()
    {
        rows.clear();
        const MemoryTable& m = memoryTable(0);
        for (std::size_t i = 0; i < m.size(); ++i) {
            const auto& texts = m.row(i).text;
            // Takes no more texts than a row has: with 3 headers the first 3 are copied, and more
            // headers than texts gives just the texts there are.
            const std::size_t n = std::min(columns_, std::size(texts));
            rows.emplace_back(std::begin(texts), std::begin(texts) + std::ptrdiff_t(n));
        }
    }

    QueueRows rows;

private:
    std::size_t columns_;
};

} // namespace

struct FoundList::State {
    // d must stay declared before found: members are initialized in declaration order, and found
    // takes its column count from d after the description was moved there.
    State(rt::Window& window, FoundListDescription description)
        : w(window), d(std::move(description)), found(d.headers.size())
    {
    }
    rt::Window& w;
    FoundListDescription d;
    FoundRows found;
    int list = 0, count = 0, find = 0, locator = 0;
};

FoundList::FoundList(rt::Window& w, FoundListDescription description)
    : s_(std::make_unique<State>(w, std::move(description)))
{
    const FoundListDescription& d = s_->d;
    s_->list = w.addList(d.headers, d.list);
    if (!d.locator.empty())
        s_->locator = w.addLabel("", d.locator);
    w.addLabel("Найдено:");
    w.sameLine();
    s_->count = w.addLabel("0", d.count);
    if (!d.searchEntry.empty()) {
        w.addEntry("@s100", d.searchEntry);
        w.sameLine();
    }
    s_->find = w.addButton("Найти", d.find);
    if (!d.findIcon.empty())
        w.setIcon(s_->find, d.findIcon);
    s_->found.Init(w, s_->list, s_->found.rows, d.pictures);
}

FoundList::~FoundList()
{
    s_->found.Kill();
}

int FoundList::listControl() const
{
    return s_->list;
}

std::vector<std::string> FoundList::highlighted() const
{
    const int at = s_->w.choice(s_->list);
    // The choice counts from 1: with 5 rows, 2 gives rows[1], while 0 or 6 gives an empty result.
    if (at < 1 || std::size_t(at) > s_->found.rows.size())
        return {};
    std::vector<std::string> row;
    for (const std::string& text : s_->found.rows[std::size_t(at - 1)])
        row.emplace_back(rt::clip(text));
    return row;
}

// Clears the results, runs the search jobs, shows what they found from its first row, sorted by the
// first column, and focuses the list.
void FoundList::run()
{
    // Emptied before the jobs run, so that rows of the previous search cannot mix with the new
    // ones; the list is redrawn empty for the same reason.
    memoryTable(0).clear();
    s_->found.rows.clear();
    s_->found.Display();
    RunJobs("SELEXEC", s_->d.jobGroup);
    s_->found.load();
    s_->found.Reset();
    s_->w.setText(s_->count, std::to_string(s_->found.rows.size()));
    s_->w.select(s_->list);
}

bool FoundList::take(const rt::Event& ev, bool& followed)
{
    followed = false;
    if (ev.number == rt::event::Accepted && ev.control == s_->find) {
        run();
        // A search that finds nothing is still the tab's event, but there is no row for the window
        // to follow.
        followed = !s_->found.rows.empty();
        return true;
    }
    followed = s_->found.TakeEvent(ev) == 1;
    // Refreshed even when the row did not change, because the typed text can differ without that.
    // The control number stays 0 when the description names no locator.
    if (s_->locator)
        s_->w.setText(s_->locator, rt::firstChars(s_->found.LOC, std::size_t(s_->d.locatorWidth)));
    return followed;
}

} // namespace lib
