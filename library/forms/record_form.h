// RecordForm: the record form of one table as a description plus hooks, built on UpdateForm. It
// runs the whole form procedure: request, rights check, delete refusals and confirmation, the
// window with the description's fields (entries, texts, spin boxes, check boxes, read-only values,
// buttons, in groups), OK and "Отменить", the level's view rule, and the add, write or delete at
// Completed. Where its view rule leaves it read-only at the installation's level, the form writes
// nothing however it was called: an insert or delete ends at once, a change only shows.
//
//   lib::FormDescription d;
//   d.table = "S5RISK";
//   d.rightsArea = "DICT";
//   d.fields = {{"Код риска:", "S5:KOD", "@S4"},
//               {"Название:", "S5:NAME"},
//               {"Описание:", "S5:MES", "", lib::FieldKind::Text}};
//   d.listKeys = {"S5:KNUM"}; // a risk class without a code is refused
//   d.update = [] { return data::RIUpdate(S5RISK, 1); };
//   d.erase = [] { return data::RIDelete(S5RISK); };
//   d.snapshot = [] { data::RISnap("S5RISK"); };
//   lib::RecordForm(d).run(); // GLO:RESPONSE: 1 written or deleted, 2 cancelled, 0 refused
//
// Further kinds and marks, written with designated initializers:
//   {.prompt = "Уровень:", .field = "S3:LVL", .picture = "@n1b", .kind = lib::FieldKind::Spin, .high = 9,
//    .group = "?Hierarchy"},
//   {.prompt = "не выбирать", .field = "S3:NS", .kind = lib::FieldKind::Check, .group = "?Hierarchy"},
//   {.prompt = "Код:", .field = "S4:KOD", .picture = "@n4", .readOnly = true},
//   {.prompt = ".", .kind = lib::FieldKind::Button, .name = "?Replace", .tip = "Заменить"},
//   {.prompt = "1,2,3", .kind = lib::FieldKind::Label, .beside = true},
//
// Controls are numbered in the description's order: each field's prompt (when it has one) and its
// control, a group box where its first field stands, then the controls build() adds, then OK and
// "Отменить".
#pragma once

#include "library/forms/update_form.h"
#include "runtime/threads/events.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Record;
class TableCopy;
class Window;
} // namespace rt

namespace lib {

class RecordForm;
class ViewBrowse;

// How a form field is shown.
enum class FieldKind {
    Entry,  // one-line entry with the picture; without a field (a picture given), an entry of the
            // window's own that its hooks read by its name
    Text,   // multi-line text
    Spin,   // number with up and down arrows in low..high; the picture shows it ("@n4b": 0 is blank)
    Check,  // check box captioned by the prompt: the field holds `on` when ticked, `off` when clear;
            // without a field, a switch of the window's own that its hooks read by its name
    Button, // a button captioned by the prompt, standing among the fields; no record field, the form's
            // hooks answer it (takeEvent) by its name
    Label,  // a text (the prompt) standing among the fields, such as a hint beside an entry; no record
            // field
    Choice, // drop list of `choices`: the field holds the number (from 1) of the item chosen; with a
            // `noChoice` item, that item stands first and stands for a blank field
    List,   // rows of columns headed by `columns`, its prompt before it; no record field, the
            // window's hooks fill it and answer it by its name
    Option, // radio buttons of `choices` in a box captioned by the prompt; the value is the choice's
            // number from 1, 0 none (windows that edit no record)
    Combo,  // a drop list of `choices` that also takes typing; value: the text; picture: what may be
            // typed (windows that edit no record)
    Tree,   // a tree list headed by `columns`, its prompt before it; no record field, a TreeBrowse of
            // the window's hooks fills it
};

// A switch or mark field is set when it is neither blank nor 0 (false for field -1).
bool fieldIsSet(const rt::Record& record, int field);

struct FormField {
    std::string prompt = {};  // "Код риска:"; empty: no prompt; the caption of a check box or button
    std::string field = {};   // the record field's label, "S5:KOD"; a read-only field may be a lookup table's
    std::string picture = {}; // empty: "@S<length>" for a text, "@N-14" for a number, "@D6.b" for a date;
                              // a plain number for a spin
    FieldKind kind = FieldKind::Entry;
    std::string name = {}; // the control's name; empty: "?" and the field ("?S5:KOD"); the prompt's is the
                           // control's name and ":PROMPT"
    std::string tip = {};  // tool tip; "\r\n" breaks its line
    bool readOnly = false; // shown, cannot be edited, never written back
    bool disabled = false; // disabled when the form opens (a hook enables it)
    bool hidden = false;   // hidden when the form opens, with its prompt
    bool beside = false;   // stands on the line of the field before it
    // Spin: the range and step; a high below the low: as many nines as the picture's digits.
    int low = 0;
    int high = -1;
    int step = 1;
    // Check box: the value when ticked and when clear (none: blank for a text field, 0 for a number).
    // A field holding neither shows ticked when it is set (not blank and not 0).
    std::string on = "1";
    std::optional<std::string> off = {};
    std::string group = {}; // the name of the FormGroup it stands in; empty: the window
    // Choice, Option and Combo: the items; and the text of the item that stands for a blank field
    // (Choice; empty: none).
    std::vector<std::string> choices = {};
    std::string noChoice = {};
    std::vector<std::string> columns = {}; // List: the column headers
    // Choice, or Option over a record field: the value each item stores in turn (a code such as "1"
    // or " "); empty: the item's number from 1.
    std::vector<std::string> values = {};
};

// A framed group of fields. Its fields stand together in the description; the box stands where the
// first of them is. Hiding the group (the view rule) hides everything in it.
struct FormGroup {
    std::string name = {};    // the control's name, "?Hierarchy", as fields and viewHides name it
    std::string caption = {}; // empty: a frame only
    // Not empty: the group is a tab captioned `caption` on the tab sheet of that name, which stands
    // where its first tab is; the tabs of one sheet follow each other in the description.
    std::string sheet = {};
    // Not empty: the group stands inside that group or tab, whose fields may go on after its own.
    std::string within = {};
};

// When the form shows the record for viewing only, besides the request's own title. The rule runs
// once, as the window first opens.
enum class ViewRule {
    Level,       // at any installation level but exactly "CENTER": title "Просмотр", no OK
    View,        // for a view request (RQ neither insert, change nor delete): title "Просмотр", no OK
    LevelOrView, // either of the two
    Reg,         // at the levels beginning with "REG": no OK, the request's title stays
    Own,         // the form's own rule: FormDescription::ownViewRule
    None,
};

// A form's own view rule (ViewRule::Own), such as a card read-only at exactly one level.
struct OwnViewRule {
    // Whether the current installation level leaves the form read-only; empty: no level does.
    std::function<bool()> atLevel;
    bool onView = true;   // a view request is read-only as well
    bool retitle = false; // read-only, the title becomes "Просмотр"; else the request's title stays
};

// Whether the rule leaves a form read-only at the current installation level, whatever the
// request: such a form writes nothing there (RecordForm refuses an insert or delete at once and
// shows a change for viewing). ViewRule::Own answers through its description (RecordForm).
bool readOnlyAtLevel(ViewRule rule);

// What a new record takes before it is first copied (and numbered): a field set from the buffer of
// another table (the calling record), today's date, the current year or a fixed text.
enum class InsertValue { Field, Today, Year, Text };
struct InsertDefault {
    std::string field;                      // the new record's field, "AA16:IDMT"
    std::string from = {};                  // Field: "AA15:IDMT" from its table's buffer; Text: the text
    InsertValue value = InsertValue::Field; //
};

// A lookup: a button of the form calls a browse by its name in select mode (GLO:REQUEST 4), with
// the form's values primed into the looked-up table's buffer so that the list opens on them; on
// response 1 the chosen record's fields are copied into the form's, on any other nothing is. The
// form refreshes in both cases.
struct FormLookupRule {
    std::string button;    // the Button field's control name, "?LookupKind"
    std::string procedure; // the registered browse, "BRBB4"
    std::string table;     // the looked-up table, whose buffer the browse leaves its choice in: "BB4"
    std::vector<std::pair<std::string, std::string>> prime;    // {looked-up field, form's field}
    std::vector<std::pair<std::string, std::string>> copyBack; // {form's field, looked-up field}
};

// A date button: the calendar (UserDate) opens on the field's day, the day chosen is stored in the
// field and the form refreshes; a cancelled calendar changes nothing.
struct FormDateButton {
    std::string button;     // the Button field's control name, "?CalendarBegin"
    std::string field;      // the date field, "AA15:DATV"
    std::string title = {}; // the calendar's title; empty: its own
};

// A column of a list of child records (FormChildList): a field of the child table, or a computed
// text.
struct FormChildColumn {
    std::string field;   // "AA1LP:DATP"; empty for a computed column
    std::string picture; // "@d6.b"
    // A computed column: its text from the child table's record buffer as the row is read.
    std::function<std::string(const rt::Record&)> text = {};
    bool hidden = false; // the column is in the list but not shown
};

// A list of child records inside the form: a ViewBrowse of the child table in the List field of that
// name, ranged on the form's record; its buttons and keys call the child's form by name with
// GLO:REQUEST the action, and the form refreshes after each. The child's form takes its link to
// the form's record from the record's buffer (an insert default). In a read-only form (readOnly())
// the list adds and deletes nothing by any road, and a change shows the child (GLO:REQUEST 0).
struct FormChildList {
    std::string list;  // the List field's control name, "?Suspensions"
    std::string table; // the child table, opened with the form's tables: "AA1LP"
    std::string key;   // the key it is listed by; its first components are the range's
    std::vector<std::pair<std::string, std::string>> range; // {child's field, form's field}
    std::vector<FormChildColumn> columns;                   // the list's columns in order
    std::string form;                                       // the child's form procedure by name
    std::string insert = {}, change = {}, erase = {};       // its Button fields by name; empty: none
};

// A number the program gives a new record: the last component of the key is the number field; the
// components before it, if any, are the parent's (a number inside its parent record).
struct InsertNumber {
    std::string key;   // "B8:KNUM"
    std::string field; // "B8:NUM"
};

// A record of a lookup table that the form shows fields of (read-only fields naming its fields, such
// as a parent's name): read by its key from the form's record each time the record is shown. When
// it is not found its buffer is cleared, and its fields show blank.
struct FormLookup {
    std::string table; // "SMU1", one of the form's lookup tables
    std::string key;   // "SMU1:KNUM"
    // Each key component's value: the lookup table's field and the form's field it is taken from.
    std::vector<std::pair<std::string, std::string>> link; // {{"SMU1:BUKVA", "SMU2:BUKVA"}, ...}
};

struct FormDescription {
    std::string table; // the table's label, opened through the table directory
    // A copy of the table that its caller opened and keeps (another file than the thread's copy
    // names): the form reads and writes that copy and neither opens nor closes it. Null: the
    // thread's copy.
    rt::TableCopy* given = nullptr;
    std::string title;      // the window's own title, replaced at open by the request's
    std::string rightsArea; // "DICT", "CLAS", "SERT" for CHECKRIGHT; empty: no check
    std::vector<FormField> fields;
    std::vector<FormGroup> groups;
    std::string okGroup;          // the group OK stands in, after the group's fields; empty: the window
    std::string okCaption = "OK"; // the caption of OK (its name stays "?OK")
    // What the view rule hides besides OK: record fields by label ("S3:LVL": the control and its
    // prompt), groups and other controls by name ("?Hierarchy").
    std::vector<std::string> viewHides;
    std::vector<std::string> lookupTables; // further tables the form opens
    // The keys the table's lists show it by ("S5:KNUM"): a record one of them would leave out is
    // refused (ValidateControls).
    std::vector<std::string> listKeys;
    int yesInsert = 1, yesChange = 1, yesDelete = 1;
    int deleteMode = 0; // VIDD
    ViewRule viewRule = ViewRule::Level;
    OwnViewRule ownViewRule; // ViewRule::Own
    // What the view rule disables besides what it hides: record fields by label, others by name.
    std::vector<std::string> viewDisables;
    std::string helpId;
    // The field that gets the focus when the form opens ("S2:GAI", or a control by its name, "?SFIO");
    // empty: the first control.
    std::string firstField;

    // The table's routines: update as from a form and delete, 0 done, 1 failed and reported;
    // the key snapshot taken with each copy of the record. A form without update or delete
    // routines can change or delete nothing.
    std::function<int()> update;
    std::function<int()> erase;
    std::function<void()> snapshot;
    // An insert's add on OK in place of the table's add: 0 added; 1 refused (warning 14 follows);
    // 2 refused and already told.
    std::function<int()> insert;

    // Insert numbering: the record is added with the next number before the form shows, and the
    // insert goes on as a change of it (an identifier and a display order: two numbers). setParent
    // fills what a new record takes once before it is copied and numbered: the parent's fields for
    // a number inside a parent (from the parent table's buffer), a generated identifier.
    // The insert defaults (the list, then setParent) apply to every insert request.
    std::vector<InsertNumber> numbering;
    // Added in advance without a number: the record (its identifier given by `numbered`) is added
    // before the form shows, tried three times, and removed when the form is cancelled.
    bool addInAdvance = false;
    // Fields that a record added in advance stores blank until the form completes: while they are
    // blank the unfinished record stays out of a key that leaves blank records out, so that two
    // forms begun alike do not collide in it. The form shows their values and writes them on OK.
    std::vector<std::string> heldBack;
    std::function<void(rt::Record&)> setParent;
    std::vector<InsertDefault> insertDefaults;
    // Insert numbering: after the numbers are stored, before each add: what the new record stores
    // instead of, or beside, a computed number (an identifier, a placeholder).
    std::function<void(rt::Record&)> numbered;

    // Lookups and date buttons (buttons among the fields, named by the rows).
    std::vector<FormLookupRule> lookupRules;
    std::vector<FormDateButton> dateButtons;
    // Lists of child records, and the buttons that write at once (marks, links, moves), by name:
    // inactive while the form is read-only.
    std::vector<FormChildList> childLists;
    std::vector<std::string> directWrites;
    // The form's derived values (names of linked records, sums, marks) recomputed and shown: at
    // opening and on every refresh, after the record was shown.
    std::function<void(RecordForm&)> refresh;

    // The lookup records read before the record is shown, in this order.
    std::vector<FormLookup> lookups;
};

// Removes the records of the table that a form added in advance (insert numbering) in a program
// that ended, killed, before the form was completed or cancelled: records nobody will complete. A
// program of another machine is taken to be running. A list calls it as it opens.
void removeUnfinishedInserts(rt::TableCopy& table);

class RecordForm : public UpdateForm {
public:
    explicit RecordForm(FormDescription description);
    ~RecordForm() override;

    // Runs the form on the calling program thread; its outcome is in GLO:RESPONSE.
    void run();

    const FormDescription& description() const { return d_; }
    rt::TableCopy& table() const { return *table_; }
    rt::Record& record() const;
    rt::Window& window() const { return *W; }
    // The control of a record field ("S5:KOD"); 0 when the form has none.
    int fieldControl(std::string_view label) const;
    // The group box of a FormGroup by its name; 0 when the form has none.
    int groupControl(std::string_view name) const;
    int okControl() const { return ok_; }
    int cancelControl() const { return cancel_; }

    // Takes the copy of the record that CallBack(0, 0) compares with, and the key snapshot.
    void saveCopy();
    // The window's fields from the record buffer, and back. takeFields writes only what changed
    // since showRecord (the user's edits and the hooks' setValue), so that a value a control cannot
    // hold exactly (a spin's range, a check box's third value) stays as it is.
    void showRecord();
    void takeFields();
    // Refresh: what the user typed into the record, then the record and the derived values shown
    // anew; nothing while the form is accepting all its controls on OK.
    void refresh();
    // The lists of child records read again from their start (after the form wrote their rows).
    void refreshLists();

    // Whether the level leaves this form read-only whatever the request (its view rule).
    bool readOnlyHere() const;
    // Whether the form shows its record without writing it: read-only here by its view rule, or
    // not an insert or change (a view request, a change the rights turned into a view). Lists and
    // buttons that write at once are inactive then.
    bool readOnly() const;

    int CallBack(int write, int action) override;
    int AddRecord(rt::TableCopy* table) override;
    // A record that a list key leaves out (every component empty, in a key that leaves empty
    // values out) could be shown by no list of that key: when the user can fill one of those
    // fields, the form refuses it, naming the field, and stays on it.
    long ValidateControls() override;

protected:
    // Hooks for what a form adds to the shape.
    // After SetRights: the insert numbering (adds the record in advance and sets RQ to 2); false
    // ends the form.
    // The default numbers the record as the description says.
    virtual bool primeInsert();
    // Extra controls, added after the fields and before OK and Cancel.
    virtual void build(rt::Window&) {}
    // Once the window has opened, after the view rule.
    virtual void opened() {}
    // Every event after the shape's own handling; true when the form handled it.
    virtual bool takeEvent(const rt::Event&) { return false; }
    // After showRecord (at open, and when a refused write left the stored record in the buffer):
    // the form's own controls follow the record.
    virtual void recordShown() {}
    // For ValidateControls: the message that the field must be filled, naming it as its prompt
    // does ("Регион:" gives "Регион"), and the control to stay on, given back (the field's own
    // when control is 0).
    long refuseUnfilled(std::string_view label, int control = 0);
    // What the user typed into the record, a button's step on it, and the record shown anew (not
    // taken again from the controls, which still show the values from before the step).
    template <class Step> void onRecord(Step step)
    {
        takeFields();
        step();
        showRecord();
    }

private:
    // Where a field's value lives: a field of the form's table or of a lookup table (read-only).
    struct Bound {
        rt::TableCopy* table = nullptr; // nullptr: a button
        int index = -1;
    };
    // Before the window: the level, the rights, the tables, a delete, the insert's defaults and
    // numbering; false ends the form unseen.
    bool readyToOpen();
    // OK (in its group, when the description names one) and "Отменить".
    void addOkAndCancel(rt::Window& w);
    // The control that gets the focus first.
    int firstFocus(const rt::Window& w) const;
    // Every event of the window: the form's protocol, the lists, the fields, OK and Cancel, the
    // description's buttons, then the form's own takeEvent.
    void takeWindowEvent(const rt::Event& ev);
    // The window opened: the view rule, the description's refresh, the form's opened().
    void formOpened();
    // OK: the fields taken, then every control accepted and the record written.
    void acceptAll();
    bool openTables();
    void closeTables();
    // The view rule's verdict for the request as the form opens (ViewRule), and its effect.
    bool viewRuleApplies() const;
    void applyInsertDefaults();
    // A lookup or date button of the description pressed: true when the control was one.
    bool takeRuleButton(int control);
    void lookUp(const FormLookupRule& rule);
    void pickDate(const FormDateButton& button);
    void redisplay();
    // The child lists in the window (set up once it opened), and the direct writes' buttons.
    void setUpLists();
    void takeListEvent(const rt::Event& event);
    void readLookups();
    void buildFields(rt::Window& w);
    void applyViewRule();
    bool nextNumber(const InsertNumber& number, long& value);
    // The mark of the record added in advance, kept until the form completes or removes it.
    void markAdvance();
    void unmarkAdvance();
    std::string shownValue(std::size_t field) const;
    void takeField(std::size_t field);

    FormDescription d_;
    rt::TableCopy* table_ = nullptr;
    std::unique_ptr<rt::Record> saved_;
    std::vector<Bound> bound_;
    std::vector<int> controls_;
    std::vector<int> prompts_;        // 0: none
    std::vector<std::string> loaded_; // each control's value as showRecord left it
    std::vector<std::pair<std::string, int>> groups_;
    int ok_ = 0;
    int cancel_ = 0;
    bool tablesOpen_ = false;
    bool accepting_ = false;               // OK is accepting every control: no refresh
    std::vector<std::string> extraTables_; // the lookup rules' and child lists' tables it opened itself
    std::vector<std::unique_ptr<ViewBrowse>> lists_;
    std::string advanceMark_; // the mark's position, empty when none
    bool removedAdvance_ = false;
    bool closedDown_ = false; // the program closed down while the form was open
};

} // namespace lib
