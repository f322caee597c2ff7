// The dictionary windows: every system dictionary and state classifier is a browse procedure and a
// record form of one shape. A dictionary is a description of that shape (table, columns, orders,
// its record form's description, deletion marks, level and rights rules, colours) plus hooks for
// what it adds beyond the shape, registered by that description (dictionary_registry.h):
//
//   const lib::DictionaryDescription& riskClasses();  // table S5RISK, "BRS5RISK" and "UPS5RISK"
//   lib::registerDictionary(riskClasses());           // at program start
//
// The browse lists the table, hides its edit buttons away from "CENTER", answers select mode
// (GLO:REQUEST 4) and calls the form through the request and response protocol; the form checks
// the rights of the dictionary's area, numbers a new record where the table is numbered by the
// program, and writes through the table's integrity routines.
#pragma once

#include "library/browse/level_rule.h"
#include "library/forms/record_form.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class Record;
class Window;
struct Event;
} // namespace rt

namespace lib {

class ViewBrowse;

// A column of the list: a field of the dictionary's table or of a lookup table (a lookup column,
// filled by the DictionaryLookup of that table), or a computed text.
struct DictionaryColumn {
    std::string header;     // "Код"
    std::string field;      // "S5:KOD"; "S21:NAME" of a lookup table; empty for a computed column
    std::string picture;    // "@s4"
    std::string level = {}; // "S4:LVL": the column is tree-styled, each cell indented by the record's level
    // A computed column: its text from the dictionary's record buffer as the row is read.
    std::function<std::string(const rt::Record&)> text = {};
    bool hidden = false; // the column is in the list but not shown
};

// A lookup: for each row read, the first record of another table (one of lookupTables) whose key
// the row's fields give, read into that table's buffer, or the buffer cleared when there is none.
// It is made before the filters and the search (which may name the lookup table's fields), and
// again when the selected row is re-read for a form or a selection.
struct DictionaryLookup {
    std::string table; // "S21OKER"
    std::string key;   // "S21:KOKER"
    // The key's fields and the row's fields that give them: {{"S21:ОKER", "S2:ОKER"}}.
    std::vector<std::pair<std::string, std::string>> match;
};

// A tab of the sheet over the list: tab n switches the list to sort order n.
struct DictionaryTab {
    std::string caption; // "По краткому названию"
    std::string text;    // the text on the tab, "Поиск по названию:"
};

// How the browse window follows the user's resizing.
enum class DictionaryResizer {
    None,
    Window,       // WindowResizer with resizerStrategy, the opening size the minimum
    Proportional, // ProportionalResizer with the shares, the opening size the minimum
};

// A control's shares of the window's growth (ProportionalResizer).
struct DictionaryShare {
    std::string control; // its name: "?List", "?Close", ...
    double x = 0, y = 0, width = 0, height = 0;
};

// A sort order: the key and the field the type-ahead locator types into (empty: none).
struct DictionaryOrder {
    std::string key;     // "S5:KNUM"
    std::string locator; // "S5:KOD"
    // The order the rows come in when not the key's ("-S5:NAME,+S5:KOD"); blank: the key's order.
    std::string viewOrder = {};
    // The range: each key field ("AA156:IDMT") kept equal to the value its function gives.
    std::vector<std::pair<std::string, std::function<std::string()>>> range = {};
    // With loadAll: the columns (from 1, negative descending) the rows are sorted by as they are
    // read; empty keeps the key's order.
    std::vector<int> queueSort = {};
};

// A colour rule: for each column, the first rule whose field is set (not blank and not 0) and that
// names the column (or none: the whole row) gives the column's colours.
struct DictionaryColour {
    std::string field; // "S4:DEL"
    int text = -1;     // Windows colour numbers, -1 the list's default
    int background = -1;
    int selectedText = -1; // while the row is the current one
    int selectedBackground = -1;
    // The column it colours: its field ("S4:NAME") or, for a computed column, its header; empty:
    // the whole row.
    std::string column = {};
};

// Deleting from the list.
enum class DeletionMark {
    None, // the form deletes the record
    Mark, // "Вы действительно хотите удалить?": yes marks the record deleted
    MarkOrDelete, // "Вы действительно хотите пометить как удаленное?": yes marks, no calls the form
};

// A part of a browse window with state of its own (the list of a second page): made after the
// shape's controls and the buildBrowse hook's, handed every event after the shape, and destroyed
// before the window.
class BrowsePart {
public:
    virtual ~BrowsePart() = default;
    virtual void take(ViewBrowse& list, const rt::Event& ev) = 0;
};

// What a dictionary adds beyond the shape. Every hook is optional.
struct DictionaryHooks {
    // Browse: controls added after the shape's own (list, reorder buttons, check boxes) and before
    // the select, insert, change, delete and close buttons.
    std::function<void(rt::Window&)> buildBrowse;
    // Browse callback: called first for every code; a value answers the code instead of the shape.
    std::function<std::optional<int>(ViewBrowse&, int code, int argument)> browseCallBack;
    // Every event of the browse window, after the shape handled it.
    std::function<void(ViewBrowse&, const rt::Event&)> browseEvent;
    // The window's part with state of its own, made where buildBrowse left the window adding
    // controls.
    std::function<std::unique_ptr<BrowsePart>(rt::Window&)> browsePart;
    // The form procedure the browse calls with GLO:REQUEST set, and the one registered under the
    // form's name; empty: runDictionaryForm.
    std::function<void()> form;
    // Select mode: a row the dictionary will not give besides notSelectableField (false: "Выбрать"
    // does nothing), from its record re-read into the table's buffer.
    std::function<bool(const rt::Record&)> selectable;

    // Form: controls added after the fields and before OK and "Отменить" (a button among the fields is
    // a field of the kind Button; formEvent answers it).
    std::function<void(RecordForm&, rt::Window&)> buildForm;
    // Every event of the form after the shape's handling; true when the hook handled it.
    std::function<bool(RecordForm&, const rt::Event&)> formEvent;

    // Form: its own check of the record on OK (an insert or change), after the shape's: 0 passes,
    // else the control the form stays on (the hook has told the user why).
    std::function<long(RecordForm&)> validateForm;
};

struct DictionaryDescription {
    std::string table;                     // label, "S5RISK"
    std::string rightsArea;                // "DICT", "CLAS" or "SERT"
    std::vector<std::string> lookupTables; // further tables the browse and the form open
    // The names it is registered under: the browse's ("BRS5RISK") and the form's ("UPS5RISK"; empty:
    // the form is reached from the browse only). A form reached from a tree, whose description has
    // no columns, has no browse of its own: its browse name stays empty.
    std::string browseProcedure;
    std::string formProcedure;

    // ---- Browse.
    std::string browseTitle;
    std::vector<DictionaryColumn> columns;
    std::vector<DictionaryOrder> orders; // numbered from 1
    std::vector<DictionaryColour> colours;
    BrowseLevelRule levelRule = BrowseLevelRule::ViewOnly;
    bool levelHidesExtras = false;   // the level rule hides the show-deleted box and the reorder buttons too
    bool levelTestInCallback = true; // away from "CENTER" only a change reaches the form
    bool closeAnswersCancelled = true; // "Закрыть" leaves GLO:RESPONSE 2 (else untouched, 0)
    bool selectable = true;            // the browse answers select mode
    std::string findExpression;        // non-empty: a "Найти" button searching these fields
    std::vector<DictionaryLookup> lookups;
    std::string listText; // a text above the list ("Субъекты Российской Федерации")
    std::vector<DictionaryTab> tabs; // a sheet above the list whose tabs switch the sort order
    // Not empty: an outer sheet of pages with these captions; the first holds the list with its
    // tabs, texts, boxes and the controls of buildBrowse, the others are the browsePart's (its
    // pages are "?Page2", "?Page3" ...). The buttons stand below the sheet.
    std::vector<std::string> pages;
    bool locator = false; // a locator entry showing the typed locator text
    bool counter = false; // a record counter ("Выбрано: 12")
    bool totals = false;  // the totals pass (codes 7, 8, 81) runs at every refill
    bool loadAll = false; // the whole list is read at once instead of page by page
    bool editButtons = true; // false: no "Добавить", "Изменить", "Удалить" and no insert or delete
    bool copyOnInsert = false; // "Добавить" hands the form a copy of the selected record (GLO:DUPREC)
    std::string closeCaption = "Закрыть";
    std::string firstControl; // the control (by name) that gets the focus at opening; empty: the list
    DictionaryResizer resizer = DictionaryResizer::None;
    int resizerStrategy = 2; // WindowResizer's kind: 2 keeps the natural size of entries and buttons
    std::vector<DictionaryShare> shares;

    // Deletion marks and records that may not be selected.
    DeletionMark deletionMark = DeletionMark::None;
    std::string markField;          // "S4:DEL": "1" marks the record deleted
    std::string showDeletedCaption; // "Удаленные": the check box that shows marked records
    std::string notSelectableField; // "S4:NS": set rows cannot be selected

    // Additional rows at lower levels: rows whose level field is above 0 show only while the check
    // box is on.
    std::string levelField; // "S4:LVL"
    std::string levelCaption; // "Дополнительные виды технического облуживания"
    bool levelCheckHidden = false; // the check box stays hidden and off

    // Reordering by hand: the order key and field for MoveRec; empty: no up and down buttons.
    std::string reorderKey;        // "S4:Kpp"
    std::string reorderField;      // "S4:PP"
    std::string reorderRightsArea; // the buttons are hidden when the user's group lacks this right
    std::string upIcon = "UP1.ICO";
    std::string downIcon = "DO11.ICO";
    // Above 0: the buttons exchange the two rows' numbers through ExchangeOrder, waiting that many
    // seconds for the transaction and warning of a failure; 0: through MoveRec.
    int reorderSeconds = 0;

    // ---- Form: the record form's own description. Its table, rights area and lookup tables are
    // the dictionary's (left empty here); its routines default to the table's integrity routines
    // (update as from a form, delete) and key snapshot.
    FormDescription form;

    DictionaryHooks hooks;
};

// The browse procedure: lists the dictionary; select mode when GLO:REQUEST is 4. Leaves
// GLO:RESPONSE 1 when a row was selected (the record stays in the table's buffer), 2 when closed.
void runDictionaryBrowse(const DictionaryDescription& description);

// The form procedure: GLO:REQUEST 1 insert, 2 change, 3 delete, 0 view, over the record in the
// table's buffer; GLO:RESPONSE 1 written or deleted, 2 cancelled, 0 refused.
void runDictionaryForm(const DictionaryDescription& description);

// The dictionary's record form. A form that keeps state of its own beside the fields (lists of
// other tables) derives from it, extends build and takeEvent, and is run by the dictionary's
// hooks.form, under which its form procedure is registered too.
class DictionaryForm : public RecordForm {
public:
    explicit DictionaryForm(const DictionaryDescription& d);

protected:
    void build(rt::Window& w) override;
    bool takeEvent(const rt::Event& ev) override;
    long ValidateControls() override;

private:
    const DictionaryDescription& d_;
};

// The dictionary's form (its hooks.form, or runDictionaryForm) called as a browse calls it: with
// GLO:REQUEST set to the action; its GLO:RESPONSE.
int callDictionaryForm(const DictionaryDescription& description, int action);

// Control names of the browse window, for tests and hooks.
namespace dictionaryControl {
inline constexpr const char* List = "?List";
inline constexpr const char* Reorder = "?Reorder"; // the group of the up and down buttons
inline constexpr const char* Pages = "?Pages";     // the outer sheet of pages
inline constexpr const char* Up = "?Up";
inline constexpr const char* Down = "?Down";
inline constexpr const char* Levels = "?Levels";
inline constexpr const char* ShowDeleted = "?ShowDeleted";
inline constexpr const char* Find = "?Find";
inline constexpr const char* Sheet = "?Sheet"; // its tabs "?Tab1", "?Tab2", ..., their texts "?Tab1Text", ...
inline constexpr const char* ListText = "?ListText";
inline constexpr const char* Locator = "?Locator";
inline constexpr const char* Counter = "?Counter";
inline constexpr const char* Select = "?Select";
inline constexpr const char* Insert = "?Insert";
inline constexpr const char* Change = "?Change";
inline constexpr const char* Delete = "?Delete";
inline constexpr const char* Close = "?Close";
} // namespace dictionaryControl

} // namespace lib
