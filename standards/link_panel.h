// A link panel: the links of one master record (a department, a position, a device kind) beside
// the full list of candidates, with an add button and a remove button that write the link table at
// once, each in its own short transaction. The window owns the master and tells the panel when it
// changes; the panel owns the two lists.
#pragma once

#include "data/directory/open_tables.h"
#include "library/browse/view_browse.h"
#include "library/recordops/record_access.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace rt {
class TableCopy;
struct Event;
class Window;
} // namespace rt

namespace standards {

struct LinkPanelHooks {
    // Fills the link table's record from the master and the candidate the candidate table's
    // buffer holds; false adds nothing (the candidate cannot be linked).
    std::function<bool(rt::TableCopy& link)> fillLink;
    bool askBeforeRemove = true;   // "Удалить?" captioned "Подтвердите"
    bool throughRoutine = false;   // remove through the table's delete routine (which may refuse)
    bool centreOnly = true;        // away from exactly "CENTER" the buttons are hidden and write nothing
    std::function<void()> changed; // after a link was added or removed
    // After the question, with the link in its buffer: what goes with the removal (false stops it).
    std::function<bool()> beforeRemove;
    std::function<void()> followLinked; // a new current row of the links list, its record in the buffer
    // For candidates that are not a list of the panel (a tree): takes the chosen candidate into its
    // buffer, false when there is none that can be linked.
    std::function<bool()> choose;
    // "Найти" over the candidate list: its button and the expression searched.
    int findButton = 0;
    std::string findOver;
};

class LinkPanel {
public:
    LinkPanel(rt::Window& w, rt::TableCopy& links, lib::BrowseDescription linked, rt::TableCopy& candidates,
              lib::BrowseDescription candidateList, int addButton, int removeButton, LinkPanelHooks hooks);
    // Candidates chosen elsewhere (hooks.choose).
    LinkPanel(rt::Window& w, rt::TableCopy& links, lib::BrowseDescription linked, int addButton,
              int removeButton, LinkPanelHooks hooks);
    ~LinkPanel();
    LinkPanel(const LinkPanel&) = delete;
    LinkPanel& operator=(const LinkPanel&) = delete;

    // Every event of the window; true when it was one of the panel's buttons.
    bool take(const rt::Event& ev);
    // The first event of the window: the level rule.
    void windowShown();
    // A new master: the links from the start, the candidates redrawn.
    void restart();
    lib::ViewBrowse& linked() { return *linked_; }
    lib::ViewBrowse& candidates() { return *candidates_; } // only with a candidate list
    bool mayWrite() const;

private:
    void add();
    void remove();
    void refreshCandidates();
    bool takeLists(const rt::Event& ev);

    rt::Window& w_;
    rt::TableCopy& links_;
    int add_, remove_;
    LinkPanelHooks hooks_;
    std::unique_ptr<lib::ViewBrowse> linked_, candidates_;
};

using data::OpenTables;

rt::TableCopy& openedTable(const char* label);
using lib::fieldOf;
using lib::keyOf;

// A workplace code whose third and fourth digits are "00" heads a group of workplaces.
bool isHeadingWorkplace(std::int64_t code);
// One field's values over a whole table, read by a key; the table's buffer stays as it was.
std::set<long> codesOf(rt::TableCopy& t, const char* key, const char* field);
// Makes d the list of a master record's links: in the key, ranged on the field holding the master's
// code, loaded whole and sorted by the columns `sort` (from 1), with no updates of its own (the
// window's buttons write the links).
void listLinksOf(lib::BrowseDescription& d, rt::TableCopy& links, const char* key, const char* field,
                 std::function<long()> code, std::vector<int> sort = {1});
// The values of field `collect` in the records whose first key component `first` equals value, read
// in the key (the buffer kept as it was).
std::set<long> codesWith(rt::TableCopy& t, const char* key, const char* first, long value,
                         const char* collect);

// The workplaces a record links to: a link table of the record's code and the workplace, ranged on
// the code, with BB3's name read for each row (columns: workplace, name, and the code when asked).
struct WorkplaceLinkSetup {
    int list = 0;
    rt::TableCopy* links = nullptr;
    const char* codeField = "";
    const char* workplaceField = "";
    const char* key = "";
    std::function<int()> code;
    bool showCode = false;
};
lib::BrowseDescription workplaceLinkList(const WorkplaceLinkSetup& setup, rt::TableCopy& workplaces);
// All workplaces but the headings, by code: code and name.
lib::BrowseDescription workplaceCandidateList(int list, rt::TableCopy& workplaces);

// "Найти" over a list: the search dialog, then the list filtered by what was asked.
void findIn(lib::ViewBrowse& list, const std::string& over, int button);
// Runs a link window on the update form's frame until take answers true (or the window closes);
// focus names the control that has the focus first. The caller's response is 1 when take set
// GLO:RESPONSE to 1 (a record selected) before answering true, else 2.
void runLinkWindow(rt::Window& w, const char* focus, const std::function<bool(const rt::Event&)>& take);

// Writes one link record in a transaction of one second, filled by fill on a cleared buffer: 0 done,
// LinkRefused when fill answered false, 40 the link exists already (both rolled back, no message),
// else the error after its warning.
inline constexpr int LinkRefused = -2;
int writeLink(rt::TableCopy& links, const std::function<bool(rt::TableCopy&)>& fill);
// Runs write in a transaction of `seconds` (one unless asked) on the table: 0 commits; LinkRefused rolls back
// silently; 40 (a duplicate) rolls back without a message; any other error rolls back after the
// warning. Returns what write returned (or the transaction's error).
int writeInTransaction(rt::TableCopy& table, const std::function<int(rt::TableCopy&)>& write,
                       int seconds = 1);
// Deletes the link record the table's buffer holds in a transaction of one second.
int eraseLink(rt::TableCopy& links);

} // namespace standards
