// The report job shipped with the program that loads an agency's norm for a department from a
// spreadsheet file: the key "0,201,10", which the department's "Загрузить из нормы XLS " runs.
#pragma once

#include "library/registry/shipped_jobs.h"

namespace reports::spreadsheet {

// The job's source: asks for the norm's .XLS file and reads its first sheet row by row. A row whose
// first cell starts with a digit is a norm line: with a name in the second cell an item (code,
// name, unit, quantity in the cells 1, 2, 3, 4), without one a heading ("1. Аппараты и приборы":
// the code before the first blank, the name after it). Each becomes an F13 row of the department
// in the F12 buffer with a new F13:ID: the code in F13:VV, the name in F13:NAMEV, an item's
// quantity in F13:KOL, and F13:NS 1 on a heading, which takes no quantity or link. The job writes
// no report, so no cell of its output can carry markup.
lib::JobSource normJob();

// Registers the job to be shipped (false takes it back).
void shipNormJob(bool ship);

} // namespace reports::spreadsheet
