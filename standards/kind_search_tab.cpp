/*
 * Runs the search tab by giving a FoundList its job group, headings, pictures and control names
 * and then passing window events to it; the kind's name comes back from the first cell of the
 * highlighted row, so the name column must stay first.
 */
#include "standards/kind_search_tab.h"

#include "library/search/found_list.h"

namespace standards {

namespace ksc = kindSearchControl;

struct KindSearchTab::State {
    explicit State(rt::Window& w)
        : found(w, {.jobGroup = "0,3,0",
                    .headers = {"Наименование вида", "Код вида", "Name"},
                    .pictures = {"@s255", "@s30", "@s255"},
                    .list = ksc::Found,
                    .count = ksc::Count,
                    .find = ksc::Find,
                    .searchEntry = ksc::Text})
    {
    }
    lib::FoundList found;
};

KindSearchTab::KindSearchTab(rt::Window& w) : s_(std::make_unique<State>(w)) {}

// Defined here, where State is complete, because the unique_ptr cannot delete a type that the
// header only declares.
KindSearchTab::~KindSearchTab() = default;

std::string KindSearchTab::highlighted() const
{
    const std::vector<std::string> row = s_->found.highlighted();
    return row.empty() ? std::string() : row.front();
}

bool KindSearchTab::take(const rt::Event& ev, std::string& followed)
{
    bool moved = false;
    if (!s_->found.take(ev, moved))
        return false;
    followed = highlighted();
    return true;
}

} // namespace standards
