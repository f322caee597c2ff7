// The usage log "BRAA156" ("Интенсивность эксплуатации"): the usage and downtime entries of the
// device in the AA15 buffer, newest first, edited through "UPAA156", with the average number of
// applications per shift, the operating time of all entries and the device's running total below.
// When the entries add up to more than the device's total, the total is raised to their sum; only
// that field of the stored device is written (usage_records.h), never the caller's unsaved edits.
#include "hospital/hospital_procedures.h"
#include "hospital/usage_records.h"

#include "library/browse/view_browse.h"
#include "library/dictionary/dictionary.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>

namespace hospital {

namespace {

// A shift column: the shift number of a single-day entry, or the shifts of a period.
lib::DictionaryColumn shiftColumn(const char* header, bool period)
{
    return {.header = header, .picture = "@n5b", .text = [period](const rt::Record& r) {
                const usage::Entry e = entryOf(r, "AA156:");
                return std::to_string((e.dt != e.dk) == period ? e.nsm : 0);
            }};
}

void showTotals(rt::Window& w, const usage::LogTotals& totals)
{
    const auto set = [&w](const char* name, const std::string& text) {
        w.setText(w.controlNumber(name), text);
    };
    set("?SUM1", totals.applications.toString());
    set("?REC1", totals.shifts.toString());
    set("?SR", totals.average().toString());
    set("?SO", totals.time.toFixed(3));
    set("?AA15:SUMALL", usage::number(fieldText(tableOf("AA15").record(), "AA15:SUMALL")).toFixed(3));
}

lib::DictionaryDescription usageLog()
{
    lib::DictionaryDescription d;
    d.table = "AA156";
    d.lookupTables = {"AA15"};
    d.browseProcedure = "BRAA156";
    d.browseTitle = "Интенсивность эксплуатации";
    d.columns = {{"Дата начала периода", "AA156:DT", "@D6.b"},
                 {"Дата окончания применения/Простоя", "AA156:DK", "@D6.b"},
                 shiftColumn("N смены", false),
                 shiftColumn("К-во смен", true),
                 {"К-во применений", "AA156:KOL", "@n5b"},
                 {"Средняя длительность применения за смену", "AA156:MINCLI", "@n_12.3b"},
                 {"Наработка за смену", "AA156:SUMCLI", "@n_12.3b"},
                 {"Причина простоя", "AA156:PRICHINA", "@s250"},
                 {"Комментарий", "AA156:COMM", "@s250"},
                 {"ФИО", "AA156:FIO", "@s90"},
                 {"Идентификационный номер (код) врача", "AA156:IDV", "@s20"},
                 {"Унакальный индекс MT", "AA156:IDMT", "@s40"}};
    d.orders = {{.key = "AA156:KMDT", .range = {{"AA156:IDMT", [] { return deviceId(); }}}}};
    d.levelRule = lib::BrowseLevelRule::Reg;
    d.levelTestInCallback = false;
    d.selectable = false;
    d.totals = true;
    d.hooks.form = [] { UPAA156(); };
    d.hooks.buildBrowse = [](rt::Window& w) {
        w.addLabel(fieldText(tableOf("AA15").record(), "AA15:NAMEMT"), "?AA15:NAMEMT");
        w.addLabel("Среднее количество применений в смену:");
        w.addLabel("0", "?SUM1");
        w.addLabel("/", "?STRING4");
        w.addLabel("0", "?REC1");
        w.addLabel("=", "?STRING6");
        w.addLabel("0", "?SR");
        w.addLabel("Наработка за период:");
        w.addLabel("0.000", "?SO");
        w.addLabel("Наработка от начала эксплуатации:");
        w.addLabel("", "?AA15:SUMALL");
    };
    // The figures over every entry of the device at each refill; a sum above the device's total
    // raises it.
    auto totals = std::make_shared<usage::LogTotals>();
    d.hooks.browseCallBack = [totals](lib::ViewBrowse& list, int code, int) -> std::optional<int> {
        switch (code) {
        case lib::browseCode::TotalsStart:
            *totals = {};
            return 0;
        case lib::browseCode::TotalsRow:
            totals->add(entryOf(list.table().record(), "AA156:"));
            return 0;
        case lib::browseCode::TotalsEnd:
            if (const auto raised =
                    totals->raisedDeviceTotal(fieldText(tableOf("AA15").record(), "AA15:SUMALL")))
                storeDeviceTotal(*raised);
            showTotals(list.window(), *totals);
            return 0;
        default:
            return std::nullopt;
        }
    };
    return d;
}

} // namespace

void BRAA156()
{
    lib::runDictionaryBrowse(usageLog());
}

} // namespace hospital
