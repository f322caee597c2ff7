/*
 * Turns formula parameters into the arguments of the library's copying routines and picks the
 * routine by mode. Handles are resolved first, to a memory table with its row buffer or to a
 * record or group, and a failed lookup ends the call with an error text before anything is copied.
 * The program and filter texts become callable steps handed to the routine.
 */
#include "reports/record_copying.h"

#include <memory>
#include <optional>

#include "library/memtables/lent_queue.h"
#include "library/memtables/memory_table.h"
#include "library/memtables/record_copying.h"
#include "reports/expression_list.h"
#include "reports/field_group.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"

namespace reports {
namespace {

// The memory table a handle names, with its record buffer.
std::optional<lib::MemoryTarget> memoryTarget(std::string_view name)
{
    const std::string label = ResolveHandle("Q", name);
    const char* const labels[] = {"_MEMORY_", "_MEM1_", "_MEM2_"};
    // The position in labels picks both the table and this thread's buffer, so their order
    // matters: "_MEM1_" gives n = 1, hence memoryTable(1) with memory[1].
    for (int n = 0; n < 3; ++n)
        if (label == labels[n])
            return lib::MemoryTarget{lib::memoryTable(n), formulaState().memory[n]};
    if (label == "Q_")
        if (lib::LentQueue* queue = lib::lentQueue())
            return lib::MemoryTarget{queue->rows, queue->buffer, int(queue->fields.size())};
    return std::nullopt;
}

// The record or group a handle of any kind names.
std::unique_ptr<lib::CopyRecord> recordOf(std::string_view name)
{
    if (ResolveHandle("", name).empty())
        return nullptr;
    // Read straight after ResolveHandle, since resolving another handle would replace what
    // currentHandle() describes.
    const ResolvedHandle& h = currentHandle();
    if (h.record)
        return lib::copyRecordOf(*h.record);
    if (h.group)
        return lib::copyRecordOf(*h.group, h.prefix);
    return nullptr;
}

// The program runs as an expression list, the filter as Filtr tests it.
lib::CopySteps formulaSteps(std::string_view program, std::string_view filter)
{
    lib::CopySteps steps;
    if (!blank(ParamValue(program))) {
        // The lambda shares ownership, so the list outlives this function; Init runs once here and
        // each call of the step only evaluates.
        auto list = std::make_shared<ExprList>();
        list->Init(program);
        steps.program = [list] { list->Evaluate("", ""); };
    }
    // A blank filter leaves the step unset. Otherwise the text is copied, because the view may not
    // last as long as the step.
    if (!blank(filter))
        steps.filter = [f = std::string(filter)] { return !Filtr(f).empty(); };
    return steps;
}

std::string notFound(std::string what)
{
    setERR(what);
    return "EqSQG Ош: " + what;
}

} // namespace

std::string EqSQG(std::string_view mode, std::string_view p2, std::string_view p3, std::string_view p4,
                  std::string_view p5, std::string_view p6)
{
    if (RuntimeOnly(3))
        return "";
    const std::string m = upperTrimmed(mode);
    if (m == "SQ" || m == "SQF" || m == "QS") {
        const auto table = memoryTarget(p3);
        if (!table)
            return notFound(std::string(p3));
        // For "QS" p2 is ignored and an empty text is passed instead.
        return lib::EqSQ(*table, m, m == "QS" ? std::string_view() : p2, p4, formulaSteps(p5, p6));
    }
    if (m == "SG" || m == "GS") {
        const auto record = recordOf(p2);
        if (!record)
            return notFound(std::string(p2));
        return lib::EqSG(*record, m, p3, p4, formulaSteps(p5, {}));
    }
    if (m == "GG") {
        const auto source = recordOf(p3);
        const auto target = source ? recordOf(p2) : nullptr;
        // Either handle missing reports both: p2 "A" and p3 "B" give "EqSQG Ош: A-B".
        if (!target)
            return notFound(std::string(p2) + "-" + std::string(p3));
        return lib::CopyByNames(*target, *source, p4, formulaSteps(p5, {}));
    }
    if (m == "QQ") {
        if (RuntimeOnly(0))
            return ERR();
        const auto source = memoryTarget(p2);
        const auto target = source ? memoryTarget(p3) : std::nullopt;
        // Names the first handle that failed: p2 without a source, otherwise p3.
        if (!target)
            return notFound(std::string(source ? p3 : p2));
        std::string result = lib::CopyMemoryTable(*source, *target, formulaSteps(p4, p5));
        ERR_("1");
        return result;
    }
    return notFound(std::string(mode));
}

} // namespace reports
