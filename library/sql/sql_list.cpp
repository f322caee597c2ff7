#include "library/sql/sql_list.h"

#include "library/browse/list_actions.h"
#include "library/browse/sql_browse.h"
#include "library/dialogs/job_state.h"
#include "library/dictionary/mark_list.h"
#include "library/forms/window_shape.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/sql/connection_string.h"
#include "library/sql/list_row.h"
#include "library/sql/marking_result.h"
#include "library/sql/recordset.h"
#include "library/windows/event_table.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>

namespace lib::sql {
namespace {

constexpr int MaxColumns = 24;
constexpr int Highlight = 12632256;             // the background of a row that cannot be chosen
constexpr const char* WindowIcon = "~LIST.ICO"; // the window's icon when the style asks for one

HandleTables& handleTables()
{
    static HandleTables resolve;
    return resolve;
}

std::string before(std::string_view text, char c)
{
    return std::string(text.substr(0, text.find(c)));
}

std::string after(std::string_view text, char c)
{
    const std::size_t at = text.find(c);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(at + 1));
}

// Stores a value under a name of the named strings; a blank value leaves the name out.
void keep(const std::string& name, const std::string& value)
{
    if (rt::clip(value).empty())
        removeNamed(name);
    else
        keepNamed(name, value);
}

class SqlList : public SqlBrowse {
public:
    using SqlBrowse::SqlBrowse;

    std::string select, keyColumn, highlight, procedure, treeColumn;
    std::array<std::string, MaxColumns + 1> q; // the display fields Q:1 .. Q:24
    std::string mark;
    std::vector<std::string> marks; // the marked rows' keys, in the order marked
    bool inverted = false;
    MemoryTable* handle = nullptr; // receives the marked rows, entry k for mark k

    int CallBack(int code, int argument) override
    {
        switch (code) {
        case sqlBrowseCode::Select:
            SSQL = select;
            return 0;
        case sqlBrowseCode::Read:
            rowKey_ = ColumnValue(keyColumn, "");
            if (std::find(marks.begin(), marks.end(), rowKey_) == marks.end())
                rowKey_.clear();
            return 0;
        case sqlBrowseCode::FillRow: {
            const bool marked = !rowKey_.empty();
            const bool lit = highlighted();
            SqlBrowseRow& row = fillingRow();
            row.icons.assign(1, (marked && !inverted) || (!marked && inverted && !lit) ? 1 : 0);
            if (lit || !treeColumn.empty())
                row.styles.assign(row.cells.size(), {});
            if (lit)
                for (auto& s : row.styles)
                    s.background = s.selectedBackground = Highlight;
            // The tree is drawn on the first column of values: the tree column gives each row's level.
            if (!treeColumn.empty() && row.styles.size() > 1)
                row.styles[1].level = std::max(1L, textNumber(ColumnValue(treeColumn, "1")));
            return 0;
        }
        case sqlBrowseCode::Update:
            return update(argument);
        default:
            return 2;
        }
    }

    // Whether the highlight formula holds for the recordset's current row.
    bool highlighted()
    {
        if (rt::clip(highlight).empty())
            return false;
        const Recordset* before = setListRow(&recordset());
        const long value = textNumber(quietValue(highlight));
        setListRow(before);
        return value > 0;
    }

    // The key and every field of the current row in the named strings, by name and by number.
    void storeRow()
    {
        for (std::size_t i = 0; i < LVL.size(); ++i) {
            keep(LVL[i].NAM, LVL[i].VL);
            keep(std::to_string(i + 1), LVL[i].VL);
        }
    }

    // The current recordset row as a handle's entry: field n of the row into field n of the entry
    // (the texts first, then the integers).
    MemoryRow handleEntry()
    {
        MemoryRow entry;
        constexpr std::size_t texts = std::extent_v<decltype(MemoryRow::text)>,
                              integers = std::extent_v<decltype(MemoryRow::integer)>;
        for (std::size_t i = 0; i < LVL.size() && i < texts + integers; ++i) {
            if (i < texts)
                entry.text[i] = LVL[i].VL;
            else
                entry.integer[i - texts] = std::int32_t(textNumber(LVL[i].VL));
        }
        return entry;
    }

    // The handle refilled with every row that is not marked, from row 1.
    void fillHandleWithUnmarked()
    {
        handle->clear();
        Recordset& rs = recordset();
        for (long n = 1; n <= rs.recordCount(); ++n) {
            rs.setAbsolutePosition(n);
            const std::string key = ColumnValue(keyColumn, "");
            if (std::find(marks.begin(), marks.end(), key) != marks.end())
                continue;
            for (std::size_t i = 0; i < LVL.size(); ++i)
                LVL[i].VL = std::string(rs.value(int(i)));
            handle->append(handleEntry());
        }
    }

    int keyType()
    {
        for (std::size_t i = 0; i < LVL.size(); ++i)
            if (LVL[i].NAM == keyColumn || std::to_string(i + 1) == keyColumn)
                return LVL[i].TYP;
        return 0;
    }

private:
    int update(int action)
    {
        storeRow();
        glo::thread().REQUEST = action;
        static const char* const words[] = {"", "INS", "CHA", "DEL"};
        const std::string word = action >= 0 && action <= 3 ? words[action] : "";
        return callVocabulary("ExeProc", {word, procedure}) == "OK" ? 1 : 0;
    }

    std::string rowKey_;
};

// The options "mode,style,load-all,sort,handle,condition".
struct Options {
    std::string mode, style, loadAll, sort, handleName;
    std::string condition; // all that follows the fifth comma
    bool selecting() const { return mode == "SELECT"; }
    bool marking() const { return mode == "MARK" || mode == "MARKINV"; }
};

Options optionsOf(std::string_view options)
{
    Options o;
    o.mode = upperText(std::string(rt::clip(CarCdr("1", options, ","))));
    o.style = rt::clip(CarCdr("2", options, ","));
    o.loadAll = rt::clip(CarCdr("3", options, ","));
    o.sort = rt::clip(CarCdr("4", options, ","));
    o.handleName = rt::clip(CarCdr("5", options, ","));
    for (std::size_t i = 0, commas = 0; i < options.size(); ++i)
        if (options[i] == ',' && ++commas == 5) {
            o.condition = std::string(options.substr(i + 1));
            break;
        }
    return o;
}

// What the list shows and answers besides its options.
struct ListDescription {
    std::string_view connection, kind, select, columns, keys, searchFields, font, procedure, treeAndHighlight;
};

// The window: the list of the rows with its mark column, the marks' counter, the locator with its
// head, "Сброс", "Свернуть", "Развернуть", "Invert", "Отметить", Ok (or "Выбрать"), the update
// procedure's three buttons, the row counter, the two searches ("Слово" and "Формула") and
// "Отменить".
class SqlListWindow {
public:
    SqlListWindow(const Options& options, MemoryTable* handle, std::string_view title,
                  const ListDescription& d);
    void run();
    // The list closed; the result as BrSQL gives it.
    std::string finish();

private:
    struct Controls {
        int list = 0, markCounter = 0, locatorText = 0, locatorHead = 0, reset = 0, contract = 0, expand = 0,
            invert = 0, mark = 0, ok = 0, insert = 0, change = 0, erase = 0, rowCounter = 0, findWord = 0,
            findFormula = 0, cancel = 0;
    };

    void addControls();
    void describeList(const ListDescription& d);
    void addColumns(std::string_view columns);
    void setUpTree(std::string_view treeAndHighlight);
    void showForMode(std::string_view font, std::string_view searchFields);
    void take(const rt::Event& ev);
    void showCounters();

    // ---- The handlers.
    void opened();
    void resized();
    void pressed(int control);
    void accept();
    void markRow();
    void invertMarks();
    void resetMarks();
    void findWord() { find(b_->SQLFLT ? 2 : 1, ctl.findWord); }
    void findFormula() { find(3, ctl.findFormula); }
    void find(int searchKind, int control);
    void cancel();
    // Ok's ending: "0" is "Ok" and the window closes.
    void acceptAndClose();

    Options options_;
    MemoryTable* handle_;
    rt::Window w_;
    Controls ctl;
    FormFrame frame_;
    long request_ = 0;
    std::unique_ptr<SqlList> b_;
    std::string resultColumn_, searchFields_, result_;
    bool keysGiven_ = false, maximizedOnce_ = false;
};

SqlListWindow::SqlListWindow(const Options& options, MemoryTable* handle, std::string_view title,
                             const ListDescription& d)
    : options_(options), handle_(handle),
      w_(rt::clip(title).empty() ? std::string("Список") : std::string(title)), searchFields_(d.searchFields)
{
    addControls();
    frame_.open(w_, ctl.list);
    w_.alert(rt::key::Esc);
    rt::setListIcon(w_, ctl.list, 1, MarkIcon);
    const bool updates = !rt::clip(d.procedure).empty();
    b_ = std::make_unique<SqlList>(w_, ctl.list, false, !options_.loadAll.empty(), &request_, true, updates,
                                   d.connection, d.kind);
    b_->handle = handle_;
    if (updates) {
        for (int c : {ctl.insert, ctl.change, ctl.erase})
            w_.unhide(c);
        b_->INS = ctl.insert;
        b_->CHA = ctl.change;
        b_->DEL = ctl.erase;
    }
    describeList(d);
    showForMode(d.font, d.searchFields);
    b_->WINBR = 1;
    for (int n = 0; n <= MaxColumns * 4; ++n)
        removeNamed(std::to_string(n));
}

void SqlListWindow::addControls()
{
    std::vector<std::string> headers(MaxColumns + 1);
    ctl.list = w_.addList(headers, "?List");
    ctl.markCounter = w_.addLabel("", "?Marked");
    ctl.locatorText = w_.addLabel("", "?Locator");
    ctl.locatorHead = w_.addLabel("", "?LocatorHead");
    ctl.reset = w_.addButton("Сброс", "?Reset");
    ctl.contract = w_.addButton("Свернуть", "?Contract");
    ctl.expand = w_.addButton("Развернуть", "?Expand");
    ctl.invert = w_.addButton("Invert", "?Invert");
    ctl.mark = w_.addButton("Отметить", "?Mark");
    ctl.ok = w_.addButton("Ok", "?Ok");
    ctl.insert = w_.addButton("", "?Insert");
    ctl.change = w_.addButton("", "?Change");
    ctl.erase = w_.addButton("", "?Delete");
    ctl.rowCounter = w_.addLabel("", "?Counter");
    ctl.findWord = w_.addButton("Найти", "?FindWord");
    ctl.findFormula = w_.addButton("Найти", "?FindFormula");
    ctl.cancel = w_.addButton("Отменить", "?Cancel");
    w_.setTip(ctl.findWord, "Слово");
    w_.setTip(ctl.findFormula, "Формула");
    w_.setIcon(ctl.insert, "Insert.gif");
    w_.setIcon(ctl.change, "Edit.gif");
    w_.setIcon(ctl.erase, "Delete.gif");
    for (int c : {ctl.markCounter, ctl.reset, ctl.contract, ctl.expand, ctl.invert, ctl.mark, ctl.ok,
                  ctl.insert, ctl.change, ctl.erase, ctl.findWord})
        w_.hide(c);
}

// The select, the update procedure, the result and key columns with the key to position on, the
// columns, the window's style and the tree.
void SqlListWindow::describeList(const ListDescription& d)
{
    b_->select = std::string(d.select);
    b_->procedure = std::string(rt::clip(d.procedure));
    const std::string keyText = ParamValue(d.keys);
    keysGiven_ = !rt::clip(keyText).empty();
    resultColumn_ = rt::clip(before(before(keyText, '|'), '='));
    const std::string keyPart = after(keyText, '|');
    b_->keyColumn = upperText(std::string(rt::clip(before(keyPart, '='))));
    if (b_->keyColumn.empty())
        b_->keyColumn = "1";
    b_->SetNumberLocator(b_->keyColumn);
    b_->LOCATOR = after(keyPart, '=');
    addColumns(d.columns);
    // The window's icon and maximise box come with a style only.
    w_.setMaximizeBox(!options_.style.empty());
    if (!options_.style.empty())
        w_.setIcon(0, WindowIcon);
    if (options_.loadAll > "1") {
        w_.hide(ctl.locatorText);
        w_.hide(ctl.locatorHead);
    }
    setUpTree(d.treeAndHighlight);
}

// The mark column first, then a column for each element of the description.
void SqlListWindow::addColumns(std::string_view columns)
{
    b_->AddColumn("", &b_->mark, 0);
    std::string described(columns);
    for (char& c : described)
        if (c == '\r' || c == '\n')
            c = ' ';
    ApplyListLayout(w_, ctl.list, ",_~" + described, "HEAD");
    int k = 0;
    std::size_t from = 0;
    while (k < MaxColumns && from <= described.size()) {
        const std::size_t end = described.find_first_of("~\t", from);
        const std::string element = described.substr(from, end == std::string::npos ? end : end - from);
        if (rt::clip(element).empty())
            break;
        ++k;
        b_->AddColumn(upperText(std::string(rt::clip(before(element, ',')))), &b_->q[std::size_t(k)], k + 1);
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
}

void SqlListWindow::setUpTree(std::string_view treeAndHighlight)
{
    const std::string treeText = ParamValue(treeAndHighlight);
    b_->treeColumn = upperText(std::string(rt::clip(before(treeText, '|'))));
    b_->highlight = after(treeText, '|');
    if (b_->treeColumn.empty()) {
        b_->YESSORT = options_.sort.empty() ? 1 : 2;
        return;
    }
    const std::string& loadAll = options_.loadAll;
    b_->TREE = 2;
    b_->INIEXP = loadAll.empty() || loadAll == "1" || loadAll == "3";
    if (loadAll > "1") {
        b_->YESEXP = true;
        b_->EXP = ctl.expand;
        b_->CON = ctl.contract;
        w_.unhide(ctl.expand);
        w_.unhide(ctl.contract);
    }
}

// The font; the word search with search fields; "Выбрать" when choosing, the marks' controls when
// marking.
void SqlListWindow::showForMode(std::string_view font, std::string_view searchFields)
{
    if (!rt::clip(font).empty())
        ApplyListLayout(w_, ctl.list, std::string(font), "FONT");
    if (!rt::clip(searchFields).empty())
        w_.unhide(ctl.findWord);
    if (options_.selecting()) {
        w_.setText(ctl.ok, "Выбрать");
        w_.unhide(ctl.ok);
        b_->SEL = ctl.ok;
    } else if (options_.marking()) {
        for (int c : {ctl.markCounter, ctl.reset, ctl.mark, ctl.ok})
            w_.unhide(c);
        if (options_.mode == "MARKINV")
            w_.unhide(ctl.invert);
        w_.setColumnHidden(ctl.list, 1, false);
    }
}

void SqlListWindow::run()
{
    rt::Event ev;
    while (w_.next(ev))
        take(ev);
}

// Ok is the window's own; a double click marks in a marking mode given keys; every other event is
// the list's first, then the window's.
void SqlListWindow::take(const rt::Event& ev)
{
    if (frame_.take(ev))
        opened();
    if (ev.number == rt::event::AfterResize)
        resized();
    if (ev.number == rt::event::Accepted && ev.control == ctl.ok)
        accept();
    else if (options_.marking() && keysGiven_ && ev.number == rt::event::AlertKey && ev.control == ctl.list &&
             ev.keyCode == rt::key::MouseLeft2)
        markRow();
    else
        b_->TakeEvent(ev);
    if (ev.number == rt::event::Accepted)
        pressed(ev.control);
    else if (ev.number == rt::event::AlertKey && ev.keyCode == rt::key::Esc)
        cancel();
    showCounters();
}

void SqlListWindow::showCounters()
{
    const long n = b_->inverted ? b_->REC - long(b_->marks.size()) : long(b_->marks.size());
    w_.setText(ctl.markCounter, n > 0 ? "Отмечено: " + std::to_string(n) : std::string());
    w_.setText(ctl.locatorText, b_->LOC);
    w_.setText(ctl.locatorHead, b_->HLOC);
    w_.setText(ctl.rowCounter, b_->SREC);
}

// The controls keep their place as the window grows; the list's rows follow its height.
void SqlListWindow::opened()
{
    frame_.grow(ctl.list, 0, 0, 1, 1);
    for (int c = ctl.list + 1; c <= ctl.cancel; ++c)
        frame_.grow(c, 0, 1, 0, 0);
}

// Style "2" opens the window maximised, once.
void SqlListWindow::resized()
{
    if (options_.style == "2" && !maximizedOnce_) {
        maximizedOnce_ = true;
        w_.maximize();
    }
}

void SqlListWindow::pressed(int control)
{
    const EventTable<SqlListWindow> handlers{
        {ctl.mark, &SqlListWindow::markRow},
        {ctl.invert, &SqlListWindow::invertMarks},
        {ctl.reset, &SqlListWindow::resetMarks},
        {ctl.findWord, &SqlListWindow::findWord},
        {ctl.findFormula, &SqlListWindow::findFormula},
        {ctl.cancel, &SqlListWindow::cancel},
    };
    handlers.press(*this, control);
}

// Choosing: the highlighted row when it may be chosen and the condition holds. Marking: the marks
// as literals, or into the handle.
void SqlListWindow::accept()
{
    SqlList& b = *b_;
    b.FetchSelected();
    if (options_.selecting()) {
        const std::string& condition = options_.condition;
        if (b.REC > 0 && !b.highlighted() &&
            (rt::clip(condition).empty() || textNumber(quietValue(condition)) != 0)) {
            result_ = b.ColumnValue(b.keyColumn, "");
            b.storeRow();
            acceptAndClose();
        }
    } else if (!b.marks.empty() || b.inverted) {
        if (handle_) {
            runState().B[0] = "1";
            if (b.inverted || b.marks.empty())
                b.fillHandleWithUnmarked();
        } else {
            result_ = markingResult("", b.marks, b.keyType(), b.inverted);
        }
        acceptAndClose();
    }
}

void SqlListWindow::acceptAndClose()
{
    setERR("");
    keepNamed("0", "Ok");
    w_.close();
}

// Marks or unmarks the highlighted row (a highlighted one stays as it is) and moves on; a handle
// keeps an entry for each mark at the mark's place.
void SqlListWindow::markRow()
{
    SqlList& b = *b_;
    if (b.REC <= 0)
        return;
    b.FetchSelected();
    if (b.highlighted())
        return;
    const std::string key = b.ColumnValue(b.keyColumn, "");
    const auto at = std::find(b.marks.begin(), b.marks.end(), key);
    const std::size_t place = std::size_t(at - b.marks.begin());
    if (at == b.marks.end()) {
        b.marks.push_back(key);
        if (handle_)
            handle_->insertAt(place, b.handleEntry());
    } else {
        b.marks.erase(at);
        if (handle_ && place < handle_->size())
            handle_->erase(place);
    }
    b.Reset();
    w_.post(rt::event::ScrollDown, ctl.list);
}

void SqlListWindow::invertMarks()
{
    b_->inverted = !b_->inverted;
    b_->Reset();
}

void SqlListWindow::resetMarks()
{
    b_->marks.clear();
    if (handle_)
        handle_->clear();
    b_->inverted = false;
    b_->Reset();
    if (rt::clip(b_->DFLT).empty())
        for (int c : {ctl.findWord, ctl.findFormula})
            w_.setColours(c, 0);
}

// A new search starts the marks anew.
void SqlListWindow::find(int searchKind, int control)
{
    if (b_->SetFilter(searchKind, control, 2, searchFields_, ""))
        resetMarks();
}

void SqlListWindow::cancel()
{
    result_.clear();
    w_.close();
}

std::string SqlListWindow::finish()
{
    b_->Kill();
    ERR_("1");
    frame_.finish();
    if (handle_)
        return {};
    if (!rt::clip(result_).empty() && !resultColumn_.empty())
        return " " + resultColumn_ + result_;
    return result_;
}

} // namespace

void setHandleTables(HandleTables resolve)
{
    handleTables() = std::move(resolve);
}

MemoryTable* handleTable(std::string_view handle, std::string& error)
{
    return handleTables() ? handleTables()(handle, error) : nullptr;
}

std::string BrSQL(std::string_view options, std::string_view title, std::string_view connection,
                  std::string_view kind, std::string_view select, std::string_view columns,
                  std::string_view keys, std::string_view searchFields, std::string_view font,
                  std::string_view procedure, std::string_view treeAndHighlight)
{
    if (RuntimeOnly(2))
        return ERR();
    const Options o = optionsOf(options);
    MemoryTable* handle = nullptr;
    if (!o.handleName.empty()) {
        std::string error;
        if (handleTables())
            handle = handleTables()(o.handleName, error);
        if (!handle)
            return error.empty() ? "N\\A BrSQL для " + o.handleName : error;
    }
    SqlListWindow window(
        o, handle, title,
        {connection, kind, select, columns, keys, searchFields, font, procedure, treeAndHighlight});
    window.run();
    return window.finish();
}

} // namespace lib::sql
