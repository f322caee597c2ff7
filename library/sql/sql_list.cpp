#include "library/sql/sql_list.h"

#include "library/browse/list_actions.h"
#include "library/browse/sql_browse.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/dictionary/mark_list.h"
#include "library/forms/update_form.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/sql/connection_string.h"
#include "library/sql/list_row.h"
#include "library/sql/marking_result.h"
#include "library/sql/recordset.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace lib::sql {
namespace {

constexpr int MaxColumns = 24;
constexpr int Highlight = 12632256; // the background of a row that cannot be chosen
constexpr const char* WindowIcon = "~LIST.ICO"; // the window's icon when the style asks for one

HandleTables& handleTables()
{
    static HandleTables resolve;
    return resolve;
}

// The window's controls, by number.
enum Control {
    List = 1, MarkCounter, LocatorText, LocatorHead, ResetButton, ContractButton, ExpandButton, InvertButton,
    MarkButton, OkButton, InsertButton, ChangeButton, DeleteButton, RowCounter, FindWord, FindFormula, Cancel
};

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
                  std::string_view kind, std::string_view select, std::string_view columns, std::string_view keys,
                  std::string_view searchFields, std::string_view font, std::string_view procedure,
                  std::string_view treeAndHighlight)
{
    if (RuntimeOnly(2))
        return ERR();
    const std::string mode = upperText(std::string(rt::clip(CarCdr("1", options, ","))));
    const std::string style(rt::clip(CarCdr("2", options, ",")));
    const std::string loadAll(rt::clip(CarCdr("3", options, ",")));
    const std::string sort(rt::clip(CarCdr("4", options, ",")));
    const std::string handleName(rt::clip(CarCdr("5", options, ",")));
    // The condition is all that follows the fifth comma.
    std::string condition;
    for (std::size_t i = 0, commas = 0; i < options.size(); ++i)
        if (options[i] == ',' && ++commas == 5) {
            condition = std::string(options.substr(i + 1));
            break;
        }
    const bool selecting = mode == "SELECT", marking = mode == "MARK" || mode == "MARKINV";
    MemoryTable* handle = nullptr;
    if (!handleName.empty()) {
        std::string error;
        if (handleTables())
            handle = handleTables()(handleName, error);
        if (!handle)
            return error.empty() ? "N\\A BrSQL для " + handleName : error;
    }

    UpdateForm form;
    form.Init();
    rt::Window w(rt::clip(title).empty() ? std::string("Список") : std::string(title));
    struct End {
        UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    std::vector<std::string> headers(MaxColumns + 1);
    w.addList(headers, "?List");
    w.addLabel("", "?Marked");
    w.addLabel("", "?Locator");
    w.addLabel("", "?LocatorHead");
    w.addButton("Сброс", "?Reset");
    w.addButton("Свернуть", "?Contract");
    w.addButton("Развернуть", "?Expand");
    w.addButton("Invert", "?Invert");
    w.addButton("Отметить", "?Mark");
    w.addButton("Ok", "?Ok");
    w.addButton("", "?Insert");
    w.addButton("", "?Change");
    w.addButton("", "?Delete");
    w.addLabel("", "?Counter");
    w.addButton("Найти", "?FindWord");
    w.addButton("Найти", "?FindFormula");
    w.addButton("Отменить", "?Cancel");
    w.setTip(FindWord, "Слово");
    w.setTip(FindFormula, "Формула");
    w.setIcon(InsertButton, "Insert.gif");
    w.setIcon(ChangeButton, "Edit.gif");
    w.setIcon(DeleteButton, "Delete.gif");
    for (int c : {MarkCounter, ResetButton, ContractButton, ExpandButton, InvertButton, MarkButton, OkButton,
                  InsertButton, ChangeButton, DeleteButton, FindWord})
        w.hide(c);
    form.Open(w, List);
    w.alert(rt::key::Esc);
    rt::setListIcon(w, List, 1, MarkIcon);

    const bool updates = !rt::clip(procedure).empty();
    long request = 0;
    SqlList b(w, List, false, !loadAll.empty(), &request, true, updates, connection, kind);
    b.select = std::string(select);
    b.procedure = std::string(rt::clip(procedure));
    b.handle = handle;
    if (updates) {
        for (int c : {InsertButton, ChangeButton, DeleteButton})
            w.unhide(c);
        b.INS = InsertButton;
        b.CHA = ChangeButton;
        b.DEL = DeleteButton;
    }
    const std::string keyText = ParamValue(keys);
    const std::string resultColumn(rt::clip(before(before(keyText, '|'), '=')));
    const std::string keyPart = after(keyText, '|');
    b.keyColumn = upperText(std::string(rt::clip(before(keyPart, '='))));
    if (b.keyColumn.empty())
        b.keyColumn = "1";
    b.SetNumberLocator(b.keyColumn);
    b.LOCATOR = after(keyPart, '=');

    // The mark column first, then a column for each element of the description.
    b.AddColumn("", &b.mark, 0);
    std::string described(columns);
    for (char& c : described)
        if (c == '\r' || c == '\n')
            c = ' ';
    ApplyListLayout(w, List, ",_~" + described, "HEAD");
    int k = 0;
    std::size_t from = 0;
    while (k < MaxColumns && from <= described.size()) {
        const std::size_t end = described.find_first_of("~\t", from);
        const std::string element = described.substr(from, end == std::string::npos ? end : end - from);
        if (rt::clip(element).empty())
            break;
        ++k;
        b.AddColumn(upperText(std::string(rt::clip(before(element, ',')))), &b.q[std::size_t(k)], k + 1);
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    // The window's icon and maximise box come with a style only.
    w.setMaximizeBox(!style.empty());
    if (!style.empty())
        w.setIcon(0, WindowIcon);
    if (loadAll > "1") {
        w.hide(LocatorText);
        w.hide(LocatorHead);
    }
    const std::string treeText = ParamValue(treeAndHighlight);
    b.treeColumn = upperText(std::string(rt::clip(before(treeText, '|'))));
    b.highlight = after(treeText, '|');
    if (!b.treeColumn.empty()) {
        b.TREE = 2;
        b.INIEXP = loadAll.empty() || loadAll == "1" || loadAll == "3";
        if (loadAll > "1") {
            b.YESEXP = true;
            b.EXP = ExpandButton;
            b.CON = ContractButton;
            w.unhide(ExpandButton);
            w.unhide(ContractButton);
        }
    } else {
        b.YESSORT = sort.empty() ? 1 : 2;
    }
    if (!rt::clip(font).empty())
        ApplyListLayout(w, List, std::string(font), "FONT");
    if (!rt::clip(searchFields).empty())
        w.unhide(FindWord);
    if (selecting) {
        w.setText(OkButton, "Выбрать");
        w.unhide(OkButton);
        b.SEL = OkButton;
    } else if (marking) {
        for (int c : {MarkCounter, ResetButton, MarkButton, OkButton})
            w.unhide(c);
        if (mode == "MARKINV")
            w.unhide(InvertButton);
        w.setColumnHidden(List, 1, false);
    }
    b.WINBR = 1;
    for (int n = 0; n <= MaxColumns * 4; ++n)
        removeNamed(std::to_string(n));

    std::string result;
    const std::string fields(searchFields);
    auto resetMarks = [&] {
        b.marks.clear();
        if (handle)
            handle->clear();
        b.inverted = false;
        b.Reset();
        if (rt::clip(b.DFLT).empty())
            for (int c : {FindWord, FindFormula})
                w.setColours(c, 0);
    };
    auto finish = [&] {
        setERR("");
        keepNamed("0", "Ok");
        w.close();
    };
    // Marks or unmarks the highlighted row (a highlighted one stays as it is) and moves on; a handle
    // keeps an entry for each mark at the mark's place.
    auto mark = [&] {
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
            if (handle)
                handle->insertAt(place, b.handleEntry());
        } else {
            b.marks.erase(at);
            if (handle && place < handle->size())
                handle->erase(place);
        }
        b.Reset();
        w.post(rt::event::ScrollDown, List);
    };
    // The controls keep their place as the window grows; the list's rows follow its height.
    ProportionalResizer resizer;
    bool resizing = false, maximizedOnce = false;
    const bool keysGiven = !rt::clip(keyText).empty();
    rt::Event ev;
    while (w.next(ev)) {
        if (form.TakeEvent(ev)) {
            resizer.Init(w, true, true, true, false);
            for (int c = List; c <= Cancel; ++c)
                c == List ? resizer.AddControl(c, 0, 0, 1, 1) : resizer.AddControl(c, 0, 1, 0, 0);
            resizing = true;
        }
        if (resizing)
            resizer.TakeEvent(ev.number);
        if (ev.number == rt::event::AfterResize && style == "2" && !maximizedOnce) {
            maximizedOnce = true;
            w.maximize();
        }
        const bool accepted = ev.number == rt::event::Accepted;
        if (accepted && ev.control == OkButton) {
            b.FetchSelected();
            if (selecting) {
                if (b.REC > 0 && !b.highlighted() &&
                    (rt::clip(condition).empty() || textNumber(quietValue(condition)) != 0)) {
                    result = b.ColumnValue(b.keyColumn, "");
                    b.storeRow();
                    finish();
                }
            } else if (!b.marks.empty() || b.inverted) {
                if (handle) {
                    runState().B[0] = "1";
                    if (b.inverted || b.marks.empty())
                        b.fillHandleWithUnmarked();
                } else {
                    result = markingResult("", b.marks, b.keyType(), b.inverted);
                }
                finish();
            }
        } else if (marking && keysGiven && ev.number == rt::event::AlertKey && ev.control == List &&
                   ev.keyCode == rt::key::MouseLeft2) {
            mark();
        } else {
            b.TakeEvent(ev);
        }
        if (accepted && ev.control == MarkButton) {
            mark();
        } else if (accepted && ev.control == InvertButton) {
            b.inverted = !b.inverted;
            b.Reset();
        } else if (accepted && ev.control == ResetButton) {
            resetMarks();
        } else if (accepted && (ev.control == FindWord || ev.control == FindFormula)) {
            const int searchKind = ev.control == FindFormula ? 3 : b.SQLFLT ? 2 : 1;
            if (b.SetFilter(searchKind, ev.control, 2, fields, ""))
                resetMarks();
        } else if ((accepted && ev.control == Cancel) ||
                   (ev.number == rt::event::AlertKey && ev.keyCode == rt::key::Esc)) {
            result.clear();
            w.close();
        }
        const long n = b.inverted ? b.REC - long(b.marks.size()) : long(b.marks.size());
        w.setText(MarkCounter, n > 0 ? "Отмечено: " + std::to_string(n) : std::string());
        w.setText(LocatorText, b.LOC);
        w.setText(LocatorHead, b.HLOC);
        w.setText(RowCounter, b.SREC);
    }
    if (resizing)
        resizer.Kill();
    b.Kill();
    ERR_("1");
    if (handle)
        return {};
    if (!rt::clip(result).empty() && !resultColumn.empty())
        result = " " + resultColumn + result;
    return result;
}

} // namespace lib::sql
