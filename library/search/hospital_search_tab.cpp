/*
 * Adds a search tab to a window, runs one fixed job group and lists the hospitals found in the
 * memory table. The calls have an order: open() binds the list before search() or chosen() is
 * used, and close() releases it. search() copies the job's rows into the tab's own rows, and
 * chosen() hands out one of these.
 */
#include "library/search/hospital_search_tab.h"

#include "library/browse/queue_browse.h"
#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"
#include "runtime/windows/window.h"

namespace lib {

namespace {

// The found hospitals of the memory table M_, read only: its five columns, row by row.
class FoundRows final : public QueueBrowse {
public:
    int CallBack(int) override { return 0; } // no cell is edited in place

    void load()
    {
        rows.clear();
        const MemoryTable& m = memoryTable(0);
        for (std::size_t i = 0; i < m.size(); ++i)
            rows.push_back(
                {m.row(i).text[0], m.row(i).text[1], m.row(i).text[2], m.row(i).text[3], m.row(i).text[4]});
    }

    QueueRows rows;
};

} // namespace

struct HospitalSearchTab::State {
    explicit State(rt::Window& window) : w(window) {}
    rt::Window& w;
    int tab = 0, list = 0, find = 0, locator = 0, count = 0;
    FoundRows found;
};

HospitalSearchTab::HospitalSearchTab(rt::Window& w, int sheet, std::vector<std::string> headers,
                                     int hiddenColumn)
    : s_(std::make_unique<State>(w))
{
    using K = rt::ControlKind;
    s_->tab = w.addTab(sheet, "Поиск", "?TAB2");
    w.into(s_->tab);
    s_->list = w.add({K::List, "?Q:FM", "", {}, std::move(headers)});
    if (hiddenColumn != 0)
        w.setColumnHidden(s_->list, hiddenColumn, true);
    s_->find = w.add({K::Button, "?BREF:2", "Найти"});
    s_->locator = w.add({K::Label, "?ED21:LOC", ""});
    w.add({K::Label, "?STRING3", "Найдено:"});
    s_->count = w.add({K::Label, "?ED21:REC", ""});
    w.into(0);
}

// Defined here because State is complete only in this file, which unique_ptr needs to delete it.
// The destructor does not call Kill itself; close() does.
HospitalSearchTab::~HospitalSearchTab() = default;

int HospitalSearchTab::tab() const
{
    return s_->tab;
}

int HospitalSearchTab::findButton() const
{
    return s_->find;
}

void HospitalSearchTab::open()
{
    // One picture for each of the five texts that load() copies; a hidden column keeps its place
    // in this list.
    s_->found.Init(s_->w, s_->list, s_->found.rows, {"@S255", "@S150", "@S60", "@S40", "@S40"});
}

void HospitalSearchTab::close()
{
    s_->found.Kill();
}

void HospitalSearchTab::search()
{
    FoundRows& found = s_->found;
    // The old rows go first, then the job runs, then load() copies: load() takes whatever the
    // memory table holds at that moment.
    found.Clear();
    RunJobs("SELEXEC", "0,5,0");
    found.load();
    found.Display();
    s_->w.setText(s_->count, std::to_string(found.rows.size()));
    s_->w.setText(s_->locator, found.LOC);
    s_->w.select(s_->list);
}

// Returns a pointer into the tab's rows, not a copy. It holds only until those rows change, at the
// latest with the next search(), so a caller that needs the texts longer must copy them. The
// result is nullptr when the list did not take the event or no valid row is chosen.
const std::vector<std::string>* HospitalSearchTab::chosen(const rt::Event& ev)
{
    FoundRows& found = s_->found;
    if (!found.TakeEvent(ev))
        return nullptr;
    s_->w.setText(s_->locator, found.LOC);
    const int row = s_->w.choice(s_->list);
    if (row < 1 || row > int(found.rows.size()))
        return nullptr;
    return &found.rows[std::size_t(row - 1)];
}

} // namespace lib
