// "Анализ заявок" (TRPLAN): the devices the region's hospitals have requested, as the tree region >
// district > hospital > requested device, each request set against the regional equipment table
// over every department of the requesting hospital: how many devices of the kind the table
// prescribes ("По табелю"), how many the hospital has ("Есть", the request itself left out) and how
// many devices of other kinds stand in for it ("Др.вид"). The window only shows.
#include "region/record_buffers.h"
#include "region/region_procedures.h"
#include "region/table_count.h"
#include "region/window_tables.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AA1.h"
#include "data/tables/AA15.h"
#include "data/tables/AAA15.h"
#include "data/tables/AA_R1.h"
#include "data/tables/S23OKATOR.h"
#include "library/browse/tree_browse.h"
#include "library/browse/window_resizer.h"
#include "library/equipment/equipment_rows.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>

namespace region {

namespace {

using namespace buffers;

constexpr int RegionLevel = 1, DistrictLevel = 2, HospitalLevel = 3, RequestLevel = 4;

class RequestTree final : public lib::TreeBrowse {
public:
    RequestTree(rt::Window& w, int list)
        : lib::TreeBrowse(w, list, false, false, false, false), count_(AAA15::table)
    {
        AddLevel(table(AA_R1::table), AA_R1::KNAME.index, false, false);
        AddLevel(table(S23OKATOR::table), S23OKATOR::KOKATOG.index, false, false);
        AddRange(S23OKATOR::OKATO1.index, AA_R1::OKATO1.index);
        AddLevel(table(AA1::table), AA1::KREG.index, false, false);
        AddRange(AA1::OKATO1.index, S23OKATOR::OKATO1.index);
        AddRange(AA1::GAI.index, S23OKATOR::GAI.index);
        AddRange(AA1::OKATO2.index, S23OKATOR::OKATO2.index);
        AddLevel(table(AA15::table), AA15::KVN.index, false, false);
        AddRange(AA15::IDLPU.index, AA1::ID.index);
        readInOneTransaction = true;
    }

    int CallBack(int level, int code, int argument) override
    {
        switch (code) {
        case lib::treeCode::Root: {
            forget();
            rt::TreeRow& row = startRow();
            row.cells[0] = lib::regionRootText(glo::atCentre());
            row.icon = 5;
            return 1;
        }
        case lib::treeCode::Read:
            return 0;
        case lib::treeCode::Filter:
            if (level == DistrictLevel)
                return table(S23OKATOR::table).record().integer(S23OKATOR::LVL.index) > 1 ? 1 : 0;
            if (level == RequestLevel) {
                const std::string status = bufferText(AA15::PR1);
                return status == "2" || status == "3" ? 1 : 0;
            }
            return 1;
        case lib::treeCode::FillRow:
            fill(level);
            return 0;
        default:
            return 2;
        }
    }

private:
    rt::TreeRow& startRow()
    {
        rt::TreeRow& row = fillingRow().shown;
        row.cells.assign(5, std::string());
        return row;
    }

    void forget() { count_.clear(); }

    // The requested device in the AA15 buffer against the table, over the departments of its
    // hospital (the AA1 buffer holds it: the device's row is its child).
    RequestCounts countRequest()
    {
        const rt::Record& requested = table(AA15::table).record();
        const rt::Record& hospital = table(AA1::table).record();
        if (clipped(hospital, AA1::ID) != clipped(requested, AA15::IDLPU))
            return {};
        return count_.count(clipped(hospital, AA1::ID), hospital.integer(AA1::GAI.index),
                            requested.integer(AA15::V.index), clipped(requested, AA15::IDMT));
    }

    void fill(int level)
    {
        rt::TreeRow& row = startRow();
        const bool loaded = fillingRow().loaded != 0;
        switch (level) {
        case RegionLevel:
            row.cells[0] = bufferText(AA_R1::NAME);
            row.icon = 5;
            break;
        case DistrictLevel:
            row.cells[0] = bufferText(S23OKATOR::NAME);
            row.icon = table(S23OKATOR::table).record().integer(S23OKATOR::NS.index) != 0 ? 1
                       : loaded                                                           ? 3
                                                                                          : 2;
            break;
        case HospitalLevel:
            row.cells[0] = bufferText(AA1::NAME);
            row.icon = loaded ? 3 : 2;
            break;
        case RequestLevel: {
            row.cells[0] = std::string(bufferText(AA15::PR1) == "2" ? "Заявлено. " : "Подтверждено. ") +
                           bufferText(AA15::NAMEMT) + " " + bufferText(AA15::MODEL);
            row.icon = 4;
            const RequestCounts c = countRequest();
            const std::int64_t figures[] = {c.prescribed, c.present, c.standIns, c.exchange};
            for (std::size_t i = 0; i < 4; ++i)
                row.cells[i + 1] = rt::formatValue(std::to_string(figures[i]), "@n4b");
            break;
        }
        default:
            break;
        }
    }

    RequestCount count_;
};

} // namespace

void TRPLAN()
{
    lib::WindowProtocol protocol;
    lib::UpdateForm& form = protocol.form();
    WindowTables tables{"AA_R1", "AA1", "AA10", "AA11", "AA15", "AA15V", "AAA15", "BB4",
                        "DS1",   "F11", "F12",  "F121", "F13",  "F130",  "F131",  "S23OKATOR"};
    rt::Window w("Анализ заявок");
    const int tree = w.addTree({"", "По табелю", "Есть", "Др.вид", "Тр.замены"}, "?Q:BR");
    const int counter = w.addLabel("", "?SREC");
    const int close = w.addButton("Закрыть", "?CLOSE");
    w.setTreeIcons(tree, {"~Do3.ico", "~fold.bmp", "~foldop.bmp", "~FOLD1.BMP", "~pick.ico"});
    RequestTree requests(w, tree);
    requests.YESEXP = true;
    form.Open(w, tree);
    lib::ProportionalResizer resizer;
    // A tree with one button ("Закрыть"): one handler, the rest is the tree's own; the loop stays as it is.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow) {
            resizer.Init(w);
            resizer.AddControl(tree, 0, 0, 1, 1);
            resizer.AddControl(counter, 0, 1, 0, 0);
            resizer.AddControl(close, 1, 1, 0, 0);
        }
        resizer.TakeEvent(ev.number);
        form.TakeEvent(ev);
        if (ev.number == rt::event::Accepted && ev.control == close) {
            form.RS = 2;
            w.close();
            continue;
        }
        if (requests.TakeEvent(ev))
            w.setText(counter, requests.SREC);
    }
    requests.Kill();
    resizer.Kill();
}

} // namespace region
