// "ЛПУ - отделение - мощность": hospital types, the department kinds, the departments of the
// highlighted type with the capacity levels of each, and the types a department belongs to. Links
// are added at the centre only; levels are kept at every level.
#include "standards/type_departments.h"

#include "standards/link_panel.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "library/browse/view_browse.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/standard_count/standard_count.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdint>
#include <memory>
#include <string>

namespace standards {

namespace {

namespace tc = typeDepartmentControl;

// Colours are packed with red in the low byte and blue in the high one, so 255 is pure red and
// 0xFFFF00 is blue plus green.
constexpr int Red = 255;
constexpr int Black = 0;
constexpr int Silver = 0xC0C0C0;
constexpr int Grey = 0x808080;
constexpr int Aqua = 0xFFFF00; // RGB 0, 255, 255

// The delete routine gets just this table number, found from the table's label, and no row. The
// row to delete must already be in that table's buffer, which is why the deletes below follow a
// successful FetchSelected.
data::TableHandle handleOf(const rt::TableCopy& t)
{
    return {static_cast<std::uint16_t>(data::tableNumber(t.description().label))};
}

// Two highlights drive the window. The highlighted type sets type_, which selects the links shown,
// and the highlighted link sets link_id_, which selects the levels; apart from them, the
// highlighted department sets kod_, which selects the types it belongs to. The lists read these
// fields through callbacks, so a field must be set before its list is reset. The table buffers are
// shared by lists and row lookups, so the buttons fetch the highlighted row again before they use
// a buffer.
class TypeDepartments {
public:
    explicit TypeDepartments(rt::Window& w) : w_(w)
    {
        w.addLabel("ЛПУ:");
        w.sameLine();
        typeCount_ = w.addLabel("", tc::TypeCount);
        const int types = w.addList({"Код типа", "Наименование ЛПУ", "Комментарий", "Код типа",
                                     "Код уровня ЛПУ", "Не выбирать", "LVL"},
                                    tc::Types);
        w.addLabel("Отделений:");
        w.sameLine();
        departmentCount_ = w.addLabel("", tc::DepartmentCount);
        w.sameLine();
        const int locator = w.addLabel("", tc::Locator);
        const int departments =
            w.addList({"Отделение", "В ЛПУ", "Комментарий", "Код подразделения", "Удален"}, tc::Departments);
        showDeleted_ = w.addCheck("Показать удаленные", tc::ShowDeleted);
        w.sameLine();
        find_ = w.addButton("Найти", tc::Find);
        const int typesOfDepartment =
            w.addList({"Код", "Наименование ЛПУ", "Код подразделения"}, tc::TypesOfDepartment);
        link_ = w.addButton(">", tc::Link);
        w.setTip(link_, "Связать с подгруппой");
        w.sameLine();
        unlink_ = w.addButton("<", tc::Unlink);
        const int linked = w.addList(
            {"Отделение в ЛПУ", "Комментарий", "Код подразделения", "Код типа", "Код подразделения", "ID"},
            tc::Linked);
        w.addLabel("Мощность отделения:");
        const int levels = w.addList({"Максимум"}, tc::Levels);
        level_ = w.addCombo({"10", "20", "30", "40", "50", ">"}, "@s10", tc::Level);
        addLevel_ = w.addButton("Добавить", tc::AddLevel);
        w.sameLine();
        changeLevel_ = w.addButton("Изменить", tc::ChangeLevel);
        w.sameLine();
        deleteLevel_ = w.addButton("Удалить", tc::DeleteLevel);
        w.sameLine();
        report_ = w.addButton("...", tc::Report);

        // The browses come after the controls because their descriptions need the list numbers.
        // Their callbacks capture this, so the object must stay at one address while the lists
        // live.
        types_ = std::make_unique<lib::ViewBrowse>(w, b2_, typeList(types));
        // Columns are numbered from 1: the list has seven headings, and 6 and 7 are the last two.
        // A column inserted before them shifts these numbers.
        w.setColumnHidden(types, 6, true);
        w.setColumnHidden(types, 7, true);
        departments_ = std::make_unique<lib::ViewBrowse>(w, bb5_, departmentList(departments, locator));
        w.setColumnHidden(departments, 5, true);
        linked_ = std::make_unique<lib::ViewBrowse>(w, b2p_, linkedList(linked));
        w.setColumnHidden(linked, 6, true);
        typesOfDepartment_ =
            std::make_unique<lib::ViewBrowse>(w, b2p_, typeOfDepartmentList(typesOfDepartment));
        levels_ = std::make_unique<lib::ViewBrowse>(w, b2m_, levelList(levels));
    }

    void take(const rt::Event& ev)
    {
        // Hiding the button does not end the handling: the same event goes on to open the lists
        // below.
        if (ev.number == rt::event::OpenWindow && !glo::atCentre())
            w_.hide(link_);
        // pressed answers false for a control it does not know, such as the level combo, and the
        // event then goes on to the lists.
        if (ev.number == rt::event::Accepted && ev.control != 0 && pressed(ev.control))
            return;
        if (ev.number == rt::event::GainFocus)
            return; // the lists keep their rows when the window's focus moves
        if (ev.number == rt::event::OpenWindow) {
            // The lists must take the opening event first, since the follow methods read their
            // rows. followType carries on to the links and levels; the department is a separate
            // branch and needs its own call.
            for (lib::ViewBrowse* list :
                 {types_.get(), departments_.get(), linked_.get(), typesOfDepartment_.get(), levels_.get()})
                list->TakeEvent(ev);
            followType();
            followDepartment();
            return;
        }
        // An answer of 1 is the signal to follow a list's highlight. The dependent lists are
        // brought up to date before the next list is offered the same event.
        if (types_->TakeEvent(ev) == 1)
            followType();
        if (departments_->TakeEvent(ev) == 1)
            followDepartment();
        if (linked_->TakeEvent(ev) == 1)
            followLink();
        if (typesOfDepartment_->TakeEvent(ev) == 1)
            chooseTypeOfDepartment();
        if (levels_->TakeEvent(ev) == 1)
            showLevel();
    }

private:
    bool pressed(int control)
    {
        if (control == showDeleted_) {
            // The department filter reads this check box, so the rows must be loaded again when it
            // changes, and the highlight may end up on another department.
            departments_->ResetToStart();
            followDepartment();
        } else if (control == find_) {
            findIn(*departments_, "B5:NAME", find_);
            followDepartment();
        } else if (control == link_) {
            addLink();
        } else if (control == unlink_) {
            removeLink();
        } else if (control == addLevel_) {
            addLevel();
        } else if (control == changeLevel_) {
            changeLevel();
        } else if (control == deleteLevel_) {
            deleteLevel();
        } else if (control == report_) {
            runReport();
        } else {
            return false;
        }
        return true;
    }

    // ---- Following the highlighted rows.

    void followType()
    {
        // Cleared first, so that with no row the old type does not go on selecting links. type_
        // must be settled before the two calls below: the range of linked_ and the colouring of
        // the departments both read it.
        type_.clear();
        if (!types_->rows().empty() && types_->FetchSelected())
            type_ = rt::clip(b2_.record().text(fieldOf(b2_, "B2:T")));
        w_.setText(typeCount_, std::to_string(types_->rows().size()));
        linked_->ResetToStart();
        departments_->Refresh(); // the departments of the new type recoloured
        followLink();
    }

    void followDepartment()
    {
        // Zero stands for no department. The range of typesOfDepartment_ reads kod_, so it is set
        // before that list is reset.
        kod_ = 0;
        if (!departments_->rows().empty() && departments_->FetchSelected())
            kod_ = long(bb5_.record().integer(fieldOf(bb5_, "B5:KOD")));
        w_.setText(departmentCount_, std::to_string(departments_->rows().size()));
        typesOfDepartment_->ResetToStart();
    }

    void followLink()
    {
        // link_id_ is the range of the level list, so it has to be settled before levels_ is
        // reset; showLevel then copies the first level into the combo.
        link_id_.clear();
        if (!linked_->rows().empty() && linked_->FetchSelected())
            link_id_ = rt::clip(b2p_.record().text(fieldOf(b2p_, "B2P:ID")));
        levels_->ResetToStart();
        showLevel();
    }

    void showLevel()
    {
        // With no levels the combo keeps its last value, so a level chosen for one link can be
        // added to the next without choosing it again.
        if (!levels_->rows().empty() && levels_->FetchSelected())
            w_.setValue(level_, lib::shownLevel(b2m_.record().text(fieldOf(b2m_, "B2M:MAX"))));
    }

    // A row of the types having the department: the type list stands on that type.
    void chooseTypeOfDepartment()
    {
        if (typesOfDepartment_->rows().empty() || !typesOfDepartment_->FetchSelected())
            return;
        const std::string t(b2p_.record().text(fieldOf(b2p_, "B2P:T")));
        // B2 is cleared so that the keyed read looks for this code and nothing left from another
        // type. If the type is not found, the type list stays where it was.
        b2_.record().clear();
        b2_.record().setText(fieldOf(b2_, "B2:T"), t);
        if (b2_.get(keyOf(b2_, "B2:KTYP")) != 0)
            return;
        types_->ResetToCurrent();
        followType();
    }

    // ---- The buttons.

    void addLink()
    {
        // The centre is tested here too, apart from the hidden button. The row tests come before
        // the fetches, which put the type into B2 and the department into BB5 for the two reads
        // below.
        if (!glo::atCentre() || types_->rows().empty() || departments_->rows().empty() ||
            !types_->FetchSelected() || !departments_->FetchSelected())
            return;
        const std::string t(b2_.record().text(fieldOf(b2_, "B2:T")));
        const auto kod = bb5_.record().integer(fieldOf(bb5_, "B5:KOD"));
        const int error = writeInTransaction(
            b2p_,
            [&](rt::TableCopy& links) {
                // Clearing keeps values of the link read before out of the new row. The new B2P:ID
                // is what the levels will carry in B2M:ID.
                links.record().clear();
                links.record().setText(fieldOf(links, "B2P:T"), t);
                links.record().setInteger(fieldOf(links, "B2P:KOD"), kod);
                links.record().setText(fieldOf(links, "B2P:ID"), lib::NewID(""));
                return links.add();
            },
            2);
        if (error != 0)
            return; // a pair linked already stays as it is, silently
        // This comes first because it takes its place from the B2P buffer, which holds the new
        // link. typesOfDepartment_ reads the same table, so it restarts only afterwards.
        linked_->ResetToCurrent();
        departments_->Refresh();
        typesOfDepartment_->ResetToStart();
        followLink();
    }

    void removeLink()
    {
        if (linked_->rows().empty() || !linked_->FetchSelected())
            return;
        if (data::RIDelete(handleOf(b2p_)) != 0)
            return; // refused while the link has levels or quantities
        // The departments are refreshed for their type codes and colour. Both lists over B2P
        // restart because the removed link may have been in them, and followLink comes last to
        // move link_id_ and the levels to the link now highlighted.
        departments_->Refresh();
        types_->Refresh();
        linked_->ResetToStart();
        typesOfDepartment_->ResetToStart();
        followLink();
    }

    void addLevel()
    {
        if (linked_->rows().empty() || !linked_->FetchSelected())
            return;
        // No level comes back for a value that cannot be used, and nothing is written then.
        const auto level = lib::capacityLevel(w_.value(level_));
        if (!level)
            return;
        const std::string id(b2p_.record().text(fieldOf(b2p_, "B2P:ID")));
        b2m_.record().clear();
        b2m_.record().setText(fieldOf(b2m_, "B2M:ID"), id);
        b2m_.record().setText(fieldOf(b2m_, "B2M:MAX"), *level);
        b2m_.record().setText(fieldOf(b2m_, "B2M:IDM"), lib::NewID(""));
        if (b2m_.add() != 0)
            return; // the level exists for the link already
        // The list must take its place from the B2M buffer before linked_ is refreshed, because
        // the lookup of linked_ reads first levels into that same buffer.
        levels_->ResetToCurrent();
        linked_->Refresh(); // its colour may change
    }

    void changeLevel()
    {
        if (linked_->rows().empty() || levels_->rows().empty() || !levels_->FetchSelected())
            return;
        const auto level = lib::capacityLevel(w_.value(level_));
        if (!level)
            return;
        // The fetched row is rewritten with a new MAX and keeps its B2M:IDM, the identifier by
        // which quantities refer to the level.
        b2m_.record().setText(fieldOf(b2m_, "B2M:MAX"), *level);
        if (b2m_.put() != 0)
            return;
        levels_->ResetToCurrent();
        linked_->Refresh();
    }

    void deleteLevel()
    {
        if (levels_->rows().empty() || !levels_->FetchSelected())
            return;
        if (data::RIDelete(handleOf(b2m_)) != 0)
            return; // refused while equipment-table quantities use the level
        // The highlighted row is gone, so the list restarts. showLevel fetches again, which also
        // replaces whatever level the refresh of linked_ left in B2M.
        levels_->ResetToStart();
        linked_->Refresh();
        showLevel();
    }

    // The report reads the type, the link and the level from their buffers; the level as typed.
    void runReport()
    {
        const std::string typed = w_.value(level_);
        if (linked_->rows().empty() || rt::clip(typed).empty() || !types_->FetchSelected() ||
            !linked_->FetchSelected())
            return;
        // Fetched after the link, because the row lookup of linked_ reads B2M as well. A link
        // without levels can still be reported, with the typed value alone.
        if (!levels_->rows().empty())
            levels_->FetchSelected();
        // The typed value goes into the buffer for the job and is not written to the table.
        b2m_.record().setText(fieldOf(b2m_, "B2M:MAX"), typed);
        lib::RunJobs("SELEXEC", "0,10,0,H");
        // The type is read back into B2 after the job, and the links are refreshed.
        types_->FetchSelected();
        linked_->Refresh();
    }

    // ---- The lists.

    lib::BrowseDescription typeList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int t = fieldOf(b2_, "B2:T");
        d.columns = {{t, "@s8"},
                     {fieldOf(b2_, "B2:NAME"), "@s255"},
                     {fieldOf(b2_, "B2:COMM"), "@s255"},
                     {fieldOf(b2_, "B2:COD"), "@s8"},
                     {fieldOf(b2_, "B2:U"), "@n_5"},
                     {fieldOf(b2_, "B2:NS"), "@n1"},
                     {fieldOf(b2_, "B2:LVL"), "@n_10"}};
        d.orders = {lib::BrowseOrder(keyOf(b2_, "B2:KTYP"), t)};
        // Types with a nonzero B2:NS are left out of the list.
        d.filter = [this] { return b2_.record().integer(fieldOf(b2_, "B2:NS")) == 0; };
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    // The type codes a department is linked to, each after a blank, in code order.
    std::string typesOf(long kod)
    {
        // This runs inside the department lookup while other lists use the B2P buffer, so the
        // record is kept and put back. A department linked to types 3 and 12 gives " 3 12"; one
        // without links gives an empty string.
        const rt::Record keep = b2p_.record();
        std::string out;
        const int kodField = fieldOf(b2p_, "B2P:KOD");
        b2p_.record().clear();
        b2p_.record().setInteger(kodField, kod);
        // The read starts at the department's first entry in the key and stops at the first row of
        // another department, since next would run on into it.
        if (b2p_.setAtBuffer(keyOf(b2p_, "B2P:KOTT")) == 0)
            while (b2p_.next() == 0 && b2p_.record().integer(kodField) == kod)
                out += " " + std::string(rt::clip(b2p_.record().text(fieldOf(b2p_, "B2P:T"))));
        b2p_.record() = keep;
        return out;
    }

    bool linkedToType(long kod)
    {
        // The record is kept and put back as in typesOf. With no type highlighted the answer is
        // false without a read.
        const rt::Record keep = b2p_.record();
        b2p_.record().clear();
        b2p_.record().setText(fieldOf(b2p_, "B2P:T"), type_);
        b2p_.record().setInteger(fieldOf(b2p_, "B2P:KOD"), kod);
        const bool found = !type_.empty() && b2p_.get(keyOf(b2p_, "B2P:KTOT")) == 0;
        b2p_.record() = keep;
        return found;
    }

    // A nonblank B5:DEL means deleted. The answer is about whichever department is in the BB5
    // buffer, so the row's department must have been read there first.
    bool deleted() const { return !rt::clip(bb5_.record().text(fieldOf(bb5_, "B5:DEL"))).empty(); }

    lib::BrowseDescription departmentList(int list, int locator)
    {
        lib::BrowseDescription d;
        d.list = list;
        d.locatorControl = locator;
        const int name = fieldOf(bb5_, "B5:NAME");
        const int kod = fieldOf(bb5_, "B5:KOD");
        // Field -1 marks a column computed by its callback; here it shows inTypes_, which the
        // lookup must have set for the same row.
        d.columns = {{name, "@s200"},
                     {-1, "@s255", -1, [this] { return inTypes_; }},
                     {fieldOf(bb5_, "B5:COMM"), "@s255"},
                     {kod, "@n_5"},
                     {fieldOf(bb5_, "B5:DEL"), "@s1"}};
        d.orders = {lib::BrowseOrder(keyOf(bb5_, "B5:KNAME"), name)};
        d.lookup = [this, kod] {
            const long code = long(bb5_.record().integer(kod));
            inTypes_ = typesOf(code);
            inType_ = linkedToType(code);
        };
        d.filter = [this] {
            if (bb5_.record().integer(fieldOf(bb5_, "B5:NS")) != 0)
                return false;
            return deleted() ? w_.value(showDeleted_) == "1" : true;
        };
        // The three conditions exclude one another. A department that is neither linked to the
        // type nor deleted matches none of them and gets no colour here.
        d.colours = {{[this] { return inType_ && !deleted(); }, -1, Silver, Grey, -1, 1},
                     {[this] { return !inType_ && deleted(); }, Red, -1, Red, -1, 1},
                     {[this] { return inType_ && deleted(); }, Red, Silver, Red, -1, 1}};
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    // The first level of the link in the buffer, read into B2M's buffer: false when it has none.
    bool hasLevels()
    {
        const std::string id(rt::clip(b2p_.record().text(fieldOf(b2p_, "B2P:ID"))));
        const int idField = fieldOf(b2m_, "B2M:ID");
        b2m_.record().clear();
        b2m_.record().setText(idField, id);
        // Positioning alone does not prove a match: next may land on a level of another link, so
        // the identifier read is compared with the one wanted.
        if (b2m_.setAtBuffer(keyOf(b2m_, "B2M:KID")) != 0 || b2m_.next() != 0 ||
            rt::clip(b2m_.record().text(idField)) != id) {
            b2m_.record().clear();
            return false;
        }
        return true;
    }

    lib::BrowseDescription linkedList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int kod = fieldOf(b2p_, "B2P:KOD");
        d.columns = {
            {-1, "@s200", -1, [this] { return std::string(bb5_.record().text(fieldOf(bb5_, "B5:NAME"))); }},
            {-1, "@s255", -1, [this] { return std::string(bb5_.record().text(fieldOf(bb5_, "B5:COMM"))); }},
            {-1, "@n_5", -1,
             [this] { return std::to_string(bb5_.record().integer(fieldOf(bb5_, "B5:KOD"))); }},
            {fieldOf(b2p_, "B2P:T"), "@s8"},
            {kod, "@n_5"},
            {fieldOf(b2p_, "B2P:ID"), "@s32"}};
        // The department and the link's first level, read for each row.
        d.lookup = [this, kod] {
            // This replaces the department in BB5, the buffer the department list reads as well,
            // so users of that list must fetch their row again. A department not found is cleared,
            // or the row would show the name of the one before.
            bb5_.record().clear();
            bb5_.record().setInteger(fieldOf(bb5_, "B5:KOD"), b2p_.record().integer(kod));
            if (bb5_.get(keyOf(bb5_, "B5:KNUM")) != 0)
                bb5_.record().clear();
            levelled_ = hasLevels();
        };
        d.colours = {{[this] { return levelled_ && !deleted(); }, -1, Aqua, Black, Aqua, 1},
                     {[this] { return !levelled_ && deleted(); }, Red, -1, Red, -1, 1},
                     {[this] { return levelled_ && deleted(); }, Red, Aqua, Red, Aqua, 1}};
        // The key runs by type and then department code, and the range keeps the links of type_.
        // queueSort names column 1, the department name, for the order shown.
        lib::BrowseOrder order(keyOf(b2p_, "B2P:KTOT"), kod);
        order.range = {{fieldOf(b2p_, "B2P:T"), [this] { return type_; }}};
        order.queueSort = {1};
        d.orders = {order};
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    lib::BrowseDescription typeOfDepartmentList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int t = fieldOf(b2p_, "B2P:T");
        const int kod = fieldOf(b2p_, "B2P:KOD");
        d.columns = {
            {t, "@s8"},
            {-1, "@s255", -1, [this] { return std::string(b2_.record().text(fieldOf(b2_, "B2:NAME"))); }},
            {kod, "@n_5"}};
        // This overwrites B2, the buffer of the type list, which is why the buttons fetch the type
        // again before reading it.
        d.lookup = [this, t] {
            b2_.record().clear();
            b2_.record().setText(fieldOf(b2_, "B2:T"), b2p_.record().text(t));
            if (b2_.get(keyOf(b2_, "B2:KTYP")) != 0)
                b2_.record().clear();
        };
        // listLinksOf fills in d.orders, so the locator field can be set only after it.
        listLinksOf(d, b2p_, "B2P:KOT", "B2P:KOD", [this] { return kod_; }, {});
        d.orders[0].locatorField = t;
        return d;
    }

    lib::BrowseDescription levelList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int max = fieldOf(b2m_, "B2M:MAX");
        d.columns = {{-1, "@s20", -1, [this, max] { return lib::shownLevel(b2m_.record().text(max)); }}};
        lib::BrowseOrder order(keyOf(b2m_, "B2M:KID"), max);
        // An empty link_id_, when no link is highlighted, leaves no link whose levels could be
        // picked.
        order.range = {{fieldOf(b2m_, "B2M:ID"), [this] { return link_id_; }}};
        d.orders = {order};
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    rt::Window& w_;
    // These are bound before the constructor body runs, so the tables must be open before the
    // object is made; BRB2P sees to that.
    rt::TableCopy& b2_ = openedTable("B2");
    rt::TableCopy& b2m_ = openedTable("B2M");
    rt::TableCopy& b2p_ = openedTable("B2P");
    rt::TableCopy& bb5_ = openedTable("BB5");
    // type_ and link_id_ follow the highlighted rows. inTypes_, like the two flags below,
    // describes the row last looked up and means nothing outside the drawing of that row.
    std::string type_, link_id_, inTypes_;
    long kod_ = 0;
    bool inType_ = false, levelled_ = false;
    int typeCount_ = 0, departmentCount_ = 0, showDeleted_ = 0, find_ = 0, link_ = 0, unlink_ = 0;
    int level_ = 0, addLevel_ = 0, changeLevel_ = 0, deleteLevel_ = 0, report_ = 0;
    // Declared last and so destroyed first, while the fields and buffers their callbacks read
    // still exist.
    std::unique_ptr<lib::ViewBrowse> types_, departments_, linked_, typesOfDepartment_, levels_;
};

} // namespace

void BRB2P()
{
    // Declared before the window, so the tables close after the window and its lists are gone.
    OpenTables tables{"B2", "B2M", "B2P", "BB5"};
    glo::thread().RESPONSE = 2;
    rt::Window w("ЛПУ - отделение - мощность");
    TypeDepartments window(w);
    runLinkWindow(w, typeDepartmentControl::Types, [&window](const rt::Event& ev) {
        window.take(ev);
        return false;
    });
    // Set again so that the answer is 2 whatever was left there while the window ran.
    glo::thread().RESPONSE = 2;
}

void registerTypeDepartments()
{
    // Other windows open this one by its registered name, as the equipment window does with
    // callProcedure.
    lib::registerProcedure("BRB2P", BRB2P);
}

} // namespace standards
