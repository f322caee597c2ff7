#include "reports/formula_state.h"

#include "reports/expression_cache.h"
#include "reports/field_group.h"
#include "reports/thread_access.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"


namespace reports {

namespace {

std::unique_ptr<FieldGroup> memoryGroup(MemoryRecord& m, const std::string& prefix)
{
    auto g = std::make_unique<FieldGroup>();
    for (int i = 0; i < 30; ++i)
        g->addText(prefix + std::to_string(i + 1), m.text[i]);
    for (int i = 0; i < 10; ++i)
        g->addInteger(prefix + "I" + std::to_string(i + 1), m.integer[i]);
    return g;
}

std::unique_ptr<FieldGroup> jobGroup(lib::JobState& j)
{
    auto g = std::make_unique<FieldGroup>();
    g->addInteger("NS", j.NS);
    g->addInteger("COUNT", j.COUNT);
    g->addInteger("ABSPOS", j.ABSPOS);
    // The counters of the levels have no subscript in the language: the name reads and writes the
    // counter of the current level NS.
    g->add(
        "COUNTER",
        [&j](rt::Value& out) {
            const int level = j.NS < 1 ? 1 : (j.NS > 20 ? 20 : j.NS);
            out.setInteger(j.COUNTER[level - 1]);
        },
        [&j](std::string_view text) {
            const int level = j.NS < 1 ? 1 : (j.NS > 20 ? 20 : j.NS);
            j.COUNTER[level - 1] = std::int32_t(FieldGroup::wholeNumber(text));
            return true;
        });
    g->addInteger("NC", j.NC);
    g->addCString("NFM", j.NFM, 40);
    g->addInteger("STS", j.STS);
    g->addInteger("TS", j.TS);
    g->addInteger("TST", j.TST);
    g->addCString("GC", j.GC, 513);
    g->addInteger("YESHTML", j.YESHTML);
    g->addInteger("AFTERBREAK", j.AFTERBREAK);
    g->addInteger("SMS", j.SMS);
    g->addInteger("COLUMNS", j.COLUMNS);
    g->addCString("WIDTHHTML", j.WIDTHHTML, 10);
    g->addInteger("TIMESTART", j.TIMESTART);
    g->addInteger("THAND", j.THAND);
    g->addInteger("XLSCHANGE", j.XLSCHANGE);
    g->addCString("ERR", j.ERR, 1001);
    g->addInteger("STOPPROCESS", j.STOPPROCESS);
    g->addText("RTMESS", j.RTMESS);
    g->addInteger("RTNOSORT", j.RTNOSORT);
    return g;
}

} // namespace

// The OS thread's default scope and run state must outlive this state (thread_local objects die in
// reverse order of construction), so they are made first.
FormulaState::FormulaState()
    : run((rt::currentBindings(), lib::runState())), job(run.job), B(run.B), R_1(SavedRecordWidth, ' '),
      expressions(std::make_unique<ExpressionCache>())
{
}

void FormulaState::makeGroups()
{
    auto b = std::make_unique<FieldGroup>();
    for (int i = 0; i < 20; ++i)
        b->addText("B_" + std::to_string(i + 1), B[i]);
    groups_.push_back(std::move(b));
    groups_.push_back(memoryGroup(memory[0], "M_"));
    groups_.push_back(memoryGroup(memory[1], "M1_"));
    groups_.push_back(memoryGroup(memory[2], "M2_"));
    auto singles = std::make_unique<FieldGroup>();
    singles->addText("BS_1", BS_1);
    singles->addText("BS_2", BS_2);
    singles->addFixed("SUM1", SUM1, 1);
    groups_.push_back(std::move(singles));
    groups_.push_back(jobGroup(job));
    auto r = std::make_unique<FieldGroup>();
    r->addFixed("R_1", R_1, SavedRecordWidth);
    groups_.push_back(std::move(r));
    auto t = std::make_unique<FieldGroup>();
    t->addCString("TN_", TN_, 256);
    t->addCString("TV_", TV_, 64000);
    groups_.push_back(std::move(t));
    auto tt = std::make_unique<FieldGroup>();
    tt->addCString("N1_", N1_, 256);
    tt->addCString("N2_", N2_, 256);
    tt->addCString("VV_", VV_, 64000);
    groups_.push_back(std::move(tt));
    auto n = std::make_unique<FieldGroup>();
    n->addInteger("G_CN", G_CN);
    n->addText("G_CON", G_CON);
    n->addText("G_OBJ", G_OBJ);
    n->addFixed("G_PROVIDER", G_PROVIDER, 8);
    groups_.push_back(std::move(n));
}

FormulaState::~FormulaState()
{
    // On a program thread the end hook has released the groups already; here only the OS thread's
    // own state, whose scope is still alive, can still be bound.
    if (boundInto && !onProgramThread())
        releaseFormulaBindings(*this);
}

rt::BoundRecord& FormulaState::group(int which)
{
    if (groups_.empty())
        makeGroups();
    return *groups_[std::size_t(which)];
}

namespace {

rt::BoundRecord& groupOfState(void* state, int group)
{
    return static_cast<FormulaState*>(state)->group(group);
}

} // namespace

const rt::SharedNames& groupFieldNames(FormulaState& state)
{
    static const rt::SharedNames names = [&state] {
        rt::SharedNames made(&groupOfState);
        for (int g = 0; g < FormulaState::GroupCount; ++g) {
            const rt::BoundRecord& group = state.group(g);
            for (int f = 0; f < group.fieldCount(); ++f)
                made.addField(group.fieldLabel(f), g, f);
        }
        return made;
    }();
    return names;
}

FormulaState& formulaState()
{
    if (onProgramThread())
        return programThreadFormulaState();
    thread_local FormulaState own;
    return own;
}

void releaseFormulaBindings(FormulaState& state)
{
    if (!state.boundInto)
        return;
    // The groups are bound only from the shared names: they go with the names.
    state.boundInto->unshare(groupFieldNames(state), &state);
    state.boundInto = nullptr;
    state.vocabularyBound = false;
}

} // namespace reports
