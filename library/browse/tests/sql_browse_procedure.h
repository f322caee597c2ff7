// The SQL browse procedure the window tests drive: a list of two columns (KOD, NAME) over a select
// text, its buttons (insert, change, delete, select, a search, up, down, close) and the counter.
#pragma once

#include "library/browse/sql_browse.h"
#include "library/sql/recordset.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <functional>
#include <string>

namespace sqltest {

constexpr const char* ProcedureTitle = "Строки SQL";

// A browse procedure: a list of two columns over the select text, its buttons, and the loop that
// shows the counter.
struct Procedure {
    std::string connection;
    std::string select;
    std::function<void(lib::SqlBrowse&)> configure;
    std::function<void()> prepareThread; // on the window's thread, before the browse is made
    std::string filter;                  // what the "?Filter" button sets as a search filter (kind 4)
    // After the window closed.
    std::string source;
    long request = 0;

    void run()
    {
        // What the preparation binds is dropped with its own binding level when the window ends.
        if (prepareThread) {
            rt::currentBindings().openLevel();
            prepareThread();
        }
        rt::Window w(ProcedureTitle);
        const int list = w.addList({"Код", "Название"}, "?List");
        const int ins = w.addButton("Добавить", "?Insert");
        const int cha = w.addButton("Изменить", "?Change");
        const int del = w.addButton("Удалить", "?Delete");
        const int sel = w.addButton("Выбрать", "?Select");
        const int find = w.addButton("Найти", "?Filter");
        const int up = w.addButton("Вверх", "?Up");
        const int down = w.addButton("Вниз", "?Down");
        const int close = w.addButton("Закрыть", "?Close");
        const int counter = w.addLabel("", "?Counter");
        std::string kod, name;
        struct Browse : lib::SqlBrowse {
            using lib::SqlBrowse::SqlBrowse;
            std::string select;
            int CallBack(int code, int) override
            {
                if (code == lib::sqlBrowseCode::Select)
                    SSQL = select;
                return 0;
            }
        } b(w, list, false, false, &request, true, true, connection, "");
        b.select = select;
        b.AddColumn("KOD", &kod, 1);
        b.AddColumn("NAME", &name, 2);
        b.INS = ins;
        b.CHA = cha;
        b.DEL = del;
        b.SEL = sel;
        b.UP = up;
        b.DW = down;
        b.PAGEROWS = 10;
        if (configure)
            configure(b);
        rt::Event ev;
        while (w.next(ev)) {
            if (ev.number == rt::event::OpenWindow)
                w.post(rt::event::AfterResize);
            b.TakeEvent(ev);
            if (ev.number == rt::event::Accepted && ev.control == find)
                b.SetFilter(4, find, 0, filter, "");
            if (ev.number == rt::event::Accepted && ev.control == close)
                w.close();
            w.setText(counter, b.SREC);
        }
        source = b.recordset().source();
        if (prepareThread)
            rt::currentBindings().closeLevel();
    }
};

} // namespace sqltest
