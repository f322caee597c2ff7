#include "reports/jobs/memory_lists.h"

#include "library/dialogs/job_state.h"
#include "library/sql/connection_pool.h"
#include "reports/field_group.h"
#include "reports/formula_state.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

#include <map>

namespace reports::jobs {
namespace {

// Where each lent list stood (its current row) between operations, by label.
using CurrentRows = std::map<std::string, std::size_t>;

CurrentRows& currentRows()
{
    if (rt::ProgramThread* thread = rt::currentThread())
        return thread->local<CurrentRows>();
    thread_local CurrentRows own;
    return own;
}

// A list whose rows are copied into the lent table and written back from it.
class CopiedList : public LentList {
public:
    CopiedList(std::string label, FieldGroup& group) : label_(std::move(label)), group_(group)
    {
        for (int f = 0; f < fields(); ++f)
            buffer.text[f] = group_.text(f);
        table.current = currentRows()[label_];
    }
    ~CopiedList() override
    {
        showBuffer();
        currentRows()[label_] = table.current;
    }
    void showBuffer() override
    {
        for (int f = 0; f < fields(); ++f)
            group_.setField(f, buffer.text[f]);
    }

protected:
    int fields() const { return std::min(group_.fieldCount(), 30); }

private:
    std::string label_;
    FieldGroup& group_;
};

class TemporaryStrings : public CopiedList {
public:
    explicit TemporaryStrings(FormulaState& state)
        : CopiedList("T_", static_cast<FieldGroup&>(state.group(FormulaState::GroupT))),
          named_(state.run.named)
    {
        for (const auto& [name, value] : named_) {
            lib::MemoryRow row;
            row.text[0] = name;
            row.text[1] = value;
            table.append(row);
        }
    }
    ~TemporaryStrings() override
    {
        // The strings are known by name: a row whose name is blank is none, and of two rows with
        // the same name the later one stays.
        named_.clear();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const lib::MemoryRow& row = table.row(i);
            const std::string name(rt::clip(lib::upperText(lib::trimLeft(row.text[0]))));
            if (!name.empty())
                named_[name] = rt::firstChars(row.text[1], lib::NamedValueWidth);
        }
    }

private:
    decltype(lib::RunState::named)& named_;
};

class TemporaryTotals : public CopiedList {
public:
    explicit TemporaryTotals(FormulaState& state)
        : CopiedList("TT_", static_cast<FieldGroup&>(state.group(FormulaState::GroupTT))),
          totals_(state.tempTotals)
    {
        for (const TempTotal& t : totals_) {
            lib::MemoryRow row;
            row.text[0] = t.N1_;
            row.text[1] = t.N2_;
            row.text[2] = t.VV_;
            table.append(row);
        }
    }
    ~TemporaryTotals() override
    {
        totals_.clear();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const lib::MemoryRow& row = table.row(i);
            totals_.push_back(TempTotal{row.text[0], row.text[1], row.text[2]});
        }
    }

private:
    std::vector<TempTotal>& totals_;
};

// The saved records are a memory table of their own: lent by moving its rows in and back.
class SavedRecordList : public CopiedList {
public:
    explicit SavedRecordList(FormulaState& state)
        : CopiedList("R_", static_cast<FieldGroup&>(state.group(FormulaState::GroupR)))
    {
        const std::size_t current = table.current;
        table = std::move(savedRecords());
        table.current = current;
    }
    ~SavedRecordList() override { savedRecords() = std::move(table); }
};

// The thread's pooled connections, read only: a table word changes the rows it was lent, never the
// connections (AdoConnection opens and closes them).
class ConnectionList : public CopiedList {
public:
    explicit ConnectionList(FormulaState& state)
        : CopiedList("N_", static_cast<FieldGroup&>(state.group(FormulaState::GroupN)))
    {
        for (const lib::sql::PooledConnectionEntry& c : lib::sql::pooledConnections()) {
            lib::MemoryRow row;
            row.text[0] = std::to_string(c.handle);
            row.text[1] = c.shownCall;
            row.text[2] = std::to_string(c.handle);
            row.text[3] = c.provider;
            table.append(row);
        }
    }
};

} // namespace

lib::MemoryTable& savedRecords()
{
    struct SavedRecords {
        lib::MemoryTable rows;
    };
    if (rt::ProgramThread* thread = rt::currentThread())
        return thread->local<SavedRecords>().rows;
    thread_local SavedRecords own;
    return own.rows;
}

std::unique_ptr<LentList> lendList(const std::string& label)
{
    FormulaState& state = formulaState();
    if (label == "T_")
        return std::make_unique<TemporaryStrings>(state);
    if (label == "TT_")
        return std::make_unique<TemporaryTotals>(state);
    if (label == "R_")
        return std::make_unique<SavedRecordList>(state);
    if (label == "N_")
        return std::make_unique<ConnectionList>(state);
    return nullptr;
}

} // namespace reports::jobs
