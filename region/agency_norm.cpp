// The norm items of one department of an agency's equipment table (UPBRF13VVN): the items the
// norm job loaded (F13 rows with the agency's code, name and quantity), the device kinds of the
// catalogue linked to the selected item (F130), the device-kind dictionary to link from, and the
// loading of the department's norm by the report job "0,201,10".
#include "region/equipment_table.h"
#include "region/region_procedures.h"
#include "region/table_window.h"
#include "region/window_tables.h"

#include "data/links/integrity.h"
#include "data/tables/B2.h"
#include "data/tables/BB4.h"
#include "data/tables/BB5.h"
#include "data/tables/F12.h"
#include "data/tables/F13.h"
#include "data/tables/F130.h"
#include "data/tables/S11OKOGU.h"
#include "library/browse/view_browse.h"
#include "library/dialogs/message_function.h"
#include "library/dialogs/text_window.h"
#include "library/forms/protocol_window.h"
#include "library/registry/job_starts.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <memory>
#include <string>

namespace region {

namespace {

constexpr int Silver = 0xC0C0C0, White = 0xFFFFFF, Grey = 0x808080;
constexpr const char* NormJob = "0,201,10";

// The three lists stay in step through itemId_: followRow() sets it from the selected F13 row, the
// linked list takes it as its range and the dictionary asks itemHas() about it. followDetail()
// works the other way, moving the dictionary to the kind of the selected link. A method that
// changes the item or its links has to refresh the lists that depend on it.
class NormWindow final : public TableWindow {
public:
    NormWindow(rt::Window& w, bool) : TableWindow(w)
    {
        // The department's key is copied out of the F12 buffer once, at opening. The list range,
        // the loading and the deleting all use these copies, so they stay on this department even
        // when the buffer is changed later.
        owner_ = numberIn(F12::R);
        type_ = numberIn(F12::T);
        department_ = numberIn(F12::D);
        departmentId_ = departmentIdOf(owner_, type_, department_);
        w.addLabel(heading(), "?OWNER");
        lib::BrowseDescription items;
        items.list =
            w.addList({"Наименование вида ведомственный", "Кол-во", "Наименование вида ведомственный",
                       "Код региона", "Код типа ЛПУ", "Код отделения", "Код вида", "Код вида ведомственный",
                       "Не выбирать", "Признак полноты учета", "Кол-во", "Кол-во"},
                      "?Q:BR");
        w.addLabel("Кол-во :");
        w.sameLine();
        quantity_ = w.addEntry("@s20", "?KOL");
        w.sameLine();
        load_ = w.addButton("Загрузить из нормы XLS ", "?BUTTON5");
        w.setTip(load_,
                 "Формат .XLS файла такой!\r\n1. Аппараты и приборы | | |\t\t\t\t\r\n1.1 (5) | Аппарат для "
                 "искусственного дыхания ручной с отсасывателем | шт. | 1\t\r\n...\r\n\r\nЗагружает задание "
                 "0.201.10 из QJB.J");
        addCountedCheck();
        const int locator = w.addLabel("", "?C:Q:BR:1:LOC");
        const int dictionary =
            w.addList({"Наименование вида", "Признак полноты учета", "Системный код вида"}, "?Q:BR:1");
        find_ = w.addButton("Найти", "?BFIND");
        w.sameLine();
        link_ = w.addButton("Добавить", "?BAD");
        w.sameLine();
        unlink_ = w.addButton("Удалить", "?BDL");
        lib::BrowseDescription linked;
        linked.list = w.addList({"Наименование вида", "Код вида", "Кол-во"}, "?Q:BR:2");
        close_ = w.addButton("Закрыть", "?CLOSE");

        items.columns = {
            {F13::NAMEV.index, "@s255"}, {F13::KOL.index, "@s20"},
            {F13::NAME.index, "@s255"},  {F13::R.index, "@n_10"},
            {F13::T.index, "@n_5"},      {F13::D.index, "@n_5"},
            {F13::V.index, "@n_5"},      {F13::VV.index, "@s10"},
            {F13::NS.index, "@n_5"},     {-1, "@n3", -1, [] { return std::to_string(numberIn(BB4::PRMI)); }},
            {F13::ID.index, "@s32"},     {-1, "@s32", -1, [this] { return departmentId_; }}};
        lib::BrowseOrder byCode(F13::KTYP.index);
        byCode.range = {{F13::R.index, [this] { return std::to_string(owner_); }},
                        {F13::T.index, [this] { return std::to_string(type_); }},
                        {F13::D.index, [this] { return std::to_string(department_); }}};
        items.orders = {byCode};
        // The filter and the PRMI column read the BB4 buffer, so they depend on this look-up
        // having read the kind of the row's V; otherwise they would judge the row by whichever
        // kind was read last.
        items.lookup = [] { readDeviceKind(numberIn(F13::V)); };
        items.filter = [this] { return !onlyCounted() || numberIn(BB4::PRMI) != 0; };
        // A nonzero NS marks a row that takes no changes: the same test turns away writeQuantity()
        // and linkKind() and blanks the quantity in followRow(). Keep these conditions alike.
        items.colours = {{[] { return numberIn(F13::NS) != 0; }, -1, Silver, White, Grey, 0}};
        fixedList(items);
        rows_ = std::make_unique<lib::ViewBrowse>(w, tableOf(F13::table), items);

        // The callbacks capture the window, not values, so they answer from its state at the time
        // of the call. That is why a Refresh() is enough after itemId_ has changed.
        dictionary_ = std::make_unique<lib::ViewBrowse>(w, tableOf(BB4::table),
                                                        deviceKindList(
                                                            dictionary, locator,
                                                            [this] { return itemHas(textIn(BB4::NAME)); },
                                                            [this] { return onlyCounted(); }));

        linked.columns = {{F130::NAME.index, "@s255"}, {F130::V.index, "@n_5"}, {F130::ID.index, "@s32"}};
        lib::BrowseOrder byName(F130::KIDNAME.index);
        byName.range = {{F130::ID.index, [this] { return itemId_; }}};
        linked.orders = {byName};
        fixedList(linked);
        details_ = std::make_unique<lib::ViewBrowse>(w, tableOf(F130::table), linked);
    }

private:
    static std::string heading()
    {
        return headingOf(
            {nameOf(S11OKOGU::KKOD, S11OKOGU::OKOGU, std::to_string(numberIn(F13::R)), S11OKOGU::NAME),
             nameOf(B2::KTYP, B2::T, std::to_string(numberIn(F13::T)), B2::NAME),
             nameOf(BB5::KNUM, BB5::KOD, std::to_string(numberIn(F13::D)), BB5::NAME)});
    }

    bool pressed(int control) override
    {
        // The answer tells whether the control belongs here, not whether anything was done: a link
        // refused because NS is nonzero still answers true.
        if (control == quantity_) {
            writeQuantity();
        } else if (control == link_) {
            linkKind();
        } else if (control == unlink_) {
            unlinkKind();
        } else if (control == find_) {
            findIn(*dictionary_, "BB4:NAME", find_);
        } else if (control == load_) {
            loadNorm();
        } else {
            return false;
        }
        return true;
    }

    // Whether the selected item has the device kind of that name linked.
    bool itemHas(const std::string& name)
    {
        // A link is recognised by the item's identifier and the kind's name, not by its number V,
        // so the name linkKind() copies from BB4 must stay equal to the dictionary's. With no item
        // selected the answer is false without a search.
        return !itemId_.empty() && exists(F130::KIDNAME, [&](rt::Record& r) {
            r.setText(F130::ID.index, itemId_);
            r.setText(F130::NAME.index, name);
        });
    }

    void followRow() override
    {
        // Cleared first, so that without a selected row no item stays behind, and set before the
        // two list calls below, whose callbacks read it. A row with KOL 4 shows 4 when NS is 0 and
        // a blank when NS is 1, but its links are listed in both cases.
        itemId_.clear();
        w_.setValue(quantity_, "");
        if (selected(*rows_)) {
            itemId_ = textIn(F13::ID);
            if (numberIn(F13::NS) == 0)
                w_.setValue(quantity_, textIn(F13::KOL));
        }
        details_->ResetToStart();
        dictionary_->Refresh();
    }

    void followDetail() override
    {
        // Set by unlinkKind(), this skips one call only. Without it the list's reset after a
        // deletion could move the dictionary to another remaining link, away from the kind just
        // unlinked.
        if (justUnlinked_) {
            justUnlinked_ = false;
            return;
        }
        if (!selected(*details_))
            return;
        tableOf(BB4::table).record().clear();
        // The name is cut to 50 characters before the search, so a linked name of 60 characters is
        // sought by its first 50. The record is cleared beforehand to keep the previous kind's
        // other fields out of it.
        tableOf(BB4::table).record().setText(BB4::NAME.index, rt::firstChars(textIn(F130::NAME), 50));
        dictionary_->ResetToCurrent();
    }

    void writeQuantity()
    {
        if (!selected(*rows_) || numberIn(F13::NS) != 0)
            return;
        tableOf(F13::table).record().setText(F13::KOL.index, w_.value(quantity_));
        tableOf(F13::table).put();
        rows_->ResetToCurrent();
    }

    void linkKind()
    {
        // Both an item and a dictionary kind must be selected, since the new link takes its
        // identifier from the F13 buffer and its number and name from the BB4 buffer.
        if (!selected(*rows_) || numberIn(F13::NS) != 0 || !selected(*dictionary_))
            return;
        rt::TableCopy& links = tableOf(F130::table);
        rt::Record& r = links.record();
        r.clear();
        r.setText(F130::ID.index, textIn(F13::ID));
        r.setInteger(F130::V.index, numberIn(BB4::V));
        r.setText(F130::NAME.index, textIn(BB4::NAME));
        int error = 0;
        {
            // The link is added even when the transaction cannot start.
            rt::DataTransaction tx(links.session(), {&links}, 1);
            error = links.add();
            if (error != 0)
                tx.rollback();
            else
                tx.commit();
        }
        // The message comes after the block above has ended, so the transaction is already closed
        // while the user reads it. After a failure the lists are left as they were.
        if (error != 0) {
            lib::Mes(std::to_string(error) + " " + rt::dataErrorText(error));
            return;
        }
        rows_->ResetToCurrent();
        dictionary_->ResetToCurrent();
        details_->ResetToCurrent();
    }

    void unlinkKind()
    {
        if (details_->rows().empty())
            return;
        // The order matters: the question is asked first, and the selected link is read into the
        // buffer only after the answer "1". If that read fails, nothing is erased.
        if (lib::YesNo("Удалить?\r\nБудет удален вид!", "Подтвердите") != "1" || !details_->FetchSelected())
            return;
        // Kept before the erase and the list resets, which may change the F130 buffer; the last
        // step needs it to put the dictionary back on the unlinked kind, ready to be linked again.
        const long kind = numberIn(F130::V);
        justUnlinked_ = true;
        tableOf(F130::table).erase();
        details_->ResetToStart();
        dictionary_->Refresh();
        locate(*dictionary_, BB4::KVID, [kind](rt::Record& r) { r.setInteger(BB4::V.index, kind); });
    }

    // The department's norm loaded again by the job: its items (with their quantities and links)
    // deleted first when the user agrees. Nothing is deleted when there is no job to load them.
    void loadNorm()
    {
        if (!lib::JobInGlobalStore(NormJob)) {
            lib::Mes(std::string("Нет задания ") + NormJob);
            return;
        }
        if (!rows_->rows().empty()) {
            if (lib::Mes("Перезагрузить?", "Норма уже загружена", "6", "2", "4") != "2")
                return;
            w_.setPointer(rt::Window::Pointer::Wait);
            deleteItems();
            w_.setPointer(rt::Window::Pointer::Arrow);
        }
        // Puts the department's own F12 record back in the buffer by its key just before the job
        // starts, because the buffer may have moved since the window opened.
        rt::Record& department = tableOf(F12::table).record();
        department.clear();
        department.setInteger(F12::R.index, owner_);
        department.setInteger(F12::T.index, type_);
        department.setInteger(F12::D.index, department_);
        readOrClear(F12::KTYP);
        lib::RunJobs("EXEC", NormJob);
        rows_->ResetToStart();
        // Called directly so that itemId_, the quantity and both dependent lists follow the
        // reloaded rows instead of an item that may have been deleted.
        followRow();
    }

    void deleteItems()
    {
        rt::TableCopy& items = tableOf(F13::table);
        rt::Record& r = items.record();
        r.clear();
        r.setInteger(F13::R.index, owner_);
        r.setInteger(F13::T.index, type_);
        r.setInteger(F13::D.index, department_);
        // With the rest of the record cleared, the position is set by the three department fields
        // alone. The loop then reads on in key order and ends at the first record of another
        // department: for 5, 2, 7 a record 5, 2, 8 stops it before the delete.
        if (items.setAtBuffer(F13::KTYP.index) != 0)
            return;
        while (items.next() == 0 && r.integer(F13::R.index) == owner_ && r.integer(F13::T.index) == type_ &&
               r.integer(F13::D.index) == department_)
            data::RIDelete(F13::table);
    }

    long owner_ = 0, type_ = 0, department_ = 0;
    std::string departmentId_, itemId_;
    bool justUnlinked_ = false;
    int quantity_ = 0, load_ = 0, find_ = 0, link_ = 0, unlink_ = 0;
};

} // namespace

void UPBRF13VVN()
{
    // Declared ahead of the window so that it outlives it: the NormWindow constructor already
    // reads the F12 and F13 buffers.
    WindowTables tables{"S11OKOGU", "B2", "BB4", "BB5", "F12", "F121", "F13", "F130", "F131"};
    lib::runProtocolWindow<NormWindow>("Табель оснащения. Виды МИ", "?Q:BR");
}

} // namespace region
