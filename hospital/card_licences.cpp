/*
 * Runs the licence tab of the hospital card: the kinds of work with a mark on those the hospital
 * performs, its licences, and the kinds covered by the chosen licence. Marks are records in AA1LV,
 * and the kinds of a licence are records in AA1V. kinds_ and licences_ follow the order of the
 * rows shown, so a list choice leads back to a code or an identifier. opened() fills the lists,
 * and take() sends later events to the method that changes data or rebuilds a list. showLicences()
 * ends by refreshing the kinds of the licence it has chosen.
 */
#include "hospital/card_licences.h"

#include "hospital/card_lookups.h"
#include "hospital/mark_records.h"

#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <cstdio>

namespace hospital::card {

namespace {

using lib::FieldKind;
using lib::FormField;

constexpr const char* Tab = "?TabLicences";
constexpr const char* Kinds = "?WorkKinds";
constexpr const char* Licences = "?Licences";
constexpr const char* LicenceKinds = "?LicenceKinds";
constexpr const char* OnlyMarked = "?OnlyMarked";
constexpr const char* ShowAll = "?ShowAll";
constexpr const char* MarkIcon = "~MARK.ICO";
constexpr int Red = rt::colourNumber(255, 0, 0);

std::int64_t integerOf(const rt::Record& r, const char* label)
{
    return r.integer(r.description().fieldIndex(label));
}

std::string dateText(std::int64_t day)
{
    return day == 0 ? std::string() : rt::formatValue(std::to_string(day), "@d6.b");
}

FormField onTab(FormField f)
{
    f.group = Tab;
    return f;
}

FormField button(const char* prompt, const char* name, bool beside = true)
{
    return onTab({.prompt = prompt, .kind = FieldKind::Button, .name = name, .beside = beside});
}

// Gives markExists() a function that writes the hospital and the kind into an AA1LV record. Both
// are captured by value, so the function does not depend on the caller's variables.
MarkKey hospitalKind(const std::string& hospital, std::int64_t kind)
{
    return [hospital, kind](rt::Record& r) {
        r.setText("AA1LV:ID", hospital);
        r.setInteger(r.description().fieldIndex("AA1LV:KOD"), kind);
    };
}

// Takes the kind from the hospital and from every licence of it, in one 1-second transaction; a
// failure is rolled back.
void unmarkKind(const std::string& hospital, std::int64_t kind)
{
    rt::TableCopy& performed = tableOf("AA1LV");
    rt::TableCopy& covered = tableOf("AA1V");
    // Both tables are in one transaction so that a kind can't vanish from the hospital and stay on
    // a licence, or the reverse. The returns below leave without a commit, which undoes what was
    // erased so far.
    rt::DataTransaction transaction(performed.session(), {&performed, &covered}, 1);
    if (transaction.error() != 0)
        return;
    rt::Record& r = covered.record();
    r.clear();
    r.setText("AA1V:ID", hospital);
    r.setInteger(r.description().fieldIndex("AA1V:KOD"), kind);
    // With the lowest licence identifier the position lies at the start of this hospital's records
    // for the kind, and next() then goes through them. The loop ends at the first record of
    // another hospital or kind, or at the end of the table.
    r.setLowest(r.description().fieldIndex("AA1V:IDL"));
    if (covered.setAtBuffer(covered.description().keyIndex("AA1V:KID")) == 0)
        while (covered.next() == 0 && textOf(r, "AA1V:ID") == hospital && integerOf(r, "AA1V:KOD") == kind)
            if (covered.erase() != 0)
                return;
    // markExists() also brings the mark's record into AA1LV, and erase() acts on that record, so
    // the two must stay in this order. If the mark is already gone, the erased licence records
    // come back too.
    if (!markExists("AA1LV", "AA1LV:KID", hospitalKind(hospital, kind)) || performed.erase() != 0)
        return;
    transaction.commit();
}

// Pads with zeros to at least three digits: 7 gives "007" and 1234 stays "1234". The buffer has
// room for the longest 64-bit number with its sign.
std::string threeDigits(std::int64_t code)
{
    char text[24];
    std::snprintf(text, sizeof text, "%03lld", static_cast<long long>(code));
    return text;
}

} // namespace

std::vector<FormField> licencesTabFields()
{
    return {
        onTab({.kind = FieldKind::List,
               .name = Kinds,
               .columns = {"", "Вид работ (услуг)", "Комментарий", "Код"}}),
        onTab({.prompt = "Только отмеченные", .kind = FieldKind::Check, .name = OnlyMarked}),
        button("Отметить", "?BMK"),
        onTab(
            {.kind = FieldKind::List,
             .name = Licences,
             .columns = {"Вид документа", "Номер документа (лицензии ...)", "Рег. №", "Дата выдачи лицензии",
                         "Дата окончания лицензии", "Дата аннулирования лицензии", "Содержание",
                         "Ссылка на вид документа", "Уникальный индекс ЛПУ", "Уникальный ид. лицензии"}}),
        onTab({.prompt = "Показать все лицензии", .kind = FieldKind::Check, .name = ShowAll}),
        button("Добавить", "?BINS:2"),
        button("Изменить", "?BCH:2"),
        button("Удалить", "?BDEL:3"),
        onTab({.prompt = "Виды работ (услуг) по лицензии:",
               .kind = FieldKind::List,
               .name = LicenceKinds,
               .columns = {"Виды работ (услуг) по лицензии:"}}),
    };
}

// "?BCH:2" is left out, since on a read-only card it opens the licence for viewing.
std::vector<std::string> licencesTabWrites()
{
    return {"?BMK", "?BINS:2", "?BDEL:3"};
}

std::vector<std::string> licencesTabTables()
{
    return {"BB9", "AA1LV", "AA1V", "AA1L", "S4VIDDOC"};
}

std::string LicencesTab::hospital() const
{
    return textOf(card_.record(), "AA1:ID");
}

// Prepares the mark's icon in the first column and asks for double clicks on the kinds, which
// take() handles like the mark button. The lists are filled after that.
void LicencesTab::opened()
{
    rt::Window& w = card_.window();
    rt::setListIcon(w, w.controlNumber(Kinds), 1, MarkIcon);
    w.alert(rt::key::MouseLeft2, w.controlNumber(Kinds));
    showKinds();
    showLicences();
}

// Rebuilds the list of kinds in the order of the dictionary's name key and chooses the given row.
// With the check box on, kinds without a mark are left out of rows, kinds_ and marked alike, so
// the three keep the same index.
void LicencesTab::showKinds(int row)
{
    rt::Window& w = card_.window();
    const int list = w.controlNumber(Kinds);
    const bool onlyMarked = w.value(w.controlNumber(OnlyMarked)) == "1";
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> marked;
    kinds_.clear();
    rt::TableCopy& dictionary = tableOf("BB9");
    // The dictionary is read to its end before the marks are looked up, one search in AA1LV for
    // each kind.
    std::vector<std::pair<std::int64_t, std::vector<std::string>>> all;
    dictionary.setStart(dictionary.description().keyIndex("B9:KNAME"));
    while (dictionary.next() == 0) {
        const rt::Record& r = dictionary.record();
        const std::int64_t code = integerOf(r, "B9:NUM");
        all.push_back({code, {"", textOf(r, "B9:NAME"), textOf(r, "B9:COMM"), threeDigits(code)}});
    }
    for (auto& [code, cells] : all) {
        const bool on = markExists("AA1LV", "AA1LV:KID", hospitalKind(hospital(), code));
        if (onlyMarked && !on)
            continue;
        kinds_.push_back(code);
        marked.push_back(on);
        rows.push_back(std::move(cells));
    }
    w.setRows(list, rows);
    // Icons are set by row number, so the rows must already be in the list.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rt::setCellIcon(w, list, int(i) + 1, 1, marked[i] ? 1 : 0);
    // The row is brought into range: if the last of 5 marked kinds loses its mark while just
    // marked ones are shown, row 4 is chosen.
    if (!rows.empty())
        w.setChoice(list, std::clamp(row, 1, int(rows.size())));
}

// Rebuilds the licences and chooses the one given, else the one chosen before, else the first.
void LicencesTab::showLicences(const std::string& current)
{
    rt::Window& w = card_.window();
    const int list = w.controlNumber(Licences);
    const bool all = w.value(w.controlNumber(ShowAll)) == "1";
    const int chosen = w.choice(list);
    // The identifier is fetched before licences_ is cleared, as the row number means nothing once
    // the filter or the data has changed.
    const std::string keep = !current.empty() ? current
                             : chosen >= 1 && chosen <= int(licences_.size())
                                 ? licences_[std::size_t(chosen - 1)]
                                 : std::string();
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> expired;
    licences_.clear();
    const std::int64_t today = rt::today();
    rt::TableCopy& t = tableOf("AA1L");
    rt::Record& r = t.record();
    r.clear();
    r.setText("AL1L:ID", hospital());
    // The lowest date and number put the position ahead of the hospital's first licence. The
    // reading stops where another hospital begins.
    r.setLowest(r.description().fieldIndex("AL1L:DATLIC"));
    r.setLowest(r.description().fieldIndex("AL1L:LIZENS"));
    std::vector<rt::Record> found;
    if (t.setAtBuffer(t.description().keyIndex("AL1L:KID")) == 0)
        while (t.next() == 0 && textOf(r, "AL1L:ID") == hospital())
            found.push_back(r);
    for (const rt::Record& l : found) {
        const std::int64_t end = integerOf(l, "AL1L:DATENDLIC");
        // Unless "?ShowAll" is on, cancelled licences and those that ended before today are left
        // out. One that ends today is still listed.
        if (!all && (integerOf(l, "AL1L:DATAN") != 0 || end < today))
            continue;
        rt::Record& s41 = tableOf("S4VIDDOC").record();
        // Cleared for each licence so that a document kind missing from the dictionary does not
        // show the name found for the licence before.
        s41.clear();
        s41.setText("S41:KOD", textOf(l, "AL1L:VID"));
        readByKey("S4VIDDOC", "S41:KKOD");
        licences_.push_back(textOf(l, "AL1L:IDL"));
        expired.push_back(end < today);
        rows.push_back({textOf(s41, "S41:NAME"), textOf(l, "AL1L:LIZENS"), textOf(l, "AL1L:RNB"),
                        dateText(integerOf(l, "AL1L:DATLIC")), dateText(end),
                        dateText(integerOf(l, "AL1L:DATAN")), textOf(l, "AL1L:MES"), textOf(l, "AL1L:VID"),
                        textOf(l, "AL1L:ID"), textOf(l, "AL1L:IDL")});
    }
    w.setRows(list, rows);
    // The end date, column 5, turns red for an expired licence. Such rows occur just with
    // "?ShowAll" on, as the filter above drops them otherwise.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (expired[i])
            w.setCellStyle(list, int(i) + 1, 5, {.text = Red, .selectedText = Red});
    const auto at = std::find(licences_.begin(), licences_.end(), keep);
    if (!rows.empty())
        w.setChoice(list, at == licences_.end() ? 1 : int(at - licences_.begin()) + 1);
    // Comes after setChoice, because the kinds are read for the licence chosen in the list.
    showLicenceKinds();
}

// Shows the names of the kinds that the chosen licence covers; with no licence chosen the list is
// emptied.
void LicencesTab::showLicenceKinds()
{
    rt::Window& w = card_.window();
    const int row = w.choice(w.controlNumber(Licences));
    std::vector<std::vector<std::string>> rows;
    if (row >= 1 && row <= int(licences_.size())) {
        const std::string licence = licences_[std::size_t(row - 1)];
        // The codes are collected first and then turned into names, one dictionary search each. A
        // code the dictionary does not have gets no row.
        std::vector<std::int64_t> codes;
        rt::TableCopy& covered = tableOf("AA1V");
        rt::Record& r = covered.record();
        r.clear();
        r.setText("AA1V:IDL", licence);
        r.setLowest(r.description().fieldIndex("AA1V:KOD"));
        if (covered.setAtBuffer(covered.description().keyIndex("AA1V:KIDL")) == 0)
            while (covered.next() == 0 && textOf(r, "AA1V:IDL") == licence)
                codes.push_back(integerOf(r, "AA1V:KOD"));
        rt::Record& b9 = tableOf("BB9").record();
        for (const std::int64_t code : codes) {
            b9.clear();
            b9.setInteger(b9.description().fieldIndex("B9:NUM"), code);
            if (readByKey("BB9", "B9:KNUM"))
                rows.push_back({textOf(b9, "B9:NAME")});
        }
    }
    w.setRows(w.controlNumber(LicenceKinds), rows);
}

// Turns the selected kind's mark on or off.
void LicencesTab::markKind()
{
    rt::Window& w = card_.window();
    const int list = w.controlNumber(Kinds);
    const int row = w.choice(list);
    // Checked here as well because the mark button and the double click come in without a test for
    // a read-only card.
    if (card_.readOnly() || row < 1 || row > int(kinds_.size()))
        return;
    const std::int64_t kind = kinds_[std::size_t(row - 1)];
    // When there is no mark, add() stores the record that hospitalKind() has just filled for the
    // search. No other use of AA1LV's buffer may come between the two.
    if (markExists("AA1LV", "AA1LV:KID", hospitalKind(hospital(), kind)))
        unmarkKind(hospital(), kind);
    else
        tableOf("AA1LV").add();
    showKinds(row);
    w.select(list);
    // Removing a mark also erases the kind from the hospital's licences, so the kinds of the
    // chosen licence may have changed.
    showLicenceKinds();
}

// Calls the licence form. For a request other than insert the chosen licence is first read into
// the AA1L buffer by its identifier; if it can't be read, nothing is called.
void LicencesTab::callLicence(long request)
{
    rt::Window& w = card_.window();
    const int row = w.choice(w.controlNumber(Licences));
    if (request != glo::request::Insert) {
        if (row < 1 || row > int(licences_.size()))
            return;
        setBuffer("AA1L", "AL1L:IDL", licences_[std::size_t(row - 1)]);
        if (!readByKey("AA1L", "AL1L:KIDL"))
            return;
    }
    glo::thread().REQUEST = request;
    lib::callProcedure("UPAA1L");
    // After an insert the new identifier is taken from the buffer. An empty one makes
    // showLicences() keep the present choice, or go to the first row if that licence was deleted.
    showLicences(request == glo::request::Insert ? bufferText("AA1L", "AL1L:IDL") : std::string());
}

// Handles a new licence choice, a double click on a kind, and then the check boxes and buttons.
// The result is false for an event that belongs to none of these.
bool LicencesTab::take(const rt::Event& ev)
{
    rt::Window& w = card_.window();
    const auto is = [&](const char* name) { return ev.control != 0 && ev.control == w.controlNumber(name); };
    if (ev.number == rt::event::NewSelection && is(Licences)) {
        showLicenceKinds();
        return true;
    }
    if (ev.number == rt::event::AlertKey && ev.keyCode == rt::key::MouseLeft2 && is(Kinds)) {
        markKind();
        return true;
    }
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    // Adding and deleting need a card that can be changed; otherwise these presses are reported as
    // not taken. The two check boxes work on a read-only card too, as they just filter what is
    // shown.
    const bool writes = !card_.readOnly();
    if (is(OnlyMarked)) {
        showKinds();
        w.select(w.controlNumber(Kinds));
    } else if (is(ShowAll))
        showLicences();
    else if (is("?BMK"))
        markKind();
    else if (is("?BINS:2") && writes)
        callLicence(glo::request::Insert);
    else if (is("?BCH:2"))
        callLicence(writes ? glo::request::Change : glo::request::View);
    else if (is("?BDEL:3") && writes)
        callLicence(glo::request::Delete);
    else
        return false;
    return true;
}

} // namespace hospital::card
