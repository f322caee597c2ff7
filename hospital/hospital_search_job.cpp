// The hospital search job that the equipment tree's search tab runs (its job list opens on group 0,
// subgroup 5): a part of a name asked with STpop, then one row of M_ per head hospital (AA1) and
// per subordinate hospital (AA10) whose name holds it, letter case aside.
#include "hospital/hospital_procedures.h"

#include "library/registry/shipped_jobs.h"

#include <string>

namespace hospital {
namespace {

constexpr std::int64_t Group = 0, Subgroup = 5, Number = 1;

// A line that computes and writes nothing to the report.
lib::JobLine step(std::string program)
{
    return {.NNO = "N", .PROG = std::move(program), .TYP = "STRING"};
}

lib::JobLine control(std::string kind, std::string program = {})
{
    return {.PROG = std::move(program), .TYP = std::move(kind)};
}

// The records of the table whose name holds the text in B_2 (part 4 of the line: its per-record
// filter).
lib::JobLine selectByName(const std::string& table)
{
    return control("SELECT", "SELECT(" + table + ")···instring(B_2, upper(" + table + ":NAME), 1, 1) > 0");
}

// The hospital type (B2) whose code, read as a number, is the record's type; cleared when none is.
lib::JobLine typeOf(const std::string& table)
{
    const std::string type = table + ":TLPU";
    return control("LOOKUP", "LOOKUP(B2)··(" + type + " <> 0) and (B2:T + 0 = " + type + ")");
}

} // namespace

lib::JobSource hospitalSearchJob()
{
    lib::JobSource job{
        .GR = Group,
        .PGR = Subgroup,
        .NUM = Number,
        .NAME = "Поиск ЛПУ по части наименования",
        .lines =
            {
                step("B_1 := clip(STpop('', 'Поиск ЛПУ: часть наименования'))"),
                control("IFBREAK", "B_1 = ''"),
                step("B_2 := upper(B_1)"),
                selectByName("AA1"),
                typeOf("AA1"),
                step("M_1 := clip(AA1:NAME) ; M_2 := clip(AA1:ADDR) ; M_3 := clip(B2:NAME) ; "
                     "M_4 := clip(AA1:ID) ; M_5 := '' ; Fadd('M_')"),
                control("END"),
                selectByName("AA10"),
                typeOf("AA10"),
                step("M_1 := clip(AA10:NAME) ; M_2 := clip(AA10:ADDR) ; M_3 := clip(B2:NAME) ; "
                     "M_4 := clip(AA10:ID) ; M_5 := clip(AA10:IDF) ; Fadd('M_')"),
                control("END"),
            },
        .groupName = "Служебные задания",
        .subgroupName = "Поиск ЛПУ",
    };
    job.settings.NOREPORT = "1";
    return job;
}

} // namespace hospital
