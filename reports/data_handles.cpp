// Resolution of data handles and the field access functions GetVal, SetVal and FieVal.
#include "reports/data_handles.h"

#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "library/memtables/lent_queue.h"
#include "reports/field_group.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/thread_access.h"
#include "reports/vocabulary.h"
#include "runtime/data/record_buffer.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"

namespace reports {
namespace {

// A name given to HandleKind is compared whole with name and alias, while label and prefix are
// what the resolved handle then reports. The two can differ: "RSAV" and "R_" both resolve to the
// label "R_".
struct HandleName {
    const char* name;
    const char* alias;
    const char* label;
    const char* prefix;
    long kind;
    int group; // FormulaState group, -1: no field group behind the handle
};

// In the order names are tried.
const HandleName handleNames[] = {
    {"_MEMORY_", "M_", "_MEMORY_", "M_", HandleVid::Memory, FormulaState::GroupM},
    {"_MEM1_", "M1_", "_MEM1_", "M1_", HandleVid::Memory, FormulaState::GroupM1},
    {"_MEM2_", "M2_", "_MEM2_", "M2_", HandleVid::Memory, FormulaState::GroupM2},
    {"Q_", "Q_", "Q_", "Q_", HandleVid::Memory, -1},
    {"N_", "N_", "N_", "N_", HandleVid::Memory, FormulaState::GroupN},
    {"T_", "T_", "T_", "T_", HandleVid::Memory, FormulaState::GroupT},
    {"TT_", "TT_", "TT_", "TT_", HandleVid::Memory, FormulaState::GroupTT},
    {"RSAV", "R_", "R_", "R_", HandleVid::Memory, FormulaState::GroupR},
    {"_BEGIN_", "B_", "_BEGIN_", "B_", HandleVid::Group, FormulaState::GroupB},
    {"G_", "G_", "G_", "G_", HandleVid::Group, -1},
};

// Keeps the data layer's CurrentTable in step with a handle that is not a table. HandleKind also
// calls it for an unknown name, with the handle just reset, so that the description of an earlier
// handle does not stay behind.
void describeInCurrentTable(const ResolvedHandle& h)
{
    if (!onProgramThread())
        return;
    data::CurrentTable& c = data::currentTable();
    // The reference is assigned through, so the thread's whole CurrentTable goes back to its
    // defaults. REC1 and every other member not set below would otherwise keep the values of the
    // table selected before.
    c = data::CurrentTable{};
    c.LABEL1 = h.label;
    c.PRE1 = h.prefix;
    c.VID1 = h.kind;
    // The address of the field group travels as an integer; it is 0 for SQL and Excel handles and
    // for Q_ while no queue is lent.
    c.HAND1 = h.group ? reinterpret_cast<std::intptr_t>(h.group) : 0;
}

// The table the data layer selected, as the current handle.
bool takeSelectedTable()
{
    // Succeeds when the data layer left a label in CurrentTable. On failure the formula state's
    // handle is not touched, so a caller that must not see the previous handle resets it first, as
    // ResolveHandle does for kind "F".
    ResolvedHandle& h = formulaState().handle;
    const data::CurrentTable& c = data::currentTable();
    if (c.LABEL1.empty())
        return false;
    h = ResolvedHandle{c.LABEL1, c.PRE1, c.VID1, c.REC1, nullptr, false};
    return true;
}

bool selectTable(std::string_view name)
{
    if (!onProgramThread())
        return false;
    // The returned text is not looked at: success is judged by what the call leaves in
    // CurrentTable.
    data::TableDirectory("HAND", name);
    return takeSelectedTable();
}

std::string recordText(const rt::Record& record)
{
    // The fields follow one another in declaration order with no separator, so the joined text
    // cannot be split again without the record's description.
    std::string out;
    for (int i = 0; i < record.fieldCount(); ++i)
        out += record.text(i);
    return out;
}

} // namespace

// The group is kept in the formula state and built again when the serial shows another loan,
// because its fields are tied to the buffer of the loan it was built for. Repeated calls during
// one loan return the same group.
FieldGroup* lentQueueGroup()
{
    lib::LentQueue* queue = lib::lentQueue();
    FormulaState& state = formulaState();
    if (!queue) {
        state.lentQueue.reset();
        state.lentQueueSerial = 0;
        return nullptr;
    }
    if (!state.lentQueue || state.lentQueueSerial != queue->serial) {
        auto group = std::make_unique<FieldGroup>();
        for (std::size_t f = 0; f < queue->fields.size(); ++f) {
            // The first 30 fields live in the text part of the buffer and the later ones in the
            // integer part, which counts from 0 again: field 29 is text[29], field 30 is
            // integer[0], field 35 is integer[5].
            if (f < 30)
                group->addText(queue->fields[f], queue->buffer.text[f]);
            else
                group->addInteger(queue->fields[f], queue->buffer.integer[f - 30]);
        }
        // The state lets go of the earlier group here, so a FieldGroup pointer taken during one
        // loan must not be kept into the next.
        state.lentQueue = std::move(group);
        state.lentQueueSerial = queue->serial;
    }
    return state.lentQueue.get();
}

// The reference shows the thread's one handle, which the next resolution overwrites. Copy it to
// keep a handle across another HandleKind, ResolveHandle or fieldRefTarget.
const ResolvedHandle& currentHandle()
{
    return formulaState().handle;
}

// Resolves the names that are not tables. The thread's handle is reset first, so after '' it is
// empty and holds nothing from an earlier call; on success the label is returned and
// currentHandle() has the details.
std::string HandleKind(std::string_view name)
{
    const std::string n = ParamValue(name);
    FormulaState& state = formulaState();
    state.handle = ResolvedHandle{};
    if (blank(n))
        return "";
    const std::string upper = upperTrimmed(n);
    ResolvedHandle& h = state.handle;
    for (const HandleName& hn : handleNames) {
        // The whole name must match: "M_" is found but "M_3" is not, which is why fieldRefTarget
        // cuts off the field number before it asks.
        if (upper == hn.name || upper == hn.alias) {
            h.label = hn.label;
            h.prefix = hn.prefix;
            h.kind = hn.kind;
            // Two rows of the table have no group index: G_ takes the state's cell group, which
            // may be null, and Q_ stays null here until the lent queue is looked up below.
            h.group = hn.group >= 0                        ? static_cast<FieldGroup*>(&state.group(hn.group))
                      : std::string_view(hn.label) == "G_" ? state.cellGroup.get()
                                                           : nullptr;
            // The three memory tables have their rows in the library, and Q_ those of the queue
            // a window lends while it is open; the other memory handles have no queue here.
            h.hasQueue = hn.group == FormulaState::GroupM || hn.group == FormulaState::GroupM1 ||
                         hn.group == FormulaState::GroupM2;
            // While no queue is lent, "Q_" still resolves and returns its label, but with neither
            // group nor queue: FieldIndex then finds no field and ResolveHandle with kind "Q"
            // answers ''.
            if (h.label == "Q_") {
                h.group = lentQueueGroup();
                h.hasQueue = h.group != nullptr;
            }
            describeInCurrentTable(h);
            return h.label;
        }
    }
    // Four characters decide, and the whole upper-cased name becomes the label: "_sqlmain" gives
    // "_SQLMAIN" with the kind Sql. Such a handle has neither record nor group, so no field can be
    // reached through it.
    const std::string first4 = rt::firstChars(upper, 4);
    if (first4 == "_SQL" || first4 == "_EXC") {
        h.label = upper;
        h.kind = first4 == "_SQL" ? HandleVid::Sql : HandleVid::Excel;
        describeInCurrentTable(h);
        return h.label;
    }
    describeInCurrentTable(h);
    return "";
}

// Kind "Q" accepts a handle with a queue, "F" a table with a record, and any other kind tries the
// special handles before the tables, so a table named like one of them is reached with "F".
std::string ResolveHandle(std::string_view kind, std::string_view name)
{
    if (blank(name)) {
        formulaState().handle = ResolvedHandle{};
        return "";
    }
    const std::string k = upperTrimmed(kind);
    if (k == "Q") {
        const std::string label = HandleKind(name);
        // A refused name can still be the current handle afterwards: ResolveHandle("Q", "N_")
        // returns '' while currentHandle() is N_. Go by the returned label, not by the handle.
        return !label.empty() && currentHandle().hasQueue ? label : std::string();
    }
    if (k == "F") {
        // takeSelectedTable leaves the handle alone when nothing is selected, so without this
        // reset a failed look-up would leave the previous handle current.
        formulaState().handle = ResolvedHandle{};
        return selectTable(name) && currentHandle().record ? currentHandle().label : std::string();
    }
    if (!HandleKind(name).empty())
        return currentHandle().label;
    return selectTable(name) ? currentHandle().label : std::string();
}

int FieldIndex(std::string_view field)
{
    const ResolvedHandle& h = currentHandle();
    // A handle with neither record nor group counts no fields, so every result is then 0. A result
    // above 0 therefore means that one of the two pointers is set, which GetVal and SetVal rely
    // on.
    const int count = h.record ? h.record->fieldCount() : h.group ? h.group->fieldCount() : 0;
    const std::string_view f = trimmed(field);
    if (f.empty())
        return 0;
    // Text that reads as a number is taken as a position and not tried as a label. In a record of
    // five fields "5" gives 5, while "0" and "6" give 0.
    if (rt::readsAsNumber(f)) {
        const std::int64_t n = wholeNumber(f);
        return n >= 1 && n <= count ? int(n) : 0;
    }
    const std::string upper = rt::upperText(f);
    for (int i = 0; i < count; ++i) {
        const std::string_view label =
            h.record ? std::string_view(h.record->description().fields[std::size_t(i)].label)
                     : h.group->fieldLabel(i);
        if (rt::upperText(label) == upper)
            return i + 1;
    }
    return 0;
}

// Reads two forms: "CUS:NAME" or "CUS:RECORD" for a table, and a handle followed by a field number
// such as "T_12". Resolving makes that handle the thread's current one, even when the field is
// then not found; a name with "(" is turned away before anything changes.
FieldTarget fieldRefTarget(std::string_view name)
{
    FieldTarget t;
    if (name.find('(') != std::string_view::npos)
        return t;
    const std::string n = rt::firstChars(rt::upperText(leftJustified(ChWord(name, "\r\n", " ", ""))), 255);
    const std::string_view clipped = rt::clip(n);
    const std::size_t colon = clipped.find(':');
    if (colon != std::string_view::npos) {
        // The colon stays part of the prefix: "CUS:NAME" selects the table by "CUS:", and the
        // field is then sought by its full label "CUS:NAME".
        const std::string_view prefix = clipped.substr(0, colon + 1);
        if (!selectTable(prefix) || !currentHandle().record)
            return t;
        rt::Record* record = currentHandle().record;
        // Tested before the fields, so "CUS:RECORD" means the whole record even if the table had a
        // field with that label.
        if (clipped == std::string(prefix) + "RECORD") {
            t.kind = FieldTarget::Kind::TableRecord;
            t.record = record;
            return t;
        }
        if (const int i = FieldIndex(clipped)) {
            t.kind = FieldTarget::Kind::TableField;
            t.record = record;
            t.field = i - 1;
        }
        // A name with a colon ends here and is not tried as a group field.
        return t;
    }
    // The search starts at the second character because some handles begin with an underscore: in
    // "_MEMORY_3" it finds the one before the 3, giving the handle "_MEMORY_" and the field "3".
    const std::size_t underscore = clipped.size() > 1 ? clipped.find('_', 1) : std::string_view::npos;
    if (underscore == std::string_view::npos)
        return t;
    const std::string_view rest = clipped.substr(underscore + 1);
    // Digits must follow the handle, which leaves names such as "T_NAME" free for variables.
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos)
        return t;
    if (HandleKind(clipped.substr(0, underscore + 1)).empty() || !currentHandle().group)
        return t;
    if (const int i = FieldIndex(rest)) {
        t.kind = FieldTarget::Kind::GroupField;
        t.group = currentHandle().group;
        t.field = i - 1;
    }
    return t;
}

std::string FieldRef(std::string_view name)
{
    return fieldRefTarget(name) ? "1" : "";
}

FieldTarget assignmentTarget(std::string_view name)
{
    // A field reference wins over a variable bound under the same name. A name that matches
    // neither gives an empty target.
    if (FieldTarget t = fieldRefTarget(name))
        return t;
    FieldTarget t;
    const std::string n = rt::normalName(trimmed(name));
    if (!rt::validName(n))
        return t;
    if (auto b = rt::currentBindings().find(n)) {
        if (b->kind == rt::Binding::Kind::Text || b->kind == rt::Binding::Kind::Field) {
            t.kind = FieldTarget::Kind::Variable;
            // The name is kept rather than a pointer to the binding, so get() and set() look it up
            // in the bindings current at that moment.
            t.name = n;
        }
    }
    return t;
}

std::string_view FieldTarget::view(std::string& scratch) const
{
    // A text field is returned without a copy, so the view lasts only until that field changes;
    // for other targets it lasts as long as scratch is left alone.
    if (kind == Kind::TableField && rt::isText(record->type(field)))
        return record->slot(field).s;
    scratch = get();
    return scratch;
}

std::string FieldTarget::get() const
{
    switch (kind) {
    case Kind::TableField:
        return record->text(field);
    case Kind::TableRecord:
        return recordText(*record);
    case Kind::GroupField:
        return group->text(field);
    case Kind::Variable:
        // A name that is no longer bound, or is now bound to something other than a text or a
        // field, reads as ''.
        if (auto b = rt::currentBindings().find(name)) {
            if (b->kind == rt::Binding::Kind::Text)
                return *b->text;
            if (b->kind == rt::Binding::Kind::Field) {
                rt::Value v;
                b->record->getField(b->field, v);
                return rt::valueText(v);
            }
        }
        return "";
    case Kind::None:
        break;
    }
    return "";
}

bool FieldTarget::set(std::string_view text) const
{
    switch (kind) {
    case Kind::TableField:
        record->setText(field, text);
        return true;
    case Kind::GroupField:
        return group->setField(field, text);
    case Kind::Variable:
        return rt::currentBindings().assign(name, text);
    // A whole record can be read but not assigned, so set() reports false for it.
    case Kind::TableRecord:
    case Kind::None:
        break;
    }
    return false;
}

std::string* FieldTarget::textInPlace() const
{
    return kind == Kind::GroupField ? group->textInPlace(field) : nullptr;
}

// The special word must fill the whole compared part: "CLEARANCE" is an ordinary value. Any other
// word is assigned in full, however few characters were compared.
void FieldTarget::apply(std::string_view word, std::size_t compared) const
{
    const std::string w = upperTrimmed(rt::firstChars(word, compared));
    // Decides what CLEAR leaves: '' in a text, "0" in a number. A variable counts as text whatever
    // it is bound to.
    const bool text = kind == Kind::TableField   ? rt::isText(record->type(field))
                      : kind == Kind::GroupField ? group->isText(field)
                                                 : true;
    if (w == "CLEAR") {
        set(text ? "" : "0");
    } else if (w == "MIN#" || w == "MAX#") {
        const bool low = w == "MIN#";
        if (kind == Kind::TableField) {
            if (low)
                record->setLowest(field);
            else
                record->setHighest(field);
        } else if (kind == Kind::GroupField) {
            set(low ? group->lowest(field) : group->highest(field));
        } else {
            set(low ? "" : std::string(rt::HighestTextMark));
        }
    } else {
        set(word);
    }
}

namespace {

const char* typeText(rt::FieldType t)
{
    switch (t) {
    case rt::FieldType::Byte:
        return "BYTE";
    case rt::FieldType::Short:
        return "SHORT";
    case rt::FieldType::Long:
        return "LONG";
    case rt::FieldType::Real:
        return "REAL";
    case rt::FieldType::Date:
        return "DATE";
    case rt::FieldType::Time:
        return "TIME";
    case rt::FieldType::Decimal:
        return "DECIMAL";
    case rt::FieldType::String:
        return "STRING";
    case rt::FieldType::CString:
        return "CSTRING";
    }
    return "";
}

// Adds one entry for each field and, for a table, one more for the whole record. The targets point
// at the live record or group, so they read current values but must not outlive it. A handle with
// neither, such as SQL, adds nothing.
void registerFields(FormulaState& state, const RegisteredHandle& entry)
{
    const ResolvedHandle& h = entry.handle;
    if (h.record) {
        for (int i = 0; i < h.record->fieldCount(); ++i) {
            RegisteredField f{h.label,
                              h.record->description().fields[std::size_t(i)].label,
                              0,
                              {},
                              typeText(h.record->type(i))};
            f.ANY1.kind = FieldTarget::Kind::TableField;
            f.ANY1.record = h.record;
            f.ANY1.field = i;
            state.registryFields.push_back(std::move(f));
        }
        RegisteredField whole{h.label, h.prefix + "RECORD", 0, {}, "GROUP"};
        whole.ANY1.kind = FieldTarget::Kind::TableRecord;
        whole.ANY1.record = h.record;
        state.registryFields.push_back(std::move(whole));
    } else if (h.group) {
        for (int i = 0; i < h.group->fieldCount(); ++i) {
            RegisteredField f{
                h.label, std::string(h.group->fieldLabel(i)), 0, {}, h.group->isText(i) ? "STRING" : "LONG"};
            f.ANY1.kind = FieldTarget::Kind::GroupField;
            f.ANY1.group = h.group;
            f.ANY1.field = i;
            state.registryFields.push_back(std::move(f));
        }
    }
}

// Just the wanted label is upper-cased, so registered labels have to be upper case already. The
// pointer leads into the registry vector and ends when that grows or is freed.
RegisteredHandle* registered(std::string_view label)
{
    const std::string wanted = upperTrimmed(label);
    for (RegisteredHandle& r : formulaState().registry)
        if (r.handle.label == wanted)
            return &r;
    return nullptr;
}

} // namespace

// Building goes through the thread's current handle, so after "INIT" the current handle is the
// last one resolved, G_, and not the caller's.
std::string HandleRegistry(std::string_view op)
{
    FormulaState& state = formulaState();
    const std::string o = upperTrimmed(op);
    if (o == "KILL") {
        freeRegistry(state);
        return "";
    }
    if (o != "INIT" || !state.registry.empty())
        return "";
    if (onProgramThread()) {
        // Counts up from 1 and then down from -1, each time until a number has no table: with two
        // tables and one of the library it asks for 1, 2, 3, -1 and -2 and registers 1, 2 and -1.
        // Numbers must therefore run without gaps.
        for (int step : {1, -1})
            for (int n = step;; n += step) {
                if (data::TableDirectory("BIND", std::to_string(n)).empty())
                    break;
                if (!takeSelectedTable())
                    break;
                state.registry.push_back(RegisteredHandle{state.handle, n, 0});
            }
    }
    const struct {
        const char* name;
        const char* label;
        const char* prefix;
    } others[] = {{"_MEMORY_", "_MEMORY_", "M_"},
                  {"_MEM1_", "_MEM1_", "M1_"},
                  {"_MEM2_", "_MEM2_", "M2_"},
                  {"R_", "R_", "R_"},
                  {"Q_", "Q_", "Q_"},
                  {"_BEGIN_", "_BEGIN_", "B_"},
                  {"G_", "G_", "G_"}};
    for (const auto& other : others) {
        HandleKind(other.name);
        RegisteredHandle r{state.handle, 0, 0};
        r.handle.label = other.label;
        r.handle.prefix = other.prefix;
        if (r.handle.label == "Q_") {
            // Its record is whichever queue is lent when it is read, not one kept here.
            r.handle.group = nullptr;
            r.handle.hasQueue = false;
        }
        state.registry.push_back(r);
    }
    state.registry.push_back(RegisteredHandle{ResolvedHandle{"SQL", "S_", HandleVid::Sql}, 0, 0});
    state.registry.push_back(RegisteredHandle{ResolvedHandle{"EXC", "E_", HandleVid::Excel}, 0, 0});
    for (const RegisteredHandle& r : state.registry)
        registerFields(state, r);
    // The sort is stable, so fields whose names compare equal stay in registry order, and both
    // look-ups by name take the first one: the program's tables before the library's, and those
    // before the groups.
    std::stable_sort(state.registryFields.begin(), state.registryFields.end(),
                     [](const RegisteredField& a, const RegisteredField& b) {
                         return rt::compareText(a.NAM1, b.NAM1) < 0;
                     });
    // Handles are counted, not fields: nine are fixed, so three tables give 12.
    return numberText(std::int64_t(state.registry.size()));
}

void freeRegistry(FormulaState& state)
{
    // The name index holds pointers into registryFields, so the two have to be emptied together.
    state.registry.clear();
    state.registryFieldsByName.clear();
    state.registryFields.clear();
}

const RegisteredField* registeredField(FormulaState& state, std::string_view name)
{
    // The pointers stay good because registryFields is filled and sorted in one go by "INIT" and
    // then left alone until it is freed. emplace keeps the first of several equal names.
    if (state.registryFieldsByName.empty())
        for (const RegisteredField& f : state.registryFields)
            state.registryFieldsByName.emplace(rt::upperText(f.NAM1), &f);
    const auto it = state.registryFieldsByName.find(rt::upperText(name));
    return it == state.registryFieldsByName.end() ? nullptr : it->second;
}

std::string HandleOpen(std::string_view name, std::string_view op)
{
    RegisteredHandle* r = registered(name);
    if (!r)
        return "";
    const std::string o = upperTrimmed(op);
    if (r->handle.kind != HandleVid::Table || o == "HAND")
        return r->handle.label;
    const std::string number = std::to_string(r->tableNumber);
    std::string result;
    // Uses are counted so that nested users share one opening: for the ops "1", "1", "0", "0" the
    // first and the last reach the data layer and the two between just return the label. A close
    // without an open changes nothing.
    if (o == "1") {
        result = ++r->uses == 1 ? data::TableDirectory("", number, 1) : r->handle.label;
    } else if (r->uses > 0) {
        result = --r->uses == 0 ? data::TableDirectory("", number, 0) : r->handle.label;
    } else {
        result = r->handle.label;
    }
    return result;
}

std::string HandleFieldValue(std::string_view name)
{
    const std::string wanted = upperTrimmed(name);
    for (const RegisteredField& f : formulaState().registryFields)
        if (rt::upperText(f.NAM1) == wanted)
            return f.ANY1.get();
    setERR(ERR_(""));
    return "";
}

std::string GetVal(std::string_view handle, std::string_view field)
{
    ResolveHandle("", handle);
    const ResolvedHandle& h = currentHandle();
    const int i = FieldIndex(field);
    // A failed look-up returns a readable text instead of an error: handle "CUS" and field "X"
    // give "GetVal File=CUS Field=X".
    if (i == 0)
        return "GetVal File=" + std::string(handle) + " Field=" + std::string(field);
    if (h.record)
        return std::string(rt::clip(h.record->text(i - 1)));
    return std::string(rt::clip(h.group->text(i - 1)));
}

std::string SetVal(std::string_view handle, std::string_view field, std::string_view value)
{
    ResolveHandle("", handle);
    const ResolvedHandle& h = currentHandle();
    const int i = FieldIndex(field);
    if (i == 0)
        return "SetVal(" + std::string(handle) + "," + std::string(field) + ")";
    FieldTarget t;
    t.kind = h.record ? FieldTarget::Kind::TableField : FieldTarget::Kind::GroupField;
    t.record = h.record;
    t.group = h.group;
    t.field = i - 1;
    t.apply(value, 20);
    // Read back after the assignment, so the caller sees what the field really holds, for instance
    // after a conversion.
    return std::string(rt::clip(t.get()));
}

std::string FieVal(std::string_view field, std::string_view op)
{
    const FieldTarget t = fieldRefTarget(field);
    if (!t)
        return std::string(field);
    const std::string o = ParamValue(op);
    // A blank op means reading, so a field is emptied with "CLEAR" and not with a blank value.
    if (!blank(o))
        t.apply(o, 10);
    return std::string(rt::clip(t.get()));
}

} // namespace reports
