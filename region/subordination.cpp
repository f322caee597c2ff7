#include "region/subordination.h"

#include "region/card_steps.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA1.h"
#include "data/tables/AA_R1.h"
#include "data/tables/AA_RO1.h"
#include "library/recordops/record_access.h"
#include "runtime/data/read_transaction.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>

namespace region {

namespace {

// A copy of a thread's table of its own, so that the list's reading leaves the window's buffers.
struct Scan {
    explicit Scan(data::TableHandle t)
        : copy(data::threadTable(t.number).description(), data::threadTable(t.number).session())
    {
        const rt::TableCopy& own = data::threadTable(t.number);
        ok = copy.open(own.path(), own.nameInFile()) == 0;
    }
    rt::TableCopy copy;
    bool ok = false;
};

// The hospitals whose superior organisation is the code, in the region: read by the superior's
// code and put in name order as the name key has them.
void addHospitals(rt::TableCopy& hospitals, const std::string& code, std::int64_t gai,
                  std::vector<SubordinationRow>& rows)
{
    std::vector<SubordinationRow> found;
    rt::Record& h = hospitals.record();
    h.clear();
    h.setText(AA1::OKPOV.index, code);
    if (hospitals.setAtBuffer(AA1::KOKPOV.index) == 0) {
        // The superior's code is compared in the record's own storage: no text is made per record.
        while (hospitals.next() == 0 && rt::clip(h.slot(AA1::OKPOV.index).s) == code)
            if (h.integer(AA1::GAI.index) == gai)
                found.push_back({lib::clipped(h, AA1::NAME), 3, lib::clipped(h, AA1::ID)});
    }
    std::stable_sort(found.begin(), found.end(), [](const SubordinationRow& a, const SubordinationRow& b) {
        return rt::compareText(a.NAME, b.NAME, rt::Case::Insensitive) < 0;
    });
    rows.insert(rows.end(), found.begin(), found.end());
}

} // namespace

std::vector<SubordinationRow> subordinationRows()
{
    std::vector<SubordinationRow> rows{{"Регионы", 0, ""}};
    Scan regions(AA_R1::table), organisations(AA_RO1::table), hospitals(AA1::table);
    if (!regions.ok || !organisations.ok || !hospitals.ok)
        return rows;
    // The many short reads share one lock of the files; it ends before the copies close.
    const rt::ReadTransaction reading(regions.copy.session());
    rt::Record& r = regions.copy.record();
    r.clear();
    if (regions.copy.setAtBuffer(AA_R1::KNAME.index) != 0)
        return rows;
    while (regions.copy.next() == 0) {
        const std::int64_t gai = r.integer(AA_R1::GAI.index);
        rows.push_back({lib::clipped(r, AA_R1::NAME), 1, std::to_string(gai)});
        rt::Record& o = organisations.copy.record();
        o.clear();
        o.setText(AA_RO1::OKATO1.index, r.text(AA_R1::OKATO1.index));
        o.setInteger(AA_RO1::GAI.index, gai);
        if (organisations.copy.setAtBuffer(AA_RO1::KOKATO.index) != 0)
            continue;
        while (organisations.copy.next() == 0 && o.integer(AA_RO1::GAI.index) == gai) {
            if (organisationKind(o) != 0)
                continue;
            const std::string code = lib::clipped(o, AA_RO1::OKPO);
            rows.push_back({lib::clipped(o, AA_RO1::NAME), 2, code});
            addHospitals(hospitals.copy, code, gai, rows);
        }
    }
    return rows;
}

void fillSubordination(rt::Window& w, int list)
{
    const int selected = w.choice(list);
    std::vector<rt::TreeRow> shown;
    for (const SubordinationRow& row : subordinationRows()) {
        rt::TreeRow t;
        t.level = int(row.LVL) + 1;
        t.cells = {row.NAME, row.OKPO};
        shown.push_back(std::move(t));
    }
    w.setTreeRows(list, shown);
    if (selected > 0 && selected <= int(shown.size()))
        w.select(list, selected);
}

} // namespace region
