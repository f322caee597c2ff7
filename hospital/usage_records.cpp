// A device's usage log entries read from their record buffers, and the device's running total
// stored without the caller's unsaved edits of the device.
#include "hospital/usage_records.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

namespace hospital {

rt::TableCopy& tableOf(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

std::string fieldText(const rt::Record& r, const char* label)
{
    return std::string(rt::clip(r.text(r.description().fieldIndex(label))));
}

usage::Entry entryOf(const rt::Record& r, const char* prefix)
{
    const std::string p = prefix;
    const auto text = [&](const char* f) {
        return std::string(rt::clip(r.text(r.description().fieldIndex(p + f))));
    };
    const auto number = [&](const char* f) {
        return static_cast<std::int32_t>(r.integer(r.description().fieldIndex(p + f)));
    };
    usage::Entry e;
    e.dt = number("DT");
    e.dk = number("DK");
    e.nsm = number("NSM");
    e.kol = number("KOL");
    e.minCli = text("MINCLI");
    e.sumCli = text("SUMCLI");
    e.pred = text("PRED");
    e.tek = text("TEK");
    // A downtime entry is told by its RNR field holding anything but blanks; the text itself is
    // not kept.
    e.downtime = !text("RNR").empty();
    e.ini = number("INI");
    e.prichina = text("PRICHINA");
    e.fio = text("FIO");
    e.idv = text("IDV");
    return e;
}

std::string deviceId()
{
    return fieldText(tableOf("AA15").record(), "AA15:IDMT");
}

void storeDeviceTotal(const rt::Decimal& total)
{
    const std::string text = usage::numberText(total);
    rt::TableCopy& device = tableOf("AA15");
    // The caller's buffer takes the new total first, so it shows the raised figure even when one
    // of the early returns below leaves the stored record as it was.
    device.record().setText(device.description().fieldIndex("AA15:SUMALL"), text);
    data::TableDirectory("", "AAA15", 1, 0);
    // Declared before the transaction and therefore destroyed after it: on each return the
    // transaction ends while AAA15 is still open, and only then is the table closed.
    struct Close {
        ~Close() { data::TableDirectory("", "AAA15", 0, 0); }
    } close;
    rt::TableCopy& stored = tableOf("AAA15");
    rt::DataTransaction transaction(stored.session(), {&stored}, 5);
    if (transaction.error() != 0)
        return;
    // The key is filled into an emptied record, with the device taken from AA15; the fetch then
    // brings in the stored field values, so the write below carries those and not the caller's
    // edits.
    stored.record().clear();
    stored.record().setText(stored.description().fieldIndex("AAA15:IDMT"), deviceId());
    if (stored.get(stored.description().keyIndex("AAA15:KIDMT")) != 0)
        return;
    stored.record().setText(stored.description().fieldIndex("AAA15:SUMALL"), text);
    // Only a successful write is committed; on failure the transaction goes out of scope
    // uncommitted.
    if (stored.put() == 0)
        transaction.commit();
}

} // namespace hospital
