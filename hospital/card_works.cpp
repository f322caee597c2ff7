/*
 * Selection drives this tab: the chosen row of the works journal is turned into an AA151
 * identifier through entries_, and the spare parts and units are reread for that identifier. After
 * a form closes, the lists it can affect are rebuilt from the tables, while the contracts are
 * filled once, in opened(). Forms get their record through the shared table buffers, so the call
 * methods prepare the buffer before calling and may read the result from it afterwards. The key
 * vectors must stay in the same order as the rows on the screen, since a row number is all that a
 * list gives back.
 */
#include "hospital/card_works.h"

#include "hospital/card_lists.h"

#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace hospital::card {

namespace {

using lib::FieldKind;
using lib::FormField;

constexpr const char* Tab = "?TAB2";
constexpr const char* Entries = "?Q:BR:2";
constexpr const char* Parts = "?Q:BR:3";
constexpr const char* Units = "?Q:BR:4";
constexpr const char* Contracts = "?Q:BR:5";

FormField list(const char* name, std::vector<std::string> columns)
{
    FormField f{.kind = FieldKind::List, .name = name, .columns = std::move(columns)};
    f.group = Tab;
    return f;
}

// Buttons stand beside the previous control by default; the first one under each list passes false
// to start a new line.
FormField button(const char* prompt, const char* name, bool beside = true)
{
    return {.prompt = prompt, .kind = FieldKind::Button, .name = name, .beside = beside, .group = Tab};
}

FormField label(const char* text)
{
    return {.prompt = text, .kind = FieldKind::Label, .group = Tab};
}

} // namespace

std::vector<FormField> worksTabFields()
{
    return {
        list(Entries, {"Дата начала работ", "Дата окончания работ", "Вид работ", "Договор", "Стоимость работ",
                       "Сервисная организация", "Исполнитель", "Характер неисправности", "Содержание работ",
                       "Отметка о исправности", "Код ОКПО", "Код ОКПО ОРГ", "Унакальный индекс MT",
                       "Уникальный индекс"}),
        button("Добавить", "?BINS:3", false),
        button("Изменить", "?BCHAN:3"),
        button("Удалить", "?BDEL:3"),
        label("Детали, подлежащие ремонту или замене:"),
        list(Parts, {"Запчасть", "Стоимость", "Уникальный индекс"}),
        button("Добавить", "?BINS:4", false),
        button("Изменить", "?BCHAN:4"),
        button("Удалить", "?BDEL:4"),
        list(Units, {"Узел, агрегат", "Стоимость", "Уникальный индекс"}),
        button("Добавить", "?BINS:5", false),
        button("Изменить", "?BCHAN:5"),
        button("Удалить", "?BDEL:5"),
        label("Действующие договоры:"),
        list(Contracts, {"Вид работ", "Наименование сервисной организации", "Дата начала договора",
                         "Срок действия договора", "Номер договора", "Унакальный индекс MT",
                         "Уникальный индекс договора"}),
    };
}

std::string WorksTab::device() const
{
    return textOf(card_.record(), "AA15:IDMT");
}

// Depends on entries_ matching the rows shown, so showEntries() replaces both before anything asks
// for the entry again.
std::string WorksTab::entry() const
{
    return chosenOf(card_.window(), Entries, entries_);
}

void WorksTab::opened()
{
    showEntries();
    showContracts();
}

void WorksTab::showEntries(const std::string& current)
{
    rt::Window& w = card_.window();
    // Taken before entries_ is cleared, because entry() looks the selection up in it.
    const std::string keep = current.empty() ? entry() : current;
    std::vector<rt::Record> found;
    // The records are collected before the rows are built, so the name lookups in S4VIDD and
    // AA_RO1 run after the scan of AA151 has ended.
    readRange("AA151", "AA151:KIDMTPP", "AA151:IDMT", device(),
              [&](const rt::Record& r) { found.push_back(r); });
    std::vector<std::vector<std::string>> rows;
    entries_.clear();
    for (const rt::Record& r : found) {
        // The kind is a number in the record, but the lookup key is given as text.
        const std::string kind = std::to_string(integerOf(r, "AA151:VIDR"));
        const bool mark = integerOf(r, "AA151:OISP") != 0;
        entries_.push_back(textOf(r, "AA151:ID"));
        rows.push_back({dateText(integerOf(r, "AA151:DN")), dateText(integerOf(r, "AA151:DK")),
                        nameOf("S4VIDD", "S4:KKOD", {{"S4:KOD", kind}}, "S4:NAME"), mark ? "*" : "",
                        money(r, "AA151:CENA"),
                        nameOf("AA_RO1", "RO1:KOKPO", {{"RO1:OKPO", textOf(r, "AA151:OOKPO")}}, "RO1:NAME"),
                        textOf(r, "AA151:ISP"), textOf(r, "AA151:NEISP"), textOf(r, "AA151:COMM"),
                        std::to_string(integerOf(r, "AA151:OISP")), textOf(r, "AA151:OOKPO"), kind,
                        textOf(r, "AA151:IDMT"), textOf(r, "AA151:ID")});
    }
    const int control = w.controlNumber(Entries);
    w.setRows(control, rows);
    // An entry that is no longer listed, such as one just deleted, gives way to the first row; one
    // found at index 2 becomes choice 3.
    const auto at = std::find(entries_.begin(), entries_.end(), keep);
    if (!rows.empty())
        w.setChoice(control, at == entries_.end() ? 1 : int(at - entries_.begin()) + 1);
    // Has to come after the choice is set, since the parts and units follow the selected entry.
    // With an empty journal it empties both lists.
    showParts();
}

// The spare parts and units of the selected entry, each list from its start.
void WorksTab::showParts()
{
    rt::Window& w = card_.window();
    const std::string id = entry();
    // AA152 and AA153 name their fields alike, so one routine serves both: for "AA152" the prefix
    // is "AA152:", the key "AA152:KID" and the name field "AA152:NAME". The names are kept because
    // callPart() needs them to find a record again.
    const auto fill = [&](const char* table, const char* control, std::vector<std::string>& names) {
        const std::string p = std::string(table) + ":";
        std::vector<std::vector<std::string>> rows;
        names.clear();
        if (!id.empty())
            readRange(table, (p + "KID").c_str(), p + "ID", id, [&](const rt::Record& r) {
                names.push_back(textOf(r, p + "NAME"));
                rows.push_back({names.back(), money(r, (p + "CENA").c_str()), textOf(r, p + "ID")});
            });
        // The rows are set even when there are none, which removes those of the entry selected
        // before.
        const int c = w.controlNumber(control);
        w.setRows(c, rows);
        if (!rows.empty())
            w.setChoice(c, 1);
    };
    fill("AA152", Parts, parts_);
    fill("AA153", Units, units_);
}

// The device's contract items whose contract ends today or later, one row per kind of work of the
// contract (one row with an empty kind when it has none).
void WorksTab::showContracts()
{
    std::vector<rt::Record> items;
    readRange("AA18", "AA18:KIDMT", "AA18:IDMT", device(), [&](const rt::Record& r) { items.push_back(r); });
    std::vector<std::vector<std::string>> rows;
    for (const rt::Record& item : items) {
        const std::string idd = textOf(item, "AA18:IDD");
        // An item whose contract cannot be read is left out.
        tableOf("AA17").record().clear();
        setBuffer("AA17", "AA17:IDD", idd);
        if (!readByKey("AA17", "AA17:KIDD"))
            continue;
        // A copy, so the contract's fields stay the same whatever the lookups below read.
        const rt::Record contract = tableOf("AA17").record();
        // Dates compare as day numbers: if today were 1000, an end of 1000 would stay and 999
        // would be dropped. An end date of 0 counts as past.
        if (integerOf(contract, "AA17:DK") < rt::today())
            continue;
        const std::string organisation =
            nameOf("AA_RO1", "RO1:KOKPO", {{"RO1:OKPO", textOf(contract, "AA17:OOKPO")}}, "RO1:NAME");
        std::vector<std::string> kinds;
        readRange("AA17VD", "AA17V:KIDDKOD", "AA17V:IDD", idd,
                  [&](const rt::Record& k) { kinds.push_back(std::to_string(integerOf(k, "AA17V:KOD"))); });
        // The empty kind makes the loop below run once: kinds 3 and 7 give two rows, no kinds give
        // one row with a blank first cell.
        if (kinds.empty())
            kinds.push_back({});
        for (const std::string& kind : kinds)
            rows.push_back(
                {kind.empty() ? std::string() : nameOf("S4VIDD", "S4:KKOD", {{"S4:KOD", kind}}, "S4:NAME"),
                 organisation, dateText(integerOf(contract, "AA17:DN")),
                 dateText(integerOf(contract, "AA17:DK")), textOf(contract, "AA17:ND"),
                 textOf(item, "AA18:IDMT"), idd});
    }
    rt::Window& w = card_.window();
    // No keys are kept for this list, as no button here acts on a contract.
    w.setRows(w.controlNumber(Contracts), rows);
}

namespace {
// Leaves the entry in the AA151 buffer, where the called forms expect it; false when no such entry
// exists.
bool readEntry(const std::string& id)
{
    tableOf("AA151").record().clear();
    setBuffer("AA151", "AA151:ID", id);
    return readByKey("AA151", "AA151:KID");
}
} // namespace

void WorksTab::callEntry(long request)
{
    const std::string id = entry();
    // Changing or deleting needs a selected entry that can still be read; otherwise the form is
    // not called. Inserting needs neither and starts from a cleared record.
    if (request != glo::request::Insert && (id.empty() || !readEntry(id)))
        return;
    if (request == glo::request::Insert)
        tableOf("AA151").record().clear();
    callForm(card_, "UPAA151", request);
    // After an insert the identifier comes from the AA151 buffer, and it is taken before
    // showEntries() starts reading that table. If it is empty, the current selection is kept.
    showEntries(request == glo::request::Insert ? bufferText("AA151", "AA151:ID") : id);
}

// A spare part (AA152) or a unit (AA153) of the selected entry, which is read into the AA151 buffer
// first; nothing happens without an entry.
void WorksTab::callPart(const char* table, long request)
{
    const std::string id = entry();
    if (id.empty() || !readEntry(id))
        return;
    const std::string p = std::string(table) + ":";
    rt::Record& part = tableOf(table).record();
    // An insert goes to the form with this blank record and finds its entry in the AA151 buffer.
    part.clear();
    if (request != glo::request::Insert) {
        // The table name is compared as a std::string, so the text decides and not the pointer.
        // The same test picks the list, its names and the form, and they must agree.
        const std::string name = chosenOf(card_.window(), table == std::string("AA152") ? Parts : Units,
                                          table == std::string("AA152") ? parts_ : units_);
        if (name.empty())
            return;
        // A part's key is the entry's identifier together with its name, so both are set before
        // the read.
        setBuffer(table, p + "ID", id);
        setBuffer(table, p + "NAME", name);
        if (!readByKey(table, (p + "KID").c_str()))
            return;
    }
    callForm(card_, table == std::string("AA152") ? "UPAA152" : "UPAA153", request);
    // Rebuilds both lists and puts each back on its first row, whichever of the two was edited.
    showParts();
}

bool WorksTab::take(const rt::Event& ev)
{
    rt::Window& w = card_.window();
    // The test for 0 keeps an event that belongs to no control from matching a name.
    const auto is = [&](const char* name) { return ev.control != 0 && ev.control == w.controlNumber(name); };
    if (ev.number == rt::event::NewSelection && is(Entries)) {
        showParts();
        return true;
    }
    // The three button groups are tried in turn, and the first that takes the event ends the
    // search; an event that none of them takes gives false.
    return takeListButtons(card_, ev, "?BINS:3", "?BCHAN:3", "?BDEL:3", [this](long r) { callEntry(r); }) ||
           takeListButtons(card_, ev, "?BINS:4", "?BCHAN:4", "?BDEL:4",
                           [this](long r) { callPart("AA152", r); }) ||
           takeListButtons(card_, ev, "?BINS:5", "?BCHAN:5", "?BDEL:5",
                           [this](long r) { callPart("AA153", r); });
}

} // namespace hospital::card
