// The write-off certificate's writes with its device card's mark in one transaction.
#include "operations/acts/write_off_mark.h"

#include "data/links/integrity.h"
#include "library/checked/checked_steps.h"
#include "library/dialogs/message_function.h"
#include "library/recordops/record_access.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <string>

namespace operations::acts {

namespace {

// How long a write waits for the data files held by another connection.
constexpr int WaitSeconds = 1;

// The certificate's device and date when the form took its copy.
struct Remembered {
    std::string device;
    long date = 0;
};
thread_local Remembered remembered;

rt::TableCopy& acts()
{
    return lib::tableOf("AKTS");
}

rt::TableCopy& cards()
{
    return lib::tableOf("AA15");
}

std::string deviceOf(const rt::Record& r)
{
    return std::string(rt::clip(lib::textOf(r, "AKTS:IDMT")));
}

long dateOf(const rt::Record& r)
{
    return long(r.integer(r.description().fieldIndex("AKTS:DAKT")));
}

int cardKey()
{
    return cards().description().keyIndex("AA15:KIDMT");
}

int markField()
{
    return cards().description().fieldIndex("AA15:DSBAL");
}

enum class Card { Found, Missing, Failed };

// The device's card read into the AA15 buffer; a failed read is told and has rolled back.
Card readCard(const std::string& device)
{
    if (device.empty())
        return Card::Missing;
    rt::TableCopy& t = cards();
    t.record().clear();
    lib::setBuffer("AA15", "AA15:IDMT", device);
    t.get(cardKey());
    switch (lib::CheckedPut(t, 0, cardKey(), "NEXT")) {
    case 0:
        return Card::Found;
    case 1:
        t.record().clear();
        return Card::Missing;
    default:
        return Card::Failed;
    }
}

// The card in the AA15 buffer written with its write-off date; a failed write is told and has
// rolled back.
bool mark(long date)
{
    cards().record().setInteger(markField(), date);
    return lib::CheckedPut(cards(), 0, cardKey(), "UPD") == 0;
}

bool writtenOff()
{
    return cards().record().integer(markField()) != 0;
}

void refuse(rt::DataTransaction& transaction)
{
    transaction.rollback();
    lib::Mes("Уже списан!");
}

} // namespace

void rememberWriteOff()
{
    data::RISnap("AKTS");
    const rt::Record& r = acts().record();
    remembered = {deviceOf(r), dateOf(r)};
}

int addWriteOff()
{
    rt::TableCopy& t = acts();
    rt::DataTransaction transaction(t.session(), {&t, &cards()}, WaitSeconds);
    if (transaction.error() != 0) {
        lib::SaveFileError(t.session());
        return 1;
    }
    const long date = dateOf(t.record());
    const Card card = readCard(deviceOf(t.record()));
    if (card == Card::Failed)
        return 2;
    if (card == Card::Found && writtenOff()) {
        refuse(transaction);
        return 2;
    }
    if (t.add() != 0) {
        lib::SaveFileError(t.session());
        return 1;
    }
    if (card == Card::Found && !mark(date))
        return 2;
    return lib::CheckedPut(t, 0, lib::NoKey, "COMMIT") == 0 ? 0 : 2;
}

int changeWriteOff()
{
    rt::TableCopy& t = acts();
    rt::DataTransaction transaction(t.session(), {&t, &cards()}, WaitSeconds);
    if (lib::CheckedPut(t, 1, lib::NoKey, "LOGPUT") != 0)
        return 1;
    const std::string device = deviceOf(t.record());
    const long date = dateOf(t.record());
    const bool moved = device != remembered.device;
    if (moved || date != remembered.date) {
        // The old card loses the mark when the device changed, or takes the new date.
        const Card old = readCard(remembered.device);
        if (old == Card::Failed || (old == Card::Found && !mark(moved ? 0 : date)))
            return 1;
    }
    if (moved) {
        const Card card = readCard(device);
        if (card == Card::Failed)
            return 1;
        if (card == Card::Found && writtenOff()) {
            refuse(transaction);
            return 1;
        }
        if (card == Card::Found && !mark(date))
            return 1;
    }
    if (lib::CheckedPut(t, 1, lib::NoKey, "COMMIT") != 0)
        return 1;
    remembered = {device, date};
    return 0;
}

int deleteWriteOff()
{
    rt::TableCopy& t = acts();
    rt::DataTransaction transaction(t.session(), {&t, &cards()}, WaitSeconds);
    if (lib::CheckedDelete(t, lib::NoKey, "LOG") != 0)
        return 1;
    const Card card = readCard(deviceOf(t.record()));
    if (card == Card::Failed || (card == Card::Found && !mark(0)))
        return 1;
    return lib::CheckedDelete(t, lib::NoKey, "DELC") == 0 ? 0 : 1;
}

} // namespace operations::acts
