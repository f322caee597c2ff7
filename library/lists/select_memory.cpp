#include "library/lists/select_memory.h"

#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/forms/update_form.h"
#include "library/lists/data_cursor.h"
#include "library/memtables/memory_table.h"
#include "library/memtables/record_copying.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <memory>

namespace lib {
namespace selection_window {
namespace {

constexpr const char* Caption = "Выбор и последовательность";
constexpr int ChosenFieldCount = 20; // the chosen rows' queue: M1 .. M20

enum Control {
    SourceList = 1,
    ChosenLabel,
    Sorting,
    ChosenList,
    Add,
    AddAll,
    Remove,
    RemoveAll,
    Up,
    Down,
    SourceCounter,
    ChosenCounter,
    Ok,
    Cancel,
    LeftColumn, // the frames that stand the two lists side by side
    RightColumn
};

// A chosen row as its queue holds it: the first twenty texts, named as the memory table names its
// fields, so that copying by names pairs each with the memory table's field of the same number.
class ChosenFields : public CopyRecord {
public:
    explicit ChosenFields(MemoryRow& row) : row_(row) {}
    int fieldCount() const override { return ChosenFieldCount; }
    std::string name(int field) const override { return std::to_string(field + 1); }
    std::string text(int field) const override { return row_.text[field]; }
    void setText(int field, std::string_view text) override { row_.text[field] = text; }

private:
    MemoryRow& row_;
};

// One of the two lists: its rows, its sort field and the sign of its order ("+" ascending, "-"
// descending, blank, ascending, before the first header click).
struct Side {
    MemoryTable& rows;
    int list;
    bool chosen;
    int sortField = 0; // from 0: the queue's first field
    std::string sign;

    MemoryOrder order() const { return {{sortField, sign == "-"}}; }
    std::unique_ptr<CopyRecord> fields(MemoryRow& row) const
    {
        return chosen ? std::make_unique<ChosenFields>(row) : copyRecordOf(row);
    }
};

// Row index of from moved into to at its place in to's order; its new index there.
std::size_t move(Side& from, std::size_t index, Side& to)
{
    MemoryRow moved;
    MemoryRow source = from.rows.row(index);
    CopyByNames(*to.fields(moved), *from.fields(source), ":=:", {});
    const std::size_t at = to.rows.insertInOrder(moved, to.order());
    from.rows.erase(index);
    return at;
}

} // namespace
} // namespace selection_window

std::string SelMEM(std::string_view titleParam, std::string_view header, std::string_view font,
                   std::string_view tableParam, std::string_view initial)
{
    using namespace selection_window;
    if (RuntimeOnly(2))
        return ERR();
    RecToTS(nullptr, "");
    const std::string tableName(rt::clip(ParamValue(tableParam)));
    int number = tableName.empty() ? -1 : memoryTableNumber(tableName);
    if (number < 0)
        number = 0;
    MemoryTable chosenRows;
    Side source{memoryTable(number), SourceList, false, 0, ""};
    Side chosen{chosenRows, ChosenList, true, 0, ""};

    const std::string title(rt::clip(ParamValue(titleParam)));
    rt::Window w(title.empty() ? std::string(Caption) : title);
    const std::vector<std::string> headers(ChosenFieldCount);
    w.add({rt::ControlKind::Group, "", "", {}, {}, LeftColumn});
    w.into(LeftColumn);
    w.add({rt::ControlKind::List, "", "", {}, headers, SourceList});
    w.into(0);
    w.sameLine();
    w.add({rt::ControlKind::Group, "", "", {}, {}, RightColumn});
    w.into(RightColumn);
    w.add({rt::ControlKind::Label, "", "Выбрано:", {}, {}, ChosenLabel});
    w.add({rt::ControlKind::Check, "", "Стртировка\nРазрешить / Запретить", {}, {}, Sorting});
    w.add({rt::ControlKind::List, "", "", {}, headers, ChosenList});
    w.into(0);
    const char* const buttons[] = {"Добавить", "Добавить все", "Убрать", "Убрать все", "Вверх", "Вниз"};
    for (int c = Add; c <= Down; ++c)
        w.add({rt::ControlKind::Button, "", buttons[c - Add], {}, {}, c});
    w.add({rt::ControlKind::Label, "", "", {}, {}, SourceCounter});
    w.sameLine();
    w.add({rt::ControlKind::Label, "", "", {}, {}, ChosenCounter});
    w.add({rt::ControlKind::Button, "", "Ok", {}, {}, Ok});
    w.add({rt::ControlKind::Button, "", "Отменить", {}, {}, Cancel});
    // Without a header layout each list shows its first field.
    for (int list : {SourceList, ChosenList})
        for (int column = 2; column <= ChosenFieldCount; ++column)
            w.setColumnHidden(list, column, true);
    w.openHidden();

    UpdateForm form;
    form.Init();
    form.Open(w, SourceList);
    ListControl sourceControl(w, SourceList, false);
    ListControl chosenControl(w, ChosenList, false);
    ProportionalResizer resizer;
    bool resizing = false;

    auto show = [&](Side& s, int select) {
        std::vector<std::vector<std::string>> shown;
        for (std::size_t r = 0; r < s.rows.size(); ++r) {
            std::vector<std::string> cells;
            for (int f = 0; f < ChosenFieldCount; ++f)
                cells.emplace_back(rt::clip(s.rows.row(r).text[f]));
            shown.push_back(std::move(cells));
        }
        w.setRows(s.list, shown);
        if (!shown.empty())
            w.setChoice(s.list, std::clamp(select, 1, int(shown.size())));
    };
    // The counters and which buttons can be used.
    auto refresh = [&] {
        for (const Side* s : {&source, &chosen})
            w.setText(s->chosen ? ChosenCounter : SourceCounter,
                      std::to_string(w.choice(s->list)) + " из " + std::to_string(s->rows.size()));
        for (int c : {Add, AddAll})
            source.rows.size() > 0 ? w.enable(c) : w.disable(c);
        for (int c : {Remove, RemoveAll, Ok})
            chosen.rows.size() > 0 ? w.enable(c) : w.disable(c);
        for (int c : {Up, Down})
            chosen.rows.size() > 1 ? w.enable(c) : w.disable(c);
    };
    auto moveSelected = [&](Side& from, Side& to) {
        const int r = w.choice(from.list);
        if (r < 1 || r > int(from.rows.size()))
            return;
        const std::size_t at = move(from, std::size_t(r - 1), to);
        show(from, r);
        show(to, int(at) + 1);
    };
    auto moveAll = [&](Side& from, Side& to) {
        std::size_t at = 0;
        while (from.rows.size() > 0)
            at = move(from, 0, to);
        show(from, 1);
        show(to, int(at) + 1);
    };
    auto sortBy = [&](Side& s, int column) {
        if (column < 1 || column > ChosenFieldCount)
            return;
        s.sign = w.value(Sorting) == "1" && s.sign == "+" ? "-" : "+";
        s.sortField = column - 1;
        // The selected row stays selected wherever the order puts it.
        const int r = w.choice(s.list);
        const MemoryRow* kept = r >= 1 && r <= int(s.rows.size()) ? &s.rows.row(std::size_t(r - 1)) : nullptr;
        s.rows.sort(s.order());
        int select = 1;
        for (std::size_t i = 0; i < s.rows.size(); ++i)
            if (&s.rows.row(i) == kept)
                select = int(i) + 1;
        show(s, select);
    };

    bool confirmed = false;
    rt::Event ev;
    while (w.next(ev)) {
        if (form.TakeEvent(ev) && !resizing) {
            // The source list takes the growth in height, the chosen list in width and height; the
            // buttons that order and confirm move down, the cancel button right and down.
            resizer.Init(w, true, true, true, false);
            resizer.AddControl(SourceList, 0, 0, 0, 1);
            resizer.AddControl(ChosenList, 0, 0, 1, 1);
            for (int c = Add; c <= RemoveAll; ++c)
                resizer.AddControl(c, 0, 0, 0, 0);
            for (int c = Up; c <= Ok; ++c)
                resizer.AddControl(c, 0, 1, 0, 0);
            resizer.AddControl(Cancel, 1, 1, 0, 0);
            resizing = true;
            w.alert(rt::key::MouseLeft2, SourceList);
            w.alert(rt::key::MouseLeft2, ChosenList);
            w.setIcon(0, "");
            w.setMaximizeBox(false);
            for (int list : {SourceList, ChosenList}) {
                ApplyListLayout(w, list, std::string(header), "HEAD1");
                ApplyListLayout(w, list, std::string(font), "FONT");
            }
            if (!rt::clip(ParamValue(initial)).empty()) {
                MemoryRow chosenBuffer;
                EqSQ({chosen.rows, chosenBuffer}, "SQ", initial, "", {});
                // The chosen queue has twenty fields: what the text had beyond them is not kept.
                for (std::size_t r = 0; r < chosen.rows.size(); ++r) {
                    MemoryRow kept;
                    CopyByNames(*chosen.fields(kept), *chosen.fields(chosen.rows.row(r)), ":=:", {});
                    chosen.rows.row(r) = kept;
                }
            }
            // A chosen row is no longer offered: the source row with the same sort field goes.
            MemoryRow ownBuffer;
            MemoryRow* buffer = threadMemoryBuffer(number);
            MemoryRow& sourceBuffer = buffer ? *buffer : ownBuffer;
            for (std::size_t r = 0; r < chosen.rows.size(); ++r) {
                sourceBuffer.clear();
                CopyByNames(*source.fields(sourceBuffer), *chosen.fields(chosen.rows.row(r)), ":=:", {});
                for (std::size_t i = 0; i < source.rows.size(); ++i) {
                    if (compareRows(source.rows.row(i), sourceBuffer, source.order()) == 0) {
                        source.rows.erase(i);
                        break;
                    }
                }
            }
            show(source, 1);
            show(chosen, 1);
            w.showWindow();
            source.rows.size() > 0 ? w.select(SourceList, 1) : w.select(SourceList);
        }
        if (resizing)
            resizer.TakeEvent(ev.number);
        if (ev.number == rt::event::AlertKey && ev.keyCode == rt::key::MouseLeft2 &&
            (ev.control == SourceList || ev.control == ChosenList)) {
            ListControl& control = ev.control == SourceList ? sourceControl : chosenControl;
            if (control.zone() == mouseZone::Header) {
                control.resetZone();
                sortBy(ev.control == SourceList ? source : chosen, control.column());
            }
        } else if (ev.number == rt::event::Accepted) {
            switch (ev.control) {
            case Add:
                moveSelected(source, chosen);
                break;
            case AddAll:
                moveAll(source, chosen);
                break;
            case Remove:
                moveSelected(chosen, source);
                break;
            case RemoveAll:
                moveAll(chosen, source);
                break;
            case Up:
            case Down: {
                const int r = w.choice(ChosenList);
                const int to = ev.control == Up ? r - 1 : r + 1;
                if (r >= 1 && to >= 1 && to <= int(chosen.rows.size())) {
                    const MemoryRow row = chosen.rows.row(std::size_t(r - 1));
                    chosen.rows.erase(std::size_t(r - 1));
                    chosen.rows.insertAt(std::size_t(to - 1), row);
                    show(chosen, to);
                }
                break;
            }
            case Ok:
                if (chosen.rows.size() == 0)
                    break;
                keepNamed("0", "Ok");
                source.rows.clear();
                for (std::size_t r = 0; r < chosen.rows.size(); ++r) {
                    MemoryRow row;
                    CopyByNames(*source.fields(row), *chosen.fields(chosen.rows.row(r)), ":=:", {});
                    source.rows.append(row);
                }
                confirmed = true;
                w.close();
                break;
            case Cancel:
                w.close();
                break;
            default:
                break;
            }
        }
        if (!w.closing())
            refresh();
    }
    resizer.Kill();
    form.Kill();
    if (!confirmed) {
        source.rows.clear();
        return {};
    }
    return std::to_string(source.rows.size());
}

} // namespace lib
