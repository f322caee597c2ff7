#include "reports/record_lookups.h"

#include <optional>
#include <vector>

#include "data/directory/record_binding.h"
#include "library/lists/data_cursor.h"
#include "library/memtables/memory_table.h"
#include "library/memtables/record_copying.h"
#include "reports/expression_cache.h"
#include "reports/expression_list.h"
#include "reports/field_group.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/data/record_buffer.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/expressions/value.h"
#include "runtime/values/text.h"

namespace reports {
namespace {

constexpr std::size_t ConditionWidth = 255;
constexpr const char* IntoItself = "Er GetVNT - сам в себя!";

// The job state's counters as a scan uses them: set to 0 for the scan, given back at its end.
class ScanCounters {
public:
    explicit ScanCounters(lib::JobState& job) : job_(job), count_(job.COUNT), position_(job.ABSPOS)
    {
        job.COUNT = 0;
        job.ABSPOS = 0;
    }
    ~ScanCounters()
    {
        job_.COUNT = count_;
        job_.ABSPOS = position_;
    }
    ScanCounters(const ScanCounters&) = delete;
    ScanCounters& operator=(const ScanCounters&) = delete;

private:
    lib::JobState& job_;
    std::int32_t count_, position_;
};

int memoryNumberOf(const lib::MemoryTable* table)
{
    for (int n = 0; n < 3; ++n)
        if (table == &lib::memoryTable(n))
            return n;
    return -1;
}

// The record the cursor reads into, as the field pairs and the text read it; it can be cleared,
// and kept and put back around the cursor's closing (which gives a table its reading back).
class SourceRecord {
public:
    SourceRecord(lib::DataCursor& cursor, FormulaState& state) : cursor_(cursor)
    {
        if (cursor.TYP >= 2 && cursor.REC) {
            binding_ = data::makeRecordBinding(*cursor.REC);
            fields_ = &data::boundRecord(*binding_);
        } else if (cursor.TYP == 1) {
            memory_ = memoryNumberOf(cursor.Q);
            if (memory_ >= 0) {
                formulaRow_ = &state.memory[memory_];
                fields_ = &state.group(FormulaState::GroupM + memory_);
            } else {
                // The lent queue: the cursor reads straight into its record.
                fields_ = lentQueueGroup();
            }
        } else if (cursor.TYP == 0) {
            fields_ = currentHandle().group;
        }
    }

    rt::BoundRecord* fields() const { return fields_; }

    // After every step: formulas read a memory table's row in the thread's buffer of it.
    void delivered()
    {
        if (formulaRow_ && cursor_.memoryRow != formulaRow_)
            *formulaRow_ = *cursor_.memoryRow;
    }

    void clear()
    {
        if (cursor_.TYP >= 2 && cursor_.REC)
            cursor_.REC->clear();
        else if (formulaRow_)
            formulaRow_->clear();
        else if (fields_)
            for (int f = 0; f < fields_->fieldCount(); ++f)
                fields_->setField(f, "");
    }

    void keep()
    {
        if (cursor_.TYP >= 2 && cursor_.REC)
            record_.emplace(*cursor_.REC);
    }
    void putBack()
    {
        if (record_)
            *cursor_.REC = *record_;
    }

private:
    lib::DataCursor& cursor_;
    data::RecordBindingPtr binding_;
    rt::BoundRecord* fields_ = nullptr;
    lib::MemoryRow* formulaRow_ = nullptr;
    int memory_ = -1;
    std::optional<rt::Record> record_;
};

std::string condition(std::string_view text)
{
    return rt::firstChars(ParamValue(text), ConditionWidth);
}

// Filtr's reading of a condition: a blank one holds.
bool holds(const std::string& condition)
{
    return !Filtr(condition).empty();
}

// The fields of the table's record buffer that a scan's formulas read, added to fields: every field
// they name. None when a formula reads the whole record, calls a bound procedure (which may read
// any field) or reads a record the evaluator binds in some other way.
std::optional<std::vector<int>> fieldsRead(const rt::Record& buffer, std::vector<int> fields,
                                           const std::vector<rt::Expression>& formulas)
{
    const rt::Bindings& scope = rt::currentBindings();
    for (const rt::Expression& formula : formulas)
        for (const auto& [name, called] : formula.names()) {
            const auto b = scope.find(name);
            if (!b)
                continue; // fails when evaluated, reading nothing
            if (called || b->kind == rt::Binding::Kind::Procedure) {
                if (called && b->kind == rt::Binding::Kind::Procedure)
                    return std::nullopt;
                continue; // a built-in function, or a name that fails when evaluated
            }
            if (b->kind == rt::Binding::Kind::Text || !b->record)
                continue;
            const rt::Record* bound = data::boundBuffer(*b->record);
            if (!bound && !dynamic_cast<const FieldGroup*>(b->record))
                return std::nullopt;
            if (bound != &buffer)
                continue;
            if (b->kind == rt::Binding::Kind::Record)
                return std::nullopt;
            fields.push_back(b->field);
        }
    return fields;
}

enum class Mode { Copy, Calc, Look };

// GetREC and LookVNT: GetVNT finding one record, with the lookup flag of the job's record.
std::string findOne(std::string_view source, std::string_view word, std::string_view filter,
                    std::string_view order)
{
    const std::string name = CarCdr("1", source, ",");
    const std::string sql = CarCdr("-1", source, ",");
    const std::string found =
        GetVNT(name + "," + std::string(word) + "," + sql, "", filter, order, "", "", "", "", "");
    lib::JobState& job = lib::jobState();
    if (found.empty())
        job.TST = 0;
    return job.TST != 0 ? "1" : "";
}

} // namespace

int memoryTableNamed(std::string_view handle)
{
    const std::string label = HandleKind(handle);
    return label == "_MEMORY_" ? 0 : label == "_MEM1_" ? 1 : label == "_MEM2_" ? 2 : -1;
}

std::string GetVNT(std::string_view source, std::string_view fields, std::string_view filter,
                   std::string_view order, std::string_view target, std::string_view perRecord,
                   std::string_view perRead, std::string_view skipIf, std::string_view stopIf)
{
    if (RuntimeOnly(2))
        return ERR();
    FormulaState& state = formulaState();
    const ScanCounters counters(state.job);

    // "name,mode,sql": the SQL text is all that follows the mode, commas included.
    const std::string name = upperTrimmed(CarCdr("1", source, ","));
    const std::string rest = CarCdr("-1", source, ",");
    std::string word, sql;
    if (!blank(rest)) {
        word = upperTrimmed(CarCdr("1", rest, ","));
        sql = CarCdr("-1", rest, ",");
    }
    const Mode mode = word == "CALC"                      ? Mode::Calc
                      : (word == "LOOK" || word == "GET") ? Mode::Look
                                                          : Mode::Copy;
    const bool positioned = upperTrimmed(sql) == "SET";
    if (positioned)
        sql.clear();

    const std::string baseFilter = condition(filter), ord = condition(order);
    const std::string skip = condition(skipIf), stop = condition(stopIf);
    ExprList afterTaking, beforeTesting;
    afterTaking.Init(perRecord);
    beforeTesting.Init(perRead);

    lib::DataCursor cursor;
    cursor.keepsPositions = false; // the scan never comes back to a row
    if (cursor.Open(name, sql, baseFilter, ord) < 0)
        return "";
    SourceRecord record(cursor, state);
    if (positioned) {
        cursor.YESSET = 1;
        PRG(ord);
    }

    const int into = memoryTableNamed(target); // the memory table copied into
    const lib::SeparatorList separators = into < 0 ? lib::separatorList(target, false) : lib::SeparatorList{};

    // Copying pairs each listed source field with the next field of the memory table's row; the
    // text takes the listed source fields alone.
    FieldPairList pairs;
    if (rt::BoundRecord* from = record.fields())
        pairs.Init(into >= 0 ? state.group(FormulaState::GroupM + into) : *from, *from, "", "", fields);

    // A table read for a copy, a text or formulas alone takes only the fields they read (a found
    // record stays in the buffer, whole).
    if (mode != Mode::Look && cursor.TYP >= 2 && cursor.REC) {
        std::vector<rt::Expression> formulas;
        for (const ExprList* list : {&afterTaking, &beforeTesting})
            for (const ExprItem& item : list->items())
                formulas.push_back(item.compiled);
        for (const std::string* text : std::initializer_list<const std::string*>{&cursor.NFLTR, &skip, &stop})
            if (!blank(*text))
                formulas.push_back(*state.expressions->get(*text));
        std::vector<int> taken;
        if (mode != Mode::Calc)
            for (const FieldPairList::Pair& p : pairs.pairs())
                taken.push_back(p.source);
        if (auto read = fieldsRead(*cursor.REC, std::move(taken), formulas))
            cursor.readOnly(std::move(*read));
    }

    if (cursor.Reopen("", "") != 0)
        return "";
    // The thread's memory table copied into, looked up once for the scan.
    lib::MemoryTable* const intoTable = into >= 0 ? &lib::memoryTable(into) : nullptr;
    if (intoTable && cursor.TYP == 1 && cursor.Q == intoTable) {
        setERR(IntoItself);
        return "";
    }

    lib::JobState& job = state.job;
    rt::Bindings& scope = rt::currentBindings();
    std::string text;
    bool found = false;
    rt::Value value;
    // A blank list or condition is not looked at again for every record: an empty list only ever
    // clears the break switch, a blank stop condition never holds and a blank skip condition always.
    const bool readList = !beforeTesting.items().empty();
    const bool stops = !blank(stop), skips = !blank(skip);
    while (cursor.Next(false) == 0) {
        record.delivered();
        ++job.ABSPOS;
        if (readList)
            beforeTesting.EvaluateEach(state, scope);
        else
            state.breakSwitch = 0;
        if (stops && Filtr(stop) == "1")
            break;
        if (skips && !holds(skip))
            continue;
        ++job.COUNT;
        if (mode != Mode::Calc) {
            if (into >= 0) {
                pairs.Copy();
            } else {
                bool first = true;
                for (const FieldPairList::Pair& p : pairs.pairs()) {
                    if (!first)
                        text += separators.field;
                    first = false;
                    record.fields()->getField(p.source, value);
                    text += rt::clip(rt::valueText(value));
                }
            }
        }
        afterTaking.EvaluateEach(state, scope);
        if (mode != Mode::Calc) {
            if (into >= 0)
                intoTable->append(state.memory[into]);
            else
                text += separators.record;
        }
        if (mode == Mode::Look) {
            found = true;
            break;
        }
    }

    if (mode == Mode::Look) {
        found = found && holds(baseFilter);
        if (found)
            record.keep();
        cursor.Close();
        if (found)
            record.putBack();
        else
            record.clear();
        return found ? "1" : "";
    }
    cursor.Close();
    if (into >= 0) {
        const std::size_t rows = intoTable->size();
        return rows ? numberText(std::int64_t(rows)) : std::string();
    }
    if (text.ends_with(separators.record))
        text.resize(text.size() - separators.record.size());
    return text;
}

std::string GetREC(std::string_view source, std::string_view filter, std::string_view order)
{
    return findOne(source, "GET", filter, order);
}

std::string LookVNT(std::string_view source, std::string_view filter, std::string_view order)
{
    return findOne(source, "LOOK", filter, order);
}

} // namespace reports
