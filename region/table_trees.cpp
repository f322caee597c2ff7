// The trees of the equipment tables: of every region (TRRTABF: regions, hospital types,
// departments with their first five capacity levels, device kinds with their quantities at those
// levels) and of the governing agencies (TRRTABFN: agencies, types, departments, norm items and the
// device kinds linked to each). Their buttons open the window of the row's level, which does the
// adding and deleting itself; when it closes the tree is read again and keeps its current row.
#include "region/equipment_table.h"
#include "region/region_procedures.h"
#include "region/window_tables.h"

#include "data/tables/AA_R1.h"
#include "data/tables/BB4.h"
#include "data/tables/F11.h"
#include "data/tables/F12.h"
#include "data/tables/F13.h"
#include "data/tables/F130.h"
#include "data/tables/S11OKOGU.h"
#include "library/browse/stretched_column.h"
#include "library/browse/tree_browse.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace region {

namespace {

constexpr int Red = 0x0000FF;
constexpr int DepartmentBackground = 0xC4FC03;
// The lowest OKOGU code of an agency that keeps an equipment table.
constexpr long LowestAgencyCode = 13200;

class EquipmentTableTree final : public lib::TreeBrowse {
public:
    EquipmentTableTree(rt::Window& w, int tree, bool agencies)
        : lib::TreeBrowse(w, tree, false, true, false, false), agencies_(agencies)
    {
        if (agencies_) {
            AddLevel(tableOf(S11OKOGU::table), S11OKOGU::KKOD.index, false, true);
            // The owner is the agency's code read as a number: each agency's types are picked by
            // the filter.
            AddLevel(tableOf(F11::table), F11::KNAME.index, false, true);
            AddLevel(tableOf(F12::table), F12::KTYP.index, false, true);
        } else {
            AddLevel(tableOf(AA_R1::table), AA_R1::KNAME.index, false, true);
            AddLevel(tableOf(F11::table), F11::KNAME.index, false, true);
            AddRange(F11::R.index, AA_R1::GAI.index);
            AddLevel(tableOf(F12::table), F12::KNAME.index, false, true);
        }
        AddRange(F12::R.index, F11::R.index);
        AddRange(F12::T.index, F11::T.index);
        AddLevel(tableOf(F13::table), agencies_ ? F13::KTYP.index : F13::KNAME.index, false, true);
        AddRange(F13::R.index, F12::R.index);
        AddRange(F13::T.index, F12::T.index);
        AddRange(F13::D.index, F12::D.index);
        if (agencies_) {
            AddLevel(tableOf(F130::table), F130::KIDNAME.index, false, true);
            AddRange(F130::ID.index, F13::ID.index);
        }
    }

    int CallBack(int level, int code, int argument) override
    {
        rt::TreeRow& row = fillingRow().shown;
        if (code == lib::treeCode::Root) {
            departments_.clear();
            row.cells.assign(agencies_ ? 7 : 6, std::string());
            row.cells[0] = rootText();
            row.icon = agencies_ ? 0 : 3;
            return 1;
        }
        if (code == lib::treeCode::Filter)
            return kept(level) ? 1 : 0;
        if (code == lib::treeCode::FillRow) {
            row.cells.assign(agencies_ ? 7 : 6, std::string());
            row.icon = 0;
            row.text = row.background = row.selectedText = row.selectedBackground = rt::DefaultColour;
            fill(level, row);
            return 0;
        }
        if (code == lib::treeCode::Update)
            return update(level, argument);
        return 2;
    }

    // Set when a window was opened from the tree: the tree is to be read again.
    bool opened = false;

private:
    std::string rootText() const
    {
        if (agencies_)
            return "ВЕДОМСТВА";
        return glo::process().LEVEL == "CENTER"
                   ? "     Т А Б Е Л И   О С Н А Щ Е Н И Я   В С Е Х   Р Е Г И О Н О В"
                   : "     Т А Б Е Л И   О С Н А Щ Е Н И Я   Р Е Г И О Н А";
    }

    bool kept(int level) const
    {
        if (!agencies_)
            return true;
        if (level == 1)
            return numberIn(S11OKOGU::LVL) == 3 && numberIn(S11OKOGU::NS) == 0 &&
                   codeNumber(textIn(S11OKOGU::OKOGU)) >= LowestAgencyCode;
        if (level == 2)
            return numberIn(F11::R) == codeNumber(textIn(S11OKOGU::OKOGU));
        return true;
    }

    // The level columns start after the tree column, and after "Кол-во" in the agencies' tree.
    void putColumns(rt::TreeRow& row, const std::vector<std::string>& columns) const
    {
        const std::size_t first = agencies_ ? 2 : 1;
        for (std::size_t i = 0; i < columns.size(); ++i)
            row.cells[first + i] = columns[i];
    }

    // The department id of a kind row: its department row was filled just before its kinds.
    std::string departmentOfKind()
    {
        const auto key = std::make_tuple(numberIn(F13::R), numberIn(F13::T), numberIn(F13::D));
        if (const auto found = departments_.find(key); found != departments_.end())
            return found->second;
        return departments_[key] = departmentIdOf(std::get<0>(key), std::get<1>(key), std::get<2>(key));
    }

    void fill(int level, rt::TreeRow& row)
    {
        switch (level) {
        case 1:
            row.cells[0] =
                agencies_ ? textIn(S11OKOGU::NAME) + " " + textIn(S11OKOGU::OKOGU) : textIn(AA_R1::NAME);
            row.icon = agencies_ ? 0 : 3;
            break;
        case 2:
            row.cells[0] = textIn(F11::NAME);
            row.icon = agencies_ ? 0 : 1;
            break;
        case 3: {
            const std::string id = textIn(F12::ID);
            departments_[std::make_tuple(numberIn(F12::R), numberIn(F12::T), numberIn(F12::D))] = id;
            row.cells[0] = textIn(F12::NAME);
            putColumns(row, levelColumns(id));
            if (!agencies_) {
                row.icon = 2;
                row.background = DepartmentBackground;
            }
            break;
        }
        case 4: {
            const std::string id = textIn(F13::ID);
            putColumns(row, quantityColumns(departmentOfKind(), id));
            if (agencies_) {
                row.cells[0] = rt::fixedString(tableOf(F13::table).record().text(F13::VV.index), 10) + " " +
                               textIn(F13::NAMEV);
                row.cells[1] = textIn(F13::KOL);
                break;
            }
            row.cells[0] = textIn(F13::NAME);
            tableOf(BB4::table).record().clear();
            tableOf(BB4::table).record().setInteger(BB4::V.index, numberIn(F13::V));
            if (!readOrClear(BB4::KVID))
                row.text = row.selectedText = Red;
            break;
        }
        case 5:
            row.cells[0] = textIn(F130::NAME);
            break;
        default:
            break;
        }
    }

    // Fills the buffers the window of the level reads, from the current row when it is of that
    // level (else, on an insert, from its parent row), and opens the window.
    int update(int level, int action)
    {
        if (level < 2 || level > 4)
            return 0;
        const int current = currentLevel();
        glo::process().MODE = agencies_ ? "1" : "";
        auto setOwner = [this](long owner) {
            if (agencies_)
                tableOf(S11OKOGU::table).record().setText(S11OKOGU::OKOGU.index, std::to_string(owner));
            else
                tableOf(AA_R1::table).record().setInteger(AA_R1::GAI.index, owner);
        };
        rt::Record& types = tableOf(F11::table).record();
        rt::Record& departments = tableOf(F12::table).record();
        rt::Record& kinds = tableOf(F13::table).record();
        if (level == 2 && current == 2) {
            setOwner(numberIn(F11::R));
        } else if (level == 3) {
            if (current == 3) {
                types.setInteger(F11::R.index, numberIn(F12::R));
                types.setInteger(F11::T.index, numberIn(F12::T));
            } else {
                departments.setInteger(F12::R.index, numberIn(F11::R));
                departments.setInteger(F12::T.index, numberIn(F11::T));
            }
            setOwner(numberIn(F11::R));
        } else if (level == 4) {
            if (current == 4) {
                departments.setInteger(F12::R.index, numberIn(F13::R));
                departments.setInteger(F12::T.index, numberIn(F13::T));
                departments.setInteger(F12::D.index, numberIn(F13::D));
                readOrClear(F12::KTYP);
            } else {
                kinds.setInteger(F13::R.index, numberIn(F12::R));
                kinds.setInteger(F13::T.index, numberIn(F12::T));
                kinds.setInteger(F13::D.index, numberIn(F12::D));
            }
            setOwner(numberIn(F12::R));
        }
        static const char* const regionWindows[] = {"UPBRF11", "UPBRF12", "UPBRF13"};
        static const char* const agencyWindows[] = {"UPBRF11", "UPBRF12", "UPBRF13VVN"};
        glo::thread().REQUEST = action;
        lib::callProcedure((agencies_ ? agencyWindows : regionWindows)[level - 2]);
        opened = true;
        // The windows always report completion; the tree is read again instead, keeping its row.
        return 0;
    }

    int currentLevel() const
    {
        if (CUR < 1 || CUR > long(rows().size()))
            return 0;
        return std::abs(rows()[std::size_t(CUR - 1)].level);
    }

    bool agencies_;
    std::map<std::tuple<long, long, long>, std::string> departments_;
};

void runTableTree(const std::string& title, bool agencies)
{
    lib::WindowProtocol protocol;
    WindowTables tables{"AA_R1", "S11OKOGU", "BB4", "F11", "F12", "F121", "F13", "F130", "F131"};
    rt::Window w(title);
    std::vector<std::string> columns = {agencies ? "Ведомства" : ""};
    if (agencies)
        columns.push_back("Кол-во");
    for (const char* n : {"1", "2", "3", "4", "5"})
        columns.push_back(n);
    w.addLabel("Количество по мощности", "?STRING1");
    const int list = w.addTree(columns, "?Q:BR");
    if (!agencies) {
        w.setTreeIcons(list, {"~BUL_B.BMP", "~BUL_G.BMP", "~Pick.ico"});
        lib::stretchColumn(w, list, 1);
    }
    const int insert = w.addButton("Добавить", "?BINS");
    w.sameLine();
    const int change = w.addButton("Изменить", "?BCHAN");
    w.sameLine();
    const int erase = w.addButton("Удалить", "?BDEL");
    w.sameLine();
    const int close = w.addButton("Закрыть", "?CLOSE");
    EquipmentTableTree tree(w, list, agencies);
    tree.INS = insert;
    tree.CHA = change;
    tree.DEL = erase;
    protocol.form().Open(w, list);
    // A tree with one button ("Закрыть"): one handler, the rest is the tree's own; the loop stays as it is.
    rt::Event ev;
    while (w.next(ev)) {
        protocol.form().TakeEvent(ev);
        if (ev.number == rt::event::Accepted && ev.control == close) {
            w.close();
            continue;
        }
        tree.TakeEvent(ev);
        if (tree.opened) {
            tree.opened = false;
            if (agencies)
                glo::process().MODE = "1";
            tree.RefreshCurrent();
        }
    }
    tree.Kill();
}

} // namespace

void TRRTABF()
{
    runTableTree("Стандартный табель оснащения", false);
}

void TRRTABFN()
{
    glo::process().MODE = "1";
    runTableTree("Табель оснащения по ведомствам", true);
}

} // namespace region
