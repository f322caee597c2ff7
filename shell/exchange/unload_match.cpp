/*
 * Merges one table into another of the same layout, record by record, using a key to look up the
 * stored counterpart; sameRecord decides whether a match needs no write.
 */
#include "shell/exchange/unload_match.h"

#include "runtime/data/data_errors.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

namespace shell {

bool sameRecord(const rt::Record& a, const rt::Record& b)
{
    if (a.fieldCount() != b.fieldCount())
        return false;
    for (int i = 0; i < a.fieldCount(); ++i)
        if (rt::clip(a.text(i)) != rt::clip(b.text(i)))
            return false;
    return true;
}

bool addMatched(rt::TableCopy& from, rt::TableCopy& to, int key, std::string& problem)
{
    const bool unique = to.description().keys[std::size_t(key)].unique;
    int e = from.setStart(key);
    while (e == 0 && (e = from.next()) == 0) {
        to.record() = from.record();
        int found = to.get(key);
        if (found == 0 && sameRecord(to.record(), from.record()))
            continue;
        // get has replaced this buffer with the stored record, so the incoming one is copied in
        // again before put or add.
        to.record() = from.record();
        if (found == 0 && unique)
            e = to.put();
        else if (found == 0 || found == rt::DataErr::RecordNotFound)
            e = to.add();
        else
            e = found;
        if (e) {
            problem = rt::dataErrorText(e) + (to.lastError().fileError.empty() ? "" : " (" + to.lastError().fileError + ")");
            return false;
        }
    }
    // Running out of records is the normal end; a different code here comes from setStart or next.
    if (e != rt::DataErr::RecordNotAvailable) {
        problem = rt::dataErrorText(e);
        return false;
    }
    return true;
}

} // namespace shell
