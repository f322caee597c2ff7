// The centre's tree of the equipment standards (TRSTD, "Порядок оказания медицинской помощи"):
// kinds of work (BB9), their kinds of medical help (BB91), the units of each kind of help (BB92) with
// the upper bounds of their first five capacity levels, and each unit's device-kind rows (BB94)
// with their quantity and comment under each of those levels. Every level is edited through its
// form by name; the forms themselves write nothing away from exactly "CENTER".
#include "standards/standard_forms.h"

#include "standards/department_standard.h"
#include "standards/kind_windows.h"

#include "data/directory/open_tables.h"
#include "data/tables/BB9.h"
#include "data/tables/BB91.h"
#include "data/tables/BB92.h"
#include "data/tables/BB94.h"
#include "data/tables/BB95.h"
#include "library/browse/tree_browse.h"
#include "library/browse/window_resizer.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/standard_count/standard_count.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <array>
#include <string>
#include <vector>

namespace standards {

namespace {

// The quantity columns: the first five capacity levels of a unit.
constexpr std::size_t ShownLevels = 5;
constexpr int UnitBackground = 0x00C4FC03;
constexpr std::array<const char*, 4> Forms = {"UPBB9", "UPBB91", "UPBB92", "UPBB94"};

namespace icon {
constexpr int Unit = 1, KindOfWork = 2, Root = 3, DeviceKind = 4, KindOfHelp = 5;
}

// A device-kind row's cell for one level: its quantity and comment, or blank without a record.
std::string quantityCell(const std::string& row, const std::string& level)
{
    rt::TableCopy& t = threadTable(BB95::table);
    t.record().clear();
    t.record().setText(BB95::IDV.index, row);
    t.record().setText(BB95::IDM.index, level);
    if (t.get(BB95::KIDV.index) != 0)
        return {};
    return lib::requirementText(t.record().integer(BB95::KOL.index),
                                lib::clipped(t.record(), BB95::COM.index));
}

class StandardsTree final : public lib::TreeBrowse {
public:
    StandardsTree(rt::Window& w, int tree) : lib::TreeBrowse(w, tree, false, true, true, false)
    {
        AddLevel(threadTable(BB9::table), BB9::KNAME.index, false, true);
        AddLevel(threadTable(BB91::table), BB91::KNUM.index, false, true);
        AddRange(BB91::NUM.index, BB9::NUM.index);
        AddLevel(threadTable(BB92::table), BB92::KID.index, false, true);
        AddRange(BB92::ID.index, BB91::ID.index);
        AddLevel(threadTable(BB94::table), BB94::KNAME.index, false, true);
        AddRange(BB94::IDO.index, BB92::IDO.index);
        readInOneTransaction = true;
    }

    bool keepsEveryRecord(int) override { return true; }

    int CallBack(int level, int code, int argument) override
    {
        rt::TreeRow& row = fillingRow().shown;
        row.cells.assign(1 + ShownLevels, std::string());
        if (level == 0 && code == lib::treeCode::Root) {
            row.cells[0] = "     Стандарты ОСНАЩЕНИЯ";
            row.icon = icon::Root;
            return 1;
        }
        if (code == lib::treeCode::FillRow) {
            fill(level, row);
            return 0;
        }
        if (code == lib::treeCode::Update)
            return update(level, argument);
        return 2;
    }

private:
    void fill(int level, rt::TreeRow& row)
    {
        switch (level) {
        case 1:
            row.cells[0] = bufferText(BB9::NAME);
            row.icon = icon::KindOfWork;
            break;
        case 2:
            row.cells[0] = bufferText(BB91::NAME);
            row.icon = icon::KindOfHelp;
            break;
        case 3: {
            row.cells[0] = bufferText(BB92::NAME);
            row.icon = icon::Unit;
            row.background = UnitBackground;
            const auto levels = unitLevels(bufferText(BB92::IDO), ShownLevels);
            for (std::size_t i = 0; i < levels.size(); ++i)
                row.cells[1 + i] = levels[i].bound;
            break;
        }
        default: {
            row.cells[0] = bufferText(BB94::NAME);
            row.icon = icon::DeviceKind;
            const std::string kindRow = bufferText(BB94::IDV);
            const auto levels = unitLevels(bufferText(BB94::IDO), ShownLevels);
            for (std::size_t i = 0; i < levels.size(); ++i)
                row.cells[1 + i] = quantityCell(kindRow, levels[i].id);
            break;
        }
        }
    }

    // The level's form by name with the action as its request. The root has no form of its own:
    // only an insert (of a kind of work) opens one. A kind of work's answer counts only at exactly
    // "CENTER" or for a change; the other forms refuse their writes themselves away from it.
    int update(int level, int action)
    {
        if (level < 1 || level > int(Forms.size()))
            return 0;
        const long response = callWith(Forms[std::size_t(level - 1)], action);
        if (level == 1 && !glo::atCentre() && action != glo::request::Change)
            return 0;
        return int(response);
    }
};

} // namespace

void TRSTD()
{
    data::OpenTables tables({"BB4", "BB5", "BB9", "BB91", "BB92", "BB93", "BB94", "BB95"});
    lib::UpdateForm form;
    form.Init();
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};

    rt::Window w("Порядок оказания медицинской помощи");
    w.addLabel("Количество по мощности", "?Heading");
    std::vector<std::string> headers = {""};
    for (std::size_t i = 1; i <= ShownLevels; ++i)
        headers.push_back(std::to_string(i));
    const int list = w.addTree(headers, "?Q:BR");
    w.setTreeIcons(list, {"~BUL16_B.ICO", "~fold.bmp", "~Pick.ico", "~romb.bmp", "~R4.ICO"});
    const int insert = w.addButton("Добавить", "?BINS");
    const int change = w.addButton("Изменить", "?BCHAN");
    const int erase = w.addButton("Удалить", "?BDEL");
    const int close = w.addButton("Закрыть", "?Close");

    lib::WindowResizer resizer;
    resizer.Init(w, 2, true);
    StandardsTree tree(w, list);
    tree.INS = insert;
    tree.CHA = change;
    tree.DEL = erase;
    form.Open(w, list);
    lib::ForgetWindow forget{form};

    // A tree with one button ("Закрыть"): one handler, the rest is the tree's own; the loop stays as it is.
    rt::Event ev;
    while (w.next(ev)) {
        resizer.TakeEvent(ev.number);
        form.TakeEvent(ev);
        if (ev.number == rt::event::Accepted && ev.control == close) {
            w.close();
            continue;
        }
        tree.TakeEvent(ev);
    }
    tree.Kill();
    resizer.Kill();
}

void registerStandardsTree()
{
    registerStandardForms();
    lib::registerProcedure("TRSTD", TRSTD);
}

} // namespace standards
