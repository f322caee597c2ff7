#include "library/forms/record_form.h"
#include "library/windows/event_table.h"

#include "library/forms/field_controls.h"

#include "library/browse/view_browse.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/rights/check_right.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QCryptographicHash>
#include <QSysInfo>

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace lib {

std::vector<std::string> extraFormTables(const FormDescription& d); // form_rules.cpp

namespace {

std::string defaultPicture(const rt::FieldDescription& f)
{
    switch (f.type) {
    case rt::FieldType::String:
        return "@S" + std::to_string(f.size);
    case rt::FieldType::CString: // its last place holds the end of the text
        return "@S" + std::to_string(std::max(f.size - 1, 1));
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

bool sameLabel(std::string_view a, std::string_view b)
{
    return rt::upperText(rt::clip(a)) == rt::upperText(rt::clip(b));
}

bool emptyValue(const rt::Record& r, int field)
{
    const std::string value = r.text(field);
    if (rt::isText(r.type(field)))
        return rt::clip(value).empty();
    return rt::leadingDouble(value) == 0.0;
}

// A field of the record by its label; a description naming a field the table lacks is broken.
int labelledField(const rt::Record& r, const std::string& label)
{
    const int field = r.description().fieldIndex(label);
    if (field < 0)
        throw std::logic_error("record form: " + r.description().label + " has no field " + label);
    return field;
}

void blankField(rt::Record& r, const std::string& label)
{
    const int field = labelledField(r, label);
    if (rt::isText(r.type(field)))
        r.setText(field, "");
    else
        r.setInteger(field, 0);
}

// How a message names a field: its prompt without the colon, else its label.
std::string fieldName(const FormField& f)
{
    std::string_view name = rt::clip(f.prompt);
    while (!name.empty() && (name.back() == ':' || name.back() == ' '))
        name.remove_suffix(1);
    return std::string(name.empty() ? std::string_view(f.field) : name);
}

bool sameRecord(const rt::Record& a, const rt::Record& b)
{
    for (int i = 0; i < a.fieldCount(); ++i)
        if (a.text(i) != b.text(i))
            return false;
    return true;
}

// ---- Records added in advance
// A record added before its form shows is marked, in a table of marks in the table's own data file,
// with the program that added it (machine, boot, process and its start) and a fingerprint of the
// record as added, until the form completes or removes it.

namespace mark {
constexpr int Table = 0, Row = 1, Owner = 2, Print = 3;
}

const rt::TableDescription& advanceMarks()
{
    static const rt::TableDescription d = [] {
        rt::TableDescription t;
        t.label = "ZADVANCE";
        t.prefix = "ZADV";
        t.nameInFile = "ZADVANCE";
        t.perThread = false;
        t.createWhenMissing = false;
        t.fields = {{"ZADV:TABLE", rt::FieldType::String, 40},
                    {"ZADV:ROW", rt::FieldType::String, 60},
                    {"ZADV:OWNER", rt::FieldType::String, 200},
                    {"ZADV:PRINT", rt::FieldType::String, 40}};
        rt::KeyDescription key;
        key.label = "ZADV:KTABLE";
        key.components = {{mark::Table, false}};
        t.keys = {key};
        return t;
    }();
    return d;
}

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// When the process started, in clock ticks since boot (field 22 of its stat); empty when there is
// no such process.
std::string processStart(const std::string& pid)
{
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
        return {};
    const std::string stat = firstLine("/proc/" + pid + "/stat");
    const std::size_t name = stat.rfind(')'); // the command's name may hold blanks
    if (name == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    return field;
}

std::string hostName()
{
    return QSysInfo::machineHostName().toStdString();
}

std::string bootId()
{
    return firstLine("/proc/sys/kernel/random/boot_id");
}

// "machine/boot/process/start" of this program.
const std::string& thisProgram()
{
    static const std::string owner = [] {
        const std::string pid = std::to_string(getpid());
        return hostName() + "/" + bootId() + "/" + pid + "/" + processStart(pid);
    }();
    return owner;
}

// Whether the program named by an owner text has ended: known for programs of this machine only.
bool programEnded(const std::string& owner)
{
    std::vector<std::string> parts;
    std::istringstream in(owner);
    for (std::string part; std::getline(in, part, '/');)
        parts.push_back(part);
    if (parts.size() != 4 || parts[0] != hostName())
        return false;
    return parts[1] != bootId() || processStart(parts[2]) != parts[3];
}

std::string fingerprint(const rt::Record& r)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int i = 0; i < r.fieldCount(); ++i) {
        const std::string value(rt::clip(r.text(i)));
        hash.addData(QByteArrayView(value.data(), qsizetype(value.size())));
        hash.addData(QByteArrayView("\x1f", 1));
    }
    return hash.result().toHex().toStdString();
}

} // namespace

void removeUnfinishedInserts(rt::TableCopy& table)
{
    if (!table.isOpen() || table.readOnly())
        return;
    rt::TableCopy marks(advanceMarks(), table.session());
    if (marks.open(table.path()) != 0)
        return; // nothing was ever added in advance in that file
    struct Unfinished {
        std::string mark, row, print;
    };
    std::vector<Unfinished> unfinished;
    marks.record().clear();
    marks.record().setText(mark::Table, table.nameInFile());
    marks.setAtBuffer(0);
    while (marks.next() == 0 && rt::clip(marks.record().text(mark::Table)) == table.nameInFile()) {
        if (programEnded(std::string(rt::clip(marks.record().text(mark::Owner)))))
            unfinished.push_back({marks.position(-1), std::string(rt::clip(marks.record().text(mark::Row))),
                                  std::string(rt::clip(marks.record().text(mark::Print)))});
    }
    rt::TableCopy rows(table.description(), table.session());
    if (unfinished.empty() || rows.open(table.path(), table.nameInFile()) != 0)
        return;
    for (const Unfinished& u : unfinished) {
        rt::DataTransaction transaction(table.session(), {&rows, &marks}, 1);
        if (transaction.error() != 0)
            return;
        // A record completed or removed since is not the one added: only the record as added goes.
        if (rows.getAt(u.row) == 0 && fingerprint(rows.record()) == u.print && rows.erase() != 0)
            return;
        if (marks.getAt(u.mark) == 0 && marks.erase() != 0)
            return;
        if (transaction.commit() != 0)
            return;
    }
}

RecordForm::RecordForm(FormDescription description) : d_(std::move(description)) {}

RecordForm::~RecordForm() = default;

rt::Record& RecordForm::record() const
{
    return table_->record();
}

int RecordForm::fieldControl(std::string_view label) const
{
    for (std::size_t i = 0; i < d_.fields.size() && i < controls_.size(); ++i)
        if (holdsField(d_.fields[i]) && sameLabel(d_.fields[i].field, label))
            return controls_[i];
    return 0;
}

int RecordForm::groupControl(std::string_view name) const
{
    for (const auto& [groupName, control] : groups_)
        if (groupName == name)
            return control;
    return 0;
}

bool RecordForm::openTables()
{
    const int number = d_.given ? 0 : data::tableNumber(d_.table);
    if (number == 0 && !d_.given)
        throw std::logic_error("record form over an unknown table " + d_.table);
    if (!d_.given)
        data::TableDirectory("", d_.table, 1, 1);
    for (const std::string& t : d_.lookupTables)
        data::TableDirectory("", t, 1, 1);
    extraTables_ = extraFormTables(d_);
    for (const std::string& t : extraTables_)
        data::TableDirectory("", t, 1, 1);
    tablesOpen_ = true;
    table_ = d_.given ? d_.given : &data::threadTable(number);
    bound_.clear();
    for (const FormField& f : d_.fields) {
        Bound b;
        // A check box or an entry without a field is the form's own, bound to nothing.
        if (holdsField(f) &&
            !((f.kind == FieldKind::Check || f.kind == FieldKind::Entry) && f.field.empty())) {
            b.table = table_;
            b.index = table_->description().fieldIndex(f.field);
            // A read-only field may show a field of a lookup table (a parent's name).
            for (std::size_t t = 0; b.index < 0 && f.readOnly && t < d_.lookupTables.size(); ++t) {
                b.table = &data::threadTable(data::tableNumber(d_.lookupTables[t]));
                b.index = b.table->description().fieldIndex(f.field);
            }
            if (b.index < 0)
                throw std::logic_error("record form: " + d_.table + " has no field " + f.field);
        }
        bound_.push_back(b);
    }
    return true;
}

void RecordForm::closeTables()
{
    if (!tablesOpen_)
        return;
    tablesOpen_ = false;
    for (auto t = extraTables_.rbegin(); t != extraTables_.rend(); ++t)
        data::TableDirectory("", *t, 0, 0);
    for (const std::string& t : d_.lookupTables)
        data::TableDirectory("", t, 0, 0);
    if (!d_.given)
        data::TableDirectory("", d_.table, 0, 0);
}

void RecordForm::saveCopy()
{
    saved_ = std::make_unique<rt::Record>(record());
    if (d_.snapshot)
        d_.snapshot();
}

bool fieldIsSet(const rt::Record& record, int field)
{
    if (field < 0)
        return false;
    const std::string value(rt::clip(record.text(field)));
    return !value.empty() && value != "0";
}

// What the field's control shows for the value in the buffer: the value, or for a check box "1" when
// ticked and "0" when clear.
std::string RecordForm::shownValue(std::size_t i) const
{
    const rt::Record& r = bound_[i].table->record();
    const int field = bound_[i].index;
    std::string value = r.text(field);
    if (rt::isText(r.type(field)))
        value = std::string(rt::clip(value));
    const FormField& f = d_.fields[i];
    if (f.kind == FieldKind::Choice || f.kind == FieldKind::Option)
        return controlValue(f, value);
    if (f.kind != FieldKind::Check)
        return value;
    if (value == rt::clip(f.on))
        return "1";
    if (f.off && value == rt::clip(*f.off))
        return "0";
    return fieldIsSet(r, field) ? "1" : "0";
}

void RecordForm::readLookups()
{
    for (const FormLookup& l : d_.lookups) {
        rt::TableCopy& lookup = data::threadTable(data::tableNumber(l.table));
        const int key = lookup.description().keyIndex(l.key);
        if (key < 0)
            throw std::logic_error("record form: " + l.table + " has no key " + l.key);
        lookup.record().clear();
        for (const auto& [to, from] : l.link) {
            const int source = table().description().fieldIndex(from);
            const int target = lookup.description().fieldIndex(to);
            if (source < 0 || target < 0)
                throw std::logic_error("record form: no field " + (source < 0 ? from : to));
            lookup.record().setText(target, record().text(source));
        }
        if (lookup.get(key) != 0)
            lookup.record().clear();
    }
}

void RecordForm::showRecord()
{
    readLookups();
    loaded_.assign(controls_.size(), {});
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (!bound_[i].table)
            continue;
        W->setValue(controls_[i], shownValue(i));
        loaded_[i] = W->value(controls_[i]);
    }
    recordShown();
    if (d_.refresh)
        d_.refresh(*this);
}

// The control's value into the record buffer; a check box's as its field's own value.
void RecordForm::takeField(std::size_t i)
{
    const FormField& f = d_.fields[i];
    if (!bound_[i].table || f.readOnly)
        return;
    rt::Record& r = record();
    const int field = bound_[i].index;
    const std::string value = W->value(controls_[i]);
    if (f.kind != FieldKind::Check) {
        r.setText(field,
                  f.kind == FieldKind::Choice || f.kind == FieldKind::Option ? fieldValue(f, value) : value);
        return;
    }
    if (value == "1")
        r.setText(field, f.on);
    else
        r.setText(field, f.off ? *f.off : rt::isText(r.type(field)) ? "" : "0");
}

void RecordForm::takeFields()
{
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (i >= loaded_.size() || W->value(controls_[i]) != loaded_[i])
            takeField(i);
}

int RecordForm::CallBack(int write, int action)
{
    if (write == 0)
        return saved_ && sameRecord(record(), *saved_) ? 0 : 1;
    if (action == 2)
        return d_.update ? d_.update() : 1;
    if (action == 3) {
        const int rc = d_.erase ? d_.erase() : 1;
        removedAdvance_ = removedAdvance_ || (rc == 0 && ORQ == request::Insert);
        return rc;
    }
    return 1;
}

int RecordForm::AddRecord(rt::TableCopy* table)
{
    return d_.insert ? d_.insert() : UpdateForm::AddRecord(table);
}

long RecordForm::ValidateControls()
{
    if (RQ != request::Insert && RQ != request::Change)
        return 0;
    const rt::Record& r = record();
    const rt::TableDescription& desc = table().description();
    for (const std::string& label : d_.listKeys) {
        const int index = desc.keyIndex(label);
        if (index < 0)
            throw std::logic_error("record form: " + d_.table + " has no key " + label);
        const rt::KeyDescription& key = desc.keys[std::size_t(index)];
        if (!key.excludeEmpty)
            continue;
        std::size_t fillable = d_.fields.size();
        bool empty = true;
        for (const auto& component : key.components) {
            if (!emptyValue(r, component.field)) {
                empty = false;
                break;
            }
            for (std::size_t i = 0; i < d_.fields.size() && fillable == d_.fields.size(); ++i)
                if (bound_[i].table == table_ && bound_[i].index == component.field &&
                    !d_.fields[i].readOnly && W->enabled(controls_[i]) && !W->hidden(controls_[i]))
                    fillable = i;
        }
        if (empty && fillable < d_.fields.size())
            return refuseUnfilled(d_.fields[fillable].field, controls_[fillable]);
    }
    return 0;
}

long RecordForm::refuseUnfilled(std::string_view label, int control)
{
    const auto field = std::find_if(d_.fields.begin(), d_.fields.end(),
                                    [label](const FormField& f) { return f.field == label; });
    if (field == d_.fields.end())
        throw std::logic_error("record form: " + d_.table + " shows no field " + std::string(label));
    Mes("Поле \"" + fieldName(*field) + "\" должно быть заполнено", "Сообщение", "1", "4");
    return control != 0 ? control : controls_[std::size_t(field - d_.fields.begin())];
}

void RecordForm::markAdvance()
{
    rt::TableCopy& t = table();
    rt::TableCopy marks(advanceMarks(), t.session());
    if (marks.create(t.path()) != 0)
        return;
    marks.record().clear();
    marks.record().setText(mark::Table, t.nameInFile());
    marks.record().setText(mark::Row, t.position(-1));
    marks.record().setText(mark::Owner, thisProgram());
    marks.record().setText(mark::Print, fingerprint(record()));
    if (marks.add() == 0)
        advanceMark_ = marks.position(-1);
}

void RecordForm::unmarkAdvance()
{
    if (advanceMark_.empty())
        return;
    rt::TableCopy marks(advanceMarks(), table().session());
    if (marks.open(table().path()) == 0 && marks.getAt(advanceMark_) == 0)
        marks.erase();
    advanceMark_.clear();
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
    if (d_.numbering.empty() && !d_.addInAdvance)
        return true;
    rt::TableCopy& t = table();
    // The insert defaults went in before the copy, so that every attempt starts from them.
    for (int attempt = 0;;) {
        const rt::Record given = *saved_;
        std::vector<long> numbers;
        for (const InsertNumber& n : d_.numbering) {
            record() = given;
            long value = 0;
            if (!nextNumber(n, value))
                return false;
            numbers.push_back(value);
        }
        record() = given;
        for (std::size_t i = 0; i < numbers.size(); ++i)
            record().setInteger(t.description().fieldIndex(d_.numbering[i].field), numbers[i]);
        if (d_.numbered)
            d_.numbered(record());
        const rt::Record shown = record();
        for (const std::string& label : d_.heldBack)
            blankField(record(), label);
        saveCopy();
        if (t.add() == 0) {
            markAdvance();
            for (const std::string& label : d_.heldBack) {
                const int field = labelledField(record(), label);
                record().setText(field, shown.text(field));
            }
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

// An entry's "@S" picture over a text field types exactly the field's width: a narrower one
// ("@S4" over a field of 40) gives only the entry's look, so that an edit never cuts the stored
// value short, and a wider one would take characters the field cannot hold.
static std::string typingPicture(const std::string& picture, const rt::FieldDescription& f)
{
    const bool text = f.type == rt::FieldType::String || f.type == rt::FieldType::CString;
    if (!text || picture.size() < 3 || picture[0] != '@' || (picture[1] != 'S' && picture[1] != 's') ||
        picture.find_first_not_of("0123456789", 2) != std::string::npos)
        return picture;
    const int width = f.type == rt::FieldType::CString ? f.size - 1 : f.size;
    return std::stoi(picture.substr(2)) != width ? picture.substr(0, 2) + std::to_string(width) : picture;
}

// The numbers a field of the type holds, for its entry to take no other: nothing for a REAL, a
// text or a date; an integer's range; a DECIMAL(n,p)'s digits.
static std::optional<rt::NumberLimits> numberLimits(const rt::FieldDescription& f)
{
    switch (f.type) {
    case rt::FieldType::Byte:
        return rt::NumberLimits{"0", "255", 0};
    case rt::FieldType::Short:
        return rt::NumberLimits{"-32768", "32767", 0};
    case rt::FieldType::Long:
        return rt::NumberLimits{"-2147483648", "2147483647", 0};
    case rt::FieldType::Decimal: {
        const int whole = std::max(f.size - f.places, 0);
        std::string high = whole > 0 ? std::string(std::size_t(whole), '9') : "0";
        if (f.places > 0)
            high += "." + std::string(std::size_t(f.places), '9');
        return rt::NumberLimits{"-" + high, high, f.places};
    }
    default:
        return std::nullopt;
    }
}

void RecordForm::buildFields(rt::Window& w)
{
    // Each control takes no more than its field holds: an entry's or text's characters, an
    // entry's numbers, a spin's range.
    std::vector<FormField> fields = d_.fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        FormField& f = fields[i];
        if (!bound_[i].table)
            continue;
        const rt::FieldDescription& fd = bound_[i].table->description().fields[std::size_t(bound_[i].index)];
        if ((f.kind == FieldKind::Entry || f.kind == FieldKind::Text || f.kind == FieldKind::Combo) &&
            !f.picture.empty())
            f.picture = typingPicture(f.picture, fd);
        if (const auto limits = numberLimits(fd);
            limits && f.kind == FieldKind::Spin && limits->places == 0) {
            const long low = std::atol(limits->low.c_str()), high = std::atol(limits->high.c_str());
            f.high = std::min<long>(f.high < f.low ? spinHigh(f.picture) : f.high, high);
            f.low = int(std::clamp<long>(f.low, low, high));
        }
    }
    FieldControls built = addFieldControls(w, fields, d_.groups, [this](std::size_t i) -> std::string {
        const Bound& b = bound_[i];
        return b.table ? defaultPicture(b.table->description().fields[std::size_t(b.index)]) : std::string();
    });
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].kind == FieldKind::Entry && bound_[i].table)
            if (const auto limits =
                    numberLimits(bound_[i].table->description().fields[std::size_t(bound_[i].index)]))
                w.setLimits(built.controls[i], *limits);
    controls_ = std::move(built.controls);
    prompts_ = std::move(built.prompts);
    groups_ = std::move(built.groups);
}

void RecordForm::run()
{
    Init();
    struct End {
        RecordForm* form;
        ~End()
        {
            // A cancelled thread must not wait while it unwinds; its tables close with it.
            if (std::uncaught_exceptions() == 0) {
                // Written, or removed on the way out: the record added in advance is finished.
                // Closed down with the record still there (its removal refused): it stays, and
                // nothing may remove it later as an unfinished insert.
                if (form->RS == 1 || form->removedAdvance_ || form->closedDown_)
                    form->unmarkAdvance();
                form->closeTables();
            }
            form->Kill();
        }
    } end{this};
    if (!readyToOpen())
        return;

    rt::Window w(d_.title);
    buildFields(w);
    build(w);
    addOkAndCancel(w);
    Open(w, firstFocus(w));
    // The window goes before the End guard's Kill: it must not be closed through a dangling W.
    ForgetWindow forget{*this};
    SetTitle(ok_);
    showRecord();
    setUpLists();
    // The lists go before the window they stand in.
    struct Release {
        std::vector<std::unique_ptr<ViewBrowse>>& lists;
        ~Release() { lists.clear(); }
    } release{lists_};

    takeEvents(w, *this, &RecordForm::takeWindowEvent);
}

bool RecordForm::readyToOpen()
{
    // Where the level leaves the form read-only, an insert or delete ends at once, unseen and
    // unwritten, whichever road it came by (a list's key, a call by name); a change only shows.
    if (readOnlyHere()) {
        if (RQ == request::Insert || RQ == request::Delete)
            return false;
        RQ = request::View;
    }
    if (!d_.rightsArea.empty() && CHECKRIGHT(d_.rightsArea, RQ) == 0)
        return false;
    SetRights(glo::thread().VC, d_.yesInsert, d_.yesChange, d_.yesDelete, 0, d_.deleteMode);
    openTables();
    saveCopy();
    if (TakeDelete(1))
        return false;
    if (RQ == request::Insert) {
        applyInsertDefaults();
        saveCopy();
        if (!primeInsert())
            return false;
    }
    return true;
}

void RecordForm::addOkAndCancel(rt::Window& w)
{
    w.into(0);
    if (!d_.okGroup.empty()) {
        if (!groupControl(d_.okGroup))
            throw std::logic_error("record form: OK's group " + d_.okGroup + " holds no field");
        w.into(groupControl(d_.okGroup));
    }
    ok_ = w.addButton(d_.okCaption, "?OK");
    w.into(0);
    cancel_ = w.addButton("Отменить", "?Cancel");
}

int RecordForm::firstFocus(const rt::Window& w) const
{
    const int first = d_.firstField.empty()            ? 0
                      : d_.firstField.starts_with("?") ? w.controlNumber(d_.firstField)
                                                       : fieldControl(d_.firstField);
    if (!d_.firstField.empty() && first == 0)
        throw std::logic_error("record form: no field " + d_.firstField + " to get the focus first");
    return first ? first : controls_.empty() ? 0 : controls_.front();
}

void RecordForm::takeWindowEvent(const rt::Event& ev)
{
    if (TakeEvent(ev))
        formOpened();
    takeListEvent(ev);
    if (ev.number == rt::event::Accepted) {
        for (std::size_t i = 0; i < controls_.size(); ++i)
            if (controls_[i] == ev.control)
                takeField(i);
    }
    closedDown_ = closedDown_ || ev.number == rt::event::CloseDown;
    std::optional<rt::Record> written;
    if (ev.number == formEvent::Completed) {
        takeFields();
        if (RQ == request::Change)
            written = record();
    }
    if (!TakeCloseEvent(ev, 0, table_)) {
        // A write refused because another station changed the record has read the record
        // again as it is stored now (its key fields with it): the form shows it and takes the
        // key snapshot anew, so that the next OK writes only what the user has seen, against
        // the revision read with it.
        if (written && !sameRecord(record(), *written)) {
            showRecord();
            if (d_.snapshot)
                d_.snapshot();
        }
        return;
    }
    if (ev.number == rt::event::Accepted && ev.control == ok_)
        acceptAll();
    else if (ev.number == rt::event::Accepted && ev.control == cancel_)
        CancelForm();
    else if (ev.number != rt::event::Accepted || !takeRuleButton(ev.control))
        takeEvent(ev);
}

void RecordForm::formOpened()
{
    applyViewRule();
    if (d_.refresh)
        d_.refresh(*this);
    opened();
}

void RecordForm::acceptAll()
{
    takeFields();
    accepting_ = true;
    Accept();
    accepting_ = false;
}

} // namespace lib
