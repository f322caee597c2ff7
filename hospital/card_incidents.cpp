/*
 * Shows the adverse events of one device from table AA3 and has them edited in a separate form.
 * show() fills the list and, in step with it, dates_, whose days together with the device make up
 * a record's key. take() passes the buttons to call(), which loads the chosen record, calls the
 * form and then has show() find the right day again.
 */
#include "hospital/card_incidents.h"

#include "hospital/card_lists.h"

#include "library/globals/globals.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <algorithm>

namespace hospital::card {

namespace {

using lib::FieldKind;
using lib::FormField;

constexpr const char* Tab = "?TAB3";
constexpr const char* Incidents = "?Q:BR";

FormField button(const char* prompt, const char* name, bool beside = true)
{
    return {.prompt = prompt, .kind = FieldKind::Button, .name = name, .beside = beside, .group = Tab};
}

// The name of an adverse-event category's entry (category 1: who was harmed, 2: the cause).
std::string categoryName(int category, std::int64_t code)
{
    // The entry is found by category and code together, so code 5 of category 1 and code 5 of
    // category 2 are different entries.
    return nameOf("S6NSKAT", "S6:KNUM",
                  {{"S6:KOD14", std::to_string(category)}, {"S6:KOD", std::to_string(code)}}, "S6:NAME");
}

FormField list()
{
    FormField f{.kind = FieldKind::List,
                .name = Incidents,
                .columns = {"Дата события", "Пострадавший", "Причина вреда", "Дополнительные пояснения 3",
                            "Дополнительные пояснения 4", "Код 1", "Код 2", "Унакальный индекс MT"}};
    f.group = Tab;
    return f;
}

} // namespace

std::vector<FormField> incidentsTabFields()
{
    return {
        list(),
        button("Добавить", "?BINS", false),
        button("Изменить", "?BCHAN"),
        button("Удалить", "?BDEL"),
    };
}

void IncidentsTab::opened()
{
    show();
}

void IncidentsTab::show(const std::string& current)
{
    rt::Window& w = card_.window();
    // Has to be read before dates_ is cleared, since the chosen row is looked up there.
    const std::string keep = current.empty() ? chosenOf(w, Incidents, dates_) : current;
    std::vector<rt::Record> found;
    readRange(
        "AA3", "AA3:KIDMT", "AA3:IDMT", textOf(card_.record(), "AA15:IDMT"),
        [&](const rt::Record& r) { found.push_back(r); }, true);
    std::vector<std::vector<std::string>> rows;
    dates_.clear();
    for (const rt::Record& r : found) {
        const std::int64_t kod1 = integerOf(r, "AA3:KOD1"), kod2 = integerOf(r, "AA3:KOD2");
        // The day is kept as a plain number in text form, ready to go back into the key; the list
        // shows it as a date.
        dates_.push_back(std::to_string(integerOf(r, "AA3:DATNS")));
        rows.push_back({dateText(integerOf(r, "AA3:DATNS")), categoryName(1, kod1), categoryName(2, kod2),
                        textOf(r, "AA3:DOP3"), textOf(r, "AA3:DOP4"), std::to_string(kod1),
                        std::to_string(kod2), textOf(r, "AA3:IDMT")});
    }
    const int list = w.controlNumber(Incidents);
    w.setRows(list, rows);
    // A day that is no longer listed, as after a deletion, leads to the first row.
    const auto at = std::find(dates_.begin(), dates_.end(), keep);
    if (!rows.empty())
        w.setChoice(list, at == dates_.end() ? 1 : int(at - dates_.begin()) + 1);
}

void IncidentsTab::call(long request)
{
    const std::string device = textOf(card_.record(), "AA15:IDMT");
    const std::string date = chosenOf(card_.window(), Incidents, dates_);
    // An insert starts from this empty buffer; the other requests fill in the key and read the
    // record over it.
    tableOf("AA3").record().clear();
    if (request != glo::request::Insert) {
        if (date.empty())
            return;
        setBuffer("AA3", "AA3:IDMT", device);
        setBuffer("AA3", "AA3:DATNS", date);
        if (!readByKey("AA3", "AA3:KIDMT"))
            return;
    }
    callForm(card_, "UPAA3", request);
    // After an insert the day comes from the buffer as the form left it. If it is 0 there, the
    // text "0" matches no listed day and the first row is chosen.
    show(request == glo::request::Insert ? std::to_string(integerOf(tableOf("AA3").record(), "AA3:DATNS"))
                                         : date);
}

bool IncidentsTab::take(const rt::Event& ev)
{
    return takeListButtons(card_, ev, "?BINS", "?BCHAN", "?BDEL", [this](long request) { call(request); });
}

} // namespace hospital::card
