/*
 * Shows the workplaces that require the current kind and, for the highlighted one, its quantities
 * by type of hospital, with an entry to change a quantity. Control runs from the first list to the
 * second: restart resets the workplaces, followWorkplace stores the highlighted one in workplace_
 * and resets the quantities, and followQuantity fills the entry and the row count. Each step reads
 * the buffer that FetchSelected has just filled. The second list's range is computed from
 * workplace_ and the kind, so workplace_ must be set before that list is reset.
 */
#include "standards/kind_workplace_tab.h"

#include "standards/link_panel.h"

#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>

namespace standards {

namespace kwc = kindWorkplaceTabControl;

KindWorkplaceTab::KindWorkplaceTab(rt::Window& w, std::function<int()> kind,
                                   std::function<void()> beforeChange)
    : w_(w), d1_(openedTable("D1")), d1t_(openedTable("D1T")), bb3_(openedTable("BB3")),
      b2_(openedTable("B2")), kind_(std::move(kind)), beforeChange_(std::move(beforeChange))
{
    const int workplaces = w.addList({"Наименование РМ", "РМ", "Ссылка на вид", "П/П"}, kwc::Workplaces);
    change_ = w.addButton("Изменить", kwc::Change);
    w.addLabel("Кол-во РМ в ЛПУ");
    w.sameLine();
    name_ = w.addLabel("", kwc::WorkplaceName);
    const int quantities = w.addList(
        {"Кол-во", "Наименование ЛПУ", "Рабочие место", "Ссылка на вид", "Тип ЛПУ"}, kwc::Quantities);
    w.addLabel("Кол-во:");
    w.sameLine();
    quantity_ = w.addEntry("@n4", kwc::Quantity);
    w.sameLine();
    w.addLabel("ЛПУ:");
    w.sameLine();
    count_ = w.addLabel("", kwc::TypeCount);

    // The workplaces requiring the kind, by the workplace's name.
    lib::BrowseDescription d;
    d.list = workplaces;
    const int rm = fieldOf(d1_, "D1:RM");
    const int vid = fieldOf(d1_, "D1:VID");
    d.columns = {{fieldOf(bb3_, "BB3:NAME"), "@s150", -1, {}, 1},
                 {rm, "@n_5"},
                 {vid, "@n_5"},
                 {fieldOf(d1_, "D1:PP"), "@n_5"}};
    // Joins BB3 by the workplace number of the D1 row, which supplies the name column and the name
    // followWorkplace shows.
    d.joins = {{&bb3_, 0, {{fieldOf(bb3_, "BB3:RM"), rm}}, keyOf(bb3_, "BB3:KRM")}};
    // The kind is passed as a call and not as a number, so the list can follow a new kind when
    // restart resets it.
    listLinksOf(d, d1_, "D1:KVID", "D1:VID", [this] { return long(kind_()); });
    workplaces_ = std::make_unique<lib::ViewBrowse>(w, d1_, d);

    // The quantities of the highlighted requirement, one a type of hospital.
    lib::BrowseDescription q;
    q.list = quantities;
    const int trm = fieldOf(d1t_, "D1T:RM");
    const int tvid = fieldOf(d1t_, "D1T:VID");
    const int tlpu = fieldOf(d1t_, "D1T:TLPU");
    // The type's name is read for each row rather than joined: a joined list keeps the quantities it
    // read, and this one must show a written quantity at once.
    q.columns = {{fieldOf(d1t_, "D1T:KOL"), "@n_4"},
                 {-1, "@s255", -1, [this] { return b2_.record().text(fieldOf(b2_, "B2:NAME")); }},
                 {trm, "@n_5"},
                 {tvid, "@n_5"},
                 {tlpu, "@n_5"}};
    // Reads the hospital type of the current D1T row. The buffer is emptied before the key is set
    // and again when the get fails, so a type without a B2 record shows a blank name and not one
    // left by another row.
    q.lookup = [this, tlpu] {
        b2_.record().clear();
        b2_.record().setText(fieldOf(b2_, "B2:T"), d1t_.record().text(tlpu));
        if (b2_.get(keyOf(b2_, "B2:KTYP")) != 0)
            b2_.record().clear();
    };
    lib::BrowseOrder byType(keyOf(d1t_, "D1T:KRMVID"));
    // Workplace 7 with kind 12 gives the range 7, 12. With no workplace both limits become 0, so
    // the range is 0, 0 and not 0, 12.
    byType.range = {{trm, [this] { return std::to_string(workplace_); }},
                    {tvid, [this] { return std::to_string(workplace_ == 0 ? 0 : kind_()); }}};
    q.orders = {byType};
    // followQuantity shows the number of loaded rows as the count of types, which is complete only
    // when the whole range is loaded.
    q.loadAll = true;
    q.noUpdate = 1;
    q.popup = false;
    quantities_ = std::make_unique<lib::ViewBrowse>(w, d1t_, q);
}

KindWorkplaceTab::~KindWorkplaceTab() = default;

void KindWorkplaceTab::windowShown()
{
    // The standards are written only at the centre: elsewhere the quantity only shows.
    if (!glo::atCentre())
        w_.disable(quantity_);
}

void KindWorkplaceTab::restart()
{
    workplaces_->ResetToStart();
    followWorkplace();
}

void KindWorkplaceTab::followWorkplace()
{
    // Starts from no workplace, so an empty list or a failed fetch also clears the name and the
    // quantities of the previous one.
    workplace_ = 0;
    std::string name;
    if (!workplaces_->rows().empty() && workplaces_->FetchSelected()) {
        workplace_ = int(d1_.record().integer(fieldOf(d1_, "D1:RM")));
        name = std::string(rt::clip(bb3_.record().text(fieldOf(bb3_, "BB3:NAME"))));
    }
    w_.setText(name_, name);
    // Only now, since the range reads workplace_ during the reset; the entry and the count follow
    // from the new rows.
    quantities_->ResetToStart();
    followQuantity();
}

void KindWorkplaceTab::followQuantity()
{
    w_.setText(count_, std::to_string(quantities_->rows().size()));
    if (quantities_->rows().empty() || !quantities_->FetchSelected()) {
        w_.setValue(quantity_, "0");
        return;
    }
    w_.setValue(quantity_, std::to_string(d1t_.record().integer(fieldOf(d1t_, "D1T:KOL"))));
}

// The entered number becomes the highlighted row's quantity, written in a transaction of one second.
void KindWorkplaceTab::writeQuantity()
{
    const int list = quantities_->description().list;
    // Nothing is written away from the centre or without a row. Otherwise the fetch puts the
    // highlighted record into the D1T buffer, so the put below changes that record.
    if (!glo::atCentre() || quantities_->rows().empty() || !quantities_->FetchSelected()) {
        w_.setValue(quantity_, "0");
        w_.select(list);
        return;
    }
    // The leading "0" gives stol a digit when the entry is empty: "" becomes 0, while "25" becomes
    // "025" and is still read as 25.
    const long number = std::stol("0" + std::string(rt::clip(w_.value(quantity_))));
    const int kol = fieldOf(d1t_, "D1T:KOL");
    writeInTransaction(d1t_, [&](rt::TableCopy& t) {
        t.record().setInteger(kol, number);
        return t.put();
    });
    // The list reads its rows anew and comes back to the written one.
    const rt::Record written = d1t_.record();
    quantities_->ResetToStart();
    d1t_.record() = written;
    quantities_->ResetToCurrent();
    followQuantity();
    w_.select(list);
}

bool KindWorkplaceTab::take(const rt::Event& ev)
{
    // The test against 0 keeps an event without a control from being taken for the entry while
    // quantity_ has no control number.
    if (ev.number == rt::event::Accepted && ev.control == quantity_ && quantity_ != 0) {
        writeQuantity();
        return true;
    }
    if (ev.number == rt::event::Accepted && ev.control == change_ && change_ != 0) {
        // Without a kind the button does nothing, yet the event still counts as handled.
        if (kind_() != 0) {
            // Must come before the call, as BRBB4V finds its kind in the BB4 buffer. Both lists
            // are read again afterwards because the requirements may have changed there.
            beforeChange_();
            lib::callProcedure("BRBB4V");
            restart();
        }
        return true;
    }
    // Only a result of 1 makes the quantities follow a row. With any other result the event goes
    // on to the second list, and then back to the caller as not taken.
    if (workplaces_->TakeEvent(ev) == 1) {
        followWorkplace();
        return true;
    }
    if (quantities_->TakeEvent(ev) == 1) {
        followQuantity();
        return true;
    }
    return false;
}

} // namespace standards
