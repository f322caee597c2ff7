#include "app/program_parts.h"

#include "dictionaries/dictionary_procedures.h"
#include "hospital/hospital_procedures.h"
#include "region/region_procedures.h"
#include "operations/operations_procedures.h"
#include "library/dialogs/calculator.h"
#include "library/dialogs/pop_up_inputs.h"
#include "library/lists/browse_any_table.h"
#include "library/lists/browse_sql_result.h"
#include "library/lists/condition_editor.h"
#include "library/lists/data_cursor.h"
#include "library/lists/found_text.h"
#include "library/lists/memory_tree.h"
#include "library/lists/select_memory.h"
#include "library/memtables/memory_table.h"
#include "library/registry/access_codes.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/runtables/table_by_name.h"
#include "library/search/search_dialogs.h"
#include "library/sql/connection_string.h"
#include "library/sql/list_row.h"
#include "library/sql/sql_functions.h"
#include "library/sql/sql_list.h"
#include "library/stores/property_editor.h"
#include "reports/cell_properties_dialog.h"
#include "reports/data_handles.h"
#include "reports/editors/formula_editor.h"
#include "reports/editors/name_lists.h"
#include "reports/executor/job_run.h"
#include "reports/executor/run_jobs.h"
#include "reports/executor/run_output.h"
#include "reports/expression_list.h"
#include "reports/format_editor/format_editor.h"
#include "reports/formula_state.h"
#include "reports/job_window/job_window.h"
#include "reports/jobs/shipped_jobs.h"
#include "reports/jobs/table_operations.h"
#include "reports/library_bindings.h"
#include "reports/marking_list/marking_list.h"
#include "reports/operation_dialogs/operation_dialogs.h"
#include "reports/program_functions.h"
#include "reports/spreadsheet/norm_job.h"
#include "reports/spreadsheet/spreadsheet_functions.h"
#include "reports/vocabulary.h"
#include "reports/xml_transport.h"
#include "shell/batch/batch_window.h"
#include "shell/callbyname/call_by_name.h"
#include "shell/exchange/load_window.h"
#include "shell/login/passwords.h"
#include "standards/standards_procedures.h"
#include "catalogue/catalogue_procedures.h"

namespace app {
namespace {

// The vocabulary's thread routines, and the formula functions that open windows of the library
// and the shell.
lib::InstallationPart formulas()
{
    return {[] {
                reports::registerVocabulary();
                reports::setFormulaFunction("ExeProc", [](reports::Params p) {
                    return shell::ExeProc(p[0], p[1], p[2], p[3], p[4], p[5]);
                });
                reports::setFormulaFunction("Wfind",
                                            [](reports::Params p) { return lib::Wfind(p[0], p[1], p[2]); });
            },
            [] {
                reports::setFormulaFunction("ExeProc", {});
                reports::setFormulaFunction("Wfind", {});
            }};
}

// The formula functions of SQL access.
lib::InstallationPart sqlFormulas()
{
    return {[] {
                reports::setFormulaFunction("CnSTR",
                                            [](reports::Params p) { return lib::sql::CnSTR(p[0], p[1]); });
                reports::setFormulaFunction(
                    "UpdSQL", [](reports::Params p) { return lib::sql::UpdSQL(p[0], p[1], p[2]); });
                reports::setFormulaFunction("FS_",
                                            [](reports::Params p) { return lib::sql::FS_(p[0], p[1]); });
                reports::setFormulaFunction("BrSQL", [](reports::Params p) {
                    return lib::sql::BrSQL(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10]);
                });
                // The memory tables BrSQL's handles name, as the formulas' handle kinds resolve them.
                lib::sql::setHandleTables([](std::string_view handle, std::string&) -> lib::MemoryTable* {
                    const std::string label = reports::HandleKind(handle);
                    const int number = label == "_MEMORY_" ? 0
                                       : label == "_MEM1_" ? 1
                                       : label == "_MEM2_" ? 2
                                                           : -1;
                    return number < 0 ? nullptr : &lib::memoryTable(number);
                });
            },
            [] {
                for (const char* name : {"CnSTR", "UpdSQL", "FS_", "BrSQL"})
                    reports::setFormulaFunction(name, {});
                lib::sql::setHandleTables({});
            }};
}

// The table functions of formulas (the F family, the memory tables' flags and the batch flags).
lib::InstallationPart tableFormulas()
{
    return {[] {
                reports::jobs::supplyTableFunctions(true);
                // The first user of a run's tables binds every table's fields for formulas.
                lib::setBindEveryTable([] { reports::BindAllTables("1"); });
            },
            [] {
                reports::jobs::supplyTableFunctions(false);
                lib::setBindEveryTable({});
            }};
}

// The library's dialogs, stores and small functions as formula functions, with the functions over
// long data, records with their integrity, the clipboard and record copying.
lib::InstallationPart libraryFormulas()
{
    return {[] { reports::supplyLibraryFunctions(true); }, [] { reports::supplyLibraryFunctions(false); }};
}

// The formula functions over threads, outside programs, the machine and the work functions.
lib::InstallationPart programFormulas()
{
    return {[] { reports::supplyProgramFunctions(true); }, [] { reports::supplyProgramFunctions(false); }};
}

// The loader of exchange files behind the call by name's "LOADLPU".
lib::InstallationPart exchangeLoader()
{
    return {[] { shell::setLoader(shell::LOADLPU); }, [] { shell::setLoader({}); }};
}

// The selection lists of the formulas, and what their data cursor needs of the formula language:
// its data handles and the memory tables' buffers.
lib::InstallationPart listFormulas()
{
    return {[] {
                lib::setHandleResolver([](std::string_view name) { reports::ResolveHandle("", name); });
                lib::setMemoryBuffer([](int number) { return &reports::formulaState().memory[number]; });
                reports::setFormulaFunction("BrVNT", [](reports::Params p) {
                    return lib::BrVNT(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
                });
            },
            [] {
                lib::setHandleResolver(nullptr);
                lib::setMemoryBuffer(nullptr);
                reports::setFormulaFunction("BrVNT", {});
            }};
}

// The selection list over an SQL result.
lib::InstallationPart sqlResultListFormula()
{
    return {[] {
                reports::setFormulaFunction("BrSQL1", [](reports::Params p) {
                    return lib::BrSQL1(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
                });
            },
            [] { reports::setFormulaFunction("BrSQL1", {}); }};
}

// The formulas' windows that choose and order the rows of a memory table and fill in a table of
// parameters or conditions.
lib::InstallationPart rowChoiceFormulas()
{
    return {[] {
                reports::setFormulaFunction(
                    "SelMEM", [](reports::Params p) { return lib::SelMEM(p[0], p[1], p[2], p[3], p[4]); });
                reports::setFormulaFunction("EditQ", [](reports::Params p) {
                    return lib::EditQ(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
                });
            },
            [] {
                reports::setFormulaFunction("SelMEM", {});
                reports::setFormulaFunction("EditQ", {});
            }};
}

// The formula functions of a running job: groups, rows and the job-time names.
lib::InstallationPart runFormulas()
{
    return {[] { reports::executor::supplyRunFunctions(true); },
            [] { reports::executor::supplyRunFunctions(false); }};
}

// The report executor's own formula function.
lib::InstallationPart executorFormulas()
{
    return {[] {
                reports::setFormulaFunction(
                    "YesMARK", [](reports::Params p) { return reports::executor::YesMARK(p[0], p[1]); });
            },
            [] { reports::setFormulaFunction("YesMARK", {}); }};
}

// The starts of report jobs that the windows below the report executor call: the buttons' RunJobs
// and the batch window's RunJobByKey.
lib::InstallationPart jobStarts()
{
    return {[] {
                lib::setJobStarters(reports::executor::RunJobs, reports::executor::RunJobByKey);
                lib::setJobFinder(reports::executor::JobInGlobalStore);
            },
            [] {
                lib::setJobStarters({}, {});
                lib::setJobFinder({});
            }};
}

// The job window of the menu, the job list that RunJobList opens, and the access-code dialog the
// job window asks the hidden group's code in.
lib::InstallationPart jobWindow()
{
    return {[] {
                lib::registerProcedure("JobWindow", reports::job_window::JobWindow);
                lib::setJobList(reports::job_window::JobList);
                reports::job_window::setJobFormatEditor(reports::format_editor::EditJobFormat);
                lib::setAccessCodeAsker([](std::string_view setting, const std::string& title) {
                    switch (shell::askAccessCode(setting, title)) {
                    case shell::CodeAnswer::Accepted:
                        return lib::AccessAnswer::Accepted;
                    case shell::CodeAnswer::Cancelled:
                        return lib::AccessAnswer::Cancelled;
                    default:
                        return lib::AccessAnswer::NotSet;
                    }
                });
            },
            [] {
                lib::setJobList({});
                reports::job_window::setJobFormatEditor({});
                lib::setAccessCodeAsker({});
            }};
}

// The marking list that the run loop opens for a BROWSE level.
lib::InstallationPart markingList()
{
    return {[] { reports::marking::installMarkingList(true); },
            [] { reports::marking::installMarkingList(false); }};
}

// The calculator of the frame's menu, which reads its expressions as the formula language's
// expression lists do, and the pop-up inputs of formulas.
lib::InstallationPart calculatorAndPopUps()
{
    return {[] {
                lib::registerProcedure("Calculator", lib::Calculator);
                lib::setExpressionItems([](std::string_view program) {
                    reports::ExprList list;
                    list.SetQueue(nullptr);
                    list.Init(program);
                    std::vector<std::string> items;
                    for (const reports::ExprItem& item : list.items())
                        items.push_back(item.compiled.source());
                    return items;
                });
                reports::setFormulaFunction("STpop",
                                            [](reports::Params p) { return lib::STpop(p[0], p[1]); });
                reports::setFormulaFunction(
                    "LCpop", [](reports::Params p) { return lib::LCpop(p[0], p[1], p[2], p[3]); });
            },
            [] {
                lib::setExpressionItems({});
                reports::setFormulaFunction("STpop", {});
                reports::setFormulaFunction("LCpop", {});
            }};
}

// The found-text window and the memory-table list of the formulas.
lib::InstallationPart memoryListFormulas()
{
    return {[] {
                reports::setFormulaFunction("FindRTF",
                                            [](reports::Params p) { return lib::FindRTF(p[0], p[1], p[2]); });
                reports::setFormulaFunction("BrMEM", [](reports::Params p) {
                    return lib::BrMEM(p[0], p[1], p[2], p[3], p[4], p[5]);
                });
            },
            [] {
                reports::setFormulaFunction("FindRTF", {});
                reports::setFormulaFunction("BrMEM", {});
            }};
}

// The installer of the jobs shipped with the program, which the library start runs.
lib::InstallationPart shippedJobInstaller()
{
    return {[] { reports::jobs::supplyShippedJobInstaller(true); },
            [] { reports::jobs::supplyShippedJobInstaller(false); }};
}

// The format editor's formula editor, operation dialog and name lists.
reports::format_editor::EditorHooks formatEditorHooks()
{
    using reports::editors::Names;
    return {.formulaEditor =
                [](std::string_view mode, std::string_view name, std::string_view text,
                   std::string_view caption) {
                    return reports::editors::FormulaEditor(mode, name, text, caption);
                },
            .operationDialog = [](std::string_view prog,
                                  std::string_view title) { return reports::OperationDialog(prog, title); },
            .nameList =
                [](std::string_view kind, std::string_view name) {
                    Names list;
                    reports::editors::NameList(list, kind, name);
                    return list;
                },
            .paramList =
                [](std::string_view mode) {
                    reports::editors::ParamList(mode);
                    return reports::editors::nameLists().fields();
                }};
}

// The formula editor, behind the formula function Feditor and the property form's "Формула", and
// the editors that the format editor opens.
lib::InstallationPart formulaEditor()
{
    return {[] {
                reports::setFormulaFunction(
                    "Feditor", [](reports::Params p) { return reports::editors::Feditor(p[0], p[1], p[2]); });
                lib::setFormulaEditor([](const std::string& mode, const std::string& name,
                                         const std::string& text, const std::string& caption) {
                    return reports::editors::FormulaEditor(mode, name, text, caption);
                });
                reports::format_editor::setEditorHooks(formatEditorHooks());
                // "xls format": the cell-properties window; an empty format inserts nothing.
                reports::editors::setCellFormatDialog([](const std::string& text) {
                    const std::string format = reports::CellPropertiesDialog(text);
                    return format == "''" ? std::string() : format;
                });
            },
            [] {
                reports::setFormulaFunction("Feditor", {});
                lib::setFormulaEditor({});
                reports::format_editor::setEditorHooks({});
                reports::editors::setCellFormatDialog({});
            }};
}

// The batch window, which the frame's menu alone starts by name.
lib::InstallationPart batchWindow()
{
    return {[] { lib::registerProcedure("BATCHJOB", shell::BATCHJOB); }};
}

// The XML transport of formulas, with its class of instances.
lib::InstallationPart xmlFormulas()
{
    return {[] { reports::supplyXmlTransport(true); }, [] { reports::supplyXmlTransport(false); }};
}

// The spreadsheet functions of formulas; the program's end ends their office processes. With
// them ships the job that loads an agency's norm from a spreadsheet file.
lib::InstallationPart spreadsheetFormulas()
{
    return {[] {
                reports::spreadsheet::supplySpreadsheetFunctions(true);
                reports::spreadsheet::shipNormJob(true);
            },
            [] {
                reports::spreadsheet::shipNormJob(false);
                reports::spreadsheet::supplySpreadsheetFunctions(false);
            }};
}

} // namespace

std::vector<lib::InstallationPart> programParts()
{
    return {formulas(),
            dict::installationPart(),
            hospital::installationPart(),
            standards::installationPart(),
            catalogue::installationPart(),
            region::installationPart(),
            operations::installationPart(),
            sqlFormulas(),
            tableFormulas(),
            libraryFormulas(),
            programFormulas(),
            exchangeLoader(),
            listFormulas(),
            sqlResultListFormula(),
            rowChoiceFormulas(),
            runFormulas(),
            executorFormulas(),
            calculatorAndPopUps(),
            memoryListFormulas(),
            batchWindow(),
            jobStarts(),
            jobWindow(),
            markingList(),
            xmlFormulas(),
            shippedJobInstaller(),
            spreadsheetFormulas(),
            formulaEditor()};
}

} // namespace app
