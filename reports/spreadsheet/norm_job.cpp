/*
 * Holds a report job written as code: lines of the report language that loop over a spreadsheet's
 * rows and insert an F13 row where the first cell starts with a digit. The loop keeps its state in
 * B_ variables, so the first pass opens the file and later ones go on from B_13. shipNormJob
 * registers the job or withdraws it by its key.
 */
#include "reports/spreadsheet/norm_job.h"

#include <string>

namespace reports::spreadsheet {
namespace {

// Shared by normJob and shipNormJob, whose withdrawal must name the key the job was shipped under.
constexpr std::int64_t Group = 0, Subgroup = 201, Number = 10;

// A line that computes and writes nothing to the report.
lib::JobLine step(std::string program)
{
    return {.NNO = "N", .PROG = std::move(program), .TYP = "STRING"};
}

lib::JobLine control(std::string kind, std::string condition = {})
{
    return {.PROG = std::move(condition), .TYP = std::move(kind)};
}

} // namespace

// With no file chosen B_12 stays '0' while B_13 is '1', so 1 > 0 ends the loop on the first pass.
// For the heading "1. Аппараты" B_17 is 3, the blank's position: the code is "1." and the name
// runs from 4. The blank added to B_14 lets the search succeed when the text has none.
lib::JobSource normJob()
{
    // B_11 the file, B_12 the sheet's last row, B_13 the next row (blank before the first pass),
    // B_14 .. B_16 the row's code, name and quantity, B_17 where the heading's name starts.
    lib::JobSource job{
        .GR = Group,
        .PGR = Subgroup,
        .NUM = Number,
        .NAME = "Загрузка нормы ведомства из XLS",
        .lines =
            {
                control("IF", "B_13=''"),
                step("B_13 := '1' ; B_12 := '0' ; B_11 := FILEDIAL('Норма ведомства (.XLS)', "
                     "'Книги Excel (*.xls)|*.xls|Все файлы|*.*', 'File', '', '')"),
                control("IF", "clip(B_11)<>''"),
                step("B_12 := XLSwork('OPEN', B_11, '1', '', '')"),
                control("ENDIF"),
                control("ENDIF"),
                control("IF", "B_13+0 > B_12+0"),
                step("B_14 := XLSwork('CLOSE', '', '', '', '')"),
                control("ENDIF"),
                control("IFBREAK", "B_13+0 > B_12+0"),
                step("B_14 := clip(left(E_(B_13, '1', ''))) ; B_15 := clip(left(E_(B_13, '2', ''))) ; "
                     "B_16 := clip(left(E_(B_13, '4', ''))) ; B_13 := B_13 + 1"),
                control("IF", "numeric(sub(B_14, 1, 1))=1"),
                step("F13:R := F12:R ; F13:T := F12:T ; F13:D := F12:D ; F13:V := 0 ; F13:NAME := '' ; "
                     "F13:ID := NewID('')"),
                control("IF", "B_15=''"),
                step("B_17 := instring(' ', B_14 & ' ', 1, 1) ; F13:VV := sub(B_14, 1, B_17 - 1) ; "
                     "F13:NAMEV := clip(left(sub(B_14, B_17 + 1, 255))) ; F13:KOL := '' ; F13:NS := 1"),
                control("ENDIF"),
                control("IF", "B_15<>''"),
                step("F13:VV := B_14 ; F13:NAMEV := B_15 ; F13:KOL := B_16 ; F13:NS := 0"),
                control("ENDIF"),
                step("B_18 := RIInsert('F13')"),
                control("ENDIF"),
                control("IFCYCLE", "1=1"),
            },
        .groupName = "Служебные задания",
        .subgroupName = "Табель оснащения",
    };
    job.settings.NOREPORT = "1";
    return job;
}

void shipNormJob(bool ship)
{
    if (ship)
        lib::shipJob(normJob());
    else
        lib::withdrawShippedJob(Group, Subgroup, Number);
}

} // namespace reports::spreadsheet
