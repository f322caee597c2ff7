/*
 * Two lists are rebuilt from the tables after every change instead of being patched: the left one
 * from the device's AA132 links, the right one from the AA131 appointments of the branch that the
 * device's department belongs to. Each rebuild also replaces a vector of person keys in row order,
 * and the button handlers turn the selected row into a person through it, so rows and keys must
 * change together. Tables are read through shared record buffers, so a helper that reads a record
 * also leaves it there for the caller. opened() has to run first, and take() then routes events to
 * the handlers.
 */
#include "hospital/card_staff.h"

#include "hospital/card_lists.h"

#include "library/dialogs/text_window.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <utility>

namespace hospital::card {

namespace {

using lib::FieldKind;
using lib::FormField;

constexpr const char* Tab = "?TAB11";
constexpr const char* Permitted = "?Q:BR:10";
constexpr const char* Staff = "?Q:BR:11";
constexpr int Red = rt::colourNumber(255, 0, 0);
constexpr int Black = rt::colourNumber(0, 0, 0);
constexpr int Grey = rt::colourNumber(192, 192, 192);

// Puts a control into this tab's group, so the field list below need not repeat it.
FormField onTab(FormField f)
{
    f.group = Tab;
    return f;
}

// The person's full name: surname, name and patronymic, joined by single blanks.
std::string fullName(const std::string& idu)
{
    // The record found stays in the AA13 buffer, and both list builders take AA13:IDV from there
    // right after this call. A person who is not found gets an empty name and so sorts to the top.
    rt::Record& p = tableOf("AA13").record();
    p.clear();
    setBuffer("AA13", "AA13:IDU", idu);
    if (!readByKey("AA13", "AA13:KNUM"))
        return {};
    std::string name;
    for (const char* part : {"AA13:FIO", "AA13:IM", "AA13:OTECH"}) {
        const std::string t = textOf(p, part);
        if (!t.empty())
            name += (name.empty() ? "" : " ") + t;
    }
    return name;
}

// The person's appointment in the department has a dismissal date.
bool dismissedIn(const std::string& idu, const std::string& department)
{
    bool dismissed = false, found = false;
    readRange("AA131", "AA131:KIDU", "AA131:IDU", idu, [&](const rt::Record& r) {
        // The first appointment in this department decides, and later ones are ignored: with one
        // dismissed and a second still open, the answer is true if the dismissed one is read
        // first. No appointment there gives false.
        if (!found && textOf(r, "AA131:IDO") == department) {
            found = true;
            dismissed = integerOf(r, "AA131:DUV") != 0;
        }
    });
    return dismissed;
}

// Reads the device's link to the person (blank appointment, type 0) into the AA132 buffer.
bool readLink(const std::string& device, const std::string& idu)
{
    // Clearing first is what leaves the rest of the key blank. On success the link is the current
    // AA132 record, which remove() erases and note() rewrites.
    tableOf("AA132").record().clear();
    setBuffer("AA132", "AA132:IDMT", device);
    setBuffer("AA132", "AA132:IDU", idu);
    return tableOf("AA132").get(tableOf("AA132").description().keyIndex("AA132:KIDMAT")) == 0;
}

// One list row before sorting: the name is the sort key, the person is the key handed back to the
// tab, and the style is applied to the first column only.
struct Row {
    std::string name, person;
    std::vector<std::string> cells;
    rt::Window::CellStyle style;
};

// Shows the rows sorted by the full name; the keys in the same order; the row of the person chosen.
std::vector<std::string> showSorted(rt::Window& w, const char* list, std::vector<Row> rows,
                                    const std::string& person)
{
    // Names compare byte by byte, and people with equal names keep the order in which they were
    // read.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> keys;
    for (const Row& r : rows) {
        cells.push_back(r.cells);
        keys.push_back(r.person);
    }
    const int c = w.controlNumber(list);
    w.setRows(c, cells);
    // Window rows and columns count from 1 while the vector counts from 0; rows with the default
    // style are skipped.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].style != rt::Window::CellStyle{})
            w.setCellStyle(c, int(i) + 1, 1, rows[i].style);
    // When the person is not among the new rows, the list's current choice is clamped to the rows
    // there are: choice 7 with 5 rows gives 5, and choice 0 gives 1. An empty list gets no choice
    // at all.
    const auto at = std::find(keys.begin(), keys.end(), person);
    if (!keys.empty())
        w.setChoice(c, at == keys.end() ? std::min(std::max(w.choice(c), 1), int(keys.size()))
                                        : int(at - keys.begin()) + 1);
    return keys;
}

} // namespace

// The cells built in showPermitted() and showStaff() are placed by position, and opened() hides
// columns by number, so moving a column here means changing those places too.
std::vector<FormField> staffTabFields()
{
    return {
        onTab({.prompt = "Персонал, допущенный к работе с изделием", .kind = FieldKind::Label}),
        onTab({.kind = FieldKind::List,
               .name = Permitted,
               .columns = {"ФИО", "Примечание", "Ид. номер (код) врача", "Ид. номер врача"}}),
        // The arrows say nothing to a screen reader: their tips name what they do.
        onTab({.prompt = "<",
               .kind = FieldKind::Button,
               .name = "?BUTTON46",
               .tip = "Допустить к работе с изделием"}),
        onTab({.prompt = ">",
               .kind = FieldKind::Button,
               .name = "?BUTTON47",
               .tip = "Снять допуск к работе с изделием",
               .beside = true}),
        onTab({.prompt = "Примечание", .kind = FieldKind::Button, .name = "?BUTTON48", .beside = true}),
        onTab({.prompt = "Весь медперсонал ЛПУ", .kind = FieldKind::Label}),
        onTab({.kind = FieldKind::List,
               .name = Staff,
               .columns = {"ФИО", "Ид. номер (код) врача", "Дата увольнения", "Ид. номер (код) врача",
                           "Унакальный индекс филиала", "Унакальный индекс отделения", "Код ОКПО"}}),
        onTab({.kind = FieldKind::Label, .name = "?L"}),
    };
}

void StaffTab::opened()
{
    rt::Window& w = card_.window();
    // Column 4 holds the person's key in both lists, and column 5 of the right list the branch;
    // they are filled but not shown.
    w.setColumnHidden(w.controlNumber(Permitted), 4, true);
    w.setColumnHidden(w.controlNumber(Staff), 4, true);
    w.setColumnHidden(w.controlNumber(Staff), 5, true);
    locator_ = std::make_unique<lib::RowLocator>(w, w.controlNumber(Staff), 1, false, w.controlNumber("?L"));
    showPermitted();
    showStaff();
}

void StaffTab::showPermitted(const std::string& person)
{
    const std::string device = textOf(card_.record(), "AA15:IDMT");
    const std::string department = textOf(card_.record(), "AA15:IDO");
    // The links are copied out first, so the reads of AA13 and AA131 for each person start after
    // the scan of AA132 has ended.
    std::vector<rt::Record> links;
    readRange("AA132", "AA132:KIDMAT", "AA132:IDMT", device,
              [&](const rt::Record& r) { links.push_back(r); });
    std::vector<Row> rows;
    for (const rt::Record& link : links) {
        const std::string idu = textOf(link, "AA132:IDU");
        Row row{fullName(idu), idu, {}, {}};
        // Must follow fullName(), which put this person's record into the AA13 buffer.
        row.cells = {row.name, textOf(link, "AA132:COMM"), bufferText("AA13", "AA13:IDV"), idu};
        if (dismissedIn(idu, department))
            row.style = {.text = Red, .selectedText = Red};
        rows.push_back(std::move(row));
    }
    rt::Window& w = card_.window();
    // The old selection is looked up in the old keys, so this has to come before permitted_ and
    // the rows are replaced.
    const std::string keep = person.empty() ? chosenOf(w, Permitted, permitted_) : person;
    permitted_ = showSorted(w, Permitted, std::move(rows), keep);
}

void StaffTab::showStaff(const std::string& person)
{
    const std::string device = textOf(card_.record(), "AA15:IDMT");
    // The device stores its department only; the branch comes from the department's AAA11 record.
    // With an empty branch no appointments are read and the list is shown empty.
    tableOf("AAA11").record().clear();
    setBuffer("AAA11", "AAA11:IDO", textOf(card_.record(), "AA15:IDO"));
    readByKey("AAA11", "AAA11:KIDO");
    const std::string branch = bufferText("AAA11", "AAA11:IDF");
    std::vector<rt::Record> appointments;
    if (!branch.empty())
        readRange("AA131", "AA131:KIDF", "AA131:IDF", branch,
                  [&](const rt::Record& r) { appointments.push_back(r); });
    std::vector<Row> rows;
    std::vector<std::string> seen;
    for (const rt::Record& a : appointments) {
        const std::string idu = textOf(a, "AA131:IDU");
        // A person with several appointments in the branch gets one row, from the first one read;
        // its dismissal date and code are the ones shown.
        if (std::find(seen.begin(), seen.end(), idu) != seen.end())
            continue;
        seen.push_back(idu);
        const bool dismissed = integerOf(a, "AA131:DUV") != 0;
        Row row{fullName(idu), idu, {}, {}};
        row.cells = {row.name, bufferText("AA13", "AA13:IDV"), dateText(integerOf(a, "AA131:DUV")),       idu,
                     branch,   textOf(a, "AA131:IDF"),         std::to_string(integerOf(a, "AA131:CODV"))};
        const bool permitted = readLink(device, idu);
        // Text colour tells dismissal and background tells permission: a dismissed permitted
        // person is red on grey, a working permitted one black on grey, a dismissed one without a
        // link red on the default background. The selected colours repeat these, so selecting a
        // row does not hide its state.
        const int text = dismissed ? Red : permitted ? Black : rt::DefaultColour;
        const int background = permitted ? Grey : rt::DefaultColour;
        row.style = {
            .text = text, .background = background, .selectedText = text, .selectedBackground = background};
        rows.push_back(std::move(row));
    }
    rt::Window& w = card_.window();
    const std::string keep = person.empty() ? chosenOf(w, Staff, staff_) : person;
    dismissed_.clear();
    staff_ = showSorted(w, Staff, rows, keep);
    // showSorted() sorted its own copy of the rows. The same stable sort here gives the same
    // order, so dismissed_[i] belongs to staff_[i], as add() expects.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    for (const Row& r : rows)
        dismissed_.push_back(!r.cells[2].empty());
}

// The selected person of the whole staff joins the permitted staff, unless dismissed; an existing
// link stays as it is.
void StaffTab::add()
{
    const int row = card_.window().choice(card_.window().controlNumber(Staff));
    // The range check comes first because the row indexes both vectors; with no row selected
    // nothing happens.
    if (row < 1 || row > int(staff_.size()) || dismissed_[std::size_t(row - 1)])
        return;
    const std::string person = staff_[std::size_t(row - 1)];
    const std::string device = textOf(card_.record(), "AA15:IDMT");
    if (!readLink(device, person)) {
        rt::TableCopy& links = tableOf("AA132");
        // The buffer is cleared again so that the new link carries the two keys and nothing left
        // over from the failed read.
        links.record().clear();
        setBuffer("AA132", "AA132:IDMT", device);
        setBuffer("AA132", "AA132:IDU", person);
        links.add();
    }
    // Both lists are rebuilt: the left one gains the row, the right one changes its colours.
    showPermitted(person);
    showStaff(person);
}

// The selected permitted person leaves the permitted staff; the whole staff's list moves to them.
void StaffTab::remove()
{
    const std::string person = chosenOf(card_.window(), Permitted, permitted_);
    if (person.empty())
        return;
    // The read makes the link current for erase(); if it is already gone, the lists are still
    // refreshed.
    if (readLink(textOf(card_.record(), "AA15:IDMT"), person))
        tableOf("AA132").erase();
    showPermitted();
    showStaff(person);
}

// The note of the selected permitted person, asked for and stored.
void StaffTab::note()
{
    rt::Window& w = card_.window();
    const std::string person = chosenOf(w, Permitted, permitted_);
    if (!person.empty() && readLink(textOf(card_.record(), "AA15:IDMT"), person)) {
        const std::string comm = lib::UserSt(bufferText("AA132", "AA132:COMM"), "Введите примечание");
        // The link is read again after the dialog, so the note goes into the record as it is now,
        // and nothing is written if the link has disappeared meanwhile.
        if (readLink(textOf(card_.record(), "AA15:IDMT"), person)) {
            setBuffer("AA132", "AA132:COMM", comm);
            tableOf("AA132").put();
        }
        showPermitted(person);
    }
    w.select(w.controlNumber(Permitted));
}

bool StaffTab::take(const rt::Event& ev)
{
    // The locator exists only after opened(), and it sees each event before the buttons do.
    if (locator_ && locator_->take(ev))
        return true;
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    rt::Window& w = card_.window();
    const auto is = [&](const char* name) { return ev.control == w.controlNumber(name); };
    // On a read-only card the buttons do nothing, yet their events still count as taken.
    const bool writes = !card_.readOnly();
    if (is("?BUTTON46")) {
        if (writes)
            add();
    } else if (is("?BUTTON47")) {
        if (writes)
            remove();
    } else if (is("?BUTTON48")) {
        if (writes)
            note();
    } else
        return false;
    return true;
}

} // namespace hospital::card
