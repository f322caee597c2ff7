// The list "МИ" of a department's devices (BRAA15), from which a device is picked to count for a
// kind: a kind of the equipment table (the F13 buffer) or, while GLO:MODE is a number other than
// 0, a kind of an equipment standard (the BB94 buffer). The department comes in the named string
// "IDO". Rows already linked to the kind and rows of the sought kind are marked and coloured;
// groups and devices removed from the balance sheet are left out.
#include "region/card_steps.h"
#include "region/record_buffers.h"
#include "region/region_procedures.h"
#include "region/window_tables.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA1.h"
#include "data/tables/AA10.h"
#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "data/tables/AA15V.h"
#include "data/tables/BB4.h"
#include "data/tables/BB94.h"
#include "data/tables/F13.h"
#include "data/tables/R1PROD.h"
#include "library/browse/view_browse.h"
#include "library/dialogs/job_state.h"
#include "library/equipment/equipment_rows.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/search/search_dialogs.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>
#include <vector>

namespace region {

namespace {

using namespace buffers;

constexpr int Chosen = 0xC8FFFF;    // already linked to the kind
constexpr int OfTheKind = 0xC0C0C0; // of the sought kind
constexpr int SameKind = 0xB7D5AC;  // the kind dictionary's column of a device of the sought kind
constexpr int OtherName = 0xFF0000; // a kind name that differs from the kind dictionary's

constexpr const char* FindExpression =
    "clip(AA15:NAMEMT) & ' ' & clip(AA15:MODEL) & ' ' & clip(AA15:NAMEPR) & ' ' & AA15:NAME";

// Reads the table's record whose key field holds the value; a cleared buffer when there is none.
void readBy(data::FieldHandle field, data::KeyHandle key, const std::string& value)
{
    rt::TableCopy& copy = table(field.owner());
    copy.record().clear();
    copy.record().setText(field.index, value);
    if (copy.get(key.index) != 0)
        copy.record().clear();
}

// The kind a device is sought for.
struct SoughtKind {
    std::int64_t code = 0;
    std::string link; // the identifier a link to the kind holds (AA15V:ID)
    std::string name;
    bool standard = false;
};

SoughtKind soughtKind()
{
    SoughtKind k;
    k.standard = rt::textToNumber(rt::clip(glo::process().MODE)).toInt() != 0;
    if (k.standard) {
        k.code = table(BB94::table).record().integer(BB94::V.index);
        k.link = bufferText(BB94::IDV);
        k.name = bufferText(BB94::NAME);
    } else {
        k.code = table(F13::table).record().integer(F13::V.index);
        k.link = bufferText(F13::ID);
        k.name = bufferText(F13::NAME);
    }
    return k;
}

// The row's surroundings and mark, read with every device record.
struct RowState {
    int mark = 0; // 1 already linked to the kind, 2 of the sought kind
    bool sameKind = false;
};

void readRow(const SoughtKind& kind, RowState& state)
{
    readBy(AA11::IDO, AA11::KIDO, bufferText(AA15::IDO));
    readBy(AA10::IDF, AA10::KIDF, bufferText(AA11::IDF));
    readBy(AA1::ID, AA1::KID, bufferText(AA10::ID));
    readBy(R1PROD::SYSMT, R1PROD::KSYSMT, table(AA15::table).record().text(AA15::SYSMT.index));
    readBy(BB4::V, BB4::KVID, table(AA15::table).record().text(AA15::V.index));
    rt::TableCopy& links = table(AA15V::table);
    links.record().clear();
    links.record().setText(AA15V::IDMT.index, bufferText(AA15::IDMT));
    links.record().setText(AA15V::ID.index, kind.link);
    state.mark = links.get(AA15V::KIDMTD.index) == 0 ? 1 : 0;
    state.sameKind = table(AA15::table).record().integer(AA15::V.index) == kind.code;
    if (state.sameKind)
        state.mark = 2;
}

lib::BrowseColumn field(data::FieldHandle f, const char* picture)
{
    return {f.index, picture};
}

lib::BrowseColumn computed(std::function<std::string()> text)
{
    return {-1, "@s255", -1, std::move(text)};
}

lib::BrowseColumn lookedUp(data::FieldHandle f)
{
    return computed([f] { return bufferText(f); });
}

} // namespace

void BRAA15()
{
    lib::WindowProtocol protocol;
    lib::UpdateForm& form = protocol.form();
    WindowTables tables{"AA1", "AA10", "AA11", "AA15", "AA15V", "BB4", "BB94", "F13", "R1PROD"};
    const SoughtKind kind = soughtKind();
    const std::string department(rt::clip(lib::keepNamed("IDO", "")));
    auto state = std::make_shared<RowState>();

    rt::Window w("МИ");
    w.addLabel("Выбираем для вида:");
    w.sameLine();
    w.addLabel(kind.name, "?KIND");
    struct Header {
        int control;
        data::FieldHandle field;
    };
    std::vector<Header> header;
    auto headerField = [&](const char* prompt, const char* name, data::FieldHandle f) {
        w.addLabel(prompt);
        w.sameLine();
        header.push_back({w.addLabel("", name), f});
    };
    headerField("Регион:", "?AA10:RNAME", AA10::RNAME);
    headerField("Район:", "?AA10:RANAME", AA10::RANAME);
    headerField("ЛПУ:", "?AA1:NAME", AA1::NAME);
    headerField("Филиал:", "?AA10:NAME", AA10::NAME);
    headerField("Отделение:", "?AA11:NAME", AA11::NAME);
    w.setColours(w.addLabel(" Уже выбран", "?LEGEND1"), 0, Chosen);
    w.sameLine();
    w.setColours(w.addLabel(kind.standard ? " В стандарте" : " В табеле", "?LEGEND2"), 0, OfTheKind);
    w.sameLine();
    w.setColours(w.addLabel(" Совпадающий вид ", "?LEGEND3"), 0, SameKind);

    lib::BrowseDescription d;
    d.list = w.addList({"Наименование МИ",
                        "Комплектующее",
                        "Марка, модель",
                        "Изготовитель",
                        "Инвентарный №",
                        "Справочник вида",
                        "Наименование вида МИ",
                        "Заводской номер",
                        "Дата постановки на баланс",
                        "Дата списания с баланса",
                        "Вид",
                        "Уникальный индекс отделения",
                        "Уникальный индекс MT",
                        "Уникальный индекс филиала",
                        "Уникальный индекс ЛПУ",
                        "Признак",
                        "NS",
                        "Регион",
                        "Район",
                        "Полное наименование",
                        "Отделение"},
                       "?List");
    const int find = w.addButton("Найти", "?BFIND");
    const int sel = w.addButton("Выбрать", "?BSEL");
    const int close = w.addButton("Закрыть", "?CLOSE");
    d.columns = {field(AA15::NAMEMT, "@s201"),
                 computed([] { return bufferText(AA15::IDMTC).empty() ? std::string() : "Комплектующее"; }),
                 field(AA15::MODEL, "@s50"),
                 field(AA15::NAMEPR, "@s150"),
                 field(AA15::INVN, "@s20"),
                 lookedUp(BB4::NAME),
                 field(AA15::NAME, "@s255"),
                 field(AA15::SERNUM, "@s30"),
                 field(AA15::DBAL, "@D6.b"),
                 field(AA15::DSBAL, "@D6.b"),
                 field(AA15::V, "@n6"),
                 field(AA15::IDO, "@s40"),
                 field(AA15::IDMT, "@s40"),
                 lookedUp(AA11::IDF),
                 field(AA15::IDLPU, "@s40"),
                 computed([] { return lib::deviceStatusText(bufferText(AA15::PR1)); }),
                 computed([state] { return std::to_string(state->mark); }),
                 lookedUp(AA10::RNAME),
                 lookedUp(AA10::RANAME),
                 lookedUp(AA1::NAME),
                 lookedUp(AA11::NAME)};
    lib::BrowseOrder order(AA15::KIDON.index, AA15::NAMEMT.index);
    order.range = {{AA15::IDO.index, [department] { return department; }}};
    d.orders = {order};
    d.lookup = [kind, state] { readRow(kind, *state); };
    d.filter = [] {
        const rt::Record& r = table(AA15::table).record();
        return bufferText(AA15::PR1) != "9" && r.integer(AA15::DSBAL.index) == 0;
    };
    d.colours = {{[state] { return state->mark == 1; }, 0, Chosen, -1, -1, 1},
                 {[state] { return state->mark == 2; }, 0, OfTheKind, -1, -1, 1},
                 {[state] { return state->sameKind; }, 0, SameKind, -1, -1, 6},
                 {[] { return bufferText(AA15::NAME) != bufferText(BB4::NAME); }, OtherName, -1, -1, -1, 7}};
    d.noUpdate = 1;
    d.popupUpdates = false;
    lib::ViewBrowse list(w, table(AA15::table), d);
    form.Open(w, d.list);

    auto showHeader = [&] {
        readRow(kind, *state);
        for (const Header& h : header)
            w.setText(h.control, bufferText(h.field));
    };
    runPickList(w, form, list, sel, close, showHeader, [&](const rt::Event& ev) {
        if (ev.number != rt::event::Accepted || ev.control != find)
            return false;
        std::string expression;
        if (lib::SearchExpressionDialog(list.SFND, &expression, FindExpression) == "1")
            list.SetSearch(expression, list.SFND, find);
        else
            w.select(d.list);
        return true;
    });
}

} // namespace region
