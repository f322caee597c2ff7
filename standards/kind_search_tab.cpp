#include "standards/kind_search_tab.h"

#include "library/browse/queue_browse.h"
#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace standards {

namespace ksc = kindSearchControl;

namespace {

// The found kinds: the first three texts of each row of _MEMORY_, shown as they are.
class FoundKinds final : public lib::QueueBrowse {
public:
    int CallBack(int) override { return 0; } // nothing is edited in place

    void load()
    {
        rows.clear();
        const lib::MemoryTable& m = lib::memoryTable(0);
        for (std::size_t i = 0; i < m.size(); ++i)
            rows.push_back({m.row(i).text[0], m.row(i).text[1], m.row(i).text[2]});
    }

    lib::QueueRows rows;
};

} // namespace

struct KindSearchTab::State {
    explicit State(rt::Window& window) : w(window) {}
    rt::Window& w;
    FoundKinds found;
    int list = 0, text = 0, count = 0, find = 0;
};

KindSearchTab::KindSearchTab(rt::Window& w) : s_(std::make_unique<State>(w))
{
    s_->list = w.addList({"Наименование вида", "Код вида", "Name"}, ksc::Found);
    w.addLabel("Найдено:");
    w.sameLine();
    s_->count = w.addLabel("0", ksc::Count);
    s_->text = w.addEntry("@s100", ksc::Text);
    w.sameLine();
    s_->find = w.addButton("Найти", ksc::Find);
    s_->found.Init(w, s_->list, s_->found.rows, {"@s255", "@s30", "@s255"});
}

KindSearchTab::~KindSearchTab()
{
    s_->found.Kill();
}

std::string KindSearchTab::highlighted() const
{
    const int at = s_->w.choice(s_->list);
    if (at < 1 || std::size_t(at) > s_->found.rows.size() || s_->found.rows[std::size_t(at - 1)].empty())
        return {};
    return std::string(rt::clip(s_->found.rows[std::size_t(at - 1)][0]));
}

// Clears the results, runs the search jobs, shows what they found and focuses the list.
void KindSearchTab::run()
{
    lib::memoryTable(0).clear();
    s_->found.rows.clear();
    s_->found.Display();
    lib::RunJobs("SELEXEC", "0,3,0");
    s_->found.load();
    s_->found.Display();
    s_->w.setText(s_->count, std::to_string(s_->found.rows.size()));
    s_->w.select(s_->list);
}

bool KindSearchTab::take(const rt::Event& ev, std::string& followed)
{
    if (ev.number == rt::event::Accepted && ev.control == s_->find) {
        run();
        followed = highlighted();
        return true;
    }
    if (s_->found.TakeEvent(ev) == 1) {
        followed = highlighted();
        return true;
    }
    return false;
}

} // namespace standards
