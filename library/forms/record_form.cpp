#include "library/forms/record_form.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/rights/check_right.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <exception>
#include <stdexcept>

namespace lib {

namespace {

std::string defaultPicture(const rt::FieldDescription& f)
{
    switch (f.type) {
    case rt::FieldType::String:
    case rt::FieldType::CString:
        return "@S" + std::to_string(f.size);
    case rt::FieldType::Date:
        return "@D6.b";
    case rt::FieldType::Time:
        return "@T4b";
    case rt::FieldType::Decimal:
        return "@N-" + std::to_string(f.size + 2) + "." + std::to_string(f.places);
    default:
        return "@N-14";
    }
}

bool sameRecord(const rt::Record& a, const rt::Record& b)
{
    for (int i = 0; i < a.fieldCount(); ++i)
        if (a.text(i) != b.text(i))
            return false;
    return true;
}

} // namespace

RecordForm::RecordForm(FormDescription description) : d_(std::move(description)) {}

RecordForm::~RecordForm() = default;

rt::Record& RecordForm::record() const
{
    return table_->record();
}

int RecordForm::fieldControl(std::string_view label) const
{
    for (std::size_t i = 0; i < d_.fields.size() && i < controls_.size(); ++i)
        if (upperText(rt::clip(d_.fields[i].field)) == upperText(rt::clip(label)))
            return controls_[i];
    return 0;
}

bool RecordForm::openTables()
{
    const int number = data::tableNumber(d_.table);
    if (number == 0)
        throw std::logic_error("record form over an unknown table " + d_.table);
    data::TableDirectory("", d_.table, 1, 1);
    for (const std::string& t : d_.lookupTables)
        data::TableDirectory("", t, 1, 1);
    tablesOpen_ = true;
    table_ = &data::threadTable(number);
    const rt::TableDescription& desc = table_->description();
    fieldIndex_.clear();
    for (const FormField& f : d_.fields) {
        const int index = desc.fieldIndex(f.field);
        if (index < 0)
            throw std::logic_error("record form: " + d_.table + " has no field " + f.field);
        fieldIndex_.push_back(index);
    }
    return true;
}

void RecordForm::closeTables()
{
    if (!tablesOpen_)
        return;
    tablesOpen_ = false;
    for (const std::string& t : d_.lookupTables)
        data::TableDirectory("", t, 0, 0);
    data::TableDirectory("", d_.table, 0, 0);
}

void RecordForm::saveCopy()
{
    saved_ = std::make_unique<rt::Record>(record());
    if (d_.snapshot)
        d_.snapshot();
}

void RecordForm::showRecord()
{
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const int field = fieldIndex_[i];
        const rt::Record& r = record();
        std::string value = r.text(field);
        if (r.type(field) == rt::FieldType::String)
            value = std::string(rt::clip(value));
        W->setValue(controls_[i], value);
    }
}

void RecordForm::takeFields()
{
    for (std::size_t i = 0; i < controls_.size(); ++i)
        record().setText(fieldIndex_[i], W->value(controls_[i]));
}

int RecordForm::CallBack(int write, int action)
{
    if (write == 0)
        return saved_ && sameRecord(record(), *saved_) ? 0 : 1;
    if (action == 2)
        return d_.update ? d_.update() : 1;
    if (action == 3)
        return d_.erase ? d_.erase() : 1;
    return 1;
}

// The number after the last one in the key's order (among the parent's records for a number inside
// a parent): false after warning 35 when the last record cannot be read.
bool RecordForm::nextNumber(const InsertNumber& number, long& value)
{
    rt::TableCopy& t = table();
    const rt::TableDescription& desc = t.description();
    const int key = desc.keyIndex(number.key);
    const int field = desc.fieldIndex(number.field);
    if (key < 0 || field < 0)
        throw std::logic_error("record form: " + d_.table + " has no key " + number.key + " or field " +
                               number.field);
    const auto& components = desc.keys[std::size_t(key)].components;
    const bool inParent = components.size() > 1;
    int rc = 0;
    if (inParent) {
        record().setHighest(field);
        rc = t.setAtBuffer(key);
    } else {
        rc = t.setEnd(key);
    }
    const rt::Record wanted = *saved_;
    if (rc == 0)
        rc = t.previous();
    if (rc != 0 && rc != 33) {
        StandardWarning(35, d_.table, "");
        return false;
    }
    value = 1;
    if (rc == 0) {
        bool sameParent = true;
        for (std::size_t i = 0; i + 1 < components.size(); ++i)
            if (record().text(components[i].field) != wanted.text(components[i].field))
                sameParent = false;
        if (sameParent)
            value = long(record().integer(field)) + 1;
    }
    return true;
}

bool RecordForm::primeInsert()
{
    if (d_.numbering.empty())
        return true;
    rt::TableCopy& t = table();
    for (int attempt = 0;;) {
        const rt::Record given = *saved_;
        std::vector<long> numbers;
        for (const InsertNumber& n : d_.numbering) {
            record() = given;
            if (d_.setParent)
                d_.setParent(record());
            saved_ = std::make_unique<rt::Record>(record());
            long value = 0;
            if (!nextNumber(n, value))
                return false;
            numbers.push_back(value);
        }
        record() = given;
        if (d_.setParent)
            d_.setParent(record());
        for (std::size_t i = 0; i < numbers.size(); ++i)
            record().setInteger(t.description().fieldIndex(d_.numbering[i].field), numbers[i]);
        saveCopy();
        if (t.add() == 0) {
            RQ = request::Change;
            return true;
        }
        *saved_ = given;
        if (++attempt == 3) {
            StandardWarning(25, "", "");
            return false;
        }
    }
}

void RecordForm::applyViewRule()
{
    const bool otherLevel = rt::clip(glo::process().LEVEL) != "CENTER";
    bool view = false;
    if (d_.viewRule == ViewRule::Level)
        view = otherLevel;
    else if (d_.viewRule == ViewRule::LevelOrView)
        view = otherLevel || RQ == request::View;
    if (view) {
        W->setTitle("Просмотр");
        W->hide(ok_);
    }
}

void RecordForm::run()
{
    Init();
    struct End {
        RecordForm* form;
        ~End()
        {
            // A cancelled thread must not wait while it unwinds; its tables close with it.
            if (std::uncaught_exceptions() == 0)
                form->closeTables();
            form->Kill();
        }
    } end{this};

    if (!d_.rightsArea.empty() && CHECKRIGHT(d_.rightsArea, RQ) == 0)
        return;
    SetRights(glo::thread().VC, d_.yesInsert, d_.yesChange, d_.yesDelete, 0, d_.deleteMode);
    openTables();
    saveCopy();
    if (TakeDelete(1))
        return;
    if (RQ == request::Insert) {
        saveCopy();
        if (!primeInsert())
            return;
    }

    rt::Window w(d_.title);
    const rt::TableDescription& desc = table_->description();
    controls_.clear();
    for (std::size_t i = 0; i < d_.fields.size(); ++i) {
        const FormField& f = d_.fields[i];
        const std::string name = "?" + f.field;
        w.addLabel(f.prompt, name + ":PROMPT");
        controls_.push_back(f.multiLine
                                ? w.addText(name)
                                : w.addEntry(f.picture.empty()
                                                 ? defaultPicture(desc.fields[std::size_t(fieldIndex_[i])])
                                                 : f.picture,
                                             name));
    }
    build(w);
    ok_ = w.addButton("OK", "?OK");
    cancel_ = w.addButton("Отменить", "?Cancel");
    Open(w, controls_.empty() ? 0 : controls_.front());
    // The window goes before the End guard's Kill: it must not be closed through a dangling W.
    struct Forget {
        UpdateForm* form;
        ~Forget() { form->W = nullptr; }
    } forget{this};
    SetTitle(ok_);
    showRecord();

    rt::Event ev;
    while (w.next(ev)) {
        if (TakeEvent(ev)) {
            applyViewRule();
            opened();
        }
        if (ev.number == rt::event::Accepted) {
            for (std::size_t i = 0; i < controls_.size(); ++i)
                if (controls_[i] == ev.control)
                    record().setText(fieldIndex_[i], w.value(ev.control));
        }
        if (ev.number == formEvent::Completed)
            takeFields();
        if (!TakeCloseEvent(ev, 0, table_))
            continue;
        if (ev.number == rt::event::Accepted && ev.control == ok_) {
            takeFields();
            Accept();
        } else if (ev.number == rt::event::Accepted && ev.control == cancel_) {
            CancelForm();
        } else {
            takeEvent(ev);
        }
    }
}

} // namespace lib
