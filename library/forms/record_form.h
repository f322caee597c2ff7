// RecordForm: the record form of one table as a description plus hooks, built on UpdateForm. It
// runs the whole form procedure: request, rights check, delete refusals and confirmation, the
// window with a prompt and a field per record field, OK and "Отменить", the level's view rule, and
// the add, write or delete at Completed.
//
//   lib::FormDescription d;
//   d.table = "S5RISK";
//   d.rightsArea = "DICT";
//   d.fields = {{"Код риска:", "S5:KOD", "@S4"}, {"Название:", "S5:NAME"}, {"Описание:", "S5:MES", "",
//   true}}; d.update = [] { return data::RIUpdate(S5RISK, 1); }; d.erase = [] { return
//   data::RIDelete(S5RISK); }; d.snapshot = [] { data::RISnap("S5RISK"); }; lib::RecordForm(d).run(); //
//   GLO:RESPONSE: 1 written or deleted, 2 cancelled, 0 refused
//
// Controls are numbered in order: each field's prompt and field, then the controls build() adds,
// then OK and "Отменить".
#pragma once

#include "library/forms/update_form.h"
#include "runtime/threads/events.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Record;
class TableCopy;
class Window;
} // namespace rt

namespace lib {

struct FormField {
    std::string prompt;     // "Код риска:"
    std::string field;      // the record field's label, "S5:KOD"
    std::string picture;    // empty: "@S<length>" for a text, "@N-14" for a number, "@D6.b" for a date
    bool multiLine = false; // a multi-line text instead of an entry
};

// When the form shows the record for viewing only, besides the request's own title.
enum class ViewRule {
    Level,       // at any installation level but "CENTER": title "Просмотр", no OK
    LevelOrView, // the same, and also when the request is a view (RQ 0)
    None,
};

// A number the program gives a new record: the last component of the key is the number field; the
// components before it, if any, are the parent's (a number inside its parent record).
struct InsertNumber {
    std::string key;   // "B8:KNUM"
    std::string field; // "B8:NUM"
};

struct FormDescription {
    std::string table;      // the table's label, opened through the table directory
    std::string title;      // the window's own title, replaced at open by the request's
    std::string rightsArea; // "DICT", "CLAS", "SERT" for CHECKRIGHT; empty: no check
    std::vector<FormField> fields;
    std::vector<std::string> lookupTables; // further tables the form opens
    int yesInsert = 1, yesChange = 1, yesDelete = 1;
    int deleteMode = 0; // VIDD
    ViewRule viewRule = ViewRule::Level;
    std::string helpId;

    // The table's routines: update as from a form and delete, 0 done, 1 failed and reported;
    // the key snapshot taken with each copy of the record. A form without update or delete
    // routines can change or delete nothing.
    std::function<int()> update;
    std::function<int()> erase;
    std::function<void()> snapshot;

    // Insert numbering: the record is added with the next number before the form shows, and the
    // insert goes on as a change of it (an identifier and a display order: two numbers). A number
    // inside a parent gets the parent's fields from setParent first.
    std::vector<InsertNumber> numbering;
    std::function<void(rt::Record&)> setParent;
};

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
    // The field control of a record field ("S5:KOD"); 0 when the form has none.
    int fieldControl(std::string_view label) const;
    int okControl() const { return ok_; }
    int cancelControl() const { return cancel_; }

    // Takes the copy of the record that CallBack(0, 0) compares with, and the key snapshot.
    void saveCopy();
    // The window's fields from the record buffer, and back.
    void showRecord();
    void takeFields();

    int CallBack(int write, int action) override;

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

private:
    bool openTables();
    void closeTables();
    void applyViewRule();
    bool nextNumber(const InsertNumber& number, long& value);

    FormDescription d_;
    rt::TableCopy* table_ = nullptr;
    std::unique_ptr<rt::Record> saved_;
    std::vector<int> fieldIndex_;
    std::vector<int> controls_;
    int ok_ = 0;
    int cancel_ = 0;
    bool tablesOpen_ = false;
};

} // namespace lib
