// The forms of the records that devices are tied to: a maintenance norm of the hospital (UPAA134),
// a person's responsibility (UPAA133OT, AA133 of type 1) and a person's attestation for a kind of
// work (UPAA133VD, AA133 of type 2). Each takes its hospital from the AA1 buffer; a new record gets
// a new identifier and is added as the form opens, so that leaving the form without OK removes it
// again. Deleting a record takes its device ties (AA132) along (the delete routines). The two
// person forms list the hospital's appointments to take the person from; OK without a person keeps
// the form open on the take button.
#include "operations/operations_procedures.h"
#include "operations/person_list.h"
#include "operations/records.h"

#include "data/links/integrity.h"
#include "library/browse/view_browse.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>

namespace operations {

namespace {

using lib::FieldKind;
using lib::InsertValue;

// The routines of the table and a new identifier for each attempt to add a new record.
void identified(lib::FormDescription& d, const char* table, const char* identifier)
{
    const std::string label = table;
    const std::string field = identifier;
    d.table = label;
    d.viewRule = lib::ViewRule::None;
    d.addInAdvance = true;
    d.numbered = [field](rt::Record& r) { r.setText(field, lib::NewID("")); };
    d.update = [label] { return data::RIUpdate(handleOf(label.c_str()), 1); };
    d.erase = [label] { return data::RIDelete(handleOf(label.c_str())); };
    d.snapshot = [label] { data::RISnap(label); };
}

// A form whose new record is added under a new identifier: before the first add the last record of
// the identifier's key is read, and a read that fails otherwise than at an empty table ends the form
// with warning 35.
class IdentifiedForm : public lib::RecordForm {
public:
    IdentifiedForm(lib::FormDescription d, const char* identifierKey)
        : RecordForm(std::move(d)), identifierKey_(identifierKey)
    {
    }

protected:
    bool primeInsert() override
    {
        rt::TableCopy& t = table();
        int rc = t.setEnd(t.description().keyIndex(identifierKey_));
        if (rc == 0)
            rc = t.previous();
        if (rc != 0 && rc != 33) {
            lib::StandardWarning(35, description().table, "");
            return false;
        }
        return RecordForm::primeInsert(); // starts again from the record as it was primed
    }

private:
    const char* identifierKey_;
};

lib::FormDescription normDescription()
{
    lib::FormDescription d;
    identified(d, "AA134", "AA134:IDAP");
    d.title = "Норма";
    d.lookupTables = {"AA1", "S4VIDD", "S7ED"};
    d.fields = {
        {.prompt = "Дата документа:", .field = "AA134:DT", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDT", .beside = true},
        {.prompt = "Номер документа:", .field = "AA134:NDOC", .picture = "@s100"},
        {.prompt = "Наименование нормы:", .field = "AA134:NAME", .picture = "@s255"},
        {.prompt = "Норма (периодичность):", .field = "AA134:NORMA", .picture = "@s255"},
        {.prompt = "Единица:", .field = "AA134:ED", .picture = "@n_5b"},
        {.field = "S7:NAME", .picture = "@s150", .readOnly = true, .beside = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON5", .beside = true},
        {.prompt = "Вид  работ:", .field = "AA134:VR", .picture = "@n_7b"},
        {.field = "S4:NAME", .picture = "@s120", .readOnly = true, .beside = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDT:2", .beside = true},
    };
    d.insertDefaults = {{"AA134:ID", "AA1:ID"}, {"AA134:DT", "", InsertValue::Today}};
    d.lookups = {{"S4VIDD", "S4:KKOD", {{"S4:KOD", "AA134:VR"}}},
                 {"S7ED", "S7:KCOD", {{"S7:COD", "AA134:ED"}}}};
    // The kind of work chosen gives the norm its name: the kind's description (cut to the name's
    // 255 characters by the field).
    d.lookupRules = {{"?BUTTON5", "TRED", "S7ED", {{"S7:COD", "AA134:ED"}}, {{"AA134:ED", "S7:COD"}}},
                     {"?BDT:2",
                      "BRS4VIDD",
                      "S4VIDD",
                      {{"S4:KOD", "AA134:VR"}},
                      {{"AA134:VR", "S4:KOD"}, {"AA134:NAME", "S4:COMM"}}}};
    d.dateButtons = {{"?BDT", "AA134:DT"}};
    return d;
}

// The fields of a person's record (AA133) around the kind: the person list, the full name, the
// order's or certificate's date and number and the comment.
void personFields(lib::FormDescription& d, const char* dateCaption, const char* numberCaption)
{
    const std::vector<lib::FormField> fields = {
        {.kind = FieldKind::List, .name = "?Q:BR", .columns = personHeaders(PersonColumns::Picker)},
        {.kind = FieldKind::Label, .name = "?L"},
        {.prompt = "Выбрать", .kind = FieldKind::Button, .name = "?BF", .beside = true},
        {.prompt = "ФИО:", .kind = FieldKind::Label},
        {.kind = FieldKind::Label, .name = "?FIO", .beside = true},
        {.prompt = dateCaption, .field = "AA133:DU", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDU", .beside = true},
        {.prompt = numberCaption, .field = "AA133:UP", .picture = "@s100"},
        {.prompt = "Примечание:", .field = "AA133:COMM", .picture = "@s255"},
    };
    d.fields.insert(d.fields.end(), fields.begin(), fields.end());
    d.dateButtons.push_back({"?BDU", "AA133:DU"});
    d.lookups.push_back({"AA13", "AA13:KNUM", {{"AA13:IDU", "AA133:IDU"}}});
    d.refresh = [](lib::RecordForm& form) {
        rt::Window& w = form.window();
        w.setText(w.controlNumber("?FIO"), fullNameInBuffer());
    };
}

// A person's record of the kind (AA133:T), its kinds in the dictionary table: a new one is of the
// hospital in the AA1 buffer, dated today.
lib::FormDescription personRecord(const char* title, const char* kinds, int kind)
{
    lib::FormDescription d;
    identified(d, "AA133", "AA133:IDAP");
    d.title = title;
    d.lookupTables = {"AA1", "AA11", "AA13", "AA131", "DS1", kinds};
    d.insertDefaults = {{"AA133:ID", "AA1:ID"},
                        {"AA133:DU", "", InsertValue::Today},
                        {"AA133:T", std::to_string(kind), InsertValue::Text}};
    return d;
}

lib::FormDescription responsibilityDescription()
{
    lib::FormDescription d = personRecord("Ответственный", "S4VIDDOT", 1);
    d.fields = {
        {.prompt = "Вид  ответственности:", .field = "AA133:VR", .picture = "@n_7b"},
        {.field = "S42:NAME", .picture = "@s250", .readOnly = true, .beside = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BМ", .beside = true},
    };
    personFields(d, "Дата приказа:", "N приказа:");
    d.lookups.insert(d.lookups.begin(), {"S4VIDDOT", "S42:KKOD", {{"S42:KOD", "AA133:VR"}}});
    // The kind of responsibility chosen gives its description as the comment.
    d.lookupRules = {{"?BМ",
                      "BRS4VIDDOT",
                      "S4VIDDOT",
                      {{"S42:KOD", "AA133:VR"}},
                      {{"AA133:VR", "S42:KOD"}, {"AA133:COMM", "S42:COMM"}}}};
    return d;
}

lib::FormDescription attestationDescription()
{
    lib::FormDescription d = personRecord("Аттестация", "S4VIDD", 2);
    d.fields = {
        {.prompt = "Вид работ:", .field = "AA133:VR", .picture = "@n_7b"},
        {.field = "S4:NAME", .picture = "@s120", .readOnly = true, .beside = true},
        {.prompt = "Дата аттестации:", .field = "AA133:DT", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDT", .beside = true},
    };
    personFields(d, "Дата удостоверения:", "N удостоверения:");
    d.insertDefaults.push_back({"AA133:DT", "", InsertValue::Today});
    d.insertDefaults.push_back({"AA133:VR", "22", InsertValue::Text});
    d.lookups.insert(d.lookups.begin(), {"S4VIDD", "S4:KKOD", {{"S4:KOD", "AA133:VR"}}});
    d.dateButtons.push_back({"?BDT", "AA133:DT"});
    return d;
}

// A person's record: the hospital's appointments to take the person from with "?BF".
class PersonRecordForm final : public IdentifiedForm {
public:
    explicit PersonRecordForm(lib::FormDescription d) : IdentifiedForm(std::move(d), "AA133:KIDAP") {}

    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls(); refused != 0)
            return refused;
        if ((RQ == lib::request::Insert || RQ == lib::request::Change) &&
            textOf(record(), "AA133:IDU").empty())
            return window().controlNumber("?BF");
        return 0;
    }

protected:
    void build(rt::Window& w) override
    {
        lib::BrowseDescription d = personList(w.controlNumber("?Q:BR"), PersonColumns::Picker);
        d.locatorControl = w.controlNumber("?L");
        persons_ = std::make_unique<lib::ViewBrowse>(w, tableOf("AA131"), std::move(d));
    }

    bool takeEvent(const rt::Event& ev) override
    {
        rt::Window& w = window();
        if (ev.number == rt::event::Accepted && ev.control == w.controlNumber("?BF")) {
            takePerson();
            return true;
        }
        // A kind typed shows its name.
        if (ev.number == rt::event::Accepted && ev.control == fieldControl("AA133:VR")) {
            refresh();
            return true;
        }
        if (persons_)
            persons_->TakeEvent(ev);
        return false;
    }

private:
    void takePerson()
    {
        if (persons_->rows().empty() || !persons_->FetchSelected())
            return;
        takeFields();
        record().setText("AA133:IDU", bufferText("AA13", "AA13:IDU"));
        refresh();
    }

    std::unique_ptr<lib::ViewBrowse> persons_;
};

class NormForm final : public IdentifiedForm {
public:
    NormForm() : IdentifiedForm(normDescription(), "AA134:KID") {}

protected:
    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted ||
            (ev.control != fieldControl("AA134:VR") && ev.control != fieldControl("AA134:ED")))
            return false;
        refresh(); // a kind or unit typed shows its name
        return true;
    }
};

} // namespace

void UPAA134()
{
    NormForm().run();
}

void UPAA133OT()
{
    PersonRecordForm(responsibilityDescription()).run();
}

void UPAA133VD()
{
    PersonRecordForm(attestationDescription()).run();
}

} // namespace operations
