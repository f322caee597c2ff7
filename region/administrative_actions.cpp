// The administrative actions on adverse events (BRAA_RO2, "Административные воздействия"): the
// incidents of the devices joined to their action record, newest first within a device, with
// where the current incident happened above the list; a change or delete opens the incident with
// its actions, UPAA3RO2.
#include "region/card_steps.h"
#include "region/region_procedures.h"
#include "region/window_tables.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA1.h"
#include "data/tables/AA10.h"
#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "data/tables/AA3.h"
#include "data/tables/AA_RO2.h"
#include "library/browse/view_browse.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>

namespace region {

namespace {

rt::TableCopy& table(data::TableHandle t)
{
    return data::threadTable(t.number);
}

// Reads the table's record whose key field holds the value; a cleared buffer when there is none.
void readBy(data::TableHandle t, data::FieldHandle field, data::KeyHandle key, const std::string& value)
{
    rt::TableCopy& copy = table(t);
    copy.record().clear();
    copy.record().setText(field.index, value);
    if (copy.get(key.index) != 0)
        copy.record().clear();
}

// Where the incident in the AA3 buffer happened: its device, department, subordinate hospital and
// hospital, each cleared when missing.
void readSurroundings()
{
    readBy(AA15::table, AA15::IDMT, AA15::KIDMT, table(AA3::table).record().text(AA3::IDMT.index));
    readBy(AA11::table, AA11::IDO, AA11::KIDO, table(AA15::table).record().text(AA15::IDO.index));
    readBy(AA10::table, AA10::IDF, AA10::KIDF, table(AA11::table).record().text(AA11::IDF.index));
    readBy(AA1::table, AA1::ID, AA1::KID, table(AA10::table).record().text(AA10::ID.index));
}

struct Header {
    int control;
    data::TableHandle table;
    data::FieldHandle field;
};

} // namespace

void BRAA_RO2()
{
    lib::WindowProtocol protocol;
    lib::UpdateForm& form = protocol.form();
    WindowTables tables{"AA_RO2", "AA1", "AA10", "AA11", "AA15", "AA3", "S2OKATO"};

    rt::Window w("Административные воздействия");
    std::vector<Header> header;
    auto headerField = [&](const char* prompt, const char* name, data::TableHandle t, data::FieldHandle f) {
        w.addLabel(prompt);
        w.sameLine();
        header.push_back({w.addLabel("", name), t, f});
    };
    headerField("Регион:", "?AA1:RNAME", AA1::table, AA1::RNAME);
    headerField("Район:", "?AA1:RANAME", AA1::table, AA1::RANAME);
    headerField("ЛПУ:", "?AA1:NAME", AA1::table, AA1::NAME);
    headerField("МИ:", "?AA15:NAMEMT", AA15::table, AA15::NAMEMT);
    headerField("Модель:", "?AA15:MODEL", AA15::table, AA15::MODEL);
    headerField("Изготовитель:", "?AA15:NAMEPR", AA15::table, AA15::NAMEPR);

    lib::BrowseDescription d;
    d.list = w.addList({"Дата несч. случая", "Код 1", "Корректирующее воздействие", "Управляющее воздействие",
                        "Уникальный индекс MT", "", ""},
                       "?Q:BR");
    const int sel = w.addButton("Выбрать", "?BSEL");
    d.changeButton = w.addButton("Изменить", "?BCHAN");
    d.deleteButton = w.addButton("Удалить", "?BDEL");
    const int close = w.addButton("Закрыть", "?CLOSE");
    rt::TableCopy& actions = table(AA_RO2::table);
    d.joins = {{&actions,
                0,
                {{AA_RO2::IDMT.index, AA3::IDMT.index}, {AA_RO2::DATNS.index, AA3::DATNS.index}},
                AA_RO2::KIDMT.index}};
    d.columns = {{AA3::DATNS.index, "@d6"},
                 {AA3::KOD1.index, "@n3"},
                 {AA_RO2::KOR.index, "@s255", -1, {}, 1},
                 {AA_RO2::UPR.index, "@s255", -1, {}, 1},
                 {AA3::IDMT.index, "@s40"},
                 {AA_RO2::IDMT.index, "@s40", -1, {}, 1},
                 {AA_RO2::DATNS.index, "@n10", -1, {}, 1}};
    d.orders = {lib::BrowseOrder(AA3::KIDMT.index, AA3::DATNS.index)};
    d.popupUpdates = false;
    d.form = [] { lib::callProcedure("UPAA3RO2"); };
    lib::ViewBrowse list(w, table(AA3::table), d);
    w.setColumnHidden(d.list, 6, true);
    w.setColumnHidden(d.list, 7, true);
    form.Open(w, d.list);

    auto showHeader = [&] {
        readSurroundings();
        for (const Header& h : header)
            w.setText(h.control, std::string(rt::clip(table(h.table).record().text(h.field.index))));
    };
    runPickList(w, form, list, sel, close, showHeader);
}

} // namespace region
