// The format editor: the window in which a report job is created, changed or deleted, with its
// Excel format dialogs and the header and footer entry dialog.
//
// EditJobFormat takes the request in GLO:REQUEST (1 insert, 2 change, 3 delete) and the job in the
// current record of tables.jobs, reads and writes the job through that table copy only, and answers
// in GLO:RESPONSE (1 completed, 2 cancelled). The formula editor, the operation dialog and the name
// lists are other windows of the report subsystem: they are lent to the editor through
// setEditorHooks at program start (tests lend stand-ins); until then formulas and operations keep
// their text and the name lists are empty.
#pragma once

#include "reports/format_editor/line_list.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lib {
struct JobTables;
}

namespace reports::format_editor {

struct EditorHooks {
    // FormulaEditor(mode, name, text, caption): the edited text ("FORMULA" or "EQU").
    std::function<std::string(std::string_view mode, std::string_view name, std::string_view text,
                              std::string_view caption)>
        formulaEditor;
    // OperationDialog(prog, title): the line's new PROG.
    std::function<std::string(std::string_view prog, std::string_view title)> operationDialog;
    // NameList(kind, name) and ParamList(mode): the entries of a name list.
    std::function<std::vector<NameEntry>(std::string_view kind, std::string_view name)> nameList;
    std::function<std::vector<NameEntry>(std::string_view mode)> paramList;
};
void setEditorHooks(EditorHooks hooks);
const EditorHooks& editorHooks();

void EditJobFormat(const lib::JobTables& tables);

// Mode "1", "2" or "3": the data-row, subtotal-row or total-row third of a 90-character _XLS value
// edited, the whole value returned; mode "9": a 40-character sheet format edited and returned.
// Cancelled: the value as it came.
std::string ExcelFormatDialog(std::string_view mode, std::string_view value);

// Edits entry `position` (from 1) of a header or footer list, or adds a new entry when there is
// none at that position. True when the list changed.
bool HeaderEntryDialog(std::size_t position, std::vector<jobs::HeadEntry>& list);

} // namespace reports::format_editor
