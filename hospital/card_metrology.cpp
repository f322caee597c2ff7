/*
 * Describes the tab's controls and lookups as data for the card, and runs the list of built-in
 * instruments. show fills the list from AA150 for the card's AA15:IDMT and keeps numbers_ in step
 * with its rows. take passes the three buttons to call, which loads the chosen record into the
 * AA150 buffer, runs the form and shows the list again. The form and the list share that buffer,
 * so the order of these steps matters.
 */
#include "hospital/card_metrology.h"

#include "hospital/card_lists.h"

#include "library/globals/globals.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <algorithm>

namespace hospital::card {

namespace {

using lib::FieldKind;
using lib::FormField;

constexpr const char* Tab = "?TAB6";
constexpr const char* Box = "?GROUP6";
constexpr const char* Instruments = "?Q:BR:7";

FormField entry(const char* prompt, const char* field, const char* picture)
{
    return {.prompt = prompt, .field = field, .picture = picture, .group = Box};
}

// The button is marked to stand beside another control, so its place in the field list matters:
// each "..." directly follows the entry it serves.
FormField button(const char* caption, const char* name, const char* group)
{
    return {.prompt = caption, .kind = FieldKind::Button, .name = name, .beside = true, .group = group};
}

} // namespace

std::vector<FormField> metrologyTabFields()
{
    return {
        {.prompt = "Признак СИМН", .field = "AA15:SIMN", .kind = FieldKind::Check, .off = "0", .group = Tab},
        entry("Класс средства измерения:", "AA15:CLAS", "@s20"),
        entry("Диапазон измерения:", "AA15:DIAP", "@s20"),
        entry("№ Госреестра СИ:", "AA15:SIREESTR", "@s25"),
        button("...", "?BCI", Box),
        entry("Вид измерения:", "AA15:RMNAME", "@s125"),
        button("...", "?BSVIZ", Box),
        {.prompt = "Вид поверки",
         .field = "AA15:VPOV",
         .kind = FieldKind::Option,
         .group = Box,
         .choices = {"первичная", "периодическая"},
         .values = {"0", "1"}},
        entry("МПИ:", "AA15:PERIODP", "@s20"),
        {.prompt = "мес.", .kind = FieldKind::Label, .name = "?MONTHS", .beside = true, .group = Box},
        {.prompt = "Встроенные средства измерений",
         .kind = FieldKind::List,
         .name = Instruments,
         .group = Tab,
         .columns = {"Наименование СИ", "Марка, модель", "Изготовитель", "Дата последней поверки", "Код ОКПО",
                     "Унакальный индекс MT"}},
        {.prompt = "Добавить", .kind = FieldKind::Button, .name = "?BINS:6", .group = Tab},
        button("Изменить", "?BCHAN:6", Tab),
        button("Удалить", "?BDEL:6", Tab),
    };
}

std::vector<lib::FormLookupRule> metrologyLookupRules()
{
    // In both groups of pairs the field on the left receives: the first group fills the browse's
    // table from the card, the second fills the card from the chosen record. Both rules write
    // AA15:RMNAME, so the later choice replaces the earlier one.
    return {
        {"?BCI",
         "BRR1REGCI",
         "R1REGCI",
         {{"RCI:REGNUM", "AA15:SIREESTR"}},
         {{"AA15:SIREESTR", "RCI:REGNUM"},
          {"AA15:CLAS", "RCI:CLAS"},
          {"AA15:DIAP", "RCI:DIAP"},
          {"AA15:PERIODP", "RCI:PERIODP"},
          {"AA15:RMNAME", "RCI:VIDIZ"},
          {"AA15:VPOV", "RCI:VPOV"}}},
        {"?BSVIZ", "BRSVIZ", "SVIZ", {{"SVIZ:VIDIZ", "AA15:RMNAME"}}, {{"AA15:RMNAME", "SVIZ:VIDIZ"}}},
    };
}

void MetrologyTab::opened()
{
    show();
}

// The device's built-in instruments by their running number; the one given (its number) chosen,
// else the one chosen before, else the first.
void MetrologyTab::show(const std::string& current)
{
    rt::Window& w = card_.window();
    // Read before numbers_ is cleared, because the selected row has a meaning only against the old
    // vector.
    const std::string keep = current.empty() ? chosenOf(w, Instruments, numbers_) : current;
    std::vector<std::vector<std::string>> rows;
    numbers_.clear();
    readRange("AA150", "AA150:KIDMTPP", "AA150:IDMT", textOf(card_.record(), "AA15:IDMT"),
              [&](const rt::Record& r) {
                  // One number is added for each row, so numbers_[i] belongs to row i + 1.
                  numbers_.push_back(std::to_string(integerOf(r, "AA150:PP")));
                  rows.push_back({textOf(r, "AA150:NAMEMT"), textOf(r, "AA150:MODEL"),
                                  textOf(r, "AA150:NAMEPR"), dateText(integerOf(r, "AA150:DK")),
                                  numbers_.back(), textOf(r, "AA150:IDMT")});
              });
    const int list = w.controlNumber(Instruments);
    w.setRows(list, rows);
    const auto at = std::find(numbers_.begin(), numbers_.end(), keep);
    // A number found at index 2 selects row 3. One that is no longer listed, as after a deletion,
    // falls back to row 1, and an empty list gets no selection.
    if (!rows.empty())
        w.setChoice(list, at == numbers_.end() ? 1 : int(at - numbers_.begin()) + 1);
}

void MetrologyTab::call(long request)
{
    const std::string number = chosenOf(card_.window(), Instruments, numbers_);
    tableOf("AA150").record().clear();
    // An insert starts from the cleared buffer. The other requests need the full key, device and
    // number, and stop quietly when no row is selected or the record can no longer be read.
    if (request != glo::request::Insert) {
        if (number.empty())
            return;
        setBuffer("AA150", "AA150:IDMT", textOf(card_.record(), "AA15:IDMT"));
        setBuffer("AA150", "AA150:PP", number);
        if (!readByKey("AA150", "AA150:KIDMTPP"))
            return;
    }
    callForm(card_, "UPAA150", request);
    // After an insert the new number is taken from the AA150 buffer as the form left it. It has to
    // be read before show runs, since readRange clears that buffer.
    show(request == glo::request::Insert ? std::to_string(integerOf(tableOf("AA150").record(), "AA150:PP"))
                                         : number);
}

bool MetrologyTab::take(const rt::Event& ev)
{
    return takeListButtons(card_, ev, "?BINS:6", "?BCHAN:6", "?BDEL:6",
                           [this](long request) { call(request); });
}

} // namespace hospital::card
