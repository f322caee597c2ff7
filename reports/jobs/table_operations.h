// The table operations of formulas and job lines: one engine, FileOp, takes an operation word, a
// handle (a table name, a data handle such as a memory table, or the handle number an open gave)
// and up to three values, and answers with a text: a value, '' or an error text. Memory tables
// and variable groups are served by MemOp.
#pragma once

#include <string>
#include <string_view>

namespace reports::jobs {

std::string FileOp(std::string_view operation, std::string_view handle, std::string_view a = {},
                   std::string_view b = {}, std::string_view c = {});

// The operations on a data handle that HandleKind has just resolved (memory tables and the
// variable groups _BEGIN_ and G_).
std::string MemOp(const std::string& word, std::string_view handle, const std::string& a,
                  const std::string& b);

// Formula functions of kind 0 over the named strings.
std::string NoFreeMEM(std::string_view table);
std::string StartBatch(std::string_view value);
std::string StopBatch(std::string_view unused);

// Supplies the table functions to the formula vocabulary (Fopen .. Vclose, BeginTrans,
// CommitTrans, RollbackTrans, NoFreeMEM, StartBatch, StopBatch); with false takes them back.
void supplyTableFunctions(bool supply);

} // namespace reports::jobs
