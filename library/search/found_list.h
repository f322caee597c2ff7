// The "Поиск" tab of a list window: "Найти" runs the search jobs of one group of the job list (the
// user picks the job), which fill the thread's memory table _MEMORY_ with what they found; the tab's
// list shows the first texts of each row, "Найдено:" counts them, and the window follows the row
// the user highlights (the register, the device kinds).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rt {
struct Event;
class Window;
} // namespace rt

namespace lib {

struct FoundListDescription {
    std::string jobGroup;              // the job list's group the search jobs stand in: "0,4,0"
    std::vector<std::string> headers;  // column n shows the memory table's text n of each row
    std::vector<std::string> pictures; // one per column
    // Control names: the list, the count after "Найдено:", the button "Найти".
    std::string list, count, find;
    // Not empty: a text showing what the user has typed ahead in the list, this wide.
    std::string locator;
    int locatorWidth = 20;
    // Not empty: an entry beside "Найти" (the search text the jobs may read).
    std::string searchEntry;
    // Not empty: the picture of "Найти".
    std::string findIcon;
};

class FoundList {
public:
    // Builds the controls where the window adds controls now.
    FoundList(rt::Window& w, FoundListDescription description);
    ~FoundList();
    FoundList(const FoundList&) = delete;
    FoundList& operator=(const FoundList&) = delete;

    // Every event of the window; true when it was the tab's. `followed` is set to true when the
    // highlighted row changed (a search ran or the user moved): highlighted() gives its texts.
    bool take(const rt::Event& ev, bool& followed);
    // The texts of the highlighted row; empty when there is none.
    std::vector<std::string> highlighted() const;
    int listControl() const;

private:
    void run();

    struct State;
    std::unique_ptr<State> s_;
};

} // namespace lib
