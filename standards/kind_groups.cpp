// The group tree that picks a subgroup of kinds (TRBB4SEL): groups and their subgroups, edited
// through UPBB4G and UPBB4P. "Выбрать" takes only a subgroup, in every mode, and leaves it in the BB4P
// buffer with response 1; with GLO:REQUEST 4 the caller's subgroup is selected once the rows are in.
#include "standards/standards_procedures.h"

#include "standards/kind_windows.h"

#include "data/directory/open_tables.h"

#include "data/tables/BB4P.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

namespace standards {

void TRBB4SEL()
{
    WindowProtocol protocol;
    lib::UpdateForm& form = protocol.form();
    data::OpenTables tables{"BB4G", "BB4P"};
    const bool selectMode = protocol.selectMode();
    const long group = bufferNumber(BB4P::GR), subgroup = bufferNumber(BB4P::PGR);
    bool preselect = selectMode;

    rt::Window w("Дерево видов");
    const int tree = addGroupTree(w);
    w.addLabel("Развернуто:", "?CounterLabel");
    const int counter = w.addLabel("", "?Counter");
    const int insert = w.addButton("Добавить", "?Insert");
    const int change = w.addButton("Изменить", "?Change");
    const int erase = w.addButton("Удалить", "?Delete");
    const int find = w.addButton("Найти", "?Find");
    const int select = w.addButton("Выбрать", "?Select");
    const int close = w.addButton("Закрыть", "?Close");
    w.alert(rt::key::Enter, tree);
    GroupTree groups(w, tree, colour::grey(211));
    groups.INS = insert;
    groups.CHA = change;
    groups.DEL = erase;

    form.Open(w, tree);
    // A picker on the shared treePickEvent with one handler of its own ("Найти"): the loop stays as it is.
    rt::Event ev;
    while (w.next(ev)) {
        form.TakeEvent(ev);
        if (treePickEvent(groups, form, ev, select, close, 2, true))
            continue;
        if (ev.number == rt::event::Accepted && ev.control == find) {
            groups.search(find);
            continue;
        }
        if (groups.TakeEvent(ev)) {
            w.setText(counter, std::to_string(groups.REC));
            if (preselect) {
                preselect = false;
                groups.selectSubgroup(group, subgroup);
            }
        }
    }
    groups.Kill();
}

} // namespace standards
