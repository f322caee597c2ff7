/*
 * Writes a job file from a description: the groups, then the subgroups, then the jobs, each
 * through the calling thread's own copy of the table. The first error code ends the work and is
 * returned, and tables written before it stay in the file. Each table is closed before the next is
 * opened.
 */
#include "reports/jobs/tests/job_fixture.h"

#include "library/stores/library_tables.h"
#include "runtime/data/table_copy.h"

namespace reports::jobs::testing {

JobLine jobLine(std::string typ, std::string prog, std::string descr)
{
    JobLine line;
    line.TYP = std::move(typ);
    line.PROG = std::move(prog);
    line.DESCR = std::move(descr);
    return line;
}

namespace {

// Opens the thread's copy of the table inside the file, writes the records and closes it.
template <class Items, class Fill>
int writeTable(int number, const std::string& file, const char* inFile, const Items& items, Fill fill)
{
    rt::TableCopy& table = lib::libraryThreadTable(number);
    if (int rc = table.create(file, inFile))
        return rc;
    int rc = 0;
    for (const auto& item : items) {
        // Without this, a field that fill does not set would keep the value of the record before.
        table.record().clear();
        fill(table, item);
        // Leaves the loop instead of returning, so that the table is closed after a failed add
        // too.
        if ((rc = table.add()) != 0)
            break;
    }
    table.close();
    return rc;
}

} // namespace

int writeJobFile(const std::string& file, const JobFileDescription& d)
{
    using lib::setField;
    using lib::setFieldNumber;
    if (int rc = writeTable(lib::ZSQG, file, "FMG", d.groups, [](rt::TableCopy& t, const FixtureGroup& g) {
            setFieldNumber(t, "ZSQG:GR", g.GR);
            setField(t, "ZSQG:NAME", g.NAME);
        }))
        return rc;
    if (int rc =
            writeTable(lib::ZSQGP, file, "FMP", d.subgroups, [](rt::TableCopy& t, const FixtureSubgroup& g) {
                setFieldNumber(t, "ZSQP:GR", g.GR);
                setFieldNumber(t, "ZSQP:PGR", g.PGR);
                setField(t, "ZSQP:NAME", g.NAME);
            }))
        return rc;
    return writeTable(lib::ZSQL, file, "FMS", d.jobs, [](rt::TableCopy& t, const FixtureJob& j) {
        setFieldNumber(t, "ZSQ:GR", j.GR);
        setFieldNumber(t, "ZSQ:PGR", j.PGR);
        setFieldNumber(t, "ZSQ:NUM", j.NUM);
        setField(t, "ZSQ:NAME", j.NAME);
        setField(t, "ZSQ:PSW", j.PSW);
        // Takes no table: it fills the current record of the thread's job table, so it has to run
        // between clear() and add().
        WriteJobLines(JobEdit{j.settings, j.headers, j.footers, j.lines});
    });
}

} // namespace reports::jobs::testing
