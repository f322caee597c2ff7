/*
 * Shows the consumables of one device from table AA155 with their total, and runs the buttons that
 * add, copy, change and delete them. show() reads the records into rows_ in the order of the
 * list's rows, so list row n stands for rows_[n - 1]. take() turns a button press into call(),
 * which prepares the AA155 buffer, calls the form and then has show() rebuild list and total.
 */
#include "hospital/card_consumables.h"

#include "hospital/card_lists.h"

#include "library/globals/globals.h"
#include "runtime/threads/events.h"
#include "runtime/values/number_text.h"
#include "runtime/windows/window.h"

namespace hospital::card {

namespace {

using lib::FieldKind;
using lib::FormField;

constexpr const char* Tab = "?TAB7";
constexpr const char* Consumables = "?Q:BR:8";

FormField onTab(FormField f)
{
    f.group = Tab;
    return f;
}

} // namespace

std::vector<FormField> consumablesTabFields()
{
    return {
        onTab({.kind = FieldKind::List,
               .name = Consumables,
               .columns = {"Расходныйо материал", "Марка", "Cтрана", "Наименование предприятия изготовителя",
                           "Единица", "Кол-во", "Цена за единицу", "Стоимость", "Дата приобретения",
                           "Дата окончания", "Унакальный индекс MT или отделения", "Уник. ид. накл.",
                           "Номер строки в накладной"}}),
        onTab({.prompt = "Итого:", .kind = FieldKind::Label, .name = "?SUMPROMPT"}),
        onTab({.prompt = "0.00", .kind = FieldKind::Label, .name = "?SUM", .beside = true}),
        onTab({.prompt = "Копировать", .kind = FieldKind::Button, .name = "?BUTTON53"}),
        onTab({.prompt = "Добавить", .kind = FieldKind::Button, .name = "?BINS:7", .beside = true}),
        onTab({.prompt = "Изменить", .kind = FieldKind::Button, .name = "?BCHAN:7", .beside = true}),
        onTab({.prompt = "Удалить", .kind = FieldKind::Button, .name = "?BDEL:7", .beside = true}),
    };
}

void ConsumablesTab::opened()
{
    show();
}

// The device's consumables and the sum of their costs; the row given (from 1) chosen, else the first.
void ConsumablesTab::show(std::size_t row)
{
    rows_.clear();
    readRange(
        "AA155", "AA155:KIDNAM", "AA155:IDMTO", textOf(card_.record(), "AA15:IDMT"),
        [&](const rt::Record& r) { rows_.push_back(r); }, true);
    std::vector<std::vector<std::string>> cells;
    double sum = 0;
    for (const rt::Record& r : rows_) {
        // The total adds AA155:CENA, the eighth column, and not the unit price AA155:CENA1 beside
        // it. Costs of 100.50 and 20 give 120.50, and a device without consumables gives 0.00.
        sum += r.real(r.description().fieldIndex("AA155:CENA"));
        cells.push_back({textOf(r, "AA155:NAME"), textOf(r, "AA155:MODEL"), textOf(r, "AA155:OKCM"),
                         textOf(r, "AA155:NAMEPR"), textOf(r, "AA155:ED"), textOf(r, "AA155:KOL"),
                         money(r, "AA155:CENA1"), money(r, "AA155:CENA"), dateText(integerOf(r, "AA155:DP")),
                         dateText(integerOf(r, "AA155:ID")), textOf(r, "AA155:IDMTO"), textOf(r, "AA155:IDN"),
                         std::to_string(integerOf(r, "AA155:PS"))});
    }
    rt::Window& w = card_.window();
    const int list = w.controlNumber(Consumables);
    w.setRows(list, cells);
    // A row outside the list falls back to the first: with row 3 given and two rows left, row 1 is
    // chosen. An empty list gets no choice.
    if (!cells.empty())
        w.setChoice(list, row >= 1 && row <= cells.size() ? int(row) : 1);
    w.setText(w.controlNumber("?SUM"), rt::fixedText(sum, 2));
}

void ConsumablesTab::call(long request)
{
    rt::Window& w = card_.window();
    const int row = w.choice(w.controlNumber(Consumables));
    const bool chosen = row >= 1 && row <= int(rows_.size());
    const bool fromSelected = request != glo::request::Insert || copy_;
    // Cleared before the early return below, so that copying with nothing selected does not turn
    // the next plain insert into a copy.
    copy_ = false;
    rt::Record& buffer = tableOf("AA155").record();
    // A plain insert opens the form on this empty buffer; the other requests and a copy overwrite
    // it with the selected record.
    buffer.clear();
    if (fromSelected) {
        if (!chosen)
            return;
        buffer = rows_[std::size_t(row - 1)];
    }
    callForm(card_, "UPAA1551", request);
    // The choice is kept by position: once row 2 of 5 is deleted, the former row 3 is chosen.
    show(std::size_t(chosen ? row : 1));
}

bool ConsumablesTab::take(const rt::Event& ev)
{
    // "Копировать" presses "Добавить" with the copy flag set.
    if (ev.number == rt::event::Accepted && ev.control != 0 &&
        ev.control == card_.window().controlNumber("?BUTTON53")) {
        if (!card_.readOnly()) {
            copy_ = true;
            call(glo::request::Insert);
        }
        // On a read-only card the press is still taken, but nothing happens.
        return true;
    }
    return takeListButtons(card_, ev, "?BINS:7", "?BCHAN:7", "?BDEL:7",
                           [this](long request) { call(request); });
}

} // namespace hospital::card
