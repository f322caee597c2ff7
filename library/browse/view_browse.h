// ViewBrowse: the list of one table in a list control, the shape behind every browse of a table.
// A procedure describes its list (the table, the columns with their pictures, the sort orders with
// their keys, locators, ranges and filters, colour rules, buttons, the form to call) and hands every
// event of its window to TakeEvent. What a list adds beyond the description goes into an override of
// CallBack, with the action codes below.
//
// The list reads the table page by page around the current record, by key value (keyset reads:
// never counting or skipping rows), or loads the whole result when asked.
//
//   lib::BrowseDescription d;
//   d.list = 1; d.selectButton = 2; d.insertButton = 3; d.changeButton = 4; d.deleteButton = 5;
//   d.columns = {{kod, "@s4"}, {name, "@s255"}};        // S5:KOD, S5:NAME
//   d.orders = {{keyKnum, kod}};                         // key S5:KNUM, locator S5:KOD
//   d.form = [] { lib::callProcedure("UPS5RISK"); };     // called with GLO:REQUEST set
//   lib::ViewBrowse browse(window, risks, d);
//   rt::Event ev;
//   while (window.next(ev)) { ...; browse.TakeEvent(ev); }
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "library/browse/list_control.h"
#include "runtime/data/data_view.h"
#include "runtime/windows/window.h"

namespace rt {
class ReadTransaction;
class Record;
class TableCopy;
struct Event;
struct ViewOrder;
} // namespace rt

namespace lib {

// Callback codes.
namespace browseCode {
constexpr int Read = 6;        // every record read, before the filter
constexpr int Filter = 61;     // every record read after 6: nonzero shows it
constexpr int FillRow = 5;     // before a shown record's columns are copied into its row
constexpr int TotalsStart = 7; // the totals pass
constexpr int TotalsRow = 8;
constexpr int TotalsEnd = 81;
constexpr int Update = 9; // argument: a glo::Request; result 1 = the form completed
} // namespace browseCode

// A column: the record field it shows, through its picture.
struct BrowseColumn {
    int field = 0;       // a field of the list's table, or of the joined table `table` names
    std::string picture; // "@S20", "@N10.2", "@D6", ...; empty: the field's text as it is
    int levelField = -1; // a tree-styled column: the record field holding each cell's tree level
    // A computed column (field -1): its text as the row is read, from the record buffers (the table's
    // and those BrowseDescription::lookup filled). Its value is not put back into the record.
    std::function<std::string()> text = {};
    int table = 0; // the table of the field: 0 the list's own, n the n-th of BrowseDescription::joins
    // A flag: the cell holds a mark or nothing, and the column gives the list's text columns their
    // room first (its title in its header's tip).
    bool flag = false;
};

// A table joined to the list's table: the list reads the two as one, so that a range, a filter, the
// colours and the sort order can name the joined table's fields. Each row read fills the joined
// table's record buffer with its matching record, or clears it when there is none (an outer join).
struct BrowseJoin {
    rt::TableCopy* table = nullptr; // open, of the list's data session
    int parent = 0;                 // the table it is joined to: 0 the list's, n the n-th join
    // Each (field of the joined table, field of the parent) that must be equal.
    std::vector<std::pair<int, int>> on;
    // The joined table's key whose components are the fields of `on`, in that order: the record of
    // a row is read again through it when the list re-reads a row by its position.
    int key = 0;
    bool inner = false; // rows without a matching record are left out
};

// A range pair: key field `field` must equal value(); with no value the field stays at the value the
// record buffer holds when the range is set (that key component and those before it are fixed).
struct BrowseRange {
    int field = 0;
    std::function<std::string()> value;
};

// A sort order.
struct BrowseOrder {
    BrowseOrder() = default;
    BrowseOrder(int key, int locatorField = -1, std::string filter = {})
        : key(key), locatorField(locatorField), filter(std::move(filter))
    {
    }
    int key = 0;           // index of the key in the table's description
    int locatorField = -1; // the record field the locator types into; -1 none
    std::string filter;    // the order's filter expression (blank: none)
    // The order the rows come in, when not the key's: fields, each with "+" (ascending, the default)
    // or "-" (descending), optionally in UPPER(...) to compare without case, separated by commas:
    // "-AOC2:DN,-AOC2:N". The key still gives the range and the locator. Blank: the key's order.
    std::string viewOrder;
    // The columns the whole-result list is sorted by as rows are added: column numbers from 1,
    // negative for descending; empty keeps the key's order.
    std::vector<int> queueSort;
    std::vector<BrowseRange> range;
};

// A colour rule: for each column, the first rule whose test holds and that names the column (or
// the whole row) gives the column's colours.
struct BrowseColourRule {
    std::function<bool()> test; // looks at the table's record buffer
    int text = -1;              // Windows colour numbers, -1 the list's default
    int background = -1;
    int selectedText = -1; // while the row is the current one
    int selectedBackground = -1;
    int column = 0; // the column it colours, from 1; 0 the whole row
};

struct BrowseDescription {
    int list = 0;
    std::vector<BrowseColumn> columns; // column n of the list shows columns[n-1]
    std::vector<BrowseOrder> orders;   // numbered from 1
    std::vector<BrowseColourRule> colours;
    // Buttons (0 = none).
    int insertButton = 0, changeButton = 0, deleteButton = 0, selectButton = 0;
    // Optional text controls showing the counter ("Выбрано: 12") and the typed locator text.
    int counterControl = 0, locatorControl = 0;
    bool child = false;        // a detail list, filled by its procedure's ResetToStart
    bool loadAll = false;      // the whole result in the list instead of one page
    bool totals = false;       // run the totals pass (codes 7, 8, 81)
    bool popup = true;         // the right button opens the popup menu
    bool popupUpdates = true;  // the popup menu offers insert, change and delete
    bool copyOnInsert = false; // an insert starts from a copy of the selected record
    int sortByHeader = 0;      // 0 off, 1 on (ascending), 2 on with the direction toggled (whole result only)
    int noUpdate = 0; // 1 no updates; 2 change shows the record ("Смотреть"), no insert or delete
    // Each record read, before the filters and the callback (and the selected record re-read by
    // FetchSelected): fills the buffers of the tables its row looks up, so that computed columns,
    // filters and the search see them.
    std::function<void()> lookup;
    // In place of lookup for the records read to fill the rows and the totals while no search filter
    // is set: fills only what the rows show and what the colours, filters and callbacks of codes 5,
    // 6, 61 and of the totals (7, 8, 81) look at (the lookup tables' other fields may be blank). The
    // record FetchSelected reads and every record a search filter tests get the whole lookup.
    std::function<void()> rowLookup;
    // Tables joined to the list's table. With joins every order reads through a view: in its order
    // expression, whose terms may name the joined tables' fields ("+UPPER(BB4:NAME),+D1:PP"), or
    // in its key's fields when it has none.
    std::vector<BrowseJoin> joins;
    // The record filter of code 61 when CallBack is not overridden for it; empty shows every record.
    std::function<bool()> filter;
    // Conditions every row meets, asked as the list reads from a new start (a reset, a refresh, a
    // locate): a field of the list's table or of a joined one, equal to one of the values or to none
    // of them. With joins they are part of the view's query, so that an index serves them and the
    // rows they leave out are never read; without, each record read is tested.
    std::function<std::vector<rt::ViewCondition>()> conditions;
    // The form procedure: called with GLO:REQUEST set to the action; its GLO:RESPONSE is the result.
    std::function<void()> form;
    // Rows of a page; 0 measures the list.
    int pageRows = 0;
    // The opening, a page step, a change of order and a located record read under one read
    // transaction (much faster when each row read looks up records of other tables): for a list
    // whose lookup, filters and callbacks of codes 5, 6 and 61 only read tables it has open, and
    // neither write nor wait.
    bool readInOneTransaction = false;
    // With joins, each row read takes into the buffers only the fields of the columns, of the current
    // order (its key, locator, range and terms) and of the joins, and those of fieldsRead (table as
    // BrowseColumn::table, field) that the colours, lookup, filters and callbacks look at; the other
    // fields are blank after a read. What needs the whole record reads it again by its position, as
    // FetchSelected does.
    bool readSomeFields = false;
    std::vector<std::pair<int, int>> fieldsRead;
};

using CellStyle = rt::Window::CellStyle;

// One row of the list.
struct BrowseRow {
    std::vector<std::string> cells;  // shown texts, one per column
    std::vector<std::string> values; // the columns' field values, to restore the record buffer
    std::string position;            // the record's position in the order (its key or its view order)
    std::string record;              // with a view order: the record's own position; else blank
    double locator = 0;              // the locator field's value on the thumb scale
    std::vector<CellStyle> styles;   // colours and tree levels of the first columns; empty: none
    std::vector<int> icons;          // icons of the first columns, by number among the list's; empty: none
    // The style of column n (from 1), for the row callback (code 5) to set.
    CellStyle& style(int column)
    {
        if (column < 1)
            throw std::logic_error("list columns count from 1");
        if (styles.size() < std::size_t(column))
            styles.resize(std::size_t(column));
        return styles[std::size_t(column - 1)];
    }
    // The icon of column n (from 1), for the row callback to set (rt::setListIcon gives the list's).
    int& icon(int column)
    {
        if (column < 1)
            throw std::logic_error("list columns count from 1");
        if (icons.size() < std::size_t(column))
            icons.resize(std::size_t(column));
        return icons[std::size_t(column - 1)];
    }
};

class ViewBrowse {
public:
    // The list becomes the window's list control description.list; the table must be open.
    ViewBrowse(rt::Window& window, rt::TableCopy& table, BrowseDescription description);
    virtual ~ViewBrowse();
    ViewBrowse(const ViewBrowse&) = delete;
    ViewBrowse& operator=(const ViewBrowse&) = delete;

    // The procedure's override: 2 for every code it does not handle. The default answers code 61 by
    // the description's filter and code 9 by calling the description's form.
    virtual int CallBack(int code, int argument);

    // Every event of the window: 1 when the current row changed and the record buffer now holds it
    // (or after a refresh forced by a resize), else 0.
    int TakeEvent(const rt::Event& event);

    void SetSortOrder(int n);
    void ResetToStart();
    void ResetToCurrent();
    void Refresh();
    void RefreshAll();
    void Locate();
    void LocateAndClear();
    // A search filter expression (blank: none) and the text the user searched for; the list refills.
    void SetSearch(const std::string& expression, const std::string& text, int button = 0);
    // Makes the selected row current and re-reads its record with change-watching: false when it
    // is gone (or the list is empty).
    bool FetchSelected();
    void RestoreRecord();
    // Asks for an update (action 0..3) as the buttons do.
    void CallUpdate(int action);
    // Refuses insert and delete from every road (buttons, keys, popup menu, CallUpdate): the level
    // rule of a window that only shows at the level, or a list inside a read-only form.
    void RefuseInsertDelete(bool refuse = true) { refuseInsertDelete_ = refuse; }
    bool refusesInsertDelete() const { return refuseInsertDelete_; }

    // ---- State the procedure reads or sets.
    int INITWIN = 0;   // 2: refresh each time the window regains the focus
    int SORTORDER = 0; // from 1
    std::string LOC;   // typed locator text
    long REC = 0;      // the counter's number
    std::string SREC;  // "Выбрано: 12" / "Найдено: 3"
    std::string DFLT;  // the search filter expression
    std::string SFND;  // the search text
    int SRT = 0;       // direction of the next header sort: 0 ascending, 1 descending
    long REQUEST = 0;  // 1 once a row was selected (select mode)
    int TEKLOC = 1;    // locator column
    std::string HLOC;  // its header
    bool ORD = false;  // the thumb scale runs backwards
    double NAC = 0;    // key value at the start of the thumb scale
    double STP = 0;    // key value per thumb step
    long ITEMFILL = 0; // rows the last page fill did not find

    // The rows shown and the current one (from 1; 0 when empty).
    const std::vector<BrowseRow>& rows() const { return rows_; }
    int current() const { return curp_; }
    int pageRows() const { return curw_; }
    BrowseRow& fillingRow() { return filling_; } // the row being filled (code 5)
    int thumbPosition() const;
    rt::TableCopy& table() { return table_; }
    rt::Window& window() { return window_; }
    const BrowseDescription& description() const { return desc_; }
    ListControl& listControl() { return *list_; }

    // Text key values as numbers on the thumb scale, and back (four characters).
    static double LocatorNumber(const std::string& text);
    static std::string LocatorText(double number);

private:
    struct Fill;
    const BrowseOrder& order() const;
    bool locatorIsText() const;
    void open();
    void setRange(bool backward);
    int reopen(bool backward);
    bool inRange() const;
    bool passes();
    void lookUpRow();
    int fillPage(bool backward, int count);
    void addRow(bool backward);
    void clearRows(); // empties the list's rows, keeping their storage for the rows read next
    void styleRow();
    // Reading in the current order: through the table's key, or through the view of an order with
    // an order expression of its own (view_order.cpp).
    bool viewed() const;
    int startView(bool backward);
    int resetView(int mode, bool fresh);
    int readRow(bool backward);
    int readAt(const std::string& position);
    std::string readPosition() const;
    int getRow(const BrowseRow& row);
    // The joined tables' records of the list's record in the buffer, read again by their keys: their
    // row numbers, 0 where there is none.
    std::vector<std::int64_t> readJoined();
    void forgetReadAhead();
    rt::TableCopy& joinedTable(int table) const; // 0 the list's table, n the n-th joined one
    bool orderTerms(std::vector<rt::ViewOrder>& terms) const;
    const rt::Record& columnRecord(const BrowseColumn& column) const;
    void refill();
    void showRows();
    void showIcons(bool fresh, bool iconed);
    // Positions at the record in the buffer and refills around it (see view_browse.cpp); fresh: the
    // buffer holds the record as just read from the file, which need not be read again.
    void reset(int mode, bool fresh = false);
    void display();
    void enableButtons();
    // Makes the selected row current and reads its record again (with change-watching when
    // asked): false when it is gone or the list is empty.
    bool readSelected(bool watch);
    void computeTotals();
    // The content changed (a refill from the start, a refresh of all, a completed update, a search):
    // the totals, the counter and every order's thumb scale are computed again at the next refill.
    void contentChanged();
    // The records of the range that the list shows (its filters and code 61), counted from the start.
    long countShown();
    void setThumb();
    void scroll(const rt::Event& event);
    void typeAhead(const rt::Event& event);
    void sortByHeader();
    void locateInRows();
    void clearLocator();
    void showCounter();
    void select();
    void windowOpened();
    bool compileFilter();

    rt::Window& window_;
    rt::TableCopy& table_;
    BrowseDescription desc_;
    std::unique_ptr<ListControl> list_;
    std::vector<BrowseRow> rows_;
    BrowseRow filling_;
    std::vector<BrowseRow> spare_; // rows that left the list, kept for their storage
    // How each column's cell comes from its field, worked out once from its picture and its field.
    struct ColumnShape {
        bool text = false;     // a text field: its value is the field's text as it stands
        bool asIs = false;     // the cell is the value without its trailing blanks
        std::size_t chars = 0; // else a plain text picture: the first characters; 0 formats it
    };
    std::vector<ColumnShape> shapes_;
    int curp_ = 0, curw_ = 1;
    std::string tekpos_, highpos_, savpos_;
    int locmode_ = 1;
    bool yesnew_ = false, norset_ = false, typing_ = false;
    // The thumb scale of each order (by number less one), known once computed for the content.
    struct ThumbScale {
        bool known = false;
        bool ORD = false;
        double NAC = 0, STP = 0;
    };
    std::vector<ThumbScale> scales_;
    bool coloured_ = false;   // some row shown has cell styles of its own
    bool iconed_ = false;     // some row shown has icons
    bool descending_ = false; // the direction the whole-result rows were last sorted in
    bool refuseInsertDelete_ = false;
    struct Compiled;
    std::unique_ptr<Compiled> filter_;
    struct OrderView;
    std::unique_ptr<OrderView> view_;
    // The read transaction of a step that reads in one (readInOneTransaction); ended before a
    // message waits for the user.
    class OneRead {
    public:
        explicit OneRead(ViewBrowse& list); // begins it unless a step around has
        ~OneRead();
        OneRead(const OneRead&) = delete;
        OneRead& operator=(const OneRead&) = delete;

    private:
        ViewBrowse& list_;
        bool began_ = false;
    };
    std::unique_ptr<rt::ReadTransaction> reading_;
};

} // namespace lib
