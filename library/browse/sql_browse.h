// SqlBrowse: the list class for rows that come from an SQL server through ODBC instead of the
// system's own tables. It shows one page of a result read whole (lib::sql::Recordset) in a list
// control and lets the user page with the keyboard, the wheel and the thumb, position by typing
// (the locator), sort by a column header, narrow the rows with a search text or a built condition,
// expand and contract a tree column, move a row up or down, call a form for insert, change, delete
// or view, and hand the chosen row back. A procedure derives from it, overrides CallBack and hands
// every event of its window to TakeEvent:
//
//   struct Rows : lib::SqlBrowse { using SqlBrowse::SqlBrowse; int CallBack(int c, int a) override; };
//   Rows b(window, list, false, false, &request, true, true, "SRV,BASE", "");   // Init
//   b.AddColumn("KOD", &kod, 1);                                              // list column 1
//   b.AddColumn("NAME", &name, 2);
//   b.SEL = select; b.INS = insert; b.CHA = change; b.DEL = erase;
//   while (window.next(ev)) b.TakeEvent(ev);                                  // CallBack(1) sets SSQL
//
// What the user types (the locator, a search) reaches the recordset's find and filter as literals,
// never as part of a statement; a search that goes into the select text goes only through the
// search dialog's quoting.
#pragma once

#include "runtime/windows/window.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
struct Event;
}

namespace lib {
namespace sql {
class Recordset;
}

class ListControl;

// Callback codes.
namespace sqlBrowseCode {
constexpr int Select = 1;  // just before the select runs: the procedure sets SSQL
constexpr int Opened = 2;  // after the select was run or requeried
constexpr int FillRow = 5; // the display row is about to be filled from the variables
constexpr int Read = 6;    // a recordset row was read into the bound variables
constexpr int Update = 9;  // argument: 0 view, 1 insert, 2 change, 3 delete; 1 completed, 99 row gone
constexpr int RowGone = 99;
} // namespace sqlBrowseCode

// Program events the browse posts to its own list.
namespace sqlBrowseEvent {
constexpr int Repage = 1037;
constexpr int Requery = 1038;
} // namespace sqlBrowseEvent

// A list column bound to a recordset column (LST). The first eight texts are what the condition
// builder takes.
struct SqlBrowseColumn {
    std::string NAMSQL; // the recordset name while the list shows it, '' for a hidden column
    std::string HEAD, OPR, VL, OPR2, VL2, FRM;
    int TYP = 0;
    std::string ASC; // " ASC" or " DESC" while this column is the sort, else blank
    std::string NAM; // recordset column name in capitals, or its number
    int QE = 0;      // the list column (from 1) showing it; 0 none
    std::string* FI = nullptr; // the variable that receives the value; nullptr none
};

// A recordset column (LVL), rebuilt at each open.
struct SqlBrowseField {
    std::string VL;  // value in the current row
    std::string NAM; // name in capitals; its number from 1 when it has none
    int TYP = 0;
    std::string CM; // the quote character of its literals: "'" or ''
    long LN = 0, MLN = 0;
    int DC = 0;
};

// A field of a row move (LMV), filled by the procedure.
struct SqlMoveField {
    std::string* FI = nullptr; // the variable bound to the field; it takes the neighbour's value
    std::string NAM;           // column name or number
    bool MV = false;           // an order field whose values are swapped; else one identifying the row
};

// One row of the page: the list's texts, the styles (colours, tree level) and icons (numbers of the
// list's icons, 0 none) of its cells, and its key (the key column's value).
struct SqlBrowseRow {
    std::vector<std::string> cells;
    std::vector<rt::Window::CellStyle> styles;
    std::vector<int> icons;
    std::string key;
};

class SqlBrowse {
public:
    // Init: child (a detail list), the list control, loadAll (every row in the list at once), the
    // caller's selection variable (set to 1 by the select button; may be nullptr), popup, updates,
    // the connection description and the command kind ("TXT", "TAB", "SP", blank or a triple).
    SqlBrowse(rt::Window& window, int list, bool child, bool loadAll, long* request, bool popup, bool updates,
              std::string_view connection, std::string_view kind);
    virtual ~SqlBrowse();
    SqlBrowse(const SqlBrowse&) = delete;
    SqlBrowse& operator=(const SqlBrowse&) = delete;

    // The procedure's override (codes above); the default answers 0.
    virtual int CallBack(int code, int argument);

    // A column by name or number, the variable that receives its value and the list column (from 1,
    // 0 none) that shows it.
    void AddColumn(std::string_view name, std::string* variable, int listColumn);
    void SetNumberLocator(std::string_view column);
    // Every event of the window: 1 when it consumed a new selection of the list, else 0.
    int TakeEvent(const rt::Event& event);
    // kind 1 search text over the text columns, 2 search text in the select's syntax, 3 the condition
    // builder, 4 the expression given; control: the button that started it; treeColumn: the list
    // column whose tree display is off while a search filter is in force (0 none). 1 when a new
    // filter took effect.
    int SetFilter(int kind, int control, int treeColumn, const std::string& fields, const std::string& text);
    void FetchSelected();
    std::string ColumnValue(std::string_view column, std::string_view quote) const;
    void Requery();
    void Reset();
    void Kill();
    // A row move as the buttons UP and DW ask it: direction -1 up, 1 down.
    void MoveRow(int direction);
    // An update of the highlighted row as the buttons ask it (0 view, 1 insert, 2 change, 3 delete).
    void CallUpdate(int action);
    void ExpandAll();
    void ContractAll();

    // ---- State the procedure reads or sets.
    int INITWIN = 0; // 0 not opened, 1 opened; 2 requery whenever the window gains the focus
    int WINBR = 0;   // a failed open neither shows a message nor closes the window
    int YESSORT = 0; // header click sorts: 0 never, 1 ascending only, 2 toggled
    int YESEDIT = 0;
    std::string LOCATOR;  // the value the locator searches for
    std::string LOC;      // characters typed so far
    std::string OFLT;     // the fixed filter
    std::string SSQL;     // the select text (SQL, table or procedure)
    std::string HLOC;     // header of the locator column
    std::string NUMLOC;   // the key column
    std::string TEKLOC;   // the locator column
    std::string SFND;     // the last search text
    std::string DFLT;     // the search filter in force ('' none)
    int SQLFLT = 0;       // 1: the select text holds "?" and filters go into it
    bool LALL = false, CHILD = false, YESUPD = false, YESPOP = false, YESEXP = false, INIEXP = false;
    int INS = 0, CHA = 0, DEL = 0, SEL = 0, EXP = 0, CON = 0, UP = 0, DW = 0; // buttons (0 none)
    int NOUPD = 0;     // 1 view only; 2 view only with the change button "Смотреть"
    int TREE = 0;      // the list column shown as a tree (0 none); its level in each row's style
    long SCRMOVE = 0;  // the pending page move
    long SAVPOS = 0;   // the row last announced
    long TEKPOS = 0;   // the current row, from 1
    long REC = 0;      // rows; -1 after a failed open
    std::string SREC;  // "Выбрано: 12" / "Найдено: 3"
    long CURP = 0;     // the highlighted row of the page, from 1
    long CURW = 1;     // rows of a page
    int LOCMODE = 0;   // 0 the first row not below LOCATOR, 1 the row equal to it
    int PAGEROWS = 0;  // rows of a page when not measured from the list (0 measures)
    std::string PROVIDER, CONN, COMM, TYP, STYP; // the pooled connection's provider, the description,
                                                 // the command opened, the kind, the options triple
    long CNN = 0;       // the pooled connection
    std::string TAB;    // the table whose rows are moved
    bool NORSET = false; // 1: the result is open and a re-page only counts
    std::vector<SqlBrowseColumn> LST;
    std::vector<SqlBrowseField> LVL;
    std::vector<SqlMoveField> LMV;

    const std::vector<SqlBrowseRow>& rows() const { return rows_; }
    SqlBrowseRow& fillingRow() { return filling_; } // the row being filled (code 5)
    sql::Recordset& recordset();
    rt::Window& window() { return window_; }
    int list() const { return list_; }
    ListControl& listControl() { return *control_; }
    int thumb() const;

private:
    bool open();
    void count();
    std::string recordsetFilter() const;
    void readColumns();
    void firstOpen();
    void repage();
    void loadPage(long first);
    void readRow();
    void showRows();
    void afterRepage();
    void enableButtons();
    void locate();
    void relocate();
    void sortByHeader();
    void scroll(int step);
    void select();
    void clearLocator();
    void applyFilter(int control, int treeColumn);
    // One row's node opened or closed by the list (row of the page, from 1): its level's sign.
    void expandRow(int row, bool expand);
    int fieldIndex(std::string_view name) const;
    void windowOpened();
    void readValues();

    rt::Window& window_;
    int list_;
    long* request_;
    std::unique_ptr<ListControl> control_;
    std::unique_ptr<sql::Recordset> recordset_;
    std::vector<SqlBrowseRow> rows_;
    SqlBrowseRow filling_;
    long first_ = 1;
    bool typing_ = false, yesnew_ = false;
    bool treeOff_ = false;
    std::set<std::string> contracted_; // keys of the tree's contracted nodes
    std::size_t iconColumns_ = 0;      // columns that showed icons so far
};

} // namespace lib
