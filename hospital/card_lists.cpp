/*
 * Turns table records and list rows into what a tab needs: cell texts, a looked-up name, the key
 * behind the selected row. A row is tied to its key by position alone, so a tab refills its key
 * vector together with its list. takeListButtons translates a press into a request, which the
 * tab's own function can hand to callForm.
 */
#include "hospital/card_lists.h"

#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/number_text.h"
#include "runtime/windows/window.h"

namespace hospital::card {

std::int64_t integerOf(const rt::Record& r, const char* label)
{
    return r.integer(r.description().fieldIndex(label));
}

std::string money(const rt::Record& r, const char* label)
{
    return rt::fixedText(r.real(r.description().fieldIndex(label)), 2);
}

std::string dateText(std::int64_t day)
{
    return day == 0 ? std::string() : rt::formatValue(std::to_string(day), "@d06.b");
}

std::string nameOf(const char* table, const char* key,
                   const std::vector<std::pair<std::string, std::string>>& values, const char* nameField)
{
    // The lookup works in the table's shared buffer, so a record the caller had loaded there is
    // lost.
    tableOf(table).record().clear();
    for (const auto& [field, value] : values)
        setBuffer(table, field, value);
    return readByKey(table, key) ? bufferText(table, nameField) : std::string();
}

std::string chosenOf(const rt::Window& w, const char* list, const std::vector<std::string>& keys)
{
    const int row = w.choice(w.controlNumber(list));
    // Rows count from 1 and the vector from 0: row 2 gives keys[1].
    return row >= 1 && row <= int(keys.size()) ? keys[std::size_t(row - 1)] : std::string();
}

void callForm(lib::RecordForm& card, const char* procedure, long request)
{
    // Copied before the call and put back after it, so what the form leaves in the card's record
    // does not reach the card.
    const rt::Record kept = card.record();
    glo::thread().REQUEST = request;
    lib::callProcedure(procedure);
    card.record() = kept;
}

bool takeListButtons(lib::RecordForm& card, const rt::Event& ev, const char* insert, const char* change,
                     const char* erase, const std::function<void(long)>& call)
{
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    const rt::Window& w = card.window();
    const bool writes = !card.readOnly();
    if (ev.control == w.controlNumber(insert)) {
        // On a read-only card the press is still consumed, though nothing is called.
        if (writes)
            call(glo::request::Insert);
    } else if (ev.control == w.controlNumber(change))
        call(writes ? glo::request::Change : glo::request::View);
    else if (ev.control == w.controlNumber(erase)) {
        if (writes)
            call(glo::request::Delete);
    } else
        return false;
    return true;
}

} // namespace hospital::card
