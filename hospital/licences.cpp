// The hospital's licence or attestation "UPAA1L" over AA1L and a suspension of it "UPAA1LP" over
// AA1LP.
//
// A new document is added as the form opens, with its identifier and the kind of document 1. The
// kinds of work it covers are the hospital's own kinds (AA1LV), marked in AA1V at once; its
// suspensions are edited through their form from the list on the first tab. A document that has
// covered kinds or suspensions can be neither deleted nor cancelled. At the levels beginning with
// "REG" the document is shown only: the form writes nothing there.
#include "hospital/card_lookups.h"
#include "hospital/hospital_procedures.h"
#include "hospital/mark_records.h"

#include "data/links/integrity.h"
#include "library/browse/row_locator.h"
#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hospital {

namespace {

using lib::FieldKind;
using lib::FormField;
using namespace card;

// Rows of this list are filled by LicenceForm::showKinds from its own query, while the rows of the
// suspensions list come from the child list described in licenceForm.
constexpr const char* KindsList = "?KindsList";
constexpr const char* Suspensions = "?Suspensions";
constexpr const char* MarkIcon = "~MARK.ICO";
constexpr const char* EndBeforeStart = "Дата окончания меньше начала!";

std::int64_t integerOf(const rt::Record& r, const char* label)
{
    return r.integer(r.description().fieldIndex(label));
}

// A kind of work of the hospital as a licence's list shows it.
struct WorkKind {
    std::int64_t code = 0;
    std::string name, comment;
};

// The hospital's own kinds of work in the order of their codes, each with its dictionary entry.
std::vector<WorkKind> hospitalKinds(const std::string& hospital)
{
    // Works in two passes: the first collects the codes from AA1LV, the second fills in names and
    // comments from BB9. An empty result means the hospital has no kinds or the position could not
    // be set.
    std::vector<WorkKind> out;
    rt::TableCopy& kinds = tableOf("AA1LV");
    rt::Record& r = kinds.record();
    r.clear();
    r.setText("AA1LV:ID", hospital);
    // With the hospital set and the code at its lowest, the position falls before the hospital's
    // first kind, whatever its code is.
    r.setLowest(r.description().fieldIndex("AA1LV:KOD"));
    if (kinds.setAtBuffer(kinds.description().keyIndex("AA1LV:KID")) != 0)
        return out;
    // The key runs on into the next hospital's rows, so the loop has to compare AA1LV:ID itself as
    // well as stop on a failed read.
    while (kinds.next() == 0 && textOf(r, "AA1LV:ID") == hospital)
        out.push_back({integerOf(r, "AA1LV:KOD")});
    rt::Record& b9 = tableOf("BB9").record();
    for (WorkKind& kind : out) {
        // The result of the read is not tested. Clearing the buffer for each kind keeps the
        // previous kind's name from passing to a code that has no dictionary entry.
        b9.clear();
        b9.setInteger(b9.description().fieldIndex("B9:NUM"), kind.code);
        readByKey("BB9", "B9:KNUM");
        kind.name = textOf(b9, "B9:NAME");
        kind.comment = textOf(b9, "B9:COMM");
    }
    return out;
}

// The mark of a kind of work covered by the licence, in AA1V.
MarkKey licenceKind(const std::string& hospital, const std::string& licence, std::int64_t kind)
{
    // The strings are captured by value because the callers pass temporaries from hospital() and
    // licence(), and the returned function is called later, inside markExists or toggleMark. All
    // three key fields are set, so the same kind can be marked separately for each licence.
    return [hospital, licence, kind](rt::Record& r) {
        r.setText("AA1V:ID", hospital);
        r.setText("AA1V:IDL", licence);
        r.setInteger(r.description().fieldIndex("AA1V:KOD"), kind);
    };
}

std::string threeDigits(std::int64_t code)
{
    // Pads with zeros to three places but never cuts: 7 gives "007" and 1234 gives "1234". The
    // longest 64-bit value takes 20 characters with its sign, so it fits with the terminating
    // null.
    char text[24];
    std::snprintf(text, sizeof text, "%03lld", static_cast<long long>(code));
    return text;
}

// Takes the field by value and returns it with its group set. The tab name has to be one of those
// listed in the groups of licenceForm.
FormField onTab(FormField f, const char* tab = "?TabLicence")
{
    f.group = tab;
    return f;
}

FormField button(const char* prompt, const char* name, bool beside = true)
{
    return onTab({.prompt = prompt, .kind = FieldKind::Button, .name = name, .beside = beside});
}

// Column order matters here: the kinds list must match the rows built in showKinds (name, comment,
// code), and the suspensions list the five columns of its child list in licenceForm.
std::vector<FormField> licenceFields()
{
    return {
        onTab({.prompt = "Вид документа:", .field = "S41:NAME", .picture = "@s120", .readOnly = true}),
        button("...", "?BVID"),
        onTab({.prompt = "Организация, выдавшая документ:", .field = "AL1L:ORG", .picture = "@s100"}),
        onTab({.prompt = "Номер лицензии:", .field = "AL1L:LIZENS", .picture = "@s50"}),
        onTab({.prompt = "Регистрационный номер бланка:", .field = "AL1L:RNB", .picture = "@s20"}),
        onTab({.prompt = "Дата выдачи:", .field = "AL1L:DATLIC", .picture = "@d6.b"}),
        button("...", "?BDL"),
        onTab({.prompt = "Срок действия:", .field = "AL1L:DATENDLIC", .picture = "@d6.b"}),
        button("...", "?BDE"),
        onTab({.kind = FieldKind::List,
               .name = KindsList,
               .columns = {"Вид работ (услуг)", "Комментарий", "Код"}}),
        button("Отметить", "?BMK", false),
        onTab({.kind = FieldKind::List,
               .name = Suspensions,
               .columns = {"Дата приостановки", "Дата возобновления", "Основание", "Уникальный ид. лицензии",
                           "Уникальный индекс ЛПУ"}}),
        button("Добавить", "?BINSP", false),
        button("Изменить", "?BCHP"),
        button("Удалить", "?BDELP"),
        onTab({.prompt = "Дата аннулирования:", .field = "AL1L:DATAN", .picture = "@d6.b"}),
        button("...", "?BDA"),
        onTab({.prompt = "Основание:", .field = "AL1L:OCN", .picture = "@s100"}),
        onTab({.prompt = "Сведения о регистрации в реестрах:", .field = "AL1L:REES", .picture = "@s100"}),
        onTab({.field = "AL1L:MES", .kind = FieldKind::Text}, "?TabContent"),
    };
}

class LicenceForm : public lib::RecordForm {
public:
    explicit LicenceForm(lib::FormDescription d) : RecordForm(std::move(d)) {}

protected:
    void opened() override
    {
        // Registers the tick as icon 1 of the list, the number showKinds gives to marked rows; 0
        // leaves a row without an icon.
        rt::setListIcon(window(), list(), 1, MarkIcon);
        // Asks for the double click on the list to be reported as an AlertKey event, which
        // takeEvent waits for.
        window().alert(rt::key::MouseLeft2, list());
        const int suspensions = window().controlNumber(Suspensions);
        // Columns 4 and 5 hold the identifiers of the licence and of the hospital, which are
        // loaded with the rows but not shown.
        window().setColumnHidden(suspensions, 4, true);
        window().setColumnHidden(suspensions, 5, true);
        // Searches in column 3, the code padded to three digits. It has to be created before the
        // first event, since takeEvent uses it without a test.
        locator_ = std::make_unique<lib::RowLocator>(window(), list(), 3, true);
        showKinds();
    }

    // The marks depend on the licence in the record, so they are read again whenever a record is
    // shown.
    void recordShown() override { showKinds(); }

    bool takeEvent(const rt::Event& ev) override
    {
        // The locator sees each event first; what it takes goes no further, and the rest is tested
        // for the two ways of marking a kind, the double click and the button.
        if (locator_->take(ev))
            return true;
        const bool doubleClick =
            ev.number == rt::event::AlertKey && ev.keyCode == rt::key::MouseLeft2 && ev.control == list();
        // The test for 0 keeps an event without a control from matching the button if the lookup
        // of "?BMK" also gives 0.
        if (doubleClick || (ev.number == rt::event::Accepted && ev.control != 0 &&
                            ev.control == window().controlNumber("?BMK"))) {
            markKind();
            return true;
        }
        return false;
    }

    // An end of validity before the issue is refused (an empty end lies before any issue).
    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls(); refused != 0)
            return refused;
        // Dates are compared as day numbers, an empty one being 0. With an issue on day 100, an
        // end on day 100 passes while 99 or an empty end is refused; when both are empty the check
        // passes.
        if (integerOf(record(), "AL1L:DATENDLIC") >= integerOf(record(), "AL1L:DATLIC"))
            return 0;
        lib::Mes(std::string("Ош: ") + EndBeforeStart);
        // A result other than 0 means refusal and names the control to return to, here the end of
        // validity.
        return fieldControl("AL1L:DATENDLIC");
    }

private:
    int list() const { return window().controlNumber(KindsList); }
    std::string hospital() const { return textOf(record(), "AL1L:ID"); }
    std::string licence() const { return textOf(record(), "AL1L:IDL"); }

    // Rebuilds the list and its icons from the tables. Rows are put in the order of shown_, so row
    // n of the window is shown_[n - 1]; markKind relies on this to find the code of the chosen
    // row.
    void showKinds()
    {
        shown_ = hospitalKinds(hospital());
        std::vector<std::vector<std::string>> rows;
        for (const WorkKind& kind : shown_)
            rows.push_back({kind.name, kind.comment, threeDigits(kind.code)});
        // The choice is read before the rows are replaced so that it can be restored below.
        const int chosen = window().choice(list());
        window().setRows(list(), rows);
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            // Looks up one mark in AA1V for each row, so the AA1V buffer is overwritten every time
            // the list is shown.
            const bool marked =
                markExists("AA1V", "AA1V:KID", licenceKind(hospital(), licence(), shown_[i].code));
            rt::setCellIcon(window(), list(), int(i) + 1, 1, marked ? 1 : 0);
        }
        // A choice outside the new rows falls back to the first: with 5 rows, 4 stays 4, while 0
        // or 7 becomes 1. An empty list gets no selection.
        if (!rows.empty())
            window().select(list(), chosen >= 1 && chosen <= int(rows.size()) ? chosen : 1);
    }

    void markKind()
    {
        const int row = window().choice(list());
        // The read-only test is needed although viewHides removes the button, because a double
        // click on the list also leads here. The range test covers an empty list and a missing
        // choice.
        if (readOnly() || row < 1 || row > int(shown_.size()))
            return;
        // The mark is written to AA1V at this point, apart from the saving of the licence record,
        // and the list is then read again to show what the table really holds.
        toggleMark("AA1V", "AA1V:KID", licenceKind(hospital(), licence(), shown_[std::size_t(row - 1)].code));
        showKinds();
        window().select(list(), row);
    }

    std::vector<WorkKind> shown_;
    std::unique_ptr<lib::RowLocator> locator_; // type-ahead on the kind's code
};

lib::FormDescription licenceForm()
{
    lib::FormDescription d;
    d.table = "AA1L";
    d.title = "Лицензия/Аттестат";
    d.fields = licenceFields();
    d.groups = {{"?TabLicence", "Лицензия/Аттестат", "?Tabs"}, {"?TabContent", "Содержание", "?Tabs"}};
    d.lookupTables = {"AA1LP", "AA1LV", "AA1V", "BB9", "S4VIDDOC", "AA1"};
    d.viewRule = lib::ViewRule::Reg;
    // Hides the buttons that choose, mark or edit.
    d.viewHides = {"?BVID", "?BDL", "?BDE", "?BDA", "?BMK", "?BINSP", "?BCHP", "?BDELP"};
    // The hospital's identifier is taken from the AA1 buffer, so AA1 must hold the right hospital
    // when a document is added.
    d.insertDefaults = {{"AL1L:ID", "AA1:ID"}, {"AL1L:VID", "1", lib::InsertValue::Text}};
    d.numbering = {{"AL1L:KIDL", "AL1L:IDL"}};
    // The new identifier is what marks and suspensions refer to: licenceKind puts it into
    // AA1V:IDL, and the child list below selects by AA1LP:IDL.
    d.numbered = [](rt::Record& r) { r.setText("AL1L:IDL", lib::NewID("")); };
    d.lookups = {{"S4VIDDOC", "S41:KKOD", {{"S41:KOD", "AL1L:VID"}}}};
    // The first pair passes the present kind of document to the choice list, the second brings the
    // chosen code back into the record.
    d.lookupRules = {
        {"?BVID", "BRS4VIDDOC", "S4VIDDOC", {{"S41:KOD", "AL1L:VID"}}, {{"AL1L:VID", "S41:KOD"}}}};
    d.dateButtons = {{"?BDL", "AL1L:DATLIC"}, {"?BDE", "AL1L:DATENDLIC"}, {"?BDA", "AL1L:DATAN"}};
    // Shows the suspensions whose AA1LP:IDL equals the identifier of this licence, and ties the
    // three buttons under the list to the form "UPAA1LP".
    d.childLists = {{.list = Suspensions,
                     .table = "AA1LP",
                     .key = "AA1LP:KIDL",
                     .range = {{"AA1LP:IDL", "AL1L:IDL"}},
                     .columns = {{"AA1LP:DATP", "@d6.b"},
                                 {"AA1LP:DATAN", "@d6.b"},
                                 {"AA1LP:OCN", "@s100"},
                                 {"AA1LP:IDL", "@s32"},
                                 {"AA1LP:ID", "@s40"}},
                     .form = "UPAA1LP",
                     .insert = "?BINSP",
                     .change = "?BCHP",
                     .erase = "?BDELP"}};
    d.directWrites = {"?BMK"};
    d.update = [] { return data::RIUpdate(handleOf("AA1L"), 1); };
    d.erase = [] { return data::RIDelete(handleOf("AA1L")); };
    d.snapshot = [] { data::RISnap("AA1L"); };
    return d;
}

// The suspension's checks in order; each failure keeps the form on the resumption date.
class SuspensionForm : public lib::RecordForm {
public:
    explicit SuspensionForm(lib::FormDescription d) : RecordForm(std::move(d)) {}

protected:
    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls(); refused != 0)
            return refused;
        // The validity period is taken from the AA1L buffer, not from the suspension's own record,
        // so that buffer must still hold the parent licence.
        const rt::Record& licence = tableOf("AA1L").record();
        const std::int64_t from = integerOf(licence, "AL1L:DATLIC");
        const std::int64_t to = integerOf(licence, "AL1L:DATENDLIC");
        const std::int64_t suspended = integerOf(record(), "AA1LP:DATP");
        const std::int64_t resumed = integerOf(record(), "AA1LP:DATAN");
        const auto within = [from, to](std::int64_t day) { return from <= day && day <= to; };
        const char* refusal = nullptr;
        // For a licence valid from day 100 to 200 and suspended on day 150, a resumption on 140
        // gets the first message and 250 the second, while 200 passes, as both limits are
        // included. An empty resumption, 0, skips both of its tests. An empty suspension date
        // counts as day 0 and is refused here.
        if (resumed != 0 && resumed < suspended)
            refusal = EndBeforeStart;
        else if (!within(suspended) || (resumed != 0 && !within(resumed)))
            refusal = "Дата начала или окончания |вне диапоазона срока действия лицензии!";
        if (refusal == nullptr)
            return 0;
        lib::Mes(refusal, "Ошибка");
        return fieldControl("AA1LP:DATAN");
    }
};

} // namespace

void UPAA1L()
{
    LicenceForm(licenceForm()).run();
}

void UPAA1LP()
{
    lib::FormDescription d;
    d.table = "AA1LP";
    d.title = "Приостановка лицензии";
    d.fields = {
        {.prompt = "Дата выдачи лицензии:", .field = "AL1L:DATLIC", .picture = "@d6.b", .readOnly = true},
        {.prompt = "Дата окончания лицензии:",
         .field = "AL1L:DATENDLIC",
         .picture = "@d6.b",
         .readOnly = true},
        {.prompt = "Дата приостановки:", .field = "AA1LP:DATP", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDP", .beside = true},
        {.prompt = "Дата возобновления:", .field = "AA1LP:DATAN", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDV", .beside = true},
        {.prompt = "Основание:", .field = "AA1LP:OCN", .picture = "@s100"}};
    d.lookupTables = {"AA1L"};
    d.viewRule = lib::ViewRule::None;
    // Links a new suspension to the licence and hospital in the AA1L buffer, the same buffer that
    // supplies the two read-only dates above.
    d.insertDefaults = {{"AA1LP:IDL", "AL1L:IDL"}, {"AA1LP:ID", "AL1L:ID"}};
    d.dateButtons = {{"?BDP", "AA1LP:DATP"}, {"?BDV", "AA1LP:DATAN"}};
    d.update = [] { return data::RIUpdate(handleOf("AA1LP"), 1); };
    d.erase = [] { return data::RIDelete(handleOf("AA1LP")); };
    d.snapshot = [] { data::RISnap("AA1LP"); };
    SuspensionForm(std::move(d)).run();
}

} // namespace hospital
