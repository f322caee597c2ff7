// TreeBrowse: the records of several linked tables as the levels of one tree control, level 1 at the
// top, each deeper level holding the children of a row of the level above. The class reads the
// levels depth-first, remembers which nodes the user opened, expands and contracts nodes and the
// whole tree, searches one level, and runs insert, change, view and delete through its callback.
// A procedure derives from it and overrides CallBack; it hands every event of its window to
// TakeEvent.
//
//   Tree tree(window, list, false, true, true, false);        // Init: CHILD, popup, expand all, INIEXP
//   tree.AddLevel(sections, keyKchar, false, true);            // level 1
//   tree.AddLevel(types, keyKnum, false, true);                // level 2
//   tree.AddRange(typeBukva, sectionBukva);                    // its children of the section
//   tree.INS = insert; tree.CHA = change; tree.DEL = erase;
//   while (window.next(ev)) if (tree.TakeEvent(ev)) ...;
//
// A level's children of one parent are one range of the level's key under the link values: a node
// shown contracted costs one read of its first child, and no level reads more of its table than the
// nodes shown open. A level with an order or a filter of its own reads through a view whose query
// holds the link values as equal-value conditions. A row's position is its record's place in the
// table (kept by the record, not by its key values), so a node stays open when its key changes.
#pragma once

#include "runtime/windows/window.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rt {
class ReadTransaction;
class TableCopy;
struct Event;
} // namespace rt

namespace lib {

class ListControl;

// Callback codes (CallBack's code; the level is the row's, from 1).
namespace treeCode {
constexpr int Root = 0;    // level 0, at the start of every load: nonzero wants a root row (filled)
constexpr int FillRow = 5; // a row of the level is about to be added: fill fillingRow()
constexpr int Read = 6;    // a record of the level was read into its table's buffer
constexpr int Filter = 61; // after 6: 0 skips the record
constexpr int Update = 9;  // argument: 1 insert, 2 change, 0 view, 3 delete; 1 = completed
} // namespace treeCode

// One row of the tree.
struct TreeBrowseRow {
    int level = 0;        // the record's level; negative: a contracted node with children; 0: the root
    int loaded = 0;       // 1: shown open with its children read
    std::string position; // the record's position in its level's table
    rt::TreeRow shown;    // what the callback fills for the control (code 5): texts, icon, colours;
                          // the tree sets the level and hands it to the control when the load ends
    // The procedure's own fields of the row (identifiers, marks), filled with it at code 5; they
    // start blank for every row and are never shown.
    std::vector<std::string> fields;
};

class TreeBrowse {
public:
    // TreeBrowse.Init: the tree list control of the window; child: the owner loads the tree (not its
    // first opening) and it is not refreshed on regaining the focus; popup: the right-button menu;
    // expandAll: expand all and contract all offered; initiallyExpanded: the tree opens expanded.
    TreeBrowse(rt::Window& window, int list, bool child, bool popup, bool expandAll, bool initiallyExpanded);
    virtual ~TreeBrowse();
    TreeBrowse(const TreeBrowse&) = delete;
    TreeBrowse& operator=(const TreeBrowse&) = delete;

    // A level: its table (open), the key it is read by, whether an insert starts from the selected
    // record (NOCLS), whether it allows updates, its filter expression and its order ("-F:A,+F:B";
    // blank: the key's order).
    void AddLevel(rt::TableCopy& table, int key, bool noClear, bool update, const std::string& filter = {},
                  const std::string& order = {});
    // A link of the level added last: its field childField equals the parent level's parentField.
    void AddRange(int childField, int parentField);
    // A link of the level added last to a value that is not the parent's field (a field of a level
    // further up, a window's variable): its field childField equals value() as text, asked each
    // time the level is read.
    void AddRangeValue(int childField, std::function<std::string()> value);
    // Refuses insert and delete from every road (buttons, keys, popup menu, CallUpdate answers 0):
    // the level rule of a tree that only shows at the level.
    void RefuseInsertDelete(bool refuse = true) { refuseInsertDelete_ = refuse; }
    bool refusesInsertDelete() const { return refuseInsertDelete_; }
    // The form procedure of a level (from 1): code 9 of the default callback sets GLO:REQUEST to the
    // action, runs it and answers its GLO:RESPONSE.
    void SetLevelForm(int level, std::function<void()> form);

    // The procedure's override: 2 for codes it does not handle.
    virtual int CallBack(int level, int code, int argument);
    // The procedure's override: whether the level's read and filter callbacks (6, 61) keep every
    // record for now. A node's first child is then looked for by its key values alone.
    virtual bool keepsEveryRecord(int /*level*/) { return false; }

    // Every event of the window: 1 when the tree changed or the current row was taken anew (its record
    // is in its table's buffer), else 0; after an insert, change or delete what the update returned.
    int TakeEvent(const rt::Event& event);

    // The search dialog for one level: expression names the fields searched ("clip(SMU3:NAME)").
    void SearchDialog(int button, int level, const std::string& expression, const std::string& title = {});
    void RefreshCurrent(); // remembers the current row, reloads and selects it again
    void Reload();         // reloads and selects the remembered row
    void ResetExpansion(); // reloads expanded or contracted as INIEXP says, on row 1
    void ExpandAll();
    void ContractAll();
    // Takes the selected row as current and re-reads its record with change-watching (the root row
    // clears level 1's buffer): false when the record is gone.
    bool FetchSelected();
    // Makes row (from 1) the selected row and takes it as current, as a user's choice of it does.
    void SelectRow(long row);
    // An update of the current row as the buttons ask it (1 insert, 2 change, 0 view, 3 delete).
    int CallUpdate(int action);
    void Kill();

    // ---- State the procedure reads or sets.
    int INITWIN = 0; // 2: refresh whenever the window regains the focus
    bool CHILD = false;
    int INS = 0, CHA = 0, DEL = 0, SEL = 0; // buttons (0 none)
    int EXP = 0, CON = 0;                   // expand-all and contract-all buttons
    int NOUPD = 0; // 1 no updates; 2 insert and delete hidden, change becomes a view ("Смотреть")
    bool YESPOP = false, YESEXP = false, INIEXP = false;
    int YESUPD = 0; // levels that allow updates
    long REC = 0;
    std::string SREC; // "Развернуто: 12"
    std::string DFLT; // the search filter expression
    std::string SFND; // the search text as typed
    int LVLFND = 0;   // the level searched (0 none)
    long PCUR = -1, CUR = 0;
    long NEWITEMLEV = 0; // the row to select after the next reload: its level (0 none) and position
    std::string NEWITEMPOS;
    long LOADALL = 0; // every node loaded expanded
    long REQUEST = 0; // given to the callbacks; 1 once the user selected a row
    // A load reads all its levels under one read transaction (much faster for long levels): for a
    // procedure whose callbacks only read tables it has open, and neither write nor wait.
    bool readInOneTransaction = false;

    const std::vector<TreeBrowseRow>& rows() const { return rows_; }
    TreeBrowseRow& fillingRow() { return filling_; } // the row being added (codes 0 and 5)
    int levels() const;
    rt::TableCopy& levelTable(int level); // from 1
    rt::Window& window() { return window_; }
    int list() const { return list_; }
    // Whether a node (level, position) is remembered open.
    bool remembered(int level, const std::string& position) const;

private:
    struct Level;
    struct Search;
    int load();
    int loadLevel(int n);
    int openLevel(int n);
    int nextOfLevel(int n);
    bool probe(int n);
    void startRow(int level, int loaded, const std::string& position);
    void addRow(int level, int loaded, const std::string& position);
    // Moves rows that leave the tree to the spare rows.
    void spareRows(std::vector<TreeBrowseRow>::iterator first, std::vector<TreeBrowseRow>::iterator end);
    void showRows();
    void enableButtons();
    void fetchError(int n);
    void selectByLevelPos();
    void expandNode(int row);
    void contractNode(int row);
    void select();
    void windowOpened();
    int ending();
    void setCurrent(long row);
    void copyLinks(int n);
    void findAgain(int n);

    rt::Window& window_;
    int list_;
    std::unique_ptr<ListControl> control_;
    std::vector<std::unique_ptr<Level>> levels_;
    std::set<std::pair<int, std::string>> expanded_;
    bool refuseInsertDelete_ = false;
    std::vector<std::function<void()>> levelForms_; // from level 1
    std::vector<TreeBrowseRow> rows_;
    std::vector<TreeBrowseRow> spare_;    // rows not shown now, kept for their texts' storage
    std::vector<rt::TreeRow> shown_;      // what the control was given last
    std::vector<rt::TreeRow> spareShown_; // texts' storage of rows shown once, not now
    TreeBrowseRow filling_;
    std::unique_ptr<Search> search_;
    std::unique_ptr<rt::ReadTransaction> reading_; // while a load reads in one transaction
};

} // namespace lib
