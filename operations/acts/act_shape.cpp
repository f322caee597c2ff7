// The accounting acts' shared shape: the list's print button, the insert priming, the signatory
// buttons and the pickers.
#include "operations/acts/act_shape.h"

#include "library/browse/view_browse.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace operations::acts {

namespace {

// Turns short descriptions of an act into the list and form settings that the dictionary library
// runs. ActFields gathers fields, date buttons and signatory buttons; into() hands over the first
// two, and the signatories go separately to actButtons(). The hooks set here run later, when a
// list or form gets an event or a new act is primed. Pickers exchange request and answer through
// the thread's globals and leave the choice in a table's buffer, so form code takes the fields
// before a pick and shows the record after it.
constexpr const char* PrintButton = "?Print";

// Text fields get an empty string and all other types get 0, so the caller need not know the type.
void blank(rt::Record& r, int field)
{
    if (rt::isText(r.type(field)))
        r.setText(field, "");
    else
        r.setInteger(field, 0);
}

// The leading whole number of a text ("15", " 7 "); 0 when it starts with none.
long numberOf(const std::string& text)
{
    const std::string t(rt::clip(text));
    const auto first = t.find_first_not_of(' ');
    if (first == std::string::npos)
        return 0;
    // strtol stops at the first character that is not a digit, so "12/3" gives 12 and "A-5" gives
    // 0.
    return std::strtol(t.c_str() + first, nullptr, 10);
}

// The key that makes the number unique among the acts: a unique key over the number and more.
int numberKey(const rt::TableDescription& desc, int number)
{
    for (std::size_t k = 0; k < desc.keys.size(); ++k) {
        const rt::KeyDescription& key = desc.keys[k];
        // A key with a single component is passed over: the number only has to be unique together
        // with something else, such as the date.
        if (!key.unique || key.components.size() < 2)
            continue;
        for (const rt::KeyComponent& c : key.components)
            if (c.field == number)
                return int(k);
    }
    throw std::logic_error("act: no unique key of " + desc.label + " holds its number");
}

} // namespace

namespace {

// The part after the colon: "AOC1:DN" gives "DN". A label without a colon comes back whole,
// because npos + 1 wraps round to 0.
std::string suffix(const std::string& label)
{
    return label.substr(label.find(':') + 1);
}

} // namespace

// Like the other builders, it appends and returns the same object, so calls can be chained; the
// order of the calls is the order of the fields.
ActFields& ActFields::entry(const std::string& prompt, const std::string& field, const std::string& picture,
                            const std::string& group)
{
    fields.push_back({.prompt = prompt, .field = field, .picture = picture, .group = group});
    return *this;
}

ActFields& ActFields::text(const std::string& prompt, const std::string& field, const std::string& group)
{
    fields.push_back({.prompt = prompt, .field = field, .kind = lib::FieldKind::Text, .group = group});
    return *this;
}

ActFields& ActFields::button(const std::string& name, const std::string& group, const std::string& tip)
{
    // The button carries no field of its own, and beside ties it to the field added just before,
    // so it has to be added straight after that field.
    fields.push_back({.prompt = "...",
                      .kind = lib::FieldKind::Button,
                      .name = name,
                      .tip = tip,
                      .beside = true,
                      .group = group});
    return *this;
}

ActFields& ActFields::choice(const std::string& prompt, const std::string& field,
                             const std::vector<std::string>& items, const std::string& blank,
                             const std::string& group)
{
    fields.push_back({.prompt = prompt,
                      .field = field,
                      .kind = lib::FieldKind::Choice,
                      .group = group,
                      .choices = items,
                      .noChoice = blank,
                      .values = items});
    return *this;
}

ActFields& ActFields::label(const std::string& prompt, const std::string& group)
{
    fields.push_back({.prompt = prompt, .kind = lib::FieldKind::Label, .group = group});
    return *this;
}

ActFields& ActFields::date(const std::string& prompt, const std::string& field, const std::string& group)
{
    entry(prompt, field, "@D6.b", group);
    button("?B" + suffix(field), group, "Календарь");
    // The pair tells the form which field the calendar button fills. Its name must equal the one
    // given to the button above: "AOC1:DN" makes "?BDN" in both places.
    dates.push_back({"?B" + suffix(field), field});
    return *this;
}

// Adds the position, the name and then the button, so that the button stands beside the name. The
// button is called after the name field: "AOC1:FIOP" gives "?SFIOP". Two signatories in one form
// therefore need name fields with different endings.
ActFields& ActFields::signatory(const std::string& prompt, const std::string& position,
                                const std::string& name, const std::string& group)
{
    entry(prompt, position, "@s200", group);
    entry("ФИО:", name, "@s60", group);
    button("?S" + suffix(name), group, "Выбрать из списка");
    signatories.push_back({"?S" + suffix(name), position, name});
    return *this;
}

ActFields& ActFields::nameOnly(const std::string& prompt, const std::string& name, const std::string& group)
{
    entry(prompt, name, "@s60", group);
    button("?S" + suffix(name), group, "Выбрать из списка");
    // The empty position makes the handler in actButtons() copy the name alone.
    signatories.push_back({"?S" + suffix(name), "", name});
    return *this;
}

ActFields& ActFields::commission(const std::string& prefix, const std::string& group)
{
    signatory("Председатель комиссии:", prefix + ":DOL1", prefix + ":FIO1", group);
    // The prefix comes without its colon: "AOC1" and i = 2 give "AOC1:DOL2" and "AOC1:FIO2", with
    // the button "?SFIO2".
    for (int i = 2; i <= 6; ++i)
        signatory("Член комиссии:", prefix + ":DOL" + std::to_string(i), prefix + ":FIO" + std::to_string(i),
                  group);
    return *this;
}

ActFields& ActFields::lines(const std::string& group, const std::vector<std::string>& headers,
                            const std::string& list)
{
    // The button names added below are the list's name with an ending, "?LinesInsert" for
    // "?Lines". childList() builds the same names, so both must be given the same list name.
    fields.push_back({.kind = lib::FieldKind::List, .name = list, .group = group, .columns = headers});
    fields.push_back(
        {.prompt = "Добавить", .kind = lib::FieldKind::Button, .name = list + "Insert", .group = group});
    fields.push_back({.prompt = "Изменить",
                      .kind = lib::FieldKind::Button,
                      .name = list + "Change",
                      .beside = true,
                      .group = group});
    fields.push_back({.prompt = "Удалить",
                      .kind = lib::FieldKind::Button,
                      .name = list + "Delete",
                      .beside = true,
                      .group = group});
    return *this;
}

ActFields& ActFields::metals(const std::string& prefix, const std::string& group,
                             const std::string& massPicture)
{
    const char* names[] = {"Золото:", "Серебро:", "Платина:", "Палладий:"};
    const char* masses[] = {"AU", "AG", "PT", "PD"};
    // Counts from 1 because the field names do, while the arrays start at 0: i = 2 gives NN2, ED2
    // and KOL2 with masses[1], "AG".
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        // Only the first row carries prompts, which serve as headings for the columns; the rows
        // below leave them empty.
        const bool first = i == 1;
        // The label does not set beside, so it starts the metal's row, and the four fields after
        // it follow on the same row.
        label(names[i - 1], group);
        fields.push_back({.prompt = first ? "Номенклатурный номер:" : "",
                          .field = prefix + ":NN" + n,
                          .picture = "@s20",
                          .beside = true,
                          .group = group});
        fields.push_back({.prompt = first ? "Единица измерений:" : "",
                          .field = prefix + ":ED" + n,
                          .picture = "@s10",
                          .beside = true,
                          .group = group});
        fields.push_back({.prompt = first ? "Кол-во:" : "",
                          .field = prefix + ":KOL" + n,
                          .picture = "@n5",
                          .beside = true,
                          .group = group});
        fields.push_back({.prompt = first ? "Масса:" : "",
                          .field = prefix + ":" + masses[i - 1],
                          .picture = massPicture,
                          .beside = true,
                          .group = group});
    }
    return *this;
}

lib::FormChildList childList(const std::string& list, const std::string& table, const std::string& key,
                             const std::string& link, const std::string& actId,
                             std::vector<lib::FormChildColumn> columns, const std::string& form)
{
    // The values fill the structure by position, so they must keep the order of its members. The
    // link pairs the child table's field with the act's identifier.
    return {list,
            table,
            key,
            {{link, actId}},
            std::move(columns),
            form,
            list + "Insert",
            list + "Change",
            list + "Delete"};
}

// Replaces the fields and date buttons the description had, so it belongs after the last builder
// call. The signatories are not copied and have to be passed to actButtons().
void ActFields::into(lib::DictionaryDescription& d) const
{
    d.form.fields = fields;
    d.form.dateButtons = dates;
}

bool isButton(const lib::RecordForm& form, int control, const std::string& name)
{
    const int number = form.window().controlNumber(name);
    // A name the window lacks gives 0. Throwing shows a misspelt name at the first test, where a
    // plain false would leave a dead button, and it keeps a window event, whose control is 0, from
    // matching.
    if (number == 0)
        throw std::logic_error("act form: no control " + name);
    return number == control;
}

void actList(lib::DictionaryDescription& d, const ActList& list)
{
    d.table = list.table;
    d.lookupTables = list.tables;
    d.browseProcedure = list.browse;
    d.formProcedure = list.form;
    d.browseTitle = list.title;
    d.orders = {list.order};
    d.locator = list.locator;
    d.copyOnInsert = list.copyOnInsert;
    d.findExpression = list.findExpression;
    d.levelRule = lib::BrowseLevelRule::None;
    d.levelTestInCallback = false;
    d.resizer = lib::DictionaryResizer::Window;
    d.form.title = list.formTitle;
    d.form.viewRule = lib::ViewRule::None;
    // The caption is captured by value, as is the job key below, because the hooks run after this
    // function has returned and the list description may be gone.
    d.hooks.buildBrowse = [caption = list.printCaption](rt::Window& w) { w.addButton(caption, PrintButton); };
    d.hooks.browseEvent = [key = list.jobKey](lib::ViewBrowse& browse, const rt::Event& ev) {
        // The hook sees other events of the list too, so everything except a press of the print
        // button is left alone.
        if (ev.number != rt::event::Accepted || ev.control == 0 ||
            ev.control != browse.window().controlNumber(PrintButton))
            return;
        // An empty list is ruled out before the fetch. The fetch must succeed before the job
        // starts, as it puts the selected act into the table's buffer.
        if (browse.rows().empty() || !browse.FetchSelected())
            return;
        lib::RunJobs("EXEC", key);
    };
}

void actPartForm(lib::DictionaryDescription& d, const std::string& table, std::vector<std::string> tables,
                 const std::string& procedure, const std::string& title)
{
    d.table = table;
    d.lookupTables = std::move(tables);
    d.formProcedure = procedure;
    d.form.title = title;
    d.form.viewRule = lib::ViewRule::None;
}

std::vector<lib::FormGroup> transferPages(const std::string& firstPage, const std::string& objectsCaption)
{
    // An entry with ActSheet in third place is a page of the tab sheet; an entry with a fourth
    // value is a frame on the page named there.
    return {
        {"?Page1", firstPage, ActSheet},        {"?Receiver", "", "", "?Page1"},
        {"?Sender", "", "", "?Page1"},          {"?Page2", "Страница-2", ActSheet},
        {"?Page3", "Страница-3", ActSheet},     {"?Commission", "Комиссия по приему-передаче", "", "?Page3"},
        {"?Page4", "Страница-3 доп", ActSheet}, {"?Object", objectsCaption, "", "?Page4"}};
}

// Tries one number after another on the unique key until a read finds no act: if 15 and 16 are
// taken for the record's date, a start at 15 gives "17". The answer is not reserved, so another
// station can still take it before the add.
std::string freeNumber(const rt::Record& record, const std::string& number, long from)
{
    const rt::TableDescription& desc = record.description();
    const int field = record.description().requiredField(number);
    const int key = numberKey(desc, field);
    // A table copy of its own, so that the form's record and place stay as they are.
    const rt::TableCopy& own = lib::tableOf(desc.label.c_str());
    rt::TableCopy probe(desc, own.session());
    if (probe.open(own.path(), own.nameInFile()) != 0)
        return std::to_string(from); // the add tells what is wrong with the table
    for (long n = from;; ++n) {
        // Copied afresh for each try, so that the date and other key fields are the new act's
        // again after a read that found another act.
        probe.record() = record;
        probe.record().setText(field, std::to_string(n));
        if (probe.get(key) != 0)
            return std::to_string(n);
    }
}

void actPriming(lib::DictionaryDescription& d, ActPriming priming)
{
    d.form.addInAdvance = true;
    d.form.heldBack = priming.heldBack;
    // The order matters: blanking comes first, so a field also listed under today ends up with the
    // date. The priming is captured by value because the hook outlives this call.
    d.form.setParent = [priming](rt::Record& r) {
        for (const std::string& label : priming.blanked)
            blank(r, r.description().requiredField(label));
        for (const std::string& label : priming.today)
            r.setInteger(r.description().requiredField(label), rt::today());
        if (!priming.number.empty()) {
            const int field = r.description().requiredField(priming.number);
            // A copied "15" becomes "16"; a blank number counts as 0 and becomes "1".
            r.setText(field, std::to_string(numberOf(r.text(field)) + 1));
        }
    };
    // Continues from the number setParent left: with "16" in the record and 16 taken, the act gets
    // "17". A further attempt starts from the number tried last, so the search does not go back.
    d.form.numbered = [id = priming.id, number = priming.number](rt::Record& r) {
        r.setText(r.description().requiredField(id), lib::NewID(""));
        // Another act of the date may hold the number (the list opens on its newest act, which
        // need not have the highest number), or another station may just have taken it.
        if (!number.empty())
            r.setText(r.description().requiredField(number),
                      freeNumber(r, number, numberOf(r.text(r.description().requiredField(number)))));
    };
}

void actButtons(lib::DictionaryDescription& d, std::vector<SignatoryButton> signatories,
                std::function<bool(lib::RecordForm&, const rt::Event&)> own)
{
    // The signatories and the act's own handler are moved into the hook, which keeps them for as
    // long as the description holds it.
    d.hooks.formEvent = [signatories = std::move(signatories), own = std::move(own)](lib::RecordForm& form,
                                                                                     const rt::Event& ev) {
        // A list on a page that was hidden shows as many rows as it had room for there.
        if (ev.number == rt::event::NewSelection && ev.control != 0 &&
            ev.control == form.window().controlNumber(ActSheet))
            form.refreshLists();
        // Events other than a press of a control skip the signatories. An empty own handler is not
        // called, and the answer is then false.
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return own && own(form, ev);
        for (const SignatoryButton& s : signatories) {
            if (!isButton(form, ev.control, s.button))
                continue;
            // Brings the window's entries into the record before the picker runs; otherwise
            // showRecord() below would replace them with the record's older values.
            form.takeFields();
            // The null mode leaves GLO:MODE as it is.
            if (pick("BRAOD", nullptr)) {
                rt::TableCopy& list = lib::tableOf("AOD");
                if (!s.position.empty())
                    setFormText(form, s.position, lib::textOf(list.record(), "AOD:DOL"));
                setFormText(form, s.name, lib::textOf(list.record(), "AOD:FIO"));
            }
            // Reached after a cancelled pick too; the press counts as handled either way.
            form.showRecord();
            return true;
        }
        return own && own(form, ev);
    };
}

void actFormProcedure(const lib::DictionaryDescription& d)
{
    // Clearing in a destructor also covers a form that ends with an exception, so the mode does
    // not reach the next procedure.
    struct BlankMode {
        ~BlankMode() { glo::process().MODE.clear(); }
    } blankMode;
    lib::runDictionaryForm(d);
}

bool pickerButton(lib::RecordForm& form, const rt::Event& ev, const std::string& button,
                  const char* procedure, const char* mode, const std::function<void(lib::RecordForm&)>& fill)
{
    // The event number is tested first, because isButton() throws for a name the window lacks and
    // a window event should not get that far.
    if (ev.number != rt::event::Accepted || !isButton(form, ev.control, button))
        return false;
    form.takeFields();
    if (pick(procedure, mode))
        fill(form);
    form.showRecord();
    return true;
}

bool pick(const char* procedure, const char* mode)
{
    // The mode belongs to the process and the request to the thread. A null mode leaves the
    // earlier one standing, and pick() itself does not clear it afterwards.
    if (mode)
        glo::process().MODE = mode;
    auto& g = glo::thread();
    g.REQUEST = glo::request::Select;
    // Zeroed before the call, so that an answer left by an earlier procedure cannot pass for a
    // choice.
    g.RESPONSE = 0;
    lib::callProcedure(procedure);
    // Read before the reset below. The reset keeps the select request and its answer from being
    // seen by whatever this thread calls next.
    const bool chosen = g.RESPONSE == 1;
    g.REQUEST = 0;
    g.RESPONSE = 0;
    return chosen;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        const std::string p(rt::clip(part));
        if (p.empty())
            continue;
        // The separator goes in only when something already stands before it, so skipped parts
        // leave no stray commas: "A", " " and "B" give "A, B".
        out += (out.empty() ? "" : ", ") + p;
    }
    return out;
}

std::string formText(const lib::RecordForm& form, const std::string& label)
{
    return lib::textOf(form.record(), label);
}

// Changes the record only; the window shows the value after showRecord().
void setFormText(lib::RecordForm& form, const std::string& label, const std::string& value)
{
    rt::Record& r = form.record();
    r.setText(r.description().requiredField(label), value);
}

std::string shortDate(long day)
{
    // Day 0 is answered with an empty text and not handed to the picture.
    return day == 0 ? std::string() : rt::formatValue(std::to_string(day), "@D6.b");
}

// Asks for 10 significant digits where shortestNumber() asks for 15, so a longer value such as
// 1234567.12345 loses its last digits here and keeps them there.
std::string plainNumber(double value)
{
    return rt::significantText(value, 10);
}

std::string shortestNumber(double value)
{
    return rt::significantText(value, 15);
}

} // namespace operations::acts
