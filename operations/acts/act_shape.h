// The shape every accounting act shares: a list of the acts with its print button and an act form
// over the dictionary shape (library/dictionary), the act added as soon as its insert form opens,
// date and signatory buttons, and pickers that leave their choice in a table's buffer. An act is a
// description plus a few hooks on it:
//
//   lib::DictionaryDescription d;
//   acts::actList(d, {.table = "AOC1", .browse = "BRAOC1", .form = "UPAOC1", ..., .jobKey = "0,200,1"});
//   d.columns = ...;                       // and the form's pages (transferPages)
//   acts::ActFields f;                     // the form's fields, dates and signatories
//   f.into(d);
//   acts::actPriming(d, {.id = "AOC1:ID", .number = "AOC1:N", .today = {"AOC1:DN"}});
//   acts::actButtons(d, f.signatories, ownEvents);
//
// The form procedure blanks GLO:MODE when it ends (actFormProcedure), since its pickers set it.
#pragma once

#include "library/dictionary/dictionary.h"

#include <functional>
#include <string>
#include <vector>

namespace lib {
class RecordForm;
}
namespace rt {
struct Event;
class Record;
} // namespace rt

namespace operations::acts {

// A signatory button: the signatory list in select mode; on a choice its position goes into the
// position field (none: the name only) and its name into the name field.
struct SignatoryButton {
    std::string button;   // the Button field's control name, "?SDOLP"
    std::string position; // "AOC1:DOLP"; empty: the button copies the name only
    std::string name;     // "AOC1:FIOP"
};

// The tab sheet of an act form's pages, and the list of its lines with its buttons (the list's name
// followed by "Insert", "Change", "Delete").
inline constexpr const char* ActSheet = "?Sheet";
inline constexpr const char* LinesList = "?Lines";

// The list of an act's lines (or items) in the form: the child table by its key, ranged on the act's
// identifier, its form called by name.
lib::FormChildList childList(const std::string& list, const std::string& table, const std::string& key,
                             const std::string& link, const std::string& actId,
                             std::vector<lib::FormChildColumn> columns, const std::string& form);

// The fields of an act form as they are added: entries, buttons, dates with their calendar buttons
// ("?B" and the field's name) and signatories with their buttons ("?S" and the name field's name),
// each in a group (a page or a frame).
struct ActFields {
    std::vector<lib::FormField> fields;
    std::vector<lib::FormDateButton> dates;
    std::vector<SignatoryButton> signatories;

    ActFields& entry(const std::string& prompt, const std::string& field, const std::string& picture,
                     const std::string& group);
    ActFields& text(const std::string& prompt, const std::string& field, const std::string& group);
    // A "..." button beside the field before it.
    ActFields& button(const std::string& name, const std::string& group, const std::string& tip = {});
    // A drop list whose items are stored as their texts; blank: the item standing for a blank field.
    ActFields& choice(const std::string& prompt, const std::string& field,
                      const std::vector<std::string>& items, const std::string& blank,
                      const std::string& group);
    ActFields& label(const std::string& prompt, const std::string& group);
    ActFields& date(const std::string& prompt, const std::string& field, const std::string& group);
    // The position and the name with the button that picks both.
    ActFields& signatory(const std::string& prompt, const std::string& position, const std::string& name,
                         const std::string& group);
    // The name with a button that picks the name only.
    ActFields& nameOnly(const std::string& prompt, const std::string& name, const std::string& group);
    // The chairman (DOL1, FIO1) and the five members (DOL2..DOL6) of the commission of the act's table.
    ActFields& commission(const std::string& prefix, const std::string& group);
    // The list of the act's lines (LinesList) headed by the headers, with its three buttons.
    ActFields& lines(const std::string& group, const std::vector<std::string>& headers,
                     const std::string& list = LinesList);
    // The grid of the four metals: nomenclature number, unit, quantity and mass (NN1.., ED1.., KOL1..,
    // AU, AG, PT, PD of the table).
    ActFields& metals(const std::string& prefix, const std::string& group, const std::string& massPicture);
    // The fields, date buttons and signatory buttons into the act's description.
    void into(lib::DictionaryDescription& d) const;
};

// What a new act takes before it is added: a fresh identifier for every attempt, the number after
// the copied act's, today's dates and the fields a copy must not carry over.
struct ActPriming {
    std::string id; // "AOC1:ID": NewID for every attempt to add
    // "AOC1:N": the copied number's value + 1 as text, or the next one after it that no act of the
    // new act's date holds (freeNumber), found again for every attempt; empty: none.
    std::string number = {};
    std::vector<std::string> today = {};    // fields set to today
    std::vector<std::string> blanked = {};  // fields blanked (a date field: no date)
    std::vector<std::string> heldBack = {}; // stored blank until OK (lib::FormDescription::heldBack)
};

// The number, from `from` on, that no act of the record's date holds yet, as text: the table's
// unique key over the date and the number tells, the record's other fields as they are.
std::string freeNumber(const rt::Record& record, const std::string& number, long from);

// An act's list and the names it is registered under.
struct ActList {
    std::string table;                     // "AOC1"
    std::vector<std::string> tables;       // the further tables the list and the form open
    std::string browse, form;              // "BRAOC1", "UPAOC1"
    std::string title;                     // the list window's title
    std::string formTitle;                 // the form's own title (the request's replaces it)
    lib::DictionaryOrder order;            // its one sort order and locator field
    bool locator = true;                   // the typed locator is shown
    bool copyOnInsert = true;              // "Добавить" starts from a copy of the selected act
    std::string findExpression = {};       // a "Найти" button over these fields
    std::string printCaption, jobKey = {}; // the print button and the job it runs ("0,200,1")
};

// The list: no level rule, a resizer, and the print button that runs the job of the key (with
// "EXEC") on the selected act fetched into the table's buffer; nothing on an empty list. The form
// has no view rule either.
void actList(lib::DictionaryDescription& d, const ActList& list);

// A form of an act's part (a line, an item), reached from the act form's list by its name; no
// view rule.
void actPartForm(lib::DictionaryDescription& d, const std::string& table, std::vector<std::string> tables,
                 const std::string& procedure, const std::string& title);

// The pages of the acts of transfer: the first page (with frames for the receiver and the sender),
// "Страница-2", "Страница-3" (with the commission's frame) and "Страница-3 доп" (with the frame of
// the objects handed over, captioned as given).
std::vector<lib::FormGroup> transferPages(const std::string& firstPage, const std::string& objectsCaption);

// The insert priming: the record the list left (a copy or a cleared one) primed and added before the
// form shows, three attempts (then warning 25); a cancelled form removes it with its lines.
void actPriming(lib::DictionaryDescription& d, ActPriming priming);

// The form's buttons: the signatory buttons, then the act's own (own answers an event of the form
// that is not a signatory button's: true when it handled it). Date buttons are the form
// description's.
void actButtons(lib::DictionaryDescription& d, std::vector<SignatoryButton> signatories,
                std::function<bool(lib::RecordForm&, const rt::Event&)> own = {});
// Whether the control is the form's control of that name.
bool isButton(const lib::RecordForm& form, int control, const std::string& name);

// Runs the dictionary's form and blanks GLO:MODE when it ends.
void actFormProcedure(const lib::DictionaryDescription& d);

// The form's button of that name pressed (an Accepted event of it): the picker called as pick() does,
// the form filled from the choice, and the record shown again; false for any other event.
bool pickerButton(lib::RecordForm& form, const rt::Event& ev, const std::string& button,
                  const char* procedure, const char* mode, const std::function<void(lib::RecordForm&)>& fill);

// Calls a picker by name in select mode (GLO:REQUEST 4) with GLO:MODE set first; whether it answered
// 1 (the choice is in its table's buffer).
bool pick(const char* procedure, const char* mode);

// The parts that are not blank, joined with ", ".
std::string joined(const std::vector<std::string>& parts);

// A field of the form's record by its label, as text (trailing blanks cut), and set.
std::string formText(const lib::RecordForm& form, const std::string& label);
void setFormText(lib::RecordForm& form, const std::string& label, const std::string& value);

// A date number (0: none) in the picture "@D6.b".
std::string shortDate(long day);
// A number as plain text: "1500", "12.5".
std::string plainNumber(double value);
// A number in its shortest form, at most 15 significant digits: "4501.5", "1500", "3.25".
std::string shortestNumber(double value);

} // namespace operations::acts
