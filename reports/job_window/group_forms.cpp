// The forms of a job group and a job subgroup: record forms over the handed job tables, a new group
// or subgroup numbered at once, a change written and a delete done through the library's integrity
// routines on those same tables (a new group number carried into its subgroups and jobs).
#include "reports/job_window/job_window.h"

#include "data/links/integrity.h"
#include "data/links/key_snapshot.h"
#include "library/forms/record_form.h"
#include "library/stores/library_tables.h"
#include "runtime/data/table_copy.h"

#include <utility>
#include <vector>

namespace reports::job_window {
namespace {

std::vector<std::pair<int, rt::TableCopy*>> given(const lib::JobTables& tables)
{
    return {{lib::ZSQG, tables.groups}, {lib::ZSQGP, tables.subgroups}, {lib::ZSQL, tables.jobs}};
}

// The routines of the table, run on the handed tables.
void describeRoutines(lib::FormDescription& d, int table, const lib::JobTables& tables)
{
    const data::TableHandle handle = lib::libraryHandle(table);
    d.update = [handle, tables] {
        data::LibraryTablesGiven scope(given(tables));
        return data::RIUpdate(handle, 1);
    };
    d.erase = [handle, tables] {
        data::LibraryTablesGiven scope(given(tables));
        return data::RIDelete(handle);
    };
    d.snapshot = [handle, tables] {
        data::LibraryTablesGiven scope(given(tables));
        data::takeSnapshot(handle);
    };
    d.viewRule = lib::ViewRule::None;
}

} // namespace

void GroupForm(const lib::JobTables& tables)
{
    lib::FormDescription d;
    d.table = "ZSQG";
    d.given = tables.groups;
    d.title = "Группа заданий";
    d.fields = {{"Группа:", "ZSQG:GR", "@n-7"}, {"Название:", "ZSQG:NAME", "@S130"}};
    d.numbering = {{"ZSQG:KNUM", "ZSQG:GR"}};
    describeRoutines(d, lib::ZSQG, tables);
    lib::RecordForm(std::move(d)).run();
}

void SubgroupForm(const lib::JobTables& tables)
{
    lib::FormDescription d;
    d.table = "ZSQGP";
    d.given = tables.subgroups;
    d.title = "Подгруппа заданий";
    d.fields = {{"Группа", "ZSQP:GR", "@n-7", lib::FieldKind::Entry, {}, {}, true},
                {"Подгруппа", "ZSQP:PGR", "@n-7"},
                {"Название:", "ZSQP:NAME", "@S130"}};
    d.numbering = {{"ZSQP:KNUM", "ZSQP:PGR"}};
    rt::TableCopy* groups = tables.groups;
    d.setParent = [groups](rt::Record& record) {
        if (groups)
            record.setInteger(lib::libraryField(lib::ZSQGP, "ZSQP:GR"), lib::fieldNumber(*groups, "ZSQG:GR"));
    };
    describeRoutines(d, lib::ZSQGP, tables);
    lib::RecordForm(std::move(d)).run();
}

} // namespace reports::job_window
